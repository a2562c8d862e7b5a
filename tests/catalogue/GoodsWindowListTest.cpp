/*
 * Tests for the goods window's browsing side: the goods grid with its status picture, header
 * sorting and row numbers; the type tree, which loads child types on first click and filters the
 * list to a type's whole subtree; the keyword search; the xlsx export; and adding types from the
 * tree's context menu. GoodsListTest seeds a three-level type chain, a separate type and a
 * disabled type. It adds one item for each level of the chain and one item of the separate type,
 * which is then disabled and given an upper limit. Every test opens the window over that same
 * catalogue and checks grid cells, tree nodes, the found-count label and the messages shown.
 */
#include "GoodsWindowFixture.h"
#include "TreeDriver.h"

#include "WindowRegistry.h"
#include "XlsxSheet.h"
#include "frm_dictionary.h"

#include <QDir>
#include <QHeaderView>
#include <QMenu>

using namespace ui;

namespace
{

class GoodsListTest : public GoodsWindowTest
{
  protected:
    void SetUp() override
    {
        GoodsWindowTest::SetUp();
        // 五金 > 紧固件 > 螺丝类, and 日用 beside them.
        addType(11, QStringLiteral("五金"));
        addType(12, QStringLiteral("紧固件"), 11);
        addType(13, QStringLiteral("螺丝类"), 12);
        addType(14, QStringLiteral("日用"));
        // Type 15 is disabled and holds no goods. Clicking it therefore gives an empty list, and
        // it doubles as a taken name when adding types.
        addType(15, QStringLiteral("停用类"), 0, 0);
        addGoods(1, 11, QStringLiteral("HW01"), QStringLiteral("锤子"), {QStringLiteral("把")},
                 QStringLiteral("CZ"));
        addGoods(2, 12, QStringLiteral("FX02"), QStringLiteral("垫片"), {QStringLiteral("包")},
                 QStringLiteral("DP"));
        addGoods(3, 13, QStringLiteral("SC03"), QStringLiteral("螺丝"), {QStringLiteral("盒")},
                 QStringLiteral("LS"));
        addGoods(4, 14, QStringLiteral("DY04"), QStringLiteral("毛巾"), {QStringLiteral("条")});
        // Item 4 gets the status 禁用 and upqty 12.5, so the status picture, the red status label
        // and the limit column have something other than the seeded defaults to show.
        exec("update tb_goods_head set status='禁用', upqty=12.5 where id=4");
    }

    QTreeWidget* tree() const { return ui::child<QTreeWidget>(window.get(), "tv_type"); }
    // Walks every item the tree has loaded and matches the key "key_<id>" through
    // GoodsTypeTree::nodeKey, where id 0 is the root. It returns nullptr for types not yet loaded,
    // and the lazy-loading test relies on that.
    QTreeWidgetItem* node(int id) const
    {
        const QString key = QStringLiteral("key_%1").arg(id);
        for (QTreeWidgetItemIterator it(tree()); *it; ++it)
            if (GoodsTypeTree::nodeKey(*it) == key)
                return *it;
        return nullptr;
    }
    void clickNode(int id)
    {
        // ASSERT_NE returns only from this helper, so a missing node records the failure without
        // clicking anything.
        QTreeWidgetItem* n = node(id);
        ASSERT_NE(n, nullptr) << id;
        // The node is scrolled into view first, because the click point is the centre of its
        // visual rect, and that rect only lies on the viewport for a visible item.
        tree()->scrollToItem(n);
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, tree()->visualItemRect(n).center());
        // Processing events lets the window handle the click and reload the list before the caller
        // reads it.
        QApplication::processEvents();
    }
    void search(const QString& keyword)
    {
        // The keyword is typed into the box and then Return is pressed; Return is what runs the
        // search.
        typeInto(window.get(), "txt_KeyWord", keyword);
        press(Qt::Key_Return);
    }
    QString found() const { return child<QLabel>(window.get(), "lb_rowCount")->text(); }
};

