/*
 * Builds and checks the SQL pieces the program makes and runs single-value lookups. CheckSqlName
 * and checkPlainColumn check, with regular expressions, the names that get pasted into SQL.
 * GetConditionSql turns each m_condition into an " and (...)" fragment with a named parameter,
 * using SearchField and GetConditionItem. GetFieldValue, GetMaxValue and GetCountValue build a
 * select whose "where 1=1" is followed by such a fragment, and return its first cell through
 * firstValue.
 */
#include "Conditions.h"

#include "DbDetail.h"
#include "LookupRunners.h"
#include "ProcessFuntionValues.h"
#include "StatementRunners.h"
#include "Statements.h"

#include <QRegularExpression>

using namespace dbdetail;

// ---- program-made SQL pieces ----

void CheckSqlName(const QString& name)
{
    // This accepts one identifier or bracketed name, optionally followed by a dot and one more, as
    // in "tb_user", "a.goodsCode" or "[my table]". An empty name, spaces outside brackets, quotes
    // or a third part all throw.
    static const QRegularExpression re(
        QStringLiteral(R"(^([A-Za-z_][A-Za-z0-9_]*|\[[^\]]+\])(\.([A-Za-z_][A-Za-z0-9_]*|\[[^\]]+\]))?$)"));
    if (!re.match(name).hasMatch())
        throw DbError(QStringLiteral("无效的表名或字段名: ") + name);
}

namespace
{
void checkPlainColumn(const QString& name)
{
    // Only a bare identifier is allowed here, with no dot or brackets.
    static const QRegularExpression re(QStringLiteral(R"(^[A-Za-z_][A-Za-z0-9_]*$)"));
    if (!re.match(name).hasMatch())
        throw DbError(QStringLiteral("无效的字段名: ") + name);
}
} // namespace

QString JoinedText(const QStringList& columns)
{
    QStringList parts;
    // Each column is wrapped so that one NULL does not make the whole concatenation NULL. An empty
    // list gives an empty string, and the column names are not checked.
    for (const QString& c : columns)
        parts.append(QStringLiteral("COALESCE(%1,'')").arg(c));
    return parts.join(QStringLiteral("||"));
}

