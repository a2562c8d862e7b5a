/*
 * Parameterised tests drive the bill list window through its own widgets, once for inbound and
 * once for outbound bills. Each test seeds head rows with addBill and line rows with addLine,
 * opens the list with openHead, then acts through the ui helpers, menus and toolbar. It checks the
 * results through grid cells, pager text, database reads and the messages MsgBox recorded. A
 * confirmation answer is queued with answer before the menu action that asks it. in() picks the
 * direction-specific widget names and expected texts.
 */
#include "ReportFixture.h"

#include "ReportBillStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QTreeWidget>

using ListTest = ReportTest;

// 97 bills at 20 a page give ceil(97/20) = 5 pages, and the last page holds 97 - 4×20 = 17 rows.
// Column 0 numbers rows across pages, so page 2 starts at 21 and row 16 of page 5 reads 97.
TEST_P(ListTest, PagerWalksNinetySevenBills)
{
    add97Bills();
    ReportFrame* w = openHead();
    EXPECT_EQ(pagerText(w), QStringLiteral("记录数:97 条"));
    EXPECT_EQ(ui::child<QLineEdit>(w, "txt_MaxPageIndex")->text(), QStringLiteral("5"));
    EXPECT_EQ(ui::child<QLineEdit>(w, "txt_PageIndex")->text(), QStringLiteral("1"));
    EXPECT_EQ(dataRows(w), 20);
    // On page 1 the first and previous buttons are off; on page 5 the next and last buttons are
    // off.
    EXPECT_FALSE(enabled(w, "btn_FirstPage"));
    EXPECT_FALSE(enabled(w, "btn_PrevPage"));
    EXPECT_TRUE(enabled(w, "btn_NextPage"));

    ui::click(w, "btn_NextPage");
    EXPECT_EQ(cell(w, 0, 0), QStringLiteral("21"));
    ui::click(w, "btn_LastPage");
    EXPECT_EQ(ui::child<QLineEdit>(w, "txt_PageIndex")->text(), QStringLiteral("5"));
    EXPECT_EQ(dataRows(w), 17);
    EXPECT_EQ(cell(w, 16, 0), QStringLiteral("97"));
    EXPECT_FALSE(enabled(w, "btn_NextPage"));
    EXPECT_FALSE(enabled(w, "btn_LastPage"));
    EXPECT_TRUE(enabled(w, "btn_FirstPage"));

    // A page size of 50 goes back to page 1.
    ui::focusOn(ui::child<QComboBox>(w, "comb_pageSize"));
    // With the combo focused, Key_Down moves to the next entry, 50. 97 bills then need 2 pages and
    // page 1 is full.
    ui::press(Qt::Key_Down);
    EXPECT_EQ(ui::child<QComboBox>(w, "comb_pageSize")->currentText(), QStringLiteral("50"));
    EXPECT_EQ(ui::child<QLineEdit>(w, "txt_PageIndex")->text(), QStringLiteral("1"));
    EXPECT_EQ(ui::child<QLineEdit>(w, "txt_MaxPageIndex")->text(), QStringLiteral("2"));
    EXPECT_EQ(dataRows(w), 50);

    // The page box: letters give page 1, a number past the end the last page.
    ui::typeInto(w, "txt_PageIndex", QStringLiteral("9"));
    // 9 is past the 2 pages, so it clamps to page 2, which holds 97 - 50 = 47 rows.
    ui::press(Qt::Key_Return);
    EXPECT_EQ(ui::child<QLineEdit>(w, "txt_PageIndex")->text(), QStringLiteral("2"));
    EXPECT_EQ(dataRows(w), 47);
    // Text that is not a number falls back to page 1.
    ui::typeInto(w, "txt_PageIndex", QStringLiteral("abc"));
    ui::press(Qt::Key_Return);
    EXPECT_EQ(ui::child<QLineEdit>(w, "txt_PageIndex")->text(), QStringLiteral("1"));

    // A new search keeps the page; LoadData sets 20 rows a page again.
    ui::click(w, "btn_NextPage");
    // Page 2 is chosen while 50 rows a page are shown. After LoadData the size is back to 20 but
    // the index stays 2, so the first row number is 21.
    w->LoadData();
    EXPECT_EQ(ui::child<QComboBox>(w, "comb_pageSize")->currentText(), QStringLiteral("20"));
    EXPECT_EQ(ui::child<QLineEdit>(w, "txt_PageIndex")->text(), QStringLiteral("2"));
    EXPECT_EQ(cell(w, 0, 0), QStringLiteral("21"));
    // No message box may appear during paging; the streamed join lists any that did.
    EXPECT_TRUE(shown().isEmpty()) << shown().join(QLatin1Char('|')).toStdString();
}

