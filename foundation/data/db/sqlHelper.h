#pragma once

// The declarations behind "#ifndef WMS_WINDOW_LAYER" run statements and
// transactions or hand out the connection: the window libraries do not see
// them (cmake/WindowLayer.h), since windows go through the data classes.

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
