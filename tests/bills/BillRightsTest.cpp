// A bill save checks, inside its write, the right and the account tag the
// window checked: a right or tag taken from the clerk's department on another
// workstation after the window checked it lets nothing be written.
#include "BillRace.h"

#include "DataAccess.h"
#include "mod_public.h"

#include <functional>

namespace
{

class BillRightsTest : public BillRace
{
  protected:
    void SetUp() override
    {
        BillRace::SetUp();
        // A second account tag, held by the clerk's department as the first is.
        exec(QStringLiteral("insert into tb_dictionary (id, utype, uname, parentId, orderBy, isstart) values "
                            "(40, 'accountType', '分账', 0, 0, 1)"));
        exec(QStringLiteral("insert into tb_account_fun (accountId, departmentId) values (40, 1)"));
        loginAs(1);
    }
    QString takeRight(const QString& code) const
    {
        return QStringLiteral("delete from tb_user_group_fun where departmentId = 1 and funCode = '%1'")
            .arg(code);
    }
    static QString tagRefusal(const char* tag)
    {
        return QStringLiteral("本部门已没有账目标识[%1]的权限,请与系统管理联系!").arg(QString::fromUtf8(tag));
    }
    static QString takeTag(int accountId)
    {
        return QStringLiteral("delete from tb_account_fun where departmentId = 1 and accountId = %1")
            .arg(accountId);
    }
};

} // namespace

