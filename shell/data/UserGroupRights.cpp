/*
 * Reads message texts from tb_Messagebox and checks a user group's grant of a menu node in
 * tb_sysuserfun. When a grant is missing, check_LimitedUser gets the text it shows from
 * GetMessageBox.
 */
#include "UserGroupRights.h"

#include "MsgBox.h"
#include "sqlHelper.h"

QString GetMessageBox(const QString& code)
{
    try {
        CloseRs();
        const RecordSetPtr rs = ExecuteSql(
            QStringLiteral(
                "Select Code, CDESC From tb_Messagebox where trim(Code)=trim(@code) COLLATE NOCASE"),
            ParamMap{{QStringLiteral("@code"), code}});
        // The SQL matches codes without regard to case. This loop keeps only a row whose trimmed
        // code equals the trimmed code exactly, so a stored "limiteduser" gives "" for
        // "LimitedUser".
        const QString wanted = code.trimmed();
        for (int r = 0; r < rs->RecordCount(); ++r) {
            if (rs->text(r, QStringLiteral("Code")).trimmed() == wanted)
                return rs->text(r, QStringLiteral("CDESC")).trimmed();
        }
    } catch (const DbError& e) {
        MsgBox::SystemError(e.message(), nullptr, e.details());
    }
    return {};
}

bool check_LimitedUser(const QString& nodeCode, qint64 usergrpId, bool isShowMsg)
{
    const RecordSetPtr rs = ExecuteSql(
        QStringLiteral("select nodecode,usergrpid From tb_sysuserfun "
                       "where nodecode=@nodecode And usergrpid=@usergrpid"),
        ParamMap{{QStringLiteral("@nodecode"), nodeCode}, {QStringLiteral("@usergrpid"), usergrpId}});
    // A null record set counts as no grant, so the group is reported as limited.
    if (rs && rs->RecordCount() > 0)
        return false;
    if (isShowMsg)
        MsgBox::Show(GetMessageBox(QStringLiteral("LimitedUser")), MsgIcon::Information,
                     QStringLiteral("System"));
    return true;
}
