// Two workstations on one database file: staff join a user group while it is
// being deleted. The delete checks for staff inside its own write, so the
// group and its grants stay, and the window names the refusal as it names the
// one it finds before asking.

#include "TestEnv.h"
#include "WriteRace.h"

#include "DataAccess.h"
#include "UserGroupRights.h"
#include "dal_usergrp.h"
#include "frm_funlimited.h"

#include <QLineEdit>
#include <functional>
#include <memory>

namespace
{

// The text Delete is handed to report when staff refer to group 5; the window is expected to show
// the same text.
const QString kInUse = QStringLiteral("用户组名[仓管]已经在[用户表]引用建帐,不能删除!");

// Builds on RaceTest, whose other is the second workstation's connection to the same file and
// writes between a check and the write it guards.
class UserGroupRaceTest : public RaceTest
{
  protected:
    // Resets the database to group 5 with one grant, no staff, and group 0 holding the four
    // group-write codes; each round and case calls it so that one outcome cannot carry into the
    // next.
    void resetGroup()
    {
        exec(QStringLiteral("DELETE FROM tb_Staff"));
        exec(QStringLiteral("DELETE FROM tb_Usergrp"));
        // Deleting before inserting keeps exactly one 'sys' row for group 5 however often this
        // runs; the count of 1 checked after a refused delete depends on it.
        exec(QStringLiteral("DELETE FROM tb_sysuserfun WHERE usergrpid=5"));
        exec(QStringLiteral("INSERT INTO tb_Usergrp (id, uname, uremark) VALUES (5, '仓管', '')"));
        exec(QStringLiteral("INSERT INTO tb_sysuserfun (nodecode, usergrpid) VALUES ('sys', 5)"));
        // Same for group 0: without the delete, each reset would add another copy of each code.
        exec(QStringLiteral("DELETE FROM tb_sysuserfun WHERE usergrpid=0"));
        for (const char* code : {"usergrp_save", "usergrp_update", "usergrp_delete", "usergrp_limited"})
            exec(QStringLiteral("INSERT INTO tb_sysuserfun (nodecode, usergrpid) VALUES ('%1', 0)")
                     .arg(QLatin1String(code)));
    }
    // The other desk's write: staff 7 joins group 5.
    const QStringList staffJoins{QStringLiteral("INSERT INTO tb_Staff (id, ugrpid) VALUES (7, 5)")};
};

TEST_F(UserGroupRaceTest, StaffJoiningDuringTheDeleteKeepTheGroupAndItsGrants)
{
    // nth is handed to WriteBeforeTransaction and moves the join to a different point in each
    // round; wrote() then tells whether it happened during this Delete call, and a round where it
    // did not must see a full delete.
    for (int nth = 1; nth <= kRaceTransactions; ++nth) {
        SCOPED_TRACE("before write " + std::to_string(nth));
        resetGroup();
        m_DBresult result;
        bool came = false;
        {
            // The block limits the hook to the Delete call; wrote() is read before the hook goes
            // out of scope.
            WriteBeforeTransaction between(*other, staffJoins, nth);
            result = dal_usergrp().Delete(5, kInUse);
            came = between.wrote();
        }
        // The join came in, so Delete must have seen the staff row inside its write: refused with
        // kInUse and an int_Count of 1, with both the group and its grant kept.
        if (came) {
            EXPECT_FALSE(result.isResult);
            EXPECT_EQ(result.str_MsgBox, kInUse);
            EXPECT_EQ(result.int_Count, 1);
            EXPECT_EQ(count(QStringLiteral("tb_Usergrp"), QStringLiteral("id=5")), 1);
            EXPECT_EQ(count(QStringLiteral("tb_sysuserfun"), QStringLiteral("usergrpid=5")), 1);
        } else {
            // Nothing blocked the delete, so the group and its grant both go; on failure the
            // message is printed.
            EXPECT_TRUE(result.isResult) << result.str_MsgBox.toStdString();
            EXPECT_EQ(count(QStringLiteral("tb_Usergrp"), QStringLiteral("id=5")), 0);
            EXPECT_EQ(count(QStringLiteral("tb_sysuserfun"), QStringLiteral("usergrpid=5")), 0);
        }
    }
}

TEST_F(UserGroupRaceTest, TheWindowNamesARefusalThatCameAfterItsQuestion)
{
    for (const char* code : {"usergrp_delete", "usergrp_save"})
        exec(QStringLiteral("INSERT INTO tb_sysuserfun (nodecode, usergrpid) VALUES ('%1', 0)")
                 .arg(QString::fromLatin1(code)));
    resetGroup();
    // WA_DeleteOnClose is turned off because the unique_ptr owns the window; a close would
    // otherwise delete it a second time.
    auto window = std::make_unique<frm_funlimited>();
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->show();
    // Fills the id and name as a chosen group would, since the toolbar's delete acts on these
    // fields.
    window->findChild<QLineEdit*>(QStringLiteral("txt_id"))->setText(QStringLiteral("5"));
    window->findChild<QLineEdit*>(QStringLiteral("txt_name"))->setText(QStringLiteral("仓管"));

    // No staff when the window looks, so it asks; staff join before the write.
    WriteBeforeTransaction between(*other, staffJoins, 1);
    // Answers Yes to the question the window asks because it saw no staff; the join is written
    // only after that, before Delete's first transaction.
    answer(MsgAnswer::Yes);
    window->Toolbar_ButtonClick(QStringLiteral("del_usergrp"));
    ASSERT_TRUE(between.wrote());
    ASSERT_FALSE(MsgBox::Shown().isEmpty());
    // The refusal found inside the write is shown with the text, Information icon and title used
    // for one found before asking; the group, its grant and txt_id all stay.
    EXPECT_EQ(MsgBox::Shown().last().text, kInUse);
    EXPECT_EQ(MsgBox::Shown().last().icon, MsgIcon::Information);
    EXPECT_EQ(MsgBox::Shown().last().title, QStringLiteral("权限设置"));
    EXPECT_EQ(count(QStringLiteral("tb_Usergrp"), QStringLiteral("id=5")), 1);
    EXPECT_EQ(count(QStringLiteral("tb_sysuserfun"), QStringLiteral("usergrpid=5")), 1);
    EXPECT_EQ(window->findChild<QLineEdit*>(QStringLiteral("txt_id"))->text(), QStringLiteral("5"));
}

} // namespace

