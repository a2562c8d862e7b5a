// Bill entry waits on the goods lookup (a barcode scanner types and presses
// Enter), and the picker and the goods window wait on the keyword search.
// Both are measured on catalogues of the size a busy store reaches, made
// once and kept (BenchData::Kept); every measure beside a bare twin (the C
// API on the same connection, statements prepared once, no Qt type),
// interleaved in the same run (Paired.h). The twin hands on what the
// program does (the unit found with its fields, every row found with its
// cells, in the same order), and each run compares the two field by field
// and cell by cell.
#include "BareExact.h"
#include "BareSql.h"
#include "BenchCheck.h"
#include "BenchData.h"
#include "FlexGrid.h"
#include "LineStore.h"
#include "Paired.h"
#include "dal_goods_detail.h"
#include "dal_goods_head.h"
#include "frmGoods.h"
#include "m_user.h"
#include "mod_public.h"
#include "sqlHelper.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstring>
#include <deque>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unicode/ucol.h>
#include <unicode/ustring.h>
#include <unordered_map>
#include <variant>
#include <vector>

namespace
{

constexpr int kUnitsPerGoods = 4;
// 1,000,000 and 100,000 packing units; 8,000 in a result check (BenchCheck.h).
const int kLookupGoods = BenchSize(250000, 2000);
const int kSearchGoods = BenchSize(25000, 2000);

BenchData& catalogue(int goodsCount)
{
    static std::map<int, std::unique_ptr<BenchData>> made;
    BenchData& db = BenchData::Kept(made[goodsCount], QStringLiteral("catalogue-%1-v2").arg(goodsCount),
                                    [goodsCount](BenchData& d) {
                                        BenchData::GoodsPlan setup;
                                        setup.goodsCount = goodsCount;
                                        setup.unitsPerGoods = kUnitsPerGoods;
                                        setup.disabledEvery = 50;
                                        d.AddGoods(setup);
                                        ExecuteSql(QStringLiteral("analyze"));
                                    });
    db.UseIfElsewhere();
    return db;
}

// Enabled goods ids (every 50th item is disabled) in a random order.
std::vector<int> enabledIds(int goodsCount, int n)
{
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> pick(1, goodsCount);
    std::vector<int> ids;
    while (int(ids.size()) < n) {
        const int id = pick(rng);
        if (id % 50 != 0)
            ids.push_back(id);
    }
    return ids;
}

// A unit as bill entry's lookup hands it on, without a Qt type: the first
// matching row's columns (a Null text empty, a Null number 0, the whole
// columns as whole numbers), the code as typed and the number of matches.
struct BareUnit {
    std::string utype, goodsTypeName, goodsCode, goodsDetailCode, inputGoodsCode, goodsName, goodsDesc,
        pinyin, status, unit;
    int id = 0, headId = 0, rowNo = 0, goodsTypeId = 0, isDefault = 0, rows = 0;
    double upqty = 0, downqty = 0, packQty = 0, weight = 0, inPrice = 0, salePrice = 0;
};

// The lookup bare: the statement GetModelForInput runs, prepared once on the
// same connection, the first row's columns read natively into a BareUnit and
// the other rows counted.
class BareLookup
{
  public:
    explicit BareLookup(bool byUnit = false)
    {
        const QByteArray sql =
            QByteArray(
                "select utype,id,headId,rowNo,goodsTypeId,goodsTypeName,goodsCode,goodsDetailCode,"
                "inputGoodsCode,isDefault,goodsName,goodsDesc,pinyin,status,upqty,downqty,unit,packQty,"
                "weight,inPrice,salePrice  from v_goods_detail_input where status='启用' and "
                "(inputGoodsCode=?)") +
            (byUnit ? " and id=?" : "");
        if (sqlite3_prepare_v2(BareStatement::Handle(), sql.constData(), int(sql.size()), &m_stmt, nullptr) !=
            SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(BareStatement::Handle()));
    }
    ~BareLookup() { sqlite3_finalize(m_stmt); }
    BareLookup(const BareLookup&) = delete;
    BareLookup& operator=(const BareLookup&) = delete;

