#include "BillControls.h"
#include "DateDriver.h"
#include "DayFixture.h"
#include "GridDriver.h"
#include "ScreenShots.h"

#include <QDateEdit>
#include <QMenu>
#include <QScreen>

namespace
{

// Pictures for a person to look at, taken of the whole screen the tests run
// on (an X display under xvfb-run at the size to be seen): the bill after
// 删除行 from the grid's menu and a scan, a date typed with its separators
// after a click on its year, and the price proposed for a 箱.
// WMS_SCREENSHOT_DIR names the folder; the test does nothing without it.
class BillMovesScreensTest : public DayTest
{
  protected:
    void SetUp() override
    {
        DayTest::SetUp();
        exec(QStringLiteral(
            "insert into tb_dictionary (id,utype,uname,isstart) values (5,'goodsType','饮料',1)"));
        exec(QStringLiteral("insert into tb_goods_head (id,goodsTypeId,goodsCode,goodsName,goodsDesc,pinyin) "
                            "values (1,5,'G001','可口可乐','330ml','KKKL'),(2,5,'G002','雪碧','500ml','XB'),"
                            "(9,5,'G009','美年达','500ml','MND'),(10,5,'G010','方便面','红烧','FBM')"));
        exec(QStringLiteral(
            "insert into tb_goods_detail (id,headId,isDefault,rowNo,goodsDetailCode,unit,packQty,"
            "weight,inPrice,salePrice) values (1,1,1,1,'6901','瓶',1,0.35,2.5,3.5),"
            "(2,2,1,1,'6903','瓶',1,0.5,2,3),(9,9,1,1,'6909','瓶',1,0.5,4,5),"
            "(10,10,1,1,'6910','袋',1,0.1,2.25,2.5),(11,10,0,2,'6911','箱',24,2.4,54,60),"
            "(12,10,0,3,'6912','盒',5,0.5,11.5,12.5)"));
        exec(QStringLiteral(
            "insert into tb_location (id,locationCode,uname,state) values (1,'A-01','一号',1)"));
        exec(QStringLiteral("insert into tb_location_fun (locationId,departmentId) values (1,1)"));
        exec(QStringLiteral("insert into tb_customer (id,utype,customerCode,uname,status) values "
                            "(7,3,'ct-2403-00001','华联超市',1)"));
        ASSERT_TRUE(start(QStringLiteral("admin"), QStringLiteral("740")));
        frame().setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        ui::activate(&frame());
    }
};

TEST_F(BillMovesScreensTest, Screenshots)
{
    const ScreenShots shots;
    if (!shots.wanted())
        GTEST_SKIP() << "WMS_SCREENSHOT_DIR not set";
    const auto shot = [&](const char* name) { EXPECT_TRUE(shots.take(name)); };
    menu("menu_rk");
    auto* in = window<frmImport>("frmImport");
    ASSERT_NE(in, nullptr);
    in->Import_Add(7, QStringLiteral("华联超市"));
    for (const char* code : {"6901", "6903", "6901", "6903"})
        enterGoods(in, QString::fromLatin1(code));
    FlexGrid* g = bill::vs_bill(in);
    ui::rightClickCell(g, 3, g->ColIndex(QStringLiteral("goodsName")));
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    QTest::mouseClick(popup, Qt::LeftButton, {},
                      popup->actionGeometry(ui::child<QAction>(in, "menu_deleteRow")).center());
    QApplication::processEvents();
    QApplication::setActiveWindow(nullptr);
    ui::type(QStringLiteral("6909"));
    ui::press(Qt::Key_Return);
    shot("bill-after-menu-delete-and-scan");

    bill::dt_createDate(in)->setDate(QDate(2026, 12, 12));
    ui::clickDatePart(bill::dt_createDate(in), 1);
    ui::type(QStringLiteral("2026-12-13"));
    shot("date-typed-with-separators");
    ui::press(Qt::Key_Tab);
    shot("date-typed-with-separators-taken");

    pickRowWith(QStringLiteral("箱"));
    enterGoods(in, QStringLiteral("G010"));
    shot("price-of-a-box");
}

// The clerk's most common move: line 2's 数量 clicked, 2 typed, Return,
// then a scan; the scan is line 4, line 2 holds 2 pieces.
TEST_F(BillMovesScreensTest, QuantityThenScan)
{
    const ScreenShots shots;
    if (!shots.wanted())
        GTEST_SKIP() << "WMS_SCREENSHOT_DIR not set";
    menu("menu_rk");
    auto* in = window<frmImport>("frmImport");
    ASSERT_NE(in, nullptr);
    in->Import_Add(7, QStringLiteral("华联超市"));
    for (const char* code : {"6901", "6903", "6910"})
        enterGoods(in, QString::fromLatin1(code));
    FlexGrid* g = bill::vs_bill(in);
    ui::clickCell(g, 2, g->ColIndex(QStringLiteral("qty")));
    ui::type(QStringLiteral("2"));
    ui::press(Qt::Key_Return);
    ui::type(QStringLiteral("6909"));
    ui::press(Qt::Key_Return);
    EXPECT_EQ(g->Rows(), 5);
    EXPECT_EQ(g->TextMatrix(2, g->ColIndex(QStringLiteral("qty"))), QStringLiteral("2"));
    EXPECT_TRUE(shots.take("bill-after-quantity-return-scan"));
}

} // namespace
