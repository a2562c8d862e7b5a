// Figures another tool stored in the goods items and their lines: the stock
// report and the goods sums order the limits as the numbers they read as, and
// the zero filter keeps every balance that is not 0, however small.
#include "StockFixture.h"

#include "ReportFunctions.h"
#include "ReportSetup.h"
#include "dal_rpt_Reports.h"
#include "sqlHelper.h"

namespace
{
const QString kAcc = QStringLiteral("2,0");

QStringList Codes(const RecordSetPtr& rs)
{
    QStringList out;
    for (int r = 0; rs && r < rs->RecordCount(); ++r)
        out << rs->text(r, QStringLiteral("goodsCode"));
    return out;
}

} // namespace

// 上限 and 下限 as another tool stored them: numbers, a text with its unit,
// a full-width text, an empty text and 'nan'. Both reports order them as
// they read (blank first, then 3 < 4 < 12.5 < 13.75 < 1e15, then 'nan'), ties
// by the goods item, and the other way round descending.
TEST_F(StockTest, LimitsOrderAsTheNumbersTheyReadAs)
{
    const struct {
        const char* code;
        const char* limit; // an SQL literal
    } goods[] = {{"L1", "'nan'"},      {"L2", "1e15"}, {"L3", "'13.75kg'"}, {"L4", "4"},
                 {"L5", "'１２．５'"}, {"L6", "3"},    {"L7", "''"},        {"L8", "4"}};
    int id = 0;
    for (const auto& g : goods) {
        ++id;
        addGoods(id, QString::fromLatin1(g.code), QStringLiteral("品") + QString::number(id), 1);
        exec(QStringLiteral("update tb_goods_head set upqty = %1, downqty = %1 where id = %2")
                 .arg(QString::fromUtf8(g.limit))
                 .arg(id));
    }
    addBill(QStringLiteral("rk"), 1, 2, true, {{1, 1, 1, 0}});
    const QStringList ascending = {"L7", "L6", "L4", "L8", "L5", "L3", "L2", "L1"};
    const QStringList descending = {"L1", "L2", "L3", "L5", "L8", "L4", "L6", "L7"};
    for (const char* column : {"upqty", "downqty"}) {
        SCOPED_TRACE(column);
        dal_rpt_stock stock;
        m_PageInfor page = Page(stock.SortBy(QString::fromLatin1(column)), false);
        const m_recordSet r = stock.GetListForCondition({}, kAcc, page);
        ASSERT_TRUE(r.str_MsgBox.isEmpty()) << r.str_MsgBox.toStdString();
        EXPECT_EQ(Codes(r.recordSet), ascending);
        page.isDesc = true;
        EXPECT_EQ(Codes(stock.GetPage(page)), descending);

        dal_rpt_Report sums(GoodsSumSetup, BillDirection::In);
        ReportFill fill;
        fill.accountList = kAcc;
        page = Page(sums.SortBy(QString::fromLatin1(column)), false);
        const m_recordSet s = sums.GetListForCondition(fill, {}, page);
        ASSERT_TRUE(s.str_MsgBox.isEmpty()) << s.str_MsgBox.toStdString();
        EXPECT_EQ(Codes(s.recordSet), ascending);
        page.isDesc = true;
        EXPECT_EQ(Codes(sums.GetPage(page)), descending);
    }
}

// Balances far below what a REAL holds (1e-200 × 1e-200 pieces is 1e-400,
// 1e-170 × 1e-170 is 1e-340) are not 0: with "include zero" unticked the
// stock report and the goods sums keep them, as their grids show them.
TEST_F(StockTest, TheZeroFilterKeepsTinyBalances)
{
    addGoods(1, QStringLiteral("T1"), QStringLiteral("一"), 1);
    addGoods(2, QStringLiteral("T2"), QStringLiteral("二"), 1);
    addGoods(3, QStringLiteral("T3"), QStringLiteral("三"), 1);
    addGoods(4, QStringLiteral("T4"), QStringLiteral("四"), 1);
    addBill(QStringLiteral("rk"), 1, 2, true, {{1, 1e-200, 1e-200, 0}, {2, 1e-170, 1e-170, 0}, {3, 1, 2, 0}});
    // T4: in and out alike, a balance of 0.
    addBill(QStringLiteral("rk"), 2, 2, true, {{4, 1e-200, 1e-200, 0}});
    addBill(QStringLiteral("ck"), 3, 2, true, {{4, 1e-200, 1e-200, 0}});
    const m_conditions nonZero{m_condition(SearchKey::Balance, LinkOp::Ne, 0)};

    dal_rpt_stock stock;
    m_PageInfor page = Page(stock.SortBy(QStringLiteral("goodsCode")), false);
    const m_recordSet r = stock.GetListForCondition(nonZero, kAcc, page);
    ASSERT_TRUE(r.str_MsgBox.isEmpty()) << r.str_MsgBox.toStdString();
    EXPECT_EQ(Codes(r.recordSet), QStringList({"T1", "T2", "T3"}));
    ASSERT_EQ(r.recordSet->RecordCount(), 3);
    EXPECT_EQ(r.recordSet->text(0, QStringLiteral("totalBlanceQty")),
              QStringLiteral("0.") + QString(399, QLatin1Char('0')) + QLatin1Char('1'));

    dal_rpt_Report sums(GoodsSumSetup, BillDirection::In);
    ReportFill fill;
    fill.accountList = kAcc;
    page = Page(sums.SortBy(QStringLiteral("goodsCode")), false);
    const m_recordSet s = sums.GetListForCondition(fill, nonZero, page);
    ASSERT_TRUE(s.str_MsgBox.isEmpty()) << s.str_MsgBox.toStdString();
    EXPECT_EQ(Codes(s.recordSet), QStringList({"T1", "T2", "T3", "T4"}));
}
