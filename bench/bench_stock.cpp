// The stock report on the line store (LineStore: 1,600,000 lines of both
// directions, a quarter unaudited and a tenth of the outbound bills of a tag
// not listed, which the sums pass over; 20,000 and then 500,000 goods
// items). Its search takes the balance of every goods item from every
// audited line of the listed tags, keeps its rows in their order and reads
// the first page. Each measure beside a bare twin on SQLite's C API,
// interleaved (Paired.h), each statement prepared once on the same
// connection and file, the figures exact (the twin's own sums over scaled
// integers, BareExact.h) in the program's forms:
//   - the search beside the fastest bare search (BareOnePass: the lines
//     summed in one pass into arrays, the default units walked in code
//     order, the 20 rows shown written), with no filter, a keyword and the
//     balance not 0; every run compares the count and the first page cell by
//     cell, and notes each side's peak memory growth;
//   - the rebuild of the whole work table, pages after a search, a page
//     ordered by the balance, beside a twin of the same work (BareStock).
// The searches also run on a shop's store (LineStore::OpenShop: 20,000,
// 100,000 and 500,000 goods, the lines spread over all of them).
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
#include <benchmark/benchmark.h>
#include <cstdlib>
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
    int searchRuns = 6; // iterations of the searches and rebuilds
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

std::vector<qint64> PageIds(const RecordSetPtr& rows)
{
    std::vector<qint64> ids;
    for (int r = 0; rows && r < rows->RecordCount(); ++r)
        ids.push_back(rows->integer(r, QStringLiteral("id")));
    return ids;
}

// ---- the bare twins

// The sums of one direction per goods item, exact (bare_sum, counts of
// 10^-6): the audited heads of the listed tags first, their lines through
// the line index.
QString BarePerGoods(const char* dir)
{
    return QStringLiteral(
               "SELECT d.goodsId, bare_sum(d.qty, d.packQty) AS pieces, bare_sum(d.qty, d.weight) AS "
               "weight FROM (SELECT id FROM tb_%1_head WHERE ispass = 1 AND accountId IN (2,5,0)) AS h "
               "CROSS JOIN tb_%1_detail AS d ON d.headId = h.id GROUP BY d.goodsId")
        .arg(QLatin1String(dir));
}

// The figures in the program's forms over a row with inPieces, inWeight,
// outPieces, outWeight (counts of 10^-6) and packQty: pieces and default
// units "#0.0##", weights "#0.0#", each "0" when it rounds to 0; the balances
// the differences of the exact sums, rounded once.
QString BareFigures()
{
    const auto pieces = [](const QString& s) { return QStringLiteral("bare_text(%1, 6, 3, 1, '0')").arg(s); };
    const auto weight = [](const QString& s) { return QStringLiteral("bare_text(%1, 6, 2, 1, '0')").arg(s); };
    // Default units as a count of 10^-3.
    const auto units = [](const QString& s) {
        return QStringLiteral("CASE WHEN packQty = 0 THEN 0 ELSE bare_div(%1, packQty) END").arg(s);
    };
    return pieces(QStringLiteral("inPieces")) + QStringLiteral(", bare_text(") +
           units(QStringLiteral("inPieces")) + QStringLiteral(", 3, 3, 1, '0'), ") +
           weight(QStringLiteral("inWeight")) + QStringLiteral(", ") + pieces(QStringLiteral("outPieces")) +
           QStringLiteral(", bare_text(") + units(QStringLiteral("outPieces")) +
           QStringLiteral(", 3, 3, 1, '0'), ") + weight(QStringLiteral("outWeight")) +
           QStringLiteral(", bare_text(bare_round(inPieces - outPieces, 6, 3), 3, 3, 0), bare_text(") +
           units(QStringLiteral("(inPieces - outPieces)")) +
           QStringLiteral(", 3, 3, 0), bare_text(bare_round(inWeight - outWeight, 6, 2), 2, 2, 0)");
}

const char* const kBareColumns =
    "id INTEGER, goodsTypeId INTEGER, goodsTypeName TEXT, goodsCode TEXT COLLATE NOCASE, goodsName TEXT, "
    "goodsDesc TEXT, pinyin TEXT, upqty REAL, downqty REAL, status TEXT, isDefault INTEGER, unit TEXT, "
    "inQty TEXT, inDefault TEXT, inWeight TEXT, outQty TEXT, outDefault TEXT, outWeight TEXT, "
    "balanceQty TEXT, balanceDefault TEXT, balanceWeight TEXT";

const QString kGoodsType = QStringLiteral(
    "COALESCE((SELECT uname FROM tb_dictionary WHERE id = b.goodsTypeId), '') AS goodsTypeName");

