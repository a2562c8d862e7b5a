/*
 * Drives frm_funlimited, the window that edits user groups and the grants each group holds,
 * together with the lookups GetMessageBox and check_LimitedUser. SetUp seeds a small menu tree,
 * groups 1 and 2, and their grants. Tests that click toolbar actions first call grantGroupZero,
 * because the window checks its actions against group 0's grants. open builds the window, owned by
 * m_window; tree, field and checkedCodes read its widgets by object name, and grants reads what
 * was stored. answer sets the reply to the window's next question, and shown lists the texts
 * displayed, so each expectation reads what a user would see.
 */
#include "TestEnv.h"
#include "UserGroupRights.h"
#include "frm_funlimited.h"
#include "sqlHelper.h"
#include "uTreeView.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <memory>

namespace
{

// Each test starts from the rows SetUp adds; m_window stays empty until open is called.
class UserGroupTest : public DbTest
{
  protected:
    void SetUp() override
    {
        // The rows below form the tree: parentid puts 2, 3 and 4 under 1 and puts 5 under 3;
        // orderid sorts the siblings, so 保存 (1) comes before 新增 (2); isstop 1 drops node 4.
        DbTest::SetUp();
        // A small menu tree: 系统 with 用户组 (two actions, one with a child)
        // and a stopped node that is never offered.
        exec(QStringLiteral("INSERT INTO tb_sysmenu (id, menucode, displaytext, icon, parentid, type, "
                            "orderid, isstop) VALUES "
                            "(1, 'sys', '系统', 'close', 0, 0, 1, 0),"
                            "(2, 'usergrp_add', '新增', 'open', 1, 1, 2, 0),"
                            "(3, 'usergrp_save', '保存', 'open', 1, 1, 1, 0),"
                            "(4, 'old_menu', '停用', 'open', 1, 1, 3, 1),"
                            "(5, 'usergrp_limited', '应用', 'open', 3, 1, 1, 0)"));
        // The remarks r1 and r2 fill the list's second column.
        exec(QStringLiteral(
            "INSERT INTO tb_Usergrp (id, uname, uremark) VALUES (1, '仓管', 'r1'), (2, '财务', 'r2')"));
        // usergrp_save is granted to group 1 twice: the tree must show one checked node for it,
        // and both rows must survive a save of group 2's grants.
        exec(QStringLiteral("INSERT INTO tb_sysuserfun (nodecode, usergrpid) VALUES ('usergrp_save', 1), "
                            "('usergrp_save', 1), ('usergrp_limited', 2)"));
    }
    // The actions of the window are checked against group 0.
    void grantGroupZero()
    {
        // Includes usergrp_add, which the add_usergrp toolbar action needs, beyond the four group
        // writes.
        for (const char* code :
             {"usergrp_add", "usergrp_save", "usergrp_update", "usergrp_delete", "usergrp_limited"})
            exec(QStringLiteral("INSERT INTO tb_sysuserfun (nodecode, usergrpid) VALUES ('%1', 0)")
                     .arg(QString::fromLatin1(code)));
    }
    // Found by object name, so it returns null before open.
    QTreeWidget* tree() const { return m_window->findChild<QTreeWidget*>(QStringLiteral("tv_limited")); }
    // QTreeWidgetItemIterator walks the items depth-first in tree order, so the codes come out in
    // that order, for example sys before usergrp_save.
    QStringList checkedCodes() const
    {
        QStringList codes;
        for (QTreeWidgetItemIterator it(tree()); *it; ++it) {
            if ((*it)->checkState(0) == Qt::Checked)
                codes.append(uTreeView::NodeTag(*it).toString());
        }
        return codes;
    }
    // Ordered by rowid, so the codes appear in the order they were stored; this is how the
    // window's save order is checked.
    QStringList grants(int group)
    {
        QStringList codes;
        const RecordSetPtr rs =
            ExecuteSql(QStringLiteral("SELECT nodecode FROM tb_sysuserfun WHERE usergrpid=@g ORDER BY rowid"),
                       ParamMap{{QStringLiteral("@g"), group}});
        for (int r = 0; r < rs->RecordCount(); ++r)
            codes.append(rs->text(r, QStringLiteral("nodecode")));
        return codes;
    }
    QLineEdit* field(const char* name) const
    {
        return m_window->findChild<QLineEdit*>(QString::fromLatin1(name));
    }
    // Must run before tree or field. WA_DeleteOnClose is off because m_window owns the window.
    void open()
    {
        m_window = std::make_unique<frm_funlimited>();
        m_window->setAttribute(Qt::WA_DeleteOnClose, false);
        m_window->show();
    }

