#include "SchemaVersion.h"

#include "DbError.h"
#include "LayerWrites.h"
#include "SchemaLayout.h"
#include "SqlStatement.h"

#include <QStringList>

#include <algorithm>
#include <functional>
#include <optional>
#include <sqlite3.h>

using namespace dbdetail;

namespace
{

QString errorText(const SqlFailed& failed)
{
    return SqlFailure(failed.code, failed.text).message();
}

// The whole number a statement of one value answers; false (and failed says
// why) when it cannot be read.
bool readNumber(sqlite3* db, const QString& sql, int& number, SqlFailed& failed)
{
    SqlStatement statement = SqlStatement::TryPrepare(db, sql);
    if (!statement.isNull() && statement.tryStep() == SQLITE_ROW) {
        number = statement.value(0).toInt();
        return true;
    }
    failed = statement.failure();
    return false;
}

bool readVersion(sqlite3* db, int& version, SqlFailed& failed)
{
    return readNumber(db, QStringLiteral("PRAGMA user_version"), version, failed);
}

// Tables every database of this program has held since its first version.
// A file without them is not brought up: it belongs to another program, or
// is empty.
bool readIsOurs(sqlite3* db, bool& ours, SqlFailed& failed)
{
    int tables = 0;
    if (!readNumber(
            db,
            QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND lower(name) IN "
                           "('tb_user', 'tb_dictionary', 'tb_setting', 'tb_goods_head', "
                           "'tb_goods_detail', 'tb_location', 'tb_customer', 'tb_rk_head', 'tb_ck_head')"),
            tables, failed))
        return false;
    ours = tables == 9;
    return true;
}

SchemaUpgrade newer(int found)
{
    SchemaUpgrade out;
    out.outcome = SchemaUpgrade::Outcome::Newer;
    out.found = found;
    out.message = QStringLiteral("数据库版本(%1)高于本程序支持的版本(%2)").arg(found).arg(kSchemaVersion);
    return out;
}

} // namespace

SqlFailed StampSchemaVersion(sqlite3* db, int version)
{
    return TryRunOn(db, QStringLiteral("PRAGMA user_version = %1").arg(version));
}

namespace
{

// Whether a failure came from a lock another workstation held.
bool isBusy(const SqlFailed& failed)
{
    const int primary = failed.code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// A sentence without its closing mark, to go on inside another sentence.
QString clause(QString sentence)
{
    while (sentence.endsWith(QLatin1Char('!')) || sentence.endsWith(QChar(0xFF01)))
        sentence.chop(1);
    return sentence;
}

bool isReadOnly(sqlite3* db)
{
    return db && sqlite3_db_readonly(db, "main") == 1;
}

// What a file that opens as it is still lacks, and why: one sentence.
struct Unmended {
    QString what;
    QString why; // empty for what no repair can mend (a table in the way)
};

QString noticeOf(const QList<Unmended>& left)
{
    if (left.isEmpty())
        return {};
    constexpr qsizetype kNamed = 6;
    bool oneReason = true;
    for (const Unmended& u : left)
        oneReason = oneReason && u.why == left.first().why;
    QStringList items;
    for (qsizetype i = 0; i < left.size() && i < kNamed; ++i) {
        const Unmended& u = left.at(i);
        items << (oneReason || u.why.isEmpty() ? u.what : QStringLiteral("%1(%2)").arg(u.what, u.why));
    }
    QString list = items.join(QStringLiteral("、"));
    if (left.size() > kNamed)
        list += QStringLiteral("等%1处").arg(left.size());
    const QString why =
        oneReason && !left.first().why.isEmpty() ? QStringLiteral("(%1)").arg(left.first().why) : QString();
    return QStringLiteral("数据库结构与本程序不一致,未能修复%1: %2。数据库照常打开,请联系系统管理员修复!")
        .arg(why, list);
}

} // namespace

namespace
{

// One opening's bringing up of a database: what it found, the failure of the
// statement it ran last, the layout it read and what it could not mend.
class Upgrade
{
  public:
    explicit Upgrade(sqlite3* db) : m_db(db) {}
    SchemaUpgrade bringUp(const std::function<void(const QString&)>& willWait);

  private:
    bool run(const QString& statement)
    {
        m_failed = TryRunOn(m_db, statement);
        return !m_failed.failed;
    }
    SchemaUpgrade unreadable();
    // Leaves a file of this version as it is, naming what it still lacks.
    SchemaUpgrade asItIs(const QString& why);
    // An upgrade that fails leaves the file as it was; a repair of a file of
    // this version that cannot be written leaves it usable as it was.
    SchemaUpgrade fail();
    // A file of this version read without a write lock: the answer when it
    // holds the fresh layout or nothing of it can be mended; none when it is
    // to be mended.
    std::optional<SchemaUpgrade> asFound();
    // The steps from version on, inside the transaction.
    bool takeSteps(int version);
    // A file whose steps were taken by a build that said something else in
    // them gets the indexes, views and triggers a fresh file holds. Each is
    // mended whole or left as it was: rows that break a unique index keep
    // the file from that index only, and the clerk can open it to mend them.
    bool repairLayout();

