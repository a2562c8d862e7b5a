// The stock search, the live balance and the goods sums read their lines
// through the counted heads and write their figures with the report
// formatter. Here they are held against reference statements that read the
// bill tables directly, written out below with the number functions they
// call, on a seeded database of many goods items and bills: every row and
// every text must be the same.
#include "StockFixture.h"

#include "Numbers.h"
#include "ReportSetup.h"
#include "dal_rpt_Reports.h"
#include "sqlHelper.h"

#include <QSqlDriver>
#include <random>
#include <sqlite3.h>

namespace
{

// ---- the reference number functions of the stock figures ----

void referenceStockSum(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // A NULL sum, which comes from a goods item with no audited lines in that direction after the
    // LEFT JOIN, is written as "0".
    QByteArray text("0");
    if (sqlite3_value_type(argv[0]) != SQLITE_NULL) {
        // Places are clamped to 0..3. Only 3 or more selects the three-decimal pattern; 0, 1 and 2
        // all use the two-decimal one.
        const int places = qBound(0, sqlite3_value_int(argv[1]), 3);
        const QString t = FormatNumber(sqlite3_value_double(argv[0]),
                                       places >= 3 ? QStringLiteral("#0.0##") : QStringLiteral("#0.0#"));
        // Any text that reads back as 0 is replaced by plain "0", so every zero figure has one
        // spelling. An example is a value too small to show at the chosen places.
        text = ReadNumber(t) == 0.0 ? QByteArray("0") : t.toLatin1();
    }
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because text is freed when the function
    // returns.
    sqlite3_result_text(ctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

// A balance as the stock report works it: the exact difference of the two
// sums (each a multiple of 0.0001, read off its double), divided by the
// default unit's pieces when they are given (0 pieces: 0), rounded once to
// places; one that is not 0 but reads 0 there is written whole.
void referenceStockBalance(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // A NULL sum means the goods item has no lines on that side, so it counts as 0.
    const auto sum = [&](int i) {
        return sqlite3_value_type(argv[i]) == SQLITE_NULL ? 0.0 : sqlite3_value_double(argv[i]);
    };
    const int places = qBound(0, sqlite3_value_int(argv[2]), 3);
    // The difference is rounded to 8 places to drop double noise before the single rounding to
    // places. If the conversion fails, it falls back to a default Decimal.
    Decimal balance = Decimal::FromDouble(sum(0) - sum(1)).value_or(Decimal()).rounded(8);
    // Only the 4-argument registration passes the default unit's pieces as argv[3].
    if (argc > 3) {
        const Decimal pack = Decimal::FromDouble(sqlite3_value_double(argv[3])).value_or(Decimal());
        // The balance in pieces is divided by the pack to give units. For example, in 30, out 12
        // and pack 6 give 18 / 6 = 3.
        balance = pack.isZero() ? Decimal() : *Decimal::Divide(balance, pack, places);
    }
    const Decimal rounded = balance.rounded(places);
    // A balance that rounds to zero is written unrounded. For example, 0.004 at 2 places reads
    // 0.00, so "0.004" is written. A true zero is written as is.
    const std::string text = (rounded.isZero() ? balance : rounded).toStdString();
    sqlite3_result_text(ctx, text.data(), int(text.size()), SQLITE_TRANSIENT);
}

void registerReferenceFunctions()
{
    // The functions go onto the same SQLite connection that the report and reference queries run
    // on, so that connection must already be open.
    sqlite3* db = *static_cast<sqlite3* const*>(SharedConn().driver()->handle().constData());
    ASSERT_EQ(sqlite3_create_function_v2(db, "ref_stock_sum", 2, SQLITE_UTF8, nullptr, referenceStockSum,
                                         nullptr, nullptr, nullptr),
              SQLITE_OK);
    // The same C function is registered for 3 and 4 arguments; argc tells the two uses apart.
    for (int args : {3, 4})
        ASSERT_EQ(sqlite3_create_function_v2(db, "ref_stock_balance", args, SQLITE_UTF8, nullptr,
                                             referenceStockBalance, nullptr, nullptr, nullptr),
                  SQLITE_OK);
}

// ---- the reference statements ----

QString referenceDirectionSums(const QString& name, const QString& dir, const QString& acc)
{
    // This builds a named CTE of per-goods sums over audited bills (ispass = 1) of the listed
    // accounts. dir selects the tb_rk_ or tb_ck_ table pair. Pieces are qty × packQty and weight
    // is qty × weight; acc is pasted in as raw SQL.
    return QStringLiteral("%1 AS MATERIALIZED (SELECT d.goodsId, SUM(d.qty * d.packQty) AS pieces,"
                          " SUM(d.qty * d.weight) AS weight"
                          " FROM tb_%2_detail AS d JOIN tb_%2_head AS h ON h.id = d.headId"
                          " WHERE h.ispass = 1 AND h.accountId IN (%3)"
                          " GROUP BY d.goodsId)")
        .arg(name, dir, acc);
}

QString referenceStockRows(const QString& acc)
{
    // This converts pieces into default units, giving 0 when the unit's packQty is 0.
    const auto units = [](const QString& pieces) {
        return QStringLiteral("CASE WHEN a.packQty = 0 THEN 0 ELSE %1 / a.packQty END").arg(pieces);
    };
    // The i and o CTEs hold the in and out sums. s has one row per default unit, so a goods item
    // with two default units gives two rows and needs ordering by id, unit. The three balances are
    // pieces, default units and weight.
    return QStringLiteral("WITH ") + referenceDirectionSums(QStringLiteral("i"), QStringLiteral("rk"), acc) +
           QStringLiteral(", ") + referenceDirectionSums(QStringLiteral("o"), QStringLiteral("ck"), acc) +
           QStringLiteral(
               ", s AS MATERIALIZED (SELECT b.id, b.goodsTypeId,"
               " COALESCE((SELECT uname FROM tb_dictionary WHERE id = b.goodsTypeId), '') AS goodsTypeName,"
               " b.goodsCode, b.goodsName, b.goodsDesc, b.pinyin, b.upqty, b.downqty, b.status,"
               " a.isDefault, a.unit,"
               " ref_stock_sum(i.pieces, 3) AS inQty, ref_stock_sum(%1, 3) AS inDefault,"
               " ref_stock_sum(i.weight, 2) AS inWeight,"
               " ref_stock_sum(o.pieces, 3) AS outQty, ref_stock_sum(%2, 3) AS outDefault,"
               " ref_stock_sum(o.weight, 2) AS outWeight, i.pieces AS inPieces, o.pieces AS outPieces,"
               " i.weight AS inSum, o.weight AS outSum, a.packQty AS pack"
               " FROM tb_goods_detail AS a JOIN tb_goods_head AS b ON b.id = a.headId"
               " LEFT JOIN i ON i.goodsId = b.id LEFT JOIN o ON o.goodsId = b.id"
               " WHERE a.isDefault = 1) "
               "SELECT id, goodsTypeId, goodsTypeName, goodsCode, goodsName, goodsDesc, pinyin, upqty,"
               " downqty, status, isDefault, unit, inQty, inDefault, inWeight, outQty, outDefault,"
               " outWeight, ref_stock_balance(inPieces, outPieces, 3),"
               " ref_stock_balance(inPieces, outPieces, 3, pack), ref_stock_balance(inSum, outSum, 2) FROM s")
               .arg(units(QStringLiteral("i.pieces")), units(QStringLiteral("o.pieces")));
}

QString referenceLivePieces(const QString& acc)
{
    // Correlated subqueries sum one goods item's pieces per direction. LIMIT 1 keeps an item with
    // two default units to one row. An item with no default-unit row gives no row at all.
    return QStringLiteral(
               "SELECT (SELECT SUM(d.qty * d.packQty) FROM tb_rk_detail AS d JOIN tb_rk_head AS h ON h.id = "
               "d.headId WHERE d.goodsId = b.id AND h.ispass = 1 AND h.accountId IN (%1)) AS inQty,"
               " (SELECT SUM(d.qty * d.packQty) FROM tb_ck_detail AS d JOIN tb_ck_head AS h ON h.id = "
               "d.headId WHERE d.goodsId = b.id AND h.ispass = 1 AND h.accountId IN (%1)) AS outQty"
               " FROM tb_goods_detail AS a JOIN tb_goods_head AS b ON b.id = a.headId"
               " WHERE a.isDefault = 1 AND b.id = @goodsId LIMIT 1")
        .arg(acc);
}

QString referenceGoodsSums(const BillSetup& t, const QString& acc, const QString& headWhere)
{
    // h holds the audited heads of one bill table. headWhere is appended inside h's WHERE before
    // the closing parenthesis, so it must be empty or start with " and".
    return QStringLiteral("WITH h AS MATERIALIZED (SELECT a.id FROM %1 AS a "
                          "WHERE a.ispass = 1 AND a.accountId IN (%2)")
               .arg(t.headTable, acc) +
           headWhere +
           QStringLiteral("), c AS MATERIALIZED (SELECT d.goodsId, SUM(d.qty * d.packQty) AS q, "
                          "SUM(d.qty * d.weight) AS w FROM h CROSS JOIN %1 AS d ON d.headId = h.id "
                          "GROUP BY d.goodsId), ")
               .arg(t.lineTable) +
           QStringLiteral(
               "u AS MATERIALIZED (SELECT headId, MIN(id) AS unitId, COUNT(*) AS n "
               "FROM tb_goods_detail WHERE isDefault = 1 GROUP BY headId) "
               "SELECT b.id, b.goodsTypeId, (SELECT uname FROM tb_dictionary WHERE id = "
               "b.goodsTypeId), b.goodsCode, b.goodsName, b.goodsDesc, b.pinyin, b.upqty, b.downqty, "
               "b.status, 1, a.unit, rpt_num(COALESCE(c.q, 0), '#0.0##', '0'), "
               "CASE WHEN u.n = 1 AND a.packQty > 0 "
               "THEN rpt_num(CAST(COALESCE(c.q, 0) AS REAL) / a.packQty, '#0.0##', '0') END, "
               "rpt_num(COALESCE(c.w, 0), '#0.0#', '0') "
               "FROM u JOIN tb_goods_detail AS a ON a.id = u.unitId "
               "JOIN tb_goods_head AS b ON b.id = u.headId "
               "LEFT JOIN c ON c.goodsId = b.id ORDER BY b.id");
}

// Every row of a query as texts (Null as "<null>"), in its order.
QStringList rowsOf(const QString& sql, const ParamMap& params = {})
{
    // A null record set gives an empty list.
    const RecordSetPtr rs = ExecuteSql(sql, params);
    QStringList rows;
    for (int r = 0; rs && r < rs->RecordCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < rs->fieldCount(); ++c) {
            const QVariant v = rs->value(r, c);
            cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        }
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

// Goods items of every kind (one default unit, a default unit of 0 pieces, two
// default units, none) and bills of both directions over three account tags,
// audited or not, with whole and part quantities.
class StockSameRowsTest : public StockTest
{
  protected:
    void SetUp() override
    {
        StockTest::SetUp();
        // A fixed seed makes the random bills the same on every run.
        std::mt19937 rng(20240520);
        std::uniform_int_distribution<int> pick(0, 99);
        // All inserts go in one transaction, committed before the functions are registered.
        exec(QStringLiteral("BEGIN"));
        // Lines of items that are not stored, as a file of the layout before
        // the declared references may hold.
        exec(QStringLiteral("drop trigger tr_rk_detail_refs_insert"));
        // With both triggers gone, bill lines may name goods 61–64, which are never stored.
        exec(QStringLiteral("drop trigger tr_ck_detail_refs_insert"));
        for (int g = 1; g <= 60; ++g) {
            const int kind = g % 10;
            // Kind 3 gets 0 pieces, kind 5 gets −6, and the rest get 1 + (g % 4) × 6. For example,
            // g = 2 gives 13 and g = 4 gives 1.
            const double pack = kind == 3 ? 0 : (kind == 5 ? -6 : 1 + g % 4 * 6);
            // Every seventh item gets the second type name. The last argument is false only for
            // kind 7.
            addGoods(g, QStringLiteral("C%1").arg(g, 3, 10, QLatin1Char('0')), QStringLiteral("货%1").arg(g),
                     pack, g % 7 ? QStringLiteral("饮料") : QStringLiteral("零食"), kind != 7);
            // The extra default unit has id g × 10 + 2 and 48 pieces.
            if (kind == 9) // a second default unit
                exec(QStringLiteral("insert into tb_goods_detail(id,headId,isDefault,unit,packQty,weight)"
                                    " values(%1,%2,1,'托',48,30)")
                         .arg(g * 10 + 2)
                         .arg(g));
        }
        // Only the last searched account list includes 9.
        const int accounts[] = {2, 5, 9};
        int bill = 0;
        for (const QString& dir : {QStringLiteral("rk"), QStringLiteral("ck")}) {
            // There are 120 bills per direction, numbered on from 1. The ck bills therefore take
            // ids 121–240.
            for (int b = 0; b < 120; ++b) {
                QList<Line> lines;
                const int n = 1 + pick(rng) % 8;
                for (int k = 0; k < n; ++k) {
                    // Picks above 60 name goods that are not stored.
                    const int goods = 1 + pick(rng) % 64; // now and then an item that is not listed
                    // About 40% of lines are boxes of 6 pieces at 2.35 weight; the others are
                    // single pieces at 0.4.
                    const bool box = pick(rng) < 40;
                    double qty = 1 + pick(rng) % 30;
                    // About 15% of quantities get a fraction from 0.01 to 0.99.
                    if (pick(rng) < 15)
                        qty += (1 + pick(rng) % 99) / 100.0;
                    lines.append({goods, qty, box ? 6.0 : 1.0, box ? 2.35 : 0.4});
                }
                // About 80% of bills are audited.
                addBill(dir, ++bill, accounts[pick(rng) % 3], pick(rng) < 80, lines);
            }
        }
        for (const char* head : {"tb_rk_head", "tb_ck_head"})
            exec(QStringLiteral("update %1 set createTime = '2024-0' || (1 + id % 5) || '-1' || (id % 10) "
                                "|| ' 10:00:00'")
                     .arg(QLatin1String(head)));
        exec(QStringLiteral("COMMIT"));
        // rpt_num, which referenceGoodsSums calls, comes from RegisterReportFunctions.
        RegisterReportFunctions();
        registerReferenceFunctions();
    }
};

TEST_F(StockSameRowsTest, SearchAndLiveBalanceGiveTheReferenceFigures)
{
    dal_rpt_stock dal;
    for (const QString& acc :
         {QStringLiteral("2,0"), QStringLiteral("2,5,0"), QStringLiteral("0"), QStringLiteral("2,5,9,0")}) {
        ASSERT_TRUE(search(dal, acc).isResult);
        dal.GetKeptRows(false); // the kept keys written for the rows read below
        // The rows are read back through the kept keys, cross-joined with the work table's _keys
        // table, and ordered like the reference.
        const QStringList now = rowsOf(QStringLiteral("select ") + dal_rpt_stock::Columns().join(',') +
                                       QStringLiteral(" from (") +
                                       dal.setup().keptRows(dal.setup().workTable + QStringLiteral("_keys"),
                                                            QStringLiteral("CROSS JOIN")) +
                                       QStringLiteral(") order by id, unit"));
        const QStringList expected = rowsOf(QStringLiteral("select * from (") + referenceStockRows(acc) +
                                            QStringLiteral(") order by id, unit"));
        // This guards against passing by comparing two empty or tiny lists.
        ASSERT_GT(expected.size(), 50) << acc.toStdString();
        EXPECT_EQ(now, expected) << acc.toStdString();

        // The loop runs to 64 so that unstored goods are checked too. For those, both sides must
        // report no value.
        for (int g = 1; g <= 64; ++g) {
            const QStringList pieces =
                rowsOf(referenceLivePieces(acc), ParamMap{{QStringLiteral("@goodsId"), g}});
            const std::optional<double> live = LiveQty(dal, acc, g);
            ASSERT_EQ(live.has_value(), !pieces.isEmpty()) << g;
            if (!live)
                continue;
            const QStringList inOut = pieces.first().split('|');
            // NULL reads as an empty string. Each side is rounded to 3 places and then the
            // difference is rounded again. For example, 12.345 − 2.1 gives 10.245.
            const double in = RoundHalfAway(ReadNumber(inOut.at(0) == "<null>" ? QString() : inOut.at(0)), 3);
            const double out =
                RoundHalfAway(ReadNumber(inOut.at(1) == "<null>" ? QString() : inOut.at(1)), 3);
            EXPECT_EQ(*live, RoundHalfAway(in - out, 3)) << g;
        }
    }
}

TEST_F(StockSameRowsTest, GoodsSumsGiveTheReferenceRows)
{
    for (const BillDirection dir : {BillDirection::In, BillDirection::Out}) {
        const BillSetup& t = BillSetup::Of(dir);
        std::unique_ptr<dal_rpt_Report> dal;
        if (dir == BillDirection::In)
            dal = std::make_unique<dal_rpt_rkSum>();
        else
            dal = std::make_unique<dal_rpt_ckSum>();
        // Each direction is checked over all bills and over March only.
        for (const bool month : {false, true}) {
            ReportFill fill;
            fill.accountList = QStringLiteral("2,5,0");
            QString headWhere;
            if (month) {
                fill.conditions.append(
                    m_condition(SearchKey::CreateTime, LinkOp::Ge, QStringLiteral("2024-03-01")));
                fill.conditions.append(
                    m_condition(SearchKey::CreateTime, LinkOp::Lt, QStringLiteral("2024-04-01")));
                // The SQL mirrors the two date conditions as text comparisons. For example,
                // '2024-03-17 10:00:00' falls between '2024-03-01' and '2024-04-01'.
                headWhere =
                    QStringLiteral(" and (a.createTime >= '2024-03-01') and (a.createTime < '2024-04-01')");
            }
            // insert_temp fills the work table that is read back below.
            ASSERT_TRUE(dal->insert_temp(fill).isResult);
            const QStringList now =
                rowsOf(QStringLiteral("select ") + dal->setup().fullColumns + QStringLiteral(" from ") +
                       dal->setup().workTable + QStringLiteral(" order by id"));
            const QStringList expected = rowsOf(referenceGoodsSums(t, fill.accountList, headWhere));
            ASSERT_GT(expected.size(), 50);
            EXPECT_EQ(now, expected) << t.numberKind.toStdString() << month;
        }
    }
}