// The amounts 9.5, 10 and 100.25 sort as text to "10.0", "100.25", "9.5". The expected ascending
// order 9.5, 10.0, 100.25 holds only if the column is compared as numbers.
TEST_P(ListTest, HeaderClicksFlipTheOrderAndAmountsSortAsNumbers)
{
    addBill(1, 12, 0, QStringLiteral("2024-05-02"));
    addLine(1, 1, 1, 1, 9.5);
    addBill(2, 12, 0, QStringLiteral("2024-05-03"));
    addLine(2, 2, 1, 1, 10);
    addBill(3, 12, 0, QStringLiteral("2024-05-04"));
    addLine(3, 3, 1, 1, 100.25);
    ReportFrame* w = openHead();
    // Default: unaudited first, the newest bill first.
    EXPECT_EQ(cell(w, 0, 2), QStringLiteral("3"));

    // The first click on a new column sorts ascending and the second click on it descends.
    clickHeader(w, 10); // 单据金额, ascending at the first click
    EXPECT_EQ((QStringList{cell(w, 0, 10), cell(w, 1, 10), cell(w, 2, 10)}),
              (QStringList{QStringLiteral("9.5"), QStringLiteral("10.0"), QStringLiteral("100.25")}));
    clickHeader(w, 10);
    EXPECT_EQ(cell(w, 0, 10), QStringLiteral("100.25"));
    // Column 5 holds the bill number, and ascending by number puts bill 1 first. The 序号 click
    // after it must leave billNo ascending as the sort key.
    clickHeader(w, 5); // another column flips again: ascending
    EXPECT_EQ(cell(w, 0, 2), QStringLiteral("1"));
    clickHeader(w, 0); // 序号 does not sort
    EXPECT_EQ(cell(w, 0, 2), QStringLiteral("1"));
    EXPECT_EQ(w->pageInfo().sortKey.column(), QStringLiteral("billNo"));
    EXPECT_FALSE(w->pageInfo().isDesc);
}

