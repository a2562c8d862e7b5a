/*
 * Exercises the rights editor: a department tree whose chosen node decides whose rights a second
 * tree shows, and kind buttons that switch that tree between functions (0), locations (1) and
 * account tags (2). SetUp seeds two departments, a user in the first, locations with one locked
 * and one disabled, and two account tags, then logs in as that user. The helpers find nodes by key
 * or tag, toggle checks with the space bar, and list checked or shown tags and stored rows, so
 * each test compares the tree with the tables. The tests pin down that marks persist across kind
 * and department switches until a save. They also pin down that a save writes only changed
 * departments and kinds and refuses a change made stale by another window.
 */
#include "DataAccess.h"
#include "GetvalueFunction.h"
#include "ScreenShots.h"
#include "TestEnv.h"
#include "TreeDriver.h"
#include "UiDriver.h"
#include "WindowRegistry.h"
#include "frm_department_fun.h"
#include "mod_public.h"
#include "sqlHelper.h"
#include "uTreeView.h"

#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using namespace ui;

namespace
{

// Departments 7 仓库部 > 8 一组; user 2 in 仓库部, which may run the rights editor.
// Locations 50 A区 > 51 A1, 52 B区 (locked) > 53 B1, 54 C区 (disabled); account tags 2, 60 (disabled).
class RightsEditorTest : public DbTest
{
  protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Tag 60 is seeded with isstart 0; the tests still expect it offered among the account
        // tags.
        exec("INSERT INTO tb_dictionary (id, utype, uname, parentId, isstart) VALUES "
             "(7, 'department', '仓库部', 0, 1), (8, 'department', '一组', 7, 1), (60, 'accountType', "
             "'旧账套', 0, 0)");
        exec("INSERT INTO tb_user (id, [user], pw, usex, isStart, dictionaryId) VALUES (2, 'lisi', 'x', "
             "'女', 1, 7)");
        // The 'limited' grant is what the tests find checked for 仓库部; removing all of 仓库部's grants
        // makes the save refuse.
        exec("INSERT INTO tb_user_group_fun (funCode, departmentId) VALUES ('limited', 7)");
        // B区 is locked and C区 disabled; the location tree then offers only 50 and 51, so locked B区
        // takes its child B1 out with it.
        exec("INSERT INTO tb_location (id, locationCode, uname, parentId, orderby, isLock, state) VALUES "
             "(50, 'A', 'A区', 0, 1, 0, 1), (51, 'A1', 'A1', 50, 1, 0, 1), (52, 'B', 'B区', 0, 2, 1, 1),"
             "(53, 'B1', 'B1', 52, 1, 0, 1), (54, 'C', 'C区', 0, 3, 0, 0)");
        exec("INSERT INTO tb_account_fun (accountId, departmentId) VALUES (2, 7)");
        loginAs(2);
        window = std::make_unique<frm_department_fun>();
        window->show();
    }
    void TearDown() override
    {
        window.reset();
        DbTest::TearDown();
    }

