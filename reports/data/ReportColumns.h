#pragma once

#include "BillDirection.h"

#include <QString>
#include <QStringList>

// What the report grids read from their work tables: the row of each report
// (field k lands in grid column k, after the row number) and the expressions
// a column sorts or a keyword searches by.
namespace ReportColumns
{

// The sign of the exact number a column of figures holds (dec_sign), for the
// zero filter: a balance of 1e-400 is not 0.
QString NumberSign(const QString& field);
// What a text column of figures orders by: the exact number it holds
// (rpt_num_key), whatever its length.
QString NumberKey(const QString& field);

// The rows of the bill list, the line detail and the goods sums of a direction.
QString BillListRow(BillDirection dir);
QString BillDetailRow(BillDirection dir);
QString GoodsSumRow(BillDirection dir);
// The rows of the goods ledger (stock report).
QString StockRow();

} // namespace ReportColumns
