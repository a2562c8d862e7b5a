/*
 * GoogleTest cases drive a frm_customer window against a seeded database through the ui driver
 * helpers, checking its kind and category trees, the partner grid, the edit panel, saving,
 * deleting, the row menu and the xlsx export. SetUp fixes the clock, seeds four categories and
 * four partners, logs in as user 1, registers the dictionary editor and then opens the window, so
 * the window reads the seeded rows and the logged-in user. Each message box is answered ahead of
 * time with answer(), before the click that raises it, and shown() lists the texts displayed, in
 * order. TearDown destroys the window, removes the registered factories and empties
 * FakeBillWindow's static lists, so no test sees another's windows or bills.
 */
#include "TestEnv.h"
#include "XlsxSheet.h"

#include "Clock.h"
#include "FakeBillWindow.h"
#include "FlexGrid.h"
#include "GridDriver.h"
#include "TreeDriver.h"
#include "UiDriver.h"
#include "WindowRegistry.h"
#include "frm_customer.h"
#include "frm_dictionary.h"
#include "sqlHelper.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDomDocument>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

namespace
{

// Categories: 20 批发 > 22 华东 > 23 上海; 21 停用类 is disabled.
// Partners: 1 supplier (批发), 2 customer (上海, no contact or company),
// 3 both (停用类), 4 disabled supplier without a category.
class CustomerWindowTest : public DbTest
{
  protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Fixed so that a new partner's createTime can be checked exactly, as "2024-05-10
        // 09:30:00" in the new-partner test.
        Clock::SetFixed(QDateTime(QDate(2024, 5, 10), QTime(9, 30, 0)));
        // parentId 0 marks a top-level category, so 22 sits under 20 and 23 under 22, giving three
        // levels for the tests that load one level per click; 21 has isstart 0 and is the only
        // disabled category.
        exec("insert into tb_dictionary (id,utype,uname,parentId,isstart) values "
             "(20,'customerType','批发',0,1),(21,'customerType','停用类',0,0),"
             "(22,'customerType','华东',20,1),(23,'customerType','上海',22,1)");
        // The highest code is ct-2405-00007, so the next new partner is expected to get
        // ct-2405-00008. Partner 2 has NULL contact, company and tel for the keyword search, and
        // partner 4 has customType 0 and status 0, so it belongs to no category and is disabled.
        exec("insert into tb_customer (id,utype,customType,customerCode,uname,pinyin,contact,companyName,tel,"
             "status,creator,createTime,userId) values "
             "(1,0,20,'ct-2405-00007','甲供应','JGY','张三','甲公司','021-1',1,'li','2024-05-01 08:00:00',5),"
             "(2,1,23,'ct-2405-00002','乙客户','YKH',NULL,NULL,NULL,1,'li','2024-05-02 08:00:00',5),"
             "(3,2,21,'ct-2404-00001','丙两者','BLZ','赵六','丙公司',NULL,1,'li','2024-04-03 08:00:00',5),"
             "(4,0,0,'ct-2404-00002','丁停用','DTY','王五',NULL,NULL,0,'li','2024-04-04 08:00:00',5)");
        // User 1 becomes the creator "admin" and the userId of new rows; tests that delete a right
        // log in again so that the change is read.
        loginAs(1);
        // The 分类管理 menu entry gets its editor from this registry entry.
        WindowRegistry::add("frm_dictionary", [] { return new frm_dictionary; });
        openWindow();
    }
    void TearDown() override
    {
        // The window goes first, so none is left open when the factories are removed and the base
        // fixture tears down.
        window.reset();
        WindowRegistry::remove("frmImport");
        WindowRegistry::remove("frmExport");
        WindowRegistry::remove("frm_dictionary");
        // These lists are static, so they would carry bills started in one test into the next.
        FakeBillWindow::imports.clear();
        FakeBillWindow::exports.clear();
        FakeBillWindow::names.clear();
        DbTest::TearDown();
    }

    // Replaces any current window; a window moved out beforehand, as in the two-clerk test, stays
    // alive beside the new one.
    void openWindow()
    {
        window = std::make_unique<frm_customer>();
        // Activated so that key presses typed by the driver reach this window.
        ui::activate(window.get());
    }
    FlexGrid* grid() { return window->list(); }
    // The names listed, sorted (the list itself has no fixed order).
    QStringList listed()
    {
        QStringList out;
        // Row 0 is the header. Rows with an empty id are skipped, so the single empty row shown
        // for no result gives an empty list.
        for (int r = 1; r < grid()->Rows(); ++r) {
            if (!grid()->TextMatrix(r, window->dgCol_id).isEmpty())
                out << grid()->TextMatrix(r, window->dgCol_name);
        }
        out.sort();
        return out;
    }
    void clickNode(const QString& key)
    {
        // Puts the key into the message of any failure inside the click.
        SCOPED_TRACE(key.toStdString());
        ui::clickNode(window->tree(), window->findNode(key));
    }
    void clickPartner(const QString& name)
    {
        // An ASSERT in a void helper only returns from the helper; the calling test goes on after
        // the failure is recorded.
        ASSERT_TRUE(ui::clickRow(grid(), name, window->dgCol_name)) << name.toStdString();
    }
    QString field(const char* name) { return ui::child<QLineEdit>(window.get(), name)->text(); }
    QComboBox* combo(const char* name) { return ui::child<QComboBox>(window.get(), name); }
    void choose(const char* comboName, const QString& text)
    {
        QComboBox* c = combo(comboName);
        // findText gives -1 for a text that is not offered, such as a disabled category on another
        // partner, and then the assertion leaves the selection as it was.
        const int i = c->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        c->setCurrentIndex(i);
    }
    void search(const QString& keyword)
    {
        ui::typeInto(window.get(), "txt_KeyWord", keyword);
        // Return in the keyword box runs the search; the tests have no separate search button.
        ui::press(Qt::Key_Return);
    }
    void newPartner(const QString& name)
    {
        // The toolbar's add empties the panel for a new partner; nothing is written until save().
        ui::clickToolbar(window.get(), "add");
        ui::typeInto(window.get(), "txt_Name", name);
    }
    // Saves, answering the questions in order.
    void save(std::initializer_list<MsgAnswer> answers = {MsgAnswer::Yes})
    {
        for (MsgAnswer a : answers)
            answer(a);
        ui::click(window.get(), "btn_CustomerSave");
    }
    void registerBillWindows()
    {
        // Until these exist, the row menu keeps both bill entries disabled.
        WindowRegistry::add("frmImport", [] { return new FakeBillWindow(BillDirection::In); });
        WindowRegistry::add("frmExport", [] { return new FakeBillWindow(BillDirection::Out); });
    }

