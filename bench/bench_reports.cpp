// The inbound reports on the line store (LineStore: 120,000 inbound bills,
// 1,200,000 of the 1,600,000 lines, 20,000 and then 500,000 goods items): a
// search as the window runs it (the count, the result kept in its order and
// the first page of 20) of the month a report opens with and of the whole
// year, a header-click sort of the line detail of a month (100,000 lines)
// and of ten months (1,000,000) by goods name and by amount, the first after
// a search and clicks in a row, the same over a year of a shop's store
// (900,000 lines over 500,000 goods items), a page move after it, and a header click on
// the goods sums' 数量 of a year at 500,000 goods and on a shop's stores
// (LineStore::OpenShop, the lines over every goods item, codes apart from the
// ids), with the goods sums' search before it on those stores. Each beside its bare twin
// on SQLite's C API, interleaved (Paired.h): the same rows in the same
// order, the same cells in the same forms and the same exact figures (the
// twin's own, BareExact.h), a search's result kept in a table of keys as the
// program keeps it, a sort's in memory, each statement prepared once on the same connection and
// file. Each run compares the two results: the count, the first page's
// cells, every kept key in its order. With WMS_BENCH_CHECK set (the test
// command's result check) the store is small (BenchCheck.h).
#include "BareExact.h"
#include "BareSql.h"
#include "BenchCheck.h"
#include "BillSetup.h"
#include "LineStore.h"
#include "Paired.h"
#include "ReportColumns.h"
#include "StockSums.h"
#include "dal_rpt_Reports.h"
#include "sqlHelper.h"

#include <QCoreApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace
{

enum Kind { List, Detail, Sums };
enum Range { Month, Year, TenMonths };
const char* const kRangeNames[] = {"May 2024", "whole year", "August 2023 to May 2024"};

const char* const kKindNames[] = {"bill list", "line detail", "goods sums"};
const QString kAccounts = QStringLiteral("2,5,0");

QString From(Range range)
{
    return LineStore::MonthStart(range == Month ? 11 : range == TenMonths ? 2 : 0);
}
const QString kTo = LineStore::MonthStart(12);

ReportFill FillFor(Kind kind, Range range)
{
    ReportFill fill;
    fill.accountList = kAccounts;
    fill.conditions.append(m_condition(SearchKey::CreateTime, LinkOp::Ge, From(range)));
    fill.conditions.append(m_condition(SearchKey::CreateTime, LinkOp::Lt, kTo));
    if (kind != Sums) {
        fill.conditions.append(m_condition(SearchKey::Account, LinkOp::In, NList(fill.accountList)));
        fill.conditions.append(m_condition(SearchKey::Audit, LinkOp::In, NList(QStringLiteral("1,0,3"))));
    }
    return fill;
}

struct Report {
    std::unique_ptr<dal_rpt_Report> data;
};

Report Make(Kind kind)
{
    switch (kind) {
    case List:
        return {std::make_unique<dal_rpt_rkHead>()};
    case Detail:
        return {std::make_unique<dal_rpt_rkDetail>()};
    default:
        return {std::make_unique<dal_rpt_rkSum>()};
    }
}

// The first page in the report's own first order.
m_PageInfor FirstPage(const dal_rpt_Report& data)
{
    m_PageInfor page;
    page.int_PageSize = 20;
    page.int_currentPageIndex = 1;
    page.sortKey = data.DefaultSort();
    page.isDesc = true;
    return page;
}

std::string Label(Kind kind, Range range, int goods)
{
    return std::string(kKindNames[kind]) + (range == Month ? ", May 2024, " : ", whole year, ") +
           std::to_string(goods) + " goods";
}

// Every kept key of a report's keys table in its order.
std::vector<qint64> KeptOrder(const char* keysTable)
{
    return BareStatement(QStringLiteral("SELECT id FROM temp.%1 ORDER BY pos").arg(QLatin1String(keysTable)))
        .Keys();
}

// The ids of a page, in its order.
std::vector<qint64> PageIds(const RecordSetPtr& rows)
{
    std::vector<qint64> ids;
    for (int r = 0; rows && r < rows->RecordCount(); ++r)
        ids.push_back(rows->value(r, 1).toLongLong());
    return ids;
}

// A cell as text for comparing the two sides: numbers by their value.
std::string CellText(const QVariant& v)
{
    if (v.isNull())
        return "<null>";
    if (v.typeId() == QMetaType::Double) {
        char b[32];
        std::snprintf(b, sizeof b, "%.17g", v.toDouble());
        return b;
    }
    return v.toString().toStdString();
}

std::string CellText(const BareValue& v)
{
    if (std::holds_alternative<std::monostate>(v))
        return "<null>";
    if (const auto* i = std::get_if<sqlite3_int64>(&v))
        return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&v)) {
        char b[32];
        std::snprintf(b, sizeof b, "%.17g", *d);
        return b;
    }
    return std::get<std::string>(v);
}

