// The line detail orders its quantity, weight and pack columns as the
// numbers the figures read as, whatever another tool stored.
#include "ReportFixture.h"

#include "dal_rpt_Reports.h"

namespace
{

class FigureOrderTest : public ReportTest
{
};

} // namespace

// A line of '13.75kg' sorts as 13.75 (as the same report reads it for 金额
// and 小件数量), a full-width '１２．５' as 12.5; an empty text first, 'nan'
// after every number; ties by the line id, in the same direction.
TEST_P(FigureOrderTest, QuantityWeightAndPackOrderAsTheyRead)
{
    const char* figures[] = {"'13.75kg'", "14", "'nan'", "'１２．５'", "2", "''", "1e-7", "14", "'1e3 箱'"};
    // As read: '' blank, 1e-7, 2, 12.5, 13.75, 14 (5), 14 (8), 1000, then 'nan'.
    const QList<int> ascending = {6, 7, 5, 4, 1, 2, 8, 9, 3};
    const QList<int> descending = {3, 9, 8, 2, 1, 4, 5, 7, 6};
    {
        TransactionGuard tx;
        addBill(1, 12, 1, QStringLiteral("2024-05-10"));
        for (int id = 1; id <= 9; ++id)
            addLine(id, 1, 1, 1, 1);
        tx.commit();
    }
    dal_rpt_Report data(BillDetailSetup, dir());
    ReportFill fill;
    fill.conditions.append(m_condition(SearchKey::Account, LinkOp::In, NList(QStringLiteral("12,0"))));
    for (const char* column : {"qty", "weight", "packQty"}) {
        SCOPED_TRACE(column);
        exec(QStringLiteral("UPDATE %1 SET qty = 1, weight = 0, packQty = 1").arg(t().lineTable));
        for (int id = 1; id <= 9; ++id)
            exec(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE id = %4")
                     .arg(t().lineTable, QLatin1String(column), QString::fromUtf8(figures[id - 1]))
                     .arg(id));
        for (const bool desc : {false, true}) {
            m_PageInfor page;
            page.int_PageSize = 50;
            page.sortKey = data.SortBy(QString::fromLatin1(column));
            page.isDesc = desc;
            const m_recordSet r = data.GetListForCondition(fill, {}, page);
            ASSERT_TRUE(r.str_MsgBox.isEmpty()) << r.str_MsgBox.toStdString();
            QList<int> ids;
            for (int i = 0; i < r.recordSet->RecordCount(); ++i)
                ids << r.recordSet->value(i, QStringLiteral("id")).toInt();
            EXPECT_EQ(ids, desc ? descending : ascending) << (desc ? "descending" : "ascending");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Directions, FigureOrderTest,
                         ::testing::Values(BillDirection::In, BillDirection::Out), DirectionName);
