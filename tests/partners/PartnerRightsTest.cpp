// A partner or location write checks, inside its transaction, the right its
// window checked: a right taken from the clerk's department on another
// workstation after the window checked it lets nothing be written.

#include "WriteRace.h"

#include "DataAccess.h"
#include "DbError.h"
#include "dal_customer.h"
#include "dal_location.h"
#include "m_funCode.h"

#include <functional>

namespace
{

class PartnerRightsTest : public RaceTest
{
  protected:
    void SetUp() override
    {
        RaceTest::SetUp();
        exec(QStringLiteral("insert into tb_dictionary (id,utype,uname) values (30,'customerType','批发')"));
        loginAs(1);
    }
    static m_location location(const QString& code)
    {
        m_location m;
        m.locationCode = code;
        m.uname = QStringLiteral("库位") + code;
        m.state = 1;
        return m;
    }
    static m_customer partner(const QString& name)
    {
        m_customer m;
        m.uname = name;
        m.status = 1;
        m.customType = 30;
        return m;
    }
    // A partner save as its window runs it: a refusal comes as DbError.
    static QString savePartner(m_customer m)
    {
        try {
            dal_customer().Save(m, false);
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
TEST_F(PartnerRightsTest, EachGuardedWriteChecksItsRightInsideItsTransaction)
{
    m_location storedLocation = location(QStringLiteral("A"));
    ASSERT_TRUE(dal_location().Save(storedLocation).isEmpty());
    m_customer storedPartner = partner(QStringLiteral("宏达商贸"));
    ASSERT_EQ(dal_customer().Save(storedPartner, false), dal_customer::SaveOutcome::Saved);

    const GuardedWrite cases[] = {
        {"new location", FunCodeTable.locationInfor_save(),
         [] {
             m_location m = location(QStringLiteral("B"));
             return dal_location().Save(m);
         },
         QStringLiteral("select count(*) from tb_location")},
        {"location saved again", FunCodeTable.locationInfor_update(),
         [&] {
             m_location m = dal_location().GetModel(storedLocation.id);
             m.uname = QStringLiteral("改过");
             return dal_location().Save(m);
         },
         QStringLiteral("select coalesce(uname, '') || rowVersion from tb_location where id = %1")
             .arg(storedLocation.id)},
        {"location deleted", FunCodeTable.locationInfor_delete(),
         [&] { return dal_location().Delete(storedLocation.id).str_MsgBox; },
         QStringLiteral("select count(*) from tb_location")},
        {"new partner", FunCodeTable.customer_save(),
         [] { return savePartner(partner(QStringLiteral("远东物流"))); },
         QStringLiteral("select count(*) from tb_customer")},
        {"partner saved again", FunCodeTable.customer_update(),
         [&] {
             m_customer m = dal_customer().GetModel(storedPartner.id);
             m.tel = QStringLiteral("9");
             return savePartner(m);
         },
         QStringLiteral("select coalesce(tel, '') || rowVersion from tb_customer where id = %1")
             .arg(storedPartner.id)},
        {"partner deleted", FunCodeTable.customer_delete(),
         [&] { return dal_customer().Delete(storedPartner.id).str_MsgBox; },
         QStringLiteral("select count(*) from tb_customer")},
    };
    for (const GuardedWrite& c : cases)
        ExpectRightCheckedInside(c);
}