// Whether a page of the program's grid rows (a leading 0, then the cells)
// holds the cells of the twin's rows.
bool SameCells(const RecordSetPtr& ours, const std::vector<BareRow>& bare)
{
    if (!ours || ours->RecordCount() != int(bare.size()))
        return false;
    for (int r = 0; r < ours->RecordCount(); ++r) {
        const BareRow& row = bare[size_t(r)];
        if (ours->fieldCount() != int(row.size()) + 1)
            return false;
        for (int c = 0; c < int(row.size()); ++c)
            if (CellText(ours->value(r, c + 1)) != CellText(row[size_t(c)]))
                return false;
    }
    return true;
}

// ---- the bare twins

// The cells of a bill list row, a line detail row and a goods sums row, in
// the columns the program's page reads (a bill's and a line's ending on the
// bill's change stamp), from heads "h", lines "d", goods "g" with their unit
// "u" and sums "s"; "k" is the table of kept keys.
const QString kPassName = QStringLiteral("CASE WHEN h.ispass = 0 THEN '未审核' ELSE '已审核' END");

// The figures exact, by the twin's own functions (BareExact.h): the bill's
// amount the sum of its line amounts rounded to 3 places, then to 2.
QString ListCells()
{
    const QString lines = QStringLiteral(" FROM tb_rk_detail AS d WHERE d.headId = h.id)");
    return QStringLiteral("h.id, ") + kPassName +
           QStringLiteral(", (SELECT uname FROM tb_dictionary WHERE id = h.accountId), h.billNo, h.ubillNo, "
                          "(SELECT uname FROM tb_dictionary WHERE id = h.utypeId), h.supplierName, "
                          "'1单' || (SELECT COUNT(*)") +
           lines + QStringLiteral(" || '项', bare_text(COALESCE((SELECT bare_sum(d.qty, d.inPrice, 3)") +
           lines +
           QStringLiteral(
               ", 0), 6, 2, 1, '0'), h.remark, h.creator, substr(h.createTime, 1, 10), h.rowVersion");
}

QString DetailCells()
{
    return QStringLiteral("d.id, ") + kPassName +
           QStringLiteral(
               ", d.headId, (SELECT uname FROM tb_dictionary WHERE id = h.accountId), h.billNo, h.ubillNo, "
               "(SELECT uname FROM tb_dictionary WHERE id = h.utypeId), h.supplierName, d.goodsTypeName, "
               "d.goodsCode, d.goodsDetailCode, d.goodsName, d.goodsDesc, d.unit, d.packQty, d.weight, "
               "bare_text(bare_prod(d.inPrice, 1), 6, 3, 1), d.qty, bare_amount_text(d.qty, d.inPrice), "
               "bare_text(bare_prod(d.qty, d.packQty), 6, 6, 0), "
               "bare_text(bare_div(bare_prod(d.qty, d.packQty), (SELECT CASE WHEN COUNT(*) = 1 AND "
               "MAX(u.packQty) > 0 THEN MAX(u.packQty) END FROM tb_goods_detail AS u "
               "WHERE u.headId = d.goodsId AND u.isDefault = 1)), 3, 3, 1, '0'), "
               "bare_text(bare_prod(d.qty, d.weight), 6, 6, 0), "
               "(SELECT locationCode FROM tb_location WHERE id = d.locationId), "
               "d.lotNo, d.remark, h.creator, substr(h.createTime, 1, 10), h.rowVersion");
}

// The goods sums of a page of kept goods keys: each goods item's default
// unit and its audited lines of the chosen months, read through the lines'
// goods index.
QString SumsPage()
{
    const QString unit = QStringLiteral("(SELECT %1 FROM tb_goods_detail AS u WHERE u.headId = g.id "
                                        "AND u.isDefault = 1 ORDER BY u.id LIMIT 1)");
    const QString lines = QStringLiteral(
        "(SELECT bare_sum(%1) FROM tb_rk_detail AS d INDEXED BY ix_rk_detail_goods CROSS JOIN tb_rk_head AS "
        "h "
        "ON h.id = d.headId WHERE d.goodsId = g.id AND h.ispass = 1 AND h.accountId IN (2,5,0) "
        "AND h.createTime >= ?1 AND h.createTime < ?2)");
    return QStringLiteral(
               "SELECT id, status, goodsTypeName, goodsCode, goodsName, goodsDesc, upqty, downqty, unit, "
               "bare_text(COALESCE(pieces, 0), 6, 3, 1, '0'), bare_text(COALESCE(weight, 0), 6, 2, 1, '0'), "
               "CASE WHEN n = 1 AND pack > 0 THEN bare_text(bare_div(COALESCE(pieces, 0), pack), 3, 3, 1, "
               "'0') "
               "END FROM (SELECT k.pos, g.id, g.status, (SELECT uname FROM tb_dictionary WHERE id = "
               "g.goodsTypeId) AS goodsTypeName, g.goodsCode, g.goodsName, g.goodsDesc, g.upqty, "
               "g.downqty, ") +
           unit.arg(QStringLiteral("u.unit")) + QStringLiteral(" AS unit, ") +
           unit.arg(QStringLiteral("u.packQty")) +
           QStringLiteral(" AS pack, (SELECT COUNT(*) FROM tb_goods_detail AS u WHERE u.headId = g.id AND "
                          "u.isDefault = 1) AS n, ") +
           lines.arg(QStringLiteral("d.qty, d.packQty")) + QStringLiteral(" AS pieces, ") +
           lines.arg(QStringLiteral("d.qty, d.weight")) +
           QStringLiteral(" AS weight FROM bare_keys AS k CROSS JOIN tb_goods_head AS g ON g.id = k.id "
                          "WHERE k.pos BETWEEN 1 AND 20) ORDER BY pos");
}

