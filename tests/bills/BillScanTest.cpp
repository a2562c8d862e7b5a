#include "BillMovesFixture.h"

#include "DialogRunner.h"
#include "GridDriver.h"
#include "MsgBox.h"
#include "ScreenShots.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <set>

namespace
{

using namespace bill_moves;

// Two more goods with barcodes a scanner sends: 怡宝 (goods 5) by a
// thirteen-digit one, 农夫山泉 (goods 6) by one with letters.
constexpr const char* kDigits = "6921168509256";
constexpr const char* kLetters = "LD24031507";

// A scanner's code typed into the cells and boxes of the bill window, where
// the clerk types: a barcode ended by Return is a new line, the cell or box
// keeps what it held, and the next key goes to 货品信息.
class BillScanTest : public BillMovesFixture
{
  protected:
    void SetUp() override
    {
        BillMovesFixture::SetUp();
        exec(
            QStringLiteral("insert into tb_goods_head (id,goodsTypeId,goodsCode,goodsName,goodsDesc,pinyin) "
                           "values (5,5,'G010','怡宝','555ml','YB'),(6,5,'G011','农夫山泉','550ml','NFSQ')"));
        exec(QStringLiteral(
                 "insert into tb_goods_detail (id,headId,isDefault,rowNo,goodsDetailCode,unit,packQty,"
                 "weight,inPrice,salePrice) values (5,5,1,1,'%1','瓶',1,0.55,1.5,2),"
                 "(6,6,1,1,'%2','瓶',1,0.55,1.2,2)")
                 .arg(QLatin1String(kDigits), QLatin1String(kLetters)));
    }
    void TearDown() override
    {
        frmBill::SetStockProbe({});
        BillMovesFixture::TearDown();
    }
    QString priceKey() const
    {
        return GetParam() == BillDirection::In ? QStringLiteral("inPrice") : QStringLiteral("salePrice");
    }
};

// The head's boxes, the strip's left out (a new line empties it).
QStringList headBoxes(frmBill* w)
{
    const QStringList strip{QStringLiteral("txt_GoodsCode"), QStringLiteral("txt_goodsId"),
                            QStringLiteral("txt_Qty"), bill::txt_price(w)->objectName(),
                            QStringLiteral("txt_BillAmount")};
    QStringList out;
    for (const QString& box : boxes(w))
        if (!strip.contains(box.section(QLatin1Char('='), 0, 0)))
            out << box;
    return out;
}

// A scan of code where the keys go now: one new line of goodsId after the
// lines as they were (the empty last row filled, if there is one), every
// other line and the head as they were (or the lines as kept names them),
// the focus in 货品信息. Answers the new line's row, 0 when none came.
int scanIsANewLine(frmBill* w, const QString& code, qint64 goodsId, const QStringList* kept = nullptr)
{
    const QStringList before = lines(w);
    const QStringList head = headBoxes(w);
    ui::type(code);
    ui::press(Qt::Key_Return);
    const QStringList after = lines(w);
    const qsizetype lines =
        before.last().startsWith(QStringLiteral("0|")) ? before.size() - 1 : before.size();
    EXPECT_EQ(after.size(), lines + 1) << "the scan made no line";
    if (after.size() != lines + 1)
        return 0;
    EXPECT_EQ(after.mid(0, lines), kept ? *kept : before.mid(0, lines));
    EXPECT_TRUE(after.last().startsWith(QString::number(goodsId) + QLatin1Char('|')) &&
                after.last().contains(QLatin1Char('|') + code + QLatin1Char('|'), Qt::CaseInsensitive))
        << after.last().toStdString();
    EXPECT_EQ(headBoxes(w), head);
    EXPECT_EQ(w->focusWidget(), bill::txt_GoodsCode(w));
    EXPECT_FALSE(bill::vs_bill(w)->IsEditing());
    return int(after.size());
}

double cellNumber(frmBill* w, int row, const QString& key)
{
    FlexGrid* g = bill::vs_bill(w);
    return g->TextMatrix(row, g->ColIndex(key)).toDouble();
}

// A line's cells: the clerk types (or only presses) there, maybe ends it
// with Return (the grid's walk opens the next cell, its text selected), and
// a scanner's code follows. The cell typed into keeps the clerk's text, the
// cell the walk opened keeps its own, the scan is a new line.
TEST_P(BillScanTest, AScanInACellIsANewLine)
{
    const struct {
        const char* name;
        const char* column; // "price": the direction's price
        const char* typed;
        bool enter;
        const char* code;
        qint64 goodsId;
    } cases[] = {
        {"price 3.5, Return, a scan", "price", "3.5", true, kDigits, 5},
        {"quantity 2, Return, a scan", "qty", "2", true, kDigits, 5},
        {"name, Return, a scan into the spec", "goodsName", "x", true, kDigits, 5},
        {"lot number, Return, a scan into the remark", "lotNo", "L1", true, kDigits, 5},
        {"a press on the name, a scan", "goodsName", "", false, kDigits, 5},
        {"a press on the quantity, a scan", "qty", "", false, kDigits, 5},
        {"a remark typed, a scan after it", "remark", "ok", false, kDigits, 5},
        {"a press on the name, a scan with letters", "goodsName", "", false, kLetters, 6},
        {"a press on the lot number, a scan in small letters", "lotNo", "", false, "ld24031507", 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frmBill* w = threeLines();
        FlexGrid* g = bill::vs_bill(w);
        const QString key = std::string(c.column) == "price" ? priceKey() : QString::fromLatin1(c.column);
        const int col = g->ColIndex(key);
        pressCell(g, 2, col, Qt::LeftButton);
        ASSERT_EQ(ui::focused(), static_cast<QWidget*>(g));
        ui::type(QString::fromLatin1(c.typed));
        if (c.enter)
            ui::press(Qt::Key_Return);
        QStringList expected = lines(w);
        // Typed with no Return between, the clerk's text is the cell's too.
        if (!c.enter && *c.typed) {
            QStringList cells = expected[1].split(QLatin1Char('|'));
            cells[col] = QString::fromLatin1(c.typed);
            expected[1] = cells.join(QLatin1Char('|'));
        }
        const int row = scanIsANewLine(w, QString::fromLatin1(c.code), c.goodsId, &expected);
        if (row) {
            EXPECT_EQ(cellNumber(w, row, QStringLiteral("qty")), 1.0);
        }
        EXPECT_EQ(MsgBox::Failures(), QStringList());
        MsgBox::ClearShown();
        delete w;
    }
}

// A barcode given to a packing unit at another desk after the window
// opened is a scan as well: the catalogue is read when the Return comes.
TEST_P(BillScanTest, ABarcodeStoredElsewhereSinceIsAScanToo)
{
    frmBill* w = threeLines();
    FlexGrid* g = bill::vs_bill(w);
    exec(QStringLiteral("insert into tb_goods_detail (id,headId,isDefault,rowNo,goodsDetailCode,unit,packQty,"
                        "weight,inPrice,salePrice) values (7,4,0,2,'6909000000017','箱',12,6,48,60)"));
    pressCell(g, 2, g->ColIndex(QStringLiteral("qty")), Qt::LeftButton);
    const int row = scanIsANewLine(w, QStringLiteral("6909000000017"), 4);
    if (row) {
        EXPECT_EQ(g->TextMatrix(row, g->ColIndex(QStringLiteral("unit"))), QStringLiteral("箱"));
    }
    delete w;
}

// The strip's 数量 and 价格 boxes: a scan typed into one (after the box's
// key, a click, or the clerk's own figure) leaves the box as it was before
// the scan's first character, and the new line takes that figure.
TEST_P(BillScanTest, AScanInTheStripBoxesIsANewLineWithTheirFigures)
{
    const struct {
        const char* name;
        Qt::Key key; // the key that reaches the box; unknown: a click into it
        const char* typed;
        double qty;
        double price; // 0: the catalogue's
    } cases[] = {
        {"F3, a scan", Qt::Key_F3, "", 1, 0},
        {"F3, 3, a scan", Qt::Key_F3, "3", 3, 0},
        {"a click into the quantity, a scan", Qt::Key_unknown, "", 1, 0},
        {"F5, a scan", Qt::Key_F5, "", 1, 0},
        {"F5, 4.5, a scan", Qt::Key_F5, "4.5", 1, 4.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frmBill* w = threeLines();
        if (c.key == Qt::Key_unknown) {
            QLineEdit* qty = bill::txt_Qty(w);
            QTest::mouseClick(qty, Qt::LeftButton, {}, qty->rect().center());
            QApplication::processEvents();
        } else {
            ui::press(c.key);
        }
        ui::type(QString::fromLatin1(c.typed));
        const int row = scanIsANewLine(w, QString::fromLatin1(kDigits), 5);
        if (row) {
            EXPECT_EQ(cellNumber(w, row, QStringLiteral("qty")), c.qty);
            EXPECT_EQ(cellNumber(w, row, priceKey()), c.price                           ? c.price
                                                      : GetParam() == BillDirection::In ? 1.5
                                                                                        : 2.0);
        }
        // The strip is ready for the next line.
        EXPECT_EQ(bill::txt_Qty(w)->text(), QStringLiteral("1"));
        delete w;
    }
}

// The head's boxes that take typing: a scan typed after the clerk's own
// text leaves that text, and is a new line.
TEST_P(BillScanTest, AScanInAHeadBoxIsANewLine)
{
    const struct {
        const char* name;
        std::function<QWidget*(frmBill*)> box;
    } boxes[] = {
        {"the partner's bill number", [](frmBill* w) { return bill::txt_ubillNo(w); }},
        {"the remark", [](frmBill* w) { return bill::txt_remark(w); }},
    };
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.name);
        frmBill* w = threeLines();
        QWidget* box = b.box(w);
        QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
        QApplication::processEvents();
        ui::type(QStringLiteral("PO-7"));
        scanIsANewLine(w, QString::fromLatin1(kDigits), 5);
        const QString text =
            box == bill::txt_remark(w) ? bill::txt_remark(w)->toPlainText() : bill::txt_ubillNo(w)->text();
        EXPECT_EQ(text, QStringLiteral("PO-7"));
        delete w;
    }
}

// A pop-up menu open (the grid's, a box's own): a scan closes it with
// nothing chosen and is a new line.
TEST_P(BillScanTest, AScanOverAMenuClosesItAndIsANewLine)
{
    const struct {
        const char* name;
        std::function<std::pair<QWidget*, QPoint>(frmBill*)> where;
    } places[] = {
        {"a cell of line 2",
         [](frmBill* w) {
             FlexGrid* g = bill::vs_bill(w);
             const QModelIndex index = g->model()->index(1, g->ColIndex(QStringLiteral("goodsName")));
             return std::pair<QWidget*, QPoint>(g->viewport(), g->visualRect(index).center());
         }},
        {"the partner",
         [](frmBill* w) {
             return std::pair<QWidget*, QPoint>(bill::txt_partnerName(w),
                                                bill::txt_partnerName(w)->rect().center());
         }},
        {"the bill's amount",
         [](frmBill* w) {
             return std::pair<QWidget*, QPoint>(bill::txt_BillAmount(w),
                                                bill::txt_BillAmount(w)->rect().center());
         }},
        {"the partner's bill number",
         [](frmBill* w) {
             return std::pair<QWidget*, QPoint>(bill::txt_ubillNo(w), bill::txt_ubillNo(w)->rect().center());
         }},
    };
    for (const auto& p : places) {
        SCOPED_TRACE(p.name);
        frmBill* w = threeLines();
        const auto [target, point] = p.where(w);
        QTest::mousePress(target, Qt::RightButton, {}, point);
        QTest::mouseRelease(target, Qt::RightButton, {}, point);
        QApplication::processEvents();
        // The box's own menu comes with the context menu event a window system sends.
        if (!QApplication::activePopupWidget()) {
            QContextMenuEvent menuAsked(QContextMenuEvent::Mouse, point, target->mapToGlobal(point));
            QApplication::sendEvent(target, &menuAsked);
        }
        QApplication::processEvents();
        ASSERT_NE(qobject_cast<QMenu*>(QApplication::activePopupWidget()), nullptr) << "the menu is open";
        scanIsANewLine(w, QString::fromLatin1(kDigits), 5);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(DialogRunner::PendingHandlers(), 0);
        delete w;
    }
}

// From the grid with no cell being edited, F3, F5 and F6 go to the strip as
// from outside it; in an open cell they are the cell's.
TEST_P(BillScanTest, TheStripKeysFromTheGrid)
{
    const struct {
        Qt::Key key;
        bool editing;
        const char* focus; // empty: the grid keeps it
    } cases[] = {
        {Qt::Key_F3, false, "txt_Qty"}, {Qt::Key_F5, false, "price"}, {Qt::Key_F6, false, "cobo_location"},
        {Qt::Key_F3, true, ""},         {Qt::Key_F5, true, ""},       {Qt::Key_F6, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString() + (c.editing ? " editing" : ""));
        frmBill* w = threeLines();
        FlexGrid* g = bill::vs_bill(w);
        const QStringList before = lines(w);
        pressCell(g, 2, g->ColIndex(QStringLiteral("goodsName")), Qt::LeftButton);
        if (c.editing)
            ui::type(QStringLiteral("x"));
        ui::press(c.key);
        const std::string focus = c.focus;
        if (focus.empty()) {
            EXPECT_TRUE(g->IsEditing());
        } else {
            ASSERT_NE(ui::focused(), nullptr);
            EXPECT_EQ(ui::focused()->objectName(),
                      focus == "price" ? bill::txt_price(w)->objectName() : QString::fromLatin1(c.focus));
            EXPECT_EQ(lines(w), before);
        }
        delete w;
    }
}

// After the partner picker the focus is home; the hint's Ctrl+Z goes into
// the grid, F3 from there to the quantity: 9, Return and a scan make a line
// of 9, no line changed.
TEST_P(BillScanTest, CtrlZF3AfterThePartnerPickerTypeTheQuantity)
{
    frmBill* w = threeLines();
    FlexGrid* g = bill::vs_bill(w);
    DialogRunner::QueueHandler([](QDialog*) { return int(QDialog::Rejected); });
    QTest::mouseClick(bill::btn_searchPartner(w), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(DialogRunner::PendingHandlers(), 0);
    // The window's focus, where the keys go also with no window active.
    ASSERT_EQ(w->focusWidget(), bill::txt_GoodsCode(w));
    ui::press(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(w->focusWidget(), static_cast<QWidget*>(g));
    ui::press(Qt::Key_F3);
    ASSERT_EQ(w->focusWidget(), bill::txt_Qty(w));
    ui::type(QStringLiteral("9"));
    ui::press(Qt::Key_Return);
    EXPECT_EQ(w->focusWidget(), bill::txt_GoodsCode(w));
    for (const char* code : {kDigits, "6909"}) {
        SCOPED_TRACE(code);
        const int row = scanIsANewLine(w, QString::fromLatin1(code), std::string(code) == kDigits ? 5 : 4);
        if (row && std::string(code) == kDigits) {
            EXPECT_EQ(cellNumber(w, row, QStringLiteral("qty")), 9.0);
        }
    }
    delete w;
}

// What is no barcode stays where the clerk typed it: a quantity of 12, a
// lot number L1, the first digits of a barcode, a catalogue code shorter
// than a barcode, a barcode with more after it; in the strip's quantity too.
TEST_P(BillScanTest, TypingThatIsNoBarcodeStaysWhereItIsTyped)
{
    const struct {
        const char* column; // empty: the strip's quantity
        const char* typed;
    } cases[] = {
        {"qty", "12"},
        {"lotNo", "L1"},
        {"goodsName", "692116850925"},
        {"qty", "6909"},
        {"lotNo", "6921168509256X"},
        {"remark", "L2403150"},
        {"", "12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.typed);
        frmBill* w = threeLines();
        FlexGrid* g = bill::vs_bill(w);
        const QStringList before = lines(w);
        const QString typed = QString::fromLatin1(c.typed);
        if (*c.column) {
            const int col = g->ColIndex(QLatin1String(c.column));
            pressCell(g, 2, col, Qt::LeftButton);
            ui::type(typed);
            ui::press(Qt::Key_Return);
            EXPECT_EQ(g->TextMatrix(2, col), typed);
        } else {
            ui::press(Qt::Key_F3);
            ui::type(typed);
            ui::press(Qt::Key_Return);
            EXPECT_EQ(bill::txt_Qty(w)->text(), typed);
            EXPECT_EQ(ui::focused(), bill::txt_GoodsCode(w));
        }
        EXPECT_EQ(lines(w).size(), before.size());
        EXPECT_EQ(lines(w).at(0), before.at(0));
        EXPECT_EQ(lines(w).at(2), before.at(2));
        EXPECT_EQ(MsgBox::Failures(), QStringList());
        MsgBox::ClearShown();
        delete w;
    }
}

// Outbound, a scan in a cell meets the negative-stock question as at the
// code box: No leaves every line as it was, Yes makes the line. Inbound
// asks nothing.
TEST_P(BillScanTest, AScanInACellAsksAboutNegativeStockAsTheCodeBoxDoes)
{
    frmBill::SetStockProbe(
        [](qint64 goodsId) { return goodsId == 5 ? std::optional<Decimal>(Decimal()) : std::nullopt; });
    const bool out = GetParam() == BillDirection::Out;
    for (const MsgAnswer answer : {MsgAnswer::No, MsgAnswer::Yes}) {
        SCOPED_TRACE(answer == MsgAnswer::Yes ? "Yes" : "No");
        frmBill* w = threeLines();
        FlexGrid* g = bill::vs_bill(w);
        pressCell(g, 2, g->ColIndex(priceKey()), Qt::LeftButton);
        ui::type(QStringLiteral("3.5"));
        ui::press(Qt::Key_Return);
        const QStringList before = lines(w);
        if (out)
            MsgBox::QueueAnswer(answer);
        if (answer == MsgAnswer::Yes || !out) {
            scanIsANewLine(w, QString::fromLatin1(kDigits), 5);
        } else {
            ui::type(QString::fromLatin1(kDigits));
            ui::press(Qt::Key_Return);
            EXPECT_EQ(lines(w), before);
            EXPECT_EQ(ui::focused(), bill::txt_GoodsCode(w));
            EXPECT_EQ(bill::txt_GoodsCode(w)->selectedText(), QString::fromLatin1(kDigits))
                << "kept for the next scan";
        }
        EXPECT_EQ(MsgBox::PendingAnswers(), 0);
        EXPECT_EQ(MsgBox::LastText().contains(QStringLiteral("出现负数")), out);
        MsgBox::ClearShown();
        delete w;
    }
}

// Pictures of "price 3.5, Return, a scan" when WMS_SCREENSHOT_DIR names a folder.
TEST_P(BillScanTest, PictureOfAScanAfterAPrice)
{
    const ScreenShots shots;
    if (!shots.wanted())
        GTEST_SKIP() << "WMS_SCREENSHOT_DIR not set";
    frmBill* w = threeLines();
    w->move(0, 0);
    w->resize(QGuiApplication::primaryScreen()->availableSize());
    FlexGrid* g = bill::vs_bill(w);
    pressCell(g, 2, g->ColIndex(priceKey()), Qt::LeftButton);
    ui::type(QStringLiteral("3.5"));
    ui::press(Qt::Key_Return);
    scanIsANewLine(w, QString::fromLatin1(kDigits), 5);
    EXPECT_TRUE(shots.take(GetParam() == BillDirection::In ? "bill-scan-after-price-in"
                                                           : "bill-scan-after-price-out"));
    delete w;
}

INSTANTIATE_TEST_SUITE_P(BothDirections, BillScanTest,
                         ::testing::Values(BillDirection::In, BillDirection::Out), directionName);

// Where a scan starts in what was typed in a row: the longest tail that is
// a barcode, of at least eight characters.
TEST(ScanStart, TheLongestTailThatIsABarcode)
{
    const std::set<QString> barcodes{QStringLiteral("69211685"), QStringLiteral("6921168509256"),
                                     QStringLiteral("1234567")};
    const auto isBarcode = [&](const QString& text) { return barcodes.count(text) > 0; };
    const struct {
        const char* typed;
        std::optional<qsizetype> start;
    } cases[] = {
        {"6921168509256", 0}, {"126921168509256", 2},           {"69211685", 0},
        {"x69211685", 1},     {"1234567", std::nullopt},        {"12", std::nullopt},
        {"", std::nullopt},   {"6921168509256x", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(ScanStart(QString::fromLatin1(c.typed), isBarcode), c.start);
    }
}

} // namespace