    // The unit found (an empty one when nothing matched).
    BareUnit Run(const std::string& code, sqlite3_int64 unitId = 0)
    {
        sqlite3_bind_text(m_stmt, 1, code.data(), int(code.size()), SQLITE_STATIC);
        if (unitId > 0)
            sqlite3_bind_int64(m_stmt, 2, unitId);
        BareUnit u;
        int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW) {
            u.utype = text(0);
            u.id = integer(1);
            u.headId = integer(2);
            u.rowNo = integer(3);
            u.goodsTypeId = integer(4);
            u.goodsTypeName = text(5);
            u.goodsCode = text(6);
            u.goodsDetailCode = text(7);
            u.isDefault = integer(9);
            u.goodsName = text(10);
            u.goodsDesc = text(11);
            u.pinyin = text(12);
            u.status = text(13);
            u.upqty = number(14);
            u.downqty = number(15);
            u.unit = text(16);
            u.packQty = number(17);
            u.weight = number(18);
            u.inPrice = number(19);
            u.salePrice = number(20);
            u.rows = 1;
            while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW)
                ++u.rows;
            u.inputGoodsCode = code;
        }
        if (rc != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(BareStatement::Handle()));
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        return u;
    }

  private:
    std::string text(int c) const
    {
        const auto* chars = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, c));
        return chars ? std::string(chars, size_t(sqlite3_column_bytes(m_stmt, c))) : std::string();
    }
    double number(int c) const
    {
        return sqlite3_column_type(m_stmt, c) == SQLITE_NULL ? 0.0 : sqlite3_column_double(m_stmt, c);
    }
    int integer(int c) const { return int(number(c)); }
    sqlite3_stmt* m_stmt = nullptr;
};

// Whether the program's unit and the twin's hold the same values, field by
// field.
bool SameUnit(const m_goods_detail& m, const BareUnit& u)
{
    const auto same = [](const QString& a, const std::string& b) { return a.toStdString() == b; };
    // The twin's REAL by its shortest form, as every stored figure is read.
    const auto exact = [](double v) { return Decimal::FromDouble(v).value_or(Decimal()); };
    return m.irowsCount == u.rows && m.id == u.id && m.headId == u.headId && m.rowNo == u.rowNo &&
           m.goodsTypeId == u.goodsTypeId && m.isDefault == u.isDefault && m.upqty == u.upqty &&
           m.downqty == u.downqty && m.packQty == exact(u.packQty) && m.weight == exact(u.weight) &&
           m.inPrice == exact(u.inPrice) && m.salePrice == exact(u.salePrice) && same(m.utype, u.utype) &&
           same(m.goodsTypeName, u.goodsTypeName) && same(m.goodsCode, u.goodsCode) &&
           same(m.goodsDetailCode, u.goodsDetailCode) && same(m.inputGoodsCode, u.inputGoodsCode) &&
           same(m.goodsName, u.goodsName) && same(m.goodsDesc, u.goodsDesc) && same(m.pinyin, u.pinyin) &&
           same(m.status, u.status) && same(m.unit, u.unit);
}

// Ours and the bare lookup interleaved on the same typed texts; both must find
// the same number of units and hand on the same unit, every field.
void pairedLookup(benchmark::State& state, const std::vector<QString>& typed, int expectedRows)
{
    catalogue(kLookupGoods);
    dal_goods_detail dal;
    BareLookup bare;
    std::vector<std::string> bytes;
    for (const QString& t : typed)
        bytes.push_back(t.toStdString());
    Paired pair(1e6);
    size_t i = 0;
    for (auto _ : state) {
        const size_t k = i++ % typed.size();
        m_goods_detail m;
        BareUnit u;
        pair.Run(
            state, [&] { m = dal.GetModelForInput(typed[k]); }, [&] { u = bare.Run(bytes[k]); });
        if (m.irowsCount != expectedRows || !SameUnit(m, u)) {
            state.SkipWithError("the lookups found different rows");
            break;
        }
    }
    pair.Report(state);
    state.counters["units"] = kLookupGoods * kUnitsPerGoods;
}

void BM_LookupByGoodsCode(benchmark::State& state)
{
    std::vector<QString> codes;
    for (int id : enabledIds(kLookupGoods, 4096))
        codes.push_back(BenchData::GoodsCode(id).toLower()); // typed in lower case
    pairedLookup(state, codes, kUnitsPerGoods);
}
BENCHMARK(BM_LookupByGoodsCode)->Unit(benchmark::kMicrosecond)->UseManualTime();

void BM_LookupByBarcode(benchmark::State& state)
{
    const std::vector<int> ids = enabledIds(kLookupGoods, 4096);
    std::vector<QString> barcodes;
    for (size_t k = 0; k < ids.size(); ++k)
        barcodes.push_back(BenchData::Barcode(ids[k], 1 + int(k % kUnitsPerGoods)));
    pairedLookup(state, barcodes, 1);
}
BENCHMARK(BM_LookupByBarcode)->Unit(benchmark::kMicrosecond)->UseManualTime();

void BM_LookupMiss(benchmark::State& state)
{
    pairedLookup(state, {QStringLiteral("X-NOT-THERE")}, 0);
}
BENCHMARK(BM_LookupMiss)->Unit(benchmark::kMicrosecond)->UseManualTime();