// The whole work table of every default unit (the rebuild).
QString BareRebuild()
{
    return QStringLiteral("INSERT INTO bare_stock WITH i AS MATERIALIZED (") + BarePerGoods("rk") +
           QStringLiteral("), o AS MATERIALIZED (") + BarePerGoods("ck") +
           QStringLiteral("), s AS (SELECT b.id, b.goodsTypeId, ") + kGoodsType +
           QStringLiteral(
               ", b.goodsCode, b.goodsName, b.goodsDesc, b.pinyin, "
               "b.upqty, b.downqty, b.status, a.isDefault, a.unit, a.packQty, COALESCE(i.pieces, 0) AS "
               "inPieces, COALESCE(i.weight, 0) AS inWeight, COALESCE(o.pieces, 0) AS outPieces, "
               "COALESCE(o.weight, 0) AS outWeight FROM tb_goods_detail AS a JOIN tb_goods_head AS b ON "
               "b.id = a.headId LEFT JOIN i ON i.goodsId = b.id LEFT JOIN o ON o.goodsId = b.id WHERE "
               "a.isDefault = 1) "
               "SELECT id, goodsTypeId, goodsTypeName, goodsCode, goodsName, goodsDesc, pinyin, upqty, "
               "downqty, status, isDefault, unit, ") +
           BareFigures() + QStringLiteral(" FROM s");
}

// The balances of a search: the nine figures of every default unit of a
// goods item with counted lines, and the pieces balance as a count of 10^-3
// to order by.
QString BareSums()
{
    return QStringLiteral("INSERT INTO bare_stock_sums WITH i AS MATERIALIZED (") + BarePerGoods("rk") +
           QStringLiteral("), o AS MATERIALIZED (") + BarePerGoods("ck") +
           QStringLiteral(
               "), g AS MATERIALIZED (SELECT goodsId, SUM(inPieces) AS inPieces, SUM(inWeight) AS inWeight, "
               "SUM(outPieces) AS outPieces, SUM(outWeight) AS outWeight FROM (SELECT goodsId, pieces AS "
               "inPieces, weight AS inWeight, 0 AS outPieces, 0 AS outWeight FROM i UNION ALL SELECT "
               "goodsId, "
               "0, 0, pieces, weight FROM o) GROUP BY goodsId), "
               "s AS (SELECT a.id, a.packQty, COALESCE(g.inPieces, 0) AS inPieces, COALESCE(g.inWeight, 0) "
               "AS "
               "inWeight, COALESCE(g.outPieces, 0) AS outPieces, COALESCE(g.outWeight, 0) AS outWeight FROM "
               "g "
               "CROSS JOIN tb_goods_detail AS a ON a.headId = g.goodsId AND a.isDefault = 1 CROSS JOIN "
               "tb_goods_head AS b ON b.id = a.headId) SELECT id, ") +
           BareFigures() +
           QStringLiteral(", bare_round(inPieces, 6, 3) - bare_round(outPieces, 6, 3) FROM s");
}

// A kept row: the goods item and default unit of the key, its figures.
const QString kBareRow = QStringLiteral(
    "b.id, b.goodsTypeId, COALESCE((SELECT uname FROM tb_dictionary WHERE id = b.goodsTypeId), ''), "
    "b.goodsCode, b.goodsName, b.goodsDesc, b.pinyin, b.upqty, b.downqty, b.status, 1, a.unit, "
    "COALESCE(s.inQty, '0'), COALESCE(s.inDefault, '0'), COALESCE(s.inWeight, '0'), COALESCE(s.outQty, '0'), "
    "COALESCE(s.outDefault, '0'), COALESCE(s.outWeight, '0'), COALESCE(s.balanceQty, '0'), "
    "COALESCE(s.balanceDefault, '0'), COALESCE(s.balanceWeight, '0')");
const QString kBareKept = QStringLiteral(
    " FROM bare_stock_keys AS k CROSS JOIN tb_goods_detail AS a ON a.id = k.id CROSS JOIN tb_goods_head AS b "
    "ON b.id = a.headId LEFT JOIN bare_stock_sums AS s ON s.id = a.id");
const QString kBareKeyword = QStringLiteral(
    " WHERE (COALESCE(b.goodsCode,'')||COALESCE(b.goodsName,'')||COALESCE(b.pinyin,'')||"
    "COALESCE(b.goodsDesc,'')||COALESCE((SELECT uname FROM tb_dictionary WHERE id = b.goodsTypeId),'')) "
    "LIKE '%可乐%' ESCAPE '\\'");

