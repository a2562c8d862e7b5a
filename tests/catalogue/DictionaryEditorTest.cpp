/*
 * Drives the frm_dictionary window the way a clerk does — type buttons, tree clicks, the node
 * menu, the toolbar and the parent picker — and checks both the widgets and the tb_dictionary
 * rows. Replies to the save and delete questions and to the picker are queued before the click
 * that raises them. Messages are read back through shown(). The tests cover children read on first
 * expand, new and changed items, parent moves with their loop checks, ids too wide for 16 bits, 32
 * bits or a double, name and delete refusals, changes made at another workstation, and missing
 * rights.
 */
#include "DataAccess.h"
#include "DialogRunner.h"
#include "FlexGrid.h"
#include "TestEnv.h"
#include "TreeDriver.h"
#include "UiDriver.h"
#include "frm_dictionary.h"
#include "frm_select.h"
#include "mod_public.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

namespace
{

using ui::child;

// Goods types 10 食品 > 11 饮料 > 12 果汁, 13 日用 (14 停用 disabled); partner categories 20, 21.
class DictionaryEditorTest : public DbTest
{
  protected:
    // Item 14 is disabled, so the parent picker offers four goods types. The window is shown, then
    // opened on type index 0, the goods types.
    void SetUp() override
    {
        DbTest::SetUp();
        exec("INSERT INTO tb_dictionary (id, utype, uname, parentId, isstart) VALUES "
             "(10, 'goodsType', '食品', 0, 1), (11, 'goodsType', '饮料', 10, 1), (12, 'goodsType', '果汁', "
             "11, 1),"
             "(13, 'goodsType', '日用', 0, 1), (14, 'goodsType', '停用', 0, 0),"
             "(20, 'customerType', '批发客户', 0, 1), (21, 'customerType', '零售客户', 0, 1)");
        loginAs(1);
        window = std::make_unique<frm_dictionary>();
        window->show();
        window->init(0);
    }
    // The window is destroyed before the base fixture's own teardown runs.
    void TearDown() override
    {
        window.reset();
        DbTest::TearDown();
    }

    QTreeWidget* tree() { return window->tree(); }
    QTreeWidgetItem* node(qint64 id)
    {
        // Tree nodes carry the key "key_<id>", and the root has key_0. The lookup gives nullptr
        // once a node is gone, which the delete test relies on.
        return frm_dictionary::findNode(tree(), QStringLiteral("key_%1").arg(id));
    }
    QStringList childrenOf(QTreeWidgetItem* n) { return ui::childTexts(n); }
    void clickNode(qint64 id)
    {
        SCOPED_TRACE(id);
        ui::clickNode(tree(), node(id));
    }
    void clickToolbar(const char* key) { ui::clickToolbar(window.get(), key); }
    void typeName(const QString& text) { ui::typeInto(window.get(), "txt_Name", text); }
    QString field(const char* name) { return child<QLineEdit>(window.get(), name)->text(); }
    // Answers the next parent picker with the row named name (an empty name closes it without a pick).
    void pickParent(const QString& name, int* offered = nullptr)
    {
        // The handler is queued before the button click so it answers the picker that click opens.
        // It counts the data rows as all rows minus the fixed ones, and an empty name rejects the
        // dialog. Otherwise the last row whose column 3 equals the name becomes current, and the
        // select button returns the dialog's result.
        DialogRunner::QueueHandler([name, offered](QDialog* d) {
            auto* p = static_cast<frm_select*>(d);
            if (offered)
                *offered = p->vgInput->Rows() - p->vgInput->FixedRows();
            if (name.isEmpty())
                return int(QDialog::Rejected);
            for (int r = p->vgInput->FixedRows(); r < p->vgInput->Rows(); ++r) {
                if (p->vgInput->TextMatrix(r, 3) == name)
                    p->vgInput->setRow(r);
            }
            QTest::mouseClick(p->B_SelectInput, Qt::LeftButton);
            return p->result();
        });
        QTest::mouseClick(child<QPushButton>(window.get(), "btn_setParent"), Qt::LeftButton);
    }
    // The queued answer is for the confirmation asked before each save.
    void save(MsgAnswer a = MsgAnswer::Yes)
    {
        answer(a);
        clickToolbar("save");
    }

