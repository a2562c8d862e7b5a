/*
 * Tests what the goods window does around saving and types. After a new item is saved, it stays in
 * the form and selected in the list, whatever tree node or search was in force, and units added
 * next are stored under it. The dictionary editor opened from the window refreshes the type box
 * only when it closes, and keeps the type the form shows. SetUp seeds three types and three items
 * and registers a factory for the editor. TearDown deletes any editor instance before removing
 * that registration. Each test calls open() before it touches the window.
 */
#include "GoodsWindowFixture.h"

#include "KeyedTree.h"
#include "TreeDriver.h"
#include "WindowRegistry.h"
#include "frm_dictionary.h"

#include <QTreeWidgetItemIterator>

using namespace ui;

namespace
{

// Types 11 食品, 12 日用品 > 13 牙具; items 1 矿泉水 (two units), 2 面包 (食品), 3 洗衣粉 (日用品).
class GoodsSavedItemTest : public GoodsWindowTest
{
  protected:
    void SetUp() override
    {
        // The base setup runs before any addType or addGoods call; type 13 gets parent 12, so it
        // is the subtype the third case of the first test files its item under.
        GoodsWindowTest::SetUp();
        addType(11, QStringLiteral("食品"));
        addType(12, QStringLiteral("日用品"));
        addType(13, QStringLiteral("牙具"), 12);
        addGoods(1, 11, QStringLiteral("K1"), QStringLiteral("矿泉水"),
                 {QStringLiteral("瓶:690001"), QStringLiteral("箱:690002")});
        addGoods(2, 11, QStringLiteral("M1"), QStringLiteral("面包"), {QStringLiteral("个:690003")});
        addGoods(3, 12, QStringLiteral("X1"), QStringLiteral("洗衣粉"),
                 {QStringLiteral("袋:690004"), QStringLiteral("箱:690005")});
        // The editor is built through this registry entry when btn_goodsTypeMg is clicked, and the
        // tests fetch the same instance by name.
        WindowRegistry::add("frm_dictionary", [] { return new frm_dictionary; });
    }
    void TearDown() override
    {
        // An editor still registered at the end is deleted before its factory is removed, so none
        // outlives the fixture.
        if (QWidget* editor = WindowRegistry::instance("frm_dictionary"))
            delete editor;
        WindowRegistry::remove("frm_dictionary");
        GoodsWindowTest::TearDown();
    }

    QTreeWidgetItem* node(qint64 id) const
    {
        // Looks a node up by the key built from its id, so node(12) is the tree item keyed
        // KeyOf(12).
        return KeyedTree::Find(window->typeTree(), KeyedTree::KeyOf(id));
    }
    // Gives the key of the current tree item, compared below with strings such as "key_12"; the
    // root's key is "key_0".
    QString chosenNode() const { return frmGoods::nodeKey(window->typeTree()->currentItem()); }
    void search(const QString& keyword)
    {
        typeInto(window.get(), "txt_KeyWord", keyword);
        // Return applies the typed keyword as the search in force.
        press(Qt::Key_Return);
    }
    // Every unit row of every item but one, column by column.
    QStringList otherUnits(qint64 headId)
    {
        QStringList rows;
        // Rows of the item itself are excluded and the rest are ordered by id, so two snapshots
        // taken around a save compare row by row; each row is its cells joined by '|'.
        const RecordSetPtr rs =
            ExecuteSql(QStringLiteral("select * from tb_goods_detail where headId<>@h order by id"),
                       ParamMap{{QStringLiteral("@h"), headId}});
        for (int r = 0; r < rs->RecordCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < rs->fieldCount(); ++c)
                cells << rs->value(r, c).toString();
            rows << cells.join('|');
        }
        return rows;
    }
};