    sqlite3* m_db;
    SchemaUpgrade m_out;
    SqlFailed m_failed; // of the statement that ran last
    Layout m_layout;
    QList<Unmended> m_left;
    bool m_mustUpgrade = false;
};

SchemaUpgrade Upgrade::unreadable()
{
    m_out.outcome = SchemaUpgrade::Outcome::Unreadable;
    m_out.message = errorText(m_failed);
    m_out.busy = isBusy(m_failed);
    return m_out;
}

SchemaUpgrade Upgrade::asItIs(const QString& why)
{
    m_left.clear();
    for (const LayoutRepair& r : LayoutRepairs(m_layout))
        m_left << Unmended{LayoutRepairText(r), r.statements.isEmpty() ? QString() : clause(why)};
    m_out.notice = noticeOf(m_left);
    return m_out;
}

SchemaUpgrade Upgrade::fail()
{
    const SqlFailed error = m_failed;
    TryRunOn(m_db, QStringLiteral("ROLLBACK"));
    if (!m_mustUpgrade)
        return asItIs(errorText(error));
    m_out.outcome = SchemaUpgrade::Outcome::Failed;
    m_out.message = errorText(error);
    m_out.busy = isBusy(error);
    return m_out;
}

std::optional<SchemaUpgrade> Upgrade::asFound()
{
    // Read without a write lock: a file that holds the fresh layout waits
    // for no other workstation.
    if (!ReadLayout(m_db, m_layout, &m_failed))
        return unreadable();
    const QList<LayoutRepair> repairs = LayoutRepairs(m_layout);
    if (repairs.isEmpty())
        return m_out;
    const bool anyWritable = std::any_of(repairs.begin(), repairs.end(),
                                         [](const LayoutRepair& r) { return !r.statements.isEmpty(); });
    if (!anyWritable)
        return asItIs({});
    if (isReadOnly(m_db))
        return asItIs(SqlErrorSentence(SQLITE_READONLY));
    return std::nullopt;
}

bool Upgrade::takeSteps(int version)
{
    for (int step = version + 1; step <= kSchemaVersion; ++step) {
        for (const QString& statement : SchemaStepStatements(step)) {
            if (!run(statement))
                return false;
        }
    }
    return true;
}

bool Upgrade::repairLayout()
{
    if (!ReadLayout(m_db, m_layout, &m_failed))
        return false;
    for (const LayoutRepair& repair : LayoutRepairs(m_layout)) {
        if (repair.statements.isEmpty()) {
            m_left << Unmended{LayoutRepairText(repair), {}};
            continue;
        }
        if (!run(QStringLiteral("SAVEPOINT layout_repair")))
            return false;
        bool made = true;
        SqlFailed error;
        for (const QString& statement : repair.statements) {
            if (!run(statement)) {
                made = false;
                error = m_failed;
                break;
            }
        }
        if (!made) {
            if (!run(QStringLiteral("ROLLBACK TO layout_repair")))
                return false;
            m_left << Unmended{LayoutRepairText(repair), clause(errorText(error))};
        }
        if (!run(QStringLiteral("RELEASE layout_repair")))
            return false;
    }
    return true;
}

SchemaUpgrade Upgrade::bringUp(const std::function<void(const QString&)>& willWait)
{
    bool ours = false;
    if (!readVersion(m_db, m_out.found, m_failed) ||
        (m_out.found <= kSchemaVersion && !readIsOurs(m_db, ours, m_failed)))
        return unreadable();
    if (m_out.found > kSchemaVersion)
        return newer(m_out.found);
    if (!ours) {
        m_out.outcome = SchemaUpgrade::Outcome::Foreign;
        return m_out;
    }
    m_mustUpgrade = m_out.found < kSchemaVersion;
    if (!m_mustUpgrade) {
        if (const std::optional<SchemaUpgrade> answer = asFound())
            return *answer;
    }
    // Another copy of the program may be taking the same steps: the version
    // is read again under the write lock, and the steps start from there.
    if (willWait)
        willWait(m_mustUpgrade ? QStringLiteral("升级") : QStringLiteral("修复"));
    if (!run(QStringLiteral("BEGIN IMMEDIATE")))
        return fail();
    int version = 0;
    if (!readVersion(m_db, version, m_failed))
        return fail();
    if (version > kSchemaVersion) {
        TryRunOn(m_db, QStringLiteral("ROLLBACK"));
        return newer(version);
    }
    if (!takeSteps(version) || !repairLayout())
        return fail();
    if (version < kSchemaVersion && (m_failed = StampSchemaVersion(m_db)).failed)
        return fail();
    if (!run(QStringLiteral("COMMIT")))
        return fail();
    m_out.notice = noticeOf(m_left);
    return m_out;
}

} // namespace

SchemaUpgrade UpgradeSchema(sqlite3* db, const std::function<void(const QString&)>& willWait)
{
    // The file's layout is the database layer's own to bring up.
    const LayerWrites upkeep;
    return Upgrade(db).bringUp(willWait);
}