// The goods sums' rows bare, the fastest honest form: every goods item that
// has a default unit, found by one pass over the units' head index and one
// over the goods in the order of the file (both by goods id, met in C), no
// look-up per goods item. A search sorts their codes in memory by SQLite's
// own NOCASE comparison (sqlite3_strnicmp), ties by id, and keeps the keys
// in memory.
class BareGoods
{
  public:
    BareGoods()
    {
        sqlite3* db = BareStatement::Handle();
        prepare(db, "SELECT headId FROM tb_goods_detail WHERE isDefault = 1 ORDER BY headId", &m_units);
        prepare(db, "SELECT id, goodsCode FROM tb_goods_head ORDER BY id", &m_goods);
    }
    ~BareGoods()
    {
        sqlite3_finalize(m_units);
        sqlite3_finalize(m_goods);
    }
    BareGoods(const BareGoods&) = delete;
    BareGoods& operator=(const BareGoods&) = delete;

    static void prepare(sqlite3* db, const char* sql, sqlite3_stmt** stmt)
    {
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    }

    // The keys of every goods item with a default unit by code, descending
    // when desc.
    std::vector<qint64> Search(bool desc)
    {
        struct Row {
            sqlite3_int64 id;
            std::uint32_t at, size;
        };
        std::vector<Row> rows;
        std::string codes;
        walk([&](sqlite3_int64 id) {
            const auto* code = reinterpret_cast<const char*>(sqlite3_column_text(m_goods, 1));
            const int size = sqlite3_column_bytes(m_goods, 1);
            rows.push_back({id, std::uint32_t(codes.size()), std::uint32_t(size)});
            codes.append(code ? code : "", size_t(size));
        });
        const char* base = codes.data();
        std::sort(rows.begin(), rows.end(), [base](const Row& a, const Row& b) {
            int c = sqlite3_strnicmp(base + a.at, base + b.at, int(std::min(a.size, b.size)));
            if (c == 0)
                c = int(a.size) - int(b.size);
            return c != 0 ? c < 0 : a.id < b.id;
        });
        if (desc)
            std::reverse(rows.begin(), rows.end());
        std::vector<qint64> keys;
        keys.reserve(rows.size());
        for (const Row& r : rows)
            keys.push_back(r.id);
        return keys;
    }

    // Whether each goods id up to last has a default unit now.
    std::vector<bool> Stored(qint64 last)
    {
        std::vector<bool> stored(size_t(last + 1), false);
        walk([&](sqlite3_int64 id) {
            if (id >= 0 && id <= last)
                stored[size_t(id)] = true;
        });
        return stored;
    }

  private:
    // Calls found(id) for every goods item with a default unit, in id order,
    // the goods statement on its row.
    template <class Found> void walk(Found&& found)
    {
        bool unit = sqlite3_step(m_units) == SQLITE_ROW;
        while (unit && sqlite3_step(m_goods) == SQLITE_ROW) {
            const sqlite3_int64 id = sqlite3_column_int64(m_goods, 0);
            while (unit && sqlite3_column_int64(m_units, 0) < id)
                unit = sqlite3_step(m_units) == SQLITE_ROW;
            if (unit && sqlite3_column_int64(m_units, 0) == id)
                found(id);
        }
        sqlite3_reset(m_units);
        sqlite3_reset(m_goods);
    }

    sqlite3_stmt* m_units = nullptr;
    sqlite3_stmt* m_goods = nullptr;
};

