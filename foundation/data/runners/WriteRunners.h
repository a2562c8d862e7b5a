#pragma once

// The query patterns the data classes share: selections by condition,
// scalars, the rights of a write, checked writes with their ids and stamps,
// and the checked deletes.

#ifdef WMS_WINDOW_LAYER
#error "A window library does not reach the statement runners"
#endif

#include "BillDirection.h"
#include "Connection.h"
#include "ConnectionRunners.h"
#include "DataAccess.h"
#include "DbError.h"
#include "KeyValue.h"
#include "RecordSet.h"
#include "RefCheckResult.h"
#include "StatementRunners.h"
#include "m_DBresult.h"
#include "m_condition.h"
#include "m_recordSet.h"

#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <type_traits>

namespace dbrun
{

// The rows of selectFrom (a select list with its from clause) that meet the
// conditions (their keys read from fields), with the condition kept for
// totals, export and printing; tail follows the conditions (an order by).
// Database errors pass to the caller.
m_recordSet SelectForConditions(const QString& selectFrom, const m_conditions& conditions,
                                const SearchFields& fields, const QString& tail = {});

// The first column of the first row as a whole number; 0 when there is no row.
int ScalarInt(const QString& sql, const ParamMap& params = {});
// The same in 64 bits, for an id: ids run past 2,147,483,647.
qint64 ScalarId(const QString& sql, const ParamMap& params = {});

// Whether every id of ids names a row of table (an id below 1 names none),
// asked in one statement however many ids there are.
bool AllStored(const QString& table, const QSet<qint64>& ids);

// The rows of a tree source (a table name or a derived table, the program's
// own text) whose parentid is parentId, in their orderBy order.
RecordSetPtr ReadTreeLevel(const QString& source, qint64 parentId);

// The rights as they stand when a write runs, checked inside its transaction:
// another workstation may have taken a right or an account tag from the
// user's department (or moved the user) since the window checked it, and a
// window opened before then writes nothing. The department is the one stored
// for the logged-in user (CurrentUser) now; with no user logged in (id 0: the
// tools) nothing is refused.
// Whether the department holds the function right (an empty right: always).
bool MayWrite(const QString& right);
// Whether the department holds the account tag accountId.
bool MayUseAccountTag(qint64 accountId);
// The refusal of a write under account tag accountId that the department no
// longer holds, naming the tag; the empty text while it holds it.
QString AccountTagRefusal(qint64 accountId);
// The statement that lists the account tags (accountId) the logged-in user's
// department holds as stored now: none for a user disabled or deleted since
// the login. The empty text with no user logged in (the tools: every tag).
// Reads (searches, counts, pages, sums) keep to it.
QString PermittedAccountsSql();

// Runs a statement that must change a row; none changed (the record is gone)
// throws DbError(missingText).
void ExecuteChangingRow(const QString& sql, const ParamMap& params,
                        const QString& missingText = QStringLiteral("当前记录不存在!"));

// Takes count new ids of table inside the current write transaction and
// answers the first; the others follow it. A table with a sequence
// (tb_sequence) never hands out an id twice, not even that of a row deleted
// since: the sequence moves past every id taken and every id stored. A table
// whose sequence row is missing, or holds no whole number after a hand edit,
// gets it mended above every id the table stores and every id other rows name.
// Ids are 64-bit and never 0 or negative; a sequence that would run past the
// largest 64-bit id refuses (DbError) rather than wrap.
qint64 TakeIds(const QString& table, int count = 1);

// The change stamp of a record (its rowVersion) as stored; -1 when the row is gone.
int StoredVersion(const QString& table, qint64 id);
// For a write whose guard compared the record's change stamp (the guard's
// stamp, inside the same write transaction): sets the columns of assignments
// ("a=@a,b=@b") on the row @id of table and moves the stamp on; params hold
// @id and the assignments' values. DbError(missingText) when the row is gone.
void UpdateStamped(const QString& table, const QString& assignments, const ParamMap& params,
                   const QString& missingText = QStringLiteral("当前记录不存在!"));

// ---- the guarded write ----
//
// Every write of a data class runs through GuardedTrans (or RunGuarded): one
// write transaction that first checks, with the database as it stands inside
// it, what the write must still hold. A data class never opens a transaction
// of its own (cmake/DataClassLayer.h keeps it from naming one).
struct WriteGuard {
    // The act's function right (tb_user_group_fun) for the logged-in user's
    // department as stored now; the empty text asks for no right of its own.
    // A user disabled or deleted since the login holds nothing: every guarded
    // write of theirs is refused, with or without a right.
    QString right;
    // The rows the record names must still be stored: throws the refusal
    // (DbError) for one gone. Runs after the right and before the tag and the
    // locations are asked, so that a row deleted elsewhere is named as gone,
    // not as one the department may not use.
    std::function<void()> referencesStored;
    // The account tag stored on the row tagRowId of tagTable (its accountId
    // column), read inside the write: the tag of the record as it stands,
    // held by the department now (no table, or no such row: none asked).
    QString tagTable;
    qint64 tagRowId = 0;
    // The account tag the record names (0: none), held by the department now.
    qint64 accountId = 0;
    // The locations the record names, held by the department now, in the
    // order they are asked.
    QList<qint64> locationIds;
    // The locations the stored record names, read inside the write (the lines
    // of a stored bill); asked after locationIds.
    std::function<QList<qint64>()> storedLocationIds;
    // The words a location's refusal starts with (the line that names it:
    // "第2行:"); without it the refusal names the location alone.
    std::function<QString(qint64)> locationLabel;
    // The record as the clerk read it: the row stampId of stampTable with the
    // change stamp stampVersion (no table: no stamp compared).
    QString stampTable;
    qint64 stampId = 0;
    int stampVersion = 0;
    QString missingText = QStringLiteral("当前记录不存在!");
    QString changedText = kRecordChangedText;
    // A compare of what was read, for records without a stamp: throws the
    // refusal (DbError) when the stored record is no longer the one read.
    std::function<void()> unchanged;