// The second lookup after a pick: code plus unit id.
void BM_LookupByGoodsCodeAndUnit(benchmark::State& state)
{
    catalogue(kLookupGoods);
    dal_goods_detail dal;
    BareLookup bare(true);
    const std::vector<int> ids = enabledIds(kLookupGoods, 4096);
    std::vector<std::pair<QString, int>> keys;
    std::vector<std::string> bytes;
    for (int id : ids) {
        const m_goods_detail m = dal.GetModelForInput(BenchData::GoodsCode(id));
        keys.push_back({BenchData::GoodsCode(id), m.id});
        bytes.push_back(BenchData::GoodsCode(id).toStdString());
    }
    Paired pair(1e6);
    size_t i = 0;
    for (auto _ : state) {
        const size_t k = i++ % keys.size();
        m_goods_detail m;
        BareUnit u;
        pair.Run(
            state, [&] { m = dal.GetModelForInput(keys[k].first, keys[k].second); },
            [&] { u = bare.Run(bytes[k], keys[k].second); });
        if (m.irowsCount != 1 || !SameUnit(m, u)) {
            state.SkipWithError("code and unit did not find one unit");
            break;
        }
    }
    pair.Report(state);
}
BENCHMARK(BM_LookupByGoodsCodeAndUnit)->Unit(benchmark::kMicrosecond)->UseManualTime();