// A search bare: the result's keys written in order into bare_keys, their
// count, and the first page read through the keys (the goods sums of its
// goods items only: the other rows' sums are read when their page is). The
// goods sums' keys stay in memory (BareGoods), the first page's written.
class BareSearch
{
  public:
    explicit BareSearch(Kind kind) : m_kind(kind)
    {
        RegisterBareExact(BareStatement::Handle());
        BareStatement::ExecPlain(
            "CREATE TEMP TABLE IF NOT EXISTS bare_keys (pos INTEGER PRIMARY KEY, id INTEGER)");
        m_clear = std::make_unique<BareStatement>(QStringLiteral("DELETE FROM bare_keys"));
        m_count =
            std::make_unique<BareStatement>(QStringLiteral("SELECT COALESCE(MAX(pos), 0) FROM bare_keys"));
        const QString heads = QStringLiteral(
            " FROM tb_rk_head AS h INDEXED BY ix_rk_head_time WHERE h.createTime >= ? AND h.createTime < ? "
            "AND h.accountId IN (2,5,0) AND h.ispass IN (1,0,3)");
        const QString page = QStringLiteral(" FROM bare_keys AS k CROSS JOIN ");
        const QString firstPage = QStringLiteral(" WHERE k.pos BETWEEN 1 AND 20 ORDER BY k.pos");
        switch (kind) {
        case List:
            m_keep = std::make_unique<BareStatement>(
                QStringLiteral("INSERT INTO bare_keys (id) SELECT h.id") + heads +
                QStringLiteral(" ORDER BY h.ispass DESC, substr(h.createTime, 1, 10) DESC, h.id DESC"));
            m_page =
                std::make_unique<BareStatement>(QStringLiteral("SELECT ") + ListCells() + page +
                                                QStringLiteral("tb_rk_head AS h ON h.id = k.id") + firstPage);
            break;
        case Detail:
            m_keep = std::make_unique<BareStatement>(
                QStringLiteral("INSERT INTO bare_keys (id) SELECT d.id FROM tb_rk_head AS h INDEXED BY "
                               "ix_rk_head_time CROSS JOIN tb_rk_detail AS d INDEXED BY ix_rk_detail_head "
                               "ON d.headId = h.id WHERE h.createTime >= ? AND h.createTime < ? "
                               "AND h.accountId IN (2,5,0) AND h.ispass IN (1,0,3) "
                               "ORDER BY substr(h.createTime, 1, 10) DESC, d.id DESC"));
            m_page = std::make_unique<BareStatement>(
                QStringLiteral("SELECT ") + DetailCells() + page +
                QStringLiteral(
                    "tb_rk_detail AS d ON d.id = k.id CROSS JOIN tb_rk_head AS h ON h.id = d.headId") +
                firstPage);
            break;
        case Sums:
            // Every goods item with a default unit is a row, in code order.
            m_keep = std::make_unique<BareStatement>(QStringLiteral("INSERT INTO bare_keys (id) VALUES (?)"));
            m_page = std::make_unique<BareStatement>(SumsPage());
            break;
        }
    }

    // The count; the first page's ids in ids.
    qint64 Run(const std::vector<QVariant>& range, std::vector<qint64>& ids)
    {
        qint64 count = 0;
        if (m_kind == Sums) {
            const std::vector<qint64> keys = m_goods.Search(true);
            count = qint64(keys.size());
            m_transaction.Run([&] {
                m_clear->Exec();
                for (size_t i = 0; i < keys.size() && i < 20; ++i)
                    m_keep->Exec({keys[i]});
            });
            ids = m_page->Keys(range);
            return count;
        }
        m_transaction.Run([&] {
            m_clear->Exec();
            m_keep->Exec(range);
            count = m_count->Integer();
        });
        ids = m_page->Keys();
        return count;
    }
    // The first page's cells, read again (not timed).
    std::vector<BareRow> FirstPageCells(const std::vector<QVariant>& range)
    {
        return m_page->Rows(m_kind == Sums ? range : std::vector<QVariant>());
    }

  private:
    Kind m_kind;
    BareGoods m_goods;
    BareTransaction m_transaction;
    std::unique_ptr<BareStatement> m_clear, m_count, m_keep, m_page;
};

// The search as the window runs it (the count, the kept rows, the first page
// of 20) beside the bare search.
void FirstPageBeside(benchmark::State& state, Kind kind, Range range, const std::string& label)
{
    Report r = Make(kind);
    const ReportFill fill = FillFor(kind, range);
    BareSearch bare(kind);
    const std::vector<QVariant> bareRange = {From(range), kTo};
    Paired pair(1e3);
    int rows = 0;
    for (auto _ : state) {
        m_recordSet result;
        std::vector<qint64> bareIds;
        qint64 bareCount = 0;
        pair.RunMeasured(
            state,
            [&] {
                m_PageInfor page = FirstPage(*r.data);
                result = r.data->GetListForCondition(fill, {}, page, ReportRows::Grid);
            },
            [&] { bareCount = bare.Run(bareRange, bareIds); });
        if (!result.str_MsgBox.isEmpty()) {
            state.SkipWithError(result.str_MsgBox.toUtf8().constData());
            break;
        }
        if (!result.recordSet || result.recordSet->RecordCount() != 20 || result.recordCount != bareCount ||
            PageIds(result.recordSet) != bareIds) {
            state.SkipWithError("the searches found different rows");
            break;
        }
        if (BareExactErrors() > 0 || !SameCells(result.recordSet, bare.FirstPageCells(bareRange))) {
            state.SkipWithError("the first pages hold different cells");
            break;
        }
        rows = result.recordCount;
    }
    pair.Report(state);
    state.counters["rows"] = rows;
    state.SetLabel(label);
}