    QTreeWidgetItem* department(int id)
    {
        for (QTreeWidgetItemIterator it(window->departmentTree()); *it; ++it) {
            // Department keys have the form "key_<id>", so department 7 is the node whose key is
            // "key_7"; a null return means the department is not in the tree.
            if (frm_department_fun::nodeKey(*it) == QStringLiteral("key_%1").arg(id))
                return *it;
        }
        return nullptr;
    }
    void clickDepartment(int id)
    {
        SCOPED_TRACE(id);
        ui::clickNode(window->departmentTree(), department(id));
    }
    QTreeWidgetItem* right(const QString& tag)
    {
        for (QTreeWidgetItemIterator it(window->rightsTree()); *it; ++it) {
            // A node's tag is a function code for functions and the id as text for locations and
            // account tags, so `right("50")` finds location 50.
            if (uTreeView::NodeTag(*it).toString() == tag)
                return *it;
        }
        return nullptr;
    }
    // Toggles a node's check box with the space bar, as a user does.
    void toggle(const QString& tag)
    {
        // The item is made current and the tree focused before Space, so the key press toggles
        // exactly this node as a user's would. The ASSERT returns only from this void helper, so
        // callers go on after a missing tag.
        QTreeWidget* tv = window->rightsTree();
        QTreeWidgetItem* n = right(tag);
        ASSERT_NE(n, nullptr) << tag.toStdString();
        tv->setCurrentItem(n);
        ui::focusOn(tv);
        ui::press(Qt::Key_Space);
    }
    QStringList checkedTags()
    {
        QStringList out;
        for (QTreeWidgetItemIterator it(window->rightsTree()); *it; ++it) {
            if ((*it)->checkState(0) == Qt::Checked)
                out << uTreeView::NodeTag(*it).toString();
        }
        return out;
    }
    QStringList shownTags()
    {
        QStringList out;
        for (QTreeWidgetItemIterator it(window->rightsTree()); *it; ++it)
            out << uTreeView::NodeTag(*it).toString();
        return out;
    }
    QStringList stored(const QString& sql)
    {
        QStringList out;
        const RecordSetPtr rs = ExecuteSql(sql);
        // A null record set gives an empty list instead of a crash.
        for (int r = 0; rs && r < rs->RecordCount(); ++r)
            out << rs->value(r, 0).toString();
        return out;
    }
    QStringList subtreeOf(const QString& code)
    {
        // The recursive query starts at the row with this code, follows parentid down through
        // every level, and returns all codes of that subtree, the node itself included, sorted for
        // comparison.
        return stored("WITH RECURSIVE t(id) AS (SELECT id FROM tb_sys_fun WHERE funCode='" + code +
                      "' UNION ALL SELECT f.id FROM tb_sys_fun f JOIN t ON f.parentid=t.id) "
                      "SELECT funCode FROM tb_sys_fun WHERE id IN (SELECT id FROM t) ORDER BY funCode");
    }
    // The answer is queued before the click because the save first asks 是否保存权限? and only a Yes
    // writes.
    void save(MsgAnswer a = MsgAnswer::Yes)
    {
        answer(a);
        clickToolbar(window.get(), "save");
    }

    std::unique_ptr<frm_department_fun> window;
};

TEST_F(RightsEditorTest, OpensOnTheRootWithTheFunctionTree)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("权限设置"));
    QTreeWidgetItem* root = window->departmentTree()->topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("部门信息"));
    // The root shows the "location" image and is current at opening; 仓库部 shows "close" until it is
    // clicked, then "open".
    EXPECT_EQ(frm_department_fun::nodeImage(root), QStringLiteral("location"));
    EXPECT_EQ(window->departmentTree()->currentItem(), root);
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("系统管理"));
    EXPECT_EQ(root->child(1)->text(0), QStringLiteral("仓库部"));
    EXPECT_EQ(frm_department_fun::nodeImage(root->child(1)), QStringLiteral("close"));
    // The bold button marks the kind shown, here functions; the others are at point size 9.
    EXPECT_TRUE(window->typeButton(0)->font().bold());
    EXPECT_EQ(window->typeButton(1)->font().pointSize(), 9);

    // Every visible function, nothing granted to department 0, fully expanded.
    EXPECT_EQ(shownTags().size(), count("tb_sys_fun", "type<>-1"));
    EXPECT_TRUE(checkedTags().isEmpty());
    for (QTreeWidgetItemIterator it(window->rightsTree()); *it; ++it) {
        if ((*it)->childCount() > 0) {
            EXPECT_TRUE((*it)->isExpanded());
        }
    }
}

TEST_F(RightsEditorTest, ADepartmentClickShowsItsRightsAndItsChildren)
{
    clickDepartment(7);
    EXPECT_EQ(department(7)->childCount(), 1);
    EXPECT_EQ(frm_department_fun::nodeImage(department(7)), QStringLiteral("open"));
    EXPECT_EQ(checkedTags(), QStringList{QStringLiteral("limited")});

    QTest::mouseClick(window->typeButton(2), Qt::LeftButton);
    // Both tags are offered although 60 is disabled; only 2, granted to 仓库部 in SetUp, is checked.
    EXPECT_EQ(shownTags(), (QStringList{QStringLiteral("2"), QStringLiteral("60")})); // enabled or not
    EXPECT_EQ(checkedTags(), QStringList{QStringLiteral("2")});
    EXPECT_TRUE(window->typeButton(2)->font().bold());

    // Another department keeps the chosen kind.
    clickDepartment(8);
    EXPECT_TRUE(checkedTags().isEmpty());
    EXPECT_EQ(shownTags().size(), 2);
}