    std::unique_ptr<frm_dictionary> window;
};

// Each of the six type buttons rebuilds the tree under one expanded, current root with the type's
// caption, key_0 and image All. Only the chosen button is bold at 11 points, and the others drop
// to 9.
TEST_F(DictionaryEditorTest, EachTypeButtonShowsItsTree)
{
    exec("INSERT INTO tb_dictionary (id, utype, uname, parentId) VALUES (30, 'department', '仓库部', 0)");
    const struct {
        const char16_t* caption;
        QStringList top;
    } expected[] = {
        {u"货品类别", {"食品", "日用", "停用"}},
        {u"部门信息", {"系统管理", "仓库部"}},
        {u"入库类别", {"采购入库"}},
        {u"出库类别", {"销售出库"}},
        {u"账目标识", {"默认账套"}},
        {u"往来单位分类", {"批发客户", "零售客户"}},
    };
    for (int i = 0; i < 6; ++i) {
        QTest::mouseClick(window->typeButton(i), Qt::LeftButton);
        ASSERT_EQ(tree()->topLevelItemCount(), 1);
        QTreeWidgetItem* root = tree()->topLevelItem(0);
        EXPECT_EQ(root->text(0), QString::fromUtf16(expected[i].caption));
        EXPECT_EQ(frm_dictionary::nodeKey(root), QStringLiteral("key_0"));
        EXPECT_EQ(frm_dictionary::nodeImage(root), QStringLiteral("All"));
        EXPECT_TRUE(root->isExpanded());
        EXPECT_EQ(tree()->currentItem(), root);
        EXPECT_EQ(childrenOf(root), expected[i].top) << i;
        for (int b = 0; b < 6; ++b) {
            EXPECT_EQ(window->typeButton(b)->font().bold(), b == i);
            EXPECT_EQ(window->typeButton(b)->font().pointSize(), b == i ? 11 : 9);
        }
    }
    // The loop ends on index 5, so the hidden type field holds customerType and no item is loaded.
    EXPECT_EQ(field("txt_selectType"), QStringLiteral("customerType"));
    EXPECT_TRUE(field("txt_id").isEmpty());
}

TEST_F(DictionaryEditorTest, ChildrenAreReadOnceOnTheFirstClick)
{
    // A node whose children have not been read shows "close", and a node with none shows "open".
    // Node 10 holds no child items until it is clicked.
    EXPECT_EQ(frm_dictionary::nodeImage(node(10)), QStringLiteral("close"));
    EXPECT_EQ(frm_dictionary::nodeImage(node(13)), QStringLiteral("open"));
    EXPECT_EQ(node(10)->childCount(), 0);

    clickNode(10);
    EXPECT_EQ(childrenOf(node(10)), QStringList{QStringLiteral("饮料")});
    EXPECT_TRUE(node(10)->isExpanded());
    EXPECT_EQ(frm_dictionary::nodeImage(node(10)), QStringLiteral("open"));
    EXPECT_EQ(field("txt_id"), QStringLiteral("10"));
    EXPECT_EQ(field("txt_Name"), QStringLiteral("食品"));

    // Added elsewhere after the first read: not shown until the type is chosen again.
    exec("INSERT INTO tb_dictionary (id, utype, uname, parentId) VALUES (15, 'goodsType', '零食', 10)");
    // The second click does not read again, so row 15, added after the first read, stays hidden.
    // Collapsing turns the image back to "close", and only init(0), which rebuilds the tree, shows
    // it.
    clickNode(10);
    EXPECT_EQ(childrenOf(node(10)), QStringList{QStringLiteral("饮料")});
    node(10)->setExpanded(false);
    EXPECT_EQ(frm_dictionary::nodeImage(node(10)), QStringLiteral("close"));
    window->init(0);
    clickNode(10);
    EXPECT_EQ(childrenOf(node(10)), (QStringList{QStringLiteral("饮料"), QStringLiteral("零食")}));

    // Clicking the root clears the panel as for a new item, with the enabled box checked.
    clickNode(0);
    EXPECT_TRUE(field("txt_id").isEmpty());
    EXPECT_TRUE(child<QCheckBox>(window.get(), "chk_start")->isChecked());
}

// The new top-level item is expected under id 22, one above the highest seeded id 21. It is saved
// with parent 0, enabled and not a system item, and it joins the root's children at the end.
TEST_F(DictionaryEditorTest, SavesANewTopLevelItemAndAChild)
{
    clickToolbar("add");
    typeName(QStringLiteral("文具"));
    ui::focusOn(child<QPlainTextEdit>(window.get(), "txt_remark"));
    ui::type(QStringLiteral("办公"));
    save();
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("确认保存当前项目!"), QStringLiteral("保存成功!")}));
    EXPECT_EQ(
        scalar("SELECT uname || '|' || utype || '|' || parentId || '|' || remark || '|' || isstart || '|' || "
               "isSystemSet FROM tb_dictionary WHERE id=22")
            .toString(),
        QStringLiteral("文具|goodsType|0|办公|1|0"));
    EXPECT_EQ(field("txt_id"), QStringLiteral("22"));
    EXPECT_EQ(childrenOf(tree()->topLevelItem(0)).last(), QStringLiteral("文具"));

    // 新建子项目 under 日用, whose children were never read: the node loads and opens.
    MsgBox::ClearShown();
    // Node 13 was never expanded. menu_add fills the parent fields from the current node and
    // leaves the id empty, so the save inserts row 23 under 13.
    clickNode(13);
    window->nodeMenu()->findChild<QAction*>(QStringLiteral("menu_add"))->trigger();
    EXPECT_EQ(field("txt_parentName"), QStringLiteral("日用"));
    EXPECT_EQ(field("txt_parentId"), QStringLiteral("13"));
    EXPECT_TRUE(field("txt_id").isEmpty());
    typeName(QStringLiteral("纸巾"));
    save();
    EXPECT_EQ(scalar("SELECT parentId FROM tb_dictionary WHERE id=23").toInt(), 13);
    EXPECT_EQ(childrenOf(node(13)), QStringList{QStringLiteral("纸巾")});
    EXPECT_TRUE(node(13)->isExpanded());

    // A second save of the same panel updates it.
    typeName(QStringLiteral("湿纸巾"));
    // The panel now holds id 23, so this save renames it rather than inserting: parent 13 still
    // has one child.
    save();
    EXPECT_EQ(count("tb_dictionary", "parentId=13"), 1);
    EXPECT_EQ(node(23)->text(0), QStringLiteral("湿纸巾"));
}