void BM_ReportFirstPage(benchmark::State& state)
{
    const Kind kind = Kind(state.range(0));
    const Range range = Range(state.range(1));
    const int goods = int(state.range(2));
    LineStore::Open(goods);
    FirstPageBeside(state, kind, range, Label(kind, range, goods));
}

// The goods sums' search of a year on a shop's store (LineStore::OpenShop):
// the search before a first click on a sum.
void BM_SumsShopSearch(benchmark::State& state)
{
    const int goods = int(state.range(0));
    LineStore::OpenShop(goods);
    FirstPageBeside(state, Sums, Year, "shop, " + Label(Sums, Year, goods));
}

// The line detail of a range, searched once per range.
enum HeaderColumn { ByName, ByAmount };
const char* const kSortKeyNames[] = {"goods name", "amount"};
const QString kSortFields[] = {QStringLiteral("goodsName"), QStringLiteral("totalAmount")};

struct SortedRange {
    Report r = Make(Detail);
    m_PageInfor page = FirstPage(*r.data);
    int rows = 0;
};

// The stores a header click is measured on: the line store's 20,000 goods,
// or a shop's 500,000 goods with its lines over every goods item.
enum Store { Lines, Shop };
std::string StoreName(Store store)
{
    return store == Shop ? "shop of " + std::to_string(LineStore::ManyGoods()) + " goods"
                         : std::to_string(LineStore::FewGoods()) + " goods";
}

void OpenStore(Store store)
{
    if (store == Shop)
        LineStore::OpenShop(LineStore::ManyGoods());
    else
        LineStore::Open(LineStore::FewGoods());
}

SortedRange& Searched(Range range, Store store = Lines)
{
    static std::unique_ptr<SortedRange> kept;
    static int searchedWith = -1;
    OpenStore(store);
    const int with = range * 2 + store;
    if (!kept || searchedWith != with) {
        kept = std::make_unique<SortedRange>();
        const m_recordSet result =
            kept->r.data->GetListForCondition(FillFor(Detail, range), {}, kept->page, ReportRows::Grid);
        kept->rows = result.recordCount;
        searchedWith = with;
    }
    return *kept;
}

// The line detail of a range kept bare, a header click done in C: the
// fastest honest form of the same result. The search's keys stay in a table
// in its order, as the search keeps them; a click reads every kept line
// still stored once, in the search's order, with its goods name, or its
// quantity and price for the exact amount (the twin's own, BareAmountKey: a
// count of thousandths, made in C, no SQL function per row), sorts them in
// memory (names byte by byte, as SQLite orders a text without a collation;
// ties by the line id; lines deleted since after them in the search's
// order) and keeps the sorted keys in memory: no sorter of SQLite, no table
// written. A page of the sorted keys reads its 20 lines by id.
struct BareSorted {
    explicit BareSorted(Range range)
    {
        RegisterBareExact(BareStatement::Handle());
        BareStatement::ExecPlain("DROP TABLE IF EXISTS temp.bare_search");
        BareStatement::ExecPlain("CREATE TEMP TABLE bare_search (pos INTEGER PRIMARY KEY, id INTEGER)");
        fill = std::make_unique<BareStatement>(QStringLiteral(
            "INSERT INTO bare_search (id) SELECT d.id FROM tb_rk_head AS h INDEXED BY ix_rk_head_time "
            "CROSS JOIN tb_rk_detail AS d INDEXED BY ix_rk_detail_head ON d.headId = h.id "
            "WHERE h.createTime >= ? AND h.createTime < ? AND h.accountId IN (2,5,0) AND h.ispass IN (1,0,3) "
            "ORDER BY substr(h.createTime, 1, 10) DESC, d.id DESC"));
        fillRange = {From(range), kTo};
        rows = fill->Exec(fillRange);
        clearSearch = std::make_unique<BareStatement>(QStringLiteral("DELETE FROM bare_search"));
        const char* const reads[] = {"SELECT d.id, d.goodsName FROM bare_search AS k CROSS JOIN tb_rk_detail "
                                     "AS d ON d.id = k.id",
                                     "SELECT d.id, d.qty, d.inPrice FROM bare_search AS k CROSS JOIN "
                                     "tb_rk_detail AS d ON d.id = k.id"};
        for (int key = 0; key < 2; ++key)
            if (sqlite3_prepare_v2(BareStatement::Handle(), reads[key], -1, &read[key], nullptr) != SQLITE_OK)
                throw std::runtime_error(sqlite3_errmsg(BareStatement::Handle()));
        gone = std::make_unique<BareStatement>(
            QStringLiteral("SELECT k.id FROM bare_search AS k LEFT JOIN tb_rk_detail AS d ON d.id = k.id "
                           "WHERE d.id IS NULL ORDER BY k.pos"));
        line = std::make_unique<BareStatement>(
            QStringLiteral("SELECT ") + DetailCells() +
            QStringLiteral(" FROM tb_rk_detail AS d CROSS JOIN tb_rk_head AS h ON h.id = d.headId "
                           "WHERE d.id = ?"));
        order = std::make_unique<BareStatement>(QStringLiteral("SELECT id FROM bare_search ORDER BY pos"));
    }
    ~BareSorted()
    {
        for (sqlite3_stmt* s : read)
            sqlite3_finalize(s);
    }
    BareSorted(const BareSorted&) = delete;
    BareSorted& operator=(const BareSorted&) = delete;