    std::unique_ptr<frm_funlimited> m_window;
};

TEST_F(UserGroupTest, MessageTextsAreFoundByTheirExactCode)
{
    // Both the stored code and its text carry surrounding spaces, so a lookup of Padded shows
    // whether both sides are trimmed.
    exec(QStringLiteral("INSERT INTO tb_Messagebox (Code, CDESC) VALUES ('  Padded ', ' 有空格 ')"));
    const struct {
        const char* code;
        const char* text;
    } cases[] = {
        {"AskSave", "是否保存当前记录?"},
        {" AskSave ", "是否保存当前记录?"},
        {"asksave", ""},
        {"Missing", ""},
        {"Padded", "有空格"},
        {"x' OR '1'='1", ""},
    };
    // The cases show that spaces around the asked code are ignored while its case is not, that a
    // missing code gives an empty string, and that a code carrying quotes simply matches no row.
    for (const auto& c : cases)
        EXPECT_EQ(GetMessageBox(QString::fromUtf8(c.code)), QString::fromUtf8(c.text)) << c.code;
    // Lookups never display a box.
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(UserGroupTest, LimitedUserCheckAnswersFromTheGrants)
{
    // A true result means refused: usergrp_save is granted to group 1, so the answer is false;
    // usergrp_add is not, so the answer is true, and with the flag false no box is shown.
    EXPECT_FALSE(check_LimitedUser(QStringLiteral("usergrp_save"), 1, true));
    EXPECT_TRUE(check_LimitedUser(QStringLiteral("usergrp_add"), 1, false));
    EXPECT_TRUE(shown().isEmpty());
    // Another group's grant does not count.
    EXPECT_TRUE(check_LimitedUser(QStringLiteral("usergrp_save"), 2, true));
    // Codes are compared with their case, so the upper-case code counts as missing; each of the
    // two refusals made with the flag true shows one box.
    EXPECT_TRUE(check_LimitedUser(QStringLiteral("USERGRP_SAVE"), 1, true));
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("功能受限,请与系统管理联系!"),
                                    QStringLiteral("功能受限,请与系统管理联系!")}));
    EXPECT_EQ(MsgBox::Shown().first().title, QStringLiteral("System"));
    EXPECT_EQ(MsgBox::Shown().first().icon, MsgIcon::Information);
}

TEST_F(UserGroupTest, OpensWithTheGroupsListedAndTheTreeCovered)
{
    open();
    auto* list = m_window->findChild<QTreeWidget*>(QStringLiteral("listview_usergrp"));
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(1)->text(0), QStringLiteral("财务"));
    EXPECT_EQ(list->topLevelItem(1)->text(1), QStringLiteral("r2"));
    EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("用户组名称"));
    EXPECT_EQ(m_window->findChild<QComboBox*>(QStringLiteral("cobo_usergrp"))->count(), 2);
    // -1 means that no group has been chosen yet; the notice label covers the tree until one is.
    EXPECT_EQ(m_window->chosenGroupId(), -1);
    EXPECT_TRUE(m_window->findChild<QLabel*>(QStringLiteral("lbl_notice"))->isVisible());

    // A double click copies the item's id, name and remark into the edit fields.
    m_window->listview_DblClick(list->topLevelItem(1));
    EXPECT_EQ(field("txt_id")->text(), QStringLiteral("2"));
    EXPECT_EQ(field("txt_name")->text(), QStringLiteral("财务"));
    EXPECT_EQ(field("txt_remark")->text(), QStringLiteral("r2"));
}

TEST_F(UserGroupTest, TheGroupTreeLoadsWithItsGrants)
{
    open();
    // Choosing a group by name sets its id, hides the notice and loads the tree with that group's
    // grants checked.
    m_window->chooseGroup(QStringLiteral("仓管"));
    EXPECT_EQ(m_window->chosenGroupId(), 1);
    EXPECT_FALSE(m_window->findChild<QLabel*>(QStringLiteral("lbl_notice"))->isVisible());
    ASSERT_EQ(tree()->topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree()->topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("系统"));
    // Siblings in menu order; the stopped node is not offered.
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("保存"));
    EXPECT_EQ(root->child(1)->text(0), QStringLiteral("新增"));
    EXPECT_EQ(uTreeView::NodeTag(root->child(0)->child(0)).toString(), QStringLiteral("usergrp_limited"));
    // Node 5 sits under 保存, which is expanded so that it can be seen.
    EXPECT_TRUE(root->child(0)->child(0)->isHidden() == false && root->child(0)->isExpanded());
    // The first node is always checked (its children are not); the grant stored twice is one node.
    EXPECT_EQ(checkedCodes(), (QStringList{QStringLiteral("sys"), QStringLiteral("usergrp_save")}));
    EXPECT_EQ(tree()->currentItem(), root);
    EXPECT_TRUE(shown().isEmpty());

    m_window->chooseGroup(QStringLiteral("财务"));
    EXPECT_EQ(checkedCodes(), (QStringList{QStringLiteral("sys"), QStringLiteral("usergrp_limited")}));
    // A name that is no group's shows the grants of group 0.
    m_window->chooseGroup(QStringLiteral("没有"));
    EXPECT_EQ(m_window->chosenGroupId(), 0);
    EXPECT_EQ(checkedCodes(), QStringList{QStringLiteral("sys")});
}