TEST_F(RightsEditorTest, CheckingANodeChecksItsSubtreeAndUncheckingLeavesIt)
{
    clickDepartment(7);
    toggle(QStringLiteral("import"));
    EXPECT_EQ(right(QStringLiteral("import"))->checkState(0), Qt::Checked);
    for (int i = 0; i < right(QStringLiteral("import"))->childCount(); ++i)
        EXPECT_EQ(right(QStringLiteral("import"))->child(i)->checkState(0), Qt::Checked);
    // Unchecking a node leaves its children as they are, so import_save stays checked after import
    // is cleared.
    toggle(QStringLiteral("import"));
    EXPECT_EQ(right(QStringLiteral("import"))->checkState(0), Qt::Unchecked);
    EXPECT_EQ(right(QStringLiteral("import_save"))->checkState(0), Qt::Checked);

    // Collapsing and opening a node is no check.
    toggle(QStringLiteral("import_save"));
    right(QStringLiteral("import"))->setExpanded(false);
    right(QStringLiteral("import"))->setExpanded(true);
    EXPECT_EQ(right(QStringLiteral("import_save"))->checkState(0), Qt::Unchecked);
}

TEST_F(RightsEditorTest, SavesExactlyTheCheckedRowsAndTheRefreshHandsThemOn)
{
    // Counted first so the test can show that saving 仓库部 leaves department 1's grants alone.
    const int otherDepartment = count("tb_user_group_fun", "departmentId=1");
    clickDepartment(7);
    toggle(QStringLiteral("import"));
    save();
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("是否保存权限?"), QStringLiteral("权限保存成功!")}));
    // The saved function rows are the import subtree plus the existing 'limited', and the account
    // kind of 仓库部 is untouched by a function save.
    QStringList expected = subtreeOf(QStringLiteral("import"));
    expected << QStringLiteral("limited");
    expected.sort();
    EXPECT_EQ(stored("SELECT funCode FROM tb_user_group_fun WHERE departmentId=7 ORDER BY funCode"),
              expected);
    EXPECT_EQ(count("tb_user_group_fun", "departmentId=1"), otherDepartment);
    EXPECT_EQ(count("tb_account_fun", "departmentId=7"), 1);

    // The logged-in user of that department gets them at the refresh.
    EXPECT_FALSE(check_FunRight(QStringLiteral("import_save"), false));
    MsgBox::ClearShown();
    answer(MsgAnswer::Yes);
    clickToolbar(window.get(), "funRefresh");
    EXPECT_EQ(shown(), QStringList{QStringLiteral("刷新权限会关闭全部的窗口,是否继续?")});
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(check_FunRight(QStringLiteral("import_save"), false));
    EXPECT_TRUE(check_FunRight(QStringLiteral("limited"), false));
    EXPECT_FALSE(check_FunRight(QStringLiteral("export"), false));
}

TEST_F(RightsEditorTest, NoAtTheRefreshKeepsEverything)
{
    answer(MsgAnswer::No);
    clickToolbar(window.get(), "funRefresh");
    EXPECT_TRUE(window->isVisible());
}

TEST_F(RightsEditorTest, LocationsOfferOnlyOpenOnesAndSaveTheirIds)
{
    // Location 53 is granted twice to 仓库部 but is not offered, being under locked B区; after the
    // save 仓库部 holds exactly 50 and 51 and department 1's row remains.
    exec("INSERT INTO tb_location_fun (locationId, departmentId) VALUES (53, 7), (53, 7), (51, 1)");
    clickDepartment(7);
    QTest::mouseClick(window->typeButton(1), Qt::LeftButton);
    EXPECT_EQ(shownTags(), (QStringList{QStringLiteral("50"), QStringLiteral("51")}));
    toggle(QStringLiteral("50"));
    save();
    EXPECT_EQ(stored("SELECT locationId FROM tb_location_fun WHERE departmentId=7 ORDER BY locationId"),
              (QStringList{QStringLiteral("50"), QStringLiteral("51")}));
    EXPECT_EQ(count("tb_location_fun", "departmentId=1"), 1);
}

TEST_F(RightsEditorTest, SavingNothingCheckedClearsTheKindForTheDepartment)
{
    clickDepartment(7);
    QTest::mouseClick(window->typeButton(2), Qt::LeftButton);
    // Unchecking the only checked tag and saving deletes all of 仓库部's account rows; the department
    // 1 row counted next is untouched.
    toggle(QStringLiteral("2"));
    save();
    EXPECT_EQ(count("tb_account_fun", "departmentId=7"), 0);
    EXPECT_EQ(count("tb_account_fun", "departmentId=1"), 1);
}

