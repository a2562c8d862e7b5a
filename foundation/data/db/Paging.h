#pragma once

#include "KeyValue.h"
#include "m_recordSet.h"

#include <QString>

// ---- result sets and paging ----

// One page of a query: which page, how it is ordered, and the number of rows
// of the whole. A search counts its rows once; the pages after it pass the
// count back so the whole is not counted again.
struct PageRequest {
    int pageIndex = 1;  // from 1; brought into 1..pages (0 when there are no rows)
    int pageSize = 20;  // below 1 counts as 1
    QString orderField; // a column or an expression; empty: the tie-break key
    bool isDesc = false;
    // The key that makes the order total, for a query without a unique "id"
    // column (a grouped or joined query): its columns, separated by ",".
    // Empty: "id" (or SysVar.acc_OrderBy).
    QString tieBreak;
    int recordCount = -1; // the rows of the whole; below 0: counted and written back
};