// Each right and tag a save needs, taken at the last moment before the save's
// write begins: the save is refused with the windows' text for a right they
// lack and the bill stays as stored; with the right and tags held it saves.
TEST_P(BillRightsTest, ASaveChecksRightAndTagInsideItsWrite)
{
    const struct {
        const char* what;
        bool stored;       // a re-save (Update_All) rather than a new bill (Add)
        int savedUnderTag; // the account tag the window saves
        std::function<QString(const BillSetup&)> takenAway;
        QString refusal; // a tag's refusal names the tag
    } cases[] = {
        {"new bill without the save right", false, 2,
         [&](const BillSetup& d) { return takeRight(d.rights.save); }, kForbiddenText},
        {"new bill under a tag taken away", false, 2, [](const BillSetup&) { return takeTag(2); },
         tagRefusal("默认账套")},
        {"re-save without the update right", true, 2,
         [&](const BillSetup& d) { return takeRight(d.rights.update); }, kForbiddenText},
        {"re-save of a bill whose tag was taken away", true, 40, [](const BillSetup&) { return takeTag(2); },
         tagRefusal("默认账套")},
        {"re-save moving the bill to a tag taken away", true, 40,
         [](const BillSetup&) { return takeTag(40); }, tagRefusal("分账")},
        {"re-save of a bill whose own tag was taken away", true, 2,
         [](const BillSetup&) { return takeTag(2); }, tagRefusal("默认账套")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        exec(QStringLiteral("delete from tb_user_group_fun where departmentId = 1"));
        exec(QStringLiteral("insert into tb_user_group_fun (funCode, departmentId) select funCode, 1 from "
                            "tb_sys_fun"));
        exec(QStringLiteral(
            "insert or ignore into tb_account_fun (accountId, departmentId) values (2, 1), (40, 1)"));
        BillHead stored = head(2);
        QList<BillLine> storedLines = oneLine();
        ASSERT_TRUE(store.Add(stored, storedLines).isResult);
        const int heads = count(dir().headTable);

        BillHead h = c.stored ? store.GetModel(stored.id) : head(2);
        h.accountId = c.savedUnderTag;
        h.remark = QStringLiteral("改过");
        QList<BillLine> ls = c.stored ? storedLines : oneLine();
        m_DBresult r;
        {
            WriteBeforeTransaction race(*other, {c.takenAway(dir())}, 1);
            r = c.stored ? store.Update_All(h, ls) : store.Add(h, ls);
            ASSERT_TRUE(race.wrote());
        }
        EXPECT_FALSE(r.isResult);
        EXPECT_EQ(r.str_MsgBox, c.refusal);
        EXPECT_EQ(count(dir().headTable), heads);
        EXPECT_EQ(count(dir().headTable, QStringLiteral("remark = '改过'")), 0);
        EXPECT_EQ(count(dir().headTable, QStringLiteral("id = %1 and accountId = 2").arg(stored.id)), 1);
    }

    // Held again, the same saves are written.
    exec(QStringLiteral(
        "insert or ignore into tb_account_fun (accountId, departmentId) values (2, 1), (40, 1)"));
    BillHead h = head(2);
    QList<BillLine> ls = oneLine();
    ASSERT_TRUE(store.Add(h, ls).isResult);
    BillHead again = store.GetModel(h.id);
    again.accountId = 40;
    EXPECT_TRUE(store.Update_All(again, ls).isResult);
    EXPECT_EQ(count(dir().headTable, QStringLiteral("id = %1 and accountId = 40").arg(h.id)), 1);
}

// The department is the one stored for the user when the write runs: a clerk
// moved to a department without the right, or disabled, cannot save, audit
// or delete with a window opened before.
TEST_P(BillRightsTest, AClerkMovedToAnotherDepartmentOrDisabledCannotWrite)
{
    exec(QStringLiteral("insert into tb_dictionary (id, utype, uname, parentId, orderBy, isstart) values "
                        "(41, 'department', '仓库', 0, 0, 1)"));
    const struct {
        const char* what;
        const char* change;
        const char* back;
    } cases[] = {
        {"moved", "update tb_user set dictionaryId = 41 where id = 1",
         "update tb_user set dictionaryId = 1 where id = 1"},
        {"disabled", "update tb_user set isStart = 0 where id = 1",
         "update tb_user set isStart = 1 where id = 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BillHead h = head(2);
        QList<BillLine> ls = oneLine();
        ASSERT_TRUE(store.Add(h, ls).isResult);
        BillHead seen = store.GetModel(h.id);
        other->exec(QString::fromUtf8(c.change));
        seen.remark = QStringLiteral("改过");
        EXPECT_EQ(store.Update_All(seen, ls).str_MsgBox, kForbiddenText);
        EXPECT_EQ(store.SetPass(h.id, true, QStringLiteral("admin"), QStringLiteral("2024-05-20"),
                                {-1, dir().rights.pass}),
                  BillStore::PassOutcome::Forbidden);
        EXPECT_EQ(store.Delete(h.id, {-1, dir().rights.remove}).str_MsgBox, kForbiddenText);
        BillHead fresh = head(2);
        QList<BillLine> freshLines = oneLine();
        EXPECT_EQ(store.Add(fresh, freshLines).str_MsgBox, kForbiddenText);
        EXPECT_EQ(count(dir().headTable, QStringLiteral("remark = '改过' or ispass = 1")), 0);
        EXPECT_EQ(count(dir().headTable, QStringLiteral("id = %1").arg(h.id)), 1);
        other->exec(QString::fromUtf8(c.back));
    }
}

// A line at a location the department no longer holds (taken at another desk
// after the window offered it) is refused naming the line and the location;
// nothing is written. Held again, the same lines are saved.
TEST_P(BillRightsTest, ALineAtALocationTheDepartmentLostIsRefusedNamingIt)
{
    exec(QStringLiteral("insert into tb_location (id, locationCode, uname) values (2, 'B', 'B区')"));
    exec(QStringLiteral("insert into tb_location_fun (locationId, departmentId) values (2, 1)"));
    BillHead stored = head(2);
    QList<BillLine> storedLines = oneLine();
    ASSERT_TRUE(store.Add(stored, storedLines).isResult);
    const QString lost = QStringLiteral("第2行:本部门已没有库位[B区]的权限,请与系统管理联系!");
    const QString take = QStringLiteral("delete from tb_location_fun where locationId = 2");
    for (const bool resave : {false, true}) {
        SCOPED_TRACE(resave ? "re-save" : "new bill");
        QList<BillLine> ls = resave ? storedLines : oneLine();
        BillLine second = oneLine().first();
        second.rowNo = 2;
        second.locationId = 2;
        ls.first().rowNo = 1;
        ls.append(second);
        BillHead h = resave ? store.GetModel(stored.id) : head(2);
        const int lines = count(dir().lineTable);
        const int atB = count(dir().lineTable, QStringLiteral("locationId = 2"));
        m_DBresult r;
        {
            WriteBeforeTransaction race(*other, {take}, 1);
            r = resave ? store.Update_All(h, ls) : store.Add(h, ls);
            ASSERT_TRUE(race.wrote());
        }
        EXPECT_FALSE(r.isResult);
        EXPECT_EQ(r.str_MsgBox, lost);
        EXPECT_EQ(count(dir().lineTable), lines);
        EXPECT_EQ(count(dir().lineTable, QStringLiteral("locationId = 2")), atB);

        exec(QStringLiteral("insert into tb_location_fun (locationId, departmentId) values (2, 1)"));
        r = resave ? store.Update_All(h, ls) : store.Add(h, ls);
        EXPECT_TRUE(r.isResult) << r.str_MsgBox.toStdString();
        EXPECT_EQ(count(dir().lineTable, QStringLiteral("locationId = 2")), resave ? 2 : 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Directions, BillRightsTest,
                         ::testing::Values(BillDirection::In, BillDirection::Out));
