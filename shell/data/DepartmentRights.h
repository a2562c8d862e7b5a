#pragma once

#include "DataAccess.h"
#include "m_DBresult.h"

#include <QList>
#include <QString>
#include <QVariant>

// The rights a department holds, of three kinds (kind tags "funType": the
// functions of tb_sys_fun; "locationType": the usable locations;
// "accountType": the account tags of the dictionary).
namespace DepartmentRights
{

// The rows offered for a kind, level by level for the tree helper (columns
// id, funCode, displaytext, parentid, icon, orderby), ucheck 1 where
// department departmentId holds the right. A right held twice still shows once.
TreeLevelReader Tree(const QString& kind, qint64 departmentId);

// Whether a kind's codes are texts (function codes) rather than ids.
bool HasTextCodes(const QString& kind);

// The rights marked for one kind of one department, and those the window
// read for it (the marks it showed before the clerk changed them).
struct Marks {
    QString kind;
    qint64 departmentId = 0;
    QList<QVariant> codes;
    QList<QVariant> read;
};

// Replaces each kind of each department by its marks, all in one guarded
// write (the rights editor's right): every one of them, or none. A kind whose
// marks are those read is not written at all; one whose stored rights are no
// longer those read (another workstation saved it since) refuses the whole
// save with kRecordChangedText.
m_DBresult Save(const QList<Marks>& marks);
// The same for one kind of one department.
m_DBresult Save(const QString& kind, qint64 departmentId, const QList<QVariant>& read,
                const QList<QVariant>& codes);

// The rights the department holds of one kind as stored now, of those the
// rights tree offers (codes as the tree gives them).
QList<QVariant> Stored(const QString& kind, qint64 departmentId);

} // namespace DepartmentRights
