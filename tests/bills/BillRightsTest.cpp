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
                                BillSeen{seen.rowVersion}),
                  BillStore::PassOutcome::Forbidden);
        EXPECT_EQ(store.Delete(h.id, BillSeen{seen.rowVersion}).str_MsgBox, kForbiddenText);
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

// A location or account tag deleted at another desk, its grants with it (as
// the maintenance windows delete them), is refused as gone, in the words a
// save gives for a row deleted since, not as one the department lost.
TEST_P(BillRightsTest, ALocationOrTagDeletedWithItsGrantsIsRefusedAsGone)
{
    const struct {
        const char* what;
        QStringList otherDesk;
        QString refusal;
    } deletes[] = {
        {"location",
         {QStringLiteral("delete from tb_location where id = 2"),
          QStringLiteral("delete from tb_location_fun where locationId = 2")},
         QStringLiteral("第2行:") + dir().window.locationDeleted},
        {"account tag",
         {QStringLiteral("delete from tb_dictionary where id = 40"),
          QStringLiteral("delete from tb_account_fun where accountId = 40")},
         BillStore::kAccountMissingText},
    };
    for (const bool resave : {false, true}) {
        for (const auto& d : deletes) {
            SCOPED_TRACE(std::string(resave ? "re-save, " : "new bill, ") + d.what);
            exec(QStringLiteral("insert or ignore into tb_location (id, locationCode, uname) values (2, 'B', "
                                "'B区')"));
            exec(QStringLiteral("insert or ignore into tb_dictionary (id, utype, uname, parentId, orderBy, "
                                "isstart) values (40, 'accountType', '分账', 0, 0, 1)"));
            exec(QStringLiteral("delete from tb_location_fun where locationId = 2"));
            exec(QStringLiteral("insert into tb_location_fun (locationId, departmentId) values (2, 1)"));
            exec(QStringLiteral(
                "insert or ignore into tb_account_fun (accountId, departmentId) values (40, 1)"));
            BillHead h = head(2);
            QList<BillLine> ls = oneLine();
            if (resave) {
                ASSERT_TRUE(store.Add(h, ls).isResult);
                h = store.GetModel(h.id);
            }
            h.accountId = 40;
            BillLine atB = oneLine().first();
            ls.first().rowNo = 1;
            atB.rowNo = 2;
            atB.locationId = 2;
            ls.append(atB);
            const int heads = count(dir().headTable);
            const int lines = count(dir().lineTable);
            m_DBresult r;
            {
                WriteBeforeTransaction race(*other, d.otherDesk, 1);
                r = resave ? store.Update_All(h, ls) : store.Add(h, ls);
                ASSERT_TRUE(race.wrote());
            }
            EXPECT_EQ(r.str_MsgBox, d.refusal);
            EXPECT_EQ(count(dir().headTable), heads);
            EXPECT_EQ(count(dir().lineTable), lines);
            EXPECT_EQ(count(dir().headTable, QStringLiteral("accountId = 40")), 0);
        }
    }
}

