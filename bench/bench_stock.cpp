// The stock report on the line store (LineStore: 1,600,000 lines of both
// directions, a quarter unaudited and a tenth of the outbound bills of a tag
// not listed, which the sums pass over; 20,000 and then 500,000 goods
// items) and on a shop's store (LineStore::OpenShop: 20,000, 100,000 and
// 500,000 goods, the lines spread over all of them), goods codes apart from
// the ids. Its search takes the balance of every goods item from every
// audited line of the listed tags, keeps its rows in their order and reads
// the first page; a header click sorts the kept rows anew and reads the
// first page. Each measure beside the fastest bare twin on SQLite's C API
// (BareOnePass), interleaved (Paired.h), each statement prepared once on the
// same connection and file, the figures exact (the twin's own sums over
// scaled integers, BareExact.h) in the program's forms, the count and the
// page compared cell by cell in every run, each side's peak memory growth
// noted:
//   - the search with no filter (as 库存总账 opens), a keyword and the
//     balance not 0;
//   - a first page read again after a search;
//   - a header click on 结存数量 (the pieces balance) and on 货品名称.
// With WMS_BENCH_CHECK set, the same runs on a small store (Sizes()) in a
// few seconds, each comparison made.
#include "BareExact.h"
#include "BareSql.h"
#include "BenchCheck.h"
#include "LineStore.h"
#include "Paired.h"
#include "ReportSetup.h"
#include "dal_rpt_stock.h"
#include "sqlHelper.h"

#include <QCoreApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <unordered_map>

namespace
{

// ---- the sizes, in one place

struct BenchSizes {
    bool check = false;
    int fewGoods = LineStore::kFewGoods;
    int manyGoods = LineStore::kManyGoods;
    int searchRuns = 6; // iterations of the searches and clicks
};

// The full sizes, or with WMS_BENCH_CHECK set a store of a few thousand
// goods items and lines, each benchmark run twice.
const BenchSizes& Sizes()
{
    static const BenchSizes sizes = [] {
        BenchSizes s;
        if (BenchChecking()) {
            s.check = true;
            s.fewGoods = 2000;
            s.manyGoods = 5000;
            s.searchRuns = 2;
        }
        return s;
    }();
    return sizes;
}

// The small store of the check: goods items as the line store makes them,
// 300 inbound and 100 outbound bills of 10 lines naming the first 1,000, a
// quarter unaudited, every tenth outbound bill of a tag not listed.
void buildSmallStore(BenchData& data, int goods)
{
    BenchData::GoodsPlan plan;
    plan.goodsCount = goods;
    plan.unitsPerGoods = 2;
    plan.barcodes = false;
    data.AddGoods(plan);
    data.Fill([&data] {
        data.AddBillReferences(10);
        for (const auto& [dir, partner, bills] :
             {std::tuple{QStringLiteral("rk"), QStringLiteral("supplier"), 300},
              std::tuple{QStringLiteral("ck"), QStringLiteral("customer"), 100}}) {
            ExecuteSql(
                QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %3) "
                               "INSERT INTO tb_%1_head (id, accountId, billNo, utypeId, %2Id, ispass, "
                               "createTime) SELECT i, CASE WHEN '%1' = 'ck' AND i % 10 = 0 THEN 7 WHEN i % 2 "
                               "THEN 2 ELSE 5 END, '%1-' || i, 3, 1 + i % 10, CASE WHEN i % 4 THEN 1 ELSE 0 "
                               "END, '2024-01-01 10:00:00' FROM n")
                    .arg(dir, partner)
                    .arg(bills));
            ExecuteSql(
                QStringLiteral(
                    "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %2 * 10 - 1) "
                    "INSERT INTO tb_%1_detail (id, headId, rowNo, goodsId, goodsCode, goodsName, unit, "
                    "packQty, weight, qty, locationId) SELECT i + 1, i / 10 + 1, i % 10 + 1, "
                    "1 + (i * 7 + i / 10) % 1000, 'c', 'n', '瓶', CASE WHEN i % 3 THEN 1 ELSE 6 END, "
                    "CASE WHEN i % 3 THEN 0.5 ELSE 3 END, 1 + i % 9 + CASE WHEN i % 10 = 4 THEN 0.25 "
                    "ELSE 0 END, 1 FROM n")
                    .arg(dir)
                    .arg(bills));
        }
    });
    ExecuteSql(QStringLiteral("analyze"));
}

