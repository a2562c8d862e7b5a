// A user, rights, password or clearing write checks, inside its transaction,
// the right its window checked: a right taken from the clerk's department on
// another workstation after the window checked it lets nothing be written.

#include "WriteRace.h"

#include "DataAccess.h"
#include "DataClearing.h"
#include "DbError.h"
#include "DepartmentRights.h"
#include "dal_user.h"
#include "m_funCode.h"
#include "mod_public.h"

#include <functional>

namespace
{

class ShellRightsTest : public RaceTest
{
  protected:
    void SetUp() override
    {
        RaceTest::SetUp();
        exec(QStringLiteral("insert into tb_dictionary (id,utype,uname) values (41,'department','仓库')"));
        exec(QStringLiteral("insert into tb_location (id, locationCode) values (1, 'A')"));
        loginAs(1);
    }
    static m_user user(const QString& name)
    {
        m_user u;
        u.user = name;
        u.usex = QStringLiteral("女");
        u.isStart = true;
        u.dictionaryId = 41;
        return u;
    }
    template <class Write> static QString refusalOf(Write write)
    {
        try {
            write();
            return {};
        } catch (const DbError& e) {
            return e.message();
        }
    }
};

} // namespace

// Each write with its right taken at the last moment before its transaction:
// refused with the windows' text, the database as it was; with the right held
// again the same write goes through.
TEST_F(ShellRightsTest, EachGuardedWriteChecksItsRightInsideItsTransaction)
{
    m_user stored = user(QStringLiteral("张三"));
    ASSERT_TRUE(dal_user().Save(stored).isEmpty());

    const GuardedWrite cases[] = {
        {"new user", FunCodeTable.user_save(),
         [] {
             m_user u = user(QStringLiteral("李四"));
             return dal_user().Save(u);
         },
         QStringLiteral("select count(*) from tb_user")},
        {"user saved again", FunCodeTable.user_update(),
         [&] {
             m_user u = stored;
             u.usex = u.usex == QStringLiteral("女") ? QStringLiteral("男") : QStringLiteral("女");
             return dal_user().Save(u);
         },
         QStringLiteral("select usex from tb_user where id = %1").arg(stored.id)},
        {"password changed", FunCodeTable.modifyPW(),
         [] {
             m_user u;
             u.id = 1;
             u.pw = QStringLiteral("新密码");
             return refusalOf([&] { dal_user().UpdatePw(u); });
         },
         QStringLiteral("select pw from tb_user where id = 1")},
        {"department rights saved", FunCodeTable.limited(),
         [] {
             return DepartmentRights::Save(QStringLiteral("funType"), 41, {}, {QStringLiteral("import_save")})
                 .str_MsgBox;
         },
         QStringLiteral("select count(*) from tb_user_group_fun where departmentId = 41")},
        {"a group of data cleared", FunCodeTable.optionset(),
         [] { return ClearDataGroup(QStringLiteral("tb_location")).refusal; },
         QStringLiteral("select count(*) from tb_location")},
        {"user deleted", FunCodeTable.user_delete(), [&] { return dal_user().Delete(stored.id).str_MsgBox; },
         QStringLiteral("select count(*) from tb_user")},
        {"data initialised", FunCodeTable.optionset(), [] { return InitialiseData().str_MsgBox; },
         QStringLiteral("select count(*) from tb_account_fun")},
    };
    for (const GuardedWrite& c : cases)
        ExpectRightCheckedInside(c);
}

// Desk A holds a user read before desk B disabled her and moved her to
// another department: A's save of any field is refused, and what B saved stays.
TEST_F(ShellRightsTest, AStaleUserSaveKeepsWhatTheOtherDeskSaved)
{
    m_user stored = user(QStringLiteral("lisi"));
    ASSERT_EQ(dal_user().Save(stored), QString());
    m_user read = dal_user().GetModel(stored.id);
    ASSERT_TRUE(read.isStart);

    other->exec(QStringLiteral("update tb_user set isStart=0, dictionaryId=1 where id=%1").arg(stored.id));
    read.usex = QStringLiteral("男");
    EXPECT_EQ(dal_user().Save(read), kRecordChangedText);
    EXPECT_EQ(
        scalar(
            QStringLiteral("select isStart || usex || dictionaryId from tb_user where id=%1").arg(stored.id))
            .toString(),
        QStringLiteral("0女1"));

    // Read again, the save goes through and raises the stamp.
    read = dal_user().GetModel(stored.id);
    read.usex = QStringLiteral("男");
    const int version = read.rowVersion;
    EXPECT_EQ(dal_user().Save(read), QString());
    EXPECT_EQ(read.rowVersion, version + 1);
    EXPECT_EQ(dal_user().GetModel(stored.id).rowVersion, version + 1);
}

// However another tool stored the enabled flag, the write check, the login's
// reading, the rights refresh and the tag lists read it alike: a number other
// than 0 is enabled, anything else is not.
TEST_F(ShellRightsTest, TheEnabledFlagIsReadAlikeEverywhere)
{
    exec(QStringLiteral("insert into tb_user_group_fun (funCode, departmentId) values ('%1', 1)")
             .arg(FunCodeTable.user_update()));
    m_user lisi = user(QStringLiteral("lisi"));
    ASSERT_EQ(dal_user().Save(lisi), QString());
    const struct {
        const char* stored;
        bool enabled;
    } cases[] = {{"1", true},  {"0", false},    {"0.5", true}, {"'abc'", false},
                 {"-1", true}, {"'1x'", false}, {"0.0", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        other->exec(QStringLiteral("update tb_user set isStart=%1 where id=1").arg(QLatin1String(c.stored)));
        EXPECT_EQ(MayWrite(FunCodeTable.user_update()), c.enabled);
        EXPECT_EQ(dal_user().GetModel(1).isStart, c.enabled);
        const bool refreshed = ReloadCurrentUser();
        EXPECT_EQ(refreshed, c.enabled);
        init_SysVar();
        EXPECT_EQ(SysVar.Sys_accountJoinId != QStringLiteral("0"), c.enabled)
            << SysVar.Sys_accountJoinId.toStdString();
        EXPECT_EQ(JoinIdNow(QStringLiteral("a")) != QStringLiteral("0"), c.enabled);
        m_user again = dal_user().GetModel(lisi.id);
        again.usex = again.usex == QStringLiteral("男") ? QStringLiteral("女") : QStringLiteral("男");
        EXPECT_EQ(dal_user().Save(again).isEmpty(), c.enabled);
        loginAs(1);
    }
}
