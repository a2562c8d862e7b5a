// A price another tool stored (the catalogue's, or the partner's last) is
// proposed as the price a line keeps of it, so the save takes what the bill
// window proposed; the bill, the stored row, the line detail, its workbook and
// the print data read that one price. A price no line can keep is refused at
// the proposal, naming the packing unit; a typed price is judged as typed.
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

// The catalogue's prices as another tool wrote them (REAL expressions), and
// the price a line keeps of each, as the grid shows it.
struct StoredPrice {
    const char* barcode;
    const char* stored;
    const char* proposed;
};
const StoredPrice kPrices[] = {
    {"6901", "0.1 + 0.2", "0.3"},
    {"6902", "1234567.8901234567", "1234567.890123"},
    // The REAL nearest 98765432109876.54 reads 98765432109876.55.
    {"6903", "98765432109876.54", "98765432109876.6"},
};

class ProposedPriceTest : public DbTest, public ::testing::WithParamInterface<BillDirection>
{
  protected:
    void SetUp() override
    {
        DbTest::SetUp();
        exec(QStringLiteral(
            "insert into tb_dictionary (id,utype,uname,isstart) values (5,'goodsType','饮料',1)"));
        exec(QStringLiteral("insert into tb_goods_head (id,goodsTypeId,goodsCode,goodsName,goodsDesc,pinyin) "
                            "values (1,5,'G001','可口可乐','330ml','KKKL')"));
        const char* units[] = {"瓶", "箱", "件"};
        int row = 0;
        for (const StoredPrice& p : kPrices) {
            ++row;
            exec(QStringLiteral("insert into tb_goods_detail (id,headId,isDefault,rowNo,goodsDetailCode,unit,"
                                "packQty,weight,inPrice,salePrice) values (%1,1,%2,%1,'%3','%4',1,0,%5,%5)")
                     .arg(row)
                     .arg(row == 1 ? 1 : 0)
                     .arg(QLatin1String(p.barcode), QString::fromUtf8(units[row - 1]),
                          QLatin1String(p.stored)));
        }
        // A price no line keeps: a whole part of 21 digits.
        exec(QStringLiteral("insert into tb_goods_detail (id,headId,isDefault,rowNo,goodsDetailCode,unit,"
                            "packQty,weight,inPrice,salePrice) values (4,1,0,4,'6904','托',1,0,1e20,1e20)"));
        exec(QStringLiteral(
            "insert into tb_location (id,locationCode,uname,state) values (1,'A-01','一号',1)"));
        exec(QStringLiteral("insert into tb_location_fun (locationId,departmentId) values (1,1)"));
        exec(QStringLiteral("insert into tb_customer (id,utype,customerCode,uname,status) values "
                            "(7,2,'ct-2403-00001','华联超市',1)"));
        loginAs(1);
    }
    const BillSetup& setup() const { return BillSetup::Of(GetParam()); }

    std::unique_ptr<frmBill> newBill()
    {
        return bill::openNewBill(GetParam(), 7, QStringLiteral("华联超市"));
    }
    QStringList gridPrices(frmBill* w) const
    {
        FlexGrid* grid = bill::vs_bill(w);
        QStringList out;
        for (int r = 1; r < grid->Rows(); ++r) {
            if (!grid->TextMatrix(r, grid->ColIndex(QStringLiteral("goodsName"))).isEmpty())
                out << grid->TextMatrix(r, grid->ColIndex(setup().priceCol));
        }
        return out;
    }
    // The bill's lines from every stored code, each proposed a price, saved.
    void enterAndSave(frmBill* w)
    {
        for (const StoredPrice& p : kPrices)
            bill::enterGoods(w, QString::fromLatin1(p.barcode), QStringLiteral("1"));
        EXPECT_EQ(gridPrices(w), proposed());
        answer(MsgAnswer::Yes);
        ui::clickToolbar(w, "save");
        EXPECT_EQ(MsgBox::LastText(), QStringLiteral("保存成功!"));
    }
    static QStringList proposed()
    {
        QStringList out;
        for (const StoredPrice& p : kPrices)
            out << QString::fromLatin1(p.proposed);
        return out;
    }
    QStringList printed(qint64 head)
    {
        BillStore store(setup());
        QStringList out;
        const QDomElement lines =
            store.GetDetailRowNode({m_condition(SearchKey::HeadId, LinkOp::Eq, head)}, setup().printTemplate);
        for (QDomElement row = lines.firstChildElement(); !row.isNull(); row = row.nextSiblingElement())
            out << row.firstChildElement(setup().priceCol).text();
        return out;
    }
};