TEST_F(RightsEditorTest, TheRootSavesForDepartmentZero)
{
    // With no department clicked, the root is current and its rows are saved under departmentId 0.
    QTest::mouseClick(window->typeButton(2), Qt::LeftButton);
    toggle(QStringLiteral("60"));
    save();
    EXPECT_EQ(stored("SELECT accountId FROM tb_account_fun WHERE departmentId=0"),
              QStringList{QStringLiteral("60")});
}

TEST_F(RightsEditorTest, SelectAllAndNone)
{
    clickDepartment(7);
    // The menu actions work on the current node: 全选 checks its subtree, 全不选 clears it, and the
    // 'limited' mark outside it stays.
    window->rightsTree()->setCurrentItem(right(QStringLiteral("ckmg")));
    window->nodeMenu()->findChild<QAction*>(QStringLiteral("menu_all_select"))->trigger();
    QStringList expected = subtreeOf(QStringLiteral("ckmg"));
    expected << QStringLiteral("limited");
    expected.sort();
    QStringList checked = checkedTags();
    checked.sort();
    EXPECT_EQ(checked, expected);
    window->nodeMenu()->findChild<QAction*>(QStringLiteral("menu_none_select"))->trigger();
    EXPECT_EQ(checkedTags(), QStringList{QStringLiteral("limited")});

    // A kind that offers nothing has no node to act on.
    exec("DELETE FROM tb_location");
    QTest::mouseClick(window->typeButton(1), Qt::LeftButton);
    window->nodeMenu()->findChild<QAction*>(QStringLiteral("menu_all_select"))->trigger();
    EXPECT_EQ(shown(), QStringList{QStringLiteral("请选择节点!")});
}

// A right press on a node that is not the current one takes it first, so
// 全选 from the menu it opens checks that node's subtree.
TEST_F(RightsEditorTest, TheRightButtonTakesItsNodeAndTheMenuActsOnIt)
{
    clickDepartment(7);
    QTreeWidget* tv = window->rightsTree();
    QTreeWidgetItem* other = right(QStringLiteral("limited"));
    ASSERT_NE(other, nullptr);
    tv->setCurrentItem(other);
    // The wrapper catches a fatal assertion inside the helper; processEvents lets the right press
    // be handled before the current item is read.
    ASSERT_NO_FATAL_FAILURE(ui::rightClickNode(tv, right(QStringLiteral("ckmg"))));
    QApplication::processEvents();
    EXPECT_EQ(tv->currentItem(), right(QStringLiteral("ckmg")));
    // The menu that the right press opened is closed, so the action can be triggered directly with
    // no popup still open.
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    window->nodeMenu()->findChild<QAction*>(QStringLiteral("menu_all_select"))->trigger();
    QStringList expected = subtreeOf(QStringLiteral("ckmg"));
    expected << QStringLiteral("limited");
    expected.sort();
    // Duplicates are dropped because `checkedTags` lists each node once, even if 'limited' also
    // lies in the ckmg subtree.
    expected.removeDuplicates();
    QStringList checked = checkedTags();
    checked.sort();
    EXPECT_EQ(checked, expected);
}

TEST_F(RightsEditorTest, WithoutTheRightNothingIsSaved)
{
    // Removing 仓库部's grants and rereading the session rights leaves the logged-in user without the
    // save right; the click is refused without the confirmation question, and no row is written.
    exec("DELETE FROM tb_user_group_fun WHERE departmentId=7");
    init_SysVar();
    clickDepartment(7);
    toggle(QStringLiteral("import"));
    clickToolbar(window.get(), "save");
    EXPECT_EQ(shown(), QStringList{QStringLiteral("功能受限,请与系统管理联系!")});
    EXPECT_EQ(count("tb_user_group_fun", "departmentId=7"), 0);
}

