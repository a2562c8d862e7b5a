// Four workstations on one database file: each a process of its own, saving
// inbound and outbound bills, auditing bills and searching the stock report
// for a given time. At the end the counts are printed: operations, failures
// (and how many of them were lock failures), the longest lock wait, bill
// numbers stored twice and lines that point at no bill, goods or location.
//
//   stress_workstations [seconds=120] [workstations=4]
//
// Not a test: it runs for minutes. Each workstation is this program started
// again with "--workstation <folder> <seconds> <seed>".
#include "BillStore.h"
#include "DbCreator.h"
#include "DbError.h"
#include "LayerWrites.h"
#include "dal_rpt_stock.h"
#include "sqlHelper.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <random>

namespace
{

// Goods ids 1 to kGoods are created by makeDatabase, and each bill line draws its goods id from
// the same range, so every saved line names goods that exist.
constexpr int kGoods = 50;

QString text(const char* s)
{
    return QString::fromUtf8(s);
}

// Returns the first cell of the result as an int, or 0 when the result is null or has no rows; a
// NULL such as max(id) on an empty table also reads as 0.
int scalar(const QString& sql)
{
    const RecordSetPtr rs = ExecuteSql(sql);
    return rs && !rs->isEmpty() ? rs->value(0, 0).toInt() : 0;
}

// Builds the database file shared by all workstations, then closes the connection so that each
// workstation process opens its own; any failure is thrown as DbError and ends main with exit code
// 2.
void makeDatabase(const QString& folder)
{
    const QString error = CreateFreshDatabase(folder + QStringLiteral("wms.db"));
    if (!error.isEmpty())
        throw DbError(error);
    // Set before any SQL runs here, the same way workstation and main's final checks set it, so
    // that all three work on the one folder.
    SetAppPathOverride(folder);
    SetEndProgramOnMissingDb(false);
    // The goods, location and partners are written as they are, outside the
    // data classes' guarded writes.
    const LayerWrites fixture;
    // All fixture inserts run in one RunTrans; a result with isResult false is turned into a
    // DbError carrying its message.
    const m_DBresult r = RunTrans([] {
        ExecuteSql(
            text("insert into tb_dictionary (id,utype,uname,isstart) values (10,'goodsType','饮料',1)"));
        // Head and detail rows share the id g, and the code is padded to four digits, so g = 7
        // gives "G0007".
        for (int g = 1; g <= kGoods; ++g) {
            ExecuteParaSql(
                text("insert into tb_goods_head (id,goodsTypeId,goodsCode,goodsName,goodsDesc,pinyin) "
                     "values (@id,10,@code,@name,'','')"),
                ParamMap{{text("@id"), g},
                         {text("@code"), QStringLiteral("G%1").arg(g, 4, 10, QLatin1Char('0'))},
                         {text("@name"), text("货品") + QString::number(g)}});
            ExecuteParaSql(
                text("insert into tb_goods_detail (id,headId,isDefault,rowNo,goodsDetailCode,unit,"
                     "packQty,weight,inPrice,salePrice) values (@id,@id,1,1,'',@unit,1,0.5,2.5,3.5)"),
                ParamMap{{text("@id"), g}, {text("@unit"), text("瓶")}});
        }
        // Location 1 and partners 7 and 8 are the ids the saved bills use: 7 for inbound, 8 for
        // outbound.
        ExecuteSql(text("insert into tb_location (id,locationCode,uname,state) values (1,'A-01','一号',1)"));
        ExecuteSql(text("insert into tb_customer (id,utype,customerCode,uname,status) values "
                        "(7,1,'ct-2403-00001','华东五金',1),(8,2,'ct-2403-00002','华联超市',1)"));
    });
    if (!r.isResult)
        throw DbError(r.str_MsgBox);
    CloseConn();
}

// Matching is by substring and case-sensitive: "locked", "busy", or whatever sentence
// SqlErrorSentence(5) returns.
bool isLockFailure(const QString& message)
{
    return message.contains(QLatin1String("locked")) || message.contains(QLatin1String("busy")) ||
           message.contains(SqlErrorSentence(5));
}

// A workstation fills every field. Main's total only sums operations, failures and lockFailures
// and keeps the largest longestWaitMs; saves, audits and reports are printed per workstation only.
struct Counts {
    qint64 operations = 0;
    qint64 failures = 0;
    qint64 lockFailures = 0;
    qint64 saves = 0, audits = 0, reports = 0;
    qint64 longestWaitMs = 0;
};

// Runs random operations until the time is up: picks 0 to 4 save a bill (half), 5 and 6 audit one,
// and 7 to 9 run the stock report. The seven counts are printed on one stdout line in the order
// main parses them, and at most the first five errors go to stderr.
int workstation(const QString& folder, int seconds, int seed)
{
    SetAppPathOverride(folder);
    SetEndProgramOnMissingDb(false);
    QElapsedTimer waitClock;
    Counts c;
    // A true call starts the clock and a false call records the elapsed time plus 300 ms. A false
    // call that comes before any true call is ignored, because the clock is not valid yet.
    SetLockWaitHook([&](bool waiting) {
        if (waiting)
            waitClock.start();
        else if (waitClock.isValid())
            c.longestWaitMs = std::max(c.longestWaitMs, waitClock.elapsed() + 300);
    });
    // Workstations get seeds 1 to count, so their random sequences differ, while a given seed
    // always repeats the same sequence of picks.
    std::mt19937 rng(seed);
    QElapsedTimer clock;
    clock.start();
    QStringList errors;
    // The deadline is checked only before each operation, so the last operation can end after it.
    while (clock.elapsed() < qint64(seconds) * 1000) {
        const int pick = int(rng() % 10);
        const bool inbound = rng() % 2 == 0;
        BillStore store(inbound ? BillSetup::In() : BillSetup::Out());
        QString error;
        try {
            if (pick < 5) {
                BillHead h;
                h.accountId = 2;
                h.utypeId = inbound ? 3 : 4;
                h.partnerId = inbound ? 7 : 8;
                h.partnerName = inbound ? text("华东五金") : text("华联超市");
                h.createTime = QStringLiteral("2024-03-15");
                h.creator = h.updateLastUser = QStringLiteral("admin");
                h.updateLastTime =
                    QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                h.userId = 1;
                QList<BillLine> lines;
                for (int r = 1; r <= 5; ++r) {
                    BillLine l;
                    const int g = 1 + int(rng() % kGoods);
                    l.rowNo = r;
                    l.goodsId = g;
                    l.goodsTypeId = 10;
                    l.goodsTypeName = text("饮料");
                    l.goodsCode = QStringLiteral("G%1").arg(g, 4, 10, QLatin1Char('0'));
                    l.goodsName = text("货品") + QString::number(g);
                    l.unit = text("瓶");
                    l.packQty = Decimal(1);
                    l.weight = Decimal::FromText("0.5").value();
                    l.inPrice = Decimal::FromText("2.5").value();
                    l.salePrice = Decimal::FromText("3.5").value();
                    l.qty = Decimal(1 + int(rng() % 20));
                    l.locationId = 1;
                    lines.append(l);
                }
                // A failed Add only sets the error. saves still counts it, but an exception skips
                // the increment, so saves, audits and reports together can be fewer than
                // operations.
                const m_DBresult r = store.Add(h, lines);
                if (!r.isResult)
                    error = r.str_MsgBox;
                ++c.saves;
            } else if (pick < 7) {
                // Audits a random existing id: with last = 12, rng() % 12 is 0 to 11, so id is 1
                // to 12. With no bills yet, scalar gives 0 and nothing is audited.
                const int last = scalar(QStringLiteral("select max(id) from ") + store.direction().headTable);
                if (last > 0) {
                    const qint64 id = 1 + int(rng() % last);
                    // SetPass's result is not checked, so only a thrown error counts as a failure
                    // of this branch.
                    store.SetPass(id, true, QStringLiteral("admin"), QStringLiteral("2024-03-15 10:00:00"),
                                  BillSeen{store.GetModel(id).rowVersion});
                }
                ++c.audits;
            } else {
                // The stock report's search, as 库存总账 runs it, and a
                // header click on the balance.
                dal_rpt_stock stock;
                m_PageInfor page;
                page.sortKey = stock.DefaultSort();
                page.int_PageSize = 20;
                page.int_currentPageIndex = 1;
                // A failed search reports through str_MsgBox; only after a successful search is
                // the same page fetched again, sorted by the balance.
                const m_recordSet r = stock.GetListForCondition({}, QStringLiteral("2"), page);
                if (!r.str_MsgBox.isEmpty()) {
                    error = r.str_MsgBox;
                } else {
                    page.sortKey = stock.SortBy(QStringLiteral("totalBlanceQty"));
                    stock.GetPage(page);
                }
                ++c.reports;
            }
        } catch (const DbError& e) {
            error = e.message();
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        ++c.operations;
        // Lock failures are also counted in failures, and errors are simplified to one line before
        // being stored for stderr.
        if (!error.isEmpty()) {
            ++c.failures;
            if (isLockFailure(error))
                ++c.lockFailures;
            if (errors.size() < 5)
                errors.append(error.simplified());
        }
    }
    CloseConn();
    std::printf("%lld %lld %lld %lld %lld %lld %lld\n", (long long)c.operations, (long long)c.failures,
                (long long)c.lockFailures, (long long)c.saves, (long long)c.audits, (long long)c.reports,
                (long long)c.longestWaitMs);
    for (const QString& e : errors)
        std::fprintf(stderr, "workstation %d: %s\n", seed, e.toUtf8().constData());
    return 0;
}

} // namespace

// Without "--workstation", main is the coordinator: it builds the database, starts the
// workstations, collects their counts and checks the stored data.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        if (args.size() >= 5 && args.at(1) == QLatin1String("--workstation"))
            return workstation(args.at(2), args.at(3).toInt(), args.at(4).toInt());