TEST_F(UserGroupTest, CheckingANodeChecksItsSubtreeAndTheGrantsAreSaved)
{
    grantGroupZero();
    open();
    m_window->chooseGroup(QStringLiteral("财务"));
    QTreeWidgetItem* root = tree()->topLevelItem(0);
    // Checking a node checks its whole subtree, so usergrp_limited under 保存 follows.
    root->child(0)->setCheckState(0, Qt::Checked); // 保存 with its child
    EXPECT_EQ(checkedCodes(), (QStringList{QStringLiteral("sys"), QStringLiteral("usergrp_save"),
                                           QStringLiteral("usergrp_limited")}));
    root->child(0)->setCheckState(0, Qt::Unchecked); // leaves the child checked
    root->setCheckState(0, Qt::Unchecked);
    root->child(0)->child(0)->setCheckState(0, Qt::Checked);
    tree()->collapseItem(root->child(0)); // a changed picture is no check
    // After these steps only the grandchild remains checked: unchecking a parent leaves its
    // children as they are, and collapsing an item changes no check.
    EXPECT_EQ(checkedCodes(), QStringList{QStringLiteral("usergrp_limited")});
    root->child(1)->setCheckState(0, Qt::Checked);

    answer(MsgAnswer::Yes);
    // Yes answers the save question; the grants are stored in tree order (usergrp_limited, then
    // usergrp_add), and group 1's two rows are untouched.
    m_window->Toolbar_ButtonClick(QStringLiteral("save_limited"));
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("是否保存当前记录?"), QStringLiteral("保存成功!")}));
    EXPECT_EQ(grants(2), (QStringList{QStringLiteral("usergrp_limited"), QStringLiteral("usergrp_add")}));
    EXPECT_EQ(grants(1).size(), 2);
}

TEST_F(UserGroupTest, ActionsNeedTheGrantsOfTheCurrentGroup)
{
    open();
    // grantGroupZero is not called, so both actions are refused with the limited text before any
    // question, and no group is deleted.
    m_window->Toolbar_ButtonClick(QStringLiteral("save_limited"));
    m_window->Toolbar_ButtonClick(QStringLiteral("del_usergrp"));
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("功能受限,请与系统管理联系!"),
                                    QStringLiteral("功能受限,请与系统管理联系!")}));
    EXPECT_EQ(count(QStringLiteral("tb_Usergrp")), 2);
}