void OpenStore(int goods)
{
    if (!Sizes().check) {
        LineStore::Open(goods);
        return;
    }
    static std::map<int, std::unique_ptr<BenchData>> stores;
    BenchData::Kept(stores[goods], QStringLiteral("stock-check-%1-goods-v2").arg(goods),
                    [goods](BenchData& data) { buildSmallStore(data, goods); })
        .UseIfElsewhere();
}

const QString kAccounts = QStringLiteral("2,5,0");

enum Filter { None, Keyword, NonZero };
const char* const kFilterNames[] = {"no filter", "keyword 可乐", "balance not 0"};

m_conditions Conditions(Filter filter)
{
    m_conditions conds;
    if (filter == Keyword)
        conds.append(m_condition(SearchKey::Keyword, LinkOp::Like, QStringLiteral("可乐")));
    if (filter == NonZero)
        conds.append(m_condition(SearchKey::Balance, LinkOp::Ne, 0));
    return conds;
}

m_PageInfor FirstPage(const dal_rpt_stock& dal)
{
    m_PageInfor page;
    page.sortKey = dal.SortBy(QStringLiteral("goodsCode"));
    page.isDesc = true;
    page.int_currentPageIndex = 1;
    page.int_PageSize = 20;
    return page;
}

std::string Label(int goods, Filter filter = None)
{
    return std::to_string(goods) + " goods, " + kFilterNames[filter];
}

// ---- the bare twins

const QString kBareKeyword = QStringLiteral(
    " WHERE (COALESCE(b.goodsCode,'')||COALESCE(b.goodsName,'')||COALESCE(b.pinyin,'')||"
    "COALESCE(b.goodsDesc,'')||COALESCE((SELECT uname FROM tb_dictionary WHERE id = b.goodsTypeId),'')) "
    "LIKE '%可乐%' ESCAPE '\\'");

// The fastest honest bare search: the same count, rows, order and figures
// as the program's, with nothing written. Each direction's audited lines of
// the listed tags are read once (the heads first and their lines through the
// line index, as any plan must to pass the unaudited by), their exact
// products summed as 128-bit counts of 10^-6 into arrays indexed by goods id
// (no sort, no grouping); then the default units are read once as they are
// stored, with their goods code, the keyword tested in SQL on the row as it
// comes and the balance from the arrays, and the result's keys (with the
// unit's pieces, which its default units are worked from) sorted in memory
// by the code as NOCASE compares it, ties by the goods and the unit id, kept
// as a search must keep them for its later pages; and only the 20 rows
// shown are read with their goods columns and their nine figures written
// from the arrays. A header click sorts the kept rows in memory: by the
// pieces balance from the arrays, or by the goods names read in one scan of
// the goods. Statements prepared once.
class BareOnePass
{
  public:
    struct Row {
        qint64 id = 0;
        std::vector<std::string> cells; // the goods columns, then the nine figures
        bool operator==(const Row&) const = default;
    };

    BareOnePass()
    {
        RegisterBareExact(BareStatement::Handle());
        for (int d = 0; d < 2; ++d)
            m_lines[d] =
                prepare(QStringLiteral("SELECT d.goodsId, d.qty, d.packQty, d.weight FROM (SELECT id "
                                       "FROM tb_%1_head WHERE ispass = 1 AND accountId IN (2,5,0)) "
                                       "AS h CROSS JOIN tb_%1_detail AS d ON d.headId = h.id")
                            .arg(QLatin1String(d == 0 ? "rk" : "ck")));
        m_maxGoods = prepare(QStringLiteral("SELECT MAX(id) FROM tb_goods_head"));
        const QString units = QStringLiteral("SELECT a.id, b.id, a.packQty, b.goodsCode FROM tb_goods_head "
                                             "AS b CROSS JOIN tb_goods_detail AS a "
                                             "ON a.headId = b.id AND a.isDefault = 1%1");
        m_units[None] = m_units[NonZero] = prepare(units.arg(QString()));
        m_units[Keyword] = prepare(units.arg(kBareKeyword));
        m_names = prepare(QStringLiteral("SELECT id, goodsName FROM tb_goods_head"));
        m_row = prepare(QStringLiteral(
            "SELECT COALESCE((SELECT uname FROM tb_dictionary WHERE id = b.goodsTypeId), ''), b.goodsCode, "
            "b.goodsName, b.status, a.unit FROM tb_goods_detail AS a CROSS JOIN tb_goods_head AS b ON b.id = "
            "a.headId WHERE a.id = ?"));
    }
    ~BareOnePass()
    {
        for (Kept& k : m_kept)
            sqlite3_value_free(k.pack);
        for (sqlite3_stmt* s :
             {m_lines[0], m_lines[1], m_maxGoods, m_units[None], m_units[Keyword], m_names, m_row})
            sqlite3_finalize(s);
    }
    BareOnePass(const BareOnePass&) = delete;
    BareOnePass& operator=(const BareOnePass&) = delete;

