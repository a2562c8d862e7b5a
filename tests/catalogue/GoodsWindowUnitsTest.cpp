/*
 * Tests the packing-unit grid of the goods window for item A1: how it is shown, how rows are
 * checked on save, keyboard entry, number limits, the 30-unit cap, barcode collisions, the default
 * mark, and refusals for an unsaved item. SetUp seeds one type and two items, A1 with units 盒
 * (default) and 箱 and B2 with 个, opens the window and selects A1. Each test therefore starts with
 * header row 0 and A1's units in rows 1 and 2. unitsOf renders stored units as
 * unit:barcode:default flag, which lets a test check both what was saved and what was left alone.
 */
#include "GoodsWindowFixture.h"

using namespace ui;

namespace
{

// Every unit save first asks this question and, if it succeeds, then shows kSaved; shown() lists
// both in that order.
const QString kQuestion = QStringLiteral("确定保存当前货品包装单位?");
const QString kSaved = QStringLiteral("保存成功!");

class GoodsUnitsTest : public GoodsWindowTest
{
  protected:
    void SetUp() override
    {
        GoodsWindowTest::SetUp();
        addType(11, QStringLiteral("五金"));
        addGoods(1, 11, QStringLiteral("A1"), QStringLiteral("螺丝"),
                 {QStringLiteral("盒:111"), QStringLiteral("箱:222")});
        addGoods(2, 11, QStringLiteral("B2"), QStringLiteral("螺母"), {QStringLiteral("个:333")});
        open();
        // Selecting A1 loads its two units into the grid.
        EXPECT_TRUE(clickGoods(QStringLiteral("A1")));
    }