// Marks made on one kind or department are kept when the clerk goes to
// another, shown again on the way back, and saved together with the kind shown.
TEST_F(RightsEditorTest, MarksLeftOnAnotherKindOrDepartmentAreSavedTogether)
{
    clickDepartment(7);
    QTest::mouseClick(window->typeButton(1), Qt::LeftButton);
    // Checking A区 checks A1 as well, which is why 51 appears with 50 on the way back.
    toggle(QStringLiteral("50"));
    QTest::mouseClick(window->typeButton(2), Qt::LeftButton);
    toggle(QStringLiteral("60"));
    // 一组 shows its own empty state, not 仓库部's marks; the mark on tag 2 made here is kept for 一组.
    clickDepartment(8);
    EXPECT_TRUE(checkedTags().isEmpty());
    toggle(QStringLiteral("2"));
    clickDepartment(7);
    EXPECT_EQ(checkedTags(), (QStringList{QStringLiteral("2"), QStringLiteral("60")}));
    QTest::mouseClick(window->typeButton(1), Qt::LeftButton);
    EXPECT_EQ(checkedTags(), (QStringList{QStringLiteral("50"), QStringLiteral("51")}));
    EXPECT_TRUE(shown().isEmpty()) << "nothing is saved or asked on the way";
    EXPECT_EQ(count("tb_location_fun"), 0);

    // One save writes the marks of every department and kind, locations and tags of 仓库部 and the
    // tag of 一组 together, and leaves 仓库部's function rows as stored.
    save();
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("是否保存权限?"), QStringLiteral("权限保存成功!")}));
    EXPECT_EQ(stored("SELECT locationId FROM tb_location_fun WHERE departmentId=7 ORDER BY locationId"),
              (QStringList{QStringLiteral("50"), QStringLiteral("51")}));
    EXPECT_EQ(stored("SELECT accountId FROM tb_account_fun WHERE departmentId=7 ORDER BY accountId"),
              (QStringList{QStringLiteral("2"), QStringLiteral("60")}));
    EXPECT_EQ(stored("SELECT accountId FROM tb_account_fun WHERE departmentId=8"),
              QStringList{QStringLiteral("2")});
    EXPECT_EQ(stored("SELECT funCode FROM tb_user_group_fun WHERE departmentId=7"),
              QStringList{QStringLiteral("limited")});

    // Saved, the marks are the stored ones: a save elsewhere writes nothing more.
    exec("DELETE FROM tb_account_fun WHERE departmentId=8");
    clickDepartment(8);
    QTest::mouseClick(window->typeButton(0), Qt::LeftButton);
    save();
    EXPECT_EQ(count("tb_account_fun", "departmentId=8"), 0);
    EXPECT_EQ(count("tb_location_fun", "departmentId=7"), 2);
}

// Marks undone, or dropped by the menu's 刷新, are not kept; a department the
// keys move to is shown as a click shows it, the marks left behind kept for
// the save.
TEST_F(RightsEditorTest, OnlyMarksStillChangedAreKeptAndTheShownDepartmentIsSaved)
{
    clickDepartment(7);
    QTest::mouseClick(window->typeButton(1), Qt::LeftButton);
    toggle(QStringLiteral("50"));
    QTest::mouseClick(window->typeButton(2), Qt::LeftButton);
    QTest::mouseClick(window->typeButton(1), Qt::LeftButton);
    ASSERT_EQ(checkedTags(), (QStringList{QStringLiteral("50"), QStringLiteral("51")}));
    // 刷新 rereads the shown kind from the database and drops the marks on it, so A区 and A1, never
    // saved, come back unchecked.
    window->nodeMenu()->findChild<QAction*>(QStringLiteral("menu_refresh"))->trigger();
    EXPECT_TRUE(checkedTags().isEmpty());
    QTest::mouseClick(window->typeButton(2), Qt::LeftButton);
    // Checking and unchecking tag 2 returns it to its stored state, so no change is kept for 仓库部's
    // tags.
    toggle(QStringLiteral("2"));
    toggle(QStringLiteral("2"));
    QTest::mouseClick(window->typeButton(0), Qt::LeftButton);
    toggle(QStringLiteral("import"));

    // The keys move the department to 一组, and the tree shows its rights (none).
    focusOn(window->departmentTree());
    // 仓库部 was expanded by its click, so Down reaches its child 一组.
    press(Qt::Key_Down);
    ASSERT_EQ(window->departmentTree()->currentItem(), department(8));
    EXPECT_TRUE(checkedTags().isEmpty());
    // The save writes the import mark left on 仓库部, not on 一组 now shown, and writes no locations
    // since the refreshed marks were dropped.
    save();
    EXPECT_EQ(count("tb_location_fun"), 0);
    EXPECT_EQ(stored("SELECT accountId FROM tb_account_fun WHERE departmentId=7"),
              QStringList{QStringLiteral("2")});
    EXPECT_EQ(count("tb_user_group_fun", "departmentId=8"), 0);
    EXPECT_EQ(count("tb_user_group_fun", "departmentId=7 AND funCode='import_save'"), 1);
}