    // The keys in the search's order again.
    void Search()
    {
        transaction.Run([&] {
            clearSearch->Exec();
            rows = fill->Exec(fillRange);
        });
        sorted = false;
    }
    // Sorts the search's keys, read in the search's order.
    void Sort(HeaderColumn key, bool desc)
    {
        struct Row {
            long long key; // the amount, or the name's place in names
            qint64 id;
            std::uint32_t size; // the name's bytes
            bool none;          // an amount without a value
        };
        std::vector<Row> lines;
        std::string names;
        lines.reserve(size_t(rows));
        sqlite3_stmt* s = read[key];
        transaction.Run([&] {
            while (sqlite3_step(s) == SQLITE_ROW) {
                const qint64 id = sqlite3_column_int64(s, 0);
                if (key == ByName) {
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
                    const int size = sqlite3_column_bytes(s, 1);
                    lines.push_back({(long long)names.size(), id, std::uint32_t(size), false});
                    names.append(text ? text : "", size_t(size));
                } else {
                    long long amount = 0;
                    const bool has =
                        BareAmountKey(sqlite3_column_value(s, 1), sqlite3_column_value(s, 2), amount);
                    lines.push_back({amount, id, 0, !has});
                }
            }
            sqlite3_reset(s);
            keys.clear();
            keys.reserve(size_t(rows));
            if (int(lines.size()) < rows)
                deleted = gone->Keys();
        });
        if (key == ByName) {
            const char* base = names.data();
            std::sort(lines.begin(), lines.end(), [base](const Row& a, const Row& b) {
                const int c = std::memcmp(base + a.key, base + b.key, std::min(a.size, b.size));
                if (c != 0)
                    return c < 0;
                return a.size != b.size ? a.size < b.size : a.id < b.id;
            });
        } else {
            std::sort(lines.begin(), lines.end(), [](const Row& a, const Row& b) {
                if (a.none != b.none)
                    return a.none;
                return a.key != b.key ? a.key < b.key : a.id < b.id;
            });
        }
        if (desc)
            std::reverse(lines.begin(), lines.end());
        for (const Row& r : lines)
            keys.push_back(r.id);
        if (int(lines.size()) < rows)
            keys.insert(keys.end(), deleted.begin(), deleted.end());
        sorted = true;
    }
    std::vector<qint64> Page(int p)
    {
        if (!sorted)
            return {};
        std::vector<qint64> ids;
        for (size_t i = size_t((p - 1) * 20); i < keys.size() && i < size_t(p * 20); ++i) {
            const std::vector<qint64> one = line->Keys({keys[i]});
            ids.insert(ids.end(), one.begin(), one.end());
        }
        return ids;
    }
    std::vector<qint64> Order() { return sorted ? keys : order->Keys(); }

    int rows = 0;
    bool sorted = false; // the keys of the last sort, else the search's
    std::vector<qint64> keys, deleted;
    BareTransaction transaction;
    std::unique_ptr<BareStatement> fill, clearSearch, gone, line, order;
    sqlite3_stmt* read[2] = {nullptr, nullptr};
    std::vector<QVariant> fillRange;
};

// A header click on 货品名称 or 金额: the rows of the range sorted anew (each
// click turns the direction), beside the same sort bare; both give every key
// in the same order (the program's sorted keys, kept in memory, written for
// the comparison untimed as an export writes them). With `afterSearch`,
// every click is the first after a search (searched again untimed);
// otherwise the clicks come in a row, each on the order the last one left.
// Either way both sides read the rows in the search's order.
void HeaderSortBeside(benchmark::State& state, Range range, HeaderColumn key, bool afterSearch, Store store)
{
    SortedRange& y = Searched(range, store);
    BareSorted bare(range);
    Paired pair(1e3);
    for (auto _ : state) {
        if (afterSearch) {
            y.page = FirstPage(*y.r.data);
            y.r.data->GetListForCondition(FillFor(Detail, range), {}, y.page, ReportRows::Grid);
            bare.Search();
        }
        y.page.sortKey = y.r.data->SortBy(kSortFields[key]);
        y.page.isDesc = !y.page.isDesc;
        pair.RunMeasured(
            state, [&] { y.page.recordCount = y.r.data->Reorder(y.page); },
            [&] { bare.Sort(key, y.page.isDesc); });
        y.r.data->ReadKeptRows(false);
        if (y.page.recordCount != bare.rows || BareExactErrors() > 0 ||
            KeptOrder("temp_rpt_rkDetail_keys") != bare.Order()) {
            state.SkipWithError("the sorts kept different rows or orders");
            break;
        }
    }
    pair.Report(state);
    state.counters["rows"] = y.page.recordCount;
    state.SetLabel(std::string("line detail, ") + kRangeNames[range] + ", " + StoreName(store) + " by " +
                   kSortKeyNames[key] + (afterSearch ? ", first click after a search" : ", clicks in a row"));
}

