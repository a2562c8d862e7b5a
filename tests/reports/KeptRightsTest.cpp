// A kept search shows only bills the clerk's department may see, and the
// actions on its rows act only on bills the clerk may act on: a bill moved
// at another workstation to an account tag the department may not see (16)
// leaves the kept rows and is refused at audit, un-audit and delete, the
// refusal naming the tag. So is
// a bill saved again at another workstation since the page was read.
#include "ReportFixture.h"
#include "WriteRace.h"

#include <QComboBox>

using KeptRightsTest = ReportTest;

namespace
{

// The refusal names the tag the department lacks.
const QString kTagRefused = QStringLiteral("本部门已没有账目标识[外账]的权限,请与系统管理联系!");

// The texts of one column on every page, read anew from the first page.
QStringList Reread(ReportFrame* w, const QString& field)
{
    auto* size = ui::child<QComboBox>(w, "comb_pageSize");
    emit size->activated(size->currentIndex());
    QApplication::processEvents();
    return WalkOn(w, field);
}

} // namespace

TEST_P(KeptRightsTest, ABillMovedToATagTheClerkMayNotSeeLeavesTheKeptSearch)
{
    for (int id = 1; id <= 3; ++id) {
        addBill(id, 12, 0, QStringLiteral("2024-05-0%1").arg(id));
        addLine(id, id, 1, id, 2);
    }
    ReportFrame* list = openHead();
    ReportFrame* detail = openDetail();
    ASSERT_EQ(SortedNumbers(Reread(list, QStringLiteral("id"))), (QStringList{"1", "2", "3"}));
    ASSERT_EQ(SortedNumbers(Reread(detail, QStringLiteral("headId"))), (QStringList{"1", "2", "3"}));

    OtherWorkstation other(appDir() + QStringLiteral("wms.db"));
    other.exec(QStringLiteral("update %1 set accountId = 16 where id = 2").arg(t().headTable));
    other.exec(QStringLiteral("update %1 set accountId = 15 where id = 3").arg(t().headTable));
    for (ReportFrame* w : {list, detail}) {
        SCOPED_TRACE(w == list ? "list" : "detail");
        const QString field = w == list ? QStringLiteral("id") : QStringLiteral("headId");
        EXPECT_EQ(SortedNumbers(Reread(w, field)), (QStringList{"1", "3"}));
        EXPECT_FALSE(Reread(w, QStringLiteral("accountName")).contains(QStringLiteral("外账")));
        // Orders SQLite sorts and (the detail's name and amount) orders sorted in memory.
        QStringList columns{QStringLiteral("billNo")};
        if (w == detail)
            columns << QStringLiteral("goodsName") << QStringLiteral("totalAmount");
        for (const QString& column : columns) {
            SCOPED_TRACE(column.toStdString());
            clickHeader(w, ColumnOf(w, column));
            EXPECT_EQ(SortedNumbers(Reread(w, field)), (QStringList{"1", "3"}));
        }
    }
    EXPECT_TRUE(shown().isEmpty());
}

TEST_P(KeptRightsTest, ActionsOnABillMovedToATagTheClerkMayNotSeeAreRefused)
{
    const struct {
        const char* what;
        const char* menu;
        int ispass;
    } cases[] = {
        {"audit", "menu_pass", 0},
        {"un-audit", "menu_nopass", 1},
        {"delete", "menu_DeleteBill", 0},
    };
    int id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ++id;
        addBill(id, 12, c.ispass, QStringLiteral("2024-05-0%1").arg(id));
        addLine(id, id, 1, 1, 2);
        ReportFrame* w = openHead();
        clickRowWith(w, QStringLiteral("%1-2405-%2").arg(code()).arg(id, 5, 10, QLatin1Char('0')), 5);
        {
            OtherWorkstation other(appDir() + QStringLiteral("wms.db"));
            other.exec(
                QStringLiteral("update %1 set accountId = 16 where id = %2").arg(t().headTable).arg(id));
        }
        MsgBox::ClearShown();
        answer(MsgAnswer::Yes);
        menu(w, c.menu);
        EXPECT_EQ(MsgBox::LastText(), kTagRefused);
        EXPECT_EQ(count(t().headTable, QStringLiteral("id = %1 and ispass = %2").arg(id).arg(c.ispass)), 1);
        EXPECT_EQ(count(t().lineTable, QStringLiteral("headId = %1").arg(id)), 1);
        w->close();
    }
}

