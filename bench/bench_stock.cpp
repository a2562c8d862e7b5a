// The stock report on the line store (LineStore: 1,600,000 lines of both
// directions, a quarter unaudited and a tenth of the outbound bills of a tag
// not listed, which the sums pass over; 20,000 and then 500,000 goods
// items). Its search takes the balance of every goods item from every
// audited line of the listed tags, keeps its rows in their order and reads
// the first page. Each measure beside a bare twin on SQLite's C API,
// interleaved (Paired.h), each statement prepared once on the same
// connection and file, the figures exact (the twin's own sums over scaled
// integers, BareExact.h) in the program's forms:
//   - the search beside a twin doing the same whole work: the balances of
//     the goods items with counted lines written, the kept keys, the first
//     page; every run compares the count, the page and every kept row cell
//     by cell;
//   - the search beside the least a search can do: one exact aggregate of
//     the audited lines and a first page through the goods code index, its
//     balances from that aggregate; every run compares the page's goods and
//     their balances;
//   - the rebuild of the whole work table, pages after a search, a page
//     ordered by the balance.
// The search beside the twin of the same work also runs on a shop's store
// (LineStore::OpenShop: 20,000, 100,000 and 500,000 goods, the lines spread
// over all of them), noting each side's peak memory growth.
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
    BenchData::Kept(stores[goods], QStringLiteral("stock-check-%1-goods-v1").arg(goods),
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
// the plain differences of the rounded sums.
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
           QStringLiteral(", bare_text(bare_round(inPieces, 6, 3) - bare_round(outPieces, 6, 3), 3, 3, 0)"
                          ", bare_text(") +
           units(QStringLiteral("inPieces")) + QStringLiteral(" - ") + units(QStringLiteral("outPieces")) +
           QStringLiteral(
               ", 3, 3, 0), bare_text(bare_round(inWeight, 6, 2) - bare_round(outWeight, 6, 2), 2, "
               "2, 0)");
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

// The least a search can do: one exact aggregate of the audited lines of
// both directions, kept per goods item in the program's memory, and the
// first page of 20 through the goods code index (the balance filter reads
// the aggregate), each row with its pieces balance written from the
// aggregate.
class BareMeasure
{
  public:
    struct Row {
        qint64 goodsId;
        std::string balance;
        bool operator==(const Row&) const = default;
    };

    BareMeasure()
    {
        RegisterBareExact(BareStatement::Handle());
        for (int d = 0; d < 2; ++d)
            m_sums[d] = prepare(BarePerGoods(d == 0 ? "rk" : "ck"));
        const QString page = QStringLiteral(
            "SELECT b.id FROM tb_goods_head AS b CROSS JOIN tb_goods_detail AS a ON a.headId = b.id AND "
            "a.isDefault = 1%1 ORDER BY b.goodsCode DESC, b.id DESC");
        m_page[None] = prepare(page.arg(QString()) + QStringLiteral(" LIMIT 20"));
        m_page[Keyword] = prepare(page.arg(kBareKeyword) + QStringLiteral(" LIMIT 20"));
        m_page[NonZero] = prepare(page.arg(QString()));
    }
    ~BareMeasure()
    {
        for (sqlite3_stmt* s : m_sums)
            sqlite3_finalize(s);
        for (sqlite3_stmt* s : m_page)
            sqlite3_finalize(s);
    }
    BareMeasure(const BareMeasure&) = delete;
    BareMeasure& operator=(const BareMeasure&) = delete;

    std::vector<Row> Search(Filter filter)
    {
        m_pieces.clear();
        for (int d = 0; d < 2; ++d) {
            sqlite3_stmt* s = m_sums[d];
            while (sqlite3_step(s) == SQLITE_ROW) {
                const qint64 pieces =
                    sqlite3_column_type(s, 1) == SQLITE_NULL ? 0 : sqlite3_column_int64(s, 1);
                // Rounded half away from zero to 10^-3, as each sum is.
                const qint64 rounded = (pieces >= 0 ? pieces + 500 : pieces - 500) / 1000;
                m_pieces[sqlite3_column_int64(s, 0)] += d == 0 ? rounded : -rounded;
            }
            sqlite3_reset(s);
        }
        std::vector<Row> rows;
        sqlite3_stmt* s = m_page[filter];
        while (rows.size() < 20 && sqlite3_step(s) == SQLITE_ROW) {
            const qint64 id = sqlite3_column_int64(s, 0);
            const auto it = m_pieces.find(id);
            const qint64 balance = it == m_pieces.end() ? 0 : it->second;
            if (filter == NonZero && balance == 0)
                continue;
            rows.push_back({id, plain(balance)});
        }
        sqlite3_reset(s);
        return rows;
    }

  private:
    static sqlite3_stmt* prepare(const QString& sql)
    {
        sqlite3_stmt* s = nullptr;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(BareStatement::Handle(), text.constData(), int(text.size()), &s, nullptr) !=
            SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(BareStatement::Handle()));
        return s;
    }
    // A count of 10^-3 in plain form ("-12.5", "90", "0").
    static std::string plain(qint64 thousandths)
    {
        const bool negative = thousandths < 0;
        const unsigned long long m = negative ? 0ULL - (unsigned long long)thousandths : thousandths;
        std::string text = std::to_string(m / 1000);
        if (const unsigned long long f = m % 1000; f != 0) {
            std::string frac = std::to_string(1000 + f).substr(1);
            frac.erase(frac.find_last_not_of('0') + 1);
            text += "." + frac;
        }
        return negative ? "-" + text : text;
    }

    sqlite3_stmt* m_sums[2] = {};
    sqlite3_stmt* m_page[3] = {};
    std::unordered_map<qint64, qint64> m_pieces;
};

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
// 20) beside the twin of the same work.
void StockSearchBeside(benchmark::State& state, int goods, Filter filter)
{
    dal_rpt_stock dal;
    BareStock bare;
    const m_conditions conds = Conditions(filter);
    Paired pair(1e3);
    int rows = 0;
    for (auto _ : state) {
        m_recordSet result;
        std::vector<qint64> bareIds;
        qint64 bareCount = 0;
        pair.RunMeasured(
            state,
            [&] {
                m_PageInfor page = FirstPage(dal);
                result = dal.GetListForCondition(conds, kAccounts, page);
            },
            [&] { bareCount = bare.Search(filter, bareIds); });
        if (!result.str_MsgBox.isEmpty()) {
            state.SkipWithError(result.str_MsgBox.toUtf8().constData());
            break;
        }
        if (result.recordCount != bareCount || PageIds(result.recordSet) != bareIds) {
            state.SkipWithError("the searches found different rows");
            break;
        }
        if (const std::string d = KeptDifferences(dal); !d.empty()) {
            state.SkipWithError(d.c_str());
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
    StockSearchBeside(state, goods, None);
}

// The search beside the least a search can do (BareMeasure): the page's
// goods items and their pieces balances compared.
void BM_StockSearchAtAggregate(benchmark::State& state)
{
    const int goods = int(state.range(0));
    const Filter filter = Filter(state.range(1));
    OpenStore(goods);
    dal_rpt_stock dal;
    BareMeasure bare;
    const m_conditions conds = Conditions(filter);
    Paired pair(1e3);
    for (auto _ : state) {
        m_recordSet result;
        std::vector<BareMeasure::Row> bareRows;
        pair.Run(
            state,
            [&] {
                m_PageInfor page = FirstPage(dal);
                result = dal.GetListForCondition(conds, kAccounts, page);
            },
            [&] { bareRows = bare.Search(filter); });
        if (!result.str_MsgBox.isEmpty()) {
            state.SkipWithError(result.str_MsgBox.toUtf8().constData());
            break;
        }
        std::vector<BareMeasure::Row> ours;
        for (int r = 0; result.recordSet && r < result.recordSet->RecordCount(); ++r)
            ours.push_back({result.recordSet->integer(r, QStringLiteral("id")),
                            result.recordSet->text(r, QStringLiteral("totalBlanceQty")).toStdString()});
        if (BareExactErrors() > 0 || ours != bareRows) {
            state.SkipWithError("the first pages differ");
            break;
        }
    }
    pair.Report(state);
    state.SetLabel(Label(goods, filter));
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
    searches("BM_StockSearchAtAggregate", BM_StockSearchAtAggregate, searchRuns);
    searches("BM_StockFirstPageAfterSearch", BM_StockFirstPageAfterSearch, pageRuns);
    runs(benchmark::RegisterBenchmark("BM_StockPageByBalance", BM_StockPageByBalance)->Arg(goods), pageRuns);
}

// The smaller store first, then the larger; then the shops.
const bool kRegistered = [] {
    Register(Sizes().fewGoods);
    Register(Sizes().manyGoods);
    LineStore::ShopArgs(benchmark::RegisterBenchmark("BM_StockShopSearch", BM_StockShopSearch)
                            ->Iterations(Sizes().searchRuns));
    return true;
}();

} // namespace
