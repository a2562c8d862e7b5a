#pragma once

// Statement texts. The runners of statements and transactions are declared
// in runners/StatementRunners.h, which the window libraries do not see.

#include "KeyValue.h"
#include "RecordSet.h"
#include "m_DBresult.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// The SQL text of a statement key ("prefix|sql" or "sql").
QString GetSqlFromKey(const QString& key);