    // The count, and the first page's rows in code order, descending.
    qint64 Search(Filter filter, std::vector<Row>& page)
    {
        sumLines();
        m_kept.clear();
        std::string codes;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> at; // each kept row's code in codes
        sqlite3_stmt* s = m_units[filter];
        while (sqlite3_step(s) == SQLITE_ROW) {
            const qint64 goods = sqlite3_column_int64(s, 1);
            if (filter == NonZero && balance(goods, 0, 3) == 0)
                continue;
            const auto* code = reinterpret_cast<const char*>(sqlite3_column_text(s, 3));
            const int bytes = sqlite3_column_bytes(s, 3);
            at.emplace_back(std::uint32_t(codes.size()), std::uint32_t(bytes));
            // NOCASE folds ASCII letters only.
            for (int i = 0; i < bytes; ++i)
                codes.push_back(code[i] >= 'A' && code[i] <= 'Z' ? char(code[i] + 32) : code[i]);
            m_kept.push_back({KeyOf(goods, sqlite3_column_int64(s, 0)), sqlite3_column_int64(s, 0), goods,
                              sqlite3_value_dup(sqlite3_column_value(s, 2)), std::uint32_t(m_kept.size())});
        }
        sqlite3_reset(s);
        sortKept(true, [&](const Kept& x, const Kept& y) {
            const auto [xa, xn] = at[x.at];
            const auto [ya, yn] = at[y.at];
            const int c = std::memcmp(codes.data() + xa, codes.data() + ya, std::min(xn, yn));
            return c != 0 ? c : xn < yn ? -1 : xn > yn ? 1 : 0;
        });
        Page(1, page);
        return qint64(m_kept.size());
    }

    // A header click on the pieces balance, ascending: the first page's rows.
    // Each row's balance worked out once, then the rows sorted by it.
    void ByBalance(std::vector<Row>& page)
    {
        std::vector<Ranked> ranked;
        ranked.reserve(m_kept.size());
        for (std::uint32_t i = 0; i < m_kept.size(); ++i)
            ranked.push_back(
                {std::uint64_t(balance(m_kept[i].goods, 0, 3)) ^ (std::uint64_t(1) << 63), m_kept[i].key, i});
        sortRanked(ranked, [](const Ranked&, const Ranked&) { return 0; });
        Page(1, page);
    }

