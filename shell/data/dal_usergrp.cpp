/*
 * Stores user groups and their menu-node grants. Each write runs through GuardedTrans or
 * DeleteWithRefChecks under a guard from groupGuard. That guard asks check_LimitedUser whether
 * CurrentUsergrpId holds the write's node code, and throws a DbError if it does not. The reads
 * (List, IdOfName, GrantTree, DeleteRefusal) take no guard. DeleteRefusal and Delete build their
 * checks from the same deleteChecks, so the refusal named before the user confirms is the one
 * Delete applies again inside its write.
 */
#include "dal_usergrp.h"

#include "Numbers.h"
#include "UserGroupRights.h"

namespace
{

// What refuses deleting a group: staff that still belong to it.
QList<RefCheck> deleteChecks(qint64 int_Id, const QString& inUseText)
{
    // This is the only check, so deleting is refused only while some tb_Staff row names the group
    // in ugrpid.
    return {RefCheck::Uses(inUseText, QStringLiteral("tb_Staff"), QStringLiteral("ugrpid"), int_Id)};
}

// A write of the groups needs the grant of its node code to the group whose
// grants the editor obeys (CurrentUsergrpId), as stored when it runs.
WriteGuard groupGuard(const QString& nodeCode)
{
    WriteGuard guard;
    // check_LimitedUser returns false when the grant row exists, and the lambda then lets the
    // write go on. isShowMsg is false, so no message box opens from inside the write; the refusal
    // travels as the thrown error instead.
    guard.compare([nodeCode] {
        if (!check_LimitedUser(nodeCode, CurrentUsergrpId, false))
            return;
        const QString limited = GetMessageBox(QStringLiteral("LimitedUser"));
        // An empty message text falls back to kForbiddenText, so the refusal never carries an
        // empty text. The text is empty when no row matches, or when a read error was already
        // shown by GetMessageBox.
        throw DbError(limited.isEmpty() ? kForbiddenText : limited);
    });
    return guard;
}

} // namespace

QString dal_usergrp::DeleteRefusal(qint64 int_Id, const QString& inUseText)
{
    // FirstRefusal reports isOK when no check refuses, and the empty text then means the delete
    // may go ahead.
    const RefCheckResult refusal = FirstRefusal(deleteChecks(int_Id, inUseText));
    return refusal.isOK ? QString() : refusal.strMsg;
}

m_DBresult dal_usergrp::Delete(qint64 int_Id, const QString& inUseText)
{
    return DeleteWithRefChecks(
        groupGuard(QStringLiteral("usergrp_delete")), deleteChecks(int_Id, inUseText), [int_Id] {
            const ParamMap id{{QStringLiteral("@id"), int_Id}};
            // The group row goes through ExecuteChangingRow and the grants through plain
            // ExecuteParaSql. A group with no grant rows deletes normally, while a group row
            // already gone fails the whole delete.
            ExecuteChangingRow(QStringLiteral("Delete From tb_Usergrp where id=@id"), id);
            ExecuteParaSql(QStringLiteral("Delete From tb_sysuserfun where usergrpid=@id"), id);
        });
}

RecordSetPtr dal_usergrp::List()
{
    return ExecuteSql(QStringLiteral("SELECT id,uname,uremark FROM tb_Usergrp ORDER BY id"));
}

m_DBresult dal_usergrp::Save(qint64& int_Id, const QString& str_Name, const QString& str_Remark)
{
    // Works on a copy, so the caller's int_Id changes only after the transaction succeeded; a
    // failed insert leaves 0 in place. The node code follows the id passed in: int_Id 0 needs
    // usergrp_save, and int_Id 7 needs usergrp_update.
    qint64 id = int_Id;
    const QString code = id > 0 ? QStringLiteral("usergrp_update") : QStringLiteral("usergrp_save");
    const m_DBresult result = GuardedTrans(groupGuard(code), [&] {
        if (id <= 0) {
            // A group's id comes from its sequence, as every record's does: a
            // deleted group's grants and staff never pass to a new one.
            id = TakeIds(QStringLiteral("tb_Usergrp"));
            ExecuteParaSql(
                QStringLiteral("insert into tb_Usergrp (id,uname,uremark) values (@id,@uname,@uremark)"),
                ParamMap{{QStringLiteral("@id"), id},
                         {QStringLiteral("@uname"), str_Name},
                         {QStringLiteral("@uremark"), str_Remark}});
        } else {
            ExecuteChangingRow(
                QStringLiteral("update tb_Usergrp set uname=@uname, uremark=@uremark where id=@id"),
                ParamMap{{QStringLiteral("@uname"), str_Name},
                         {QStringLiteral("@uremark"), str_Remark},
                         {QStringLiteral("@id"), id}});
        }
    });
    // Only on success does the new id go back to the caller. For example, 0 becomes the value
    // TakeIds took from the sequence.
    if (result.isResult)
        int_Id = id;
    return result;
}

m_DBresult dal_usergrp::SaveGrants(qint64 int_Id, const QStringList& nodeCodes)
{
    return GuardedTrans(groupGuard(QStringLiteral("usergrp_limited")), [&] {
        // The delete and the inserts share one transaction, so a failed insert leaves the old
        // grants in place. An empty nodeCodes leaves the group with no grants at all.
        ExecuteParaSql(QStringLiteral("Delete From tb_sysuserfun where usergrpid=@g"),
                       ParamMap{{QStringLiteral("@g"), int_Id}});
        for (const QString& code : nodeCodes)
            ExecuteParaSql(QStringLiteral("Insert Into tb_sysuserfun(nodecode,usergrpid) values (@code,@g)"),
                           ParamMap{{QStringLiteral("@code"), code}, {QStringLiteral("@g"), int_Id}});
    });
}

qint64 dal_usergrp::IdOfName(const QString& str_Name)
{
    return ReadId(GetFieldValue(QStringLiteral("id"), QStringLiteral("tb_Usergrp"),
                                QStringLiteral(" And uname=@uname"),
                                ParamMap{{QStringLiteral("@uname"), str_Name}})
                      .toString());
}

TreeLevelReader dal_usergrp::GrantTree(qint64 int_Id)
{
    // The id goes into the SQL text through arg rather than as a bound parameter. The LEFT JOIN
    // keeps every node that is not stopped, with ucheck 0 where the group has no grant. DISTINCT
    // makes a grant stored twice join only once, so the node is not duplicated.
    const QString source =
        QStringLiteral(
            "(SELECT B.usergrpid, CASE WHEN B.usergrpid IS NULL THEN 0 ELSE 1 END AS ucheck, A.id, "
            "A.menucode AS funCode, A.displaytext, A.icon, A.parentid, A.type, A.orderid AS orderBy "
            "FROM tb_sysmenu A LEFT JOIN (SELECT DISTINCT nodecode, usergrpid FROM tb_sysuserfun "
            "WHERE usergrpid=%1) B ON A.menucode=B.nodecode WHERE (A.isstop=0)) z")
            .arg(int_Id);
    // The reader holds only the SQL text. Each call for a parent id queries that level afresh, so
    // grants saved in between show on levels read later.
    return [source](qint64 parentId) { return ReadTreeLevel(source, parentId); };
}
