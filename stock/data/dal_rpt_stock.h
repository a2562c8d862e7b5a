#pragma once

#include "Decimal.h"
#include "RecordSet.h"
#include "dal_rpt_Report.h"
#include "m_DBresult.h"
#include "m_PageInfor.h"
#include "m_condition.h"
#include "m_recordSet.h"

#include <QString>
#include <QStringList>
#include <optional>

// The stock balance of every goods item, computed from the lines of audited
// inbound and outbound bills of a list of account tags ("3,7,0"), one row per
// default packing unit of a goods item: the report data class of the stock
// report. A search takes the balances of that moment into memory (the goods
// items with counted lines only, each line read once) and keeps the keys of
// its rows in memory, sorted there; its pages, re-orders, export and print
// show the kept rows' goods items as stored when they are read, with the
// balances of the search. A header click sorts the kept rows in memory on
// their columns read in one scan. What is written out (the keys, for the
// export and the print) goes into TEMP tables of the program's connection,
// so two copies of the program on one database never see or empty each
// other's rows.
//
// Stored forms: the six sums are texts "#0.0##" (pieces, default units) and
// "#0.0#" (weights), a sum over no line or one that rounds to zero is "0";
// the three balances are the plain differences of the exact sums (of the
// default units: of the pieces, divided), rounded once to 3 (pieces, default
// units) or 2 (weights) places ("90", "9.75", "-0.5", "0"), one that is not 0
// never "0" (BalanceText). A default unit holding 0 pieces gives 0 default
// units.
class dal_rpt_stock : public dal_rpt_Report
{
  public:
    dal_rpt_stock();

    // The 21 columns of the report's rows.
    static const QStringList& Columns();
    // The 17 columns of the Excel export, in the export's own order.
    static const QStringList& ExportColumns();
    // What a column sorts by: the totals, kept as text, sort as the exact
    // numbers they spell (ReportColumns::NumberKey). Throws DbError for a
    // field that is no column of the rows.
    static QString OrderExpression(const QString& field);
    // Its list conditions name the goods type's name, a keyword in code,
    // name, pinyin initials, description and goods type, and the pieces
    // balance (GoodsListFields).

    // Takes the balances, then lists (dal_rpt_Report::GetListForCondition):
    // the count of the rows the conditions keep and the page objM_PageInfor
    // points at.
    using dal_rpt_Report::GetListForCondition;
    m_recordSet GetListForCondition(const m_conditions& ilstPara, const QString& JoinAccountTypeId,
                                    m_PageInfor& objM_PageInfor, ReportRows rows = ReportRows::Full);
    // The live balance in pieces of one goods item (what totalBlanceQty of a
    // search would show now): audited lines of the account list only, the
    // difference of each direction's exact sum rounded once (BalanceOf); none
    // when the goods item has no default packing unit (it would have no
    // row). Reads the bills.
    std::optional<Decimal> GetLiveStock(const QString& str_JoinAccountTypeId, qint64 int_goodsId);
};

// The stock report's rows and how they are chosen, kept and sorted.
ReportSetup StockSetup();
