// One keystroke in the picker: the search of the mode with the new keyword
// and the refill of its list, over 100,000 packing units and 10,000 partners
// (made once and kept, BenchData::Kept). Beside it, interleaved (Paired.h),
// the bare twin on the C API (statements prepared once, no Qt type) reads
// the same first page of 200 rows in the list's order, counts the matches
// when there are more and makes the texts the list and its count line show;
// each run compares them with the picker's, cell by cell.
#include "BareExact.h"
#include "BareSql.h"
#include "BenchCheck.h"
#include "BenchData.h"
#include "FlexGrid.h"
#include "LineStore.h"
#include "Paired.h"
#include "ToPinyin.h"
#include "frm_select.h"
#include "mod_public.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// 4 units each: 100,000 packing units, 200,000 entry codes; in a result
// check (BenchCheck.h) 2,000 goods items and partners.
const int kGoods = BenchSize(25000, 2000);
const int kPartners = BenchSize(10000, 2000);
// The goods item whose code and barcode are typed.
const int kTypedGoods = BenchSize(12345, 1234);

const QStringList& cities()
{
    static const QStringList list = {QStringLiteral("上海"), QStringLiteral("北京"), QStringLiteral("广州"),
                                     QStringLiteral("深圳"), QStringLiteral("杭州"), QStringLiteral("南京"),
                                     QStringLiteral("武汉"), QStringLiteral("成都")};
    return list;
}

const QStringList& trades()
{
    static const QStringList list = {QStringLiteral("食品"), QStringLiteral("饮料"), QStringLiteral("商贸"),
                                     QStringLiteral("物流"), QStringLiteral("超市"), QStringLiteral("百货")};
    return list;
}

void addPartners(BenchData& data, int count)
{
    data.Fill([&] {
        BenchData::Inserter ins(QStringLiteral(
            "insert into tb_customer (id,utype,customType,customerCode,uname,pinyin,contact,companyName,tel,"
            "status,creator,createTime,userId) values (?,?,0,?,?,?,?,?,?,?,'admin','2024-05-01 "
            "08:00:00',1)"));
        const int first = data.NextId(QStringLiteral("tb_customer"));
        for (int n = 0; n < count; ++n) {
            const int id = first + n;
            const QString stem = cities().at(id % cities().size()) + trades().at((id / 8) % trades().size());
            const QString name = stem + QString::number(id) + QStringLiteral("有限公司");
            // Half of the partners have no contact and no company name.
            const bool sparse = id % 2 == 0;
            ins.Row({id, id % 3, QStringLiteral("ct-2405-%1").arg(id, 5, 10, QLatin1Char('0')), name,
                     GetPinyin(stem), sparse ? QVariant() : QVariant(QStringLiteral("联系人%1").arg(id)),
                     sparse ? QVariant() : QVariant(name), QStringLiteral("021-%1").arg(id),
                     id % 50 == 0 ? 0 : 1});
        }
    });
}

BenchData& data()
{
    static std::unique_ptr<BenchData> kept;
    BenchData& d = BenchData::Kept(
        kept, BenchChecking() ? QStringLiteral("picker-check-v2") : QStringLiteral("picker-v2"),
        [](BenchData& bench) {
            BenchData::GoodsPlan setup;
            setup.goodsCount = kGoods;
            setup.unitsPerGoods = 4;
            setup.disabledEvery = 20;
            bench.AddGoods(setup);
            addPartners(bench, kPartners);
        });
    d.UseIfElsewhere();
    SysVar.Sys_accountJoinId = QStringLiteral("2,0");
    SysVar.Sys_locationJoinId = QStringLiteral("0");
    return d;
}

