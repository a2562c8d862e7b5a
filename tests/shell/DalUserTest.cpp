/*
 * Checks dal_user against the test database DbTest provides, which starts with one user, admin,
 * with id 1. The tests save new and existing users, read them back by id and by name and password,
 * look up duplicate names, change only the password, and check that writes to a missing row fail.
 * New ids come from a sequence, so makeUser must be called in rising id order. For example, the
 * first new user is 2 and the next is 3.
 */
#include "TestEnv.h"

#include "DbError.h"
#include "ToMd5.h"
#include "dal_user.h"

namespace
{

class DalUserTest : public DbTest
{
  protected:
    // A new user saved as the user window saves one; its id comes from the
    // sequence, the next after those taken.
    m_user makeUser(qint64 id, const QString& name, bool enabled = true, int department = 1)
    {
        // Only the fields set here reach the record; id stays 0 until Save gives it the next
        // sequence number.
        m_user u;
        u.user = name;
        // The password typed here is not stored; a new record gets the initial password, as the
        // first test checks.
        u.pw = QStringLiteral("ignored");
        u.usex = QStringLiteral("女");
        u.isStart = enabled;
        u.dictionaryId = department;
        // Save returns an empty string on success and the message text on refusal, and writes the
        // new id back into u.
        EXPECT_EQ(dal.Save(u), QString());
        EXPECT_EQ(u.id, id);
        return u;
    }