void BM_HeaderSort(benchmark::State& state)
{
    HeaderSortBeside(state, Range(state.range(0)), HeaderColumn(state.range(1)), state.range(2) != 0, Lines);
}

// The same over a year of a shop's store (LineStore::OpenShop).
void BM_ShopHeaderSort(benchmark::State& state)
{
    HeaderSortBeside(state, Year, HeaderColumn(state.range(0)), state.range(1) != 0, Shop);
}

// A page move after the header click (pages far apart in the goods-name
// order), beside the page read bare by the positions of the sorted keys.
void BM_PageAfterHeaderSort(benchmark::State& state)
{
    SortedRange& y = Searched(TenMonths);
    BareSorted bare(TenMonths);
    y.page.sortKey = y.r.data->SortBy(kSortFields[ByName]);
    y.page.isDesc = false;
    y.page.recordCount = y.r.data->Reorder(y.page);
    bare.Sort(ByName, false);
    const int pages = (y.page.recordCount + 19) / 20;
    const int visits[] = {2, pages / 2, pages - 1, pages / 3, pages};
    Paired pair(1e3);
    int i = 0;
    for (auto _ : state) {
        const int p = visits[i++ % 5];
        y.page.int_currentPageIndex = p;
        RecordSetPtr rows;
        std::vector<qint64> bareIds;
        pair.Run(
            state, [&] { rows = y.r.data->GetPage(y.page, ReportRows::Grid); },
            [&] { bareIds = bare.Page(p); });
        if (!rows || rows->RecordCount() != 20 || PageIds(rows) != bareIds) {
            state.SkipWithError("the pages hold different rows");
            break;
        }
    }
    pair.Report(state);
    state.SetLabel("line detail, August 2023 to May 2024 by goods name");
}

// The goods sums of a year kept bare, a header click on 数量 done in C, the
// fastest honest form of the same result: the search's goods keys (every
// goods item with a default unit, by code, sorted in memory and kept there,
// BareGoods), the pieces of the counted lines summed exactly per goods item
// (the twin's own figures, BareExact.h: counts of 10^-6) in one pass over
// the year's audited lines into an array indexed by goods id (no grouping,
// no sort of the lines; the heads chosen first, SQLite's plan for them, the
// lines through their head index), the goods items still stored with a
// default unit found in one pass in the order of the file (BareGoods), then
// the kept keys of those sorted by their pieces as shown (3 places), ties by
// id, the others after them in the search's order, and the sorted keys kept
// in memory for the pages to read: nothing written.
struct BareSumsSort {
    BareSumsSort()
    {
        RegisterBareExact(BareStatement::Handle());
        maxGoods = std::make_unique<BareStatement>(QStringLiteral("SELECT MAX(id) FROM tb_goods_head"));
        BareGoods::prepare(
            BareStatement::Handle(),
            "SELECT d.goodsId, d.qty, d.packQty FROM (SELECT id FROM tb_rk_head WHERE createTime >= ?1 "
            "AND createTime < ?2 AND ispass = 1 AND accountId IN (2,5,0)) AS h CROSS JOIN tb_rk_detail AS d "
            "ON d.headId = h.id",
            &lines);
    }
    ~BareSumsSort() { sqlite3_finalize(lines); }
    BareSumsSort(const BareSumsSort&) = delete;
    BareSumsSort& operator=(const BareSumsSort&) = delete;

    void Search() { searched = goods.Search(true); }

