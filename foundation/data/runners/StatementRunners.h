#pragma once

// The runners of statements and transactions, each on the statement engine
// (SqlStatement.h), and the readers of a query's rows.

#ifdef WMS_WINDOW_LAYER
#error "A window library does not reach the statement runners"
#endif

#include "KeyValue.h"
#include "RecordSet.h"
#include "RowReader.h"
#include "m_DBresult.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

namespace dbrun
{

// ---- statements ----

// A statement that yields rows (a query, a PRAGMA that answers) gives them;
// any other statement runs and gives nullptr. Throws DbError on failure.
RecordSetPtr ExecuteSql(const QString& sql);
// The same with "@name" placeholders bound to params.
RecordSetPtr ExecuteSql(const QString& sql, const ParamMap& params);
// Runs one statement with its placeholders bound; answers the rows changed.
int ExecuteParaSql(const QString& sql, const ParamMap& params);
// The "@name" placeholders of a statement in text order (quoted text aside).
QStringList PlaceholderNames(const QString& sql);
// One write statement run many times inside the current transaction (a
// bill's lines): its text is read and prepared once, each run binds the
// values in the order of the "@name" placeholders (names()). Values are
// bound as ExecuteParaSql binds them. Throws DbError on failure.
class RepeatedWrite
{
  public:
    explicit RepeatedWrite(const QString& sql);
    ~RepeatedWrite();
    RepeatedWrite(const RepeatedWrite&) = delete;
    RepeatedWrite& operator=(const RepeatedWrite&) = delete;
    const QStringList& names() const { return m_names; }
    // Answers the rows changed.
    int Run(const QVariantList& values);

    // The same run with its values given one by one, by position (from 0)
    // in the order of names(), without a value list; Run() then writes them.
    // A text is never Null: a null text is bound as the empty text. A text
    // is read where it lies, at Run(): it must live until then.
    void Bind(int position, int value);
    void Bind(int position, qint64 value);
    void Bind(int position, double value);
    void Bind(int position, const QString& value);
    // Any value, as Run(values) binds it (a stored figure of whatever kind).
    void Bind(int position, const QVariant& value);
    int Run();

  private:
    struct Held;
    std::unique_ptr<Held> m_held; // the statement, while this write lives
    QStringList m_names;
};
// Runs a batch of statements in one transaction: every statement or none.
m_DBresult ExecuteTrans(const KeyValue& batch);
// A write transaction for the scope it lives in: begins one (or a savepoint
// inside an outer one), commits on commit(), rolls back when the scope is left
// without it, whatever ends the scope (an exception included).
class TransactionGuard
{
  public:
    // Writes: the database file's write lock is taken at once, so the
    // transaction never has to upgrade a read lock while another workstation
    // writes. WorkTables: reads of the database and writes of this
    // connection's TEMP tables only; no write lock is taken on the file, so
    // other workstations' saves go on meanwhile.
    enum class Kind { Writes, WorkTables };
    explicit TransactionGuard(Kind kind = Kind::Writes);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;
    void commit();

  private:
    int m_depth = 0;
    bool m_done = false;
};

// Runs body inside one write transaction (ids and serials taken inside it are
// safe). Any exception rolls everything back and becomes the failed result
// with its text. Nested calls join the outer transaction; there a failure is
// thrown on as DbError, so that the outer transaction fails as a whole.
m_DBresult RunTrans(const std::function<void()>& body);
// RunTrans for a body that reads the database and writes TEMP tables only (a
// report's work table): one consistent read, no write lock on the file.
m_DBresult RunWorkTableTrans(const std::function<void()>& body);
bool InTransaction();
// Runs hook each time this connection is about to begin a write transaction
// (an outer one, not a savepoint inside it), before it holds the write lock:
// the last moment another connection can still write before the work inside
// sees the database. Tests put the other workstation's writes there; an
// empty hook removes it.
void SetBeforeWriteTransactionHook(std::function<void()> hook);

// Runs a query and gives the reader of its rows; throws DbError on failure
// and for a statement that is not a query. The reader steps the statement
// the connection keeps prepared for the text (SqlStatement.h) and gives it
// back when it goes; its values are those the Qt driver gives (an INTEGER as
// qlonglong, a REAL as double, a text as QString, a BLOB as QByteArray, a
// Null as a null QString). Closing the connection ends every open reader: it
// has no more rows.
std::unique_ptr<RowReader> OpenRowReader(const QString& sql, const ParamMap& params = {});

// A query a data class runs again and again with other values (bill entry's
// lookup, for every item a scanner reads): its text is read once, and its
// statement is prepared once on the connection and kept while that stays
// open. Each run binds the values in the order of the "@name" placeholders
// (a name written twice takes a value each time) as ExecuteParaSql binds
// them, and answers the reader of its rows, valid
// until the next run; a run read to its last row holds no lock. Throws
// DbError on failure, and for a statement that is not a query.
class KeptQuery
{
  public:
    explicit KeptQuery(const QString& sql);
    ~KeptQuery();
    KeptQuery(const KeptQuery&) = delete;
    KeptQuery& operator=(const KeptQuery&) = delete;
    RowReader& Run(const QVariantList& values);

  private:
    struct Rows;
    QStringList m_names;
    QString m_sql; // with "?" for its placeholders
    std::unique_ptr<Rows> m_rows;
};

} // namespace dbrun

using namespace dbrun;