// A keyword search bare: its statement prepared once, the pattern bound as
// UTF-8, every row kept with its cells as SQLite gives them.
class BareSearch
{
  public:
    explicit BareSearch(const char* sql)
    {
        if (sqlite3_prepare_v2(BareStatement::Handle(), sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(BareStatement::Handle()));
    }
    ~BareSearch() { sqlite3_finalize(m_stmt); }
    BareSearch(const BareSearch&) = delete;
    BareSearch& operator=(const BareSearch&) = delete;

    // The values bound in order (texts), the rows in the statement's order.
    std::vector<BareRow> Run(const std::vector<std::string>& values)
    {
        for (size_t k = 0; k < values.size(); ++k)
            sqlite3_bind_text(m_stmt, int(k) + 1, values[k].data(), int(values[k].size()), SQLITE_STATIC);
        return BareRows(m_stmt);
    }

  private:
    sqlite3_stmt* m_stmt = nullptr;
};

// Whether the program's kept rows hold the twin's rows, in order, cell by
// cell: a Null as a Null, a number of the same kind and value, a text of
// the same characters.
bool SameRows(const RecordSetPtr& ours, const std::vector<BareRow>& bare)
{
    if (!ours || ours->RecordCount() != int(bare.size()))
        return false;
    for (int r = 0; r < ours->RecordCount(); ++r) {
        const BareRow& row = bare[size_t(r)];
        if (ours->fieldCount() != int(row.size()))
            return false;
        for (int c = 0; c < int(row.size()); ++c) {
            const QVariant v = ours->value(r, c);
            const BareValue& b = row[size_t(c)];
            bool same = false;
            if (std::holds_alternative<std::monostate>(b))
                same = v.isNull();
            else if (const auto* i = std::get_if<sqlite3_int64>(&b))
                same = !v.isNull() && (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) &&
                       v.toLongLong() == *i;
            else if (const auto* d = std::get_if<double>(&b))
                same = !v.isNull() && v.typeId() == QMetaType::Double && v.toDouble() == *d;
            else
                same = !v.isNull() && v.typeId() == QMetaType::QString &&
                       v.toString().toStdString() == std::get<std::string>(b);
            if (!same)
                return false;
        }
    }
    return true;
}

// The picker's keyword search over 100,000 units (200,000 entry codes).
const char* const kKeywords[] = {
    "ZZZ-none", // nothing matches: the pure scan
    "G1012",    // a code fragment (category 10, serial 12...): about 125 items
    "可乐",     // a product word: 1/16 of the items
    "KKKL",     // pinyin initials of 可口可乐
};

// The keyword pattern as the search binds it: the typed text between "%".
QString Pattern(const QString& keyword)
{
    return QStringLiteral("%") + keyword + QStringLiteral("%");
}

void BM_PickerKeywordSearch(benchmark::State& state)
{
    catalogue(kSearchGoods);
    dal_goods_detail dal;
    const QString keyword = QString::fromUtf8(kKeywords[state.range(0)]);
    const QString select = QStringLiteral(
        "select id,0,inputGoodsCode,goodsName,goodsDesc,goodsTypeName,unit,packQty,weight,inPrice,status  ");
    // The same rows bare, from the entry codes and the tables they join.
    BareSearch bare(
        "SELECT g.id, 0, k.inputCode, h.goodsName, h.goodsDesc, COALESCE(d.uname, ''), g.unit, g.packQty, "
        "g.weight, g.inPrice, h.status FROM tb_goods_input_key AS k CROSS JOIN tb_goods_detail AS g "
        "ON g.id = k.detailId CROSS JOIN tb_goods_head AS h ON h.id = k.headId LEFT JOIN tb_dictionary AS d "
        "ON d.id = h.goodsTypeId WHERE h.status = ? AND COALESCE(k.keyText, '') LIKE ?");
    const std::vector<std::string> values = {"启用", Pattern(keyword).toStdString()};
    Paired pair(1e3);
    int rows = 0;
    for (auto _ : state) {
        m_recordSet result;
        std::vector<BareRow> bareRows;
        pair.Run(
            state,
            [&] {
                result = dal.GetListForInputAndCondition(
                    {m_condition(SearchKey::Status, LinkOp::Eq, QStringLiteral("启用")),
                     m_condition(SearchKey::Keyword, LinkOp::Like, keyword)},
                    SelectListOf(select));
            },
            [&] { bareRows = bare.Run(values); });
        rows = result.recordCount;
        if (rows != int(bareRows.size()) || !SameRows(result.recordSet, bareRows)) {
            state.SkipWithError("the searches found different rows");
            break;
        }
    }
    pair.Report(state);
    state.SetLabel(keyword.toStdString());
    state.counters["rows"] = rows;
    state.counters["units"] = kSearchGoods * kUnitsPerGoods;
}
BENCHMARK(BM_PickerKeywordSearch)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseManualTime();

// The goods window's keyword search over the items of the same catalogue.
void BM_GoodsListKeywordSearch(benchmark::State& state)
{
    catalogue(kSearchGoods);
    dal_goods_head dal;
    const QString keyword = QString::fromUtf8(kKeywords[state.range(0)]);
    BareSearch bare(
        "SELECT h.id, h.goodsTypeId, COALESCE(d.uname, ''), h.goodsCode, h.goodsName, h.goodsDesc, h.pinyin, "
        "h.upqty, h.downqty, h.status, h.imageUrl, h.creator, h.createTime, h.updateLastUser, "
        "h.updateLastTime "
        "FROM tb_goods_head AS h LEFT JOIN tb_dictionary AS d ON d.id = h.goodsTypeId "
        "WHERE COALESCE(h.goodsCode,'')||COALESCE(h.goodsName,'')||COALESCE(h.pinyin,'') LIKE ?");
    const std::vector<std::string> values = {Pattern(keyword).toStdString()};
    Paired pair(1e3);
    int rows = 0;
    for (auto _ : state) {
        m_recordSet result;
        std::vector<BareRow> bareRows;
        pair.Run(
            state,
            [&] {
                result = dal.GetListForCondition({m_condition(SearchKey::Keyword, LinkOp::Like, keyword)});
            },
            [&] { bareRows = bare.Run(values); });
        rows = result.recordCount;
        if (rows != int(bareRows.size()) || !SameRows(result.recordSet, bareRows)) {
            state.SkipWithError("the searches found different rows");
            break;
        }
    }
    pair.Report(state);
    state.SetLabel(keyword.toStdString());
    state.counters["rows"] = rows;
}
BENCHMARK(BM_GoodsListKeywordSearch)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseManualTime();

// ---- 货品信息 on a shop's catalogue (LineStore::OpenShop: 20,000, 100,000
// and 500,000 goods items). Opening the window lists every goods item. The
// twin reads the same rows bare into one compact text per row (no Qt type)
// and keeps them, as a list that holds them must, in a list made afresh each
// run and dropped before the next, as the window is; each run compares every
// listed cell of every row with the twin's (the figures in the plain form,
// BarePlainNumber). ours_MB and bare_MB: the peak memory each side adds.

// The rows the twin lists: the cells' texts back to back in blocks that
// never move once written (a full block, the next begins: a large result
// copies no text twice), and where each cell starts, in order.
struct BareListRows {
    // A cell's start: its block (the high bits) and its place in it.
    static constexpr int kPlaceBits = 22;
    static constexpr size_t kBlock = size_t(1) << kPlaceBits;
    std::vector<std::string> blocks;
    std::deque<std::uint32_t> cells;
    int cols = 0;

