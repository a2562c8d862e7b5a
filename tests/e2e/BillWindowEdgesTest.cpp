#include "BillControls.h"
#include "DayFixture.h"
#include "ScreenShots.h"

#include "uvg.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <functional>

namespace
{

// Three goods, a location and a partner; the program started and logged in
// as admin, its frame filling the screen.
class BillWindowEdgesTest : public DayTest
{
  protected:
    void SetUp() override
    {
        DayTest::SetUp();
        exec(QStringLiteral(
            "insert into tb_dictionary (id,utype,uname,isstart) values (5,'goodsType','饮料',1)"));
        exec(QStringLiteral("insert into tb_goods_head (id,goodsTypeId,goodsCode,goodsName,goodsDesc,pinyin) "
                            "values (1,5,'G001','可口可乐','330ml','KKKL'),(2,5,'G002','雪碧','500ml','XB'),"
                            "(3,5,'G003','芬达','500ml','FD')"));
        exec(QStringLiteral(
            "insert into tb_goods_detail (id,headId,isDefault,rowNo,goodsDetailCode,unit,packQty,"
            "weight,inPrice,salePrice) values (1,1,1,1,'6901','瓶',1,0.35,2.5,3.5),"
            "(2,2,1,1,'6903','瓶',1,0.5,2,3),(3,3,1,1,'6905','瓶',1,0.5,4,5)"));
        exec(QStringLiteral(
            "insert into tb_location (id,locationCode,uname,state) values (1,'A-01','一号',1)"));
        exec(QStringLiteral("insert into tb_location_fun (locationId,departmentId) values (1,1)"));
        exec(QStringLiteral("insert into tb_customer (id,utype,customerCode,uname,status) values "
                            "(7,2,'ct-2403-00001','华联超市',1),(8,1,'ct-2403-00002','可乐公司',1)"));
        ASSERT_TRUE(start(QStringLiteral("admin"), QStringLiteral("740")));
        frame().setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        ui::activate(&frame());
    }
    // 入库业务 from the menu, for the partner.
    frmImport* inbound()
    {
        menu("menu_rk");
        auto* in = window<frmImport>("frmImport");
        if (in)
            in->Import_Add(7, QStringLiteral("华联超市"));
        return in;
    }