// Bill 3 carries a tag outside the three tree entries, so the default search counts 2 records.
// txt_accountType lists every checked tag name followed by a comma.
TEST_P(ListTest, AccountTagPanelAndAuditBoxes)
{
    addBill(1, 12, 1, QStringLiteral("2024-05-02"));
    addBill(2, 15, 0, QStringLiteral("2024-05-03"));
    addBill(3, 16, 0, QStringLiteral("2024-05-03")); // a tag the department may not see
    ReportFrame* w = openHead();
    EXPECT_EQ(pagerText(w), QStringLiteral("记录数:2 条"));
    EXPECT_EQ(ui::child<QLineEdit>(w, "txt_accountType")->text(), QStringLiteral("默认账套,总账,分账,"));
    auto* tree = ui::child<QTreeWidget>(w, "tv_accountType");
    EXPECT_EQ(tree->topLevelItemCount(), 3);

    // Only 分账.
    ui::click(w, "btn_selectAccountType");
    // pic_Box is the tag panel. btn_SelectBath applies the tree's checks and hides it.
    EXPECT_TRUE(ui::child<QFrame>(w, "pic_Box")->isVisible());
    ui::click(w, "btn_NoneSelectAccountType");
    // Only the third item, 分账, is checked; just bill 2 matches, so one record remains.
    tree->topLevelItem(2)->setCheckState(0, Qt::Checked);
    ui::click(w, "btn_SelectBath");
    EXPECT_FALSE(ui::child<QFrame>(w, "pic_Box")->isVisible());
    ui::click(w, "btn_search");
    EXPECT_EQ(pagerText(w), QStringLiteral("记录数:1 条"));
    EXPECT_EQ(cell(w, 0, 2), QStringLiteral("2"));

    // 取消 leaves the choice in force, whatever the tree shows.
    ui::click(w, "btn_selectAccountType");
    // The tree is fully checked but then cancelled, so the earlier single-tag choice still filters
    // and the count stays 1.
    ui::click(w, "btn_AllSelectAccountType");
    ui::click(w, "btn_cancel");
    ui::click(w, "btn_search");
    EXPECT_EQ(pagerText(w), QStringLiteral("记录数:1 条"));

    // No tag checked: the message, the panel opens, the grid stays empty.
    ui::click(w, "btn_selectAccountType");
    // Confirming with nothing checked lets the search raise one exclamation message under the
    // window's title and reopen the panel. The pager shows the zero-count form with a space before
    // 0. The grid still counts one row, numbered 1.
    ui::click(w, "btn_NoneSelectAccountType");
    ui::click(w, "btn_SelectBath");
    ui::click(w, "btn_search");
    ASSERT_EQ(MsgBox::Shown().size(), 1);
    EXPECT_EQ(MsgBox::Shown().at(0).text, QStringLiteral("请选中账目标识!"));
    EXPECT_EQ(MsgBox::Shown().at(0).icon, MsgIcon::Exclamation);
    EXPECT_EQ(MsgBox::Shown().at(0).title, w->windowTitle());
    EXPECT_TRUE(ui::child<QFrame>(w, "pic_Box")->isVisible());
    EXPECT_EQ(pagerText(w), QStringLiteral("记录数: 0 条"));
    EXPECT_EQ(dataRows(w), 1);
    EXPECT_EQ(cell(w, 0, 0), QStringLiteral("1"));
    MsgBox::ClearShown();

    // The labels toggle their boxes; both clear shows nothing, silently.
    w->LoadData();
    ui::click(w, "lab_pass");
    EXPECT_FALSE(ui::child<QCheckBox>(w, "check_pass")->isChecked());
    ui::click(w, "btn_search");
    EXPECT_EQ(pagerText(w), QStringLiteral("记录数:1 条"));
    EXPECT_EQ(cell(w, 0, 3), QStringLiteral("未审核"));
    // With both audit boxes cleared the search yields zero records, disables paging and shows no
    // message.
    ui::click(w, "lab_nopass");
    ui::click(w, "btn_search");
    EXPECT_EQ(pagerText(w), QStringLiteral("记录数: 0 条"));
    EXPECT_FALSE(enabled(w, "btn_NextPage"));
    EXPECT_TRUE(shown().isEmpty());
}

