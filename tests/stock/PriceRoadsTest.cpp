// One price on every road: a price typed with 4 decimals, and the same price
// proposed to the next bill as the partner's last one, read alike in the
// bill window, the line detail, its workbook and the bill's print data; a
// catalogue price of 4 decimals is proposed whole as well.
#include "BillControls.h"
#include "TestEnv.h"
#include "XlsxSheet.h"

#include "BillStore.h"
#include "ExcelExport.h"
#include "FlexGrid.h"
#include "MsgBox.h"
#include "ReportSetup.h"
#include "RowReader.h"
#include "UiDriver.h"
#include "dal_rpt_Report.h"
#include "frmBill.h"
#include "sqlHelper.h"

#include <QDomElement>
#include <memory>

namespace
{

// The fixture seeds one goods item with two units and one partner, then runs each test once per
// bill direction. The units are a bottle with pack 1 and a box of 12, and the box's catalogue
// prices are 68.0625. The partner is customer 7, and there is one location tied to department 1.
class PriceRoadsTest : public DbTest, public ::testing::WithParamInterface<BillDirection>
{
  protected:
    void SetUp() override
    {
        // The base setup runs before the inserts, which go through exec against the database it
        // prepares.
        DbTest::SetUp();
        exec(QStringLiteral(
            "insert into tb_dictionary (id,utype,uname,isstart) values (5,'goodsType','饮料',1)"));
        exec(QStringLiteral("insert into tb_goods_head (id,goodsTypeId,goodsCode,goodsName,goodsDesc,pinyin) "
                            "values (1,5,'G001','可口可乐','330ml','KKKL')"));
        // The box's catalogue prices hold 4 decimals.
        exec(QStringLiteral(
            "insert into tb_goods_detail (id,headId,isDefault,rowNo,goodsDetailCode,unit,packQty,"
            "weight,inPrice,salePrice) values (1,1,1,1,'6901','瓶',1,0.35,2.5,3.5),"
            "(2,1,0,2,'6902','箱',12,4.2,68.0625,68.0625)"));
        exec(QStringLiteral(
            "insert into tb_location (id,locationCode,uname,state) values (1,'A-01','一号',1)"));
        exec(QStringLiteral("insert into tb_location_fun (locationId,departmentId) values (1,1)"));
        exec(QStringLiteral("insert into tb_customer (id,utype,customerCode,uname,status) values "
                            "(7,2,'ct-2403-00001','华联超市',1)"));
        loginAs(1);
    }
    // Every column name, line table and print template used below comes from this per-direction
    // setup, so one test body checks both inbound and outbound bills.
    const BillSetup& setup() const { return BillSetup::Of(GetParam()); }

