/*
 * Builds, once, the delete statements for each named data group and for full initialisation,
 * together with the bill tables whose rows hold master data back. ClearDataGroup finds the group
 * for a key and, inside one GuardedTrans that needs the options right, checks the group's guards
 * first and runs its statements only if every guarded table is empty. InitialiseData runs the
 * whole initialisation list the same way. Statements run in list order, so bill lines are deleted
 * before their heads.
 */
#include "DataClearing.h"

#include "BillDirection.h"
#include "DataAccess.h"
#include "GetvalueFunction.h"
#include "m_funCode.h"
#include "sqlHelper.h"

#include <QList>
#include <QStringList>

namespace
{

// A table that must have no rows, and the text returned when it has some.
struct Guard {
    QString table;
    QString message;
};

QString deleteFrom(const QString& table)
{
    // There is no where clause, so the statement empties the whole table.
    return QStringLiteral("delete from ") + table;
}

// The bill tables (as billTable answers) that must be empty before the
// master data named subject may go, one per direction.
QList<Guard> billGuards(const char* subject, QString BillDirectionFacts::*billTable)
{
    // billTable picks which table of each direction is checked: the head table for partners, the
    // line table for goods and locations. One guard is made per direction in kBillDirections, and
    // each message names that direction's billWord.
    QList<Guard> guards;
    for (const BillDirection d : kBillDirections) {
        const BillDirectionFacts& bills = BillDirectionFacts::Of(d);
        guards.append({bills.*billTable, QStringLiteral("%1信息已经在%2表建账,不允许清空!")
                                             .arg(QString::fromUtf8(subject), bills.billWord)});
    }
    return guards;
}

// A direction's bills: the lines before their heads.
QStringList deleteBills(BillDirection d)
{
    const BillDirectionFacts& bills = BillDirectionFacts::Of(d);
    return {deleteFrom(bills.lineTable), deleteFrom(bills.headTable)};
}

// key is matched against ClearDataGroup's key, and every guard is checked before any statement
// runs.
struct DataGroup {
    const char* key;
    QList<Guard> guards;
    QStringList statements;
};

// The tables each data group empties, in order, and the bill tables that
// must be empty before master data may go.
const QList<DataGroup>& dataGroups()
{
    // Built on first use and kept. The bill groups carry no guards, so they are emptied without a
    // check.
    static const QList<DataGroup> groups = {
        {"tb_import", {}, deleteBills(BillDirection::In)},
        {"tb_export", {}, deleteBills(BillDirection::Out)},
        {"tb_customer",
         billGuards("往来单位", &BillDirectionFacts::headTable),
         {QStringLiteral("delete from tb_customer")}},
        {"tb_goods",
         billGuards("货品", &BillDirectionFacts::lineTable),
         {QStringLiteral("delete from tb_goods_detail"), QStringLiteral("delete from tb_goods_head")}},
        {"tb_location",
         billGuards("库位", &BillDirectionFacts::lineTable),
         {QStringLiteral("delete from tb_location"), QStringLiteral("delete from tb_location_fun")}},
    };
    return groups;
}

const QStringList& initialisationStatements()
{
    // Every direction's bills come first, then the remaining tables. The dictionary keeps its
    // system rows and its department rows.
    static const QStringList statements = [] {
        QStringList all;
        for (const BillDirection d : kBillDirections)
            all << deleteBills(d);
        return all << QStringList{
                   QStringLiteral("delete from tb_events"),
                   QStringLiteral("delete from tb_customer"),
                   QStringLiteral("delete from tb_goods_detail"),
                   QStringLiteral("delete from tb_goods_head"),
                   QStringLiteral("delete from tb_location"),
                   QStringLiteral("delete from tb_location_fun"),
                   QStringLiteral("delete from tb_account_fun"),
                   QStringLiteral("delete from tb_dictionary where isSystemSet=0 and utype<>'department'"),
               };
    }();
    return statements;
}

} // namespace

ClearOutcome ClearDataGroup(const QString& key)
{
    ClearOutcome outcome;
    for (const DataGroup& group : dataGroups()) {
        // Keys are compared exactly. A key with no group leaves outcome at its defaults: ok,
        // nothing refused, nothing cleared.
        if (key != QLatin1String(group.key))
            continue;
        const m_DBresult result = GuardedTrans(WriteGuard::Right(FunCodeTable.optionset()), [&] {
            for (const Guard& guard : group.guards) {
                // The first guard table with any row sets the refusal and leaves the transaction
                // body before any statement runs.
                if (GetCountValue(QStringLiteral("id"), guard.table) > 0) {
                    outcome.refusal = guard.message;
                    return;
                }
            }
            for (const QString& sql : group.statements)
                ExecuteSql(sql);
        });
        if (!result.isResult && result.str_MsgBox == kForbiddenText) {
            // The right taken, or the user disabled, since the window checked it.
            outcome.refusal = kForbiddenText;
        } else if (!result.isResult) {
            // A database failure outranks a refusal found before it, so that refusal is cleared.
            outcome.ok = false;
            outcome.error = result.str_MsgBox;
            outcome.refusal.clear();
        } else {
            // A successful transaction counts as cleared only when no guard refused.
            outcome.cleared = outcome.refusal.isEmpty();
        }
        // Only the first group with the key is handled.
        break;
    }
    return outcome;
}

m_DBresult InitialiseData()
{
    // Unlike ClearDataGroup, there are no guards: bills go with the rest, and the transaction's
    // result is returned as it is.
    return GuardedTrans(WriteGuard::Right(FunCodeTable.optionset()), [] {
        for (const QString& sql : initialisationStatements())
            ExecuteSql(sql);
    });
}
