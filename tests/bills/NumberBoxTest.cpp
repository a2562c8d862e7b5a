#include "BillControls.h"
#include "TestEnv.h"

#include "FlexGrid.h"
#include "GridDriver.h"
#include "MsgBox.h"
#include "UiDriver.h"
#include "frmBill.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <optional>

namespace
{

// What a clerk may paste into a number box, and what the box makes of it:
// the number the text spells, or the refusal (after the box's word).
struct BoxText {
    QString text;
    std::optional<double> value;
    const char* refusal = "";
};

const BoxText kTexts[] = {
    {QStringLiteral("１２"), 12},
    {QStringLiteral("－１２．５"), -12.5},
    {QStringLiteral(" 12.5 "), 12.5},
    {QStringLiteral("12.5kg"), 12.5},
    {QStringLiteral("123456789012345"), 123456789012345.0},
    {QStringLiteral("0.000001"), 0.000001},
    {QStringLiteral("NaN"), std::nullopt, "必须是数字!"},
    {QStringLiteral("inf"), std::nullopt, "必须是数字!"},
    {QStringLiteral("1,5"), std::nullopt, "必须是数字!"},
    {QStringLiteral("1.2.3"), std::nullopt, "必须是数字!"},
    {QStringLiteral("1-2"), std::nullopt, "必须是数字!"},
    {QStringLiteral("0x10"), std::nullopt, "必须是数字!"},
    {QStringLiteral("   "), std::nullopt, "必须是数字!"},
    {QStringLiteral("1234567890123456"), std::nullopt, "位数过多,最多15位有效数字!"},
    {QStringLiteral("12345678901234567890"), std::nullopt, "位数过多,最多15位有效数字!"},
    {QStringLiteral("1e309"), std::nullopt, "数值过大,整数部分最多15位!"},
    {QStringLiteral("1e308"), std::nullopt, "数值过大,整数部分最多15位!"},
    {QStringLiteral("0.0000001"), std::nullopt, "小数位数过多,最多6位小数!"},
    // After the number at most a unit of letters, none after an exponent; one
    // number is judged by its value however it is spelt.
    {QStringLiteral("12.5 箱"), 12.5},
    {QStringLiteral("12.5%"), std::nullopt, "必须是数字!"},
    {QStringLiteral("12$"), std::nullopt, "必须是数字!"},
    {QStringLiteral("12e5e"), std::nullopt, "必须是数字!"},
    {QStringLiteral("1e3kg"), std::nullopt, "必须是数字!"},
    {QStringLiteral("1.2."), std::nullopt, "必须是数字!"},
    {QStringLiteral("1e20"), std::nullopt, "数值过大,整数部分最多15位!"},
    {QStringLiteral("100000000000000000000"), std::nullopt, "数值过大,整数部分最多15位!"},
    {QStringLiteral("1.5e3"), 1500},
    {QStringLiteral("1e-400"), std::nullopt, "小数位数过多,最多6位小数!"},
    {QStringLiteral("0.") + QString(399, QLatin1Char('0')) + QStringLiteral("1"), std::nullopt,
     "小数位数过多,最多6位小数!"},
};

// The number boxes of a bill: the entry strip's quantity and price, and the
// grid's quantity and price cells.
enum class Box { StripQty, StripPrice, CellQty, CellPrice };

class NumberBoxTest : public DbTest, public ::testing::WithParamInterface<BillDirection>
{
  protected:
    void SetUp() override
    {
        DbTest::SetUp();
        exec(QStringLiteral(
            "insert into tb_dictionary (id,utype,uname,isstart) values (5,'goodsType','饮料',1)"));
        exec(QStringLiteral("insert into tb_goods_head (id,goodsTypeId,goodsCode,goodsName,goodsDesc,pinyin) "
                            "values (2,5,'G002','雪碧','500ml','XB')"));
        exec(QStringLiteral("insert into tb_goods_detail (id,headId,isDefault,rowNo,goodsDetailCode,unit,"
                            "packQty,weight,inPrice,salePrice) values (3,2,1,1,'6903','瓶',1,0.5,2,3)"));
        exec(QStringLiteral(
            "insert into tb_location (id,locationCode,uname,state) values (1,'A-01','一号',1)"));
        exec(QStringLiteral("insert into tb_location_fun (locationId,departmentId) values (1,1)"));
        exec(QStringLiteral("insert into tb_customer (id,utype,customerCode,uname,status) values "
                            "(7,2,'ct-2403-00001','华联超市',1)"));
        loginAs(1);
    }
    const BillSetup& setup() const { return BillSetup::Of(GetParam()); }