namespace dbrun
{

// ---- search conditions, lookups and reference checks ----

ConditionSql GetConditionSql(const m_conditions& conditions, const SearchFields& fields,
                             const QString& prefix)
{
    ConditionSql out;
    // Parameter names count from 1 after the prefix: "@p" gives "@p1", "@p2" and so on. The prefix
    // must begin with '@', or GetConditionItem throws. No conditions give empty SQL and no
    // parameters.
    int k = 0;
    for (const m_condition& c : conditions)
        out += GetConditionItem(SearchField(fields, c.uField), c, prefix + QString::number(++k));
    return out;
}

QString SearchField(const SearchFields& fields, SearchKey key)
{
    const auto found = fields.constFind(key);
    if (found == fields.constEnd())
        throw DbError(QStringLiteral("无效的查询条件: %1").arg(int(key)));
    return *found;
}

namespace
{
// The SQL of an operator; a value outside the list is refused.
QString linkOpSql(LinkOp op)
{
    switch (op) {
    case LinkOp::Eq:
        return QStringLiteral("=");
    case LinkOp::Ne:
        return QStringLiteral("<>");
    case LinkOp::Lt:
        return QStringLiteral("<");
    case LinkOp::Gt:
        return QStringLiteral(">");
    case LinkOp::Le:
        return QStringLiteral("<=");
    case LinkOp::Ge:
        return QStringLiteral(">=");
    case LinkOp::Like:
        return QStringLiteral("like");
    case LinkOp::NotLike:
        return QStringLiteral("not like");
    case LinkOp::In:
        return QStringLiteral("in");
    case LinkOp::NotIn:
        return QStringLiteral("not in");
    }
    // This line is reached only by a value outside the enumerators, such as a cast number.
    throw DbError(QStringLiteral("无效的条件运算符: %1").arg(int(op)));
}
} // namespace

ConditionSql GetConditionItem(const QString& field, const m_condition& condition, const QString& paramName)
{
    const LinkOp op = condition.uLinkType;
    const QString opSql = linkOpSql(op);
    // The operator is checked first, so a bad operator is the error reported when both are wrong.
    if (!paramName.startsWith(QLatin1Char('@')))
        throw DbError(QStringLiteral("无效的参数名: ") + paramName);

    const bool isList = condition.uValue.typeId() == qMetaTypeId<NumberList>();
    const NumberList list = isList ? condition.uValue.value<NumberList>() : NumberList();
    ConditionSql out;
    QString right;
    // The value is wrapped on both sides, so "abc" becomes "%abc%". A number list is matched by
    // its text.
    if (op == LinkOp::Like || op == LinkOp::NotLike) {
        // The typed text is the pattern: its "%" and "_" stay wildcards.
        const QString text = isList ? list.text() : condition.uValue.toString();
        out.params.Add(paramName, QStringLiteral("%") + text + QStringLiteral("%"));
        right = paramName;
    } else if (isList) {
        // A valid number list is pasted into the SQL as text rather than bound as a parameter.
        if (!list.isValid())
            throw DbError(QStringLiteral("参数 %1 的值无效: %2").arg(paramName, list.text()));
        right = list.text();
    } else {
        out.params.Add(paramName, condition.uValue);
        right = paramName;
    }
    // A scalar value under In binds one parameter, giving " and (f in (@p1))".
    if (op == LinkOp::In || op == LinkOp::NotIn)
        right = QStringLiteral("(") + right + QStringLiteral(")");
    // For field "a.code", Eq, value X and name "@p1", this gives " and (a.code = @p1)" with @p1
    // bound to X.
    out.sql = QStringLiteral(" and (") + field + QLatin1Char(' ') + opSql + QLatin1Char(' ') + right +
              QStringLiteral(")");
    return out;
}

namespace
{
QVariant firstValue(const QString& sql, const ParamMap& params)
{
    const RecordSetPtr rs = ExecuteSql(sql, params);
    // No record set, no row, or a NULL or empty first cell all give "". A caller therefore cannot
    // tell them apart, and GetCountValue turns "" into 0.
    if (!rs || rs->isEmpty() || IsNullOrEmpty(rs->value(0, 0)))
        return QVariant(QStringLiteral(""));
    return rs->value(0, 0);
}
} // namespace

QVariant GetFieldValue(const QString& field, const QString& table, const QString& where,
                       const ParamMap& params)
{
    // Only the table is checked; field and where are pasted in as given.
    CheckSqlName(table);
    // This overload adds a space after "1=1", while GetMaxValue and GetCountValue do not. Their
    // where must therefore begin with a space, as ConditionSql fragments do.
    return firstValue(QStringLiteral("select ") + field + QStringLiteral(" From ") + table +
                          QStringLiteral(" where 1=1 ") + where,
                      params);
}

QVariant GetFieldValue(const QString& field, const QString& table, const ConditionSql& where)
{
    return GetFieldValue(field, table, where.sql, where.params);
}

QVariant GetMaxValue(const QString& field, const QString& table, const QString& where, const ParamMap& params)
{
    CheckSqlName(table);
    return firstValue(QStringLiteral("select max(") + field + QStringLiteral(") as uQuorveluDMaxExpr From ") +
                          table + QStringLiteral(" where 1=1") + where,
                      params);
}

QVariant GetMaxValue(const QString& field, const QString& table, const ConditionSql& where)
{
    return GetMaxValue(field, table, where.sql, where.params);
}

double GetCountValue(const QString& field, const QString& table, const QString& where, const ParamMap& params)
{
    // The field also forms the alias "u" plus field, so it must be a bare column. count() counts
    // only rows where it is not NULL.
    checkPlainColumn(field);
    CheckSqlName(table);
    return firstValue(QStringLiteral("select count(") + field + QStringLiteral(") as u") + field +
                          QStringLiteral(" From ") + table + QStringLiteral(" where 1=1") + where,
                      params)
        .toDouble();
}

double GetCountValue(const QString& field, const QString& table, const ConditionSql& where)
{
    return GetCountValue(field, table, where.sql, where.params);
}

} // namespace dbrun