    // A scan with no window active: the code and Return.
    static void scan(const QString& code)
    {
        QApplication::setActiveWindow(nullptr);
        ui::type(code);
        ui::press(Qt::Key_Return);
    }
    static void pressOn(QWidget* w, QPoint pos)
    {
        QTest::mouseClick(w, Qt::LeftButton, {}, pos);
        QApplication::processEvents();
        QApplication::processEvents();
    }
};

// The parts of the grid that are no cell, pressed with and without a cell
// editor open: the editor's value is committed, and the next scan adds its
// line and changes no cell.
TEST_F(BillWindowEdgesTest, AClickOnTheGridsEmptyAreaSendsTheNextScanToTheCodeBox)
{
    using Where = std::function<std::pair<QWidget*, QPoint>(FlexGrid*)>;
    const struct {
        const char* name;
        Where where;
    } parts[] = {
        {"below the last row",
         [](FlexGrid* g) {
             const QRect last = g->visualRect(g->model()->index(g->Rows() - 1 - g->FixedRows(), 0));
             return std::pair<QWidget*, QPoint>(g->viewport(), QPoint(20, last.bottom() + 40));
         }},
        {"right of the last column",
         [](FlexGrid* g) {
             const int right = g->horizontalHeader()->length() - g->horizontalHeader()->offset();
             return std::pair<QWidget*, QPoint>(g->viewport(), QPoint(right + 10, 5));
         }},
        {"the header's grey end",
         [](FlexGrid* g) {
             QHeaderView* h = g->horizontalHeader();
             return std::pair<QWidget*, QPoint>(h->viewport(),
                                                QPoint(h->length() - h->offset() + 10, h->height() / 2));
         }},
        {"a line's grey row number",
         [](FlexGrid* g) {
             return std::pair<QWidget*, QPoint>(g->viewport(),
                                                g->visualRect(g->model()->index(1, 0)).center());
         }},
        {"the corner between the scroll bars",
         [](FlexGrid* g) {
             // Wide columns and tall lines bring both scroll bars.
             for (int c = 1; c < g->Cols(); ++c)
                 g->setColumnWidth(c, 200);
             for (int r = 1; r < g->Rows(); ++r)
                 g->setRowHeight(r, g->PixelsToTwips(g->viewport()->height()));
             QApplication::processEvents();
             const int x = g->verticalScrollBar()->mapTo(g, QPoint(0, 0)).x();
             const int y = g->horizontalScrollBar()->mapTo(g, QPoint(0, 0)).y();
             EXPECT_TRUE(g->verticalScrollBar()->isVisible() && g->horizontalScrollBar()->isVisible());
             return std::pair<QWidget*, QPoint>(g, QPoint(x + 3, y + 3));
         }},
    };
    for (const bool editorOpen : {false, true}) {
        for (const auto& p : parts) {
            SCOPED_TRACE(std::string(p.name) + (editorOpen ? ", editor open" : ""));
            frmImport* in = inbound();
            ASSERT_NE(in, nullptr);
            enterGoods(in, QStringLiteral("6901"));
            enterGoods(in, QStringLiteral("6903"));
            FlexGrid* g = bill::vs_bill(in);
            const int qty = g->ColIndex(QStringLiteral("qty"));
            // Narrow columns leave room right of the last one.
            for (int c = 1; c < g->Cols(); ++c)
                g->setColumnWidth(c, std::min(g->columnWidth(c), 40));
            ui::clickCell(g, 1, qty);
            if (editorOpen) {
                ui::type(QStringLiteral("8"));
                ASSERT_TRUE(g->IsEditing());
            }
            const auto [target, pos] = p.where(g);
            ASSERT_TRUE(target->rect().contains(pos)) << pos.x() << "," << pos.y();
            // No cell a clerk can make current, nor a control, is under the press.
            if (target == g->viewport()) {
                ASSERT_FALSE(g->indexAt(pos).flags() & Qt::ItemIsEnabled);
            }
            if (target == g) {
                ASSERT_EQ(g->childAt(pos), nullptr);
            }
            pressOn(target, pos);

            EXPECT_FALSE(g->IsEditing());
            EXPECT_EQ(frame().focusWidget(), bill::txt_GoodsCode(in));
            EXPECT_EQ(g->TextMatrix(1, qty), editorOpen ? QStringLiteral("8") : QStringLiteral("1"));
            const QStringList before = billLines(in);
            scan(QStringLiteral("6905"));
            const QStringList after = billLines(in);
            ASSERT_EQ(after.size(), before.size() + 1);
            EXPECT_EQ(after.mid(0, before.size()), before);
            EXPECT_TRUE(after.last().contains(QStringLiteral("|6905|"))) << after.last().toStdString();
            EXPECT_EQ(faults(), QStringList());

            answer(MsgAnswer::Yes);
            in->parentWidget()->close();
            settle();
            MsgBox::ClearShown();
        }
    }
}

// The focus routine commits an open cell editor before it moves the focus,
// also where no focus change reaches the editor: with no window active (as
// after a dialog closed on an X display) 数量 is opened by typing "8", then
// the title band is clicked. The 8 is kept and the scan adds its line.
TEST_F(BillWindowEdgesTest, GoingHomeCommitsTheOpenCellEvenWithNoWindowActive)
{
    frmImport* in = inbound();
    ASSERT_NE(in, nullptr);
    enterGoods(in, QStringLiteral("6901"));
    FlexGrid* g = bill::vs_bill(in);
    const int qty = g->ColIndex(QStringLiteral("qty"));
    ui::clickCell(g, 1, qty);
    QApplication::setActiveWindow(nullptr);
    ui::type(QStringLiteral("8"));
    ASSERT_TRUE(g->IsEditing());
    ui::click(in, "pic_title");
    EXPECT_FALSE(g->IsEditing());
    EXPECT_EQ(g->TextMatrix(1, qty), QStringLiteral("8"));
    EXPECT_EQ(frame().focusWidget(), bill::txt_GoodsCode(in));
    scan(QStringLiteral("6903"));
    EXPECT_EQ(g->TextMatrix(1, qty), QStringLiteral("8"));
    EXPECT_EQ(billLines(in).size(), 2);
}

// Lines of 0.1, 25.0 and 5.0 (¥30.1): the last one deleted by "-", by the
// menu's 删除行 and by Ctrl+D leaves ¥25.1 at once and after the save; a
// middle line deleted, a row inserted and a line pasted over another follow
// too.
TEST_F(BillWindowEdgesTest, TheBillsAmountFollowsEveryChangeToTheLines)
{
    const struct {
        const char* name;
        std::function<void(frmBill*)> remove;
    } ways[] = {
        {"the - button", [](frmBill* w) { ui::click(w, "btn_DeleteRow"); }},
        {"the menu's 删除行",
         [](frmBill* w) {
             ui::rightClickCell(bill::vs_bill(w), 3, bill::vs_bill(w)->ColIndex(QStringLiteral("goodsName")));
             auto* menu = QApplication::activePopupWidget();
             ASSERT_NE(menu, nullptr);
             ui::child<QAction>(w, "menu_deleteRow")->trigger();
             menu->close();
             QApplication::processEvents();
         }},
        {"Ctrl+D", [](frmBill*) { ui::press(Qt::Key_D, Qt::ControlModifier); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        frmImport* in = inbound();
        ASSERT_NE(in, nullptr);
        enterGoods(in, QStringLiteral("6901"), QStringLiteral("1"), QStringLiteral("0.1"));
        enterGoods(in, QStringLiteral("6903"), QStringLiteral("1"), QStringLiteral("25"));
        enterGoods(in, QStringLiteral("6905"), QStringLiteral("1"), QStringLiteral("5"));
        FlexGrid* g = bill::vs_bill(in);
        ASSERT_EQ(billLines(in).size(), 3);
        EXPECT_EQ(bill::txt_BillAmount(in)->text(), QStringLiteral("￥30.1"));
        ui::clickCell(g, 3, g->ColIndex(QStringLiteral("goodsName")));
        way.remove(in);
        EXPECT_EQ(billLines(in).size(), 2);
        EXPECT_EQ(g->Row(), 2);
        EXPECT_EQ(bill::txt_BillAmount(in)->text(), QStringLiteral("￥25.1"));
        answer(MsgAnswer::Yes);
        ui::focusOn(bill::txt_GoodsCode(in));
        ui::press(Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(MsgBox::LastText(), QStringLiteral("保存成功!"));
        EXPECT_EQ(bill::txt_BillAmount(in)->text(), QStringLiteral("￥25.1"));

        // A row inserted, a middle line deleted.
        ui::clickCell(g, 1, g->ColIndex(QStringLiteral("goodsName")));
        ui::press(Qt::Key_I, Qt::ControlModifier);
        EXPECT_EQ(bill::txt_BillAmount(in)->text(), QStringLiteral("￥25.1"));
        ui::clickCell(g, 2, g->ColIndex(QStringLiteral("goodsName")));
        ui::click(in, "btn_DeleteRow");
        EXPECT_EQ(bill::txt_BillAmount(in)->text(), QStringLiteral("￥25.0"));
        answer(MsgAnswer::Yes);
        in->parentWidget()->close();
        settle();
        MsgBox::ClearShown();
    }
}

// A quantity pasted over a line (and a cut) changes its amount and the
// bill's at once, the cursor staying where it was.
TEST_F(BillWindowEdgesTest, PastedQuantitiesChangeTheAmountsAtOnce)
{
    frmImport* in = inbound();
    ASSERT_NE(in, nullptr);
    enterGoods(in, QStringLiteral("6901"), QStringLiteral("1"), QStringLiteral("0.1"));
    enterGoods(in, QStringLiteral("6903"), QStringLiteral("1"), QStringLiteral("25"));
    FlexGrid* g = bill::vs_bill(in);
    const int qty = g->ColIndex(QStringLiteral("qty"));
    const int amount = g->ColIndex(QStringLiteral("totalAmount"));
    auto* helper = static_cast<uvg*>(g->helper());
    ASSERT_NE(helper, nullptr);
    QApplication::clipboard()->setText(QStringLiteral("3"));
    ui::clickCell(g, 2, qty);
    helper->uPaste();
    EXPECT_EQ(g->TextMatrix(2, qty), QStringLiteral("3"));
    EXPECT_DOUBLE_EQ(g->TextMatrix(2, amount).toDouble(), 75.0) << g->TextMatrix(2, amount).toStdString();
    EXPECT_EQ(g->Row(), 2);
    EXPECT_EQ(g->Col(), qty);
    QApplication::processEvents();
    EXPECT_EQ(bill::txt_BillAmount(in)->text(), QStringLiteral("￥75.1"));
    ui::clickCell(g, 1, qty);
    helper->uCut();
    QApplication::processEvents();
    EXPECT_EQ(bill::txt_BillAmount(in)->text(), QStringLiteral("￥75.0"));
}

// Return on a focused button of the bill window does what a click does: "+"
// adds a row, "-" deletes one, each "..." opens its picker.
TEST_F(BillWindowEdgesTest, ReturnOnAFocusedButtonPressesIt)
{
    frmImport* in = inbound();
    ASSERT_NE(in, nullptr);
    enterGoods(in, QStringLiteral("6901"));
    const int rows = bill::vs_bill(in)->Rows();
    const auto returnOn = [&](QPushButton* b) {
        ui::activate(in);
        b->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(b->hasFocus());
        ui::press(Qt::Key_Return);
    };
    returnOn(bill::btn_addRow(in));
    EXPECT_EQ(bill::vs_bill(in)->Rows(), rows + 1);
    returnOn(bill::btn_DeleteRow(in));
    EXPECT_EQ(bill::vs_bill(in)->Rows(), rows);
    for (QPushButton* b : {bill::btn_searchPartner(in), bill::btn_searchGoods(in)}) {
        SCOPED_TRACE(b->objectName().toStdString());
        bool opened = false;
        DialogRunner::QueueHandler([&opened](QDialog* d) {
            opened = qobject_cast<frm_select*>(d) != nullptr;
            return int(QDialog::Rejected);
        });
        returnOn(b);
        EXPECT_TRUE(opened);
        EXPECT_EQ(DialogRunner::PendingHandlers(), 0);
    }
    // Enter on the keypad too.
    returnOn(bill::btn_addRow(in));
    EXPECT_EQ(bill::vs_bill(in)->Rows(), rows + 1);
    bill::btn_DeleteRow(in)->setFocus(Qt::TabFocusReason);
    ui::press(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(bill::vs_bill(in)->Rows(), rows);
}

// Esc leaves the picker with nothing picked, in each of its modes and
// wherever its focus stands (the keyword box with a scan typed into it, the
// list): no partner, no line, no location is taken.
TEST_F(BillWindowEdgesTest, EscLeavesThePickerWithNothingPicked)
{
    frmImport* in = inbound();
    ASSERT_NE(in, nullptr);
    enterGoods(in, QStringLiteral("6901"));
    bill::vs_bill(in)->setTextMatrix(1, QStringLiteral("locationCode"), QString());
    const struct {
        const char* name;
        std::function<void(frmBill*)> open;
    } modes[] = {
        {"partner", [](frmBill* w) { ui::click(w, "btn_searchSupplier"); }},
        {"goods", [](frmBill* w) { ui::click(w, "btn_searchGoods"); }},
        {"location",
         [](frmBill* w) {
             ui::rightClickCell(bill::vs_bill(w), 1, bill::vs_bill(w)->ColIndex(QStringLiteral("goodsName")));
             if (QWidget* menu = QApplication::activePopupWidget())
                 menu->close();
             ui::child<QAction>(w, "menu_Batch_setLocation")->trigger();
         }},
    };
    for (const auto& m : modes) {
        for (const bool inList : {false, true}) {
            SCOPED_TRACE(std::string(m.name) + (inList ? ", in the list" : ", in the keyword box"));
            const QStringList before = gridTexts(bill::vs_bill(in));
            const QString partner = bill::txt_partnerName(in)->text();
            bool closed = false;
            DialogRunner::QueueHandler([&](QDialog* d) {
                auto* p = qobject_cast<frm_select*>(d);
                EXPECT_NE(p, nullptr);
                if (!p)
                    return int(QDialog::Rejected);
                ui::activate(p);
                if (inList && p->vgInput->Rows() >= 2) {
                    ui::focusOn(p->utxtkeyword);
                    ui::press(Qt::Key_Down);
                    EXPECT_EQ(ui::focused(), static_cast<QWidget*>(p->vgInput));
                } else {
                    ui::focusOn(p->utxtkeyword);
                    ui::type(QStringLiteral("69"));
                }
                ui::press(Qt::Key_Escape);
                closed = !p->isVisible();
                // Accepted would be a pick: the picker answers what it was left with.
                return p->result();
            });
            m.open(in);
            settle();
            EXPECT_TRUE(closed);
            EXPECT_EQ(DialogRunner::PendingHandlers(), 0);
            EXPECT_EQ(gridTexts(bill::vs_bill(in)), before);
            EXPECT_EQ(bill::txt_partnerName(in)->text(), partner);
            EXPECT_EQ(faults(), QStringList());
        }
    }
}

// One Tab leaves a date box and one Shift+Tab goes back, in the bill
// window, the report conditions and the schedule list; its drop-down
// calendar is Chinese.
TEST_F(BillWindowEdgesTest, OneTabLeavesADateBox)
{
    frmImport* in = inbound();
    ASSERT_NE(in, nullptr);
    ui::activate(in);
    bill::dt_createDate(in)->setFocus(Qt::TabFocusReason);
    ui::press(Qt::Key_Tab);
    EXPECT_EQ(ui::focused(), static_cast<QWidget*>(bill::txt_ubillNo(in)));
    bill::dt_createDate(in)->setFocus(Qt::TabFocusReason);
    ui::press(Qt::Key_Backtab);
    EXPECT_EQ(ui::focused(), static_cast<QWidget*>(bill::cobo_billType(in)));
    QCalendarWidget* calendar = bill::dt_createDate(in)->calendarWidget();
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->locale().monthName(12), QStringLiteral("十二月"));
    EXPECT_EQ(calendar->locale().dayName(1, QLocale::ShortFormat), QStringLiteral("周一"));

    menu("menu_rk_bill");
    QWidget* report = WindowRegistry::instance(QStringLiteral("frm_rpt_rkHead"));
    ASSERT_NE(report, nullptr);
    for (const char* name : {"dt_createDateFrom", "dt_createDateTo"}) {
        SCOPED_TRACE(name);
        auto* box = ui::child<QDateEdit>(report, name);
        ASSERT_NE(box, nullptr);
        ui::activate(report);
        box->setFocus(Qt::TabFocusReason);
        ui::press(Qt::Key_Tab);
        EXPECT_NE(ui::focused(), box);
        box->setFocus(Qt::TabFocusReason);
        ui::press(Qt::Key_Backtab);
        EXPECT_NE(ui::focused(), box);
    }
}

// Every dialog of the frame's menus is left by Esc, wherever its focus
// stands, with nothing saved: the options, the password change (its boxes
// filled in), the about box and the calendar.
TEST_F(BillWindowEdgesTest, EscLeavesEveryDialogOfTheMenus)
{
    const QVariant password = GetFieldValue(QStringLiteral("pw"), QStringLiteral("tb_user"),
                                            QStringLiteral(" and id=1"), ParamMap{});
    for (const char* entry : {"menu_opt", "menu_modiflypw", "menu_aboutus", "menu_Calendar"}) {
        SCOPED_TRACE(entry);
        bool shown = false;
        bool closed = false;
        int result = -1;
        DialogRunner::QueueHandler([&](QDialog* d) {
            shown = true;
            ui::activate(d);
            // Typed into each of its boxes first.
            for (QLineEdit* box : d->findChildren<QLineEdit*>()) {
                if (!box->isVisible() || !box->isEnabled() || box->isReadOnly())
                    continue;
                ui::focusOn(box);
                ui::type(QStringLiteral("7401"));
            }
            ui::press(Qt::Key_Escape);
            closed = !d->isVisible();
            result = d->result();
            return result;
        });
        menu(entry);
        settle();
        EXPECT_TRUE(shown);
        EXPECT_TRUE(closed);
        EXPECT_EQ(result, int(QDialog::Rejected));
        EXPECT_EQ(DialogRunner::PendingHandlers(), 0);
        EXPECT_EQ(MsgBox::ShownTexts(), QStringList());
        MsgBox::ClearShown();
    }
    EXPECT_EQ(GetFieldValue(QStringLiteral("pw"), QStringLiteral("tb_user"), QStringLiteral(" and id=1"),
                            ParamMap{}),
              password);
}

// The calendar's own dialogs are left by Esc as well, wherever their focus
// stands: the new entry (its content and time typed into) saves nothing, and
// the list closes; the calendar itself is left by Esc after them.
TEST_F(BillWindowEdgesTest, EscLeavesTheCalendarsOwnDialogsWithNothingSaved)
{
    const int entries = count(QStringLiteral("tb_events"));
    QStringList left;
    const auto leaveByEsc = [&left](QDialog* d) {
        ui::activate(d);
        const QList<QWidget*> boxes = d->findChildren<QWidget*>();
        for (QWidget* box : boxes) {
            if (!qobject_cast<QLineEdit*>(box) && !qobject_cast<QPlainTextEdit*>(box))
                continue;
            if (!box->isVisible() || !box->isEnabled())
                continue;
            ui::focusOn(box);
            ui::type(QStringLiteral("7401"));
        }
        ui::press(Qt::Key_Escape);
        if (!d->isVisible() && d->result() == int(QDialog::Rejected))
            left << d->objectName();
        return d->result();
    };
    DialogRunner::QueueHandler([&](QDialog* calendar) {
        ui::activate(calendar);
        for (const char* button : {"btn_addNew", "btn_list"}) {
            SCOPED_TRACE(button);
            DialogRunner::QueueHandler(leaveByEsc);
            ui::click(calendar, button);
            EXPECT_EQ(DialogRunner::PendingHandlers(), 0);
            ui::activate(calendar);
        }
        return leaveByEsc(calendar);
    });
    menu("menu_Calendar");
    settle();
    EXPECT_EQ(left, (QStringList{QStringLiteral("frmEvents"), QStringLiteral("frm_qjcx"),
                                 QStringLiteral("FrmCalendar")}));
    EXPECT_EQ(DialogRunner::PendingHandlers(), 0);
    EXPECT_EQ(count(QStringLiteral("tb_events")), entries);
    EXPECT_EQ(MsgBox::ShownTexts(), QStringList());
}

// Pictures for a person to look at, taken of the whole screen the tests run
// on (an X display under xvfb-run at the size to be seen): the date's
// drop-down calendar, the bill after a click below its rows and a scan, the
// amount after the last line went, and 入库单据 opened over 出库业务.
// WMS_SCREENSHOT_DIR names the folder; the test does nothing without it.
TEST_F(BillWindowEdgesTest, Screenshots)
{
    const ScreenShots shots;
    if (!shots.wanted())
        GTEST_SKIP() << "WMS_SCREENSHOT_DIR not set";
    const auto shot = [&](const char* name) { EXPECT_TRUE(shots.take(name)); };
    frmImport* in = inbound();
    ASSERT_NE(in, nullptr);
    enterGoods(in, QStringLiteral("6901"), QStringLiteral("1"), QStringLiteral("0.1"));
    enterGoods(in, QStringLiteral("6903"), QStringLiteral("1"), QStringLiteral("25"));
    enterGoods(in, QStringLiteral("6905"), QStringLiteral("1"), QStringLiteral("5"));

    // The drop-down opens by its arrow.
    QDateEdit* date = bill::dt_createDate(in);
    QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(date->width() - 6, date->height() / 2));
    shot("date-dropdown");
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();

    FlexGrid* g = bill::vs_bill(in);
    ui::clickCell(g, 1, g->ColIndex(QStringLiteral("qty")));
    const QRect last = g->visualRect(g->model()->index(g->Rows() - 1 - g->FixedRows(), 0));
    pressOn(g->viewport(), QPoint(30, last.bottom() + 60));
    scan(QStringLiteral("6905"));
    shot("bill-after-click-below-rows-and-scan");

    ui::clickCell(g, g->Rows() - 1, g->ColIndex(QStringLiteral("goodsName")));
    ui::click(in, "btn_DeleteRow");
    shot("bill-total-after-last-line-deleted");

    menu("menu_ck");
    auto* out = window<frmExport>("frmExport");
    ASSERT_NE(out, nullptr);
    menu("menu_rk_bill");
    shot("report-over-outbound-bill");
}

// A report opened over 出库业务 does not show the bill's key hints below it
// as its own; back in the bill they show again, in their place.
TEST_F(BillWindowEdgesTest, TheBillsKeyHintsShowOnlyWithTheBill)
{
    menu("menu_ck");
    auto* out = window<frmExport>("frmExport");
    ASSERT_NE(out, nullptr);
    auto* keys = ui::child<QLabel>(out, "lab_keys");
    auto* ctrlZ = ui::child<QLabel>(out, "lab_vs_Desc");
    ASSERT_TRUE(keys && ctrlZ);
    EXPECT_TRUE(keys->isVisible());
    EXPECT_TRUE(ctrlZ->isVisible());
    const QRect grid = bill::vs_bill(out)->geometry();
    menu("menu_rk_bill");
    EXPECT_FALSE(keys->isVisible());
    EXPECT_FALSE(ctrlZ->isVisible());
    EXPECT_EQ(bill::vs_bill(out)->geometry(), grid);
    menu("menu_ck");
    EXPECT_TRUE(keys->isVisible());
    EXPECT_TRUE(ctrlZ->isVisible());
    EXPECT_EQ(frame().focusWidget(), bill::txt_GoodsCode(out));
}

} // namespace