    // The fixture owns the window; tests may swap in a second one.
    std::unique_ptr<frm_customer> window;
};

TEST_F(CustomerWindowTest, OpensOnTheFixedTreeWithEveryPartner)
{
    // The fixed tree (by kind) is the one shown at opening, and its root key_3 is the current
    // node.
    EXPECT_TRUE(ui::child<QRadioButton>(window.get(), "Opt_treeType_0")->isChecked());
    EXPECT_EQ(field("txt_TreeType"), "uType");
    QTreeWidgetItem* root = window->tree()->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(frm_customer::nodeKey(root), "key_3");
    EXPECT_EQ(window->tree()->currentItem(), root);
    QStringList kinds;
    for (int i = 0; i < root->childCount(); ++i)
        kinds << root->child(i)->text(0);
    EXPECT_EQ(kinds, (QStringList{"供应商", "客户", "两者都是"}));
    EXPECT_EQ(listed(), (QStringList{"丁停用", "丙两者", "乙客户", "甲供应"}));
    EXPECT_EQ(ui::child<QLabel>(window.get(), "lb_rowCount")->text(), "找到[4]条信息");
    // 15 columns, of which the id and check columns are hidden; the status column shows a picture
    // and the number column counts from 1.
    EXPECT_EQ(grid()->Cols(), 15);
    EXPECT_TRUE(grid()->ColHidden(window->dgCol_id));
    EXPECT_TRUE(grid()->ColHidden(window->dgCol_check));
    EXPECT_FALSE(grid()->CellPicture(1, window->dgCol_status).isNull());
    EXPECT_EQ(grid()->TextMatrix(1, window->dgCol_no), "1");
    // Row 1 fills the panel; the category list holds the enabled categories in id order.
    EXPECT_FALSE(field("txt_id").isEmpty());
    // The disabled 停用类 is left out and the rest follow id order 20, 22, 23, not the tree's
    // nesting.
    QStringList categories;
    for (int i = 0; i < combo("cobo_CustomTypeName")->count(); ++i)
        categories << combo("cobo_CustomTypeName")->itemText(i);
    EXPECT_EQ(categories, (QStringList{"批发", "华东", "上海"}));
}