// The same whole work as the search: the balances written, the keys of the
// default units in code order (descending, ties by goods id), the
// count and the first page.
class BareStock
{
  public:
    BareStock()
    {
        BareStatement::ExecPlain(
            (std::string("CREATE TEMP TABLE IF NOT EXISTS bare_stock (") + kBareColumns + ")").c_str());
        BareStatement::ExecPlain(
            "CREATE TEMP TABLE IF NOT EXISTS bare_stock_sums (id INTEGER PRIMARY KEY, inQty TEXT, inDefault "
            "TEXT, inWeight TEXT, outQty TEXT, outDefault TEXT, outWeight TEXT, balanceQty TEXT, "
            "balanceDefault "
            "TEXT, balanceWeight TEXT, balanceKey INTEGER)");
        BareStatement::ExecPlain(
            "CREATE TEMP TABLE IF NOT EXISTS bare_stock_keys (pos INTEGER PRIMARY KEY, id INTEGER)");
        RegisterBareExact(BareStatement::Handle());
        m_empty = std::make_unique<BareStatement>(QStringLiteral("DELETE FROM bare_stock"));
        m_fill = std::make_unique<BareStatement>(BareRebuild());
        m_emptySums = std::make_unique<BareStatement>(QStringLiteral("DELETE FROM bare_stock_sums"));
        m_sums = std::make_unique<BareStatement>(BareSums());
        m_clearKeys = std::make_unique<BareStatement>(QStringLiteral("DELETE FROM bare_stock_keys"));
        const QString keys = QStringLiteral(
            "INSERT INTO bare_stock_keys (id) SELECT a.id FROM tb_goods_head AS b CROSS JOIN tb_goods_detail "
            "AS "
            "a ON a.headId = b.id AND a.isDefault = 1%1%2 ORDER BY b.goodsCode DESC, b.id DESC");
        m_keep[None] = std::make_unique<BareStatement>(keys.arg(QString(), QString()));
        m_keep[Keyword] = std::make_unique<BareStatement>(keys.arg(QString(), kBareKeyword));
        m_keep[NonZero] = std::make_unique<BareStatement>(
            keys.arg(QStringLiteral(" LEFT JOIN bare_stock_sums AS s ON s.id = a.id"),
                     QStringLiteral(" WHERE COALESCE(s.balanceKey, 0) <> 0")));
        m_byBalance = std::make_unique<BareStatement>(QStringLiteral(
            "INSERT INTO bare_stock_keys (id) SELECT a.id FROM tb_goods_head AS b CROSS JOIN tb_goods_detail "
            "AS "
            "a ON a.headId = b.id AND a.isDefault = 1 LEFT JOIN bare_stock_sums AS s ON s.id = a.id "
            "ORDER BY COALESCE(s.balanceKey, 0) ASC, b.id ASC, a.id ASC"));
        m_count = std::make_unique<BareStatement>(
            QStringLiteral("SELECT COALESCE(MAX(pos), 0) FROM bare_stock_keys"));
        m_page =
            std::make_unique<BareStatement>(QStringLiteral("SELECT ") + kBareRow + kBareKept +
                                            QStringLiteral(" WHERE k.pos BETWEEN ? AND ? ORDER BY k.pos"));
        m_rows = std::make_unique<BareStatement>(QStringLiteral("SELECT COUNT(*) FROM bare_stock"));
    }

    void Rebuild()
    {
        m_transaction.Run([&] {
            m_empty->Exec();
            m_fill->Exec();
        });
    }
    // Takes the balances, keeps the filter's rows in code order, reads the
    // first page.
    qint64 Search(Filter filter, std::vector<qint64>& ids)
    {
        qint64 count = 0;
        m_transaction.Run([&] {
            m_emptySums->Exec();
            m_sums->Exec();
            m_clearKeys->Exec();
            m_keep[filter]->Exec();
            count = m_count->Integer();
        });
        ids = Page(1);
        return count;
    }
    void KeepByBalance()
    {
        m_transaction.Run([&] {
            m_clearKeys->Exec();
            m_byBalance->Exec();
        });
    }
    std::vector<qint64> Page(int p) { return m_page->Keys({(p - 1) * 20 + 1, p * 20}); }
    qint64 Rows() { return m_rows->Integer(); }

  private:
    BareTransaction m_transaction;
    std::unique_ptr<BareStatement> m_empty, m_fill, m_emptySums, m_sums, m_clearKeys, m_keep[3], m_byBalance,
        m_count, m_page, m_rows;
};