    // A new bill of the direction for the partner, shown and active.
    frmBill* newBill() const
    {
        frmBill* w = GetParam() == BillDirection::In ? static_cast<frmBill*>(new frmImport)
                                                     : static_cast<frmBill*>(new frmExport);
        w->show();
        ui::activate(w);
        w->NewBillFor(7, QStringLiteral("华联超市"));
        return w;
    }
    // A scan of the goods item's code: a line of it.
    static void scan(frmBill* w)
    {
        ui::focusOn(bill::txt_GoodsCode(w));
        ui::type(QStringLiteral("G002"));
        ui::press(Qt::Key_Return);
    }
    // Saves the bill, answering the question; the id of the newest bill.
    int saveBill(frmBill* w)
    {
        MsgBox::ClearShown();
        answer(MsgAnswer::Yes);
        ui::clickToolbar(w, "save");
        EXPECT_EQ(shown().last(), QStringLiteral("保存成功!"));
        return scalar(QStringLiteral("select max(id) from %1").arg(setup().headTable)).toInt();
    }

    // Pastes text over the whole of the focused box.
    static void paste(const QString& text)
    {
        QGuiApplication::clipboard()->setText(text);
        ui::press(Qt::Key_V, Qt::ControlModifier);
    }
    // Pastes text into a cell's editor and ends the edit with Enter.
    static void pasteCell(FlexGrid* grid, int row, int col, const QString& text)
    {
        ui::clickCell(grid, row, col);
        ui::focusOn(grid);
        grid->Select(row, col);
        grid->EditCell();
        ASSERT_TRUE(grid->IsEditing());
        ui::press(Qt::Key_End);
        ui::press(Qt::Key_Home, Qt::ShiftModifier);
        paste(text);
        ui::press(Qt::Key_Return);
    }
};

TEST_P(NumberBoxTest, EveryBoxKeepsTheNumberATextSpellsOrRefusesIt)
{
    const QString price = setup().reports.priceWord;
    const struct {
        Box box;
        QString word;
        QString column;
    } boxes[] = {
        {Box::StripQty, QStringLiteral("数量"), QStringLiteral("qty")},
        {Box::StripPrice, price, setup().priceCol},
        {Box::CellQty, QStringLiteral("数量"), QStringLiteral("qty")},
        {Box::CellPrice, price, setup().priceCol},
    };
    for (const auto& b : boxes) {
        for (const BoxText& c : kTexts) {
            SCOPED_TRACE(b.word.toStdString() + " " + std::to_string(int(b.box)) + " [" +
                         c.text.toStdString() + "]");
            const int linesBefore = count(setup().lineTable);
            frmBill* w = newBill();
            FlexGrid* g = bill::vs_bill(w);
            const int col = g->ColIndex(b.column);
            MsgBox::ClearShown();
            if (b.box == Box::StripQty || b.box == Box::StripPrice) {
                ui::press(b.box == Box::StripQty ? Qt::Key_F3 : Qt::Key_F5);
                paste(c.text);
            }
            scan(w);
            const bool inStrip = b.box == Box::StripQty || b.box == Box::StripPrice;
            if (inStrip && !c.value) {
                EXPECT_EQ(shown(), QStringList{b.word + QString::fromUtf8(c.refusal)});
                EXPECT_EQ(w->lineIds(1).goodsId, 0) << "no line is added";
                // The refusal closes and the next scan lands in the code box,
                // the refused text still in its box to mend.
                EXPECT_EQ(ui::focused(), bill::txt_GoodsCode(w));
                EXPECT_EQ((b.box == Box::StripQty ? bill::txt_Qty(w)
                                                  : w->findChild<QLineEdit*>(setup().window.priceBox))
                              ->text(),
                          c.text);
            } else {
                ASSERT_EQ(w->lineIds(1).goodsId, 2) << shown().join(QLatin1Char('|')).toStdString();
                if (!inStrip)
                    pasteCell(g, 1, col, c.text);
                MsgBox::ClearShown();
                if (c.value)
                    answer(MsgAnswer::Yes);
                ui::clickToolbar(w, "save");
                if (c.value) {
                    EXPECT_EQ(shown().last(), QStringLiteral("保存成功!"));
                    EXPECT_EQ(scalar(QStringLiteral("select %1 from %2 order by id desc limit 1")
                                         .arg(b.column, setup().lineTable))
                                  .toDouble(),
                              *c.value);
                } else {
                    // The save's refusal names the line.
                    EXPECT_EQ(shown(),
                              QStringList{QStringLiteral("第1行:") + b.word + QString::fromUtf8(c.refusal)});
                    EXPECT_EQ(g->Col(), col);
                }
            }
            EXPECT_EQ(count(setup().lineTable), linesBefore + (c.value ? 1 : 0));
            delete w;
        }
    }
}

// A Chinese input method types full-width keys: in the strip and in the
// grid's cells they type the digits and point they widen, and the save keeps
// the number they spell.
TEST_P(NumberBoxTest, FullWidthKeysTypeTheNumberTheySpell)
{
    const QString typed = QStringLiteral("１２．５");
    for (const Box box : {Box::StripQty, Box::StripPrice, Box::CellQty, Box::CellPrice}) {
        SCOPED_TRACE(int(box));
        frmBill* w = newBill();
        FlexGrid* g = bill::vs_bill(w);
        const bool qty = box == Box::StripQty || box == Box::CellQty;
        const QString column = qty ? QStringLiteral("qty") : setup().priceCol;
        MsgBox::ClearShown();
        if (box == Box::StripQty || box == Box::StripPrice) {
            ui::press(qty ? Qt::Key_F3 : Qt::Key_F5);
            ui::type(typed + QStringLiteral("．"));
            EXPECT_EQ(ui::focused()->property("text").toString(), QStringLiteral("12.5"));
        }
        scan(w);
        ASSERT_EQ(w->lineIds(1).goodsId, 2) << shown().join(QLatin1Char('|')).toStdString();
        if (box == Box::CellQty || box == Box::CellPrice)
            ui::typeCell(g, 1, g->ColIndex(column), typed);
        MsgBox::ClearShown();
        answer(MsgAnswer::Yes);
        ui::clickToolbar(w, "save");
        EXPECT_EQ(shown().last(), QStringLiteral("保存成功!"));
        EXPECT_EQ(
            scalar(
                QStringLiteral("select %1 from %2 order by id desc limit 1").arg(column, setup().lineTable))
                .toDouble(),
            12.5);
        delete w;
    }
}

// An infinity another tool wrote into a line: the bill window shows the line
// without an amount, as the reports do, the bill's amount counts the other
// lines, and a save names the case.
TEST_P(NumberBoxTest, ALineOfNoFiniteFigureShowsNoAmountAndIsRefusedByName)
{
    const QString price = setup().reports.priceWord;
    const struct {
        const char* column;
        const char* value;
        QString refusal;
    } cases[] = {
        {"qty", "9e999", QStringLiteral("数量不是有效数字!")},
        {"qty", "-9e999", QStringLiteral("数量不是有效数字!")},
        {setup().hasSalePrice ? "salePrice" : "inPrice", "9e999", price + QStringLiteral("不是有效数字!")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.value);
        frmBill* w = newBill();
        scan(w);
        const int head = saveBill(w);
        // A second line of 2 × 1.5, and the first made infinite.
        exec(QStringLiteral("create temp table c as select * from %1 where headId=%2")
                 .arg(setup().lineTable)
                 .arg(head));
        exec(QStringLiteral("update c set id=id+100, rowNo=rowNo+1, qty=2, %1=1.5").arg(setup().priceCol));
        exec(QStringLiteral("insert into %1 select * from c").arg(setup().lineTable));
        exec(QStringLiteral("drop table c"));
        exec(QStringLiteral("update %1 set %2=%3 where headId=%4 and id<(select max(id) from %1)")
                 .arg(setup().lineTable, QLatin1String(c.column), QLatin1String(c.value))
                 .arg(head));
        const auto lines = [&] {
            return scalar(QStringLiteral(
                              "select group_concat(typeof(qty)||quote(qty)||typeof(%1)||quote(%1), '|') "
                              "from %2 where headId=%3")
                              .arg(setup().priceCol, setup().lineTable)
                              .arg(head))
                .toString();
        };
        const QString before = lines();
        w->LoadBill(head);
        FlexGrid* g = bill::vs_bill(w);
        const int amount = g->ColIndex(QStringLiteral("totalAmount"));
        EXPECT_EQ(g->TextMatrix(1, amount), QString());
        EXPECT_EQ(g->TextMatrix(2, amount), QStringLiteral("3.0"));
        EXPECT_EQ(bill::txt_BillAmount(w)->text(), QStringLiteral("￥3.0"));
        // The line's view amount is none too.
        EXPECT_TRUE(scalar(QStringLiteral("select totalAmount from %1 where headId=%2 order by id limit 1")
                               .arg(setup().lineView)
                               .arg(head))
                        .isNull());

        ui::focusOn(bill::txt_remark(w));
        ui::type(QStringLiteral("备注"));
        MsgBox::ClearShown();
        answer(MsgAnswer::Yes);
        ui::clickToolbar(w, "save");
        EXPECT_TRUE(shown().contains(c.refusal)) << shown().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(lines(), before);
        delete w;
    }
}

// Lines whose figures another tool wrote, in every form a file holds (9 and
// more decimals, 16 and 17 significant digits, exponent forms, a text in a
// number column): the bill window shows each whole or as written, and a save
// that changes only the remark writes every line back exactly as stored, of
// its kind.
TEST_P(NumberBoxTest, ARemarkOnlySaveWritesEveryLineBackAsStored)
{
    const char* const forms[][5] = {
        // qty, inPrice, salePrice, packQty, weight
        {"1.0000000000000002", "0.30000000000000004", "2.0000000001", "1e-10", "12345678901234567"},
        {"0.1234567891", "1e20", "1.5e-300", "'12.5kg'", "-0.000000001234567"},
        {"1e+05", "123456789.12345679", "0.30000000000000004", "1.0000000000000002", "5e-10"},
        {"'3 箱'", "'1,5'", "'12.5kg'", "2", "'0.5kg'"},
    };
    frmBill* w = newBill();
    for (int i = 0; i < int(std::size(forms)); ++i) {
        scan(w);
    }
    const int head = saveBill(w);
    const QString lineTable = setup().lineTable;
    const QString sale = setup().hasSalePrice ? QStringLiteral(", salePrice=%1") : QString();
    for (int i = 0; i < int(std::size(forms)); ++i) {
        const auto form = [&](int k) { return QString::fromUtf8(forms[i][k]); };
        QString set = QStringLiteral("qty=%1, inPrice=%2, packQty=%3, weight=%4")
                          .arg(form(0), form(1), form(3), form(4));
        if (setup().hasSalePrice)
            set += sale.arg(form(2));
        exec(QStringLiteral("update %1 set %2 where headId=%3 and rowNo=%4")
                 .arg(lineTable, set)
                 .arg(head)
                 .arg(i + 1));
    }
    const auto lines = [&] {
        return scalar(
                   QStringLiteral("select group_concat(f, '|') from (select typeof(qty)||' '||quote(qty)||' "
                                  "'||typeof(inPrice)||' '||quote(inPrice)||' '||%1 typeof(packQty)||' '||"
                                  "quote(packQty)||' '||typeof(weight)||' '||quote(weight) as f from %2 "
                                  "where headId=%3 order by rowNo)")
                       .arg(setup().hasSalePrice
                                ? QStringLiteral("typeof(salePrice)||' '||quote(salePrice)||' '||")
                                : QString(),
                            lineTable)
                       .arg(head))
            .toString()
            .toStdString();
    };
    const std::string before = lines();
    w->LoadBill(head);
    FlexGrid* g = bill::vs_bill(w);
    EXPECT_EQ(g->TextMatrix(1, g->ColIndex(QStringLiteral("qty"))), QStringLiteral("1.0000000000000002"));
    EXPECT_EQ(g->TextMatrix(1, g->ColIndex(QStringLiteral("packQty"))), QStringLiteral("0.0000000001"));
    EXPECT_EQ(g->TextMatrix(1, g->ColIndex(QStringLiteral("weight"))), QStringLiteral("12345678901234568"));
    EXPECT_EQ(g->TextMatrix(2, g->ColIndex(QStringLiteral("packQty"))), QStringLiteral("12.5kg"));
    EXPECT_EQ(g->TextMatrix(3, g->ColIndex(QStringLiteral("qty"))), QStringLiteral("100000"));
    EXPECT_EQ(g->TextMatrix(4, g->ColIndex(QStringLiteral("qty"))), QStringLiteral("3 箱"));
    EXPECT_EQ(g->TextMatrix(4, g->ColIndex(setup().priceCol)),
              setup().hasSalePrice ? QStringLiteral("12.5kg") : QStringLiteral("1,5"));
    EXPECT_EQ(g->TextMatrix(2, g->ColIndex(QStringLiteral("inPrice"))),
              setup().hasSalePrice ? QStringLiteral("100000000000000000000")
                                   : QStringLiteral("100000000000000000000.0"));

    ui::focusOn(bill::txt_remark(w));
    ui::type(QStringLiteral("备注"));
    MsgBox::ClearShown();
    answer(MsgAnswer::Yes);
    ui::clickToolbar(w, "save");
    EXPECT_EQ(shown().last(), QStringLiteral("保存成功!")) << shown().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select remark from %1 where id=%2").arg(setup().headTable).arg(head)),
              QStringLiteral("备注"));
    EXPECT_EQ(lines(), before);
    delete w;
}