// Departments added in the dictionary editor are offered once it closes; the
// department shown stays chosen with its marks, or, deleted, gives way to the root.
TEST_F(RightsEditorTest, TheDepartmentsAreReadAgainWhenTheDictionaryEditorCloses)
{
    // A plain widget is registered under the dictionary editor's name, so showing and closing it
    // triggers the editor's reread without the real editor.
    WindowRegistry::add("frm_dictionary", [] { return new QWidget; });
    const auto editorCloses = [](const QString& change) {
        QPointer<QWidget> editor = WindowRegistry::Show("frm_dictionary");
        ExecuteSql(change);
        editor->close();
        // The QPointer is null if closing already deleted the widget, and deleting a null pointer
        // does nothing, so this is right either way.
        delete editor.data();
    };
    clickDepartment(7);
    clickDepartment(8);
    QTest::mouseClick(window->typeButton(2), Qt::LeftButton);
    toggle(QStringLiteral("60"));
    editorCloses("INSERT INTO tb_dictionary (id, utype, uname, parentId, isstart) VALUES "
                 "(9, 'department', '销售部', 0, 1)");
    // The new department 销售部 appears while 一组 stays current with its unsaved mark on tag 60.
    ASSERT_NE(department(9), nullptr);
    EXPECT_EQ(window->departmentTree()->currentItem(), department(8));
    EXPECT_EQ(checkedTags(), QStringList{QStringLiteral("60")});
    clickDepartment(9);
    toggle(QStringLiteral("2"));
    clickDepartment(8);
    EXPECT_EQ(checkedTags(), QStringList{QStringLiteral("60")});

    // Once 一组 is deleted, the root becomes current and 一组's pending mark is dropped, so the save
    // writes nothing for department 8 but does write 销售部's tag.
    editorCloses("DELETE FROM tb_dictionary WHERE id=8");
    EXPECT_EQ(department(8), nullptr);
    EXPECT_EQ(window->departmentTree()->currentItem(), window->departmentTree()->topLevelItem(0));
    EXPECT_TRUE(checkedTags().isEmpty());
    save();
    EXPECT_EQ(count("tb_account_fun", "departmentId=8"), 0) << "no rights for a department deleted";
    EXPECT_EQ(stored("SELECT accountId FROM tb_account_fun WHERE departmentId=9"),
              QStringList{QStringLiteral("2")});
    // Unregistered so later tests find no frm_dictionary entry.
    WindowRegistry::remove("frm_dictionary");
}

} // namespace

// The department chosen by the keys (Up, Down) is the one whose rights the
// tree shows and a mark goes to, as with a click; going back shows the marks
// left there.
TEST_F(RightsEditorTest, TheKeysChooseTheDepartmentTheRightsBelongTo)
{
    // Department 9 holds tag 60; the window is recreated so its department tree is read with 9 in
    // it.
    exec("INSERT INTO tb_dictionary (id, utype, uname, parentId, isstart) VALUES (9, 'department', '销售部', "
         "0, "
         "1)");
    exec("INSERT INTO tb_account_fun (accountId, departmentId) VALUES (60, 9)");
    window.reset();
    window = std::make_unique<frm_department_fun>();
    window->show();
    QTest::mouseClick(window->typeButton(2), Qt::LeftButton);
    clickDepartment(9);
    ASSERT_EQ(checkedTags(), QStringList{QStringLiteral("60")});

    focusOn(window->departmentTree());
    // Which department Up reaches depends on tree order, so its id is taken from the node key:
    // "key_7" gives 7 after dropping the four-character prefix.
    press(Qt::Key_Up);
    QTreeWidgetItem* now = window->departmentTree()->currentItem();
    ASSERT_NE(now, department(9));
    const int shownId = frm_department_fun::nodeKey(now).mid(4).toInt();
    // The tree must show exactly that department's stored tags, read from tb_account_fun.
    EXPECT_EQ(checkedTags(), stored(QStringLiteral("SELECT DISTINCT accountId FROM tb_account_fun WHERE "
                                                   "departmentId=%1 ORDER BY accountId")
                                        .arg(shownId)));
    EXPECT_EQ(checkedTags().contains(QStringLiteral("60")),
              count("tb_account_fun", QStringLiteral("departmentId=%1 AND accountId=60").arg(shownId)) > 0);

    // A mark made now goes to the department highlighted, not to 销售部.
    const auto holdsTag2 = [this, shownId] {
        return count("tb_account_fun", QStringLiteral("departmentId=%1 AND accountId=2").arg(shownId)) > 0;
    };
    // The department's stored state of tag 2 is recorded so the save can be checked to have
    // flipped it.
    const bool held = holdsTag2();
    toggle(QStringLiteral("2"));
    // Back down to 销售部 (past the children the move above opened).
    focusOn(window->departmentTree());
    // At most five Down presses, enough to pass the children the Up move opened, so a wrong tree
    // ends in the assert below instead of a long loop.
    for (int guard = 0; guard < 5 && window->departmentTree()->currentItem() != department(9); ++guard)
        press(Qt::Key_Down);
    ASSERT_EQ(window->departmentTree()->currentItem(), department(9));
    EXPECT_EQ(checkedTags(), QStringList{QStringLiteral("60")});
    save();
    EXPECT_EQ(stored("SELECT accountId FROM tb_account_fun WHERE departmentId=9"),
              QStringList{QStringLiteral("60")});
    // The tag 2 mark is saved for the department the keys had chosen, while 销售部 still holds only
    // 60.
    EXPECT_NE(holdsTag2(), held);
}