TEST_F(CustomerWindowTest, FixedTreeNodesListTheirKinds)
{
    const struct {
        const char* key;
        QStringList names;
    } cases[] = {
        {"key_0", {"丁停用", "甲供应"}},
        {"key_1", {"乙客户"}},
        {"key_2", {"丙两者"}},
        {"key_3", {"丁停用", "丙两者", "乙客户", "甲供应"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // The keys are plain ASCII, so fromLatin1 reads them exactly.
        clickNode(QString::fromLatin1(c.key));
        EXPECT_EQ(listed(), c.names);
    }
    // A right click in the fixed tree shows no menu.
    ui::rightClickAt(window->tree()->viewport(), QPoint(10, 10));
    EXPECT_FALSE(window->treeMenu()->isVisible());
}

TEST_F(CustomerWindowTest, CustomTreeNodesListTheirWholeSubtree)
{
    ui::click(window.get(), "Opt_treeType_1");
    EXPECT_EQ(field("txt_TreeType"), "customType");
    // The custom tree's root is key_0; it lists partner 4 too, whose customType 0 matches no
    // category.
    EXPECT_EQ(frm_customer::nodeKey(window->tree()->currentItem()), "key_0");
    EXPECT_EQ(listed().size(), 4); // the root lists everyone, also those without a category

    QTreeWidgetItem* root = window->tree()->topLevelItem(0);
    // Only top-level categories are loaded at first, and the disabled one is still shown so that
    // its partners can be found.
    ASSERT_EQ(root->childCount(), 2); // 批发 and the disabled 停用类
    EXPECT_EQ(frm_customer::nodeImage(window->findNode("key_20")), "close");
    // key_20 lists 上海's partner 2 although key_23 is not loaded yet, so the list follows the whole
    // subtree in the database, not the loaded nodes.
    clickNode("key_20");
    EXPECT_EQ(listed(), (QStringList{"乙客户", "甲供应"}));
    EXPECT_NE(window->findNode("key_22"), nullptr);
    EXPECT_EQ(window->findNode("key_23"), nullptr); // one level per click
    clickNode("key_22");
    EXPECT_EQ(listed(), (QStringList{"乙客户"}));
    clickNode("key_21");
    EXPECT_EQ(listed(), (QStringList{"丙两者"}));

    // 刷新 rebuilds the tree without searching; 分类管理 opens the editor on partner categories.
    ui::rightClickNode(window->tree(), window->findNode("key_21"));
    EXPECT_TRUE(window->treeMenu()->isVisible());
    window->treeMenu()->close();
    // Refresh drops the loaded level under 华东 but keeps the list of the last click.
    ui::child<QAction>(window.get(), "menu_refresh")->trigger();
    EXPECT_EQ(window->findNode("key_22"), nullptr);
    EXPECT_EQ(listed(), (QStringList{"丙两者"}));
    ui::child<QAction>(window.get(), "menu_customTypeMg")->trigger();
    auto* editor = WindowRegistry::instance<frm_dictionary>("frm_dictionary");
    ASSERT_NE(editor, nullptr);
    // The editor opens on its partner-category tree, whose root reads 往来单位分类.
    EXPECT_EQ(editor->tree()->topLevelItem(0)->text(0), "往来单位分类");

    // Back to the fixed tree: rebuilt, no kind filter.
    ui::click(window.get(), "Opt_treeType_0");
    EXPECT_EQ(frm_customer::nodeKey(window->tree()->currentItem()), "key_3");
    EXPECT_EQ(listed().size(), 4);
}

TEST_F(CustomerWindowTest, KeywordSearchesFiveFieldsJoined)
{
    // Partner 5 puts an apostrophe, a percent sign, an @ and a pipe into searchable fields; it has
    // a category but no userId.
    exec("insert into tb_customer (id,utype,customType,customerCode,uname,pinyin,contact,companyName,status,"
         "creator,createTime) values (5,1,20,'ct-2405-00009','O''Brien 100%','OB','x@fax.cn','a|b',1,'li',"
         "'2024-05-09 08:00:00')");
    const struct {
        const char16_t* keyword;
        QStringList names;
    } cases[] = {
        {u"YKH", {"乙客户"}},           // pinyin of a partner with no contact or company
        {u"00002乙", {"乙客户"}},       // the end of the code and the start of the name
        {u"张三", {"甲供应"}},          // the contact
        {u"丙公司", {"丙两者"}},        // the company
        {u"O'Brien", {"O'Brien 100%"}}, // an apostrophe is just text
        {u"x@fax.cn", {"O'Brien 100%"}},
        {u"a|b", {"O'Brien 100%"}},
        {u"没有", {}},
    };
    // The last case, 没有, matches nothing, so the checks after the loop describe an empty result.
    for (const auto& c : cases) {
        const QString keyword = QString::fromUtf16(c.keyword);
        SCOPED_TRACE(keyword.toStdString());
        search(keyword);
        EXPECT_EQ(listed(), c.names);
    }
    // No result: one empty row, an empty panel, no message, no menu.
    EXPECT_EQ(grid()->Rows(), 2);
    EXPECT_EQ(ui::child<QLabel>(window.get(), "lb_rowCount")->text(), "找到[0]条信息");
    EXPECT_EQ(field("txt_id"), "");
    // With no partner on the list, the row menu is not prepared.
    EXPECT_FALSE(window->prepareListMenu());
}

TEST_F(CustomerWindowTest, ARowFillsThePanelAndListKeysMoveTheFocus)
{
    clickPartner("甲供应");
    EXPECT_EQ(field("txt_id"), "1");
    EXPECT_EQ(field("txt_customerCode"), "ct-2405-00007");
    EXPECT_EQ(field("txt_contact"), "张三");
    EXPECT_EQ(field("txt_createTime"), "2024-05-01");
    EXPECT_EQ(combo("cobo_TypeName")->currentText(), "供应商");
    EXPECT_EQ(combo("cobo_CustomTypeName")->currentText(), "批发");
    // The status label is dark grey, RGB 64,64,64, for an enabled partner and red for a disabled
    // one.
    EXPECT_EQ(ui::child<QLabel>(window.get(), "lab_status")->palette().color(QPalette::WindowText),
              QColor(64, 64, 64));
    clickPartner("丁停用");
    EXPECT_EQ(combo("cobo_status")->currentText(), "禁用");
    EXPECT_EQ(ui::child<QLabel>(window.get(), "lab_status")->palette().color(QPalette::WindowText),
              QColor(255, 0, 0));

    ui::focusOn(grid());
    // Return in the grid moves to the name box, and Return in the name box moves on to
    // txt_companyName; Backspace in the grid goes back to the keyword box.
    ui::press(Qt::Key_Return);
    EXPECT_EQ(ui::focused()->objectName(), "txt_Name");
    ui::press(Qt::Key_Return);
    EXPECT_EQ(ui::focused()->objectName(), "txt_companyName");
    ui::focusOn(grid());
    ui::press(Qt::Key_Backspace);
    EXPECT_EQ(ui::focused()->objectName(), "txt_KeyWord");

    // Sorting renumbers from 1.
    QHeaderView* header = grid()->horizontalHeader();
    // The middle of the name column's header section, so that the click sorts by name.
    const int x =
        header->sectionViewportPosition(window->dgCol_name) + header->sectionSize(window->dgCol_name) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    EXPECT_EQ(ui::child<QLabel>(window.get(), "lb_rowCount")->text(), "找到[4]条信息");
    // After sorting, row r shows number r again, from 1 to 4.
    for (int r = 1; r < grid()->Rows(); ++r)
        EXPECT_EQ(grid()->TextMatrix(r, window->dgCol_no), QString::number(r));
}

TEST_F(CustomerWindowTest, NewPartnerGetsTheNextCodeAndItsCreator)
{
    // The leading spaces are stored as typed; only a name that is all blanks is refused.
    newPartner("  戊新户");
    ui::typeInto(window.get(), "txt_email", "x@fax.cn");
    ui::typeInto(window.get(), "txt_bankAccount", "6222'%|户");
    choose("cobo_TypeName", "供应商");
    choose("cobo_CustomTypeName", "华东");
    save();
    EXPECT_EQ(shown().last(), "保存成功!");
    EXPECT_EQ(count("tb_customer"), 5);
    const RecordSetPtr rs = ExecuteSql("select * from tb_customer where id=5");
    ASSERT_TRUE(rs && rs->RecordCount() == 1);
    // 00008 follows the highest stored code 00007. The pinyin WXH is derived from the name 戊新户,
    // and 华东 is stored as its id 22.
    EXPECT_EQ(rs->text(0, "customerCode"), "ct-2405-00008");
    EXPECT_EQ(rs->text(0, "uname"), "  戊新户");
    EXPECT_EQ(rs->text(0, "pinyin"), "WXH");
    EXPECT_EQ(rs->text(0, "email"), "x@fax.cn");
    EXPECT_EQ(rs->text(0, "bankAccount"), "6222'%|户");
    EXPECT_EQ(rs->value(0, "utype").toInt(), 0);
    EXPECT_EQ(rs->value(0, "customType").toInt(), 22);
    EXPECT_EQ(rs->value(0, "status").toInt(), 1);
    // Creator, createTime and userId come from the logged-in user 1 and the fixed clock, not from
    // the panel.
    EXPECT_EQ(rs->text(0, "creator"), "admin");
    EXPECT_EQ(rs->text(0, "createTime"), "2024-05-10 09:30:00");
    EXPECT_EQ(rs->value(0, "userId").toInt(), 1);
    // The saved partner is the current row again and fills the panel.
    EXPECT_EQ(field("txt_id"), "5");
    EXPECT_EQ(field("txt_customerCode"), "ct-2405-00008");
    EXPECT_EQ(field("txt_creator"), "admin");
    EXPECT_EQ(grid()->TextMatrix(grid()->Row(), window->dgCol_id), "5");

    // A stored partner keeps its code, creator and creating user.
    ui::typeInto(window.get(), "txt_tel", "123");
    save();
    EXPECT_EQ(scalar("select tel from tb_customer where id=5").toString(), "123");
    EXPECT_EQ(scalar("select customerCode from tb_customer where id=5").toString(), "ct-2405-00008");
    EXPECT_EQ(count("tb_customer"), 5);
}

TEST_F(CustomerWindowTest, SameNameQuestionDecides)
{
    // No stops at the name question and writes nothing; Yes, Yes passes both the name question and
    // the confirmation and adds one row.
    for (MsgAnswer a : {MsgAnswer::No, MsgAnswer::Yes}) {
        const int before = count("tb_customer");
        newPartner("甲供应");
        if (a == MsgAnswer::No)
            save({MsgAnswer::No});
        else
            save({MsgAnswer::Yes, MsgAnswer::Yes});
        EXPECT_TRUE(shown().contains("往来单位名称[甲供应]存在,是否继续保存!"));
        EXPECT_EQ(count("tb_customer"), before + (a == MsgAnswer::Yes ? 1 : 0));
    }
    // Saving a partner under its own name asks nothing more than the confirmation.
    clickPartner("乙客户");
    MsgBox::ClearShown();
    save();
    // The only partner named 乙客户 is the one being saved, so no name question appears.
    EXPECT_EQ(shown(), (QStringList{"确定保存当前往来单位?", "保存成功!"}));
}

TEST_F(CustomerWindowTest, CopyMakesASecondPartner)
{
    clickPartner("甲供应");
    // Copying keeps the fields but clears the id and the code, so the save inserts a new row.
    ui::click(window.get(), "btn_CustomerCopy");
    EXPECT_EQ(field("txt_id"), "");
    EXPECT_EQ(field("txt_customerCode"), "");
    // Two answers, because the copy has the same name as 甲供应.
    save({MsgAnswer::Yes, MsgAnswer::Yes});
    EXPECT_EQ(count("tb_customer", "uname='甲供应' and contact='张三'"), 2);
    EXPECT_EQ(scalar("select customerCode from tb_customer where id=5").toString(), "ct-2405-00008");
}

TEST_F(CustomerWindowTest, SaveRefusals)
{
    newPartner("   ");
    // A blank name is refused before any question is asked, so no answer is queued.
    ui::click(window.get(), "btn_CustomerSave");
    EXPECT_EQ(shown().last(), "往来单位名称不能为空!");
    EXPECT_EQ(ui::focused()->objectName(), "txt_Name");

    // The user may change stored partners but not make new ones: refused after the question.
    exec("delete from tb_user_group_fun where funCode='customer_save'");
    // Logging in again rereads the rights after customer_save was removed.
    loginAs(1);
    newPartner("新户");
    // The refusal comes after the confirmation, which is why save() queues its Yes.
    save();
    EXPECT_EQ(shown().last(), "功能受限,请与系统管理联系!");
    EXPECT_EQ(count("tb_customer"), 4);

    // Without any enabled category, no partner can be saved.
    exec("update tb_dictionary set isstart=0 where utype='customerType'");
    // Reopened so the category list is read again, now empty, after every category was disabled.
    window.reset();
    openWindow();
    newPartner("新户");
    ui::click(window.get(), "btn_CustomerSave");
    EXPECT_EQ(shown().last(), "自定义类别不能为空!");
    EXPECT_EQ(count("tb_customer"), 4);
}

TEST_F(CustomerWindowTest, AStoredPartnerKeepsItsDisabledCategory)
{
    clickPartner("丙两者");
    // A stored partner's disabled category is shown and saved unchanged as 21.
    EXPECT_EQ(combo("cobo_CustomTypeName")->currentText(), "停用类");
    ui::typeInto(window.get(), "txt_tel", "88");
    save();
    EXPECT_EQ(scalar("select customType from tb_customer where id=3").toInt(), 21);
    EXPECT_EQ(scalar("select tel from tb_customer where id=3").toString(), "88");
    // Another partner does not see the stored entry.
    clickPartner("甲供应");
    // The disabled entry is offered only while its own partner is loaded.
    EXPECT_EQ(combo("cobo_CustomTypeName")->findText("停用类"), -1);

    // A partner whose category was deleted loads with none and must be given one.
    exec("update tb_customer set customType=99 where id=1");
    // Clicking away and back reloads 甲供应 with customType 99, which names no category, so the combo
    // is empty and the save is refused with 99 left as it was.
    clickPartner("乙客户");
    clickPartner("甲供应");
    EXPECT_EQ(combo("cobo_CustomTypeName")->currentText(), "");
    ui::click(window.get(), "btn_CustomerSave");
    EXPECT_EQ(shown().last(), "自定义类别不能为空!");
    EXPECT_EQ(scalar("select customType from tb_customer where id=1").toInt(), 99);
}

// Another workstation deletes the chosen category while the panel shows it:
// the save is refused with the window's text, nothing is written, and the
// window goes on working, also with no window active after the message.
TEST_F(CustomerWindowTest, ACategoryDeletedElsewhereIsRefusedAtTheSave)
{
    const struct {
        const char* name;
        const char* partner; // empty: a new partner
    } cases[] = {{"a new partner", ""}, {"a stored partner", "甲供应"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the previous pass: clears the tel 7778 it saved and puts category 23 back, so
        // both passes start from the same data.
        exec("update tb_customer set tel=NULL where tel='7778'");
        exec("delete from tb_dictionary where id=23");
        exec("insert into tb_dictionary (id,utype,uname,parentId,isstart) values "
             "(23,'customerType','上海',22,1)");
        window.reset();
        openWindow();
        const int before = count("tb_customer");
        if (*c.partner)
            clickPartner(c.partner);
        else
            newPartner("戊新户");
        choose("cobo_CustomTypeName", "上海");
        ui::typeInto(window.get(), "txt_tel", "777");
        // The category goes away between being chosen and being saved.
        exec("delete from tb_dictionary where id=23");
        save();
        EXPECT_EQ(shown().last(), "自定义类别不能为空!");
        EXPECT_EQ(MsgBox::Shown().last().title, QStringLiteral("往来单位"));
        EXPECT_EQ(MsgBox::Shown().last().icon, MsgIcon::Exclamation);
        EXPECT_EQ(window->focusWidget(), ui::child<QWidget>(window.get(), "cobo_CustomTypeName"));
        EXPECT_EQ(count("tb_customer"), before);
        EXPECT_EQ(count("tb_customer", "tel='777'"), 0);

        // With no active window, the window must still accept the new choice and the typed key.
        QApplication::setActiveWindow(nullptr);
        choose("cobo_CustomTypeName", "批发");
        ui::focusOn(ui::child<QWidget>(window.get(), "txt_tel"));
        QApplication::setActiveWindow(nullptr);
        // The refused save left "777" in the box, so the typed "8" makes the tel "7778".
        ui::type("8");
        save();
        EXPECT_EQ(shown().last(), "保存成功!");
        EXPECT_EQ(count("tb_customer", "tel='7778' and customType=20"), 1);
    }
}

TEST_F(CustomerWindowTest, PartnerGoneElsewhere)
{
    clickPartner("甲供应");
    // The row goes away after being loaded into the panel.
    exec("delete from tb_customer where id=1");
    ui::typeInto(window.get(), "txt_tel", "1");
    save();
    EXPECT_EQ(shown().last(), "当前往业单位信息不存在!");
    // Three rows remain, so the refused save did not put the deleted partner back.
    EXPECT_EQ(count("tb_customer"), 3);
    // Loading it from the stale list says so too.
    clickPartner("乙客户");
    // Clicking away and back reloads from the stale list, and the same message appears.
    clickPartner("甲供应");
    EXPECT_EQ(shown().last(), "当前往业单位信息不存在!");
}

// Two clerks have the same partner open in windows of their own: the later
// save, from the partner as it was loaded, is refused in the window's words
// and writes nothing; opened anew, it saves over the earlier one's values.
TEST_F(CustomerWindowTest, APartnerChangedElsewhereIsRefusedAtTheSave)
{
    clickPartner("甲供应");
    // The first window keeps 甲供应 as loaded; openWindow then makes a second one beside it.
    std::unique_ptr<frm_customer> a = std::move(window);
    openWindow();
    clickPartner("甲供应");
    ui::typeInto(window.get(), "txt_tel", "021-9");
    save();
    EXPECT_EQ(shown().last(), "保存成功!");

    // The first window, loaded before the other's save, is the current one again.
    std::swap(window, a);
    ui::activate(window.get());
    ui::typeInto(window.get(), "txt_address", "南京路1号");
    save();
    EXPECT_EQ(shown().last(), "当前记录已被其他用户修改,请重新打开后再保存!");
    // The row still has the other window's tel and no address, so the refused save wrote nothing.
    EXPECT_EQ(count("tb_customer", "id=1 and tel='021-9' and coalesce(address,'')=''"), 1);

    clickPartner("乙客户");
    // Reloading picks up tel 021-9, and the next save is accepted.
    clickPartner("甲供应");
    EXPECT_EQ(field("txt_tel"), "021-9");
    ui::typeInto(window.get(), "txt_address", "南京路1号");
    save();
    EXPECT_EQ(shown().last(), "保存成功!");
    EXPECT_EQ(count("tb_customer", "id=1 and tel='021-9' and address='南京路1号'"), 1);
}

// Partners 2^53 and 2^53 + 1 (which a double reads as one number): editing
// either saves that one, the other stays as it was.
TEST_F(CustomerWindowTest, PartnersPastADoubleAreSavedAsThemselves)
{
    // 2^53 is 9007199254740992; 2^53 + 1 rounds to that same value as a double.
    constexpr qint64 kFirst = qint64(1) << 53;
    exec(QStringLiteral("insert into tb_customer (id,utype,customType,customerCode,uname,status,creator,"
                        "createTime,userId) values (%1,0,20,'ct-w0','远甲',1,'li','2024-05-01 08:00:00',5),"
                        "(%2,0,20,'ct-w1','远乙',1,'li','2024-05-01 08:00:00',5)")
             .arg(kFirst)
             .arg(kFirst + 1));
    window.reset();
    openWindow();
    // The higher id is edited first, so a write that lands on the wrong row would show in the
    // final check.
    for (const qint64 edited : {kFirst + 1, kFirst}) {
        SCOPED_TRACE(edited);
        clickPartner(edited == kFirst ? "远甲" : "远乙");
        const QString tel = QStringLiteral("tel-%1").arg(edited);
        ui::typeInto(window.get(), "txt_tel", tel);
        save();
        EXPECT_EQ(shown().last(), "保存成功!");
        EXPECT_EQ(scalar(QStringLiteral("select tel from tb_customer where id=%1").arg(edited)).toString(),
                  tel);
    }
    // Ordered by id, so the list reads kFirst's tel first and then kFirst + 1's.
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(tel) from (select tel from tb_customer where id>=%1 "
                                    "order by id)")
                         .arg(kFirst))
                  .toString(),
              QStringLiteral("tel-%1,tel-%2").arg(kFirst).arg(kFirst + 1));
}

TEST_F(CustomerWindowTest, DeletingAPartnerDeletedElsewhereIsNoSuccess)
{
    clickPartner("甲供应");
    // The row goes away after being loaded, and the queued Yes answers the delete question.
    exec("delete from tb_customer where id=1");
    answer(MsgAnswer::Yes);
    ui::clickToolbar(window.get(), "delete");
    EXPECT_EQ(shown().last(), "当前记录不存在!");
    // No success message may follow the refusal.
    EXPECT_FALSE(shown().contains("删除成功!"));
}

// A right click on a row that is not selected takes that row first: the
// menu's 删除 names that partner and deletes it, not the one selected before.
TEST_F(CustomerWindowTest, ARightClickDeletesThePartnerUnderThePointer)
{
    // key_0 lists the suppliers 甲供应 and 丁停用.
    clickNode("key_0");
    clickPartner("甲供应");
    // Searches the name column from row 1, below the header.
    const int row = grid()->FindRow(QStringLiteral("丁停用"), 1, window->dgCol_name);
    ASSERT_GT(row, 0);
    ui::rightClickCell(grid(), row, window->dgCol_name);
    EXPECT_TRUE(window->listMenu()->isVisible());
    // The right click makes the row under the pointer current and loads it into the panel before
    // the menu opens.
    EXPECT_EQ(grid()->Row(), row);
    EXPECT_EQ(field("txt_Name"), QStringLiteral("丁停用"));
    window->listMenu()->close();
    answer(MsgAnswer::Yes);
    ui::child<QAction>(window.get(), "menu_customer_delete")->trigger();
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("删除后将不能恢复,确定删除当前往来单位[丁停用]?"),
                                    QStringLiteral("删除成功!")}));
    EXPECT_EQ(count("tb_customer", "id=4"), 0);
    EXPECT_EQ(count("tb_customer", "id=1"), 1);
}