    // A header click on the goods name, ascending: the first page's rows.
    // The names read in one scan of the goods, each row ranked by its
    // name's first 8 bytes, the rest compared only where those tie.
    void ByName(std::vector<Row>& page)
    {
        std::string names;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> at(m_sums[0].size(), {0, 0});
        while (sqlite3_step(m_names) == SQLITE_ROW) {
            const qint64 goods = sqlite3_column_int64(m_names, 0);
            if (goods < 0 || size_t(goods) >= at.size())
                continue;
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(m_names, 1));
            const int bytes = sqlite3_column_bytes(m_names, 1);
            at[size_t(goods)] = {std::uint32_t(names.size()), std::uint32_t(bytes)};
            names.append(name, size_t(bytes));
        }
        sqlite3_reset(m_names);
        std::vector<Ranked> ranked;
        ranked.reserve(m_kept.size());
        for (std::uint32_t i = 0; i < m_kept.size(); ++i) {
            const auto [a, n] = at[size_t(m_kept[i].goods)];
            std::uint64_t prefix = 0;
            for (std::uint32_t b = 0; b < 8; ++b)
                prefix = (prefix << 8) | (b < n ? std::uint8_t(names[a + b]) : 0u);
            ranked.push_back({prefix, m_kept[i].key, i});
        }
        sortRanked(ranked, [&](const Ranked& x, const Ranked& y) {
            const auto [xa, xn] = at[size_t(m_kept[x.at].goods)];
            const auto [ya, yn] = at[size_t(m_kept[y.at].goods)];
            const int c = std::memcmp(names.data() + xa, names.data() + ya, std::min(xn, yn));
            return c != 0 ? c : xn < yn ? -1 : xn > yn ? 1 : 0;
        });
        Page(1, page);
    }

    // The rows of page p (20 rows) of the kept order.
    void Page(int p, std::vector<Row>& page)
    {
        page.clear();
        for (size_t i = size_t(p - 1) * 20; i < m_kept.size() && i < size_t(p) * 20; ++i)
            page.push_back(row(m_kept[i]));
    }

  private:
    struct Kept {
        qint64 key; // as the program keys a default unit's row
        qint64 unit;
        qint64 goods;
        sqlite3_value* pack; // owned
        std::uint32_t at;    // the row's place as read
    };
    // The sums of a goods item: pieces in, weight in, pieces out, weight out.
    enum { InPieces, InWeight, OutPieces, OutWeight };

    // A kept row's place with the first part of what it sorts by (an
    // unsigned number in the order of the sort) and its key.
    struct Ranked {
        std::uint64_t rank;
        qint64 key;
        std::uint32_t at;
    };
    // The kept rows ascending by their ranks, rows of equal ranks by compare
    // (a three-way comparison of the rows' places), ties by the key.
    template <class Compare> void sortRanked(std::vector<Ranked>& ranked, Compare compare)
    {
        std::sort(ranked.begin(), ranked.end(), [&](const Ranked& x, const Ranked& y) {
            if (x.rank != y.rank)
                return x.rank < y.rank;
            const int c = compare(x, y);
            return c != 0 ? c < 0 : x.key < y.key;
        });
        std::vector<Kept> sorted;
        sorted.reserve(m_kept.size());
        for (const Ranked& r : ranked)
            sorted.push_back(m_kept[r.at]);
        m_kept.swap(sorted);
    }

    // The program's key of a default unit's row for the ids the bench data gives.
    static qint64 KeyOf(qint64 goods, qint64 unit) { return goods * 4294967296LL + unit; }

    // The kept rows sorted by compare (a three-way comparison), ties by the key; descending turned round.
    template <class Compare> void sortKept(bool desc, Compare compare)
    {
        std::sort(m_kept.begin(), m_kept.end(), [&](const Kept& x, const Kept& y) {
            const int c = compare(x, y);
            return c != 0 ? c < 0 : x.key < y.key;
        });
        if (desc)
            std::reverse(m_kept.begin(), m_kept.end());
    }

    static sqlite3_stmt* prepare(const QString& sql)
    {
        sqlite3_stmt* s = nullptr;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(BareStatement::Handle(), text.constData(), int(text.size()), &s, nullptr) !=
            SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(BareStatement::Handle()));
        return s;
    }

    void sumLines()
    {
        for (Kept& k : m_kept)
            sqlite3_value_free(k.pack);
        sqlite3_step(m_maxGoods);
        const qint64 goods = sqlite3_column_int64(m_maxGoods, 0);
        sqlite3_reset(m_maxGoods);
        for (auto& sums : m_sums)
            sums.assign(size_t(goods + 1), 0);
        for (int d = 0; d < 2; ++d) {
            sqlite3_stmt* s = m_lines[d];
            while (sqlite3_step(s) == SQLITE_ROW) {
                const qint64 id = sqlite3_column_int64(s, 0);
                if (id < 0 || id > goods)
                    continue;
                long long p = 0;
                if (BareExactProduct(sqlite3_column_value(s, 1), sqlite3_column_value(s, 2), p))
                    m_sums[d * 2 + 0][size_t(id)] += p;
                if (BareExactProduct(sqlite3_column_value(s, 1), sqlite3_column_value(s, 3), p))
                    m_sums[d * 2 + 1][size_t(id)] += p;
            }
            sqlite3_reset(s);
        }
    }

    long long sum(qint64 goods, int which) const
    {
        const __int128 s =
            goods >= 0 && size_t(goods) < m_sums[which].size() ? m_sums[which][size_t(goods)] : 0;
        if (s > __int128(INT64_MAX) || s < -__int128(INT64_MAX))
            BareExactError();
        return (long long)s;
    }
    // The balance of pieces (first 0) or weight (1): the difference of the
    // exact sums rounded once to places, a count of 10^-places.
    long long balance(qint64 goods, int first, int places) const
    {
        return BareRound(sum(goods, InPieces + first) - sum(goods, OutPieces + first), 6, places);
    }

    Row row(const Kept& k)
    {
        Row r;
        r.id = k.goods;
        sqlite3_bind_int64(m_row, 1, k.unit);
        if (sqlite3_step(m_row) == SQLITE_ROW) {
            for (int c = 0; c < 5; ++c) {
                const unsigned char* t = sqlite3_column_text(m_row, c);
                r.cells.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
            }
        }
        sqlite3_reset(m_row);
        for (int d = 0; d < 2; ++d) {
            const long long pieces = sum(k.goods, d * 2 + 0);
            r.cells.push_back(BareText(pieces, 6, 3, 1, "0"));
            r.cells.push_back(BareText(BareDivide(pieces, k.pack), 3, 3, 1, "0"));
            r.cells.push_back(BareText(sum(k.goods, d * 2 + 1), 6, 2, 1, "0"));
        }
        r.cells.push_back(BareText(balance(k.goods, 0, 3), 3, 3, 0, nullptr));
        r.cells.push_back(
            BareText(BareDivide(sum(k.goods, InPieces) - sum(k.goods, OutPieces), k.pack), 3, 3, 0, nullptr));
        r.cells.push_back(BareText(balance(k.goods, 1, 2), 2, 2, 0, nullptr));
        return r;
    }

    sqlite3_stmt* m_lines[2] = {};
    sqlite3_stmt* m_maxGoods = nullptr;
    sqlite3_stmt* m_units[3] = {};
    sqlite3_stmt* m_names = nullptr;
    sqlite3_stmt* m_row = nullptr;
    std::vector<__int128> m_sums[4];
    std::vector<Kept> m_kept;
};