// The fastest honest bare search: the same count, rows, order and figures
// as the program's, with nothing written. Each direction's audited lines of
// the listed tags are read once (the heads first and their lines through the
// line index, as any plan must to pass the unaudited by), their exact
// products summed as 128-bit counts of 10^-6 into arrays indexed by goods id
// (no sort, no grouping); then the default units are walked once in code
// order through the goods code index, the keyword tested in SQL on the row
// as it comes and the balance from the arrays, the result's keys (with the
// unit's pieces, which its default units are worked from) kept in memory as
// a search must keep them for its later pages; and only the 20 rows shown are
// read with their goods columns and their nine figures written from the
// arrays. Statements prepared once.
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
        const QString walk = QStringLiteral(
            "SELECT a.id, b.id, a.packQty FROM tb_goods_head AS b CROSS JOIN tb_goods_detail AS a ON "
            "a.headId = b.id AND a.isDefault = 1%1 ORDER BY b.goodsCode DESC, b.id DESC");
        m_walk[None] = m_walk[NonZero] = prepare(walk.arg(QString()));
        m_walk[Keyword] = prepare(walk.arg(kBareKeyword));
        m_row = prepare(QStringLiteral(
            "SELECT COALESCE((SELECT uname FROM tb_dictionary WHERE id = b.goodsTypeId), ''), b.goodsCode, "
            "b.goodsName, b.status, a.unit FROM tb_goods_detail AS a CROSS JOIN tb_goods_head AS b ON b.id = "
            "a.headId WHERE a.id = ?"));
    }
    ~BareOnePass()
    {
        for (Kept& k : m_kept)
            sqlite3_value_free(k.pack);
        for (sqlite3_stmt* s : {m_lines[0], m_lines[1], m_maxGoods, m_walk[None], m_walk[Keyword], m_row})
            sqlite3_finalize(s);
    }
    BareOnePass(const BareOnePass&) = delete;
    BareOnePass& operator=(const BareOnePass&) = delete;

    // The count, and the first page's rows.
    qint64 Search(Filter filter, std::vector<Row>& page)
    {
        sumLines();
        m_kept.clear();
        sqlite3_stmt* s = m_walk[filter];
        while (sqlite3_step(s) == SQLITE_ROW) {
            const qint64 goods = sqlite3_column_int64(s, 1);
            if (filter == NonZero && balance(goods, 0, 3) == 0)
                continue;
            m_kept.push_back(
                {sqlite3_column_int64(s, 0), goods, sqlite3_value_dup(sqlite3_column_value(s, 2))});
        }
        sqlite3_reset(s);
        page.clear();
        for (size_t i = 0; i < m_kept.size() && i < 20; ++i)
            page.push_back(row(m_kept[i]));
        return qint64(m_kept.size());
    }

  private:
    struct Kept {
        qint64 unit;
        qint64 goods;
        sqlite3_value* pack; // owned
    };
    // The sums of a goods item: pieces in, weight in, pieces out, weight out.
    enum { InPieces, InWeight, OutPieces, OutWeight };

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
    sqlite3_stmt* m_walk[3] = {};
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

// The first difference between the program's rebuilt work table and the
// twin's, row by row in goods order and cell by cell; empty when they hold
// the same.
std::string RebuildDifferences()
{
    if (BareExactErrors() > 0)
        return "the twin met a value it cannot hold exactly";
    const std::vector<BareRow> ours =
        BareStatement(QStringLiteral("SELECT * FROM temp_rpt_stock ORDER BY id, unit")).Rows();
    const std::vector<BareRow> bare =
        BareStatement(QStringLiteral("SELECT * FROM bare_stock ORDER BY id, unit")).Rows();
    if (ours.size() != bare.size())
        return "the rebuilds wrote different numbers of rows";
    for (size_t r = 0; r < ours.size(); ++r) {
        if (ours[r] != bare[r])
            return "the rebuilds differ in row " + std::to_string(r + 1);
    }
    return {};
}

// The first difference between the rows the program's search keeps and the
// twin's, in their kept order, cell by cell.
std::string KeptDifferences(const dal_rpt_stock& dal)
{
    if (BareExactErrors() > 0)
        return "the twin met a value it cannot hold exactly";
    const ReportSetup& s = dal.setup();
    const std::vector<BareRow> ours =
        BareStatement(QStringLiteral("SELECT ") + s.fullColumns + QStringLiteral(" FROM (") +
                      s.keptRows(s.workTable + QStringLiteral("_keys"), QStringLiteral("CROSS JOIN")) +
                      QStringLiteral(") AS r ORDER BY rpt_pos"))
            .Rows();
    const std::vector<BareRow> bare =
        BareStatement(QStringLiteral("SELECT ") + kBareRow + kBareKept + QStringLiteral(" ORDER BY k.pos"))
            .Rows();
    if (ours.size() != bare.size())
        return "the searches kept different numbers of rows";
    for (size_t r = 0; r < ours.size(); ++r) {
        if (ours[r] != bare[r])
            return "the searches differ in kept row " + std::to_string(r + 1);
    }
    return {};
}

