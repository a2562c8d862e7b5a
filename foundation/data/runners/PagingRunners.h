#pragma once

// Result sets with their counts, orders and pages.

#ifdef WMS_WINDOW_LAYER
#error "A window library does not reach the statement runners"
#endif

#include "KeyValue.h"
#include "Paging.h"
#include "m_recordSet.h"

#include <QString>

namespace dbrun
{

// Runs a query with the row count of countSql (normally the same query, or
// the unpaged one of a page). A text that is not a query is not run: the
// answer is then empty.
m_recordSet GetRecordSetInfo(const QString& sql, const QString& countSql, const ParamMap& params = {});
// The number of rows sql yields (COUNT(*) over it); 0 for a text that is not a query.
int GetRecordCount(const QString& sql, const ParamMap& params = {});
// " order by column dir, key dir": the tie-break key is one column or several
// separated by ","; the columns of the key that are the order field itself
// are left out. An empty key breaks ties by "id" (SysVar.acc_OrderBy) in the
// same direction; empty when orderField is empty. orderField is a column, or
// a column of numbers kept as text read as numbers ("CAST(totalQty AS
// REAL)"); anything else throws DbError.
QString GetOrderBySql(const QString& orderField, bool isDesc, const QString& tieBreak);

// SQL that delivers the page of sql that page asks for; page.pageIndex and,
// when it was not known, page.recordCount are written back. params are those
// of sql; run the answer with them.
QString GetPageSql(const QString& sql, PageRequest& page, const ParamMap& params = {});
// SQL that delivers page pageIndex (from 1) of sql with pageSize rows, ordered
// by orderField and then by id, counting the whole. pageIndex is brought into
// 1..pages and written back (0 when there are no rows); a page size below 1
// counts as 1. params are those of sql; run the answer with them.
QString GetPageSql(const QString& sql, int& pageIndex, int pageSize, const QString& orderField, bool isDesc,
                   const ParamMap& params = {});

} // namespace dbrun

using namespace dbrun;