// The first page of the program's search as the twin writes it.
std::vector<BareOnePass::Row> OurPage(const RecordSetPtr& rows)
{
    static const QStringList fields = [] {
        QStringList f = {QStringLiteral("goodsTypeName"), QStringLiteral("goodsCode"),
                         QStringLiteral("goodsName"), QStringLiteral("status"), QStringLiteral("unit")};
        return f + dal_rpt_stock::Columns().mid(12);
    }();
    std::vector<BareOnePass::Row> page;
    for (int r = 0; rows && r < rows->RecordCount(); ++r) {
        BareOnePass::Row row;
        row.id = rows->integer(r, QStringLiteral("id"));
        for (const QString& f : fields)
            row.cells.push_back(rows->text(r, f).toStdString());
        page.push_back(std::move(row));
    }
    return page;
}

// The search as the window runs it (the balances taken, the rows kept in
// the report's first order, goods code descending, and the first page of
// 20) beside the fastest bare search (BareOnePass), each side's peak memory
// growth noted; every run compares the count and the page cell by cell.
void StockSearchBeside(benchmark::State& state, int goods, Filter filter)
{
    dal_rpt_stock dal;
    BareOnePass bare;
    const m_conditions conds = Conditions(filter);
    Paired pair(1e3);
    int rows = 0;
    for (auto _ : state) {
        m_recordSet result;
        std::vector<BareOnePass::Row> barePage;
        qint64 bareCount = 0;
        pair.RunMeasured(
            state,
            [&] {
                m_PageInfor page = FirstPage(dal);
                result = dal.GetListForCondition(conds, kAccounts, page);
            },
            [&] { bareCount = bare.Search(filter, barePage); });
        if (!result.str_MsgBox.isEmpty()) {
            state.SkipWithError(result.str_MsgBox.toUtf8().constData());
            break;
        }
        if (BareExactErrors() > 0) {
            state.SkipWithError("the twin met a value it cannot hold exactly");
            break;
        }
        if (result.recordCount != bareCount || OurPage(result.recordSet) != barePage) {
            state.SkipWithError("the searches found different rows or figures");
            break;
        }
        rows = result.recordCount;
    }
    pair.Report(state);
    state.counters["rows"] = rows;
    state.SetLabel(Label(goods, filter));
}

void BM_StockSearch(benchmark::State& state)
{
    const int goods = int(state.range(0));
    OpenStore(goods);
    StockSearchBeside(state, goods, Filter(state.range(1)));
}

// The same on a shop's store (LineStore::OpenShop), its lines spread over
// every goods item: the search's work grows with the goods.
void BM_StockShopSearch(benchmark::State& state)
{
    const int goods = int(state.range(0));
    LineStore::OpenShop(goods);
    StockSearchBeside(state, goods, Filter(state.range(1)));
}