// The right button takes the node under the pointer, as a click does, and
// pops the menu up on it: 删除 deletes that node's item and names it,
// 新建子项目 puts the new item under it.
TEST_F(DictionaryEditorTest, TheRightButtonTakesItsNodeAndTheMenuActsOnIt)
{
    // Row 15 is added and selected first, so the right click must move the selection to 13 before
    // the delete asks and acts. The question names 日用, and 15 is kept.
    exec("INSERT INTO tb_dictionary (id, utype, uname, parentId, isstart) VALUES (15, 'goodsType', '临时', "
         "0, 1)");
    window->init(0);
    clickNode(15);
    ui::rightClickNode(tree(), node(13));
    EXPECT_TRUE(window->nodeMenu()->isVisible());
    EXPECT_EQ(tree()->currentItem(), node(13));
    EXPECT_EQ(field("txt_Name"), QStringLiteral("日用"));
    window->nodeMenu()->close();
    answer(MsgAnswer::Yes);
    window->nodeMenu()->findChild<QAction*>(QStringLiteral("menu_delete"))->trigger();
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("是否删除当前项目[日用]?"), QStringLiteral("删除成功!")}));
    EXPECT_EQ(count("tb_dictionary", "id=13"), 0);
    EXPECT_EQ(count("tb_dictionary", "id=15"), 1);

    // The node menu is closed before its action is triggered directly. The new child takes the
    // right-clicked node 食品 as its parent.
    ui::rightClickNode(tree(), node(10));
    window->nodeMenu()->close();
    window->nodeMenu()->findChild<QAction*>(QStringLiteral("menu_add"))->trigger();
    EXPECT_EQ(field("txt_parentName"), QStringLiteral("食品"));
    typeName(QStringLiteral("糕点"));
    answer(MsgAnswer::Yes);
    clickToolbar("save");
    EXPECT_EQ(scalar("SELECT parentId FROM tb_dictionary WHERE uname='糕点'").toInt(), 10);
    // After the save the tree shows the saved item as the chosen node, as the panel does.
    const int saved = scalar("SELECT id FROM tb_dictionary WHERE uname='糕点'").toInt();
    EXPECT_EQ(tree()->currentItem(), node(saved));
    EXPECT_EQ(field("txt_id"), QString::number(saved));

    // Enter in the name box moves on instead of typing.
    auto* name = child<QLineEdit>(window.get(), "txt_Name");
    // Enter moves focus on and leaves the text as it was.
    ui::focusOn(name);
    ui::press(Qt::Key_Return);
    EXPECT_NE(window->focusWidget(), name);
    EXPECT_EQ(name->text(), QStringLiteral("糕点"));
}