// Two desks show 仓库部's locations with A区 off. Desk A ticks A区 and saves.
// Desk B, touching nothing, saves: nothing is written, A's grant stays. B then
// ticks A1 only and saves: refused as a record changed elsewhere, A's grant
// still there; read again, B's mark goes through beside it.
TEST_F(RightsEditorTest, AStaleSaveKeepsTheOtherDesksGrant)
{
    // Both windows start from 仓库部 holding A1 alone.
    exec("INSERT INTO tb_location_fun (locationId, departmentId) VALUES (51, 7)");
    auto open = [this] {
        auto w = std::make_unique<frm_department_fun>();
        w->show();
        return w;
    };
    std::unique_ptr<frm_department_fun> deskB = open();
    // The helpers act on `window`, so each desk is swapped into it before use.
    const auto showLocations = [this] {
        ui::activate(window.get());
        clickDepartment(7);
        QTest::mouseClick(window->typeButton(1), Qt::LeftButton);
        EXPECT_EQ(checkedTags(), QStringList{QStringLiteral("51")});
    };
    showLocations();
    std::swap(window, deskB);
    showLocations();
    std::swap(window, deskB);
    ui::activate(window.get());

    // Desk A grants A区 (and with it A1).
    toggle(QStringLiteral("50"));
    save();
    ASSERT_EQ(MsgBox::LastText(), QStringLiteral("权限保存成功!"));
    const QStringList granted{QStringLiteral("50"), QStringLiteral("51")};
    const QString held =
        QStringLiteral("SELECT locationId FROM tb_location_fun WHERE departmentId=7 ORDER BY "
                       "locationId");
    ASSERT_EQ(stored(held), granted);

    std::swap(window, deskB);
    ui::activate(window.get());
    // Desk B has no marks, so its save is reported as done but writes nothing, and A's grant
    // survives.
    save();
    EXPECT_EQ(MsgBox::LastText(), QStringLiteral("权限保存成功!"));
    EXPECT_EQ(stored(held), granted);

    // Unchecking A1 on desk B, still showing the old rows, is refused with the record-changed
    // message and the stored rows stay as desk A saved them.
    toggle(QStringLiteral("51"));
    save();
    EXPECT_EQ(MsgBox::LastText(), kRecordChangedText);
    EXPECT_EQ(stored(held), granted);
    if (const ScreenShots shots; shots.wanted()) {
        EXPECT_TRUE(shots.takeWithMessage("rights-stale-save-refused", MsgBox::Shown().last()));
    }

    // After 刷新 desk B shows A's grant, and the same unchecking of A1 now saves, leaving only A区.
    window->nodeMenu()->findChild<QAction*>(QStringLiteral("menu_refresh"))->trigger();
    EXPECT_EQ(checkedTags(), granted);
    toggle(QStringLiteral("51"));
    save();
    EXPECT_EQ(MsgBox::LastText(), QStringLiteral("权限保存成功!"));
    EXPECT_EQ(stored(held), QStringList{QStringLiteral("50")});
    // After the swaps `deskB` holds desk A; it is destroyed here while desk B is left to TearDown.
    deskB.reset();
}