TEST_P(ProposedPriceTest, AStoredPriceIsProposedAsALineKeepsItOnEveryRoad)
{
    ASSERT_TRUE(installPrintTemplates());
    // The catalogue's prices.
    {
        const std::unique_ptr<frmBill> w = newBill();
        enterAndSave(w.get());
    }
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(typeof(%1) || ':' || %1, '|') from "
                                    "(select %1 from %2 order by id)")
                         .arg(setup().priceCol, setup().lineTable))
                  .toString(),
              QStringLiteral("real:0.3|real:1234567.890123|real:98765432109876.6"));
    EXPECT_EQ(printed(1), proposed());

    // Another tool writes the catalogue's prices onto the partner's lines:
    // the next bill proposes the last prices as a line keeps them.
    exec(QStringLiteral("update %1 set %2 = (select d.inPrice from tb_goods_detail d where "
                        "d.goodsDetailCode = %1.goodsDetailCode)")
             .arg(setup().lineTable, setup().priceCol));
    ASSERT_EQ(scalar(QStringLiteral("select %1 = 0.1 + 0.2 from %2 where goodsDetailCode = '6901'")
                         .arg(setup().priceCol, setup().lineTable))
                  .toInt(),
              1);
    {
        const std::unique_ptr<frmBill> w = newBill();
        enterAndSave(w.get());
    }
    EXPECT_EQ(printed(2), proposed());

    // The line detail shows every line's price as a line keeps it, the
    // stored leftovers too, and its workbook keeps the column numbers.
    dal_rpt_Report detail(BillDetailSetup, GetParam());
    ASSERT_TRUE(detail.insert_temp({}).isResult);
    const QString select =
        QStringLiteral("select %1 from %2 order by id").arg(setup().priceCol, detail.setup().workTable);
    const RecordSetPtr rs = ExecuteSql(select);
    ASSERT_EQ(rs->RecordCount(), 6);
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(rs->text(r, setup().priceCol), proposed().at(r % 3)) << r;
    // The workbook: each price a number cell of the line's price. (A price of
    // more than 11 whole digits is a text cell by the workbook's own rule,
    // which the last catalogue price has; it is left out here.)
    const std::unique_ptr<RowReader> reader =
        OpenRowReader(QStringLiteral("select %1 from %2 where goodsDetailCode <> '6903' order by id")
                          .arg(setup().priceCol, detail.setup().workTable));
    const QString path = appDir() + QStringLiteral("detail.xlsx");
    ASSERT_TRUE(WriteExcelWorkbook(path, ExportRowsOf(*reader), QStringLiteral("明细"), {setup().priceCol})
                    .isEmpty());
    const XlsxSheet sheet = ReadXlsxSheet(path);
    for (int r = 0; r < 4; ++r) {
        const QString ref = QStringLiteral("A%1").arg(3 + r);
        EXPECT_TRUE(sheet.numbers.contains(ref)) << ref.toStdString();
        EXPECT_EQ(Decimal::FromText(QStringView(sheet.cells.value(ref))),
                  Decimal::FromText(QStringView(proposed().at(r % 2))))
            << ref.toStdString() << " " << sheet.cells.value(ref).toStdString();
    }
}

// A stored price no line can keep is refused at the proposal, naming the
// goods item and its unit; the code stays for the clerk, who may type a
// price (a typed price is judged as typed: NumberBoxTest).
TEST_P(ProposedPriceTest, APriceNoLineKeepsIsRefusedBeforeTheLine)
{
    const std::unique_ptr<frmBill> w = newBill();
    const QString price = setup().reports.priceWord;
    bill::enterGoods(w.get(), QStringLiteral("6904"), QStringLiteral("1"));
    EXPECT_EQ(MsgBox::LastText(), QStringLiteral("货品[可口可乐]单位[托]:") + price +
                                      QStringLiteral("数值过大,整数部分最多15位!"));
    EXPECT_TRUE(gridPrices(w.get()).isEmpty());
    EXPECT_EQ(bill::txt_GoodsCode(w.get())->text(), QStringLiteral("6904"));
    EXPECT_EQ(bill::txt_GoodsCode(w.get())->selectedText(), QStringLiteral("6904"));

    // A typed price wins over the stored one.
    const std::unique_ptr<frmBill> typed = newBill();
    bill::enterGoods(typed.get(), QStringLiteral("6904"), QStringLiteral("1"), QStringLiteral("2.5"));
    EXPECT_EQ(gridPrices(typed.get()), QStringList{QStringLiteral("2.5")});
}

INSTANTIATE_TEST_SUITE_P(BothDirections, ProposedPriceTest,
                         ::testing::Values(BillDirection::In, BillDirection::Out), [](const auto& info) {
                             return std::string(info.param == BillDirection::In ? "Inbound" : "Outbound");
                         });

} // namespace