// Every write of a stored bill (a save, an audit, an un-audit, a delete)
// asks inside its write what a save asks: the act's own right, the user
// enabled, the bill's account tag and the locations of its lines held by the
// department, and the bill unchanged since the clerk read it. The other desk
// takes one of them at the last moment: the act is refused in the words the
// windows show and the bill stays as stored; held again, the same act goes
// through.
TEST_P(BillRightsTest, EveryActOnAStoredBillIsRefusedForWhatItNoLongerHolds)
{
    exec(QStringLiteral("insert into tb_location (id, locationCode, uname) values (2, 'B', 'B区')"));
    const QString lostB = QStringLiteral("第2行:本部门已没有库位[B区]的权限,请与系统管理联系!");
    enum class Act { Save, Audit, Unaudit, Delete };
    const struct {
        const char* what;
        Act act;
        QString BillSetup::Rights::*right;
        QString changed; // the refusal of a bill saved elsewhere since
    } acts[] = {
        {"save", Act::Save, &BillSetup::Rights::update, kRecordChangedText},
        {"audit", Act::Audit, &BillSetup::Rights::pass, BillStore::kChangedText},
        {"un-audit", Act::Unaudit, &BillSetup::Rights::nopass, BillStore::kChangedText},
        {"delete", Act::Delete, &BillSetup::Rights::remove, BillStore::kChangedText},
    };
    for (const auto& a : acts) {
        const QString right = dir().rights.*a.right;
        const struct {
            const char* what;
            QString otherDesk;
            QString refusal; // empty: the act's own changed text
        } takes[] = {
            {"saved elsewhere",
             QStringLiteral("update %1 set remark = 'elsewhere', rowVersion = rowVersion + 1")
                 .arg(dir().headTable),
             {}},
            {"right taken", takeRight(right), kForbiddenText},
            {"user disabled", QStringLiteral("update tb_user set isStart = 0 where id = 1"), kForbiddenText},
            {"tag taken", takeTag(2), tagRefusal("默认账套")},
            {"location taken", QStringLiteral("delete from tb_location_fun where locationId = 2"), lostB},
        };
        for (const auto& t : takes) {
            SCOPED_TRACE(std::string(a.what) + ", " + t.what);
            // Everything held: every right, tag 2, both locations, the user enabled.
            exec(QStringLiteral("delete from tb_user_group_fun where departmentId = 1"));
            exec(QStringLiteral(
                "insert into tb_user_group_fun (funCode, departmentId) select funCode, 1 from tb_sys_fun"));
            exec(QStringLiteral(
                "insert or ignore into tb_account_fun (accountId, departmentId) values (2, 1)"));
            exec(QStringLiteral("delete from tb_location_fun where locationId = 2"));
            exec(QStringLiteral("insert into tb_location_fun (locationId, departmentId) values (2, 1)"));
            exec(QStringLiteral("update tb_user set isStart = 1 where id = 1"));
            // A bill of two lines, the second at B区, audited for an un-audit.
            BillHead h = head(2);
            QList<BillLine> ls = oneLine();
            BillLine atB = ls.first();
            ls.first().rowNo = 1;
            atB.rowNo = 2;
            atB.locationId = 2;
            ls.append(atB);
            ASSERT_TRUE(store.Add(h, ls).isResult);
            const int ispass = a.act == Act::Unaudit ? 1 : 0;
            exec(QStringLiteral("update %1 set ispass = %2 where id = %3")
                     .arg(dir().headTable)
                     .arg(ispass)
                     .arg(h.id));
            const auto act = [&](const BillHead& seen) {
                switch (a.act) {
                case Act::Save: {
                    BillHead changed = seen;
                    changed.remark = QStringLiteral("改过");
                    QList<BillLine> lines = ls;
                    return store.Update_All(changed, lines).str_MsgBox;
                }
                case Act::Audit:
                case Act::Unaudit: {
                    const BillStore::PassOutcome done =
                        store.SetPass(seen.id, a.act == Act::Audit, QStringLiteral("clerk"),
                                      QStringLiteral("2024-05-20 08:00:00"), BillSeen{seen.rowVersion});
                    return done == BillStore::PassOutcome::Done ? QString() : store.Refusal(done);
                }
                case Act::Delete:
                    return store.Delete(seen.id, BillSeen{seen.rowVersion}).str_MsgBox;
                }
                return QStringLiteral("no act");
            };
            const QString asStored =
                QStringLiteral("id = %1 and ispass = %2 and remark <> '改过' and updateLastUser <> 'clerk'")
                    .arg(h.id)
                    .arg(ispass);

            const BillHead seen = store.GetModel(h.id);
            QString refusal;
            {
                WriteBeforeTransaction race(*other, {t.otherDesk}, 1);
                refusal = act(seen);
                ASSERT_TRUE(race.wrote());
            }
            EXPECT_EQ(refusal, t.refusal.isEmpty() ? a.changed : t.refusal);
            EXPECT_EQ(count(dir().headTable, asStored), 1);
            EXPECT_EQ(count(dir().lineTable, QStringLiteral("headId = %1").arg(h.id)), 2);

            // Held again (the bill as it is now), the act goes through.
            other->exec(QStringLiteral("update tb_user set isStart = 1 where id = 1"));
            other->exec(QStringLiteral(
                "insert or ignore into tb_account_fun (accountId, departmentId) values (2, 1)"));
            other->exec(
                QStringLiteral("insert into tb_user_group_fun (funCode, departmentId) values ('%1', 1)")
                    .arg(right));
            other->exec(
                QStringLiteral("insert into tb_location_fun (locationId, departmentId) values (2, 1)"));
            EXPECT_EQ(act(store.GetModel(h.id)), QString());
            EXPECT_EQ(count(dir().headTable, asStored), 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Directions, BillRightsTest,
                         ::testing::Values(BillDirection::In, BillDirection::Out));