TEST_P(ListTest, ListConditionsMatchWhatWasTyped)
{
    // Bill 1's name holds a quote and the LIKE wildcards %, _ and |. Bill 2 differs only where a
    // wildcard would match, so each keyword below must be taken literally.
    addBill(1, 12, 0, QStringLiteral("2024-05-02"), QStringLiteral("O'Brien 50% A_B|C"), 0,
            QStringLiteral("U-1"));
    addBill(2, 12, 0, QStringLiteral("2024-05-02"), QStringLiteral("O'Brien 50x AxB C"));
    // Bill 3 is dated in the previous month and falls outside the default date range.
    addBill(3, 12, 0, QStringLiteral("2024-04-30"), QStringLiteral("上月的"));
    addBill(4, 12, 0, QStringLiteral("2024-05-03"), QStringLiteral("退货方"), in() ? 5 : 6);
    ReportFrame* w = openHead();
    EXPECT_EQ(pagerText(w), QStringLiteral("记录数:3 条")); // this month only
    const struct {
        const char* keyword;
        int count;
    } cases[] = {{"O'Brien", 2}, {"50%", 1},         {"A_B", 1}, {"B|C", 1},
                 {"U-1", 1},     {"-2405-00004", 1}, {"%", 1}};
    for (const auto& c : cases) {
        ui::typeInto(w, "txt_KeyWord", QString::fromUtf8(c.keyword));
        ui::press(Qt::Key_Return);
        EXPECT_EQ(w->keptCount(), c.count) << c.keyword;
    }
    ui::typeInto(w, "txt_KeyWord", QString());
    // The type is compared whole; a part of its name finds nothing.
    auto* type = ui::child<QComboBox>(w, in() ? "cobo_importType" : "cobo_exportType");
    EXPECT_EQ(type->count(), 2);
    EXPECT_TRUE(type->currentText().isEmpty());
    type->setEditText(in() ? QStringLiteral("退货入库") : QStringLiteral("退货出库"));
    ui::click(w, "btn_search");
    EXPECT_EQ(w->keptCount(), 1);
    // The full type name finds bill 4, but the part "退货" finds nothing, so the type is compared as
    // a whole value.
    type->setEditText(QStringLiteral("退货"));
    ui::click(w, "btn_search");
    EXPECT_EQ(w->keptCount(), 0);
    type->setEditText(QString());
    // Lowercase "brien" still finds both O'Brien bills, so the name matches a part and ignores the
    // case of these ASCII letters.
    ui::typeInto(w, in() ? "txt_supplierName" : "txt_customerName", QStringLiteral("brien"));
    ui::click(w, "btn_search");
    EXPECT_EQ(w->keptCount(), 2);
}

