#include "BillMovesFixture.h"

#include "DateDriver.h"
#include "MsgBox.h"
#include "ScreenShots.h"

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

namespace
{

using namespace bill_moves;

// The window's head by Tab, and what the window shows after a refusal.
class BillRoundTest : public BillMovesFixture
{
};

QString focusName()
{
    return ui::focused() ? ui::focused()->objectName() : QStringLiteral("none");
}

// Tab from 货品信息 walks the strip, the grid, the buttons under it, then
// the whole head from the partner's "..." and comes round to 货品信息;
// Shift+Tab walks the same way back. The bill date of a stored bill (it
// cannot change) is passed. No line comes or goes, and the scan after the
// round is a new line. The same in the frame, among other windows.
TEST_P(BillRoundTest, TabFromTheCodeBoxReachesTheHeadAndComesRound)
{
    const struct {
        const char* name;
        bool stored;
        bool inFrame;
    } cases[] = {{"a new bill", false, false}, {"a stored bill", true, false}, {"in the frame", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frmBill* w = c.stored ? savedThreeLines() : threeLines();
        std::unique_ptr<QMdiArea> frame;
        if (c.inFrame) {
            frame = std::make_unique<QMdiArea>();
            frame->resize(1200, 800);
            frame->addSubWindow(new QWidget)->show();
            frame->addSubWindow(w)->show();
            frame->show();
            ui::activate(frame.get());
            frame->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
            QApplication::processEvents();
        }
        ui::focusOn(bill::txt_GoodsCode(w));
        QStringList round{QStringLiteral("txt_Qty"),
                          bill::txt_price(w)->objectName(),
                          QStringLiteral("cobo_location"),
                          QStringLiteral("txt_creator"),
                          QStringLiteral("txt_remark"),
                          bill::vs_bill(w)->objectName(),
                          QStringLiteral("txt_BillAmount"),
                          QStringLiteral("btn_DeleteRow"),
                          QStringLiteral("btn_addRow"),
                          QStringLiteral("btn_searchGoods"),
                          bill::btn_searchPartner(w)->objectName(),
                          QStringLiteral("txt_billNo"),
                          QStringLiteral("cobo_accountType"),
                          bill::cobo_billType(w)->objectName(),
                          QStringLiteral("dt_createDate"),
                          QStringLiteral("txt_ubillNo"),
                          bill::txt_partnerName(w)->objectName(),
                          QStringLiteral("txt_GoodsCode")};
        if (c.stored)
            round.removeOne(QStringLiteral("dt_createDate"));
        const int rows = bill::vs_bill(w)->Rows();
        QStringList walked;
        for (qsizetype n = 0; n < round.size(); ++n) {
            ui::press(Qt::Key_Tab);
            walked << focusName();
        }
        EXPECT_EQ(walked, round);
        // Back the same way.
        QStringList back;
        for (qsizetype n = 0; n < round.size(); ++n) {
            ui::press(Qt::Key_Backtab);
            back << focusName();
        }
        QStringList expectedBack = round;
        std::reverse(expectedBack.begin(), expectedBack.end());
        expectedBack.removeFirst();
        expectedBack << QStringLiteral("txt_GoodsCode");
        EXPECT_EQ(back, expectedBack);
        EXPECT_EQ(bill::vs_bill(w)->Rows(), rows);
        scanIsANewLine(w);
        EXPECT_EQ(MsgBox::Failures(), QStringList());
        if (frame)
            frame.reset(); // takes the window with it
        else
            delete w;
    }
}

// The bill as stored: its lines, 本单金额 and mark.
struct Shown {
    QStringList lines;
    QString amount;
    bool audited;
    bool unaudited;
    bool operator==(const Shown&) const = default;
};
Shown onScreen(frmBill* w)
{
    return {lines(w), bill::txt_BillAmount(w)->text(), ui::child<QLabel>(w, "img_pass")->isVisible(),
            ui::child<QLabel>(w, "img_nopass")->isVisible()};
}
std::ostream& operator<<(std::ostream& out, const Shown& s)
{
    return out << s.lines.join(QLatin1Char('\n')).toStdString() << "\namount " << s.amount.toStdString()
               << (s.audited ? " 已审核" : "") << (s.unaudited ? " 未审核" : "");
}

// A bill audited at another desk, one more line scanned, then 保存, 删除 or
// 审核: refused, and the window shows the bill as stored, whole (its three
// lines, their amount, the mark 已审核), with nothing left to save. A second
// save or delete is refused at once, the same way.
TEST_P(BillRoundTest, ARefusalOfABillAuditedElsewhereShowsTheStoredBill)
{
    const struct {
        const char* button;
        const char* refusal;
        int tries;
    } acts[] = {{"save", "当前单据已审核,不能保存!", 2},
                {"delete", "当前单据已审核,不能删除!", 2},
                {"pass", "当前单据已经审核,不能再审核!", 1}};
    for (const auto& act : acts) {
        SCOPED_TRACE(act.button);
        frmBill* w = savedThreeLines();
        exec(QStringLiteral("update %1 set ispass=1").arg(table("head")));
        // The bill as a window that loads it shows it.
        frmBill* loaded = threeLines();
        MsgBox::QueueAnswer(MsgAnswer::Yes); // its three lines are let go
        loaded->LoadBill(bill::txt_id(w)->text().toLongLong());
        const Shown stored = onScreen(loaded);
        ASSERT_EQ(stored.lines.size(), 3);
        ASSERT_TRUE(stored.audited);
        delete loaded;
        ui::activate(w);
        scan("6909");
        ASSERT_EQ(lines(w).size(), 4);
        for (int n = 0; n < act.tries; ++n) {
            if (n == 0)
                MsgBox::QueueAnswer(MsgAnswer::Yes); // the question before the act
            ui::clickToolbar(w, act.button);
            EXPECT_EQ(MsgBox::LastText(), QString::fromUtf8(act.refusal));
            EXPECT_EQ(onScreen(w), stored);
            EXPECT_TRUE(w->mayDiscard()) << "nothing is left unsaved";
            EXPECT_EQ(MsgBox::PendingAnswers(), 0);
            MsgBox::ClearShown();
        }
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from %1 where headId=%2")
                             .arg(table("detail"), bill::txt_id(w)->text()))
                      .toInt(),
                  3);
        scanIsANewLine(w);
        delete w;
    }
}

