#include "DayFixture.h"

#include "BillDirection.h"
#include "Clock.h"
#include "frm_customer.h"

namespace
{

// Past what a 32-bit int holds: an id cut on its way to the bill window shows.
constexpr qint64 kPartnerId = 3000000001;
constexpr qint64 kBillIds[] = {3000000002, 3000000003}; // inbound, outbound

// A partner of both kinds and a stored bill of each direction with such ids;
// the program started and logged in as admin.
class BillWindowCallsTest : public DayTest
{
  protected:
    void SetUp() override
    {
        DayTest::SetUp();
        Clock::SetFixed(QDateTime(QDate(2024, 5, 20), QTime(10, 0, 0)));
        // The fresh file's account tag 2 (the admin's) and bill types 3 and 4.
        exec(QStringLiteral(
            "insert into tb_dictionary (id,utype,uname,isstart) values (20,'customerType','批发',1)"));
        exec(QStringLiteral("insert into tb_customer (id,utype,customType,customerCode,uname,status) values "
                            "(%1,2,20,'ct-2405-00001','远方商行',1)")
                 .arg(kPartnerId));
        for (const BillDirection d : kBillDirections) {
            const BillDirectionFacts& f = BillDirectionFacts::Of(d);
            exec(QStringLiteral("insert into %1 (id,accountId,billNo,utypeId,%2,%3,ispass,creator,createTime,"
                                "userId) values (%4,2,'%5-2405-00001',%6,%7,'远方商行',0,'admin',"
                                "'2024-05-02',1)")
                     .arg(f.headTable, f.partnerIdCol, f.partnerNameCol)
                     .arg(kBillIds[int(d)])
                     .arg(f.numberKind)
                     .arg(d == BillDirection::In ? 3 : 4)
                     .arg(kPartnerId));
        }
        ASSERT_TRUE(start(QStringLiteral("admin"), QStringLiteral("740")));
    }
    static QString boxText(QWidget* w, const QString& name)
    {
        auto* box = w->findChild<QLineEdit*>(name);
        return box ? box->text() : QStringLiteral("<no box %1>").arg(name);
    }
};

// The partner list's pop-up menu starts a bill for the partner in the bill
// window of each direction, and a bill list's row shows its bill there: both
// reach the window registered under the direction's name, with the whole ids.
TEST_F(BillWindowCallsTest, PartnerMenuAndBillListReachTheBillWindowsWithWholeIds)
{
    const struct {
        BillDirection direction;
        const char* partnerEntry;
        const char* listEntry;
        const char* list;
    } cases[] = {
        {BillDirection::In, "menu_import_Add", "menu_rk_bill", "frm_rpt_rkHead"},
        {BillDirection::Out, "menu_export_Add", "menu_ck_bill", "frm_rpt_ckHead"},
    };
    for (const auto& c : cases) {
        const BillDirectionFacts& f = BillDirectionFacts::Of(c.direction);
        SCOPED_TRACE(f.billWindow.toStdString());
        const QString partnerIdBox = QStringLiteral("txt_%1Id").arg(f.partnerKind);
        const QString billNo = f.numberKind + QStringLiteral("-2405-00001");

        menu("menu_MyCustomer");
        auto* partners = window<frm_customer>("frm_customer");
        ASSERT_NE(partners, nullptr);
        ASSERT_TRUE(ui::clickRow(partners->list(), QStringLiteral("远方商行"), partners->dgCol_name));
        ASSERT_TRUE(partners->prepareListMenu());
        auto* start = ui::child<QAction>(partners, c.partnerEntry);
        ASSERT_TRUE(start->isEnabled());
        start->trigger();
        QApplication::processEvents();
        QWidget* bill = WindowRegistry::instance(f.billWindow);
        ASSERT_NE(bill, nullptr);
        EXPECT_EQ(boxText(bill, partnerIdBox), QString::number(kPartnerId));
        EXPECT_EQ(boxText(bill, QStringLiteral("txt_%1Name").arg(f.partnerKind)), QStringLiteral("远方商行"));
        EXPECT_TRUE(boxText(bill, QStringLiteral("txt_billNo")).isEmpty());

        menu(c.listEntry);
        auto* list = window<ReportFrame>(c.list);
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(ui::clickRow(list->grid(), billNo, column(list, QStringLiteral("billNo"))))
            << reportRows(list).join(QLatin1Char('\n')).toStdString();
        ui::child<QAction>(list, "menu_BrowseBill")->trigger();
        QApplication::processEvents();
        EXPECT_EQ(WindowRegistry::instance(f.billWindow), bill);
        EXPECT_EQ(boxText(bill, QStringLiteral("txt_id")), QString::number(kBillIds[int(c.direction)]));
        EXPECT_EQ(boxText(bill, QStringLiteral("txt_billNo")), billNo);
        EXPECT_EQ(boxText(bill, partnerIdBox), QString::number(kPartnerId));
    }
    EXPECT_EQ(faults(), QStringList());
}

} // namespace
