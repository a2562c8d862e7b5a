/*
 * Checks a function code against the right list held in SysVar. It also walks a table whose rows
 * point to a parentId, collecting an id and every row below it into one comma list. GetChildIds
 * checks the names and builds one query, which appendChildIds runs once per node, depth first. A
 * visited set shared by the whole walk keeps each id to one visit.
 */
#include "GetvalueFunction.h"

#include "MsgBox.h"
#include "StringBulider.h"
#include "mod_public.h"
#include "sqlHelper.h"

#include <QSet>

bool check_FunRight(const QString& code, bool isShowMsg)
{
    // The stored list ends in ",0", so the leading comma puts a comma on both sides of every code
    // but the last; with "101,205,0", code "205" finds ",205," while "20" finds nothing.
    const QString list = QLatin1Char(',') + SysVar.Sys_funJoinCode;
    if (list.contains(QLatin1Char(',') + code + QLatin1Char(','), Qt::CaseSensitive))
        return true;
    if (isShowMsg)
        MsgBox::Show(QStringLiteral("功能受限,请与系统管理联系!"), MsgIcon::Information,
                     QStringLiteral("System"));
    return false;
}

namespace
{
void appendChildIds(qint64 id, const QString& sql, StringBulider& out, QSet<qint64>& visited)
{
    const RecordSetPtr rs = ExecuteSql(sql, ParamMap{{QStringLiteral("@parentId"), id}});
    const int idColumn = rs->fieldIndex(QStringLiteral("id"));
    if (idColumn < 0)
        throw DbError(QStringLiteral("GetChildIds: 查询结果没有 id 列"));
    // Children come in id order and each one's subtree is written before its next sibling. With
    // root 5, children 7 and 9, and 12 under 7, the result is "7,12,9,5".
    for (int r = 0; r < rs->RecordCount(); ++r) {
        const qint64 child = rs->value(r, idColumn).toLongLong();
        if (visited.contains(child))
            continue; // the parent links run in a circle
        visited.insert(child);
        out.Append(rs->value(r, 0).toString()).Append(QStringLiteral(","));
        appendChildIds(child, sql, out, visited);
    }
}
} // namespace

QString dbrun::GetChildIds(qint64 id, const QString& table, const QString& field)
{
    CheckSqlName(table);
    CheckSqlName(field);
    // The id column is read as well, so that any listed field can be walked.
    const QString sql =
        QStringLiteral("select %1, id from %2 where parentId=@parentId order by id").arg(field, table);
    StringBulider out;
    // The root starts as visited, so a row linking back to it is not listed again.
    QSet<qint64> visited{id};
    appendChildIds(id, sql, out, visited);
    out.Append(QString::number(id));
    return out.ToString();
}

QString DictionarySubtreeIds(qint64 id)
{
    return GetChildIds(id, QStringLiteral("tb_dictionary"), QStringLiteral("id"));
}
