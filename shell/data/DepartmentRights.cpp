/*
 * Reads and rewrites the rights a department holds of one kind: functions (funType), locations
 * (locationType) or accounts (any other kind). treeSource builds one derived table z of every node
 * on offer, with ucheck 1 where the department holds it. Tree reads that table one level at a
 * time, and Stored reads the held codes the same tree reaches. Save writes only the kinds whose
 * codes changed, after checking that what is stored still equals what the window read, and
 * replaces each such kind's rows inside one GuardedTrans.
 */
#include "DepartmentRights.h"

#include "DataAccess.h"
#include "m_funCode.h"
#include "sqlHelper.h"

#include <QSet>

namespace DepartmentRights
{

namespace
{

// The left join leaves b.departmentId null for nodes the department lacks, and CASE turns that
// null into ucheck 0. Functions of type -1, locations other than state 1 with isLock 0, and
// dictionary rows other than accountType are not offered. The department id is inserted as
// QString::number text.
QString treeSource(const QString& kind, qint64 departmentId)
{
    const QString dept = QString::number(departmentId);
    const QString ucheck = QStringLiteral(
        "(select b.departmentId,CASE WHEN b.departmentId IS NULL THEN 0 ELSE 1 END AS ucheck,");
    if (kind == QLatin1String("funType"))
        return ucheck +
               QStringLiteral("a.id,a.funCode,a.displaytext,a.parentid,a.type,'open' as icon,a.orderby "
                              "from tb_sys_fun a left join (select distinct funCode,departmentId from "
                              "tb_user_group_fun where departmentId = ") +
               dept + QStringLiteral(") b on a.funCode = b.funCode where a.type<>-1) z");
    if (kind == QLatin1String("locationType"))
        return ucheck +
               QStringLiteral(
                   "a.id,a.id as funCode,a.uname as displaytext,a.parentid,'open' as icon,a.orderby "
                   "from tb_location a left join (select distinct locationId,departmentId from "
                   "tb_location_fun where departmentId = ") +
               dept + QStringLiteral(") b on a.id = b.locationId where a.state=1  and a.isLock=0) z");
    return ucheck +
           QStringLiteral("a.id,a.id as funCode,a.uname as displaytext,a.parentid,'open' as icon,a.orderby "
                          "from tb_dictionary a left join (select distinct accountId,departmentId from "
                          "tb_account_fun where departmentId = ") +
           dept + QStringLiteral(") b on a.id = b.accountId where a.utype='accountType') z");
}

// Codes compared as the set they make, whatever their order or repeats.
QSet<QString> codeSet(const QList<QVariant>& codes)
{
    // Values are compared as text, so 5 and "5" match. For example, the codes 3,1,3 and 1,3 make
    // the same set.
    QSet<QString> out;
    for (const QVariant& c : codes)
        out.insert(c.toString());
    return out;
}

// Rewrites what one department holds of one kind; inside the caller's transaction.
void replaceKind(const Marks& marks)
{
    // Any kind other than funType and locationType writes tb_account_fun, matching treeSource's
    // fallback.
    QString deleteSql;
    QString insertSql;
    if (marks.kind == QLatin1String("funType")) {
        deleteSql = QStringLiteral("delete from tb_user_group_fun where departmentId=@departmentId");
        insertSql =
            QStringLiteral("insert into tb_user_group_fun(funCode,departmentId) select @code,@departmentId");
    } else if (marks.kind == QLatin1String("locationType")) {
        deleteSql = QStringLiteral("delete from tb_location_fun where departmentId=@departmentId");
        insertSql =
            QStringLiteral("insert into tb_location_fun(locationId,departmentId) select @code,@departmentId");
    } else {
        deleteSql = QStringLiteral("delete from tb_account_fun where departmentId=@departmentId");
        insertSql =
            QStringLiteral("insert into tb_account_fun(accountId,departmentId) select @code,@departmentId");
    }
    // Every row the department holds of this kind is deleted, then one row is inserted per code.
    // An empty codes list therefore leaves the department holding nothing of this kind.
    ExecuteParaSql(deleteSql, ParamMap{{QStringLiteral("@departmentId"), marks.departmentId}});
    for (const QVariant& code : marks.codes)
        ExecuteParaSql(insertSql, ParamMap{{QStringLiteral("@code"), code},
                                           {QStringLiteral("@departmentId"), marks.departmentId}});
}

} // namespace

TreeLevelReader Tree(const QString& kind, qint64 departmentId)
{
    const QString source = treeSource(kind, departmentId);
    // source is captured by value, so the reader stays usable after this returns. Each call reads
    // the children of parentId.
    return [source](qint64 parentId) { return ReadTreeLevel(source, parentId); };
}

bool HasTextCodes(const QString& kind)
{
    // Only function rights have text codes (funCode); locations and accounts use their numeric
    // ids.
    return kind == QLatin1String("funType");
}

QList<QVariant> Stored(const QString& kind, qint64 departmentId)
{
    // Read as the rights tree reads them: the rights it offers and marks.
    // The tree shows the rows reached from its top (parentid 0), once each.
    const QString source = treeSource(kind, departmentId);
    // UNION drops repeated rows, so the recursion stops once a level adds nothing new. A held node
    // whose chain of parents does not reach parentid 0 is not returned.
    const RecordSetPtr rs = ExecuteSql(
        QStringLiteral("WITH RECURSIVE shown(id, funCode, ucheck) AS (SELECT id, funCode, ucheck FROM ") +
        source + QStringLiteral(" WHERE parentid = 0 UNION SELECT z.id, z.funCode, z.ucheck FROM ") + source +
        QStringLiteral(
            " JOIN shown ON z.parentid = shown.id) SELECT DISTINCT funCode FROM shown WHERE ucheck = 1"));
    QList<QVariant> codes;
    // A null record set gives an empty list.
    for (int r = 0; rs && r < rs->RecordCount(); ++r)
        codes.append(rs->value(r, 0));
    return codes;
}

m_DBresult Save(const QString& kind, qint64 departmentId, const QList<QVariant>& read,
                const QList<QVariant>& codes)
{
    // Marks takes codes before read, the reverse of this function's parameter order.
    return Save(QList<Marks>{Marks{kind, departmentId, codes, read}});
}

m_DBresult Save(const QList<Marks>& marks)
{
    // Only the kinds the clerk changed are written; each must still hold
    // what the window read for it.
    QList<Marks> changed;
    // For example, read 1,2 and codes 2,1,1 make equal sets, so that kind is skipped.
    for (const Marks& m : marks) {
        if (codeSet(m.codes) != codeSet(m.read))
            changed.append(m);
    }
    // The write needs the right that FunCodeTable.limited() names.
    WriteGuard guard = WriteGuard::Right(FunCodeTable.limited());
    // The check copies changed and throws DbError(kRecordChangedText) when any changed kind's
    // stored codes no longer equal what the window read.
    guard.compare([changed] {
        for (const Marks& m : changed) {
            if (codeSet(Stored(m.kind, m.departmentId)) != codeSet(m.read))
                throw DbError(kRecordChangedText);
        }
    });
    // When nothing changed, the transaction body writes nothing.
    return GuardedTrans(guard, [&] {
        for (const Marks& m : changed)
            replaceKind(m);
    });
}

} // namespace DepartmentRights
