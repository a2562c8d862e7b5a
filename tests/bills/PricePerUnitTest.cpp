/*
 * Checks that a new bill line proposes the price of the unit on that line, for both the inbound
 * and the outbound bill window. SetUp stores one goods item with three units and their prices, one
 * location for department 1 and partner 7, then logs in as user 1. The test first saves one bill
 * for partner 7 at a typed price, then opens a new bill for each entry way and each unit and
 * compares the line's unit, price and total with a table. A goods picker is answered by a handler
 * queued on DialogRunner before the action that opens it, so pickUnit must run first.
 */
#include "BillControls.h"
#include "TestEnv.h"

#include "DialogRunner.h"
#include "FlexGrid.h"
#include "MsgBox.h"
#include "UiDriver.h"
#include "frmBill.h"
#include "frm_select.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

namespace
{

// 方便面 in three packing units under the one goods code G010: 袋 (1),
// 箱 (24) and 盒 (5). The partner's last bill holds one unit at a price of
// its own; a new line proposes the price of its own unit, the last one where
// the partner had that unit, else the unit's catalogue price.
class PricePerUnitTest : public DbTest, public ::testing::WithParamInterface<BillDirection>
{
  protected:
    void SetUp() override
    {
        DbTest::SetUp();
        exec(QStringLiteral(
            "insert into tb_dictionary (id,utype,uname,isstart) values (5,'goodsType','食品',1)"));
        exec(QStringLiteral("insert into tb_goods_head (id,goodsTypeId,goodsCode,goodsName,goodsDesc,pinyin) "
                            "values (10,5,'G010','方便面','红烧','FBM')"));
        exec(QStringLiteral(
            "insert into tb_goods_detail (id,headId,isDefault,rowNo,goodsDetailCode,unit,packQty,"
            "weight,inPrice,salePrice) values (10,10,1,1,'6910','袋',1,0.1,2.25,2.5),"
            "(11,10,0,2,'6911','箱',24,2.4,54,60),(12,10,0,3,'6912','盒',5,0.5,11.5,12.5)"));
        exec(QStringLiteral(
            "insert into tb_location (id,locationCode,uname,state) values (1,'A-01','一号',1)"));
        exec(QStringLiteral("insert into tb_location_fun (locationId,departmentId) values (1,1)"));
        exec(QStringLiteral("insert into tb_customer (id,utype,customerCode,uname,status) values "
                            "(7,3,'ct-2403-00001','华联超市',1)"));
        loginAs(1);
    }
    bool outbound() const { return GetParam() == BillDirection::Out; }

