/*
 * Builds the counting and paging statements around a caller's query. The count wraps the query in
 * SELECT COUNT(*). The order clause takes a checked column plus tie-break columns, so that rows
 * sort the same way on every page. The page statement wraps the query again with that order and a
 * LIMIT and OFFSET. GetPageSql fills in the PageRequest's row count and clamps its page index, and
 * writes both back for the next page.
 */
#include "Paging.h"

#include "DbDetail.h"
#include "PagingRunners.h"
#include "ProcessFuntionValues.h"
#include "mod_public.h"
#include "sqlHelper.h"

#include <QRegularExpression>

using namespace dbdetail;

namespace dbrun
{

// ---- result sets and paging ----

m_recordSet GetRecordSetInfo(const QString& sql, const QString& countSql, const ParamMap& params)
{
    m_recordSet out;
    if (!looksLikeQuery(sql))
        return out;
    out.recordSet = ExecuteSql(sql, params);
    // When the count statement is the query itself, the rows already fetched are counted, so the
    // query does not run a second time.
    out.recordCount =
        countSql == sql && out.recordSet ? out.recordSet->RecordCount() : GetRecordCount(countSql, params);
    return out;
}

int GetRecordCount(const QString& sql, const ParamMap& params)
{
    if (!looksLikeQuery(sql))
        return 0;
    const RecordSetPtr rs =
        ExecuteSql(QStringLiteral("SELECT COUNT(*) FROM (") + sql + QStringLiteral(") a"), params);
    return rs && !rs->isEmpty() ? rs->value(0, 0).toInt() : 0;
}

namespace
{
QStringList tieBreakColumns(const QString& tieBreak)
{
    QStringList columns;
    for (const QString& part : tieBreak.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString column = part.trimmed();
        CheckSqlName(column);
        columns.append(column);
    }
    // With no tie-break given, the key is SysVar.acc_OrderBy, or "id" when that is empty, and it
    // is checked as a SQL name like the given columns.
    if (columns.isEmpty()) {
        const QString fallback = SysVar.acc_OrderBy.isEmpty() ? QStringLiteral("id") : SysVar.acc_OrderBy;
        CheckSqlName(fallback);
        columns.append(fallback);
    }
    return columns;
}
} // namespace

QString GetOrderBySql(const QString& orderField, bool isDesc, const QString& tieBreak)
{
    if (orderField.trimmed().isEmpty())
        return {};
    // A column, or a column of numbers kept as text read as numbers.
    static const QRegularExpression form(
        QStringLiteral(R"(^\s*([A-Za-z_]\w*(\.[A-Za-z_]\w*)?|CAST\([A-Za-z_]\w* AS (REAL|INTEGER)\))\s*$)"));
    if (!form.match(orderField).hasMatch())
        throw DbError(QStringLiteral("无效的排序字段: ") + orderField);
    const QString dir = isDesc ? QStringLiteral(" desc") : QStringLiteral(" asc");
    QString sql = QStringLiteral(" order by ") + orderField + dir;
    for (const QString& column : tieBreakColumns(tieBreak)) {
        // A tie-break column equal to the order field, ignoring case, is skipped so that it is not
        // listed twice.
        if (orderField.trimmed().compare(column, Qt::CaseInsensitive) != 0)
            sql += QStringLiteral(", ") + column + dir;
    }
    return sql;
}

QString GetPageSql(const QString& sql, PageRequest& page, const ParamMap& params)
{
    const int pageSize = qMax(1, page.pageSize);
    if (page.recordCount < 0)
        page.recordCount = GetRecordCount(sql, params);
    const int total = page.recordCount;
    const int pages = GetPageCount(total, pageSize);
    if (page.pageIndex <= 0)
        page.pageIndex = 1;
    int rows = pageSize;
    // On or past the last page, the index is set to the last page and rows becomes the remainder.
    // For example, with 45 rows, a page size of 20 and page 3 as the last page, rows is 45 % 20 =
    // 5 and the offset is (3-1)*20 = 40. An index below 1 still gives offset 0 through the floor
    // below.
    if (page.pageIndex >= pages) {
        rows = total % pageSize == 0 ? pageSize : total % pageSize;
        page.pageIndex = pages;
    }
    // The page is the rows pageIndex*pageSize-rows+1 .. of the ordered whole.
    const qint64 offset = qMax<qint64>(0, qint64(page.pageIndex - 1) * pageSize);
    QString order;
    if (page.orderField.trimmed().isEmpty()) {
        const QString dir = page.isDesc ? QStringLiteral(" desc") : QStringLiteral(" asc");
        order = QStringLiteral(" order by ") +
                tieBreakColumns(page.tieBreak).join(dir + QStringLiteral(", ")) + dir;
    } else {
        order = GetOrderBySql(page.orderField, page.isDesc, page.tieBreak);
    }
    return QStringLiteral("SELECT * FROM (") + sql + QStringLiteral(") a") + order +
           QStringLiteral(" LIMIT %1 OFFSET %2").arg(rows).arg(offset);
}

QString GetPageSql(const QString& sql, int& pageIndex, int pageSize, const QString& orderField, bool isDesc,
                   const ParamMap& params)
{
    PageRequest page;
    page.pageIndex = pageIndex;
    page.pageSize = pageSize;
    // This form always orders by a column, "id" when none is given, and returns the clamped page
    // index through pageIndex.
    page.orderField = orderField.trimmed().isEmpty() ? QStringLiteral("id") : orderField;
    page.isDesc = isDesc;
    const QString answer = GetPageSql(sql, page, params);
    pageIndex = page.pageIndex;
    return answer;
}

} // namespace dbrun