    void Add(const char* text, size_t size)
    {
        if (blocks.empty() || blocks.back().size() + size > kBlock) {
            blocks.emplace_back();
            blocks.back().reserve(kBlock);
        }
        cells.push_back(std::uint32_t(blocks.size() - 1) << kPlaceBits | std::uint32_t(blocks.back().size()));
        blocks.back().append(text, size);
    }
    int Rows() const { return cols ? int(cells.size() / size_t(cols)) : 0; }
    int Cols() const { return cols; }
    std::string Cell(int row, int col) const { return std::string(CellView(row, col)); }
    std::string_view CellView(int row, int col) const
    {
        const size_t k = size_t(row) * size_t(cols) + size_t(col);
        const std::uint32_t block = cells[k] >> kPlaceBits, start = cells[k] & (kBlock - 1);
        const bool last = k + 1 == cells.size() || cells[k + 1] >> kPlaceBits != block;
        const size_t end = last ? blocks[block].size() : cells[k + 1] & (kBlock - 1);
        return std::string_view(blocks[block]).substr(start, end - start);
    }
};

class BareGoodsList
{
  public:
    // keyword: the items whose code, name and pinyin initials joined hold it
    // (case aside for Latin letters, as LIKE reads it); empty for every item.
    explicit BareGoodsList(const std::string& keyword = {}) : m_pattern("%" + keyword + "%")
    {
        std::string sql = "SELECT 0, h.id, h.status, h.goodsCode, h.goodsName, h.goodsDesc, "
                          "COALESCE(d.uname, ''), h.upqty, h.downqty, h.creator, substr(h.createTime, 1, 10) "
                          "FROM tb_goods_head AS h LEFT JOIN tb_dictionary AS d ON d.id = h.goodsTypeId";
        if (!keyword.empty())
            sql += " WHERE COALESCE(h.goodsCode,'')||COALESCE(h.goodsName,'')||COALESCE(h.pinyin,'') LIKE ?";
        if (sqlite3_prepare_v2(BareStatement::Handle(), sql.c_str(), -1, &m_stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(BareStatement::Handle()));
        if (!keyword.empty())
            sqlite3_bind_text(m_stmt, 1, m_pattern.data(), int(m_pattern.size()), SQLITE_STATIC);
    }
    ~BareGoodsList() { sqlite3_finalize(m_stmt); }
    BareGoodsList(const BareGoodsList&) = delete;
    BareGoodsList& operator=(const BareGoodsList&) = delete;

    // A fresh list each run, as a window opened again builds its own: the
    // caller drops it before the next run, so no run reuses another's memory.
    BareListRows Run()
    {
        BareListRows rows;
        rows.cols = sqlite3_column_count(m_stmt);
        while (sqlite3_step(m_stmt) == SQLITE_ROW) {
            for (int c = 0; c < rows.cols; ++c) {
                if (sqlite3_column_type(m_stmt, c) == SQLITE_FLOAT) {
                    const std::string plain = BarePlainNumber(sqlite3_column_double(m_stmt, c));
                    rows.Add(plain.data(), plain.size());
                } else {
                    rows.Add(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, c)),
                             size_t(sqlite3_column_bytes(m_stmt, c)));
                }
            }
        }
        sqlite3_reset(m_stmt);
        return rows;
    }

  private:
    std::string m_pattern;
    sqlite3_stmt* m_stmt = nullptr;
};

// Whether the window's list shows the twin's rows, in order, cell by cell
// (the row number and the twin's fields from the list's second column on).
bool SameList(const FlexGrid& grid, const BareListRows& bare)
{
    if (grid.Rows() - 1 != bare.Rows())
        return false;
    for (int r = 0; r < bare.Rows(); ++r) {
        if (grid.TextMatrix(r + 1, 0) != QString::number(r + 1))
            return false;
        for (int c = 0; c < bare.Cols(); ++c)
            if (grid.TextMatrix(r + 1, c + 1).toStdString() != bare.Cell(r, c))
                return false;
    }
    return true;
}

void BM_Shop_GoodsWindowOpen(benchmark::State& state)
{
    LineStore::OpenShop(int(state.range(0)));
    const RecordSetPtr admin = ExecuteSql(QStringLiteral("select * from v_user where id=1"));
    CurrentUser = ReadUserRow(*admin);
    init_SysVar();
    BareGoodsList bare;
    Paired pair(1e3);
    int rows = 0;
    for (auto _ : state) {
        std::unique_ptr<frmGoods> window;
        BareListRows bareRows;
        pair.RunMeasured(
            state,
            [&] {
                window = std::make_unique<frmGoods>();
                window->show();
                QCoreApplication::processEvents();
            },
            [&] { bareRows = bare.Run(); });
        if (!SameList(*window->findChild<FlexGrid*>(QStringLiteral("vsGoodsList")), bareRows)) {
            state.SkipWithError("the lists show different rows");
            break;
        }
        rows = bareRows.Rows();
    }
    pair.Report(state);
    state.counters["rows"] = rows;
}
// At least 3 s a size, so that a median is read at 500,000 goods too (one
// run there takes about a second, and the first opening of a window pays for
// what Qt loads once).
BENCHMARK(BM_Shop_GoodsWindowOpen)->Apply([](benchmark::internal::Benchmark* b) {
    LineStore::ShopArgs(b);
    if (!BenchChecking())
        b->MinTime(3);
});