TEST_P(ListTest, AuditUnauditAndDeleteWithAnswers)
{
    addBill(1, 12, 0, QStringLiteral("2024-05-02"));
    addLine(1, 1, 1, 2, 1.5);
    addBill(2, 12, 1, QStringLiteral("2024-05-03"));
    addLine(2, 2, 1, 1, 1);
    ReportFrame* w = openHead();
    // Bill numbers are the direction code, then year and month from the bill date, then the id
    // padded to five digits.
    const QString no1 = QStringLiteral("%1-2405-00001").arg(code());
    const QString head = t().headTable;

    // Audit: No changes nothing, Yes audits and changes only the cell.
    clickRowWith(w, no1, 5);
    // A No answer asks the question and changes nothing. The Yes run then asks again, so the
    // question is recorded twice before the success text.
    answer(MsgAnswer::No);
    menu(w, "menu_pass");
    EXPECT_EQ(scalar(QStringLiteral("select ispass from %1 where id=1").arg(head)).toInt(), 0);
    answer(MsgAnswer::Yes);
    menu(w, "menu_pass");
    const QString auditQuestion = QStringLiteral("是否 [审核] 当前单据[%1]?").arg(no1);
    EXPECT_EQ(shown(), (QStringList{auditQuestion, auditQuestion, QStringLiteral("审核成功!")}));
    EXPECT_EQ(scalar(QStringLiteral("select ispass from %1 where id=1").arg(head)).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select updateLastUser from %1 where id=1").arg(head)).toString(),
              QStringLiteral("admin"));
    EXPECT_EQ(scalar(QStringLiteral("select updateLastTime from %1 where id=1").arg(head)).toString(),
              QStringLiteral("2024-05-20 10:00:00"));
    // After the audit only the selected row's status cell changes, to the audited text and an
    // icon. Column 3 is found through ColumnOf by the field passName.
    const int row = w->grid()->Row();
    const int status = ColumnOf(w, QStringLiteral("passName"));
    EXPECT_EQ(status, 3);
    EXPECT_EQ(w->grid()->TextMatrix(row, status), QStringLiteral("已审核"));
    EXPECT_FALSE(w->grid()->CellPicture(row, status).isNull());
    MsgBox::ClearShown();

    // Audited: no second audit, no delete.
    menu(w, "menu_pass");
    menu(w, "menu_DeleteBill");
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("当前单据已经审核,不能再审核!"),
                                    QStringLiteral("当前单据已审核,不能删除!")}));
    MsgBox::ClearShown();

    // Un-audit, then delete with Yes: the bill and its lines are gone, the list searched again.
    answer(MsgAnswer::Yes);
    menu(w, "menu_nopass");
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("是否 [反审] 当前单据[%1]?").arg(no1),
                                    QStringLiteral("反审成功!")}));
    EXPECT_EQ(scalar(QStringLiteral("select ispass from %1 where id=1").arg(head)).toInt(), 0);
    menu(w, "menu_nopass");
    // A second un-audit of a bill that is not audited is refused.
    EXPECT_EQ(MsgBox::LastText(), QStringLiteral("当前单据未审核,不能再反审!"));
    answer(MsgAnswer::No);
    menu(w, "menu_DeleteBill");
    EXPECT_EQ(count(head), 2);
    answer(MsgAnswer::Yes);
    // A Yes answer deletes the head row and all its lines with headId=1. The search that follows
    // keeps only bill 2.
    menu(w, "menu_DeleteBill");
    EXPECT_EQ(count(head), 1);
    EXPECT_EQ(count(t().lineTable, QStringLiteral("headId=1")), 0);
    EXPECT_EQ(w->keptCount(), 1);
    MsgBox::ClearShown();

    // A bill audited behind the window's back: the delete is refused, the bill stays.
    addBill(3, 12, 0, QStringLiteral("2024-05-04"));
    ui::click(w, "btn_search");
    clickRowWith(w, QStringLiteral("%1-2405-00003").arg(code()), 5);
    // The database marks bill 3 audited while the grid still shows it unaudited. The delete checks
    // the stored state and refuses, so the row survives.
    exec(QStringLiteral("update %1 set ispass=1 where id=3").arg(head));
    answer(MsgAnswer::Yes);
    menu(w, "menu_DeleteBill");
    EXPECT_EQ(count(head, QStringLiteral("id=3")), 1);
    EXPECT_EQ(MsgBox::LastText(), QStringLiteral("当前单据已审核,不能删除!"));
}

// A bill past 32 bits (2^32 + 1, which 32 bits would read as bill 1), and
// one past what a double holds (2^53 + 1, which a double reads as 2^53), is
// audited, un-audited and deleted itself; its neighbour stays as it was.
TEST_P(ListTest, ABillPast32BitsIsActedOnItself)
{
    constexpr qint64 k53 = qint64(1) << 53;
    // Each pair holds a near id and a wide id whose low bits or double rounding would land on the
    // near one.
    const std::pair<qint64, qint64> pairs[] = {{1, (qint64(1) << 32) + 1}, {k53, k53 + 1}};
    const QString head = t().headTable;
    for (const auto& [kept, kWide] : pairs) {
        SCOPED_TRACE(kWide);
        // The head table is emptied so every pair starts with just its two bills.
        exec(QStringLiteral("delete from %1").arg(head));
        addBill(kept, 12, 0, QStringLiteral("2024-05-02"), QStringLiteral("华东五金"), 0, {},
                QStringLiteral("NEAR"));
        addBill(kWide, 12, 0, QStringLiteral("2024-05-03"), QStringLiteral("华东五金"), 0, {},
                QStringLiteral("WIDE"));
        ReportFrame* w = openHead();
        const auto passOf = [&](qint64 id) {
            return scalar(QStringLiteral("select ispass from %1 where id=%2").arg(head).arg(id)).toInt();
        };
        // The wide bill is picked by the text WIDE in column 5, so any action that reaches the
        // near id shows up as a change to passOf(kept).
        clickRowWith(w, QStringLiteral("WIDE"), 5);
        answer(MsgAnswer::Yes);
        menu(w, "menu_pass");
        EXPECT_EQ(MsgBox::LastText(), QStringLiteral("审核成功!"));
        EXPECT_EQ(passOf(kWide), 1);
        EXPECT_EQ(passOf(kept), 0);
        answer(MsgAnswer::Yes);
        menu(w, "menu_nopass");
        EXPECT_EQ(MsgBox::LastText(), QStringLiteral("反审成功!"));
        EXPECT_EQ(passOf(kWide), 0);
        // Opening it opens it.
        FakeBillWindow::loaded.clear();
        menu(w, "menu_BrowseBill");
        // Browsing hands the full 64-bit id to the bill window, recorded as name:id.
        EXPECT_EQ(FakeBillWindow::loaded,
                  QStringList{billWindow() + QLatin1Char(':') + QString::number(kWide)});
        answer(MsgAnswer::Yes);
        menu(w, "menu_DeleteBill");
        EXPECT_EQ(count(head, QStringLiteral("id=%1").arg(kWide)), 0);
        EXPECT_EQ(count(head, QStringLiteral("id=%1").arg(kept)), 1);
        // The window is closed and pending events run before the next pair opens a fresh one.
        w->close();
        QApplication::processEvents();
    }
}

