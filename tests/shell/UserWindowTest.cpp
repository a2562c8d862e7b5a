/*
 * Drives the user-maintenance window through its own widgets against a test database, then checks
 * what it lists, stores, refuses and deletes. SetUp seeds department 7 and user lisi (id 2), logs
 * in as user 1 and only then opens a fresh window, so its first fill already sees both rows. Each
 * test clicks toolbar keys, types into fields and scripts the message-box answer before the click
 * that raises the box, then reads back both the screen and tb_user. The helpers pick combo entries
 * by key presses, render the report view's first four columns as joined strings, and read the
 * panel's id field. A parameterised suite repeats the delete refusal for each kind of row a user
 * can own.
 */
#include "DataAccess.h"
#include "ScreenShots.h"
#include "TestEnv.h"
#include "ToMd5.h"
#include "UiDriver.h"
#include "frmLogin.h"
#include "frm_user.h"
#include "mod_public.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>

using namespace ui;

namespace
{

class UserWindowTest : public DbTest
{
  protected:
    void SetUp() override
    {
        DbTest::SetUp();
        exec("INSERT INTO tb_dictionary (id, utype, uname, parentId, isstart) VALUES (7, 'department', "
             "'仓库部', 0, 1)");
        exec("INSERT INTO tb_user (id, [user], pw, usex, isStart, dictionaryId) VALUES "
             "(2, 'lisi', 'x', '女', 1, 7)");
        // Logging in before open() makes admin (id 1) the current user, which the own-account
        // delete refusal further down depends on.
        loginAs(1);
        open();
    }
    void TearDown() override
    {
        // The window is released before the base teardown runs, the reverse of the order in which
        // SetUp built things.
        window.reset();
        DbTest::TearDown();
    }
    void open()
    {
        window = std::make_unique<frm_user>();
        window->show();
    }

    // Chooses a combo entry with the keyboard.
    void choose(const char* combo, const QString& text)
    {
        // Uses Down and Up presses so the combo's own keyboard handling changes the entry, as a
        // user's would. Each loop stops after 50 presses, so a combo that never moves cannot hang
        // the test, and the EXPECT below reports the miss. The ASSERT on a missing entry returns
        // only from this helper, not from the calling test.
        auto* box = child<QComboBox>(window.get(), combo);
        ui::focusOn(box);
        const int target = box->findText(text);
        ASSERT_GE(target, 0) << text.toStdString();
        for (int guard = 0; box->currentIndex() < target && guard < 50; ++guard)
            ui::press(Qt::Key_Down);
        for (int guard = 0; box->currentIndex() > target && guard < 50; ++guard)
            ui::press(Qt::Key_Up);
        EXPECT_EQ(box->currentIndex(), target);
    }
    void newUser(const QString& name, const QString& sex, const QString& department)
    {
        // Only fills the panel. The caller saves, and must script the confirmation answer before
        // clicking save_user.
        clickToolbar(window.get(), "add_user");
        typeInto(window.get(), "txt_Name", name);
        choose("cobo_sex", sex);
        choose("cobo_usergrp", department);
    }
    QStringList listed()
    {
        // Each row becomes "name|sex|department|enabled", e.g. "lisi|女|仓库部|True". Rows come in the
        // model's current order, so the sort test can read the first entry.
        QStringList names;
        QAbstractItemModel* m = window->reportView()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            names << m->index(r, 0).data().toString() + "|" + m->index(r, 1).data().toString() + "|" +
                         m->index(r, 2).data().toString() + "|" + m->index(r, 3).data().toString();
        return names;
    }
    // Empty while the panel holds no stored user, as after add_user, a refused save or a delete.
    QString panelId() { return child<QLineEdit>(window.get(), "txt_id")->text(); }

