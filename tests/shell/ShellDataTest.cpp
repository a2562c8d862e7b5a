// The writes of the rights editors and of the data clearing, without their windows.

#include "TestEnv.h"

#include "DataClearing.h"
#include "DepartmentRights.h"
#include "dal_usergrp.h"

namespace
{

// Fixture on DbTest; the tests here call the data layer directly and read the results back with
// exec and count.
class ShellDataTest : public DbTest
{
  protected:
    // The group whose grants the editor obeys holds the group writes.
    void grantGroupWrites()
    {
        // One row per code for group 0; each test that writes a group calls this before its first
        // write, since a group write whose grant is missing from group 0 is refused (see the race
        // tests).
        for (const char* code : {"usergrp_save", "usergrp_update", "usergrp_delete", "usergrp_limited"})
            exec(QStringLiteral("INSERT INTO tb_sysuserfun (nodecode, usergrpid) VALUES ('%1', 0)")
                     .arg(QLatin1String(code)));
    }
};

TEST_F(ShellDataTest, UserGroupsAreStoredRenamedAndGrantedAsAWhole)
{
    grantGroupWrites();
    dal_usergrp groups;
    const int before = count(QStringLiteral("tb_Usergrp"));
    qint64 id = 0;
    // Id 0 asks for a new row: Save writes the new id back through the reference, so id turns
    // positive and names the row that IdOfName finds.
    ASSERT_TRUE(groups.Save(id, QStringLiteral("仓管"), QStringLiteral("一楼")).isResult);
    EXPECT_GT(id, 0);
    EXPECT_EQ(count(QStringLiteral("tb_Usergrp")), before + 1);
    EXPECT_EQ(dal_usergrp::IdOfName(QStringLiteral("仓管")), id);

    // The same id now names a stored row, so this call renames it in place: the row count stays
    // and an empty remark is accepted.
    ASSERT_TRUE(groups.Save(id, QStringLiteral("仓管组"), {}).isResult);
    EXPECT_EQ(count(QStringLiteral("tb_Usergrp"), QStringLiteral("uname='仓管组' and id=%1").arg(id)), 1);

    // An id 50 past the new one names no row: Save refuses with the record-missing text and leaves
    // the variable as it was instead of assigning an id.
    qint64 gone = id + 50;
    const m_DBresult missing = groups.Save(gone, QStringLiteral("x"), {});
    EXPECT_FALSE(missing.isResult);
    EXPECT_EQ(missing.str_MsgBox, QStringLiteral("当前记录不存在!"));
    EXPECT_EQ(gone, id + 50);

    // SaveGrants replaces the group's whole list: after {a, b} and then {c}, only the single row c
    // remains.
    ASSERT_TRUE(groups.SaveGrants(id, {QStringLiteral("a"), QStringLiteral("b")}).isResult);
    ASSERT_TRUE(groups.SaveGrants(id, {QStringLiteral("c")}).isResult);
    EXPECT_EQ(count(QStringLiteral("tb_sysuserfun"), QStringLiteral("usergrpid=%1").arg(id)), 1);
    EXPECT_EQ(count(QStringLiteral("tb_sysuserfun"), QStringLiteral("usergrpid=%1 and nodecode='c'").arg(id)),
              1);
}

TEST_F(ShellDataTest, ADepartmentsRightsOfOneKindAreReplacedTogether)
{
    // Department 7 holds locations 3 and 4 and one function right; department 8 holds location 3.
    // The save below must touch only department 7's location rows.
    exec(QStringLiteral("insert into tb_location_fun (locationId,departmentId) values (3,7),(4,7),(3,8)"));
    exec(QStringLiteral("insert into tb_user_group_fun (funCode,departmentId) values ('import_save',7)"));

    // Saving the locationType kind for 7 with {5} turns 3 and 4 into one row, 5; department 8's
    // row and 7's funType row stay.
    ASSERT_TRUE(DepartmentRights::Save(QStringLiteral("locationType"), 7, {}, {QVariant(5)}).isResult);
    EXPECT_EQ(count(QStringLiteral("tb_location_fun"), QStringLiteral("departmentId=7")), 1);
    EXPECT_EQ(count(QStringLiteral("tb_location_fun"), QStringLiteral("departmentId=7 and locationId=5")), 1);
    EXPECT_EQ(count(QStringLiteral("tb_location_fun"), QStringLiteral("departmentId=8")), 1);
    EXPECT_EQ(count(QStringLiteral("tb_user_group_fun"), QStringLiteral("departmentId=7")), 1);

    // A failed write leaves what was held.
    exec(QStringLiteral("create trigger no_second before insert on tb_location_fun when new.locationId=9 "
                        "begin select raise(abort,'refused'); end"));
    // The trigger refuses location 9, which comes after 6; the expectations below need the delete
    // and both inserts undone together, leaving 5 alone.
    EXPECT_FALSE(
        DepartmentRights::Save(QStringLiteral("locationType"), 7, {}, {QVariant(6), QVariant(9)}).isResult);
    EXPECT_EQ(count(QStringLiteral("tb_location_fun"), QStringLiteral("departmentId=7 and locationId=5")), 1);
    EXPECT_EQ(count(QStringLiteral("tb_location_fun"), QStringLiteral("departmentId=7")), 1);
}

TEST_F(ShellDataTest, ADataGroupIsEmptiedOnlyWhenNoBillUsesIt)
{
    exec(QStringLiteral("insert into tb_customer (id,customerCode,uname) values (1,'c1','甲')"));
    exec(QStringLiteral("insert into tb_ck_head (id,billNo,customerId) values (1,'ck-1',1)"));

    // A refusal is not an error: ok stays true, cleared stays false, refusal carries the text
    // naming the table that uses the customer, and the row stays.
    ClearOutcome refused = ClearDataGroup(QStringLiteral("tb_customer"));
    EXPECT_TRUE(refused.ok);
    EXPECT_FALSE(refused.cleared);
    EXPECT_EQ(refused.refusal, QStringLiteral("往来单位信息已经在出库表建账,不允许清空!"));
    EXPECT_EQ(count(QStringLiteral("tb_customer")), 1);

    // Once the tb_export group has been cleared, nothing uses customer 1 any more, so the same
    // call now clears it.
    EXPECT_TRUE(ClearDataGroup(QStringLiteral("tb_export")).cleared);
    const ClearOutcome cleared = ClearDataGroup(QStringLiteral("tb_customer"));
    EXPECT_TRUE(cleared.cleared);
    EXPECT_EQ(count(QStringLiteral("tb_customer")), 0);

    // A name such as bills clears nothing itself: ok, not cleared, and an empty refusal.
    const ClearOutcome node = ClearDataGroup(QStringLiteral("bills"));
    EXPECT_TRUE(node.ok);
    EXPECT_FALSE(node.cleared);
    EXPECT_TRUE(node.refusal.isEmpty());
}

} // namespace