TEST_P(KeptRightsTest, ActionsOnABillSavedElsewhereSinceThePageWasReadAreRefused)
{
    const struct {
        const char* what;
        bool detail;
        const char* menu;
        int audited; // the bills stored audited and unaudited once the act is done
        int unaudited;
    } cases[] = {
        {"list audit", false, "menu_pass", 1, 0},
        {"list delete", false, "menu_DeleteBill", 0, 0},
        {"detail delete", true, "menu_DeleteBill", 0, 0},
    };
    // Nothing is saved from a list: the refusal says to search again.
    const QString changed = QStringLiteral("当前单据已被其他用户修改,请重新查询后再操作!");
    int id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ++id;
        addBill(id, 12, 0, QStringLiteral("2024-05-0%1").arg(id));
        addLine(id, id, 1, 1, 2);
        ReportFrame* w = c.detail ? openDetail() : openHead();
        const QString billNo = QStringLiteral("%1-2405-%2").arg(code()).arg(id, 5, 10, QLatin1Char('0'));
        const QString bill = QStringLiteral("id = %1").arg(id);
        clickRowWith(w, billNo, ColumnOf(w, QStringLiteral("billNo")));
        {
            // Saved again there: the bill's change stamp moves on.
            OtherWorkstation other(appDir() + QStringLiteral("wms.db"));
            other.exec(
                QStringLiteral("update %1 set remark = 'there', rowVersion = rowVersion + 1 where id = %2")
                    .arg(t().headTable)
                    .arg(id));
        }
        MsgBox::ClearShown();
        answer(MsgAnswer::Yes);
        menu(w, c.menu);
        EXPECT_EQ(MsgBox::LastText(), changed);
        EXPECT_EQ(count(t().headTable, bill + QStringLiteral(" and ispass = 0 and remark = 'there'")), 1);
        EXPECT_EQ(count(t().lineTable, QStringLiteral("headId = %1").arg(id)), 1);

        // Read again, the bill is the one the clerk sees: the act is done.
        ui::click(w, "btn_search");
        clickRowWith(w, billNo, ColumnOf(w, QStringLiteral("billNo")));
        MsgBox::ClearShown();
        answer(MsgAnswer::Yes);
        menu(w, c.menu);
        EXPECT_NE(MsgBox::LastText(), changed);
        EXPECT_EQ(count(t().headTable, bill + QStringLiteral(" and ispass = 1")), c.audited);
        EXPECT_EQ(count(t().headTable, bill + QStringLiteral(" and ispass = 0")), c.unaudited);
        w->close();
    }
}

// The acts of the list and the detail ask inside their write what a save
// asks of the lines: a bill whose line stands at a location the department
// lost since the page was read is refused naming the line. The right they
// check is the report's own: the list audits under its audit right, not the
// bill window's.
TEST_P(KeptRightsTest, ActionsCheckTheLinesLocationsAndTheReportsOwnRights)
{
    const BillSetup::ReportRights& report = t().reportRights;
    const QString takeLocation = QStringLiteral("delete from tb_location_fun where locationId = 1");
    const auto takeRight = [](const QString& code) {
        return QStringLiteral("delete from tb_user_group_fun where departmentId = 1 and funCode = '%1'")
            .arg(code);
    };
    const struct {
        const char* what;
        bool detail;
        const char* menu;
        int ispass;        // as stored before the act
        QString otherDesk; // just before the act's write
        bool lostLocation; // a refusal names the line (else it is the right's)
        int after;         // ispass once the act is over (-1: deleted); as before: refused
    } cases[] = {
        {"list audit, location lost", false, "menu_pass", 0, takeLocation, true, 0},
        {"list un-audit, location lost", false, "menu_nopass", 1, takeLocation, true, 1},
        {"list delete, location lost", false, "menu_DeleteBill", 0, takeLocation, true, 0},
        {"detail delete, location lost", true, "menu_DeleteBill", 0, takeLocation, true, 0},
        {"list audit, the list's right taken", false, "menu_pass", 0, takeRight(report.listPass), false, 0},
        {"list delete, the list's right taken", false, "menu_DeleteBill", 0, takeRight(report.listDelete),
         false, 0},
        {"detail delete, the detail's right taken", true, "menu_DeleteBill", 0,
         takeRight(report.detailDelete), false, 0},
        {"list audit, the bill window's right taken", false, "menu_pass", 0, takeRight(t().rights.pass),
         false, 1},
        {"list delete, the bill window's right taken", false, "menu_DeleteBill", 0,
         takeRight(t().rights.remove), false, -1},
    };
    int id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ++id;
        exec(QStringLiteral("delete from tb_user_group_fun where departmentId = 1"));
        exec(QStringLiteral(
            "insert into tb_user_group_fun (funCode, departmentId) select funCode, 1 from tb_sys_fun"));
        exec(QStringLiteral("delete from tb_location_fun where locationId = 1"));
        exec(QStringLiteral("insert into tb_location_fun (locationId, departmentId) values (1, 1)"));
        addBill(id, 12, c.ispass, QStringLiteral("2024-05-0%1").arg(id));
        addLine(id, id, 1, 1, 2);
        ReportFrame* w = c.detail ? openDetail() : openHead();
        const QString billNo = QStringLiteral("%1-2405-%2").arg(code()).arg(id, 5, 10, QLatin1Char('0'));
        clickRowWith(w, billNo, ColumnOf(w, QStringLiteral("billNo")));
        MsgBox::ClearShown();
        answer(MsgAnswer::Yes);
        {
            OtherWorkstation other(appDir() + QStringLiteral("wms.db"));
            WriteBeforeTransaction race(other, {c.otherDesk}, 1);
            menu(w, c.menu);
            ASSERT_TRUE(race.wrote());
        }
        const QString refusal =
            c.lostLocation ? QStringLiteral("第%1行:本部门已没有库位[一号位]的权限,请与系统管理联系!").arg(id)
                           : kForbiddenText;
        if (c.after == c.ispass)
            EXPECT_EQ(MsgBox::LastText(), refusal);
        else
            EXPECT_NE(MsgBox::LastText(), refusal);
        const QString bill = QStringLiteral("id = %1").arg(id);
        EXPECT_EQ(count(t().headTable, bill), c.after < 0 ? 0 : 1);
        if (c.after >= 0) {
            EXPECT_EQ(count(t().headTable, bill + QStringLiteral(" and ispass = %1").arg(c.after)), 1);
        }
        w->close();
    }
}

INSTANTIATE_TEST_SUITE_P(Directions, KeptRightsTest, ::testing::Values(BillDirection::In, BillDirection::Out),
                         DirectionName);