// A bill un-audited at another desk while the window shows it audited: 反审
// is refused and the window shows the stored bill, 未审核.
TEST_P(BillRoundTest, AnUnauditRefusedShowsTheStoredBill)
{
    frmBill* w = savedThreeLines();
    MsgBox::QueueAnswer(MsgAnswer::Yes);
    ui::clickToolbar(w, "pass");
    ASSERT_EQ(MsgBox::LastText(), QStringLiteral("审核成功!"));
    exec(QStringLiteral("update %1 set ispass=0, remark='elsewhere'").arg(table("head")));
    MsgBox::QueueAnswer(MsgAnswer::Yes);
    ui::clickToolbar(w, "pass");
    EXPECT_EQ(MsgBox::LastText(), QStringLiteral("当前单据未审核,不能再反审!"));
    EXPECT_FALSE(ui::child<QLabel>(w, "img_pass")->isVisible());
    EXPECT_TRUE(ui::child<QLabel>(w, "img_nopass")->isVisible());
    EXPECT_EQ(bill::passAction(w)->text(), QStringLiteral("审核"));
    EXPECT_EQ(bill::txt_remark(w)->toPlainText(), QStringLiteral("elsewhere"));
    delete w;
}

// A refusal for what the clerk can mend or ask for (the partner deleted at
// another desk, the right to save taken) keeps what the clerk typed: a new
// bill keeps its lines and shows no mark (it has no audit state), a stored
// one its lines and 未审核.
TEST_P(BillRoundTest, ARefusalTheClerkCanMendKeepsTheTyping)
{
    const QString right = BillSetup::Of(GetParam()).rights.update;
    const struct {
        const char* name;
        bool stored;
        QString change;
        QString back;
    } cases[] = {
        {"a new bill", false, QStringLiteral("delete from tb_customer where id=7"),
         QStringLiteral("insert into tb_customer (id,utype,customerCode,uname,status) values "
                        "(7,3,'ct-2403-00001','华联超市',1)")},
        {"a stored bill", true, QStringLiteral("delete from tb_user_group_fun where funCode='%1'").arg(right),
         QStringLiteral("insert into tb_user_group_fun (funCode,departmentId) values ('%1',1)").arg(right)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frmBill* w = c.stored ? savedThreeLines() : threeLines();
        scan("6909");
        const QStringList typed = lines(w);
        exec(c.change);
        MsgBox::ClearShown();
        MsgBox::QueueAnswer(MsgAnswer::Yes);
        ui::clickToolbar(w, "save");
        EXPECT_NE(MsgBox::LastText(), QStringLiteral("保存成功!"));
        EXPECT_EQ(lines(w), typed);
        EXPECT_FALSE(ui::child<QLabel>(w, "img_pass")->isVisible());
        EXPECT_EQ(ui::child<QLabel>(w, "img_nopass")->isVisible(), c.stored);
        exec(c.back);
        MsgBox::ClearShown();
        delete w;
    }
}

// A click on the day of 建单日期, then 1 and 5: the box shows "1", then
// "15" as they are typed (a picture under an X display, when asked for);
// Tab makes it the day.
TEST_P(BillRoundTest, DigitsTypedIntoTheBillDateShowAsTyped)
{
    frmBill* w = threeLines();
    QDateEdit* date = bill::dt_createDate(w);
    date->setDate(QDate(2026, 12, 14));
    QLineEdit* shownText = date->findChild<QLineEdit*>();
    {
        // Through the window system, as a mouse and keyboard give them.
        QPoint at(0, shownText->height() / 2);
        while (at.x() < shownText->width() && shownText->cursorPositionAt(at) <= 8)
            at.rx() += 1;
        QWindow* handle = w->window()->windowHandle();
        const QPoint inWindow = shownText->mapTo(w->window(), at);
        QTest::mouseClick(handle, Qt::LeftButton, {}, inWindow);
        QApplication::processEvents();
    }
    ui::press(Qt::Key_1);
    EXPECT_EQ(shownText->text(), QStringLiteral("1"));
    ui::press(Qt::Key_5);
    EXPECT_EQ(shownText->text(), QStringLiteral("15"));
    const ScreenShots shots;
    if (shots.wanted()) {
        EXPECT_TRUE(shots.take(GetParam() == BillDirection::In ? "date-typed-in" : "date-typed-out"));
    }
    ui::press(Qt::Key_Tab);
    EXPECT_EQ(date->date(), QDate(2026, 12, 15));
    EXPECT_EQ(shownText->text(), QStringLiteral("2026-12-15"));
    delete w;
}

INSTANTIATE_TEST_SUITE_P(BothDirections, BillRoundTest,
                         ::testing::Values(BillDirection::In, BillDirection::Out), directionName);

} // namespace
