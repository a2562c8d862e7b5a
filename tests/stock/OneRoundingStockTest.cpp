// The stock report writes each figure once from its exact value: default
// units from the exact quotient, balances from the exact sums. Sums whose
// rounded forms are equal leave a balance that is not 0, shown so and kept
// by the zero filter; the live balance is the same figure.
#include "StockFixture.h"

#include "PlainOracle.h"
#include "ReportFunctions.h"
#include "dal_rpt_Reports.h"
#include "sqlHelper.h"

namespace
{

const QString kAcc = QStringLiteral("2,0");

} // namespace

// Inbound and outbound sums that read alike (2.0004 and 2.0003 pieces, 2.0
// default units each, weights of 2.004 and 2.001) leave balances of 0.0001
// pieces, 0.00000833 default units and 0.003 weight (2.0 and 2.0 each);
// the zero filter keeps the goods items whose pieces balance is not 0.
TEST_F(StockTest, BalancesAreWorkedFromTheExactSums)
{
    addGoods(1, QStringLiteral("B1"), QStringLiteral("一"), 12);
    addGoods(2, QStringLiteral("B2"), QStringLiteral("二"), 12);
    addGoods(3, QStringLiteral("B3"), QStringLiteral("三"), 1);
    // B1: pieces in 24.0006 (2.00005 boxes), out 24.0005 (2.0000417 boxes).
    addBill(QStringLiteral("rk"), 1, 2, true, {{1, 24.0006, 1, 0}, {2, 1, 1, 2.004}, {3, 2.0004, 1, 0}});
    addBill(QStringLiteral("ck"), 2, 2, true, {{1, 24.0005, 1, 0}, {2, 1, 1, 2.001}, {3, 2.0003, 1, 0}});
    dal_rpt_stock stock;
    const m_conditions nonZero{m_condition(SearchKey::Balance, LinkOp::Ne, 0)};
    m_PageInfor page = Page(stock.SortBy(QStringLiteral("goodsCode")), false);
    const m_recordSet r = stock.GetListForCondition(nonZero, kAcc, page);
    ASSERT_TRUE(r.str_MsgBox.isEmpty()) << r.str_MsgBox.toStdString();
    QStringList codes;
    for (int i = 0; i < r.recordSet->RecordCount(); ++i)
        codes << r.recordSet->text(i, QStringLiteral("goodsCode"));
    // B2 balances no pieces (its weights differ only).
    EXPECT_EQ(codes, QStringList({"B1", "B3"}));

    ASSERT_TRUE(search(stock, kAcc).isResult);
    const struct {
        int goods;
        QStringList totals; // in: pieces, units, weight; out: the same; balances
    } cases[] = {
        {1,
         {"24.001", "2.0", "0", "24.001", "2.0", "0", "0.0001",
          QString::fromStdString(QuotientOracle(1, 120000)), "0"}},
        {2, {"1.0", "0.083", "2.0", "1.0", "0.083", "2.0", "0", "0", "0.003"}},
        {3, {"2.0", "2.0", "0", "2.0", "2.0", "0", "0.0001", "0.0001", "0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.goods);
        EXPECT_EQ(totals(c.goods), c.totals);
        const std::optional<Decimal> live = stock.GetLiveStock(kAcc, c.goods);
        ASSERT_TRUE(live);
        EXPECT_EQ(live->toString(), c.totals.at(6));
    }
}

// The stock report's default units of quotients in [0.0004995, 0.0005) and
// just around them, in and out and as a balance, each the exact quotient
// rounded once; the report orders them by the figures it shows.
TEST_F(StockTest, DefaultUnitsAreRoundedOnceFromTheExactQuotient)
{
    const struct {
        const char* code;
        unsigned long long pack;
    } goods[] = {{"U2001", 2001}, {"U2002", 2002}, {"U2003", 2003}, {"U2000", 2000}, {"U1999", 1999}};
    int id = 0;
    for (const auto& g : goods) {
        ++id;
        addGoods(id, QLatin1String(g.code), QStringLiteral("品") + QString::number(id), double(g.pack));
        // In 2 pieces, out 1: each figure a quotient of one or two pieces.
        addBill(QStringLiteral("rk"), 10 + id, 2, true, {{id, 2, 1, 0}});
        addBill(QStringLiteral("ck"), 20 + id, 2, true, {{id, 1, 1, 0}});
    }
    dal_rpt_stock stock;
    m_PageInfor page = Page(stock.SortBy(QStringLiteral("totalExportDefaultQty")), false);
    const m_recordSet r = stock.GetListForCondition({}, kAcc, page);
    ASSERT_TRUE(r.str_MsgBox.isEmpty()) << r.str_MsgBox.toStdString();
    ASSERT_TRUE(search(stock, kAcc).isResult);
    const auto shown = [](unsigned long long pieces, unsigned long long pack) {
        std::string q = QuotientOracle(pieces, pack);
        return QString::fromStdString(q.find('.') == std::string::npos ? q + ".0" : q);
    };
    id = 0;
    for (const auto& g : goods) {
        ++id;
        SCOPED_TRACE(g.code);
        const QStringList t = totals(id);
        ASSERT_EQ(t.size(), 9);
        EXPECT_EQ(t.at(1), shown(2, g.pack));
        EXPECT_EQ(t.at(4), shown(1, g.pack));
        EXPECT_EQ(t.at(7), QString::fromStdString(QuotientOracle(1, g.pack)));
    }
    EXPECT_EQ(totals(1).at(4), QStringLiteral("0.0005"));
    EXPECT_EQ(totals(3).at(4), QStringLiteral("0.000499"));
    EXPECT_EQ(totals(4).at(4), QStringLiteral("0.001"));
    // Ascending by the outbound default units: 0.000499 < 0.0005 (two,
    // by the goods item) < 0.001 (two).
    QStringList codes;
    for (int i = 0; i < r.recordSet->RecordCount(); ++i)
        codes << r.recordSet->text(i, QStringLiteral("goodsCode"));
    EXPECT_EQ(codes, QStringList({"U2003", "U2001", "U2002", "U2000", "U1999"}));
}