// After a search: its first page read again.
void BM_StockFirstPageAfterSearch(benchmark::State& state)
{
    const int goods = int(state.range(0));
    const Filter filter = Filter(state.range(1));
    OpenStore(goods);
    dal_rpt_stock dal;
    BareOnePass bare;
    m_PageInfor page = FirstPage(dal);
    const m_recordSet searched = dal.GetListForCondition(Conditions(filter), kAccounts, page);
    std::vector<BareOnePass::Row> first;
    bare.Search(filter, first);
    if (!searched.str_MsgBox.isEmpty()) {
        state.SkipWithError("search failed");
        return;
    }
    Paired pair(1e3);
    for (auto _ : state) {
        RecordSetPtr rs;
        std::vector<BareOnePass::Row> rows;
        pair.Run(
            state, [&] { rs = dal.GetPage(page); }, [&] { bare.Page(1, rows); });
        if (OurPage(rs) != rows) {
            state.SkipWithError("the pages hold different rows");
            break;
        }
    }
    pair.Report(state);
    state.counters["rows"] = searched.recordCount;
    state.SetLabel(Label(goods, filter));
}

// A header click in 库存总账 after a search of every row (as the window
// opens): the kept rows sorted by a column, ascending, and the first page
// read, beside the twin's sort of what it holds; every run compares the
// page cell by cell.
enum Click { ByBalance, ByName };
const char* const kClickNames[] = {"by 结存数量", "by 货品名称"};

void BM_StockShopClick(benchmark::State& state)
{
    const int goods = int(state.range(0));
    const Click click = Click(state.range(1));
    LineStore::OpenShop(goods);
    dal_rpt_stock dal;
    BareOnePass bare;
    m_PageInfor page = FirstPage(dal);
    const m_recordSet searched = dal.GetListForCondition({}, kAccounts, page);
    std::vector<BareOnePass::Row> rows;
    if (!searched.str_MsgBox.isEmpty() || bare.Search(None, rows) != searched.recordCount) {
        state.SkipWithError("the searches failed or differ");
        return;
    }
    page.sortKey =
        dal.SortBy(click == ByBalance ? QStringLiteral("totalBlanceQty") : QStringLiteral("goodsName"));
    page.isDesc = false;
    Paired pair(1e3);
    for (auto _ : state) {
        RecordSetPtr rs;
        pair.RunMeasured(
            state,
            [&] {
                page.recordCount = dal.Reorder(page);
                rs = dal.GetPage(page);
            },
            [&] { click == ByBalance ? bare.ByBalance(rows) : bare.ByName(rows); });
        if (BareExactErrors() > 0) {
            state.SkipWithError("the twin met a value it cannot hold exactly");
            break;
        }
        if (page.recordCount != searched.recordCount || OurPage(rs) != rows) {
            state.SkipWithError("the clicks gave different rows or figures");
            break;
        }
    }
    pair.Report(state);
    state.counters["rows"] = searched.recordCount;
    state.SetLabel(std::to_string(goods) + " goods, " + kClickNames[click]);
}

// The benchmarks of one store size: the searches of every filter; a fixed
// number of runs for the long ones, two of each in the check.
void Register(int goods)
{
    const auto runs = [](benchmark::internal::Benchmark* b, int n) {
        b->Unit(benchmark::kMillisecond)->UseManualTime();
        if (n > 0)
            b->Iterations(n);
    };
    const auto searches = [&](const char* name, void (*run)(benchmark::State&), int n) {
        benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(name, run);
        for (int filter : {None, Keyword, NonZero})
            b->Args({goods, filter});
        runs(b, n);
    };
    const int searchRuns = Sizes().searchRuns;
    const int pageRuns = Sizes().check ? 2 : 0;
    searches("BM_StockSearch", BM_StockSearch, searchRuns);
    searches("BM_StockFirstPageAfterSearch", BM_StockFirstPageAfterSearch, pageRuns);
}

// The smaller store first, then the larger; then the shops.
const bool kRegistered = [] {
    Register(Sizes().fewGoods);
    Register(Sizes().manyGoods);
    benchmark::internal::Benchmark* shop =
        benchmark::RegisterBenchmark("BM_StockShopSearch", BM_StockShopSearch);
    benchmark::internal::Benchmark* click =
        benchmark::RegisterBenchmark("BM_StockShopClick", BM_StockShopClick);
    for (const std::int64_t goods : LineStore::ShopSizes()) {
        for (int filter : {None, Keyword, NonZero})
            shop->Args({goods, filter});
        for (int c : {ByBalance, ByName})
            click->Args({goods, c});
    }
    for (benchmark::internal::Benchmark* b : {shop, click})
        b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Sizes().searchRuns);
    return true;
}();

} // namespace