// Groups 2^53 and 2^53 + 1 (which a double reads as one number): the second
// is chosen and renamed as itself, the first stays as it was.
TEST_F(UserGroupTest, GroupsPastADoubleAreSavedAsThemselves)
{
    grantGroupZero();
    // 2^53 is 9007199254740992; a double holding 9007199254740993 rounds it to 9007199254740992,
    // so any step through a double would rename the wrong group.
    constexpr qint64 kFirst = qint64(1) << 53;
    exec(QStringLiteral("INSERT INTO tb_Usergrp (id, uname) VALUES (%1, '远甲'), (%2, '远乙')")
             .arg(kFirst)
             .arg(kFirst + 1));
    open();
    m_window->chooseGroup(QStringLiteral("远乙"));
    // The id comes back exact, not rounded to kFirst.
    EXPECT_EQ(m_window->chosenGroupId(), kFirst + 1);
    // A double click in the list shows the group in the panel.
    auto* list = m_window->findChild<QTreeWidget*>(QStringLiteral("listview_usergrp"));
    const QList<QTreeWidgetItem*> found = list->findItems(QStringLiteral("远乙"), Qt::MatchExactly, 0);
    ASSERT_EQ(found.size(), 1);
    m_window->listview_DblClick(found.first());
    // The panel shows all digits of kFirst + 1, which is the id the save then uses.
    EXPECT_EQ(field("txt_id")->text(), QString::number(kFirst + 1));
    field("txt_name")->setText(QStringLiteral("远乙改"));
    answer(MsgAnswer::Yes);
    m_window->Toolbar_ButtonClick(QStringLiteral("save_usergrp"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT uname FROM tb_Usergrp WHERE id=%1").arg(kFirst + 1)).toString(),
              QStringLiteral("远乙改"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT uname FROM tb_Usergrp WHERE id=%1").arg(kFirst)).toString(),
              QStringLiteral("远甲"));
}

TEST_F(UserGroupTest, GroupsAreSavedUpdatedAndDeletedWithTheirGrants)
{
    grantGroupZero();
    exec(QStringLiteral("DELETE FROM tb_Usergrp"));
    open();
    m_window->Toolbar_ButtonClick(QStringLiteral("add_usergrp"));
    // An empty name is refused before any question, so no answer is needed.
    m_window->Toolbar_ButtonClick(QStringLiteral("save_usergrp"));
    EXPECT_EQ(shown(), QStringList{QStringLiteral("用户组名称不能为空!")});

    // The quotes in the name and remark must be stored exactly as typed.
    field("txt_name")->setText(QStringLiteral("O'Brien 组"));
    field("txt_remark")->setText(QStringLiteral("备注'1"));
    answer(MsgAnswer::Yes);
    m_window->Toolbar_ButtonClick(QStringLiteral("save_usergrp"));
    EXPECT_EQ(shown().last(), QStringLiteral("保存成功!"));
    // The id comes from the groups' sequence: groups 1 and 2 were deleted,
    // and their ids are not given again.
    EXPECT_EQ(field("txt_id")->text(), QStringLiteral("3"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT uname || '|' || uremark FROM tb_Usergrp WHERE id=3")).toString(),
              QStringLiteral("O'Brien 组|备注'1"));

    field("txt_name")->setText(QStringLiteral("改名"));
    // Cancel leaves the stored name as it was.
    answer(MsgAnswer::Cancel);
    m_window->Toolbar_ButtonClick(QStringLiteral("save_usergrp"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT uname FROM tb_Usergrp WHERE id=3")).toString(),
              QStringLiteral("O'Brien 组"));
    answer(MsgAnswer::Yes);
    m_window->Toolbar_ButtonClick(QStringLiteral("save_usergrp"));
    // The second-to-last box, the question before the success message, carries the Exclamation
    // icon.
    EXPECT_EQ(MsgBox::Shown().at(MsgBox::Shown().size() - 2).icon, MsgIcon::Exclamation);
    EXPECT_EQ(scalar(QStringLiteral("SELECT uname FROM tb_Usergrp WHERE id=3")).toString(),
              QStringLiteral("改名"));

    // Referred to by a staff row: refused.
    exec(QStringLiteral("INSERT INTO tb_Staff (id, ugrpid) VALUES (1, 3)"));
    // The refusal is found before any question and names the group by its current name.
    m_window->Toolbar_ButtonClick(QStringLiteral("del_usergrp"));
    EXPECT_EQ(shown().last(), QStringLiteral("用户组名[改名]已经在[用户表]引用建帐,不能删除!"));
    exec(QStringLiteral("DELETE FROM tb_Staff"));

    // A grant for group 3 lets the delete be seen to remove the group's grants as well.
    exec(QStringLiteral("INSERT INTO tb_sysuserfun (nodecode, usergrpid) VALUES ('sys', 3)"));
    answer(MsgAnswer::Yes);
    m_window->Toolbar_ButtonClick(QStringLiteral("del_usergrp"));
    EXPECT_EQ(shown().last(), QStringLiteral("删除成功!"));
    EXPECT_EQ(count(QStringLiteral("tb_Usergrp")), 0);
    EXPECT_EQ(count(QStringLiteral("tb_sysuserfun"), QStringLiteral("usergrpid=3")), 0);
    // A successful delete empties the panel, which the two calls below rely on.
    EXPECT_TRUE(field("txt_id")->text().isEmpty());

    // With no id in the panel, delete reports a missing record, and saving grants reports the
    // empty name.
    m_window->Toolbar_ButtonClick(QStringLiteral("del_usergrp"));
    EXPECT_EQ(shown().last(), QStringLiteral("当前记录不存在,不能删除!"));
    m_window->Toolbar_ButtonClick(QStringLiteral("save_limited"));
    EXPECT_EQ(shown().last(), QStringLiteral("用户组名称不能为空!"));
}

} // namespace
