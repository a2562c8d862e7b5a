/*
 * Runs the data classes' shared query patterns on the shared connection: condition searches, id
 * reservation, version-stamped updates, scalar reads, id-existence checks and tree levels. It also
 * runs the checks that gate every write. CheckGuard tests a WriteGuard in a fixed order (right or
 * active user, references, account tags, locations, stored version, compare callback) and stops at
 * the first refusal. RunGuarded runs those checks and the write body inside one transaction and a
 * GuardedScope, so RequireGuardedWrite can tell a checked write from an unchecked one.
 * DeleteWithRefChecks adds reference counts (FirstRefusal) before the delete and reports the
 * refused count.
 */
#include "DataAccess.h"

#include "SchemaVersion.h"
#include "WriteRunners.h"
#include "mod_public.h"

#include <QSet>

#include <limits>

namespace dbrun
{

// Builds the statement from selectFrom, the condition text and tail. The result keeps the
// condition text alongside the rows, and recordCount is 0 when no record set came back.
m_recordSet SelectForConditions(const QString& selectFrom, const m_conditions& conditions,
                                const SearchFields& fields, const QString& tail)
{
    m_recordSet result;
    const ConditionSql where = GetConditionSql(conditions, fields);
    result.str_condition = where.sql;
    // The fixed "1=1" gives a complete where clause, so the condition text, empty or not, can
    // follow it directly.
    result.recordSet =
        ExecuteSql(selectFrom + QStringLiteral(" where 1=1 ") + where.sql + tail, where.params);
    result.recordCount = result.recordSet ? result.recordSet->RecordCount() : 0;
    return result;
}

// Meant for writes that must touch a row. A count of zero or below means the row was not there,
// and the caller's own missingText becomes the DbError message.
void ExecuteChangingRow(const QString& sql, const ParamMap& params, const QString& missingText)
{
    if (ExecuteParaSql(sql, params) <= 0)
        throw DbError(missingText);
}

// Reserves count ids for table (at least one) and returns the first. For example, lastId 10 with
// highest named id 12 and count 3 stores 15 and returns 13, so the caller owns 13, 14 and 15.
qint64 TakeIds(const QString& table, int count)
{
    CheckSqlName(table);
    const qint64 n = qMax(1, count);
    const ParamMap name{{QStringLiteral("@table"), table}};
    // The read, the write and the re-read run in one transaction, so no other write moves the
    // sequence between them.
    TransactionGuard guard;
    const RecordSetPtr row = ExecuteSql(
        QStringLiteral("SELECT lastId, typeof(lastId) AS kind FROM tb_sequence WHERE tableName = @table"),
        name);
    const bool present = row && !row->isEmpty();
    // Only an integer lastId is trusted; any other stored type counts as 0 and is overwritten
    // below.
    const bool whole = present && row->text(0, QStringLiteral("kind")) == QLatin1String("integer");
    // The sequence is lifted past every id the table has used, whatever it
    // holds (gone, a text, a real, a whole number set low by hand): those
    // it stores, written with an id of their own by a program that knows no
    // sequence, and those other rows still name (a line of a bill that is
    // gone), so a new row never takes an id another row names.
    qint64 last = qMax(whole ? row->id(0, QStringLiteral("lastId")) : 0,
                       ScalarId(QStringLiteral("SELECT ") + HighestNamedIdSql(table)));
    // Negative stored values are raised to 0, so the first id handed out is at least 1.
    last = qMax<qint64>(last, 0);
    // Tests before adding, so last + n can never overflow qint64.
    if (last > std::numeric_limits<qint64>::max() - n)
        throw DbError(QStringLiteral("编号序列已用完,不能再增加记录: ") + table);
    ParamMap write = name;
    write.Add(QStringLiteral("@lastId"), last + n);
    const int written =
        present
            ? ExecuteParaSql(
                  QStringLiteral("UPDATE tb_sequence SET lastId = @lastId WHERE tableName = @table"), write)
            : ExecuteParaSql(
                  QStringLiteral("INSERT INTO tb_sequence (tableName, lastId) VALUES (@table, @lastId)"),
                  write);
    // Re-reads the sequence and requires an integer equal to the value just written. A write that
    // touched no row, or that stored something else, refuses the whole reservation.
    if (written != 1 || ScalarId(QStringLiteral("SELECT lastId FROM tb_sequence WHERE tableName = @table AND "
                                                "typeof(lastId) = 'integer'"),
                                 name) != last + n)
        throw DbError(QStringLiteral("编号序列不可用: ") + table);
    guard.commit();
    return last + 1;
}

// Returns the row's rowVersion, or -1 when no row has that id. CheckGuard reads -1 as a deleted
// record.
int StoredVersion(const QString& table, qint64 id)
{
    CheckSqlName(table);
    const RecordSetPtr rs =
        ExecuteSql(QStringLiteral("SELECT rowVersion FROM ") + table + QStringLiteral(" WHERE id = @id"),
                   ParamMap{{QStringLiteral("@id"), id}});
    return rs && !rs->isEmpty() ? rs->value(0, 0).toInt() : -1;
}

// Every update through here raises rowVersion by one, which is what makes a stale stampVersion in
// CheckGuard fail. params must bind @id, and no row matched raises missingText.
void UpdateStamped(const QString& table, const QString& assignments, const ParamMap& params,
                   const QString& missingText)
{
    ExecuteChangingRow(QStringLiteral("update ") + table + QStringLiteral(" set ") + assignments +
                           QStringLiteral(",rowVersion=rowVersion+1 where id=@id"),
                       params, missingText);
}

// An empty result gives 0, so a missing row and a stored 0 read the same to callers.
qint64 ScalarId(const QString& sql, const ParamMap& params)
{
    const RecordSetPtr rs = ExecuteSql(sql, params);
    return rs && !rs->isEmpty() ? rs->value(0, 0).toLongLong() : 0;
}

int ScalarInt(const QString& sql, const ParamMap& params)
{
    const RecordSetPtr rs = ExecuteSql(sql, params);
    return rs && !rs->isEmpty() ? rs->value(0, 0).toInt() : 0;
}

// True when every id is a stored id of table. An empty set gives "[]", which counts nothing and
// yields true; any id below 1 yields false before the query runs.
bool AllStored(const QString& table, const QSet<qint64>& ids)
{
    CheckSqlName(table);
    QString list;
    // Reserves about eight characters per id plus the brackets. The text is a JSON array such as
    // "[3,7]", which json_each unpacks row by row.
    list.reserve(ids.size() * 8 + 2);
    list.append(QLatin1Char('['));
    for (const qint64 id : ids) {
        if (id < 1)
            return false;
        if (list.size() > 1)
            list.append(QLatin1Char(','));
        list.append(QString::number(id));
    }
    list.append(QLatin1Char(']'));
    // The ids go in as one bound list: the statement is the same for any
    // number of them and is prepared once.
    return ScalarInt(QStringLiteral("SELECT COUNT(*) FROM json_each(@ids) AS j WHERE NOT EXISTS "
                                    "(SELECT 1 FROM ") +
                         table + QStringLiteral(" AS t WHERE t.id = j.value)"),
                     ParamMap{{QStringLiteral("@ids"), list}}) == 0;
}

RecordSetPtr ReadTreeLevel(const QString& source, qint64 parentId)
{
    // The source text is the program's own; the id is bound.
    return ExecuteSql(QStringLiteral("select * from ") + source +
                          QStringLiteral(" where parentid= @parentid order by orderBy"),
                      ParamMap{{QStringLiteral("@parentid"), parentId}});
}

namespace
{
// The statement that counts 1 while the logged-in user's department, as
// stored now, lacks the grant: a row of grants (tb_user_group_fun, column
// funCode, or tb_account_fun, column accountId) for value. A user disabled
// (or deleted) since the login holds no grant.
RefCheck GrantCheck(const QString& grants, const QString& column, const QVariant& value)
{
    if (CurrentUser.id < 1)
        return {kForbiddenText, QStringLiteral("SELECT 0"), {}};
    return {kForbiddenText,
            QStringLiteral("SELECT NOT EXISTS (SELECT 1 FROM v_user u INNER JOIN ") + grants +
                QStringLiteral(" g ON g.departmentId = u.dictionaryId WHERE u.id = @rightUser AND "
                               "u.isStart = 1 AND g.") +
                column + QStringLiteral(" = @granted)"),
            ParamMap{{QStringLiteral("@rightUser"), CurrentUser.id}, {QStringLiteral("@granted"), value}}};
}

// A RefCheck counts the rows that refuse, so the check holds only when the count is zero.
bool Holds(const RefCheck& check)
{
    return ScalarInt(check.countSql, check.params) == 0;
}
} // namespace

bool MayWrite(const QString& right)
{
    // An empty right needs no grant.
    return right.isEmpty() || Holds(RefCheck::Right(right));
}

bool MayUseAccountTag(qint64 accountId)
{
    return Holds(GrantCheck(QStringLiteral("tb_account_fun"), QStringLiteral("accountId"), accountId));
}

// Empty when the grant is held. Otherwise it names the account from tb_dictionary, falling back to
// its number when no name row exists.
QString AccountTagRefusal(qint64 accountId)
{
    if (MayUseAccountTag(accountId))
        return {};
    const RecordSetPtr rs = ExecuteSql(QStringLiteral("SELECT uname FROM tb_dictionary WHERE id = @id"),
                                       ParamMap{{QStringLiteral("@id"), accountId}});
    const QString name =
        rs && !rs->isEmpty() ? rs->value(0, 0).toString().trimmed() : QString::number(accountId);
    return QStringLiteral("本部门已没有账目标识[%1]的权限,请与系统管理联系!").arg(name);
}

// Empty when no user is logged in. Otherwise it is a subquery of the account ids granted to the
// user's department, yielding none for a disabled user.
QString PermittedAccountsSql()
{
    if (CurrentUser.id < 1)
        return {};
    // The id is the program's own number, written into the text.
    return QStringLiteral("SELECT f.accountId FROM tb_account_fun AS f WHERE f.departmentId = (SELECT "
                          "u.dictionaryId FROM v_user AS u WHERE u.id = %1 AND u.isStart = 1)")
        .arg(CurrentUser.id);
}

bool UserActiveNow()
{
    // With no logged-in user there is no one to disable, so the answer is true.
    if (CurrentUser.id < 1)
        return true;
    // v_user gives the one reading of the stored flag (1 enabled, 0 not).
    return ScalarInt(QStringLiteral("SELECT COUNT(*) FROM v_user WHERE id = @id AND isStart = 1"),
                     ParamMap{{QStringLiteral("@id"), CurrentUser.id}}) > 0;
}

bool MayUseLocation(qint64 locationId)
{
    return Holds(GrantCheck(QStringLiteral("tb_location_fun"), QStringLiteral("locationId"), locationId));
}

// Works like AccountTagRefusal but reads the location's name from tb_location.
QString LocationRefusal(qint64 locationId)
{
    if (MayUseLocation(locationId))
        return {};
    const RecordSetPtr rs = ExecuteSql(QStringLiteral("SELECT uname FROM tb_location WHERE id = @id"),
                                       ParamMap{{QStringLiteral("@id"), locationId}});
    const QString name =
        rs && !rs->isEmpty() ? rs->value(0, 0).toString().trimmed() : QString::number(locationId);
    return QStringLiteral("本部门已没有库位[%1]的权限,请与系统管理联系!").arg(name);
}

namespace
{
// The nesting depth of GuardedScope, kept in a function-local static and shared by all callers.
int& guardedDepth()
{
    static int depth = 0;
    return depth;
}
} // namespace

GuardedScope::GuardedScope()
{
    ++guardedDepth();
}

GuardedScope::~GuardedScope()
{
    --guardedDepth();
}

// Both are required: a scope opened without a transaction does not count as a guarded write.
bool InGuardedWrite()
{
    return guardedDepth() > 0 && InTransaction();
}

void RequireGuardedWrite()
{
    if (!InGuardedWrite())
        throw DbError(QStringLiteral("写入未经权限检查,已取消!"));
}

// Checks in order and returns the first failure with its kind and text; a default verdict means
// every check passed. Only DbError from the callbacks becomes a verdict, so any other exception
// passes up to the caller.
GuardVerdict CheckGuard(const WriteGuard& guard)
{
    // A grant is read only for a user enabled now, so a right's check is
    // also the check of the user.
    if (guard.right.isEmpty() ? !UserActiveNow() : !MayWrite(guard.right))
        return {GuardCheck::Right, kForbiddenText};
    if (guard.referencesStored) {
        try {
            guard.referencesStored();
        } catch (const DbError& e) {
            return {GuardCheck::References, e.message()};
        }
    }
    QList<qint64> tags;
    // The tag already stored on the row is checked as well as the new one, so a write can neither
    // leave nor enter an account the department may not use.
    if (!guard.tagTable.isEmpty()) {
        CheckSqlName(guard.tagTable);
        const qint64 stored = ScalarId(QStringLiteral("SELECT accountId FROM ") + guard.tagTable +
                                           QStringLiteral(" WHERE id = @id"),
                                       ParamMap{{QStringLiteral("@id"), guard.tagRowId}});
        if (stored > 0)
            tags.append(stored);
    }
    // A new tag equal to the stored one is checked once.
    if (guard.accountId > 0 && !tags.contains(guard.accountId))
        tags.append(guard.accountId);
    for (const qint64 tag : tags) {
        const QString refusal = AccountTagRefusal(tag);
        if (!refusal.isEmpty())
            return {GuardCheck::Tag, refusal};
    }
    QList<qint64> locations = guard.locationIds;
    if (guard.storedLocationIds)
        locations += guard.storedLocationIds();
    // Given and stored locations are checked together. locationLabel, when set, prefixes the
    // refusal with the caller's label for that location.
    for (const qint64 location : locations) {
        const QString refusal = LocationRefusal(location);
        if (!refusal.isEmpty())
            return {GuardCheck::Location,
                    guard.locationLabel ? guard.locationLabel(location) + refusal : refusal};
    }
    // The stamp is checked after the rights, so a refused user learns nothing of the record's
    // state.
    if (!guard.stampTable.isEmpty()) {
        const int stored = StoredVersion(guard.stampTable, guard.stampId);
        if (stored < 0)
            return {GuardCheck::Missing, guard.missingText};
        if (stored != guard.stampVersion)
            return {GuardCheck::Changed, guard.changedText};
    }
    if (guard.unchanged) {
        try {
            guard.unchanged();
        } catch (const DbError& e) {
            return {GuardCheck::Compare, e.message()};
        }
    }
    return {};
}

QString GuardRefusal(const WriteGuard& guard)
{
    return CheckGuard(guard).text;
}

// The transaction opens before the checks, so the checks and the body see the same database state.
// commit is reached only when the checks pass and the body returns.
void RunGuarded(const WriteGuard& guard, const std::function<void()>& body)
{
    TransactionGuard trans;
    // While this scope lives, InGuardedWrite is true for the body's statements.
    const GuardedScope scope;
    const GuardVerdict verdict = CheckGuard(guard);
    if (verdict.failed != GuardCheck::None)
        throw GuardRefused(verdict);
    body();
    trans.commit();
}

// The result comes from RunTrans over the guarded run.
m_DBresult GuardedTrans(const WriteGuard& guard, const std::function<void()>& body)
{
    return RunTrans([&] { RunGuarded(guard, body); });
}

RefCheck RefCheck::Right(const QString& right)
{
    return GrantCheck(QStringLiteral("tb_user_group_fun"), QStringLiteral("funCode"), right);
}

// The refusal applies when any row of table has column equal to value. Both names are checked
// before they are written into the text.
RefCheck RefCheck::Uses(const QString& refusal, const QString& table, const QString& column,
                        const QVariant& value)
{
    CheckSqlName(table);
    CheckSqlName(column);
    return {refusal,
            QStringLiteral("select count(*) from ") + table + QStringLiteral(" where ") + column +
                QStringLiteral("=@refValue"),
            ParamMap{{QStringLiteral("@refValue"), value}}};
}

RefCheck RefCheck::BillUses(const BillDirectionFacts& bills, const QString& subject, const QString& table,
                            const QString& column, const QVariant& value)
{
    return Uses(QStringLiteral("当前%1在%2表已经建账,不能删除!").arg(subject, bills.billWord), table, column,
                value);
}

// The reference checks run inside the guarded transaction, so the counts and the delete see the
// same rows.
m_DBresult DeleteWithRefChecks(const WriteGuard& guarded, const QList<RefCheck>& checks,
                               const std::function<void()>& deleteRows)
{
    int refusedCount = 0;
    m_DBresult result = GuardedTrans(guarded, [&] {
        const RefCheckResult refusal = FirstRefusal(checks);
        if (!refusal.isOK) {
            refusedCount = refusal.fkCount;
            throw DbError(refusal.strMsg);
        }
        deleteRows();
    });
    // On failure, int_Count carries the refusing check's row count. It is 0 when the failure came
    // from the guard or the delete itself.
    if (!result.isResult)
        result.int_Count = refusedCount;
    return result;
}

} // namespace dbrun

// Walks upward from parentId and stops at the top (0). For example, with id 5, parentId 8 and
// parentOf(8) returning 5, the walk reaches 5 and reports a cycle.
bool IsParentCycle(qint64 id, qint64 parentId, const std::function<qint64(qint64)>& parentOf)
{
    if (parentId == id)
        return true;
    QSet<qint64> visited;
    qint64 current = parentId;
    while (current != 0) {
        // A node seen twice is a loop that does not pass through id; counting it as a cycle ends
        // the walk.
        if (visited.contains(current))
            return true;
        visited.insert(current);
        current = parentOf(current);
        if (current == id)
            return true;
    }
    return false;
}

namespace dbrun
{

// Stops at the first check whose count is above zero. When none is, the result is returned as
// constructed.
RefCheckResult FirstRefusal(const QList<RefCheck>& checks)
{
    RefCheckResult result;
    for (const RefCheck& check : checks) {
        const int count = ScalarInt(check.countSql, check.params);
        if (count > 0) {
            result.fkCount = count;
            result.strMsg = check.refusal;
            result.isOK = false;
            break;
        }
    }
    return result;
}

} // namespace dbrun