// ---- A keyword typed into the open 货品信息 (every goods item listed) and
// 查询 clicked: the list refilled with the items whose code, name or pinyin
// initials hold it. The twin reads the same rows bare (BareGoodsList with the
// keyword) into a fresh list; the lists are compared cell by cell.
const char* const kWindowKeywords[] = {
    "方便",       // a product word: 1 item in 16
    "康师傅方便", // a brand with a product: 1 in 192
    "G1012",      // a code fragment: category 10, serial 12...: 1 in 200
};

void BM_Shop_GoodsWindowSearch(benchmark::State& state)
{
    LineStore::OpenShop(int(state.range(0)));
    const RecordSetPtr admin = ExecuteSql(QStringLiteral("select * from v_user where id=1"));
    CurrentUser = ReadUserRow(*admin);
    init_SysVar();
    const char* const typed = kWindowKeywords[state.range(1)];
    BareGoodsList bare{std::string(typed)};
    frmGoods window;
    window.show();
    QCoreApplication::processEvents();
    auto* keyword = window.findChild<QLineEdit*>(QStringLiteral("txt_KeyWord"));
    auto* search = window.findChild<QPushButton*>(QStringLiteral("btn_search"));
    auto* list = window.findChild<FlexGrid*>(QStringLiteral("vsGoodsList"));
    keyword->setText(QString::fromUtf8(typed));
    Paired pair(1e3);
    int rows = 0;
    for (auto _ : state) {
        BareListRows bareRows;
        pair.RunMeasured(
            state,
            [&] {
                search->click();
                QCoreApplication::processEvents();
            },
            [&] { bareRows = bare.Run(); });
        if (!SameList(*list, bareRows)) {
            state.SkipWithError("the lists show different rows");
            break;
        }
        rows = bareRows.Rows();
    }
    pair.Report(state);
    state.counters["rows"] = rows;
    state.SetLabel(std::string("货品信息 search ") + typed);
}
BENCHMARK(BM_Shop_GoodsWindowSearch)
    ->Apply([](benchmark::internal::Benchmark* b) {
        for (const std::int64_t goods : LineStore::ShopSizes())
            for (int k = 0; k < int(std::size(kWindowKeywords)); ++k)
                b->Args({goods, k});
    })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchChecking() ? 2 : 8)
    ->UseManualTime();

// ---- A header click on 库存上限, 库存下限 or 货品名称 of the open 货品信息
// (every goods item listed), each click turning the direction. The twin
// holds the same rows (BareGoodsList) and the order they show in, and sorts
// that order the fastest honest way for the column, ties keeping their
// places as the grid keeps them:
//   a limit: every distinct text is read once (a hash of the texts: the
//     column holds a few values over 500,000 rows), as an exact number
//     scaled to a 128-bit integer (the shop's limits are plain decimals; a
//     text of another shape stops the measure), the distinct values ranked
//     (one value's texts by their bytes), and the rows put in rank order by
//     one stable counting pass, O(rows);
//   a name: ICU's Chinese collation key made once per row (zh_CN, case
//     aside, as the grid orders names) into one buffer, the rows sorted by
//     the key's first eight bytes, the key, then their place.
// Both give every row's id in the same order, compared after each click.

// The twin's sorts of its shown order (positions into its rows).
class BareListSort
{
  public:
    // Sorts order by field (a column of BareListRows) as a limit.
    static bool ByNumber(const BareListRows& rows, int field, std::vector<std::uint32_t>& order, bool desc)
    {
        struct Distinct {
            int kind; // 0 blank, 1 number
            __int128 value;
            std::string_view text;
        };
        std::unordered_map<std::string_view, std::uint32_t> index;
        std::vector<Distinct> distinct;
        std::vector<std::uint32_t> of(order.size());
        for (size_t i = 0; i < order.size(); ++i) {
            const std::string_view text = rows.CellView(int(order[i]), field);
            const auto [at, added] = index.try_emplace(text, std::uint32_t(distinct.size()));
            if (added) {
                Distinct d{0, 0, text};
                if (!text.empty() && !parse(text, d.value))
                    return false;
                d.kind = text.empty() ? 0 : 1;
                distinct.push_back(d);
            }
            of[i] = at->second;
        }
        std::vector<std::uint32_t> byValue(distinct.size());
        for (std::uint32_t k = 0; k < byValue.size(); ++k)
            byValue[k] = k;
        std::sort(byValue.begin(), byValue.end(), [&](std::uint32_t a, std::uint32_t b) {
            const Distinct& x = distinct[a];
            const Distinct& y = distinct[b];
            if (x.kind != y.kind)
                return desc ? x.kind > y.kind : x.kind < y.kind;
            if (x.value != y.value)
                return desc ? x.value > y.value : x.value < y.value;
            return desc ? x.text > y.text : x.text < y.text;
        });
        std::vector<std::uint32_t> rank(distinct.size());
        for (std::uint32_t r = 0; r < byValue.size(); ++r)
            rank[byValue[r]] = r;
        // One stable counting pass: each rank's rows in their places.
        std::vector<std::uint32_t> start(distinct.size() + 1, 0);
        for (const std::uint32_t d : of)
            ++start[rank[d] + 1];
        for (size_t r = 1; r < start.size(); ++r)
            start[r] += start[r - 1];
        std::vector<std::uint32_t> sorted(order.size());
        for (size_t i = 0; i < order.size(); ++i)
            sorted[start[rank[of[i]]]++] = order[i];
        order = std::move(sorted);
        return true;
    }