TEST_F(CustomerWindowTest, DeleteIsRefusedByBillHeads)
{
    // Bill heads point at partner 2 from the inbound table and partner 3 from the outbound table.
    // Partner 2 is a customer, yet the inbound bill still blocks the delete.
    exec("insert into tb_rk_head (id, billNo, supplierId) values (1, 'rk-2405-00001', 2)");
    exec("insert into tb_ck_head (id, billNo, customerId) values (1, 'ck-2405-00001', 3)");
    const struct {
        const char* name;
        const char16_t* message;
    } refusals[] = {
        {"乙客户", u"当前往来单位在入库表已经建账,不能删除!"}, // whatever its kind
        {"丙两者", u"当前往来单位在出库表已经建账,不能删除!"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.name);
        clickPartner(QString::fromUtf8(r.name));
        answer(MsgAnswer::Yes);
        ui::clickToolbar(window.get(), "delete");
        EXPECT_EQ(shown().last(), QString::fromUtf16(r.message));
        EXPECT_EQ(count("tb_customer"), 4);
    }
    clickPartner("甲供应");
    // No to the question leaves the row; the menu entry then deletes 甲供应 on Yes.
    answer(MsgAnswer::No);
    ui::click(window.get(), "btn_CustomerDelete");
    EXPECT_EQ(count("tb_customer"), 4);
    answer(MsgAnswer::Yes);
    ui::child<QAction>(window.get(), "menu_customer_delete")->trigger();
    EXPECT_EQ(shown().last(), "删除成功!");
    EXPECT_EQ(count("tb_customer", "id=1"), 0);
    // The list is read again without the deleted partner.
    EXPECT_EQ(listed(), (QStringList{"丁停用", "丙两者", "乙客户"}));

    // A new partner in the panel: nothing to delete, nothing said.
    ui::click(window.get(), "btn_CustomerAdd");
    // After add the panel has no id; the delete click shows nothing at all, not even the question.
    MsgBox::ClearShown();
    ui::click(window.get(), "btn_CustomerDelete");
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(CustomerWindowTest, ListMenuFollowsKindAndStatus)
{
    // Until the bill windows exist, no bill can be started.
    clickPartner("丙两者");
    EXPECT_TRUE(window->prepareListMenu());
    // Even 丙两者, of kind both, cannot start a bill before the bill windows are registered.
    EXPECT_FALSE(ui::child<QAction>(window.get(), "menu_import_Add")->isEnabled());
    EXPECT_FALSE(ui::child<QAction>(window.get(), "menu_export_Add")->isEnabled());

    registerBillWindows();
    const struct {
        const char* name;
        bool import;
        bool exportBill;
    } cases[] = {
        {"甲供应", true, false},
        {"乙客户", false, true},
        {"丙两者", true, true},
        {"丁停用", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clickPartner(QString::fromUtf8(c.name));
        EXPECT_TRUE(window->prepareListMenu());
        EXPECT_EQ(ui::child<QAction>(window.get(), "menu_import_Add")->isEnabled(), c.import);
        EXPECT_EQ(ui::child<QAction>(window.get(), "menu_export_Add")->isEnabled(), c.exportBill);
        EXPECT_TRUE(ui::child<QAction>(window.get(), "menu_customer_delete")->isEnabled());
    }

    // A right click on a partner's row pops the menu up, set for that partner.
    const auto rightClick = [&](const char* name) {
        clickPartner(QString::fromUtf8(name));
        // The grid counts its header among its rows and the model does not, so FixedRows is
        // subtracted to find the model row.
        const QRect cell = grid()->visualRect(
            grid()->model()->index(grid()->Row() - grid()->FixedRows(), window->dgCol_name));
        ui::rightClickAt(grid()->viewport(), cell.center());
        EXPECT_TRUE(window->listMenu()->isVisible());
        // It opens at the pointer.
        EXPECT_EQ(window->listMenu()->pos(), grid()->viewport()->mapToGlobal(cell.center()));
        window->listMenu()->close();
    };
    rightClick("甲供应");
    ui::child<QAction>(window.get(), "menu_import_Add")->trigger();
    // Each started bill records its partner's id and name; 1 is 甲供应 and 3 is 丙两者.
    EXPECT_EQ(FakeBillWindow::imports, (QList<int>{1}));
    rightClick("丙两者");
    ui::child<QAction>(window.get(), "menu_export_Add")->trigger();
    EXPECT_EQ(FakeBillWindow::exports, (QList<int>{3}));
    EXPECT_EQ(FakeBillWindow::names, (QStringList{"甲供应", "丙两者"}));
    // A disabled partner starts nothing, even through an entry left enabled.
    rightClick("甲供应");
    // The menu was prepared for 甲供应, with import enabled; the left click on 丁停用 changes the row
    // without preparing the menu again, and the trigger still starts nothing.
    clickPartner("丁停用");
    ui::child<QAction>(window.get(), "menu_import_Add")->trigger();
    EXPECT_EQ(FakeBillWindow::imports, (QList<int>{1}));
}

TEST_F(CustomerWindowTest, ExportWritesTheLastSearch)
{
    // key_0, so the export holds only the two suppliers.
    clickNode("key_0");
    ui::clickToolbar(window.get(), "export");
    EXPECT_EQ(shown().last(), "导出完成！");
    const QStringList files =
        QDir(appDir() + "qvPrint/generateXls").entryList({"*.xlsx"}, QDir::Files, QDir::Name);
    // Exactly one xlsx file is expected in the folder.
    ASSERT_EQ(files.size(), 1);
    const QMap<QString, QString> cells =
        ReadXlsxSheet(appDir() + "qvPrint/generateXls/" + files.first()).cells;
    EXPECT_EQ(cells.value("A1"), "往来单位信息");
    const QStringList headers = {"固定类别", "自定义类别", "编码",     "往来单位名称", "联系人", "公司名称",
                                 "税务号",   "开户银行",   "开户帐号", "地址",         "电话",   "Email",
                                 "传真",     "状态",       "创建人",   "创建时间"};
    // 16 headers fill row 2; 'A' + c gives columns A to P.
    for (int c = 0; c < headers.size(); ++c)
        EXPECT_EQ(cells.value(QString(QChar('A' + c)) + "2"), headers[c]) << c;
    // The suppliers only, the creation time with its time of day.
    QStringList names = {cells.value("D3"), cells.value("D4")};
    names.sort();
    EXPECT_EQ(names, (QStringList{"丁停用", "甲供应"}));
    EXPECT_FALSE(cells.contains("D5"));
    // The two data rows come in no fixed order, so the row holding 甲供应 is found first.
    const int jia = cells.value("D3") == "甲供应" ? 3 : 4;
    EXPECT_EQ(cells.value(QStringLiteral("A%1").arg(jia)), "供应商");
    EXPECT_EQ(cells.value(QStringLiteral("B%1").arg(jia)), "批发");
    EXPECT_EQ(cells.value(QStringLiteral("N%1").arg(jia)), "启用");
    // Column P keeps the time of day, unlike the date-only txt_createTime in the panel.
    EXPECT_EQ(cells.value(QStringLiteral("P%1").arg(jia)), "2024-05-01 08:00:00");

    // Without the right nothing is written.
    exec("delete from tb_user_group_fun where funCode='customer_export'");
    // Logging in again rereads the rights after customer_export was removed.
    loginAs(1);
    ui::clickToolbar(window.get(), "export");
    EXPECT_EQ(shown().last(), "功能受限,请与系统管理联系!");
}

TEST_F(CustomerWindowTest, BoxesKeepToTheirLengths)
{
    const struct {
        const char* box;
        int limit;
    } boxes[] = {{"txt_Name", 255},        {"txt_companyName", 255}, {"txt_contact", 50},
                 {"txt_tel", 50},          {"txt_fax", 50},          {"txt_email", 100},
                 {"txt_address", 255},     {"txt_taxNumber", 100},   {"txt_bankName", 100},
                 {"txt_bankAccount", 100}, {"txt_KeyWord", 50}};
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.box);
        // Five characters over the limit; 货 is one UTF-16 unit, so size() counts characters.
        ui::typeInto(window.get(), b.box, QString(b.limit + 5, QChar(u'货')));
        EXPECT_EQ(field(b.box).size(), b.limit);
    }
}