// The list bare: the rows of the mode's view that match, in the list's
// order, 200 at most, each with the texts the list shows (its row number,
// then every column: whole numbers and numbers in the plain form, a Null
// empty), the matches counted when the page is full, and the count line.
class BarePicker
{
  public:
    explicit BarePicker(const QString& mode)
    {
        QString select, from, keyword, order, countFrom;
        if (mode == QLatin1String("inputGoods") || mode == QLatin1String("inputGoodsForExport")) {
            // The entries in their units' order through the entries' unit
            // index (unit, then code before barcode); the count reads the
            // entries as they lie with their items.
            select = QStringLiteral("SELECT k.detailId, 0, k.inputCode, h.goodsName, h.goodsDesc, "
                                    "COALESCE(d.uname, ''), g.unit, g.packQty, g.weight, g.%1, h.status")
                         .arg(mode == QLatin1String("inputGoods") ? QStringLiteral("inPrice")
                                                                  : QStringLiteral("salePrice"));
            from =
                QStringLiteral(" FROM tb_goods_input_key k CROSS JOIN tb_goods_detail g ON g.id = k.detailId "
                               "CROSS JOIN tb_goods_head h ON h.id = k.headId "
                               "LEFT JOIN tb_dictionary d ON d.id = h.goodsTypeId WHERE h.status = '启用'");
            countFrom =
                QStringLiteral(" FROM tb_goods_input_key k CROSS JOIN tb_goods_head h ON h.id = k.headId "
                               "WHERE h.status = '启用'");
            keyword = QStringLiteral(" AND COALESCE(k.keyText, '') LIKE ?");
            order = QStringLiteral(" ORDER BY k.detailId, k.kind");
        } else {
            select = QStringLiteral("SELECT id, 0, uname, customerCode, contact, companyName, utypeName");
            from =
                QStringLiteral(" FROM v_customer WHERE utype IN (%1) AND status = 1")
                    .arg(mode == QLatin1String("supplier") ? QStringLiteral("0,2") : QStringLiteral("1,2"));
            countFrom = from;
            keyword = QStringLiteral(
                " AND COALESCE(pinyin,'')||COALESCE(uname,'')||COALESCE(customerCode,'') LIKE ?");
            order = QStringLiteral(" ORDER BY id");
        }
        for (int k = 0; k < 2; ++k) {
            const QString where = k ? keyword : QString();
            m_page[k] = prepare(select + from + where + order + QStringLiteral(" LIMIT 200"));
            m_count[k] = prepare(QStringLiteral("SELECT COUNT(*)") + countFrom + where);
        }
        m_all = prepare(select + from + keyword + order);
    }
    ~BarePicker()
    {
        for (int k = 0; k < 2; ++k) {
            sqlite3_finalize(m_page[k]);
            sqlite3_finalize(m_count[k]);
        }
        sqlite3_finalize(m_all);
    }
    BarePicker(const BarePicker&) = delete;
    BarePicker& operator=(const BarePicker&) = delete;

    // pattern: the keyword between "%", empty for none.
    void Run(const std::string& pattern)
    {
        const int k = pattern.empty() ? 0 : 1;
        sqlite3_stmt* page = m_page[k];
        if (k)
            sqlite3_bind_text(page, 1, pattern.data(), int(pattern.size()), SQLITE_STATIC);
        readRows(page, false);
        long long found = (long long)rows.size();
        if (found >= 200) {
            sqlite3_stmt* count = m_count[k];
            if (k)
                sqlite3_bind_text(count, 1, pattern.data(), int(pattern.size()), SQLITE_STATIC);
            const int rc = sqlite3_step(count);
            found = rc == SQLITE_ROW ? sqlite3_column_int64(count, 0) : 0;
            check(rc == SQLITE_ROW ? sqlite3_step(count) : rc, count);
        }
        info = "当前找到[ " + std::to_string(found) + " ]条记录";
    }

    // Every match of the keyword (not blank) in the list's order, one
    // statement from the first to the last, as Run's rows; marked: each
    // row's mark column "-1", as 全选 leaves it. The fastest honest form of
    // the whole list: one pass of the keyword over the entries in the
    // units' order, no page and no count (the list holds every match).
    void RunAll(const std::string& pattern, bool marked)
    {
        sqlite3_bind_text(m_all, 1, pattern.data(), int(pattern.size()), SQLITE_STATIC);
        readRows(m_all, marked);
    }

