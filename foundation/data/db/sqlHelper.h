#pragma once

// The database layer's declarations every layer may see. The statement
// runners, which run statements and transactions or hand out the connection,
// are declared in the runners folder beside this one (runners/Runners.h),
// which only the data libraries find: windows go through the data classes.

#include "DbError.h"
#include "KeyValue.h"
#include "RecordSet.h"
#include "RefCheckResult.h"
#include "m_DBresult.h"
#include "m_condition.h"
#include "m_recordSet.h"

#include <QString>
#include <functional>

// The database layer's parts: the program folder and its settings, the
// shared connection, statements and transactions, conditions and lookups,
// and paging.
#include "AppFolder.h"
#include "Conditions.h"
#include "Connection.h"
#include "Paging.h"
#include "Statements.h"

// The runners, where the includer's include path finds them.
#if __has_include("Runners.h")
#include "Runners.h"
#endif