// However the search in force leaves the saved partner out, the panel keeps
// it, selected in the list, and the next 保存 changes it and no other.
TEST_F(CustomerWindowTest, TheSavedPartnerStaysInThePanelForTheNextStep)
{
    // 零售 is a second enabled top-level category, 24, which none of the seeded partners has.
    exec("insert into tb_dictionary (id,utype,uname,parentId,isstart) values (24,'customerType','零售',0,1)");
    const struct {
        const char* what;
        int tree; // 0 the fixed kinds, 1 the custom categories
        const char* node;
        const char* keyword;
        const char* kind;
        const char* category;
        const char* nodeAfter;
    } cases[] = {
        {"another kind's node", 0, "key_0", "", "客户", "批发", "key_1"},
        {"another category's node", 1, "key_20", "", "供应商", "零售", "key_24"},
        {"a category below, not yet read, and a keyword", 1, "key_24", "甲", "供应商", "上海", "key_23"},
        {"a keyword it does not match (the root holds every kind)", 0, "key_3", "乙", "客户", "零售",
         "key_3"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each pass opens a fresh window; the previous one is deleted.
        openWindow();
        ui::click(window.get(), c.tree == 0 ? "Opt_treeType_0" : "Opt_treeType_1");
        clickNode(c.node);
        if (*c.keyword)
            search(c.keyword);
        // Numbered names keep each pass's partner unique, so the id lookup finds one row.
        const QString name = QStringLiteral("新户%1").arg(++n);
        newPartner(name);
        choose("cobo_TypeName", c.kind);
        choose("cobo_CustomTypeName", c.category);
        save();
        EXPECT_EQ(shown().last(), "保存成功!");
        const QString id = scalar("select id from tb_customer where uname='" + name + "'").toString();
        EXPECT_EQ(field("txt_id"), id);
        EXPECT_EQ(field("txt_Name"), name);
        EXPECT_EQ(grid()->TextMatrix(grid()->Row(), window->dgCol_id), id);
        EXPECT_EQ(frm_customer::nodeKey(window->tree()->currentItem()), c.nodeAfter);
        // The keyword is cleared, so the saved partner is listed even when it did not match the
        // keyword.
        EXPECT_EQ(field("txt_KeyWord"), "");

        // The next step applies to the saved partner.
        const QString before = scalar("select group_concat(COALESCE(tel,''),'|') from tb_customer where "
                                      "id<>" +
                                      id)
                                   .toString();
        ui::typeInto(window.get(), "txt_tel", "555");
        save();
        EXPECT_EQ(scalar("select tel from tb_customer where id=" + id).toString(), "555");
        EXPECT_EQ(
            scalar("select group_concat(COALESCE(tel,''),'|') from tb_customer where id<>" + id).toString(),
            before);
        MsgBox::ClearShown();
    }
}

// A category added through 分类管理 is offered as soon as the editor closes;
// the category the panel shows stays, a disabled one as the partner's own.
TEST_F(CustomerWindowTest, ACategoryAddedThroughTheEditorIsOfferedOnceItCloses)
{
    // A stored partner with an enabled category, one with a disabled category, and a new partner
    // (the empty string).
    for (const char* partner : {"乙客户", "丙两者", ""}) {
        SCOPED_TRACE(partner);
        openWindow();
        ui::click(window.get(), "Opt_treeType_1");
        // Right-clicking the root opens the tree menu; the menu is closed before its action is
        // triggered directly.
        ui::rightClickNode(window->tree(), window->tree()->topLevelItem(0));
        window->treeMenu()->close();
        ui::child<QAction>(window.get(), "menu_customTypeMg")->trigger();
        QPointer<frm_dictionary> editor = WindowRegistry::instance<frm_dictionary>("frm_dictionary");
        ASSERT_NE(editor, nullptr);
        if (*partner)
            clickPartner(partner);
        else
            ui::clickToolbar(window.get(), "add");
        const QString shownBefore = combo("cobo_CustomTypeName")->currentText();
        // The partner's name makes each pass's category name different; the new-partner pass uses
        // 批发客户 alone.
        const QString name = QStringLiteral("批发客户") + QString::fromUtf8(partner);
        ui::clickToolbar(editor, "add");
        ui::typeInto(editor, "txt_Name", name);
        answer(MsgAnswer::Yes);
        ui::clickToolbar(editor, "save");
        EXPECT_EQ(shown().last(), "保存成功!");
        ui::clickToolbar(editor, "close");
        // QPointer turns null if closing already destroyed the editor, and deleting null does
        // nothing.
        delete editor.data();

        // Once the editor is gone, the new category is offered while the panel keeps the category
        // it showed, 停用类 included.
        EXPECT_GE(combo("cobo_CustomTypeName")->findText(name), 0);
        EXPECT_EQ(combo("cobo_CustomTypeName")->currentText(), shownBefore);
        if (!*partner) {
            // A new partner takes it at once.
            ui::typeInto(window.get(), "txt_Name", "己新户");
            choose("cobo_CustomTypeName", name);
            save();
            // The join proves that the new partner was stored with the new category's id.
            EXPECT_EQ(scalar("select d.uname from tb_customer c join tb_dictionary d on d.id=c.customType "
                             "where c.uname='己新户'")
                          .toString(),
                      name);
        }
        MsgBox::ClearShown();
    }
}

} // namespace
