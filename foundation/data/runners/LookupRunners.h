#pragma once

// Search conditions made into SQL, lookups, reference checks and the ids of
// a subtree.

#ifdef WMS_WINDOW_LAYER
#error "A window library does not reach the statement runners"
#endif

#include "KeyValue.h"
#include "RefCheckResult.h"
#include "m_condition.h"

#include <QString>
#include <QVariant>

namespace dbrun
{

// " and (field op value)" for each condition in order, the field being the
// column fields gives for the condition's key; empty for no condition. A key
// fields does not map is refused (DbError). The bound values are named
// prefix + 1, prefix + 2, ... ("@c1", "@c2"); give another prefix when two
// condition sets meet in one statement.
ConditionSql GetConditionSql(const m_conditions& conditions, const SearchFields& fields,
                             const QString& prefix = QStringLiteral("@c"));
// The column fields gives for key; throws DbError when it gives none.
QString SearchField(const SearchFields& fields, SearchKey key);
// One condition on field (the data class's own column); its value (if bound) is named paramName.
ConditionSql GetConditionItem(const QString& field, const m_condition& condition, const QString& paramName);

// The field of the first row of "select field from table where 1=1 " + where;
// the empty text when there is no row or the value is Null or blank.
QVariant GetFieldValue(const QString& field, const QString& table, const QString& where = {},
                       const ParamMap& params = {});
QVariant GetFieldValue(const QString& field, const QString& table, const ConditionSql& where);
// The largest value of field; the empty text for no row (so toInt() + 1 gives 1).
// Inside RunTrans when the value becomes a new id or serial.
QVariant GetMaxValue(const QString& field, const QString& table, const QString& where = {},
                     const ParamMap& params = {});
QVariant GetMaxValue(const QString& field, const QString& table, const ConditionSql& where);
// The number of rows whose field (a plain column name) is not Null.
double GetCountValue(const QString& field, const QString& table, const QString& where = {},
                     const ParamMap& params = {});
double GetCountValue(const QString& field, const QString& table, const ConditionSql& where);

// The ids below id in a tree table (each row's parent in column parentId), in
// depth-first order, each followed by ",", then id itself: for 2 and 3 under
// 1 and 4 under 2, GetChildIds(1, ...) is "2,4,3,1". field is the column
// listed (callers pass "id"). A cycle in the parent links ends the walk there.
// Throws DbError for an unknown table or column.
QString GetChildIds(qint64 id, const QString& table, const QString& field = QStringLiteral("id"));

} // namespace dbrun

using namespace dbrun;
