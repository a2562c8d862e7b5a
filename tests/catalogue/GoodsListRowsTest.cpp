// The goods list over a catalogue of thousands: it shows every item without
// holding a cell of its own for the rows (each row reads its cells from the
// compact result until the window writes to it), whatever the clerk does.

#include "GoodsListRows.h"
#include "Decimal.h"
#include "FlexGridModel.h"
#include "GoodsWindowFixture.h"

#include <QHeaderView>

using namespace ui;

namespace
{

TEST(GoodsListFigures, APlainFigureIsShownAsStoredAndEveryOtherIsRead)
{
    // Ordinary figures mixed with edge forms: a 24-digit integer, a sign, leading or trailing
    // zeros or spaces, an exponent, empty text, a lone sign and two points.
    const char* const texts[] = {"0",   "12",  "-5",    "12.5", "-0.5", "0.00001", "123456789012345678901234",
                                 "-0",  "012", "12.50", "12.",  ".5",   "+5",      "1e+05",
                                 " 12", "12 ", "abc",   "",     "-",    "1.2.3",   "0.0"};
    for (const char* text : texts) {
        const std::optional<Decimal> figure = Decimal::FromText(std::string_view(text));
        // A text counts as plain exactly when it parses and Decimal prints it back with the same
        // characters; anything else must be read as a figure.
        const bool plain = figure && figure->toStdString() == text;
        EXPECT_EQ(IsPlainFigure(text), plain) << text;
    }
}

class GoodsListRowsTest : public GoodsWindowTest
{
  protected:
    void SetUp() override
    {
        GoodsWindowTest::SetUp();
        addType(11, QStringLiteral("五金"));
        // Codes run opposite to ids: item i has code G(3001 − i), so item 1 is G03000 and item
        // 2991 is G00010. Every seventh item is 禁用, upqty is i × 1.5, and downqty is stored as the
        // text '1e+02'.
        exec(
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000) "
            "insert into tb_goods_head (id,goodsTypeId,goodsCode,goodsName,goodsDesc,pinyin,status,"
            "upqty,downqty,creator,createTime) select i, 11, printf('G%05d', 3001 - i), '货品' || i, '规格', "
            "'HP', case when i % 7 = 0 then '禁用' else '启用' end, i * 1.5, '1e+02', 'admin', "
            "'2024-01-02 08:00:00' from n");
    }
    const FlexGridModel& model() const { return *static_cast<const FlexGridModel*>(list()->model()); }
    // Counts data rows (row 0 is the header) that the model does not report as loaded, meaning
    // rows holding cells of their own.
    int ownRows() const
    {
        int own = 0;
        for (int r = 1; r < list()->Rows(); ++r)
            own += model().isLoaded(r) ? 0 : 1;
        return own;
    }
    void clickHeader(int col)
    {
        QHeaderView* header = list()->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(col) + header->sectionSize(col) / 2,
                                 header->height() / 2));
        // The sort the click starts is done before any assertion reads the grid.
        QApplication::processEvents();
    }
};

TEST_F(GoodsListRowsTest, TheListHoldsNoRowOfItsOwnWhileTheClerkWorksIt)
{
    open();
    ASSERT_EQ(list()->Rows(), 3001);
    EXPECT_EQ(child<QLabel>(window.get(), "lb_rowCount")->text(), QStringLiteral("找到[3000]条信息"));
    // The no column numbers positions, so row 3000 shows 3000 whatever the order.
    EXPECT_EQ(list()->TextMatrix(3000, listCol("no")), QStringLiteral("3000"));
    EXPECT_EQ(list()->TextMatrix(3, listCol("upqty")), QStringLiteral("4.5"));
    // The stored '1e+02' is shown as the figure it reads as.
    EXPECT_EQ(list()->TextMatrix(3, listCol("downqty")), QStringLiteral("100"));
    EXPECT_FALSE(list()->CellPicture(7, listCol("status")).isNull());
    EXPECT_EQ(ownRows(), 0);

    // Sorted by code, scrolled to the end, a row clicked.
    clickHeader(listCol("goodsCode"));
    // Ascending by code puts item 3000 (G00001) first, and no still counts 1 to 3000.
    EXPECT_EQ(list()->TextMatrix(1, listCol("goodsCode")), QStringLiteral("G00001"));
    EXPECT_EQ(list()->TextMatrix(3000, listCol("no")), QStringLiteral("3000"));
    list()->setTopRow(2990);
    QApplication::processEvents();
    // G00010 belongs to item 3001 − 10 = 2991, which lies among the rows scrolled into view.
    ASSERT_TRUE(clickGoods(QStringLiteral("G00010")));
    EXPECT_EQ(text("txt_id"), QStringLiteral("2991"));
    EXPECT_EQ(list()->TextMatrix(list()->Row(), listCol("id")), QStringLiteral("2991"));
    EXPECT_EQ(ownRows(), 0);

    // A search lists what it finds the same way.
    typeInto(window.get(), "txt_KeyWord", QStringLiteral("货品1"));
    press(Qt::Key_Return);
    // 货品1 matches the names 货品1, 10–19, 100–199 and 1000–1999, which is 1 + 10 + 100 + 1000 = 1111
    // rows, plus the header.
    EXPECT_EQ(list()->Rows(), 1 + 1111);
    EXPECT_EQ(ownRows(), 0);
}

} // namespace