// Index 5 is the partner-category type. A new child of the root gets the type's caption as its
// parent name and parent id 0, and the clear button empties both fields.
TEST_F(DictionaryEditorTest, NewChildOfTheRootTakesTheTypeCaption)
{
    window->init(5);
    clickNode(0);
    window->nodeMenu()->findChild<QAction*>(QStringLiteral("menu_add"))->trigger();
    EXPECT_EQ(field("txt_parentName"), QStringLiteral("往来单位分类"));
    EXPECT_EQ(field("txt_parentId"), QStringLiteral("0"));
    QTest::mouseClick(child<QPushButton>(window.get(), "btn_clearParent"), Qt::LeftButton);
    EXPECT_TRUE(field("txt_parentName").isEmpty());
    EXPECT_TRUE(field("txt_parentId").isEmpty());
}

// Node 10 is clicked first, so its children are already read. After the save, 13 leaves the top
// level and is listed after 饮料 under 食品.
TEST_F(DictionaryEditorTest, AParentIsChosenThroughThePickerAndTheNodeMoves)
{
    clickNode(10);
    clickNode(13);
    int offered = 0;
    pickParent(QStringLiteral("食品"), &offered);
    EXPECT_EQ(offered, 4); // the enabled goods types
    EXPECT_EQ(field("txt_parentName"), QStringLiteral("食品"));
    EXPECT_EQ(field("txt_parentId"), QStringLiteral("10"));
    save();
    EXPECT_EQ(scalar("SELECT parentId FROM tb_dictionary WHERE id=13").toInt(), 10);
    EXPECT_EQ(childrenOf(tree()->topLevelItem(0)),
              (QStringList{QStringLiteral("食品"), QStringLiteral("停用")}));
    EXPECT_EQ(childrenOf(node(10)), (QStringList{QStringLiteral("饮料"), QStringLiteral("日用")}));

    // Closing the picker without a pick changes nothing.
    pickParent(QString());
    EXPECT_EQ(field("txt_parentId"), QStringLiteral("10"));
}

TEST_F(DictionaryEditorTest, TheParentIsPickedWithTheKeys)
{
    clickNode(13);
    QString third;
    // The handler records the name in grid row 3, then presses Down three times from the keyword
    // box and Enter. The chosen parent must be that same row, picked without the mouse.
    DialogRunner::QueueHandler([&third](QDialog* d) {
        auto* p = static_cast<frm_select*>(d);
        third = p->vgInput->TextMatrix(3, 3);
        ui::focusOn(p->utxtkeyword);
        for (int i = 0; i < 3; ++i)
            ui::press(Qt::Key_Down);
        ui::press(Qt::Key_Return);
        return p->result();
    });
    QTest::mouseClick(child<QPushButton>(window.get(), "btn_setParent"), Qt::LeftButton);
    ASSERT_FALSE(third.isEmpty());
    EXPECT_EQ(field("txt_parentName"), third);
}