TEST_P(ListTest, AuditOfABillChangedElsewhereIsRefused)
{
    addBill(1, 12, 0, QStringLiteral("2024-05-02"));
    ReportFrame* w = openHead();
    clickRowWith(w, QStringLiteral("%1-2405-00001").arg(code()), 5);
    // A change made directly in the database audits bill 1 under another user while the grid still
    // shows it unaudited.
    exec(QStringLiteral("update %1 set ispass=1, updateLastUser='other' where id=1").arg(t().headTable));
    answer(MsgAnswer::Yes);
    menu(w, "menu_pass");
    // After Yes the audit is refused, and updateLastUser keeps the other user's name. The grid is
    // searched again and shows the audited status.
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("是否 [审核] 当前单据[%1-2405-00001]?").arg(code()),
                                    QStringLiteral("当前单据已经审核,不能再审核!")}));
    EXPECT_EQ(
        scalar(QStringLiteral("select updateLastUser from %1 where id=1").arg(t().headTable)).toString(),
        QStringLiteral("other"));
    EXPECT_EQ(cell(w, 0, 3), QStringLiteral("已审核")); // searched again
}

TEST_P(ListTest, OpensBillsAndStartsNewOnes)
{
    addBill(7, 12, 0, QStringLiteral("2024-05-02"));
    ReportFrame* w = openHead();
    clickRowWith(w, QStringLiteral("%1-2405-00007").arg(code()), 5);
    const QRect rect = w->grid()->visualRect(w->grid()->currentIndex());
    // A double-click on the selected row and the browse menu both open bill 7. The toolbar's
    // addNew opens the window with "new".
    QTest::mouseDClick(w->grid()->viewport(), Qt::LeftButton, {}, rect.center());
    QApplication::processEvents();
    menu(w, "menu_BrowseBill");
    ui::clickToolbar(w, "addNew");
    EXPECT_EQ(FakeBillWindow::loaded,
              (QStringList{billWindow() + QStringLiteral(":7"), billWindow() + QStringLiteral(":7"),
                           billWindow() + QStringLiteral(":new")}));
    QWidget* bill = WindowRegistry::instance(billWindow());
    ASSERT_NE(bill, nullptr);
    EXPECT_EQ(bill->findChild<QLineEdit*>(QStringLiteral("txt_id"))->text(), QStringLiteral("7"));
}