TEST_F(GoodsListTest, TheListShowsEveryItemWithStatusAndNumbers)
{
    open();
    // On opening, the list shows every item in id order, the disabled item 4 included.
    EXPECT_EQ(listedCodes(), (QStringList{"HW01", "FX02", "SC03", "DY04"}));
    EXPECT_EQ(found(), QStringLiteral("找到[4]条信息"));
    EXPECT_EQ(list()->TextMatrix(4, listCol("status")), QStringLiteral("禁用"));
    EXPECT_FALSE(list()->CellPicture(4, listCol("status")).isNull());
    EXPECT_EQ(list()->TextMatrix(4, listCol("upqty")), QStringLiteral("12.5"));
    // The stored createTime carries a time, but the list shows only its date.
    EXPECT_EQ(list()->TextMatrix(4, listCol("createTime")), QStringLiteral("2024-01-02"));
    EXPECT_EQ(list()->TextMatrix(2, listCol("goodsTypeName")), QStringLiteral("紧固件"));
    EXPECT_TRUE(list()->ColHidden(listCol("id")));

    // A header click sorts, and the row numbers follow the new order.
    QHeaderView* header = list()->horizontalHeader();
    // The click point is the middle of the code column's header section, in viewport coordinates,
    // at half the header's height.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(listCol("goodsCode")) +
                                 header->sectionSize(listCol("goodsCode")) / 2,
                             header->height() / 2));
    QApplication::processEvents();
    // Sorting by code gives DY04, FX02, HW01, SC03. The no column is renumbered 1 to 4 in the new
    // order rather than moving with its rows.
    EXPECT_EQ(listedCodes(), (QStringList{"DY04", "FX02", "HW01", "SC03"}));
    EXPECT_EQ(list()->TextMatrix(1, listCol("no")), QStringLiteral("1"));
    EXPECT_EQ(list()->TextMatrix(4, listCol("no")), QStringLiteral("4"));
    EXPECT_EQ(found(), QStringLiteral("找到[4]条信息"));

    // Backspace in the list goes to the keyword, Enter to the goods code.
    focusOn(list());
    press(Qt::Key_Backspace);
    EXPECT_EQ(focused(), child<QWidget>(window.get(), "txt_KeyWord"));
    focusOn(list());
    press(Qt::Key_Return);
    EXPECT_EQ(focused(), child<QWidget>(window.get(), "txt_goodsCode"));
}

TEST_F(GoodsListTest, ATypeListsItsWholeSubtree)
{
    open();
    // Only the root, drawn as "book", is top level. Its three children are the top-level types 11,
    // 14 and 15, with the disabled 15 included.
    EXPECT_EQ(tree()->topLevelItemCount(), 1);
    EXPECT_EQ(GoodsTypeTree::nodeImage(node(0)), QStringLiteral("book"));
    EXPECT_EQ(node(0)->childCount(), 3) << "the top level comes with the tree, disabled types too";
    // Type 11 has unloaded child types and shows "close" until its first click. Type 14 has none
    // and shows "open" from the start.
    EXPECT_EQ(GoodsTypeTree::nodeImage(node(11)), QStringLiteral("close"));
    EXPECT_EQ(GoodsTypeTree::nodeImage(node(14)), QStringLiteral("open"));
    EXPECT_EQ(node(12), nullptr) << "lower levels load on their first click";

    clickNode(11);
    // Clicking 11 lists the items of 11, 12 and 13, the whole chain below it. The click also loads
    // node 12 and turns 11's image to "open".
    EXPECT_EQ(listedCodes(), (QStringList{"HW01", "FX02", "SC03"}));
    EXPECT_EQ(found(), QStringLiteral("找到[3]条信息"));
    ASSERT_NE(node(12), nullptr);
    EXPECT_EQ(GoodsTypeTree::nodeImage(node(11)), QStringLiteral("open"));

    clickNode(12);
    EXPECT_EQ(listedCodes(), (QStringList{"FX02", "SC03"}));
    clickNode(13);
    EXPECT_EQ(listedCodes(), QStringList{"SC03"});
    clickNode(15);
    // A type with no items leaves one blank row, which reads as a single empty code. No item is
    // loaded into the form and no message is shown.
    EXPECT_EQ(listedCodes(), QStringList{QString()});
    EXPECT_EQ(found(), QStringLiteral("找到[0]条信息"));
    EXPECT_TRUE(text("txt_id").isEmpty()) << "the empty row leaves the form empty";
    EXPECT_TRUE(shown().isEmpty());
    clickNode(0);
    // Clicking the root goes back to all four items.
    EXPECT_EQ(listedCodes().size(), 4);
}