    // Tests may reset and reopen this window, or swap it with a second one. choose, newUser,
    // listed and panelId always act on whatever it holds at the time.
    std::unique_ptr<frm_user> window;
};

// The department column shows names resolved from tb_dictionary, not ids. The department combo
// holds exactly the two seeded departments, and the view menu marks the detail view with a leading
// bullet.
TEST_F(UserWindowTest, OpensWithEveryUserInReportStyle)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("用户信息"));
    EXPECT_EQ(listed(),
              (QStringList{QStringLiteral("admin|男|系统管理|True"), QStringLiteral("lisi|女|仓库部|True")}));
    EXPECT_EQ(child<QComboBox>(window.get(), "cobo_sex")->currentText(), QStringLiteral("男"));
    EXPECT_EQ(child<QComboBox>(window.get(), "cobo_usergrp")->count(), 2);
    EXPECT_TRUE(child<QCheckBox>(window.get(), "chk_start")->isChecked());
    EXPECT_EQ(child<QLabel>(window.get(), "Label2")->text(), QStringLiteral("新建用户密码默认为: 740"));
    auto* menu = child<QMenu>(window.get(), "view_menu");
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << a->text();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("● 详细信息"), QStringLiteral("   缩略图"),
                                  QStringLiteral("   列表"), QStringLiteral("   图标")}));
}

TEST_F(UserWindowTest, ANewUserGetsTheInitialPasswordAndCanLogIn)
{
    // The new row gets id 3, one past the seeded lisi. Its pw must equal the exact stored form
    // asserted here.
    newUser(QStringLiteral("zhangsan"), QStringLiteral("女"), QStringLiteral("仓库部"));
    answer(MsgAnswer::Yes);
    clickToolbar(window.get(), "save_user");
    // Only the confirmation appears, so a successful add raises no second message.
    EXPECT_EQ(shown(), QStringList{QStringLiteral("确认保存用户!")});
    EXPECT_EQ(scalar("SELECT pw FROM tb_user WHERE [user]='zhangsan'").toString(),
              QStringLiteral("cf9246bb0d40eb4d"));
    EXPECT_EQ(scalar("SELECT id FROM tb_user WHERE [user]='zhangsan'").toInt(), 3);
    EXPECT_EQ(scalar("SELECT dictionaryId FROM tb_user WHERE id=3").toInt(), 7);
    EXPECT_EQ(scalar("SELECT usex FROM tb_user WHERE id=3").toString(), QStringLiteral("女"));
    EXPECT_EQ(panelId(), QStringLiteral("3"));
    EXPECT_TRUE(listed().contains(QStringLiteral("zhangsan|女|仓库部|True")));

    // The new user logs in with 740.
    CurrentUser = m_user();
    frmLogin login;
    login.show();
    typeInto(&login, "txtUserName", QStringLiteral("zhangsan"));
    typeInto(&login, "txtPassword", QStringLiteral("740"));
    QTest::mouseClick(child<QPushButton>(&login, "cmdOK"), Qt::LeftButton);
    EXPECT_TRUE(login.LoginSucceeded);
    EXPECT_EQ(CurrentUser.id, 3);
}

TEST_F(UserWindowTest, SavingTwiceAddsOnceThenUpdates)
{
    // The first save assigns id 3 and the panel keeps that id. The second save therefore has to
    // update the row, not insert one, which is why the count stays at 3.
    newUser(QStringLiteral(" wang "), QStringLiteral("男"), QStringLiteral("系统管理"));
    answer(MsgAnswer::Yes);
    clickToolbar(window.get(), "save_user");
    typeInto(window.get(), "txt_Name", QStringLiteral("wangwu"));
    // Space unticks the enable box, so isStart becomes 0 and the list shows False.
    ui::focusOn(child<QCheckBox>(window.get(), "chk_start"));
    ui::press(Qt::Key_Space);
    answer(MsgAnswer::Yes);
    clickToolbar(window.get(), "save_user");
    EXPECT_EQ(count("tb_user"), 3);
    EXPECT_EQ(scalar("SELECT [user] FROM tb_user WHERE id=3").toString(), QStringLiteral("wangwu"));
    EXPECT_EQ(scalar("SELECT isStart FROM tb_user WHERE id=3").toInt(), 0);
    EXPECT_TRUE(listed().contains(QStringLiteral("wangwu|男|系统管理|False")));
}