TEST_P(ListTest, RefusedRightsStopTheActions)
{
    addBill(1, 12, 0, QStringLiteral("2024-05-02"));
    // Removing every group right whose code starts rpt_<code>bill_ strips the list's rights before
    // user 1 logs in.
    exec(QStringLiteral("delete from tb_user_group_fun where funCode like 'rpt_%1bill_%'").arg(code()));
    loginAs(1);
    ReportFrame* w = openHead();
    clickRowWith(w, QStringLiteral("%1-2405-00001").arg(code()), 5);
    menu(w, "menu_BrowseBill");
    menu(w, "menu_pass");
    menu(w, "menu_DeleteBill");
    ui::clickToolbar(w, "addNew");
    ui::clickToolbar(w, "export");
    // Browse, audit, delete, new and export each stop with the same message. Nothing opens, and
    // the bill is kept.
    EXPECT_EQ(shown(), QStringList(5, QStringLiteral("功能受限,请与系统管理联系!")));
    EXPECT_TRUE(FakeBillWindow::loaded.isEmpty());
    EXPECT_EQ(count(t().headTable), 1);
}

TEST_P(ListTest, ExportWritesTheLastSearchInTheCurrentOrder)
{
    addBill(1, 12, 1, QStringLiteral("2024-05-02"), QStringLiteral("甲"), 0, QStringLiteral("U-9"));
    addLine(1, 1, 1, 2, 1.25);
    addBill(2, 12, 0, QStringLiteral("2024-05-03"), QStringLiteral("乙"));
    ReportFrame* w = openHead();
    // The export follows the current order, ascending by id. The keyword typed but not searched
    // must not filter it.
    clickHeader(w, 2);                                          // by id, ascending
    ui::typeInto(w, "txt_KeyWord", QStringLiteral("不在这里")); // typed, not searched
    ui::clickToolbar(w, "export");
    EXPECT_EQ(MsgBox::LastText(), QStringLiteral("导出完成！"));
    const QList<QStringList> sheet = ReadWorkbook(lastExport());
    // The sheet holds a title row, a header row and one row per bill of the last search, so 2 + 2
    // = 4 rows.
    ASSERT_EQ(sheet.size(), 4);
    EXPECT_EQ(sheet.at(0).value(0), in() ? QStringLiteral("入库单据") : QStringLiteral("出库单据"));
    EXPECT_EQ(sheet.at(1).join(QLatin1Char(',')),
              in() ? QStringLiteral("账目标识,状态,单据号码,自定义单号,入库类别,供应商名称,单据项目,单据金额,"
                                    "备注,建单人,建单日期")
                   : QStringLiteral("账目标识,状态,单据号码,自定义单号,出库类别,客户名称,单据项目,单据金额,"
                                    "备注,建单人,建单日期"));
    // Bill 1's amount 2.5 is its one line's last two addLine values, 2 × 1.25. The empty 备注 field
    // leaves two commas in a row.
    EXPECT_EQ(sheet.at(2).join(QLatin1Char(',')),
              QStringLiteral("总账,已审核,%1-2405-00001,U-9,%2,甲,1单1项,2.5,,admin,2024-05-02")
                  .arg(code(), in() ? QStringLiteral("采购入库") : QStringLiteral("销售出库")));
    // Bill 2 has no lines, so its item text counts 0 items and its amount is 0.
    EXPECT_EQ(sheet.at(3).value(6), QStringLiteral("1单0项")); // a bill without lines
    EXPECT_EQ(sheet.at(3).value(7), QStringLiteral("0"));
}

TEST_P(ListTest, WorkTableBelongsToThisConnection)
{
    addBill(1, 12, 0, QStringLiteral("2024-05-02"));
    openHead();
    const QString table = QStringLiteral("temp_rpt_%1Head").arg(code());
    // The work table appears in sqlite_temp_master and not in sqlite_master, so it exists only for
    // this connection.
    EXPECT_EQ(
        scalar(QStringLiteral("select count(*) from sqlite_temp_master where name='%1'").arg(table)).toInt(),
        1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from sqlite_master where name='%1'").arg(table)).toInt(),
              0);
}

// Every test runs once for inbound and once for outbound bills, named by DirectionName.
INSTANTIATE_TEST_SUITE_P(Directions, ListTest, ::testing::Values(BillDirection::In, BillDirection::Out),
                         DirectionName);