TEST_F(GoodsListTest, TheKeywordMatchesAcrossCodeNameAndPinyin)
{
    // Item 1 has no pinyin here, so any match on it must come from its code and name.
    exec("update tb_goods_head set pinyin='' where id=1");
    open();
    struct Case {
        QString keyword;
        QStringList codes;
    };
    // A keyword containing an apostrophe must simply find nothing. A keyword of blanks only acts
    // as no keyword and lists all four items. The single digit 0 appears in every code.
    const QList<Case> cases = {
        {QStringLiteral("01锤"), {"HW01"}},   // the end of the code and the start of the name
        {QStringLiteral("螺丝LS"), {"SC03"}}, // the name and the pinyin
        {QStringLiteral("dp"), {"FX02"}},     // pinyin in any letter case
        {QStringLiteral("0"), {"HW01", "FX02", "SC03", "DY04"}},
        {QStringLiteral("O'Brien"), {QString()}},
        {QStringLiteral("  "), {"HW01", "FX02", "SC03", "DY04"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword.toStdString());
        search(c.keyword);
        EXPECT_EQ(listedCodes(), c.codes);
    }
    // The keyword and the type work together.
    clickNode(11);
    // With type 11 selected, the keyword 螺 narrows its three items to SC03, so the type and the
    // keyword filter together.
    search(QStringLiteral("螺"));
    EXPECT_EQ(listedCodes(), QStringList{"SC03"});
}

TEST_F(GoodsListTest, MovingInTheListLoadsTheItem)
{
    open();
    ASSERT_TRUE(clickGoods(QStringLiteral("DY04")));
    EXPECT_EQ(text("txt_goodsCode"), QStringLiteral("DY04"));
    EXPECT_EQ(text("txt_upqty"), QStringLiteral("12.5"));
    // Loading a 禁用 item sets the status box and draws the status label in red (255,0,0).
    EXPECT_EQ(combo("cobo_status")->currentText(), QStringLiteral("禁用"));
    EXPECT_EQ(child<QLabel>(window.get(), "lab_status")->palette().color(QPalette::WindowText),
              QColor(255, 0, 0));
    EXPECT_EQ(text("txt_unit"), QStringLiteral("条"));

    // Another column of the same row loads it again: unsaved edits are dropped.
    typeInto(window.get(), "txt_goodsName", QStringLiteral("草稿"));
    // Row() is the current row. Clicking another column of that row reloads the item from the
    // database, so the draft name typed just before is lost.
    ui::clickCell(list(), list()->Row(), listCol("goodsDesc"));
    EXPECT_EQ(text("txt_goodsName"), QStringLiteral("毛巾"));
}

TEST_F(GoodsListTest, TheExportWritesTheLastSearch)
{
    open();
    clickNode(11);
    search(QStringLiteral("螺"));
    // The export writes the rows of the last search, type 11 narrowed by 螺. So only SC03 appears,
    // on row 3, below the title in row 1 and the headers in row 2.
    clickToolbar(window.get(), "export");
    EXPECT_EQ(shown(), QStringList{QStringLiteral("导出完成！")});
    const QStringList files = QDir(appDir() + QStringLiteral("qvPrint/generateXls/"))
                                  .entryList({QStringLiteral("*.xlsx")}, QDir::Files);
    // Every xlsx file in qvPrint/generateXls is counted, so this holds only if the folder has none
    // before the export.
    ASSERT_EQ(files.size(), 1);
    const QMap<QString, QString> cells =
        ReadXlsxSheet(appDir() + QStringLiteral("qvPrint/generateXls/") + files.first()).cells;
    EXPECT_EQ(cells.value("A1"), QStringLiteral("货品信息"));
    QStringList headers;
    for (const char* col : {"A2", "B2", "C2", "D2", "E2", "F2", "G2", "H2", "I2"})
        headers << cells.value(col);
    EXPECT_EQ(headers.join(','),
              QStringLiteral("货品类别,货品编码,货品名称,规格,库存上限,库存下限,状态,创建人,创建时间"));
    EXPECT_EQ(cells.value("A3"), QStringLiteral("螺丝类"));
    EXPECT_EQ(cells.value("B3"), QStringLiteral("SC03"));
    // The sheet holds the full createTime, while the list shows only its date.
    EXPECT_EQ(cells.value("I3"), QStringLiteral("2024-01-02 08:00:00"));
    EXPECT_FALSE(cells.contains("B4"));

    // Without the right nothing is written.
    MsgBox::ClearShown();
    // With goodsInfor_export taken from the rights, the export shows the restriction message and
    // writes nothing.
    takeRight(QStringLiteral("goodsInfor_export"));
    clickToolbar(window.get(), "export");
    EXPECT_EQ(shown(), QStringList{QStringLiteral("功能受限,请与系统管理联系!")});
}

// Limits another tool wrote (16 and 17 significant digits, 1e-10, a text in
// a number column): the list shows them whole or as written, and the
// workbook, read back by a real spreadsheet reader, shows the list's texts,
// each column of one kind (the codes texts too, "0012" with its zeros).
TEST_F(GoodsListTest, TheExportShowsTheListsFiguresInColumnsOfOneKind)
{
    if (!HasSpreadsheetReader())
        GTEST_SKIP() << "python3-openpyxl (scripts/deps.sh) reads the workbook back";
    // Item 1 gets an upper limit one step of a double above 1 and a text lower limit. Item 2 gets
    // a 17-digit limit that a double cannot hold exactly, a lower limit of 1e-10 and the code
    // 0012. Item 3 gets the double closest to 0.3 plus 0.1 rounding error.
    exec("update tb_goods_head set upqty=1.0000000000000002, downqty='12kg' where id=1");
    exec("update tb_goods_head set upqty=12345678901234567, downqty=1e-10, goodsCode='0012' where id=2");
    exec("update tb_goods_head set downqty=0.30000000000000004 where id=3");
    open();
    clickToolbar(window.get(), "export");
    const QStringList files = QDir(appDir() + QStringLiteral("qvPrint/generateXls/"))
                                  .entryList({QStringLiteral("*.xlsx")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const std::optional<ShownSheet> sheet =
        ReadShownSheet(appDir() + QStringLiteral("qvPrint/generateXls/") + files.first());
    ASSERT_TRUE(sheet.has_value());
    // The exported columns as the list's: 货品类别 .. 创建人 (the creation
    // time is exported whole, the list shows its day).
    const int listCols[] = {listCol("goodsTypeName"), listCol("goodsCode"), listCol("goodsName"),
                            listCol("goodsDesc"),     listCol("upqty"),     listCol("downqty"),
                            listCol("status"),        listCol("creator")};
    // Exactly four data rows are needed, so that sheet row r maps to list row r+1 in the lambda
    // below.
    ASSERT_EQ(list()->Rows() - 1, 4);
    // The sheet is compared with the list's texts over the 8 mapped columns and 4 rows. Columns 1,
    // 4 and 5 (code, upper and lower limit) must come back as text, 's', so that 0012 keeps its
    // zeros and 12kg stays as written.
    const QList<char> kinds = ExpectSheetAsShown(*sheet, int(std::size(listCols)), 4, [&](int r, int c) {
        return std::optional<QString>(list()->TextMatrix(r + 1, listCols[c]));
    });
    EXPECT_EQ(kinds.value(1), 's');
    EXPECT_EQ(kinds.value(4), 's');
    EXPECT_EQ(kinds.value(5), 's');
    QStringList limits;
    for (int r = 1; r < list()->Rows(); ++r)
        limits << list()->TextMatrix(r, listCol("upqty")) + QLatin1Char('/') +
                      list()->TextMatrix(r, listCol("downqty"));
    limits.sort();
    // The sorted pairs show 12345678901234567 read back as 12345678901234568, the nearest double,
    // and 1e-10 written out as 0.0000000001. Limits never set show 0.
    EXPECT_EQ(limits.join(' '), QStringLiteral("0/0.30000000000000004 1.0000000000000002/12kg "
                                               "12.5/0 12345678901234568/0.0000000001"));
}

TEST_F(GoodsListTest, ANewTypeIsAddedUnderTheSelectedNode)
{
    open();
    clickNode(11);
    // A name taken by any goods type, disabled ones too, is asked for again.
    InputBox::QueueAnswer(QStringLiteral("停用类"));
    InputBox::QueueAnswer(QStringLiteral(" 工具 "));
    ui::child<QMenu>(window.get(), "node_edit")
        ->findChild<QAction*>(QStringLiteral("addnew_type"))
        ->trigger();
    EXPECT_EQ(shown(), QStringList{QStringLiteral("货品类别[停用类]存在,请重新输入!")});
    EXPECT_EQ(InputBox::Prompts(),
              (QStringList{QStringLiteral("请输入货品类别名称:"), QStringLiteral("请输入货品类别名称:")}));
    // The new type is stored with id 16, parent 11 (the selected node) and utype goodsType. It is
    // added to the tree under node 11 and becomes the type box's current entry.
    EXPECT_EQ(scalar("select uname from tb_dictionary where id=16").toString(), QStringLiteral(" 工具 "));
    EXPECT_EQ(scalar("select parentId from tb_dictionary where id=16").toInt(), 11);
    EXPECT_EQ(scalar("select utype from tb_dictionary where id=16").toString(), QStringLiteral("goodsType"));
    ASSERT_NE(node(16), nullptr);
    EXPECT_EQ(node(16)->parent(), node(11));
    EXPECT_EQ(combo("cobo_goodsTypeName")->currentText(), QStringLiteral(" 工具 "));

    // Blanks only end it without a word.
    MsgBox::ClearShown();
    // An answer of blanks only ends the add with no message, leaving the six goods types 11 to 16.
    InputBox::QueueAnswer(QStringLiteral("   "));
    ui::child<QMenu>(window.get(), "node_edit")
        ->findChild<QAction*>(QStringLiteral("addnew_type"))
        ->trigger();
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(count("tb_dictionary", "utype='goodsType'"), 6);

    // 刷新 reloads the tree and the box from the database.
    exec("update tb_dictionary set uname='五金工具' where id=11");
    ui::child<QMenu>(window.get(), "node_edit")->findChild<QAction*>(QStringLiteral("refresh"))->trigger();
    EXPECT_EQ(node(11)->text(0), QStringLiteral("五金工具"));
    EXPECT_EQ(tree()->currentItem(), node(0));
    EXPECT_EQ(combo("cobo_goodsTypeName")->findText(QStringLiteral("五金工具")), 0);

    // The right button takes the node under the pointer first, as a click
    // does: a new type is added under that node.
    ui::rightClickNode(tree(), node(14));
    EXPECT_TRUE(ui::child<QMenu>(window.get(), "node_edit")->isVisible());
    EXPECT_EQ(tree()->currentItem(), node(14));
    ui::child<QMenu>(window.get(), "node_edit")->close();
    InputBox::QueueAnswer(QStringLiteral("小家电"));
    ui::child<QMenu>(window.get(), "node_edit")
        ->findChild<QAction*>(QStringLiteral("addnew_type"))
        ->trigger();
    EXPECT_EQ(scalar("select parentId from tb_dictionary where uname='小家电'").toInt(), 14);
}

// The type chosen as parent was deleted on another workstation after the tree
// was loaded: the window says so in its own words and stores nothing.
TEST_F(GoodsListTest, ANewTypeUnderATypeDeletedElsewhereIsRefused)
{
    open();
    clickNode(15);
    // Type 15 is deleted after the tree was loaded, so the node is still in the tree. The add is
    // refused with 请选择父节点! under the window's title, and neither the table, the node nor the type
    // box gains 工具.
    exec("delete from tb_dictionary where id=15");
    InputBox::QueueAnswer(QStringLiteral("工具"));
    ui::child<QMenu>(window.get(), "node_edit")
        ->findChild<QAction*>(QStringLiteral("addnew_type"))
        ->trigger();
    EXPECT_EQ(shown(), QStringList{QStringLiteral("请选择父节点!")});
    EXPECT_EQ(MsgBox::Shown().last().title, QStringLiteral("货品信息"));
    EXPECT_EQ(count("tb_dictionary", "uname='工具'"), 0);
    EXPECT_EQ(node(15)->childCount(), 0);
    EXPECT_EQ(combo("cobo_goodsTypeName")->findText(QStringLiteral("工具")), -1);
}

// The clerk was disabled at another desk after the login: adding a type is
// refused as the window's warning, not as a failure of the file.
TEST_F(GoodsListTest, ANewTypeByAClerkDisabledElsewhereIsAWarning)
{
    open();
    clickNode(11);
    // Clearing isStart for user 1 after the login turns the add into a rights warning with an
    // exclamation icon and the window's title.
    exec("update tb_user set isStart=0 where id=1");
    InputBox::QueueAnswer(QStringLiteral("工具"));
    ui::child<QMenu>(window.get(), "node_edit")
        ->findChild<QAction*>(QStringLiteral("addnew_type"))
        ->trigger();
    ASSERT_EQ(shown(), QStringList{QStringLiteral("功能受限,请与系统管理联系!")});
    EXPECT_EQ(MsgBox::Shown().last().title, QStringLiteral("货品信息"));
    EXPECT_EQ(MsgBox::Shown().last().icon, MsgIcon::Exclamation);
    EXPECT_EQ(count("tb_dictionary", "uname='工具'"), 0);
}

TEST_F(GoodsListTest, TypeManagementOpensTheDictionaryOnGoodsTypes)
{
    // The registry maps the form name to a factory so the button can build the dictionary editor.
    // The entry is removed at the end of the test.
    WindowRegistry::add("frm_dictionary", [] { return new frm_dictionary; });
    open();
    click(window.get(), "btn_goodsTypeMg");
    QWidget* editor = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frm_dictionary") && w->isVisible())
            editor = w;
    ASSERT_NE(editor, nullptr);
    // The editor opens on goods types only: a single root, 货品类别, holding the three top-level
    // types.
    auto* tv = editor->findChild<QTreeWidget*>(QStringLiteral("tv_dictionary"));
    ASSERT_NE(tv, nullptr);
    ASSERT_EQ(tv->topLevelItemCount(), 1);
    EXPECT_EQ(tv->topLevelItem(0)->text(0), QStringLiteral("货品类别"));
    EXPECT_EQ(tv->topLevelItem(0)->childCount(), 3);

    // A second click brings up the same editor.
    click(window.get(), "btn_goodsTypeMg");
    // Every top-level widget named frm_dictionary is counted, visible or not, so a second editor
    // built by the second click would be caught.
    int editors = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        editors += w->objectName() == QLatin1String("frm_dictionary") ? 1 : 0;
    EXPECT_EQ(editors, 1);
    WindowRegistry::remove("frm_dictionary");
}

} // namespace