    static WriteGuard Right(const QString& right)
    {
        WriteGuard g;
        g.right = right;
        return g;
    }
    // The guard of a maintenance window's save of the record id of table: a
    // new record (id below 1) needs addRight; a stored one needs changeRight
    // and its change stamp as the window read it (version), refused with
    // missing when the row is gone (the empty text: the common one).
    static WriteGuard Save(const QString& table, qint64 id, int version, const QString& addRight,
                           const QString& changeRight, const QString& missing = {})
    {
        if (id < 1)
            return Right(addRight);
        WriteGuard g = Right(changeRight);
        g.stamp(table, id, version, missing);
        return g;
    }
    WriteGuard& tag(qint64 id)
    {
        accountId = id;
        return *this;
    }
    WriteGuard& references(std::function<void()> check)
    {
        referencesStored = std::move(check);
        return *this;
    }
    WriteGuard& storedTag(const QString& table, qint64 id)
    {
        tagTable = table;
        tagRowId = id;
        return *this;
    }
    WriteGuard& locations(const QList<qint64>& ids)
    {
        locationIds = ids;
        return *this;
    }
    WriteGuard& locations(const QList<qint64>& ids, std::function<QString(qint64)> label)
    {
        locationIds = ids;
        locationLabel = std::move(label);
        return *this;
    }
    WriteGuard& storedLocations(std::function<QList<qint64>()> read, std::function<QString(qint64)> label)
    {
        storedLocationIds = std::move(read);
        locationLabel = std::move(label);
        return *this;
    }
    WriteGuard& stamp(const QString& table, qint64 id, int version, const QString& missing = {},
                      const QString& changed = {})
    {
        stampTable = table;
        stampId = id;
        stampVersion = version;
        if (!missing.isEmpty())
            missingText = missing;
        if (!changed.isEmpty())
            changedText = changed;
        return *this;
    }
    WriteGuard& compare(std::function<void()> check)
    {
        unchanged = std::move(check);
        return *this;
    }
};

// Runs body in one write transaction after guard's checks; the first check
// that fails refuses with its text and nothing is written. Any exception of
// body rolls everything back. Answers as RunTrans does (nested in an outer
// write: failures are thrown on).
m_DBresult GuardedTrans(const WriteGuard& guard, const std::function<void()>& body);
// The same for a write whose refusals are thrown to its caller: a check of
// the guard's as GuardRefused, a failure of body as it comes (DbError).
void RunGuarded(const WriteGuard& guard, const std::function<void()>& body);
// Whether a guarded write is running on this connection now.
bool InGuardedWrite();

// The guard's checks in the order they are asked.
enum class GuardCheck { None, Right, References, Tag, Location, Missing, Changed, Compare };
// The first of a guard's checks that fails, with its refusal.
struct GuardVerdict {
    GuardCheck failed = GuardCheck::None;
    QString text;
};
// Inside a write transaction: the first of guard's checks that fails (None
// and the empty text when all hold).
GuardVerdict CheckGuard(const WriteGuard& guard);
// The refusal of the first of guard's checks that fails, the empty text when all hold.
QString GuardRefusal(const WriteGuard& guard);
// A guarded write refused by one of its guard's checks, with its text.
class GuardRefused : public DbError
{
  public:
    explicit GuardRefused(const GuardVerdict& verdict) : DbError(verdict.text), m_check(verdict.failed) {}
    GuardCheck check() const { return m_check; }