    // Sorts order by field as a name (every text of the column a name).
    static void ByName(const BareListRows& rows, int field, std::vector<std::uint32_t>& order, bool desc)
    {
        struct Item {
            std::uint64_t head;
            std::uint32_t key;
            std::uint32_t place;
        };
        std::vector<Item> items(order.size());
        std::string keys;
        std::u16string wide;
        for (size_t i = 0; i < order.size(); ++i) {
            const std::string_view text = rows.CellView(int(order[i]), field);
            wide.resize(text.size());
            int32_t length = 0;
            UErrorCode status = U_ZERO_ERROR;
            u_strFromUTF8(reinterpret_cast<UChar*>(wide.data()), int32_t(wide.size()), &length, text.data(),
                          int32_t(text.size()), &status);
            const size_t at = keys.size();
            keys.resize(at + size_t(length) * 4 + 16);
            int size = ucol_getSortKey(collator(), reinterpret_cast<const UChar*>(wide.data()), length,
                                       reinterpret_cast<uint8_t*>(keys.data() + at), int(keys.size() - at));
            if (size_t(size) > keys.size() - at) {
                keys.resize(at + size_t(size));
                size = ucol_getSortKey(collator(), reinterpret_cast<const UChar*>(wide.data()), length,
                                       reinterpret_cast<uint8_t*>(keys.data() + at), size);
            }
            keys.resize(at + size_t(size));
            std::uint64_t head = 0;
            for (size_t b = 0; b < 8; ++b)
                head = head << 8 | (at + b < keys.size() ? static_cast<unsigned char>(keys[at + b]) : 0);
            items[i] = {head, std::uint32_t(at), std::uint32_t(i)};
        }
        std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
            if (a.head != b.head)
                return desc ? a.head > b.head : a.head < b.head;
            const int c = std::strcmp(keys.data() + a.key, keys.data() + b.key);
            return c != 0 ? (desc ? c > 0 : c < 0) : a.place < b.place;
        });
        std::vector<std::uint32_t> sorted(order.size());
        for (size_t i = 0; i < items.size(); ++i)
            sorted[i] = order[items[i].place];
        order = std::move(sorted);
    }

  private:
    // zh_CN, case aside (secondary strength), normalised, punctuation counted.
    static const UCollator* collator()
    {
        static UCollator* const c = [] {
            UErrorCode status = U_ZERO_ERROR;
            UCollator* made = ucol_open("zh_CN", &status);
            ucol_setAttribute(made, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
            ucol_setAttribute(made, UCOL_STRENGTH, UCOL_SECONDARY, &status);
            return made;
        }();
        return c;
    }
    // "[-]digits[.digits]" as a count of 10^-18.
    static bool parse(std::string_view text, __int128& value)
    {
        size_t i = text.front() == '-' ? 1 : 0;
        __int128 v = 0;
        int digits = 0, fraction = -1;
        for (; i < text.size(); ++i) {
            if (text[i] == '.' && fraction < 0) {
                fraction = 0;
                continue;
            }
            if (text[i] < '0' || text[i] > '9' || ++digits > 36)
                return false;
            v = v * 10 + (text[i] - '0');
            if (fraction >= 0)
                ++fraction;
        }
        for (int k = std::max(fraction, 0); k < 18; ++k)
            v *= 10;
        value = text.front() == '-' ? -v : v;
        return digits > 0 && fraction <= 18;
    }
};

enum GoodsSortColumn { ByUpper, ByLower, ByGoodsName };
const char* const kGoodsSortKeys[] = {"upqty", "downqty", "goodsName"};
// The twin's field of each: its select's columns (BareGoodsList).
const int kGoodsSortFields[] = {7, 8, 4};