    // The click: sums, sort, keys kept.
    void Sort(const std::string& from, const std::string& to, bool desc)
    {
        // The pieces per goods id, exact.
        const qint64 last = maxGoods->Integer();
        std::vector<__int128> pieces(size_t(last + 1), 0);
        sqlite3_bind_text(lines, 1, from.data(), int(from.size()), SQLITE_STATIC);
        sqlite3_bind_text(lines, 2, to.data(), int(to.size()), SQLITE_STATIC);
        while (sqlite3_step(lines) == SQLITE_ROW) {
            long long p = 0;
            const sqlite3_int64 id = sqlite3_column_int64(lines, 0);
            if (id < 0 || id > last || sqlite3_column_type(lines, 1) == SQLITE_NULL ||
                sqlite3_column_type(lines, 2) == SQLITE_NULL ||
                !BareExactProduct(sqlite3_column_value(lines, 1), sqlite3_column_value(lines, 2), p))
                continue;
            pieces[size_t(id)] += p;
        }
        sqlite3_reset(lines);
        const std::vector<bool> stored = goods.Stored(last);
        // Every kept goods item still stored with its pieces as shown (3
        // places); a sum too small for them is not guessed at.
        struct Row {
            long long shown;
            sqlite3_int64 id;
        };
        std::vector<Row> rows;
        std::vector<qint64> gone;
        rows.reserve(searched.size());
        for (const qint64 id : searched) {
            if (id < 0 || id > last || !stored[size_t(id)]) {
                gone.push_back(id);
                continue;
            }
            const __int128 sum = pieces[size_t(id)];
            if (sum > __int128(INT64_MAX) || sum < -__int128(INT64_MAX))
                BareExactError();
            const long long shown = BareRound((long long)sum, 6, 3);
            if (shown == 0 && sum != 0)
                BareExactError();
            rows.push_back({shown, id});
        }
        if (desc)
            std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
                return a.shown != b.shown ? a.shown > b.shown : a.id > b.id;
            });
        else
            std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
                return a.shown != b.shown ? a.shown < b.shown : a.id < b.id;
            });
        sorted.clear();
        sorted.reserve(searched.size());
        for (const Row& r : rows)
            sorted.push_back(r.id);
        sorted.insert(sorted.end(), gone.begin(), gone.end());
        count = int(sorted.size());
    }
    const std::vector<qint64>& Order() const { return sorted; }

    int count = 0;
    BareGoods goods;
    std::vector<qint64> searched, sorted;
    std::unique_ptr<BareStatement> maxGoods;
    sqlite3_stmt* lines = nullptr;
};

// A header click on the goods sums' 数量 after a search of a year (searched
// again untimed before every click, so that each click sums every goods
// item once, as the first click after a search does), each click turning
// the direction, beside the click done in C.
void SumsSortBeside(benchmark::State& state, int goods)
{
    Report r = Make(Sums);
    const ReportFill fill = FillFor(Sums, Year);
    BareSumsSort bare;
    const QString qty = StockSums::SumColumns::Of(BillSetup::Of(BillDirection::In)).qty;
    const std::string from = From(Year).toStdString(), to = kTo.toStdString();
    Paired pair(1e3);
    bool desc = false;
    int rows = 0;
    for (auto _ : state) {
        m_PageInfor page = FirstPage(*r.data);
        const m_recordSet searched = r.data->GetListForCondition(fill, {}, page, ReportRows::Grid);
        bare.Search();
        desc = !desc;
        page.sortKey = r.data->SortBy(qty);
        page.isDesc = desc;
        pair.RunMeasured(
            state, [&] { rows = r.data->Reorder(page); }, [&] { bare.Sort(from, to, desc); });
        // The program keeps the sorted keys in memory until a read of every
        // row writes them (untimed): the whole order compared there.
        r.data->ReadKeptRows(false);
        if (!searched.str_MsgBox.isEmpty() || rows != bare.count || BareExactErrors() > 0 ||
            KeptOrder("temp_rpt_rkSum_keys") != bare.Order()) {
            state.SkipWithError("the sorts kept different rows or orders");
            break;
        }
    }
    pair.Report(state);
    state.counters["rows"] = rows;
    state.SetLabel("goods sums, whole year, " + std::to_string(goods) + " goods, by 数量");
}

void BM_SumsSortBySum(benchmark::State& state)
{
    LineStore::Open(int(state.range(0)));
    SumsSortBeside(state, int(state.range(0)));
}

// The same on a shop's store (LineStore::OpenShop), its lines spread over
// every goods item.
void BM_SumsShopSortBySum(benchmark::State& state)
{
    LineStore::OpenShop(int(state.range(0)));
    SumsSortBeside(state, int(state.range(0)));
}

void FirstPages(benchmark::internal::Benchmark* b, int goods)
{
    for (int kind : {List, Detail, Sums})
        for (int range : {Month, Year})
            b->Args({kind, range, goods});
}

} // namespace

// The 20,000 goods items first, then 500,000.
BENCHMARK(BM_ReportFirstPage)
    ->Apply([](benchmark::internal::Benchmark* b) { FirstPages(b, LineStore::FewGoods()); })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6)
    ->UseManualTime();
BENCHMARK(BM_HeaderSort)
    ->ArgsProduct({{Month, TenMonths}, {ByName, ByAmount}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6)
    ->UseManualTime();
BENCHMARK(BM_ShopHeaderSort)
    ->ArgsProduct({{ByName, ByAmount}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6)
    ->UseManualTime();
BENCHMARK(BM_PageAfterHeaderSort)->Unit(benchmark::kMillisecond)->Iterations(50)->UseManualTime();
BENCHMARK(BM_ReportFirstPage)
    ->Apply([](benchmark::internal::Benchmark* b) { FirstPages(b, LineStore::ManyGoods()); })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6)
    ->UseManualTime();
BENCHMARK(BM_SumsSortBySum)
    ->Arg(LineStore::ManyGoods())
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6)
    ->UseManualTime();
BENCHMARK(BM_SumsShopSearch)->Apply(LineStore::ShopArgs)->Iterations(6);
BENCHMARK(BM_SumsShopSortBySum)->Apply(LineStore::ShopArgs)->Iterations(6);