    frmBill* newBill()
    {
        // Outbound bills use frmExport and inbound bills use frmImport; partner 7 is the customer
        // inserted in SetUp.
        frmBill* w = outbound() ? static_cast<frmBill*>(new frmExport) : static_cast<frmBill*>(new frmImport);
        w->show();
        ui::activate(w);
        w->NewBillFor(7, QStringLiteral("华联超市"));
        return w;
    }
    static void typeCode(frmBill* w, const QString& code)
    {
        ui::focusOn(bill::txt_GoodsCode(w));
        ui::type(code);
        ui::press(Qt::Key_Return);
    }
    // Answers the goods picker with the row of the unit.
    static void pickUnit(const QString& unit)
    {
        // The handler scans every non-fixed row and every column and takes the first cell equal to
        // the unit text. It selects that row and clicks the select button, returning the dialog's
        // result. If no cell matches, the test fails and the dialog is rejected.
        DialogRunner::QueueHandler([unit](QDialog* d) {
            auto* p = qobject_cast<frm_select*>(d);
            EXPECT_NE(p, nullptr);
            if (!p)
                return int(QDialog::Rejected);
            FlexGrid* g = p->vgInput;
            for (int r = g->FixedRows(); r < g->Rows(); ++r)
                for (int c = 0; c < g->Cols(); ++c)
                    if (g->TextMatrix(r, c) == unit) {
                        g->setRow(r);
                        QTest::mouseClick(p->B_SelectInput, Qt::LeftButton);
                        return p->result();
                    }
            ADD_FAILURE() << "no row of " << unit.toStdString();
            return int(QDialog::Rejected);
        });
    }
};

TEST_P(PricePerUnitTest, TheProposedPriceIsThePriceOfTheUnitOnTheLine)
{
    // Outbound lines show salePrice and inbound lines show inPrice, the same split as the
    // catalogue columns in tb_goods_detail.
    const QString priceCol = outbound() ? QStringLiteral("salePrice") : QStringLiteral("inPrice");
    // The partner's last bill: inbound a 盒 at 11.0, outbound a 袋 at 2.0.
    const QString lastPrice = outbound() ? QStringLiteral("2.0") : QStringLiteral("11.0");
    {
        frmBill* w = newBill();
        ui::focusOn(bill::txt_GoodsCode(w));
        ui::press(Qt::Key_F5);
        ui::type(lastPrice);
        // Entered by the goods code, which covers every unit of the item.
        pickUnit(outbound() ? QStringLiteral("袋") : QStringLiteral("盒"));
        typeCode(w, QStringLiteral("G010"));
        ASSERT_EQ(w->lineIds(1).goodsId, 10);
        // Queued before the save, so the message box the save raises is answered Yes.
        answer(MsgAnswer::Yes);
        ui::clickToolbar(w, "save");
        ASSERT_EQ(MsgBox::LastText(), QStringLiteral("保存成功!"));
        delete w;
    }
    const auto catalogue = [&](const char* in, const char* out) {
        return QString::fromLatin1(outbound() ? out : in);
    };
    // Worked cases: inbound 盒 gets 11.0 from the earlier bill, while inbound 袋 falls back to the
    // catalogue inPrice 2.25. Outbound 袋 gets 2.0, and outbound 盒 gets 12.5. 箱 never appeared on
    // the earlier bill, so it gets 54.0 inbound and 60.0 outbound.
    const struct {
        const char* unit;
        QString price;
    } units[] = {
        {"袋", outbound() ? lastPrice : catalogue("2.25", "2.5")},
        {"箱", catalogue("54.0", "60.0")},
        {"盒", outbound() ? catalogue("11.5", "12.5") : lastPrice},
    };
    const struct {
        const char* name;
        std::function<void(frmBill*, const QString& unit, const QString& barcode)> enter;
    } ways[] = {
        {"the goods code, then the unit picked",
         [&](frmBill* w, const QString& unit, const QString&) {
             pickUnit(unit);
             typeCode(w, QStringLiteral("G010"));
         }},
        {"the unit's barcode",
         [&](frmBill* w, const QString&, const QString& barcode) { typeCode(w, barcode); }},
        {"the picker",
         [&](frmBill* w, const QString& unit, const QString&) {
             pickUnit(unit);
             QTest::mouseClick(bill::btn_searchGoods(w), Qt::LeftButton);
             // Runs pending events so the line the picker fills is in the grid before the checks
             // read it.
             QApplication::processEvents();
         }},
    };
    for (const auto& way : ways) {
        for (int u = 0; u < 3; ++u) {
            const QString unit = QString::fromUtf8(units[u].unit);
            SCOPED_TRACE(std::string(way.name) + " " + units[u].unit);
            frmBill* w = newBill();
            // The barcode is 691 followed by the index: 0 gives 6910 (袋), 1 gives 6911 (箱), 2
            // gives 6912 (盒). So the order of units[] must follow the goodsDetailCode values set
            // in SetUp.
            way.enter(w, unit, QStringLiteral("691%1").arg(u));
            // No picker handler may be left over, since it would answer a dialog in the next case.
            EXPECT_EQ(DialogRunner::PendingHandlers(), 0);
            FlexGrid* g = bill::vs_bill(w);
            ASSERT_EQ(w->lineIds(1).goodsId, 10);
            EXPECT_EQ(g->TextMatrix(1, QStringLiteral("unit")), unit);
            EXPECT_EQ(g->TextMatrix(1, priceCol), units[u].price);
            // Expecting the total to equal the price means the new line counts a quantity of 1.
            EXPECT_EQ(g->TextMatrix(1, QStringLiteral("totalAmount")), units[u].price);
            // Clears this case's messages so that they cannot satisfy the next case's checks.
            MsgBox::ClearShown();
            delete w;
        }
    }
}

// Runs every test once per direction, named Inbound and Outbound.
INSTANTIATE_TEST_SUITE_P(BothDirections, PricePerUnitTest,
                         ::testing::Values(BillDirection::In, BillDirection::Out), [](const auto& info) {
                             return std::string(info.param == BillDirection::In ? "Inbound" : "Outbound");
                         });

} // namespace