TEST_F(UserWindowTest, NamesAreStoredAsTyped)
{
    // The name is stored exactly as typed, with its surrounding spaces and the apostrophe.
    newUser(QStringLiteral(" O'Hara "), QStringLiteral("男"), QStringLiteral("系统管理"));
    answer(MsgAnswer::Yes);
    clickToolbar(window.get(), "save_user");
    EXPECT_EQ(scalar("SELECT [user] FROM tb_user WHERE id=3").toString(), QStringLiteral(" O'Hara "));
}

TEST_F(UserWindowTest, ANameInOtherLetterCaseIsADuplicate)
{
    // The duplicate check ignores letter case, and the refusal comes after the confirmation box.
    // Nothing is stored and the panel id stays empty.
    newUser(QStringLiteral("ADMIN"), QStringLiteral("男"), QStringLiteral("系统管理"));
    answer(MsgAnswer::Yes);
    clickToolbar(window.get(), "save_user");
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("确认保存用户!"), QStringLiteral("用户名[ADMIN]重复!")}));
    EXPECT_EQ(count("tb_user"), 2);
    EXPECT_TRUE(panelId().isEmpty());

    // A stored user keeps its own name in another case.
    ASSERT_TRUE(clickRow(window->reportView(), QStringLiteral("lisi")));
    typeInto(window.get(), "txt_Name", QStringLiteral("LISI"));
    answer(MsgAnswer::Yes);
    clickToolbar(window.get(), "save_user");
    EXPECT_EQ(scalar("SELECT [user] FROM tb_user WHERE id=2").toString(), QStringLiteral("LISI"));
}

TEST_F(UserWindowTest, BlankFieldsAreRefusedBeforeTheQuestion)
{
    // Whitespace-only names count as blank. Both blank checks fire before any confirmation is
    // asked, in order: name first, then department.
    clickToolbar(window.get(), "add_user");
    typeInto(window.get(), "txt_Name", QStringLiteral("   "));
    clickToolbar(window.get(), "save_user");
    EXPECT_EQ(shown(), QStringList{QStringLiteral("用户名称不能为空!")});

    MsgBox::ClearShown();
    typeInto(window.get(), "txt_Name", QStringLiteral("zhao"));
    clickToolbar(window.get(), "save_user"); // no department chosen yet
    EXPECT_EQ(shown(), QStringList{QStringLiteral("部门权限不能为空!")});
    EXPECT_EQ(MsgBox::Shown().last().icon, MsgIcon::Information);

    MsgBox::ClearShown();
    choose("cobo_usergrp", QStringLiteral("系统管理"));
    // Answering No to the confirmation stores nothing and leaves the panel without an id.
    answer(MsgAnswer::No);
    clickToolbar(window.get(), "save_user");
    EXPECT_EQ(shown(), QStringList{QStringLiteral("确认保存用户!")});
    EXPECT_EQ(count("tb_user"), 2);
    EXPECT_TRUE(panelId().isEmpty());
}