void BM_Shop_GoodsHeaderSort(benchmark::State& state)
{
    LineStore::OpenShop(int(state.range(0)));
    const GoodsSortColumn column = GoodsSortColumn(state.range(1));
    const RecordSetPtr admin = ExecuteSql(QStringLiteral("select * from v_user where id=1"));
    CurrentUser = ReadUserRow(*admin);
    init_SysVar();
    BareGoodsList bare;
    const BareListRows bareRows = bare.Run();
    std::vector<std::uint32_t> order(size_t(bareRows.Rows()));
    for (std::uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    frmGoods window;
    window.show();
    QCoreApplication::processEvents();
    auto* list = window.findChild<FlexGrid*>(QStringLiteral("vsGoodsList"));
    const int col = list->ColIndex(QString::fromLatin1(kGoodsSortKeys[column]));
    const int idCol = list->ColIndex(QStringLiteral("id"));
    Qt::SortOrder sorted = Qt::AscendingOrder;
    QObject::connect(list, &FlexGrid::AfterSort, list, [&](int, Qt::SortOrder o) { sorted = o; });
    Paired pair(1e3);
    bool desc = true;
    for (auto _ : state) {
        desc = !desc;
        bool shaped = true;
        pair.Run(
            state,
            [&] {
                emit list->horizontalHeader()->sectionClicked(col);
                QCoreApplication::processEvents();
            },
            [&] {
                if (column == ByGoodsName)
                    BareListSort::ByName(bareRows, kGoodsSortFields[column], order, desc);
                else
                    shaped = BareListSort::ByNumber(bareRows, kGoodsSortFields[column], order, desc);
            });
        bool same =
            shaped && (sorted == Qt::DescendingOrder) == desc && list->Rows() - 1 == int(order.size());
        for (int r = 0; same && r < int(order.size()); ++r)
            same = list->TextMatrix(r + 1, idCol).toStdString() == bareRows.Cell(int(order[size_t(r)]), 1);
        if (!same) {
            state.SkipWithError("the sorts left different orders");
            break;
        }
    }
    pair.Report(state);
    state.counters["rows"] = double(order.size());
    state.SetLabel(std::string("货品信息 by ") + kGoodsSortKeys[column]);
}
BENCHMARK(BM_Shop_GoodsHeaderSort)
    ->Apply([](benchmark::internal::Benchmark* b) {
        for (const std::int64_t goods : LineStore::ShopSizes())
            for (int column : {ByUpper, ByLower, ByGoodsName})
                b->Args({goods, column});
    })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchChecking() ? 2 : 8)
    ->UseManualTime();

// The clerk's next moves on the open window: a header click on 库存上限,
// one on 货品名称 (Chinese order), the list scrolled to its end, a keyword search. Each is
// timed alone; with WMS_SCREENSHOT_DIR set the window is saved after each.
void BM_Shop_GoodsWindowWork(benchmark::State& state)
{
    LineStore::OpenShop(int(state.range(0)));
    const RecordSetPtr admin = ExecuteSql(QStringLiteral("select * from v_user where id=1"));
    CurrentUser = ReadUserRow(*admin);
    init_SysVar();
    const QString shots = qEnvironmentVariable("WMS_SCREENSHOT_DIR");
    const auto shot = [&](QWidget& window, const char* name) {
        if (!shots.isEmpty())
            window.grab().save(shots + QStringLiteral("/goods-%1-%2.png").arg(state.range(0)).arg(name));
    };
    for (auto _ : state) {
        frmGoods window;
        window.showNormal();
        window.resize(1280, 800);
        QCoreApplication::processEvents();
        auto* list = window.findChild<FlexGrid*>(QStringLiteral("vsGoodsList"));
        auto* keyword = window.findChild<QLineEdit*>(QStringLiteral("txt_KeyWord"));
        const auto timed = [&](const char* counter, auto work) {
            QElapsedTimer clock;
            clock.start();
            work();
            QCoreApplication::processEvents();
            state.counters[counter] = double(clock.nsecsElapsed()) / 1e6;
        };
        timed("sort_upqty_ms", [&] {
            emit list->horizontalHeader()->sectionClicked(list->ColIndex(QStringLiteral("upqty")));
        });
        shot(window, "sorted-upqty");
        timed("sort_ms", [&] {
            emit list->horizontalHeader()->sectionClicked(list->ColIndex(QStringLiteral("goodsName")));
        });
        shot(window, "sorted");
        timed("end_ms", [&] { list->setTopRow(list->Rows() - 1); });
        shot(window, "end");
        timed("search_ms", [&] {
            keyword->setText(QStringLiteral("9"));
            QMetaObject::invokeMethod(&window, [&] { window.btn_search_Click(); });
        });
        shot(window, "searched");
        state.SetIterationTime(0.001);
        state.counters["rows"] = list->Rows() - 1;
    }
}
BENCHMARK(BM_Shop_GoodsWindowWork)->Apply(LineStore::ShopArgs)->Iterations(1);

} // namespace