// However the search in force leaves the saved item out, the item stays in
// the form, selected in the list, and a unit then added is stored under it.
TEST_F(GoodsSavedItemTest, TheSavedItemStaysInTheFormAndTakesTheUnitsAddedNext)
{
    struct Case {
        const char* what;
        qint64 node;         // the tree node chosen before 新建 (0 the root)
        const char* keyword; // the search in force
        const char* type;    // the new item's type
        // The tree key and keyword expected after the save; every case expects the keyword
        // cleared.
        const char* nodeAfter;
        const char* keywordAfter;
    };
    const Case cases[] = {
        {"another type's node", 11, "", "日用品", "key_12", ""},
        {"a keyword it does not match (the root holds every type)", 0, "矿", "日用品", "key_0", ""},
        {"a subtype not yet read, and a keyword", 11, "矿", "牙具", "key_13", ""},
        {"shown by the search", 12, "", "日用品", "key_12", ""},
    };
    // Numbers the codes Y1 to Y4 and barcodes 991 to 994, so no two cases store the same code or
    // barcode.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts on a fresh window; the one from the previous case was destroyed by
        // window.reset().
        open();
        // Node 0 means the root is left chosen, with no click.
        if (c.node > 0)
            clickNode(window->typeTree(), node(c.node));
        if (*c.keyword)
            search(QString::fromUtf8(c.keyword));
        ASSERT_GE(list()->Row(), 1);
        const QString code = QStringLiteral("Y%1").arg(++n);
        fillNew(code, QStringLiteral("牙膏"), QString::fromUtf8(c.type), QStringLiteral("支"));
        saveGoods();
        EXPECT_EQ(shown(), (QStringList{QStringLiteral("确定保存当前货品?"), QStringLiteral("保存成功!")}));
        MsgBox::ClearShown();
        const qint64 id = scalar("select id from tb_goods_head where goodsCode='" + code + "'").toLongLong();
        // The seeded items have ids 1 to 3, so a newly saved item must have a larger id.
        ASSERT_GT(id, 3);

        EXPECT_EQ(text("txt_id"), QString::number(id));
        EXPECT_EQ(text("txt_goodsCode"), code);
        EXPECT_EQ(list()->TextMatrix(list()->Row(), frmGoods::lcCode), code);
        // In the third case, for example, node 11 and keyword 矿 are in force, and the item is
        // saved as 牙具, so the tree moves to key_13.
        EXPECT_EQ(chosenNode(), QString::fromUtf8(c.nodeAfter));
        EXPECT_EQ(text("txt_KeyWord"), QString::fromUtf8(c.keywordAfter));
        EXPECT_EQ(combo("cobo_goodsTypeName")->currentText(), QString::fromUtf8(c.type));

        // The clerk goes on with its packing units.
        const QStringList others = otherUnits(id);
        click(window.get(), "btn_addBarCode");
        // The new item has just its one unit, 支, in row 1, so the row added is row 2.
        typeCell(2, frmGoods::dcBarcode, QStringLiteral("99%1").arg(n));
        typeCell(2, frmGoods::dcUnit, QStringLiteral("盒"));
        typeCell(2, frmGoods::dcPackQty, QStringLiteral("12"));
        saveUnits();
        EXPECT_EQ(shown(),
                  (QStringList{QStringLiteral("确定保存当前货品包装单位?"), QStringLiteral("保存成功!")}));
        MsgBox::ClearShown();
        // The typed pack quantity of 12 is not part of these strings; 支 keeps the default mark and
        // has no barcode.
        EXPECT_EQ(unitsOf(int(id)),
                  (QStringList{QStringLiteral("支::1"), QStringLiteral("盒:99%1:0").arg(n)}));
        EXPECT_EQ(otherUnits(id), others) << "no other item's units change";
        EXPECT_EQ(text("txt_id"), QString::number(id));
        window.reset();
    }
}

// A type added in the dictionary editor opened from the window is offered as
// soon as the editor closes; the type the form shows stays chosen.
TEST_F(GoodsSavedItemTest, ATypeAddedInTheEditorIsOfferedOnceItCloses)
{
    open();
    clickNode(window->typeTree(), node(12));
    ASSERT_EQ(text("txt_goodsCode"), QStringLiteral("X1"));
    click(window.get(), "btn_goodsTypeMg");
    auto* editor = WindowRegistry::instance<frm_dictionary>("frm_dictionary");
    ASSERT_NE(editor, nullptr);
    clickToolbar(editor, "add");
    typeInto(editor, "txt_Name", QStringLiteral("调味品"));
    // Queues the Yes answer for the confirmation that the save asks.
    answer(MsgAnswer::Yes);
    clickToolbar(editor, "save");
    EXPECT_EQ(shown().last(), QStringLiteral("保存成功!"));
    EXPECT_EQ(combo("cobo_goodsTypeName")->findText(QStringLiteral("调味品")), -1) << "not before it closes";
    clickToolbar(editor, "close");

    QComboBox* types = combo("cobo_goodsTypeName");
    EXPECT_GE(types->findText(QStringLiteral("调味品")), 0);
    // X1, chosen through node 12, keeps 日用品 although the box was read again.
    EXPECT_EQ(types->currentText(), QStringLiteral("日用品"));
    EXPECT_EQ(text("txt_goodsCode"), QStringLiteral("X1"));

    // A new item takes it at once.
    fillNew(QStringLiteral("T1"), QStringLiteral("酱油"), QStringLiteral("调味品"), QStringLiteral("瓶"));
    saveGoods();
    // Joins to the dictionary to prove the stored type id is the one added in the editor.
    EXPECT_EQ(scalar("select d.uname from tb_goods_head h join tb_dictionary d on d.id=h.goodsTypeId "
                     "where h.goodsCode='T1'")
                  .toString(),
              QStringLiteral("调味品"));
    EXPECT_EQ(text("txt_goodsCode"), QStringLiteral("T1"));
}

// The type box read again keeps what the form shows: a type disabled since
// stays the item's own; one deleted leaves the box empty.
TEST_F(GoodsSavedItemTest, TheTypeShownStaysWhenTheEditorCloses)
{
    open();
    clickNode(window->typeTree(), node(12));
    ASSERT_EQ(text("txt_goodsCode"), QStringLiteral("X1"));
    // The cases run in turn on one window, so the second starts from the rename to 日化 made by the
    // first; that is why 日化 is expected again.
    const struct {
        const char* change;
        const char* shownAfter;
    } cases[] = {
        {"update tb_dictionary set uname='日化' where id=12", "日化"},
        {"update tb_dictionary set isstart=0 where id=12", "日化"},
        {"update tb_goods_head set goodsTypeId=11 where id=3; delete from tb_dictionary where id=13;"
         "delete from tb_dictionary where id=12",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        // Each change is split on ';' and run statement by statement, so the third becomes three
        // statements, with subtype 13 deleted before its parent 12.
        for (const QString& sql : QString::fromUtf8(c.change).split(';'))
            exec(sql);
        click(window.get(), "btn_goodsTypeMg");
        // The editor is opened and closed with no change in it; the close is what makes the window
        // read its type box again.
        clickToolbar(WindowRegistry::instance("frm_dictionary"), "close");
        EXPECT_EQ(combo("cobo_goodsTypeName")->currentText(), QString::fromUtf8(c.shownAfter));
        EXPECT_EQ(text("txt_goodsCode"), QStringLiteral("X1"));
    }
}

} // namespace