TEST_F(UserWindowTest, AClickShowsTheUserInThePanel)
{
    ASSERT_TRUE(clickRow(window->reportView(), QStringLiteral("lisi")));
    EXPECT_EQ(panelId(), QStringLiteral("2"));
    EXPECT_EQ(child<QLineEdit>(window.get(), "txt_Name")->text(), QStringLiteral("lisi"));
    EXPECT_EQ(child<QComboBox>(window.get(), "cobo_sex")->currentText(), QStringLiteral("女"));
    EXPECT_EQ(child<QComboBox>(window.get(), "cobo_usergrp")->currentText(), QStringLiteral("仓库部"));

    // A department made after the window opened is kept by a save.
    exec("INSERT INTO tb_dictionary (id, utype, uname, parentId, isstart) VALUES (9, 'department', '新部门', "
         "0, 1)");
    exec("UPDATE tb_user SET dictionaryId=9 WHERE id=2");
    ASSERT_TRUE(clickRow(window->reportView(), QStringLiteral("admin")));
    ASSERT_TRUE(clickRow(window->reportView(), QStringLiteral("lisi")));
    EXPECT_EQ(child<QComboBox>(window.get(), "cobo_usergrp")->currentText(), QStringLiteral("新部门"));
    answer(MsgAnswer::Yes);
    clickToolbar(window.get(), "save_user");
    EXPECT_EQ(scalar("SELECT dictionaryId FROM tb_user WHERE id=2").toInt(), 9);

    // The same in the icon views.
    clickToolbar(window.get(), "add_user");
    // Calls the toolbar handler directly with the button key, which switches the list to icon
    // mode.
    window->utoolbar_ButtonClick(QStringLiteral("ico_view"));
    EXPECT_EQ(window->iconView()->viewMode(), QListView::IconMode);
    ASSERT_TRUE(clickRow(window->iconView(), QStringLiteral("admin")));
    EXPECT_EQ(panelId(), QStringLiteral("1"));
}

// Users 2^53 and 2^53 + 1 (which a double reads as one number): the second
// is shown and saved as itself, the first stays as it was.
TEST_F(UserWindowTest, UsersPastADoubleAreSavedAsThemselves)
{
    // kFirst = 9007199254740992. kFirst + 1 = 9007199254740993 rounds to that same double, so
    // reading ids through a double would land on far0.
    constexpr qint64 kFirst = qint64(1) << 53;
    exec(QStringLiteral("INSERT INTO tb_user (id, [user], pw, usex, isStart, dictionaryId) VALUES "
                        "(%1, 'far0', 'x', '女', 1, 7), (%2, 'far1', 'x', '女', 1, 7)")
             .arg(kFirst)
             .arg(kFirst + 1));
    // The window is reopened so that its list includes the two new rows.
    window.reset();
    open();
    ASSERT_TRUE(clickRow(window->reportView(), QStringLiteral("far1")));
    EXPECT_EQ(panelId(), QString::number(kFirst + 1));
    choose("cobo_sex", QStringLiteral("男"));
    answer(MsgAnswer::Yes);
    clickToolbar(window.get(), "save_user");
    EXPECT_EQ(scalar(QStringLiteral("SELECT usex FROM tb_user WHERE id=%1").arg(kFirst + 1)).toString(),
              QStringLiteral("男"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT usex FROM tb_user WHERE id=%1").arg(kFirst)).toString(),
              QStringLiteral("女"));
    // Four users in all: admin, lisi, far0 and far1. The save updated a row instead of adding one.
    EXPECT_EQ(count(QStringLiteral("tb_user")), 4);
}

TEST_F(UserWindowTest, AHeaderClickSortsDescendingFirstThenFlips)
{
    // bob is added and the list refreshed, giving admin, bob and lisi. The first click on the name
    // header puts lisi first (descending); the second click puts admin first.
    exec("INSERT INTO tb_user (id, [user], pw, usex, isStart, dictionaryId) VALUES (3, 'bob', 'x', '男', 1, "
         "1)");
    clickToolbar(window.get(), "refresh");
    QHeaderView* header = window->reportView()->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(0) + 5, 5));
    EXPECT_EQ(listed().first().section('|', 0, 0), QStringLiteral("lisi"));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(0) + 5, 5));
    EXPECT_EQ(listed().first().section('|', 0, 0), QStringLiteral("admin"));
    // The order holds for a refill.
    exec("INSERT INTO tb_user (id, [user], pw, usex, isStart, dictionaryId) VALUES (4, 'aaron', 'x', '男', "
         "1, 1)");
    clickToolbar(window.get(), "refresh");
    EXPECT_EQ(listed().first().section('|', 0, 0), QStringLiteral("aaron"));
}

// One way a user can own a row. name labels the test case, insert creates a row owned by user 2,
// and message is the refusal expected.
struct Owner {
    const char* name;
    const char* insert;
    const char16_t* message;
};