    // Appends one empty row to the grid.
    void addRow() { click(window.get(), "btn_addBarCode"); }
};

TEST_F(GoodsUnitsTest, TheGridShowsTheDefaultUnitFirstWithItsMark)
{
    // One header row plus A1's two units.
    EXPECT_EQ(units()->Rows(), 3);
    EXPECT_EQ(units()->TextMatrix(1, unitCol("unit")), QStringLiteral("盒"));
    // The default row is marked by a picture, not by text, as the next check on the same cell
    // shows.
    EXPECT_FALSE(units()->CellPicture(1, unitCol("defaultMark")).isNull());
    EXPECT_TRUE(units()->CellPicture(2, unitCol("defaultMark")).isNull());
    EXPECT_TRUE(units()->TextMatrix(1, unitCol("defaultMark")).isEmpty());
    // The same back colour value marks the unit cell of the empty row that New leaves.
    EXPECT_EQ(units()->CellBackColor(2, unitCol("packQty")), 12640511);
    EXPECT_TRUE(units()->ColHidden(unitCol("id")));
    EXPECT_EQ(units()->TextMatrix(0, unitCol("salePrice")).trimmed(), QStringLiteral("销售价"));

    // New leaves one empty row numbered 1.
    click(window.get(), "btn_GoodsAdd");
    // After New only the header and one empty row are left.
    EXPECT_EQ(units()->Rows(), 2);
    EXPECT_EQ(units()->TextMatrix(1, unitCol("no")), QStringLiteral("1"));
    EXPECT_EQ(units()->CellBackColor(1, unitCol("unit")), 12640511);
}

TEST_F(GoodsUnitsTest, EmptyRowsAreSkippedAndPartlyFilledOnesStopTheSave)
{
    // With rows 1 and 2 taken, the two added rows are 3 and 4.
    addRow(); // row 3: left empty
    addRow(); // row 4: a barcode only
    typeCell(4, unitCol("goodsDetailCode"), QStringLiteral("444"));
    saveUnits();
    // Only the partly filled row 4 is reported, and A1's stored units are untouched; the wholly
    // empty row 3 raises nothing.
    EXPECT_EQ(shown(), (QStringList{kQuestion, QStringLiteral("第4行包装单位不完整,请填写单位和内装数!")}));
    EXPECT_EQ(unitsOf(1), (QStringList{QStringLiteral("盒:111:1"), QStringLiteral("箱:222:0")}));

    // Completed, it is saved; the empty row is left out without a word.
    MsgBox::ClearShown();
    typeCell(4, unitCol("unit"), QStringLiteral("袋"));
    // A unit is given, but a pack quantity of -3 still counts as incomplete.
    typeCell(4, unitCol("packQty"), QStringLiteral("-3"));
    saveUnits();
    EXPECT_EQ(shown(), (QStringList{kQuestion, QStringLiteral("第4行包装单位不完整,请填写单位和内装数!")}))
        << "a pack quantity of 0 or less is incomplete";
    MsgBox::ClearShown();
    typeCell(4, unitCol("packQty"), QStringLiteral("2x4"));
    // The letter in "2x4" is refused, leaving 24.
    EXPECT_EQ(units()->TextMatrix(4, unitCol("packQty")), QStringLiteral("24")) << "letters are refused";
    saveUnits();
    EXPECT_EQ(shown(), (QStringList{kQuestion, kSaved}));
    EXPECT_EQ(unitsOf(1), (QStringList{QStringLiteral("盒:111:1"), QStringLiteral("箱:222:0"),
                                       QStringLiteral("袋:444:0")}));
    // The row number stored is the grid row 4, even though the empty row 3 was skipped.
    EXPECT_EQ(scalar("select rowNo from tb_goods_detail where unit='袋'").toInt(), 4);
    // The header plus three stored units; the empty row 3 is gone.
    EXPECT_EQ(units()->Rows(), 4) << "the grid shows the stored units again";

    // A stored unit whose unit was emptied is not dropped silently.
    MsgBox::ClearShown();
    typeCell(2, unitCol("unit"), QString());
    saveUnits();
    EXPECT_EQ(shown(), (QStringList{kQuestion, QStringLiteral("第2行包装单位不完整,请填写单位和内装数!")}));
    // The refusal leaves all three stored units in place.
    EXPECT_EQ(count("tb_goods_detail", "headId=1"), 3);
}

// A unit typed value by value, one Enter after each, fills one row: each
// Enter commits the cell and opens the next; after the last cell the cursor
// goes down to a new row.
TEST_F(GoodsUnitsTest, ValuesWithOneEnterEachFillOneRow)
{
    addRow(); // row 3
    clickCell(units(), 3, unitCol("goodsDetailCode"));
    // Six values go to six columns in turn, from barcode to sale price.
    for (const char* value : {"444", "袋", "6", "1.5", "20", "30"}) {
        type(QString::fromUtf8(value));
        press(Qt::Key_Return);
    }
    const struct {
        int col;
        const char* text;
    } cells[] = {{unitCol("goodsDetailCode"), "444"}, {unitCol("unit"), "袋"},
                 {unitCol("packQty"), "6"},           {unitCol("weight"), "1.5"},
                 {unitCol("inPrice"), "20"},          {unitCol("salePrice"), "30"}};
    for (const auto& c : cells)
        EXPECT_EQ(units()->TextMatrix(3, c.col), QString::fromUtf8(c.text)) << c.col;
    // The header, two stored units, the filled row 3 and the new row 4, where the cursor now is.
    EXPECT_EQ(units()->Rows(), 5) << "the last Enter went on to a new row";
    EXPECT_EQ(units()->Row(), 4);
    saveUnits();
    EXPECT_EQ(shown(), (QStringList{kQuestion, kSaved}));
    EXPECT_EQ(unitsOf(1), (QStringList{QStringLiteral("盒:111:1"), QStringLiteral("箱:222:0"),
                                       QStringLiteral("袋:444:0")}));
}

// Tab between two values puts them in two cells, as Enter does, also with no
// window active; a number cell refuses a second point.
TEST_F(GoodsUnitsTest, TabBetweenTwoValuesPutsThemInTwoCells)
{
    // The same entry runs twice, the second time with no active window.
    for (const bool activeWindow : {true, false}) {
        SCOPED_TRACE(activeWindow ? "active" : "no window active");
        clickCell(units(), 2, unitCol("weight"));
        if (!activeWindow)
            QApplication::setActiveWindow(nullptr);
        type(QStringLiteral("3"));
        press(Qt::Key_Tab);
        type(QStringLiteral("4"));
        press(Qt::Key_Tab);
        // The second point is refused, so "8.1.25" lands as 8.125.
        type(QStringLiteral("8.1.25"));
        press(Qt::Key_Return);
        EXPECT_EQ(units()->TextMatrix(2, unitCol("weight")), QStringLiteral("3"));
        EXPECT_EQ(units()->TextMatrix(2, unitCol("inPrice")), QStringLiteral("4"));
        EXPECT_EQ(units()->TextMatrix(2, unitCol("salePrice")), QStringLiteral("8.125"));
        // Escape ends editing; the next pass clicks the same cells again and overwrites them.
        press(Qt::Key_Escape);
    }
}

TEST_F(GoodsUnitsTest, APriceWithMoreDigitsThanAreKeptStopsTheSave)
{
    // This value has 16 significant digits, one more than the 15 allowed.
    typeCell(2, unitCol("inPrice"), QStringLiteral("1234567890.123456"));
    saveUnits();
    EXPECT_EQ(shown(), (QStringList{kQuestion, QStringLiteral("第2行进价位数过多,最多15位有效数字!")}));
    // The cursor is left on the refused cell.
    EXPECT_EQ(units()->Col(), unitCol("inPrice"));
    EXPECT_EQ(scalar("select inPrice from tb_goods_detail where unit='箱'").toDouble(), 0);
}

// A value with more decimals than the grid shows of a stored unit would read
// back as another number: the save stops at it.
TEST_F(GoodsUnitsTest, AValueWithMoreDecimalsThanShownStopsTheSave)
{
    // Each typed value has 10 decimals, one more than the 9 allowed.
    const struct {
        int col;
        const char* typed;
        const char* refusal;
    } cases[] = {
        {unitCol("weight"), "0.0000000001", "第2行重量小数位数过多,最多9位小数!"},
        {unitCol("packQty"), "1.0000000005", "第2行内装数小数位数过多,最多9位小数!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        MsgBox::ClearShown();
        typeCell(2, c.col, QString::fromUtf8(c.typed));
        saveUnits();
        EXPECT_EQ(shown(), (QStringList{kQuestion, QString::fromUtf8(c.refusal)}));
        EXPECT_EQ(units()->Col(), c.col);
        // Putting back a plain 2 keeps the next case's refusal about its own column only.
        typeCell(2, c.col, QStringLiteral("2"));
    }
    // Nothing was saved, so the stored 箱 weight is still 0.
    EXPECT_EQ(scalar("select weight from tb_goods_detail where unit='箱'").toDouble(), 0);
}

TEST_F(GoodsUnitsTest, AtMostThirtyUnitsAreSaved)
{
    // Rows 3 to 31 are added, giving 29 new units plus the 2 stored, 31 in all, one over the cap.
    while (units()->Rows() < 32)
        addRow();
    for (int r = 3; r < units()->Rows(); ++r) {
        units()->setTextMatrix(r, unitCol("unit"), QStringLiteral("件"));
        // The row number is used as a pack quantity so that every one is positive.
        units()->setTextMatrix(r, unitCol("packQty"), QString::number(r));
    }
    saveUnits();
    EXPECT_EQ(shown(),
              (QStringList{kQuestion, QStringLiteral("最多只能保存30个包装单位,请适当调整到30个包装单位!")}));
    // A refused save leaves A1 with its two stored units.
    EXPECT_EQ(count("tb_goods_detail", "headId=1"), 2);

    MsgBox::ClearShown();
    // Emptying row 31 makes it skipped as an empty row, which leaves exactly 30 units.
    units()->setTextMatrix(31, unitCol("unit"), QString());
    units()->setTextMatrix(31, unitCol("packQty"), QString());
    saveUnits();
    EXPECT_EQ(shown(), (QStringList{kQuestion, kSaved}));
    EXPECT_EQ(count("tb_goods_detail", "headId=1"), 30);
    EXPECT_EQ(count("tb_goods_detail", "headId=1 and isDefault=1"), 1);
}

TEST_F(GoodsUnitsTest, BarcodesMayNotCollide)
{
    struct Case {
        const char* what;
        int row;
        QString barcode;
        // An empty refusal means the save must succeed; one starting with 有 must match exactly;
        // any other must appear in the message, in any case.
        QString refusal; // empty: saved
    };
    const QList<Case> cases = {
        {"a new unit with another item's barcode", 3, QStringLiteral("333"),
         QStringLiteral("有以下条码重复:\r\n333,\r\n请重新设置!")},
        {"a new unit with a goods code", 3, QStringLiteral("b2"), QStringLiteral("b2")},
        {"a stored unit changed to its sibling's barcode", 2, QStringLiteral("111"),
         QStringLiteral("有以下条码重复:\r\n111,\r\n请重新设置!")},
        {"a stored unit kept unchanged", 2, QStringLiteral("222"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Selecting B2 then A1 starts each case from A1's stored units, without the edits of the
        // case before.
        ASSERT_TRUE(clickGoods(QStringLiteral("B2")));
        ASSERT_TRUE(clickGoods(QStringLiteral("A1")));
        MsgBox::ClearShown();
        if (c.row > 2) {
            addRow();
            typeCell(c.row, unitCol("unit"), QStringLiteral("包"));
            typeCell(c.row, unitCol("packQty"), QStringLiteral("10"));
        }
        typeCell(c.row, unitCol("goodsDetailCode"), c.barcode);
        saveUnits();
        ASSERT_EQ(shown().size(), 2);
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(shown().at(1), kSaved);
        } else if (c.refusal.startsWith(QStringLiteral("有"))) {
            EXPECT_EQ(shown().at(1), c.refusal);
        } else {
            EXPECT_TRUE(shown().at(1).contains(c.refusal, Qt::CaseInsensitive))
                << shown().at(1).toStdString();
        }
        // Whenever a save is refused, A1's stored units are left unchanged.
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(unitsOf(1), (QStringList{QStringLiteral("盒:111:1"), QStringLiteral("箱:222:0")}));
        }
    }

    // Swapping the two barcodes in one save counts the stored ones too.
    MsgBox::ClearShown();
    ASSERT_TRUE(clickGoods(QStringLiteral("B2")));
    ASSERT_TRUE(clickGoods(QStringLiteral("A1")));
    // Each barcode collides with the other row's stored value, so both are listed, 111 and 222.
    typeCell(1, unitCol("goodsDetailCode"), QStringLiteral("222"));
    typeCell(2, unitCol("goodsDetailCode"), QStringLiteral("111"));
    saveUnits();
    EXPECT_EQ(shown(),
              (QStringList{kQuestion, QStringLiteral("有以下条码重复:\r\n111,222,\r\n请重新设置!")}));
    EXPECT_EQ(unitsOf(1), (QStringList{QStringLiteral("盒:111:1"), QStringLiteral("箱:222:0")}));
}

TEST_F(GoodsUnitsTest, EverySaveLeavesExactlyOneDefaultUnit)
{
    // The default row taken out with the grid's own key: refused, nothing changes.
    ui::clickCell(units(), 1, unitCol("goodsDetailCode"));
    focusOn(units());
    units()->Select(1, unitCol("goodsDetailCode"));
    // Ctrl+D removes the selected default row, leaving the header and 箱.
    press(Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(units()->Rows(), 2);
    saveUnits();
    ASSERT_EQ(shown().size(), 2);
    EXPECT_EQ(shown().at(1), QStringLiteral("货品必须有且只有一个默认包装单位!"));
    EXPECT_EQ(unitsOf(1), (QStringList{QStringLiteral("盒:111:1"), QStringLiteral("箱:222:0")}));

    // 默认 moves the mark; a row not yet saved cannot take it; the default cannot be deleted.
    ASSERT_TRUE(clickGoods(QStringLiteral("B2")));
    ASSERT_TRUE(clickGoods(QStringLiteral("A1")));
    MsgBox::ClearShown();
    ui::clickCell(units(), 2, unitCol("goodsDetailCode"));
    click(window.get(), "btn_setDefault");
    // The mark moves to 箱, which is then shown first in row 1.
    EXPECT_EQ(shown(), QStringList{QStringLiteral("设置成功!")});
    EXPECT_EQ(unitsOf(1), (QStringList{QStringLiteral("盒:111:0"), QStringLiteral("箱:222:1")}));
    EXPECT_EQ(text("txt_unit"), QStringLiteral("箱")) << "the form shows the new default unit";
    EXPECT_EQ(units()->TextMatrix(1, unitCol("unit")), QStringLiteral("箱"));

    MsgBox::ClearShown();
    addRow();
    ui::clickCell(units(), 3, unitCol("goodsDetailCode"));
    // Row 3 is not yet saved, so the mark is refused; deleting that row is accepted, while
    // deleting the default row 1 is refused.
    click(window.get(), "btn_setDefault");
    click(window.get(), "btn_DetailDelete");
    ui::clickCell(units(), 1, unitCol("goodsDetailCode"));
    click(window.get(), "btn_DetailDelete");
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("请先保存该包装单位后,才能设置默认单位!"),
                                    QStringLiteral("删除成功!"), QStringLiteral("默认包装单位,不能删除!")}));
    // The header and the two stored units remain once the unsaved row is gone.
    EXPECT_EQ(units()->Rows(), 3);