  private:
    GuardCheck m_check;
};
// Marks the scope it lives in as a guarded write (inside a write transaction
// whose guard was checked).
class GuardedScope
{
  public:
    GuardedScope();
    ~GuardedScope();
    GuardedScope(const GuardedScope&) = delete;
    GuardedScope& operator=(const GuardedScope&) = delete;
};
// Throws DbError unless a guarded write is running: the shared write patterns
// below never open a write of their own.
void RequireGuardedWrite();

// Whether the logged-in user is enabled (v_user.isStart, the one reading of
// the stored flag) as stored now; true with no user logged in (the tools).
bool UserActiveNow();
// Whether the department holds the location locationId as stored now.
bool MayUseLocation(qint64 locationId);
// The refusal of a write at a location the department no longer holds,
// naming it; the empty text while it holds it.
QString LocationRefusal(qint64 locationId);

// Writes a new record under the next id of table (TakeIds), taken in one
// write transaction with write(copy), so that two writers never take the
// same id. The record takes the written copy only when the write holds; a
// failure is thrown as DbError and rolls the write back.
template <class Model, class Write> void InsertWithNextId(const QString& table, Model& record, Write write)
{
    RequireGuardedWrite();
    Model added = record;
    TransactionGuard guard;
    added.id = TakeIds(table);
    write(added);
    guard.commit();
    record = added;
}

// The same for a write that answers with its result (RunTrans).
template <class Model, class Write>
m_DBresult AddWithNextId(const WriteGuard& guarded, const QString& table, Model& record, Write write)
{
    return GuardedTrans(guarded, [&] { InsertWithNextId(table, record, write); });
}

// The first row of a query as a record (read turns the row into one), read
// through the shared record set, which is left closed; a default record when
// no row matches.
template <class Read> auto ReadFirstShared(const QString& sql, const ParamMap& params, Read read)
{
    using Model = std::decay_t<std::invoke_result_t<Read, const RecordSet&>>;
    CloseRs();
    SharedRs = ExecuteSql(sql, params);
    Model m;
    if (SharedRs && !SharedRs->isEmpty())
        m = read(*SharedRs);
    CloseRs();
    return m;
}

// One reference check of a delete: while countSql (a query whose first column
// counts the rows that still use the record) counts a row, the delete is
// refused with the text refusal.
struct RefCheck {
    QString refusal;
    QString countSql;
    ParamMap params;

    // The common check: rows of table whose column holds value.
    static RefCheck Uses(const QString& refusal, const QString& table, const QString& column,
                         const QVariant& value);
    // The check while a bill of direction bills names the record in column
    // of table (one of that direction's tables), refusing with the windows'
    // text "当前" + subject + "在入库表已经建账,不能删除!" (出库表 outbound).
    static RefCheck BillUses(const BillDirectionFacts& bills, const QString& subject, const QString& table,
                             const QString& column, const QVariant& value);
    // The check that the user's department still holds right (MayWrite),
    // refusing with kForbiddenText; it comes first in a delete's checks.
    static RefCheck Right(const QString& right);
};

// A delete that other rows may forbid. Runs the checks in their order and,
// when none counts a row, deleteRows, all in one write transaction (so nothing
// can take up the record between the check and the delete). The first check
// that counts a row refuses: a failed result with its text and int_Count its
// count, nothing deleted. Any failure of deleteRows (a DbError such as
// "当前记录不存在!") rolls back and answers a failed result with its text and
// int_Count 0. Inside an outer transaction both are thrown on as DbError, as
// RunTrans does, so that the outer work fails as a whole.
// The guard's checks come before the reference checks.
m_DBresult DeleteWithRefChecks(const WriteGuard& guarded, const QList<RefCheck>& checks,
                               const std::function<void()>& deleteRows);

// Saves a record as the maintenance windows do: a stored one (id above 0)
// through update(copy), a new one under the next free id of table through
// add(copy). check(copy) runs first in the same write transaction (writers are
// serialised, so no other workstation can store a clashing row between the
// check and the write) and answers the refusal text, or an empty text to go
// on; a refusal writes nothing and is answered. The record takes the written
// copy only when the write holds. Database errors roll back and are thrown as
// DbError.
// guarded's checks run first; their refusal is answered like check's.
template <class Model, class Check, class Update, class Add>
QString SaveChecked(const WriteGuard& guarded, const QString& table, Model& record, Check check,
                    Update update, Add add)
{
    Model m = record;
    TransactionGuard trans;
    const GuardedScope scope;
    QString refusal = GuardRefusal(guarded);
    if (refusal.isEmpty())
        refusal = check(m);
    if (!refusal.isEmpty())
        return refusal;
    if (m.id > 0)
        update(m);
    else
        InsertWithNextId(table, m, add);
    trans.commit();
    record = m;
    return {};
}

// The first of checks that counts a row (isOK true when none does). A delete
// runs them inside its write (DeleteWithRefChecks); a data class may also ask
// them beforehand to name the refusal before the user is asked to confirm.
RefCheckResult FirstRefusal(const QList<RefCheck>& checks);

} // namespace dbrun

using namespace dbrun;