// One gate for every number cell: a text pasted over the 数量 cell or the
// price cell is judged alike, kept in both or refused in both, and a kept one
// shows in its column's form (a price in the price form, a quantity plainly).
TEST_P(NumberBoxTest, APastedTextIsJudgedAlikeInTheQuantityAndThePrice)
{
    const struct {
        const char* pasted;
        const char* qty;   // the 数量 cell after the paste
        const char* price; // the price cell after the paste
        std::optional<double> value;
    } cases[] = {
        {"7.25\n", "7.25", "7.25", 7.25},
        {"4.", "4", "4.0", 4},
        {"-0", "0", "0.0", 0},
        {" 3 ", "3", "3.0", 3},
        {"0012.50", "12.5", "12.5", 12.5},
        {"12.5kg", "12.5kg", "12.5kg", 12.5},
        {"1e308", "1e308", "1e308", std::nullopt},
    };
    for (const auto& c : cases) {
        for (const int way : {0, 1, 2, 3}) {
            const bool price = way % 2 != 0;
            const bool intoEditor = way >= 2;
            SCOPED_TRACE(std::string(c.pasted) + (price ? " price" : " qty") + (intoEditor ? " editor" : ""));
            frmBill* w = newBill();
            scan(w);
            FlexGrid* g = bill::vs_bill(w);
            ASSERT_EQ(w->lineIds(1).goodsId, 2);
            const int col = g->ColIndex(price ? setup().priceCol : QStringLiteral("qty"));
            if (intoEditor) {
                pasteCell(g, 1, col, QString::fromUtf8(c.pasted));
            } else {
                ui::clickCell(g, 1, col);
                ui::focusOn(g);
                g->Select(1, col);
                paste(QString::fromUtf8(c.pasted));
            }
            EXPECT_EQ(g->TextMatrix(1, col), QString::fromUtf8(price ? c.price : c.qty));
            MsgBox::ClearShown();
            if (c.value)
                answer(MsgAnswer::Yes);
            ui::clickToolbar(w, "save");
            if (c.value) {
                EXPECT_EQ(shown().last(), QStringLiteral("保存成功!"));
                EXPECT_EQ(
                    scalar(QStringLiteral("select %1 from %2 order by id desc limit 1")
                               .arg(price ? setup().priceCol : QStringLiteral("qty"), setup().lineTable))
                        .toDouble(),
                    *c.value);
            } else {
                EXPECT_EQ(shown(), QStringList{QStringLiteral("第1行:") +
                                               (price ? setup().reports.priceWord : QStringLiteral("数量")) +
                                               QStringLiteral("数值过大,整数部分最多15位!")});
            }
            delete w;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothDirections, NumberBoxTest,
                         ::testing::Values(BillDirection::In, BillDirection::Out));

} // namespace