        // A non-numeric argument converts to 0, so "abc" as the count starts no workstations and
        // "abc" as seconds lets each one stop at once.
        const int seconds = args.size() > 1 ? args.at(1).toInt() : 120;
        const int count = args.size() > 2 ? args.at(2).toInt() : 4;
        // The temporary folder, and the database in it, is removed when dir goes out of scope at
        // the end of the try block.
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        makeDatabase(folder);
        std::printf("%d workstations on %swms.db for %d s\n", count, folder.toUtf8().constData(), seconds);
        // Flushed so the header line appears before anything the workstations forward to stderr.
        std::fflush(stdout);

        std::vector<std::unique_ptr<QProcess>> workers;
        for (int i = 0; i < count; ++i) {
            auto p = std::make_unique<QProcess>();
            // Each worker's stderr goes straight to this process's stderr, while its stdout is
            // kept for parsing the counts.
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(app.applicationFilePath(), {QStringLiteral("--workstation"), folder,
                                                 QString::number(seconds), QString::number(i + 1)});
            workers.push_back(std::move(p));
        }
        Counts total;
        for (size_t i = 0; i < workers.size(); ++i) {
            QProcess& p = *workers[i];
            // Waits with no timeout and in start order; stdout is read only after the worker has
            // exited.
            p.waitForFinished(-1);
            const QStringList f =
                QString::fromUtf8(p.readAllStandardOutput()).simplified().split(QLatin1Char(' '));
            // A worker that printed fewer than seven fields, for example after a crash, is counted
            // as one failure.
            if (f.size() < 7) {
                std::printf("workstation %zu: no counts (exit %d)\n", i + 1, p.exitCode());
                ++total.failures;
                continue;
            }
            std::printf("workstation %zu: operations %s, failures %s (locked %s), saves %s, audits %s, "
                        "reports %s, longest lock wait about %s ms\n",
                        i + 1, qPrintable(f[0]), qPrintable(f[1]), qPrintable(f[2]), qPrintable(f[3]),
                        qPrintable(f[4]), qPrintable(f[5]), qPrintable(f[6]));
            total.operations += f[0].toLongLong();
            total.failures += f[1].toLongLong();
            total.lockFailures += f[2].toLongLong();
            // The longest wait is the largest over all workstations, not a sum.
            total.longestWaitMs = std::max(total.longestWaitMs, f[6].toLongLong());
        }