    // Deleting the other unit removes it at once.
    MsgBox::ClearShown();
    ui::clickCell(units(), 2, unitCol("goodsDetailCode"));
    // Row 2 now holds 盒, which lost the mark, so it can be deleted.
    click(window.get(), "btn_DetailDelete");
    EXPECT_EQ(shown(), QStringList{QStringLiteral("删除成功!")});
    EXPECT_EQ(unitsOf(1), QStringList{QStringLiteral("箱:222:1")});
}

TEST_F(GoodsUnitsTest, UnitsOfAnUnsavedItemAreRefused)
{
    // Each of the three unit actions is refused in click order while the new item is unsaved.
    click(window.get(), "btn_GoodsAdd");
    click(window.get(), "btn_DetailSave");
    click(window.get(), "btn_setDefault");
    click(window.get(), "btn_DetailDelete");
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("当前货品信息未保存,不能保存包装单位!"),
                                    QStringLiteral("当前货品信息未保存,不能设置默认单位!"),
                                    QStringLiteral("当前货品信息未保存,不能删除包装单位!")}));
    // The form's number boxes take no "-", the grid's number cells do.
    typeInto(window.get(), "txt_weight", QStringLiteral("-1.5kg"));
    // Both the minus sign and the letters are dropped.
    EXPECT_EQ(text("txt_weight"), QStringLiteral("1.5"));
}

} // namespace
