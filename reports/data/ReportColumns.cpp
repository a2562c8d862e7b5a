/*
 * Builds the SQL texts the report grids run on their work tables: select lists with a fixed column
 * order after a leading constant 0, and wrappers around dec_sign, rpt_num_key and rpt_num_rest for
 * filtering and sorting. BillSetup and StockSums supply the partner and sum columns for each
 * direction.
 */
#include "ReportColumns.h"

#include "BillSetup.h"
#include "PerGoodsSums.h"
#include "ReportFunctions.h"
#include "StockSums.h"

namespace ReportColumns
{

QString NumberSign(const QString& field)
{
    return QStringLiteral("dec_sign(%1)").arg(field);
}

QString NumberKey(const QString& field)
{
    return QStringLiteral("rpt_num_key(%1)").arg(field);
}

QString NumberKeys(const QString& field)
{
    // Two expressions separated by ';': first the integer key, then the text key, which is Null
    // when the integer alone orders the value.
    return QStringLiteral("rpt_num_key(%1, %2);rpt_num_rest(%1, %2)").arg(field).arg(kFigureKeyPlaces);
}

QString BillListRow(BillDirection dir)
{
    return QStringLiteral("select 0,id,passName,accountName,billNo,ubillNo,utype,%1,totalItemRow,totalAmount,"
                          "remark,creator,createTime,rowVersion ")
        .arg(BillSetup::Of(dir).partnerNameCol);
}

QString BillDetailRow(BillDirection dir)
{
    // When the direction has a sale price, salePrice comes before qty, so every later column moves
    // one place right.
    return QStringLiteral(
               "select 0,id,passName,headId,accountName,billNo,ubillNo,utype,%1,goodsTypeName,"
               "goodsCode,goodsDetailCode,goodsName,goodsDesc,unit,packQty,weight,inPrice,%2qty,"
               "totalAmount,totalQty,totalDefaultQty,totalWeight,locationCode,lotNo,remark,creator,"
               "createTime,rowVersion ")
        .arg(BillSetup::Of(dir).partnerNameCol,
             BillSetup::Of(dir).hasSalePrice ? QStringLiteral("salePrice,") : QString());
}

QString GoodsSumRow(BillDirection dir)
{
    const StockSums::SumColumns sums = StockSums::SumColumns::Of(BillSetup::Of(dir));
    return QStringLiteral("select 0,id,status,goodsTypeName,goodsCode,goodsName,goodsDesc,upqty,downqty,unit,"
                          "%1,%2,%3 ")
        .arg(sums.qty, sums.weight, sums.defaultQty);
}

QString StockRow()
{
    using StockSums::SumColumns;
    const SumColumns in = SumColumns::Of(BillSetup::Of(BillDirection::In));
    const SumColumns out = SumColumns::Of(BillSetup::Of(BillDirection::Out));
    const SumColumns balance = SumColumns::Balance();
    // Nine sum columns grouped by measure: in, out and balance of qty, then of weight, then of
    // default qty. The trailing space lets a clause follow directly.
    return QStringLiteral(
               "select 0,id,status,goodsTypeName,goodsCode,goodsName,goodsDesc,upqty,downqty,unit,") +
           QStringList{in.qty,         out.qty,       balance.qty,    in.weight,         out.weight,
                       balance.weight, in.defaultQty, out.defaultQty, balance.defaultQty}
               .join(QLatin1Char(',')) +
           QStringLiteral(" ");
}

} // namespace ReportColumns