// Each group write checks its grant inside its transaction: a grant taken at
// another desk after the editor's toolbar checked it lets nothing be written.
TEST_F(UserGroupRaceTest, EachGroupWriteChecksItsGrantInsideItsTransaction)
{
    // Without a LimitedUser text in the message table, the refusal falls back to kForbiddenText;
    // each write must return whichever applies.
    const QString limited = GetMessageBox(QStringLiteral("LimitedUser"));
    const QString refusal = limited.isEmpty() ? kForbiddenText : limited;
    // Each case gives the grant code the write needs, the write itself, and a query whose value
    // must not change when the write is refused and must change when it succeeds.
    const struct {
        const char* code;
        std::function<m_DBresult()> write;
        QString unchanged;
    } cases[] = {
        {"usergrp_save",
         [] {
             // Id 0 makes a new group, so the count rises; id 5 below renames the existing group,
             // so the names change.
             qint64 id = 0;
             return dal_usergrp().Save(id, QStringLiteral("新组"), {});
         },
         QStringLiteral("select count(*) from tb_Usergrp")},
        {"usergrp_update",
         [] {
             qint64 id = 5;
             return dal_usergrp().Save(id, QStringLiteral("改名"), {});
         },
         QStringLiteral("select group_concat(uname) from tb_Usergrp")},
        {"usergrp_limited", [] { return dal_usergrp().SaveGrants(5, {QStringLiteral("x")}); },
         QStringLiteral("select group_concat(nodecode) from tb_sysuserfun where usergrpid=5")},
        {"usergrp_delete", [] { return dal_usergrp().Delete(5, kInUse); },
         QStringLiteral("select count(*) from tb_Usergrp")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        resetGroup();
        // Read before the race so the refusal can be shown to leave the database as it was.
        const QVariant before = scalar(c.unchanged);
        {
            // The other desk drops group 0's grant for this code just before the write's first
            // transaction, after any check made outside it.
            WriteBeforeTransaction race(
                *other,
                {QStringLiteral("DELETE FROM tb_sysuserfun WHERE usergrpid=0 AND nodecode='%1'")
                     .arg(QLatin1String(c.code))},
                1);
            const m_DBresult r = c.write();
            EXPECT_FALSE(r.isResult);
            EXPECT_EQ(r.str_MsgBox, refusal);
            ASSERT_TRUE(race.wrote());
        }
        EXPECT_EQ(scalar(c.unchanged), before);
        // The reset restores the grant; the same write then succeeds and changes the watched
        // value, so the refusal came from the missing grant alone.
        resetGroup();
        EXPECT_TRUE(c.write().isResult);
        EXPECT_NE(scalar(c.unchanged), before);
    }
}