// gtest output shows only the case name, not the raw SQL or message pointers.
void PrintTo(const Owner& c, std::ostream* os)
{
    *os << c.name;
}

class UserDeleteRefusalTest : public UserWindowTest, public ::testing::WithParamInterface<Owner>
{
};

TEST_P(UserDeleteRefusalTest, AUserWhoOwnsRowsIsKept)
{
    // After the user answers Yes to the delete question, the refusal naming the owning table
    // follows and lisi's row stays.
    exec(QString::fromLatin1(GetParam().insert));
    ASSERT_TRUE(clickRow(window->reportView(), QStringLiteral("lisi")));
    answer(MsgAnswer::Yes);
    clickToolbar(window.get(), "delete_user");
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("是否删除当前用户[lisi]?"),
                                    QString::fromUtf16(GetParam().message)}));
    EXPECT_EQ(count("tb_user", "id=2"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Owners, UserDeleteRefusalTest,
    ::testing::Values(
        Owner{"InboundBill", "INSERT INTO tb_rk_head (id, BillNo, userId) VALUES (1, 'rk-2401-00001', 2)",
              u"当前用户在入库表已经建账,不能删除!"},
        Owner{"OutboundBill", "INSERT INTO tb_ck_head (id, BillNo, userId) VALUES (1, 'ck-2401-00001', 2)",
              u"当前用户在出库表已经建账,不能删除!"},
        Owner{"Partner", "INSERT INTO tb_customer (id, customerCode, userId) VALUES (1, 'ct-2401-00001', 2)",
              u"当前用户在往来单位表已经建账,不能删除!"},
        Owner{"ScheduleEntry", "INSERT INTO tb_events (id, createUserId) VALUES (1, 2)",
              u"当前用户在日程管理已经建账,不能删除!"}),
    [](const ::testing::TestParamInfo<Owner>& info) { return std::string(info.param.name); });

TEST_F(UserWindowTest, AFreeUserIsDeleted)
{
    // Once deleted, the panel is cleared and the list drops to admin alone.
    ASSERT_TRUE(clickRow(window->reportView(), QStringLiteral("lisi")));
    answer(MsgAnswer::Yes);
    clickToolbar(window.get(), "delete_user");
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("是否删除当前用户[lisi]?"), QStringLiteral("删除成功!")}));
    EXPECT_EQ(count("tb_user", "id=2"), 0);
    EXPECT_TRUE(panelId().isEmpty());
    EXPECT_EQ(listed().size(), 1);
}

TEST_F(UserWindowTest, NeitherAnEmptyPanelNorOnesOwnAccountIsDeleted)
{
    // With an empty panel the refusal comes without any confirmation question.
    clickToolbar(window.get(), "delete_user");
    EXPECT_EQ(shown(), QStringList{QStringLiteral("当前记录不存在!")});

    MsgBox::ClearShown();
    // admin is the logged-in user 1. That delete is refused without a question and the row stays.
    ASSERT_TRUE(clickRow(window->reportView(), QStringLiteral("admin")));
    clickToolbar(window.get(), "delete_user");
    EXPECT_EQ(shown(), QStringList{QStringLiteral("当前用户正在使用,不能删除!")});
    EXPECT_EQ(count("tb_user", "id=1"), 1);
}

} // namespace