    std::vector<std::vector<std::string>> rows;
    std::string info;

  private:
    void readRows(sqlite3_stmt* stmt, bool marked)
    {
        rows.clear();
        const int cols = sqlite3_column_count(stmt);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            std::vector<std::string>& row = rows.emplace_back();
            row.reserve(size_t(cols) + 1);
            row.push_back(std::to_string(rows.size()));
            for (int c = 0; c < cols; ++c) {
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER:
                    row.push_back(std::to_string(sqlite3_column_int64(stmt, c)));
                    break;
                case SQLITE_FLOAT:
                    row.push_back(BarePlainNumber(sqlite3_column_double(stmt, c)));
                    break;
                case SQLITE_NULL:
                    row.emplace_back();
                    break;
                default:
                    row.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                                     size_t(sqlite3_column_bytes(stmt, c)));
                }
            }
            if (marked)
                row[2] = "-1"; // after the row number and the id
        }
        check(rc, stmt);
    }
    static sqlite3_stmt* prepare(const QString& sql)
    {
        const QByteArray text = sql.toUtf8();
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(BareStatement::Handle(), text.constData(), int(text.size()), &stmt, nullptr) !=
            SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(BareStatement::Handle()));
        return stmt;
    }
    static void check(int rc, sqlite3_stmt* stmt)
    {
        sqlite3_reset(stmt);
        if (rc != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(BareStatement::Handle()));
    }
    sqlite3_stmt* m_page[2] = {};
    sqlite3_stmt* m_count[2] = {};
    sqlite3_stmt* m_all = nullptr;
};

// Whether the list shows the twin's rows, every column's text.
bool SameRows(const frm_select& picker, const BarePicker& bare)
{
    const FlexGrid& grid = *picker.vgInput;
    if (grid.Rows() - grid.FixedRows() != int(bare.rows.size()))
        return false;
    for (int r = 0; r < int(bare.rows.size()); ++r) {
        const std::vector<std::string>& row = bare.rows[size_t(r)];
        if (grid.Cols() != int(row.size()))
            return false;
        for (int c = 0; c < int(row.size()); ++c)
            if (grid.TextMatrix(grid.FixedRows() + r, c).toStdString() != row[size_t(c)])
                return false;
    }
    return true;
}

// Whether the picker's list and count line show what the twin made.
bool SameList(const frm_select& picker, const BarePicker& bare)
{
    // No match leaves one blank row.
    return picker.Lblinfor->text().toStdString() == bare.info &&
           (bare.rows.empty() || SameRows(picker, bare));
}

// Each iteration types the keyword into a picker whose box held another text:
// the search runs and the list is refilled, as on a keystroke. The peak
// memory each side's work adds is reported as ours_MB and bare_MB.
void typeKeyword(
    benchmark::State& state, const QString& mode, const QString& keyword,
    const std::function<void()>& open = [] { data(); })
{
    open();
    frm_select picker;
    picker.utbName = mode;
    picker.isHideCheckCol = true;
    picker.RunSearch();
    BarePicker bare(mode);
    const std::string pattern = keyword.isEmpty()
                                    ? std::string()
                                    : (QStringLiteral("%") + keyword + QStringLiteral("%")).toStdString();
    const QString other = keyword.isEmpty() ? QStringLiteral("x") : QString();
    Paired pair(1e3);
    for (auto _ : state) {
        picker.utxtkeyword->blockSignals(true);
        picker.utxtkeyword->setText(other);
        picker.utxtkeyword->blockSignals(false);
        pair.RunMeasured(
            state, [&] { picker.utxtkeyword->setText(keyword); }, [&] { bare.Run(pattern); });
        if (!SameList(picker, bare)) {
            state.SkipWithError("the lists show different rows");
            break;
        }
    }
    pair.Report(state);
    state.counters["rows"] = picker.vgInput->Rows() - 1;
    state.SetLabel(picker.Lblinfor->text().toStdString());
}