    dal_user dal;
};

TEST_F(DalUserTest, NewUserGetsTheInitialPassword)
{
    makeUser(2, QStringLiteral("张三"), false);
    const m_user u = dal.GetModel(2);
    EXPECT_EQ(u.id, 2);
    EXPECT_EQ(u.user, QStringLiteral("张三"));
    // This is the initial password value stored for every new user, whatever u.pw held.
    EXPECT_EQ(u.pw, QStringLiteral("cf9246bb0d40eb4d"));
    EXPECT_EQ(u.usex, QStringLiteral("女"));
    EXPECT_FALSE(u.isStart);
    EXPECT_EQ(u.dictionaryId, 1);
    // The department name is looked up from dictionaryId 1; it is not a field of the saved record.
    EXPECT_EQ(u.department, QStringLiteral("系统管理"));
}

TEST_F(DalUserTest, MissingUserIsAnEmptyRecord)
{
    // No row has id 99, so GetModel returns a default-built record instead of failing; id 0 is how
    // callers tell.
    const m_user u = dal.GetModel(99);
    EXPECT_EQ(u.id, 0);
    EXPECT_TRUE(u.user.isEmpty());
    EXPECT_FALSE(u.isStart);
    EXPECT_EQ(u.dictionaryId, 0);
    EXPECT_EQ(dal.GetModelForPw(QStringLiteral("nobody"), QStringLiteral("740")).id, 0);
}

// Names are looked up as typed, whatever characters they hold, and without letter case.
TEST_F(DalUserTest, PasswordTestByNameAndForm)
{
    makeUser(2, QStringLiteral("O'Brien"));
    makeUser(3, QStringLiteral("100%"));
    makeUser(4, QStringLiteral("李四"), false);
    makeUser(5, QStringLiteral("@user|x"));
    // Each case gives the name and password passed to GetModelForPw and the id expected, where 0
    // means no match. Letter case of the name is ignored, but spaces are not trimmed from either
    // text. Quote and percent characters match only themselves, so "%" finds nothing although
    // "100%" exists.
    const struct {
        QString name;
        QString pw;
        int id;
    } cases[] = {
        {QStringLiteral("admin"), QStringLiteral("740"), 1},
        {QStringLiteral("ADMIN"), QStringLiteral("740"), 1},
        {QStringLiteral("admin"), QStringLiteral("741"), 0},
        {QStringLiteral("admin"), QStringLiteral(" 740"), 0},
        {QStringLiteral("admin "), QStringLiteral("740"), 0},
        {QStringLiteral("o'brien"), QStringLiteral("740"), 2},
        {QStringLiteral("100%"), QStringLiteral("740"), 3},
        {QStringLiteral("%"), QStringLiteral("740"), 0},
        {QStringLiteral("' or '1'='1"), QStringLiteral("740"), 0},
        {QStringLiteral("李四"), QStringLiteral("740"), 4}, // the enabled flag is the login's business
        {QStringLiteral("@user|x"), QStringLiteral("740"), 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dal.GetModelForPw(c.name, c.pw).id, c.id)
            << c.name.toStdString() << " / " << c.pw.toStdString();
}

TEST_F(DalUserTest, DuplicateNameCheckSkipsTheSameUser)
{
    makeUser(2, QStringLiteral("Tom's"));
    // The first argument is the id to skip, so a user's own name is no duplicate. An id of 0 skips
    // nobody, which is the check for a new user.
    EXPECT_EQ(dal.GetModelForUser(2, QStringLiteral("tom's")).id, 0);
    EXPECT_EQ(dal.GetModelForUser(0, QStringLiteral("TOM'S")).id, 2);
    EXPECT_EQ(dal.GetModelForUser(1, QStringLiteral("Admin")).id, 0);
    EXPECT_EQ(dal.GetModelForUser(2, QStringLiteral("Admin")).id, 1);
}

TEST_F(DalUserTest, UpdateKeepsThePasswordAndUpdatePwChangesOnlyIt)
{
    m_user u = makeUser(2, QStringLiteral("wang"));
    // Only id and pw matter to UpdatePw; the blank fields do not overwrite the stored name or
    // enabled flag.
    dal.UpdatePw(m_user{2, {}, QStringLiteral("新密码"), {}, false, 0, {}});
    m_user stored = dal.GetModel(2);
    EXPECT_EQ(stored.pw, GetMD5(QStringLiteral("新密码")));
    EXPECT_EQ(stored.user, QStringLiteral("wang"));
    EXPECT_TRUE(stored.isStart);

    u.user = QStringLiteral("Wang Wu");
    u.usex = QStringLiteral("男");
    u.isStart = false;
    u.dictionaryId = 0;
    u.pw = QStringLiteral("zzz");
    // Saving an existing user writes every field but the password, so "zzz" is dropped.
    ASSERT_EQ(dal.Save(u), QString());
    stored = dal.GetModel(2);
    EXPECT_EQ(stored.user, QStringLiteral("Wang Wu"));
    EXPECT_EQ(stored.usex, QStringLiteral("男"));
    EXPECT_FALSE(stored.isStart);
    EXPECT_EQ(stored.dictionaryId, 0);
    // dictionaryId 0 joins no department, so the name comes back empty.
    EXPECT_EQ(stored.department, QString());
    EXPECT_EQ(stored.pw, GetMD5(QStringLiteral("新密码")));
}

// A user removed meanwhile is not silently "saved" or "deleted".
TEST_F(DalUserTest, WritesToAMissingUserFail)
{
    m_user ghost;
    ghost.id = 42;
    ghost.user = QStringLiteral("ghost");
    // The three writes fail in three ways: Save returns the message, UpdatePw throws DbError, and
    // Delete reports through m_DBresult.
    EXPECT_EQ(dal.Save(ghost), QStringLiteral("当前记录不存在!"));
    EXPECT_THROW(dal.UpdatePw(ghost), DbError);
    const m_DBresult r = dal.Delete(42);
    EXPECT_FALSE(r.isResult);
    EXPECT_EQ(r.str_MsgBox, QStringLiteral("当前记录不存在!"));
    // Admin is still the only row, so the failed Save did not insert the ghost.
    EXPECT_EQ(count(QStringLiteral("tb_user")), 1);
}

TEST_F(DalUserTest, DeleteRemovesTheUser)
{
    makeUser(2, QStringLiteral("temp"));
    const m_DBresult r = dal.Delete(2);
    EXPECT_TRUE(r.isResult) << r.str_MsgBox.toStdString();
    EXPECT_EQ(dal.GetModel(2).id, 0);
    EXPECT_EQ(count(QStringLiteral("tb_user")), 1);
}

TEST_F(DalUserTest, AUserNameStoredElsewhereMeanwhileIsRefused)
{
    ASSERT_TRUE(dal.NameTakenText(0, QStringLiteral("李四")).isEmpty());
    // A second connection adds the name after NameTakenText found it free, so Save must check
    // again itself.
    OtherWorkstation other(appDir() + QStringLiteral("wms.db"));
    other.exec(QStringLiteral("insert into tb_user (id,user,pw,usex,isStart,dictionaryId) values "
                              "(30,'李四','x','男',1,1)"));

    m_user u;
    u.user = QStringLiteral("李四");
    u.usex = QStringLiteral("女");
    u.isStart = true;
    u.dictionaryId = 1;
    EXPECT_EQ(dal.Save(u), QStringLiteral("用户名[李四]重复!"));
    // A refused save leaves the id unset.
    EXPECT_EQ(u.id, 0);
    EXPECT_EQ(count(QStringLiteral("tb_user"), QStringLiteral("user='李四'")), 1);

    u.user = QStringLiteral("王五");
    EXPECT_TRUE(dal.Save(u).isEmpty());
    // The sequence continues after the highest id taken, 30, so the new user gets 31.
    EXPECT_EQ(u.id, 31);
    EXPECT_EQ(dal.GetModel(31).user, QStringLiteral("王五"));
}

} // namespace