// A right-click on a row loads it as a left click does: after admin is
// clicked and lisi right-clicked, the panel shows lisi and 删除 names and
// deletes lisi, in the report view and in the icon view.
TEST_F(UserWindowTest, ARightClickedUserIsTheOneDeleted)
{
    // Each pass re-creates lisi, because the previous pass deleted her, then refreshes and
    // switches to the view under test.
    for (const char* view : {"detail_view", "ico_view"}) {
        SCOPED_TRACE(view);
        exec("DELETE FROM tb_user WHERE id=2");
        exec("INSERT INTO tb_user (id, [user], pw, usex, isStart, dictionaryId) VALUES "
             "(2, 'lisi', '', '男', 1, 7)");
        clickToolbar(window.get(), "refresh");
        window->utoolbar_ButtonClick(QString::fromLatin1(view));
        QAbstractItemView* list = view == std::string("detail_view")
                                      ? static_cast<QAbstractItemView*>(window->reportView())
                                      : window->iconView();
        // Clicking admin first puts another user in the panel, so the right-click has to be what
        // switches it to lisi.
        ASSERT_TRUE(clickRow(list, QStringLiteral("admin")));
        const QModelIndexList hits = list->model()->match(list->model()->index(0, 0), Qt::DisplayRole,
                                                          QStringLiteral("lisi"), 1, Qt::MatchExactly);
        ASSERT_EQ(hits.size(), 1);
        // Right-clicks at the centre of lisi's cell in whichever view is active.
        QTest::mouseClick(list->viewport(), Qt::RightButton, {}, list->visualRect(hits.first()).center());
        EXPECT_EQ(panelId(), QStringLiteral("2"));
        MsgBox::ClearShown();
        answer(MsgAnswer::Yes);
        clickToolbar(window.get(), "delete_user");
        EXPECT_EQ(shown(),
                  (QStringList{QStringLiteral("是否删除当前用户[lisi]?"), QStringLiteral("删除成功!")}));
        EXPECT_EQ(count("tb_user", "id=2"), 0);
        EXPECT_EQ(count("tb_user", "id=1"), 1);
    }
}

// Two desks show lisi (启用); A disables her and saves; B, still showing her
// enabled, changes only 性别 and saves: refused as any record changed
// elsewhere, and she stays disabled in her department.
TEST_F(UserWindowTest, AStaleFormSavesNothing)
{
    // A second window loads lisi while she is still enabled. Both windows now hold the same, soon
    // stale, state.
    std::unique_ptr<frm_user> deskB = std::make_unique<frm_user>();
    deskB->show();
    ASSERT_TRUE(clickRow(deskB->reportView(), QStringLiteral("lisi")));
    ASSERT_TRUE(clickRow(window->reportView(), QStringLiteral("lisi")));

    ui::activate(window.get());
    ui::focusOn(child<QCheckBox>(window.get(), "chk_start"));
    ui::press(Qt::Key_Space);
    answer(MsgAnswer::Yes);
    clickToolbar(window.get(), "save_user");
    ASSERT_EQ(scalar("SELECT isStart FROM tb_user WHERE id=2").toInt(), 0);

    ui::activate(deskB.get());
    // After the swap, choose and clickToolbar act on desk B through window. deskB then holds the
    // first window, which is reset at the end.
    std::swap(window, deskB);
    choose("cobo_sex", QStringLiteral("男"));
    answer(MsgAnswer::Yes);
    clickToolbar(window.get(), "save_user");
    EXPECT_EQ(MsgBox::LastText(), kRecordChangedText);
    // The columns are concatenated: "0女7" means still disabled, sex unchanged and department 7
    // kept.
    EXPECT_EQ(scalar("SELECT isStart || usex || dictionaryId FROM tb_user WHERE id=2").toString(),
              QStringLiteral("0女7"));
    // A screenshot of the refusal is taken only when screenshots are wanted.
    if (const ScreenShots shots; shots.wanted()) {
        EXPECT_TRUE(shots.takeWithMessage("user-stale-save-refused", MsgBox::Shown().last()));
    }

    // Read again, the same change goes through and keeps her disabled.
    ASSERT_TRUE(clickRow(window->reportView(), QStringLiteral("admin")));
    ASSERT_TRUE(clickRow(window->reportView(), QStringLiteral("lisi")));
    EXPECT_FALSE(child<QCheckBox>(window.get(), "chk_start")->isChecked());
    choose("cobo_sex", QStringLiteral("男"));
    answer(MsgAnswer::Yes);
    clickToolbar(window.get(), "save_user");
    EXPECT_EQ(scalar("SELECT isStart || usex || dictionaryId FROM tb_user WHERE id=2").toString(),
              QStringLiteral("0男7"));
    deskB.reset();
}