// ---- a shop's catalogue (LineStore::OpenShop): 20,000, 100,000 and
// 500,000 goods items with two units and two barcodes each, so 2 to 4 entries
// a unit's code and barcode make per item; the measures above on it, and the
// picker's opening: a new picker's first search and list beside the twin's
// page and count.

void shop(const benchmark::State& state)
{
    LineStore::OpenShop(int(state.range(0)));
}

void BM_Shop_Open(benchmark::State& state)
{
    shop(state);
    BarePicker bare(QStringLiteral("inputGoods"));
    Paired pair(1e3);
    for (auto _ : state) {
        std::unique_ptr<frm_select> picker;
        pair.RunMeasured(
            state,
            [&] {
                picker = std::make_unique<frm_select>();
                picker->utbName = QStringLiteral("inputGoods");
                picker->isHideCheckCol = true;
                picker->RunSearch();
            },
            [&] { bare.Run({}); });
        if (!SameList(*picker, bare)) {
            state.SkipWithError("the lists show different rows");
            break;
        }
        state.SetLabel(picker->Lblinfor->text().toStdString());
    }
    pair.Report(state);
}

void BM_Shop_FirstCharacter(benchmark::State& s)
{
    typeKeyword(s, QStringLiteral("inputGoods"), QStringLiteral("可"), [&s] { shop(s); });
}
void BM_Shop_Word(benchmark::State& s)
{
    typeKeyword(s, QStringLiteral("inputGoods"), QStringLiteral("康师傅方便"), [&s] { shop(s); });
}
void BM_Shop_Barcode(benchmark::State& s)
{
    typeKeyword(s, QStringLiteral("inputGoodsForExport"), BenchData::Barcode(int(s.range(0)) - 7, 2),
                [&s] { shop(s); });
}
void BM_Shop_Cleared(benchmark::State& s)
{
    typeKeyword(s, QStringLiteral("inputGoods"), QString(), [&s] { shop(s); });
}

BENCHMARK(BM_Shop_Open)->Apply(LineStore::ShopArgs);
BENCHMARK(BM_Shop_FirstCharacter)->Apply(LineStore::ShopArgs);
BENCHMARK(BM_Shop_Word)->Apply(LineStore::ShopArgs);
BENCHMARK(BM_Shop_Barcode)->Apply(LineStore::ShopArgs);
BENCHMARK(BM_Shop_Cleared)->Apply(LineStore::ShopArgs);

// ---- Every match of a keyword (LineStore::OpenShop), in the list: the list
// scrolled to its end, a page read each time the bar reaches it
// (frm_select::fetchMore), and 全选, which reads every match not read yet
// and marks them all. Beside it the twin reads every match in one statement
// (BarePicker::RunAll); after each run both lists are compared cell by cell.
// The keywords: a brand with a product (about 1 item in 192: some 10,000
// entries at 500,000 goods) and a product (1 in 16: some 120,000).
const char* const kReadKeywords[] = {"康师傅方便", "方便"};

void readEveryMatch(benchmark::State& state, bool selectAll)
{
    shop(state);
    const QString keyword = QString::fromUtf8(kReadKeywords[state.range(1)]);
    const std::string pattern = (QStringLiteral("%") + keyword + QStringLiteral("%")).toStdString();
    BarePicker bare(QStringLiteral("inputGoods"));
    Paired pair(1e3);
    int rows = 0;
    for (auto _ : state) {
        frm_select picker;
        picker.utbName = QStringLiteral("inputGoods");
        picker.isHideCheckCol = !selectAll;
        picker.utxtkeyword->blockSignals(true);
        picker.utxtkeyword->setText(keyword);
        picker.utxtkeyword->blockSignals(false);
        picker.RunSearch();
        pair.RunMeasured(
            state,
            [&] {
                if (selectAll) {
                    picker.B_AllSelect->click();
                } else {
                    while (picker.canFetchMore())
                        picker.fetchMore();
                }
            },
            [&] { bare.RunAll(pattern, selectAll); });
        if (!SameRows(picker, bare)) {
            state.SkipWithError("the lists show different rows");
            break;
        }
        rows = int(bare.rows.size());
        // With WMS_SCREENSHOT_DIR set, the picker shown at the end of the list.
        const QString shots = qEnvironmentVariable("WMS_SCREENSHOT_DIR");
        if (!shots.isEmpty()) {
            picker.show();
            picker.vgInput->setTopRow(picker.vgInput->Rows() - 1);
            picker.vgInput->setRow(picker.vgInput->Rows() - 1);
            QCoreApplication::processEvents();
            picker.grab().save(shots + QStringLiteral("/picker-%1-%2-%3.png")
                                           .arg(state.range(0))
                                           .arg(state.range(1))
                                           .arg(selectAll ? QStringLiteral("all") : QStringLiteral("end")));
            picker.hide();
        }
    }
    pair.Report(state);
    state.counters["rows"] = rows;
    state.SetLabel((selectAll ? "全选, " : "scrolled to the end, ") + keyword.toStdString());
}