    std::unique_ptr<frmBill> newBill()
    {
        // Each bill opens for customer 7, the partner inserted in SetUp, so the second bill can
        // find the first bill's prices as that partner's last ones.
        return bill::openNewBill(GetParam(), 7, QStringLiteral("华联超市"));
    }
    QString gridPrice(frmBill* w, int row) const
    {
        // The price column is found by its name from the setup, so the check does not rest on
        // where the grid places it.
        return bill::vs_bill(w)->TextMatrix(row, bill::vs_bill(w)->ColIndex(setup().priceCol));
    }
    static QString gridAmount(frmBill* w, int row)
    {
        // The amount column is looked up as totalAmount in both directions.
        return bill::vs_bill(w)->TextMatrix(row, bill::vs_bill(w)->ColIndex(QStringLiteral("totalAmount")));
    }
};

TEST_P(PriceRoadsTest, APriceReadsTheSameInTheBillTheDetailItsWorkbookAndThePrint)
{
    // The first bill: a typed price of 4 decimals, and the box at its catalogue price.
    {
        const std::unique_ptr<frmBill> w = newBill();
        // Worked: 2 × 2200.3333 = 4400.6666, shown as 4400.667 in the grid, while the typed price
        // keeps its four decimals.
        bill::enterGoods(w.get(), QStringLiteral("6901"), QStringLiteral("2"), QStringLiteral("2200.3333"));
        bill::enterGoods(w.get(), QStringLiteral("6902"), QStringLiteral("1"));
        EXPECT_EQ(gridPrice(w.get(), 1), QStringLiteral("2200.3333"));
        EXPECT_EQ(gridAmount(w.get(), 1), QStringLiteral("4400.667"));
        EXPECT_EQ(gridPrice(w.get(), 2), QStringLiteral("68.0625"));
        // 1 × 68.0625 = 68.0625, shown as 68.063; the catalogue price itself is proposed
        // unrounded.
        EXPECT_EQ(gridAmount(w.get(), 2), QStringLiteral("68.063"));
        // The answer is queued before the click, so any question the save raises is answered Yes
        // and the save reaches its success message.
        answer(MsgAnswer::Yes);
        ui::clickToolbar(w.get(), "save");
        ASSERT_EQ(MsgBox::LastText(), QStringLiteral("保存成功!"));
    }
    // The next bill of the partner proposes both prices as the last ones, whole.
    {
        const std::unique_ptr<frmBill> w = newBill();
        // No price is typed here, so the prices checked below are the ones the bill proposes.
        bill::enterGoods(w.get(), QStringLiteral("6901"), QStringLiteral("2"));
        bill::enterGoods(w.get(), QStringLiteral("6902"), QStringLiteral("1"));
        EXPECT_EQ(gridPrice(w.get(), 1), QStringLiteral("2200.3333"));
        EXPECT_EQ(gridAmount(w.get(), 1), QStringLiteral("4400.667"));
        EXPECT_EQ(gridPrice(w.get(), 2), QStringLiteral("68.0625"));
        answer(MsgAnswer::Yes);
        ui::clickToolbar(w.get(), "save");
        ASSERT_EQ(MsgBox::LastText(), QStringLiteral("保存成功!"));
    }
    const QStringList prices = {"2200.3333", "68.0625", "2200.3333", "68.0625"};
    const QStringList amounts = {"4400.667", "68.063", "4400.667", "68.063"};
    // The four stored lines come in id order, two per bill, and each must hold the whole price.
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(%1, '|') from (select %1 from %2 order by id)")
                         .arg(setup().priceCol, setup().lineTable))
                  .toString(),
              prices.join(QLatin1Char('|')));

    // The line detail beside its amounts.
    dal_rpt_Report detail(BillDetailSetup, GetParam());
    // insert_temp fills the detail's work table, which the select below reads for both the checks
    // and the workbook.
    ASSERT_TRUE(detail.insert_temp({}).isResult);
    const QString select = QStringLiteral("select %1, totalAmount from %2 order by id")
                               .arg(setup().priceCol, detail.setup().workTable);
    const RecordSetPtr rs = ExecuteSql(select);
    ASSERT_EQ(rs->RecordCount(), 4);
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(rs->text(r, setup().priceCol), prices.at(r)) << r;
        EXPECT_EQ(rs->text(r, QStringLiteral("totalAmount")), amounts.at(r)) << r;
    }

    // Its workbook: each number cell holds the stored price.
    {
        const std::unique_ptr<RowReader> reader = OpenRowReader(select);
        const QString path = appDir() + QStringLiteral("detail.xlsx");
        ASSERT_TRUE(WriteExcelWorkbook(path, ExportRowsOf(*reader), QStringLiteral("明细"),
                                       {setup().priceCol, QStringLiteral("totalAmount")})
                        .isEmpty());
        const XlsxSheet sheet = ReadXlsxSheet(path);
        for (int r = 0; r < 4; ++r) {
            // The data rows begin at row 3 of column A, and the price is the first exported
            // column.
            const QString ref = QStringLiteral("A%1").arg(3 + r);
            // Cells are compared as decimals, not text, so 2200.3333 matches however the workbook
            // writes the number.
            EXPECT_EQ(Decimal::FromText(QStringView(sheet.cells.value(ref))),
                      Decimal::FromText(QStringView(prices.at(r))))
                << ref.toStdString() << " " << sheet.cells.value(ref).toStdString();
        }
    }

    // The bills' print data.
    ASSERT_TRUE(installPrintTemplates());
    BillStore store(setup());
    QStringList printed;
    // Heads 1 and 2 are the two saved bills. Their line elements are read in document order,
    // giving the same sequence as the prices list.
    for (const qint64 head : {1, 2}) {
        const QDomElement lines =
            store.GetDetailRowNode({m_condition(SearchKey::HeadId, LinkOp::Eq, head)}, setup().printTemplate);
        for (QDomElement row = lines.firstChildElement(); !row.isNull(); row = row.nextSiblingElement())
            printed << row.firstChildElement(setup().priceCol).text();
    }
    EXPECT_EQ(printed, prices);
}

INSTANTIATE_TEST_SUITE_P(BothDirections, PriceRoadsTest,
                         ::testing::Values(BillDirection::In, BillDirection::Out), [](const auto& info) {
                             // The direction names the instances Inbound and Outbound, so a
                             // failure shows which direction broke.
                             return std::string(info.param == BillDirection::In ? "Inbound" : "Outbound");
                         });

} // namespace