// From item 10, both its grandchild 果汁 and 食品 itself are refused after the confirmation, and the
// stored parent stays 0.
TEST_F(DictionaryEditorTest, RefusesTheItemItselfOrADescendantAsParent)
{
    clickNode(10);
    for (const QString& parent : {QStringLiteral("果汁"), QStringLiteral("食品")}) {
        MsgBox::ClearShown();
        pickParent(parent);
        save();
        EXPECT_EQ(shown(), (QStringList{QStringLiteral("确认保存当前项目!"),
                                        QStringLiteral("不能设置该项目为父节点,请重新选择!")}))
            << parent.toStdString();
        EXPECT_EQ(scalar("SELECT parentId FROM tb_dictionary WHERE id=10").toInt(), 0);
    }
}

// Stored parent links that already loop (not through the item) end the walk.
TEST_F(DictionaryEditorTest, AStoredLoopEndsTheParentWalk)
{
    // The database takes a parent only once it is stored: the loop is closed last.
    exec("INSERT INTO tb_dictionary (id, utype, uname, parentId, isstart) VALUES "
         "(41, 'goodsType', '乙', 0, 1), (42, 'goodsType', '丙', 41, 1)");
    // Rows 41 and 42 now point at each other. Walking up from 乙 visits 42, then 41 again, and
    // never meets 13, so the walk must stop on the repeat. The test expects a refusal and no
    // change.
    exec("UPDATE tb_dictionary SET parentId = 42 WHERE id = 41");
    clickNode(13);
    pickParent(QStringLiteral("乙"));
    save();
    EXPECT_EQ(shown().last(), QStringLiteral("不能设置该项目为父节点,请重新选择!"));
    EXPECT_EQ(scalar("SELECT parentId FROM tb_dictionary WHERE id=13").toInt(), 0);
}

// An id above the 16-bit signed range must still be usable as a parent: the child gets 70001 with
// parent 70000.
TEST_F(DictionaryEditorTest, AnItemAboveId32767CanBeAParent)
{
    exec("INSERT INTO tb_dictionary (id, utype, uname, parentId, isstart) VALUES (70000, 'goodsType', "
         "'大号', 0, 1)");
    window->init(0);
    clickNode(70000);
    window->nodeMenu()->findChild<QAction*>(QStringLiteral("menu_add"))->trigger();
    typeName(QStringLiteral("小号"));
    save();
    EXPECT_EQ(scalar("SELECT parentId FROM tb_dictionary WHERE id=70001").toInt(), 70000);
    EXPECT_EQ(childrenOf(node(70000)), QStringList{QStringLiteral("小号")});
}

// An item past 32 bits (2^32 + 11, which 32 bits would read as 饮料) shows
// itself, takes a child under the next id, and the child joins its node.
TEST_F(DictionaryEditorTest, AnItemPast32BitsKeepsItsOwnId)
{
    // kWide is 4294967296 + 11. Cut to 32 bits it would read as 11, 饮料, which is loaded by the two
    // clicks before it. The panel, the new child's id kWide + 1, its parent and its node must all
    // use the full value, while 饮料 keeps only 果汁.
    constexpr qint64 kWide = (qint64(1) << 32) + 11;
    exec(QStringLiteral("INSERT INTO tb_dictionary (id, utype, uname, parentId, isstart) VALUES (%1, "
                        "'goodsType', '远货', 0, 1)")
             .arg(kWide));
    window->init(0);
    clickNode(10);
    clickNode(11);
    clickNode(kWide);
    EXPECT_EQ(field("txt_id"), QString::number(kWide));
    EXPECT_EQ(field("txt_Name"), QStringLiteral("远货"));
    window->nodeMenu()->findChild<QAction*>(QStringLiteral("menu_add"))->trigger();
    typeName(QStringLiteral("远货一"));
    save();
    EXPECT_EQ(field("txt_id"), QString::number(kWide + 1));
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT parentId FROM tb_dictionary WHERE id=%1").arg(kWide + 1)).toLongLong(),
        kWide);
    EXPECT_EQ(childrenOf(node(kWide)), QStringList{QStringLiteral("远货一")});
    EXPECT_EQ(childrenOf(node(11)), QStringList{QStringLiteral("果汁")});
}

// Items 2^53 and 2^53 + 1 (which a double reads as one number): the second
// is shown and renamed as itself, the first stays as it was.
TEST_F(DictionaryEditorTest, ItemsPastADoubleAreSavedAsThemselves)
{
    // 2^53 is 9007199254740992. 2^53 + 1 has no exact double, so it would land on the first item.
    // The rename must reach the second row only.
    constexpr qint64 kFirst = qint64(1) << 53;
    exec(QStringLiteral("INSERT INTO tb_dictionary (id, utype, uname, parentId, isstart) VALUES (%1, "
                        "'goodsType', '远甲', 0, 1), (%2, 'goodsType', '远乙', 0, 1)")
             .arg(kFirst)
             .arg(kFirst + 1));
    window->init(0);
    clickNode(10);
    clickNode(11);
    clickNode(kFirst + 1);
    EXPECT_EQ(field("txt_id"), QString::number(kFirst + 1));
    EXPECT_EQ(field("txt_Name"), QStringLiteral("远乙"));
    typeName(QStringLiteral("远乙改"));
    save();
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT uname FROM tb_dictionary WHERE id=%1").arg(kFirst + 1)).toString(),
        QStringLiteral("远乙改"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT uname FROM tb_dictionary WHERE id=%1").arg(kFirst)).toString(),
              QStringLiteral("远甲"));
}

// A blank name is refused before any confirmation, so it is the only message shown.
TEST_F(DictionaryEditorTest, NameChecks)
{
    clickToolbar("add");
    typeName(QStringLiteral("   "));
    clickToolbar("save");
    EXPECT_EQ(shown(), QStringList{QStringLiteral("名称不能为空!")});

    // The same name in the same type, in any letter case, is refused; in another type it is fine.
    MsgBox::ClearShown();
    // Pen is stored under the panel that is already open for adding. PEN then clashes regardless
    // of case, while under index 5, the partner categories, the same name saves.
    exec("INSERT INTO tb_dictionary (id, utype, uname, parentId, isstart) VALUES (16, 'goodsType', 'Pen', 0, "
         "1)");
    typeName(QStringLiteral("PEN"));
    save();
    EXPECT_EQ(shown().last(), QStringLiteral("名称[PEN]重复,请重新输入!"));
    window->init(5);
    typeName(QStringLiteral("PEN"));
    save();
    EXPECT_EQ(shown().last(), QStringLiteral("保存成功!"));
    EXPECT_EQ(count("tb_dictionary", "uname='PEN' AND utype='customerType'"), 1);

    // A stored item keeps its own name; a system item cannot be changed.
    window->init(0);
    // Saving 10 with its own name succeeds, so an item never clashes with itself. Index 4 holds
    // the account tags, where item 2 is a system item and its rename is refused.
    clickNode(10);
    save();
    EXPECT_EQ(shown().last(), QStringLiteral("保存成功!"));
    window->init(4);
    clickNode(2);
    typeName(QStringLiteral("新账套"));
    save();
    EXPECT_EQ(shown().last(), QStringLiteral("当前项目为系统默认项目,不能修改!"));
    EXPECT_EQ(scalar("SELECT uname FROM tb_dictionary WHERE id=2").toString(), QStringLiteral("默认账套"));

    // No at the question stores nothing.
    window->init(0);
    typeName(QStringLiteral("家电"));
    // Answering No to the confirmation leaves the table untouched.
    save(MsgAnswer::No);
    EXPECT_EQ(count("tb_dictionary", "uname='家电'"), 0);
}

// One delete refusal: typeIndex picks the tree, id the node, and setup holds up to two SQL
// statements (unused slots are null). message is the text expected after the confirmation.
struct DeleteRefusal {
    const char* name;
    int typeIndex;
    int id;
    const char* setup[2];
    const char16_t* message;
};

// gtest prints the case by its name when a parameterised check fails.
void PrintTo(const DeleteRefusal& c, std::ostream* os)
{
    *os << c.name;
}

class DictionaryEditorDeleteTest : public DictionaryEditorTest,
                                   public ::testing::WithParamInterface<DeleteRefusal>
{
};

TEST_P(DictionaryEditorDeleteTest, AnItemInUseIsKept)
{
    const DeleteRefusal& c = GetParam();
    // Null slots in setup are skipped, so a case may need no rows, one or two.
    for (const char* sql : c.setup) {
        if (sql)
            exec(QString::fromUtf8(sql));
    }
    window->init(c.typeIndex);
    clickNode(c.id);
    ASSERT_EQ(field("txt_id"), QString::number(c.id));
    answer(MsgAnswer::Yes);
    clickToolbar("delete");
    // The question quotes the node's own text. The refusal follows, and both the row and the node
    // remain.
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("是否删除当前项目[%1]?").arg(node(c.id)->text(0)),
                                    QString::fromUtf16(c.message)}));
    EXPECT_EQ(count("tb_dictionary", QStringLiteral("id=%1").arg(c.id)), 1);
    EXPECT_NE(node(c.id), nullptr);
}

// Each case names its test after the name field. The blocking rows are a child item, a goods head,
// a user, an inbound or outbound bill by type or by account tag, and a partner.
INSTANTIATE_TEST_SUITE_P(
    Checks, DictionaryEditorDeleteTest,
    ::testing::Values(
        DeleteRefusal{"SystemItem", 4, 2, {}, u"当前项目为系统默认项目,不能删除!"},
        DeleteRefusal{"HasChildren", 0, 10, {}, u"当前项目存在子项目,不能删除!"},
        DeleteRefusal{"GoodsType",
                      0,
                      13,
                      {"INSERT INTO tb_goods_head (id, goodsTypeId, goodsCode) VALUES (1, 13, 'A1')"},
                      u"当前货品类别在货品信息表已经建账,不能删除!"},
        DeleteRefusal{"Department",
                      1,
                      30,
                      {"INSERT INTO tb_dictionary (id, utype, uname) VALUES (30, 'department', '仓库部')",
                       "INSERT INTO tb_user (id, [user], dictionaryId) VALUES (5, 'u5', 30)"},
                      u"当前部门在用户信息表已经建账,不能删除!"},
        DeleteRefusal{"InboundType",
                      2,
                      31,
                      {"INSERT INTO tb_dictionary (id, utype, uname) VALUES (31, 'importType', '退货入库')",
                       "INSERT INTO tb_rk_head (id, BillNo, utypeId) VALUES (1, 'rk-2401-00001', 31)"},
                      u"当前入库类别在入库表已经建账,不能删除!"},
        DeleteRefusal{"OutboundType",
                      3,
                      32,
                      {"INSERT INTO tb_dictionary (id, utype, uname) VALUES (32, 'exportType', '退货出库')",
                       "INSERT INTO tb_ck_head (id, BillNo, utypeId) VALUES (1, 'ck-2401-00001', 32)"},
                      u"当前出库类别在出库表已经建账,不能删除!"},
        DeleteRefusal{"AccountTagOnInbound",
                      4,
                      33,
                      {"INSERT INTO tb_dictionary (id, utype, uname) VALUES (33, 'accountType', '二号账套')",
                       "INSERT INTO tb_rk_head (id, BillNo, accountId) VALUES (1, 'rk-2401-00001', 33)"},
                      u"当前账目标识在入库表已经建账,不能删除!"},
        DeleteRefusal{"AccountTagOnOutbound",
                      4,
                      33,
                      {"INSERT INTO tb_dictionary (id, utype, uname) VALUES (33, 'accountType', '二号账套')",
                       "INSERT INTO tb_ck_head (id, BillNo, accountId) VALUES (1, 'ck-2401-00001', 33)"},
                      u"当前账目标识在出库表已经建账,不能删除!"},
        DeleteRefusal{
            "PartnerCategory",
            5,
            20,
            {"INSERT INTO tb_customer (id, customerCode, customType) VALUES (1, 'ct-2401-00001', 20)"},
            u"当前往来单位分类在往来单位表已经建账,不能删除!"}),
    [](const ::testing::TestParamInfo<DeleteRefusal>& info) { return std::string(info.param.name); });