void BM_Shop_ScrollToEnd(benchmark::State& s)
{
    readEveryMatch(s, false);
}
void BM_Shop_SelectAll(benchmark::State& s)
{
    readEveryMatch(s, true);
}
void ReadArgs(benchmark::internal::Benchmark* b)
{
    for (const std::int64_t goods : LineStore::ShopSizes())
        for (int keyword = 0; keyword < 2; ++keyword)
            b->Args({goods, keyword});
    b->Unit(benchmark::kMillisecond)->Iterations(BenchChecking() ? 2 : 6)->UseManualTime();
}
BENCHMARK(BM_Shop_ScrollToEnd)->Apply(ReadArgs);
BENCHMARK(BM_Shop_SelectAll)->Apply(ReadArgs);

void BM_Goods_FirstCharacter(benchmark::State& s)
{
    typeKeyword(s, QStringLiteral("inputGoods"), QStringLiteral("可"));
}
void BM_Goods_Word(benchmark::State& s)
{
    typeKeyword(s, QStringLiteral("inputGoods"), QStringLiteral("康师傅方便"));
}
void BM_Goods_Pinyin(benchmark::State& s)
{
    typeKeyword(s, QStringLiteral("inputGoods"), QStringLiteral("ksfkl"));
}
void BM_Goods_Code(benchmark::State& s)
{
    typeKeyword(s, QStringLiteral("inputGoods"), BenchData::GoodsCode(kTypedGoods));
}
void BM_Goods_Barcode(benchmark::State& s)
{
    typeKeyword(s, QStringLiteral("inputGoodsForExport"), BenchData::Barcode(kTypedGoods, 3));
}
void BM_Goods_NoMatch(benchmark::State& s)
{
    typeKeyword(s, QStringLiteral("inputGoods"), QStringLiteral("没有这种货"));
}
void BM_Goods_Cleared(benchmark::State& s)
{
    typeKeyword(s, QStringLiteral("inputGoods"), QString());
}
void BM_Partner_FirstCharacter(benchmark::State& s)
{
    typeKeyword(s, QStringLiteral("customer"), QStringLiteral("上"));
}
void BM_Partner_Name(benchmark::State& s)
{
    // The name a supplier was given (see addPartners).
    const int id = 1233;
    typeKeyword(s, QStringLiteral("supplier"),
                cities().at(id % cities().size()) + trades().at((id / 8) % trades().size()) +
                    QString::number(id));
}
void BM_Partner_Code(benchmark::State& s)
{
    typeKeyword(s, QStringLiteral("supplier"), QStringLiteral("ct-2405-0999"));
}
void BM_Partner_Cleared(benchmark::State& s)
{
    typeKeyword(s, QStringLiteral("customer"), QString());
}

BENCHMARK(BM_Goods_FirstCharacter)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Goods_Word)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Goods_Pinyin)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Goods_Code)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Goods_Barcode)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Goods_NoMatch)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Goods_Cleared)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Partner_FirstCharacter)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Partner_Name)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Partner_Code)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Partner_Cleared)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace
