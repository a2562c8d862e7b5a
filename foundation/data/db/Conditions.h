#pragma once

// Program-made SQL pieces, search conditions, lookups and the reference
// checks of a delete. The lookups run statements: they are declared in
// runners/LookupRunners.h, which the window libraries do not see.

#include "KeyValue.h"
#include "RefCheckResult.h"
#include "m_condition.h"

#include <QString>
#include <QStringList>
#include <QVariant>

// ---- program-made SQL pieces ----

// A table, view or column name ("tb_user", "a.goodsCode"); throws DbError otherwise.
void CheckSqlName(const QString& name);
// One text of the named columns, for a keyword that may span them: a missing
// value counts as empty ("COALESCE(a,'')||COALESCE(b,'')").
QString JoinedText(const QStringList& columns);

// ---- search conditions, lookups and reference checks ----
