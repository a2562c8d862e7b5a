/*
 * Holds the process-wide settings and the logged-in user's rights, and reads both from the
 * database. init_SysVar first sets the fixed formats and print commands, then asks departmentNow
 * for the department and has GetJoinId build one right list per kind. Later, JoinIdNow and
 * ReloadCurrentUser read the user row again through storedUser, so a disabled or deleted user
 * loses rights without logging in again. SysVar's lists are the ones check_FunRight tests.
 */
#include "mod_public.h"

#include "BillDirection.h"
#include "Clock.h"
#include "PrintXml.h"
#include "sqlHelper.h"

namespace
{
// The logged-in user's row of v_user as stored now; an empty one (id 0) when
// it is gone.
m_user storedUser()
{
    const RecordSetPtr rs = ExecuteSql(QStringLiteral("select * from v_user where id=@id"),
                                       ParamMap{{QStringLiteral("@id"), CurrentUser.id}});
    // Both a null result and an empty result give the default user, whose id is 0.
    return rs && !rs->isEmpty() ? ReadUserRow(*rs) : m_user();
}

// The department whose rights the logged-in user has now: the one stored for
// them, none (0) once they are disabled or deleted; with no user logged in,
// CurrentUser's own.
qint64 departmentNow()
{
    if (CurrentUser.id < 1)
        return CurrentUser.dictionaryId;
    const m_user stored = storedUser();
    // A user still stored but no longer started keeps no department, so the lists built from this
    // are queried for department 0.
    return stored.isStart ? stored.dictionaryId : 0;
}
} // namespace

void init_SysVar()
{
    m_SysVar& v = SysVar;
    v.Sys_dbName = QStringLiteral("wms.db");
    v.acc_OrderBy = QStringLiteral("id");
    v.Sys_AmountFormat = QStringLiteral("#0.0##");
    v.Sys_PriceFormat = QStringLiteral("#0.0##");
    v.Sys_NotNullColor = 12640511;
    v.Sys_DateFormat = QStringLiteral("yyyy-MM-dd");
    v.Sys_TimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    v.Sys_importBill =
        PrintToolCommand(PrintKind::Bill, BillDirectionFacts::Of(BillDirection::In).printTemplate);
    v.Sys_exportBill =
        PrintToolCommand(PrintKind::Bill, BillDirectionFacts::Of(BillDirection::Out).printTemplate);
    v.Sys_stockBill = PrintToolCommand(PrintKind::List, kStockPrintTemplate);
    v.Sys_importListBill = PrintToolCommand(PrintKind::List, QStringLiteral("qv_rpt_rkList"));
    v.Sys_importDetailBill = PrintToolCommand(PrintKind::List, QStringLiteral("qv_rpt_rkDetail"));
    v.Sys_importSumBill =
        PrintToolCommand(PrintKind::List, BillDirectionFacts::Of(BillDirection::In).sumTemplate);
    v.Sys_exportListBill = PrintToolCommand(PrintKind::List, QStringLiteral("qv_rpt_ckList"));
    v.Sys_exportDetailBill = PrintToolCommand(PrintKind::List, QStringLiteral("qv_rpt_ckDetail"));
    v.Sys_exportSumBill =
        PrintToolCommand(PrintKind::List, BillDirectionFacts::Of(BillDirection::Out).sumTemplate);

    // The department is looked up once, so all three lists come from the same reading of the user
    // row.
    const qint64 department = departmentNow();
    v.Sys_funJoinCode = GetJoinId(department, QStringLiteral("f"));
    v.Sys_accountJoinId = GetJoinId(department, QStringLiteral("a"));
    v.Sys_locationJoinId = GetJoinId(department, QStringLiteral("l"));
}

QString GetJoinId(qint64 departmentId, const QString& kind)
{
    QString column;
    QString table;
    const QString k = kind.toLower();
    // The kind is matched without case, so "F" and "f" give the same list. Only these three fixed
    // column and table pairs are ever put into the query text.
    if (k == QLatin1String("f")) {
        column = QStringLiteral("funCode");
        table = QStringLiteral("tb_user_group_fun");
    } else if (k == QLatin1String("a")) {
        column = QStringLiteral("accountId");
        table = QStringLiteral("tb_account_fun");
    } else if (k == QLatin1String("l")) {
        column = QStringLiteral("locationId");
        table = QStringLiteral("tb_location_fun");
    } else {
        // An unknown kind runs no query and gives "0".
        return QStringLiteral("0");
    }
    const RecordSetPtr rs =
        ExecuteSql(QStringLiteral("select %1 from %2 where departmentId=@departmentId order by rowid")
                       .arg(column, table),
                   ParamMap{{QStringLiteral("@departmentId"), departmentId}});
    QString list;
    for (int r = 0; r < rs->RecordCount(); ++r)
        list += rs->value(r, 0).toString() + QLatin1Char(',');
    return list + QLatin1Char('0');
}

bool ReloadCurrentUser()
{
    const m_user stored = storedUser();
    // A missing row (id 0) and a disabled user are both refused, and CurrentUser is then left
    // untouched.
    if (stored.id == 0 || !stored.isStart)
        return false;
    CurrentUser = stored;
    return true;
}

QString JoinIdNow(const QString& kind)
{
    // With no one logged in there is no row to read again, so the lists filled by init_SysVar are
    // returned. An unknown kind gives "0", the same as GetJoinId.
    if (CurrentUser.id < 1) {
        const QString k = kind.toLower();
        return k == QLatin1String("a")   ? SysVar.Sys_accountJoinId
               : k == QLatin1String("l") ? SysVar.Sys_locationJoinId
               : k == QLatin1String("f") ? SysVar.Sys_funJoinCode
                                         : QStringLiteral("0");
    }
    // Each call queries the database again, so every call sees the rights as they are stored at
    // that moment.
    return GetJoinId(departmentNow(), kind);
}

QString GetNowStr(const QString& format)
{
    return Clock::Now().toString(format);
}

QString ProductTitle()
{
    return QStringLiteral("朗岱仓库管理系统");
}

bool check_Brand(int kind)
{
    // Any kind other than 1 tests the second word.
    const QString word = kind == 1 ? QStringLiteral("澄屿") : QStringLiteral("朗岱");
    return ProductTitle().contains(word);
}