// Account tag 33 has rights rows for departments 1 and 7. The delete removes both and leaves tag
// 2's row, drops the node, clears the id and keeps the type field on accountType.
TEST_F(DictionaryEditorTest, DeletesAFreeItemAndItsRights)
{
    exec("INSERT INTO tb_dictionary (id, utype, uname) VALUES (33, 'accountType', '二号账套')");
    exec("INSERT INTO tb_account_fun (accountId, departmentId) VALUES (33, 1), (33, 7)");
    window->init(4);
    clickNode(33);
    answer(MsgAnswer::Yes);
    window->nodeMenu()->findChild<QAction*>(QStringLiteral("menu_delete"))->trigger();
    EXPECT_EQ(shown(),
              (QStringList{QStringLiteral("是否删除当前项目[二号账套]?"), QStringLiteral("删除成功!")}));
    EXPECT_EQ(count("tb_dictionary", "id=33"), 0);
    EXPECT_EQ(count("tb_account_fun", "accountId=33"), 0);
    EXPECT_EQ(count("tb_account_fun", "accountId=2"), 1);
    EXPECT_EQ(node(33), nullptr);
    EXPECT_TRUE(field("txt_id").isEmpty());
    EXPECT_EQ(field("txt_selectType"), QStringLiteral("accountType"));

    // With no item loaded, the delete gives only the missing-record message, without asking first.
    MsgBox::ClearShown();
    clickToolbar("delete");
    EXPECT_EQ(shown(), QStringList{QStringLiteral("当前记录不存在!")});
}

// The item shown here, and at the other desk the item deleted, saved, or the
// clerk disabled: the save says so as the window's own warning (as every
// refusal of its checks), never as an error, and stores nothing.
TEST_F(DictionaryEditorTest, WhatTheOtherDeskDidIsAWarning)
{
    // The other workstation opens the same database file. Each case changes row 12 or the clerk
    // there after the panel is loaded and before the save.
    OtherWorkstation other(appDir() + QStringLiteral("wms.db"));
    const struct {
        const char* what;
        QString otherDesk;
        QString undo;
        QString refusal;
    } cases[] = {
        {"saved there",
         QStringLiteral("UPDATE tb_dictionary SET remark='x', rowVersion=rowVersion+1 WHERE id=12"),
         {},
         kRecordChangedText},
        {"clerk disabled", QStringLiteral("UPDATE tb_user SET isStart=0 WHERE id=1"),
         QStringLiteral("UPDATE tb_user SET isStart=1 WHERE id=1"), kForbiddenText},
        {"deleted there",
         QStringLiteral("DELETE FROM tb_dictionary WHERE id=12"),
         {},
         QStringLiteral("当前记录不存在!")},
    };
    clickNode(10);
    clickNode(11);
    // Clicking 12 again reloads the panel for each case. The deletion comes last because it
    // removes row 12, and the clerk case is undone so the next save is not refused for rights.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clickNode(12);
        MsgBox::ClearShown();
        other.exec(c.otherDesk);
        typeName(QStringLiteral("橙汁"));
        save();
        // Two messages: the confirmation, then the refusal as an exclamation warning titled 数据字典.
        ASSERT_EQ(MsgBox::Shown().size(), 2);
        const ShownMessage& m = MsgBox::Shown().last();
        EXPECT_EQ(m.text, c.refusal);
        EXPECT_EQ(m.icon, MsgIcon::Exclamation);
        EXPECT_EQ(m.title, QStringLiteral("数据字典"));
        EXPECT_EQ(count("tb_dictionary", "uname='橙汁'"), 0);
        if (!c.undo.isEmpty())
            other.exec(c.undo);
    }
}

TEST_F(DictionaryEditorTest, WithoutTheRightsNothingIsStored)
{
    // All three dictionary rights are removed and the session's values are reloaded before any
    // click.
    exec("DELETE FROM tb_user_group_fun WHERE funCode IN "
         "('dictionary_save','dictionary_update','dictionary_delete')");
    init_SysVar();
    clickNode(13);
    clickToolbar("save");
    clickToolbar("delete");
    clickToolbar("add");
    typeName(QStringLiteral("家电"));
    clickToolbar("save");
    // The save of 13, the delete and the new item's save each show the refusal once, with no
    // confirmation. The add click itself shows nothing, so exactly three messages appear.
    EXPECT_EQ(shown(), QStringList(3, QStringLiteral("功能受限,请与系统管理联系!")));
    EXPECT_EQ(count("tb_dictionary", "uname='家电'"), 0);
}

} // namespace