        SetAppPathOverride(folder);
        int duplicates = 0;
        int orphans = 0;
        // The checks are the same for the inbound (rk) and outbound (ck) tables.
        for (const char* side : {"rk", "ck"}) {
            const QString head = QStringLiteral("tb_%1_head").arg(QLatin1String(side));
            const QString detail = QStringLiteral("tb_%1_detail").arg(QLatin1String(side));
            // Counts billNo values that occur more than once: three heads sharing one number add
            // 1.
            duplicates += scalar(QStringLiteral("select count(*) from (select billNo from %1 group by billNo "
                                                "having count(*) > 1)")
                                     .arg(head));
            // A line is counted once even if its head, goods and location are all missing.
            orphans +=
                scalar(QStringLiteral("select count(*) from %1 d where not exists (select 1 from %2 h "
                                      "where h.id = d.headId) or not exists (select 1 from tb_goods_head g "
                                      "where g.id = d.goodsId) or not exists (select 1 from tb_location "
                                      "l where l.id = d.locationId)")
                           .arg(detail, head));
            // A head with no lines also counts as an orphan.
            orphans += scalar(QStringLiteral("select count(*) from %1 h where not exists (select 1 from %2 d "
                                             "where d.headId = h.id)")
                                  .arg(head, detail));
        }
        const int bills = scalar(QStringLiteral("select (select count(*) from tb_rk_head) + (select count(*) "
                                                "from tb_ck_head)"));
        // The first cell of SQLite's integrity_check is printed as it is; it does not affect the
        // exit code.
        const QString integrity =
            ExecuteSql(QStringLiteral("PRAGMA integrity_check"))->value(0, 0).toString();
        CloseConn();
        std::printf("total: operations %lld, failures %lld (locked %lld), duplicates %d, orphans %d, bills "
                    "stored %d, longest lock wait about %lld ms, integrity %s\n",
                    (long long)total.operations, (long long)total.failures, (long long)total.lockFailures,
                    duplicates, orphans, bills, (long long)total.longestWaitMs, qPrintable(integrity));
        // Exit 0 only with no failures (lock failures and missing counts included), no duplicates
        // and no orphans.
        return total.failures == 0 && duplicates == 0 && orphans == 0 ? 0 : 1;
    } catch (const DbError& e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 2;
    }
}