// The rebuild alone (the work table of every goods item with its figures).
void BM_StockRebuild(benchmark::State& state)
{
    const int goods = int(state.range(0));
    OpenStore(goods);
    dal_rpt_stock dal;
    BareStock bare;
    Paired pair(1e3);
    for (auto _ : state) {
        m_DBresult r;
        pair.Run(
            state, [&] { r = dal.insert_temp_rpt_stock(kAccounts); }, [&] { bare.Rebuild(); });
        if (!r.isResult) {
            state.SkipWithError(r.str_MsgBox.toStdString().c_str());
            break;
        }
        if (const std::string d = RebuildDifferences(); !d.empty()) {
            state.SkipWithError(d.c_str());
            break;
        }
    }
    pair.Report(state);
    state.counters["rows"] = double(bare.Rows());
    state.SetLabel(Label(goods));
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
    BareStock bare;
    m_PageInfor page = FirstPage(dal);
    const m_recordSet searched = dal.GetListForCondition(Conditions(filter), kAccounts, page);
    std::vector<qint64> first;
    bare.Search(filter, first);
    if (!searched.str_MsgBox.isEmpty()) {
        state.SkipWithError("search failed");
        return;
    }
    Paired pair(1e3);
    for (auto _ : state) {
        RecordSetPtr rs;
        std::vector<qint64> ids;
        pair.Run(
            state, [&] { rs = dal.GetPage(page); }, [&] { ids = bare.Page(1); });
        if (PageIds(rs) != ids) {
            state.SkipWithError("the pages hold different rows");
            break;
        }
    }
    pair.Report(state);
    state.counters["rows"] = searched.recordCount;
    state.SetLabel(Label(goods, filter));
}

// A later page ordered by the pieces balance (the exact number of its
// text), after the search's rows were sorted by it once.
void BM_StockPageByBalance(benchmark::State& state)
{
    const int goods = int(state.range(0));
    OpenStore(goods);
    dal_rpt_stock dal;
    BareStock bare;
    m_PageInfor page = FirstPage(dal);
    std::vector<qint64> first;
    if (!dal.GetListForCondition({}, kAccounts, page).str_MsgBox.isEmpty()) {
        state.SkipWithError("search failed");
        return;
    }
    bare.Search(None, first);
    page.sortKey = dal.SortBy(QStringLiteral("totalBlanceQty"));
    page.isDesc = false;
    page.recordCount = dal.Reorder(page);
    bare.KeepByBalance();
    if (const std::string d = KeptDifferences(dal); !d.empty()) {
        state.SkipWithError(d.c_str());
        return;
    }
    const int far = qMax(1, page.recordCount / 20 / 2);
    page.int_currentPageIndex = far;
    Paired pair(1e3);
    for (auto _ : state) {
        RecordSetPtr rs;
        std::vector<qint64> ids;
        pair.Run(
            state, [&] { rs = dal.GetPage(page); }, [&] { ids = bare.Page(far); });
        if (PageIds(rs) != ids) {
            state.SkipWithError("the pages hold different rows");
            break;
        }
    }
    pair.Report(state);
    state.SetLabel(Label(goods) + ", by balance, page " + std::to_string(far));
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
    runs(benchmark::RegisterBenchmark("BM_StockRebuild", BM_StockRebuild)->Arg(goods), searchRuns);
    searches("BM_StockSearch", BM_StockSearch, searchRuns);
    searches("BM_StockFirstPageAfterSearch", BM_StockFirstPageAfterSearch, pageRuns);
    runs(benchmark::RegisterBenchmark("BM_StockPageByBalance", BM_StockPageByBalance)->Arg(goods), pageRuns);
}

// The smaller store first, then the larger; then the shops.
const bool kRegistered = [] {
    Register(Sizes().fewGoods);
    Register(Sizes().manyGoods);
    benchmark::internal::Benchmark* shop =
        benchmark::RegisterBenchmark("BM_StockShopSearch", BM_StockShopSearch);
    for (const std::int64_t goods : LineStore::ShopSizes())
        for (int filter : {None, Keyword, NonZero})
            shop->Args({goods, filter});
    shop->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Sizes().searchRuns);
    return true;
}();

} // namespace
