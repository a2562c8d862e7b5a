#pragma once

// The statement engine: every statement of the database layer is prepared,
// bound, stepped and read here, on SQLite's own interface, whichever runner
// asks for it (the record sets, the row readers, the repeated writes, the
// transactions, the schema steps). Values are bound and read as the Qt
// driver binds and reads them, so a runner gives the same values whichever
// way it reads its rows. A runner on the shared connection ends a lock wait
// itself after the first step (firstStep). For the files of the database
// folder only.

#ifdef WMS_WINDOW_LAYER
#error "A window library does not reach the database layer's inner routines"
#endif

#include "RowReader.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

namespace dbdetail
{

// A statement's failure: whether there was one, SQLite's code for it (0 for
// the engine's own refusals) and the database's words.
struct SqlFailed {
    bool failed = false;
    int code = 0;
    QString text;
    // The engine refused to run a write outside a guarded write: text is
    // the refusal as the clerk reads it.
    bool unguarded = false;
};

class SqlStatement
{
  public:
    SqlStatement() = default;
    // Prepares the one statement of sql on db. Throws DbError when it cannot
    // be prepared, when sql holds more than one statement, and for a text
    // that holds none.
    SqlStatement(sqlite3* db, const QString& sql);
    ~SqlStatement();
    SqlStatement(SqlStatement&& other) noexcept;
    SqlStatement& operator=(SqlStatement&& other) noexcept;
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    // The same without throwing: an empty statement whose failure() says why.
    static SqlStatement TryPrepare(sqlite3* db, const QString& sql);

    bool isNull() const { return m_stmt == nullptr; }
    sqlite3* db() const { return m_db; }
    // A statement with result columns yields rows (a query, a PRAGMA that answers).
    bool isQuery() const;
    int parameterCount() const;
    int columnCount() const;
    // The result's column names as the driver gives them (without quotes).
    QStringList columnNames() const;
    // Whether the result's columns still carry these names (UTF-8, in order).
    bool hasColumns(const QList<QByteArray>& names) const;
    QList<QByteArray> columnNamesUtf8() const;

    // Binds position (from 0) as the Qt driver binds a value: a null value
    // (a null text or bytes included) as Null, a whole number, a real, bytes
    // as a blob, a time or a date and time in ISO form, anything else as its
    // text. The first refusal is kept; step() throws it.
    void bind(int position, const QVariant& value);
    // Each value of values in its position; a count other than the
    // statement's placeholders is refused ("Parameter count mismatch").
    void bindAll(const QVariantList& values);
    void bind(int position, int value);
    void bind(int position, qint64 value);
    void bind(int position, double value);
    // A text bound where it lies: it must live until the statement has run.
    // A null text is bound as the empty text.
    void bindInPlace(int position, const QString& value);

    // Moves to the next row: true on a row, false once the statement is done.
    // A failure resets the statement and throws DbError. A run of a statement
    // that writes the database file (or begins or ends a transaction) is
    // refused before it starts unless the file is open to writes now
    // (LayerWrites.h): the check is made at each run, so a statement kept
    // from a guarded write does not write after it.
    bool step();
    // The same without throwing: SQLITE_ROW, SQLITE_DONE or the failure's
    // code, the statement then reset (failure() holds the database's words).
    int tryStep();
    // Throws the failure tryStep() answered, its values cleared, as step() does.
    [[noreturn]] void raise();
    // After tryStep() answered that another workstation's lock was not let
    // go in time: whether the statement may simply run again, its values
    // kept. It ran outside a transaction (none of it took effect), or it
    // begins or commits one, or its transaction holds no lock on the file
    // yet.
    bool mayRunAgain() const;
    // Lets go of the failure tryStep() answered, to run the statement again.
    void forgetFailure();
    // Whether the statement writes to the database.
    bool writes() const;

    // The current row's column as the Qt driver reads it: an INTEGER as
    // qlonglong, a REAL as double, a text as QString, a BLOB as QByteArray,
    // a Null as a null QString.
    QVariant value(int column) const;
    // The same as stored, read in place (RowReader::stored).
    StoredValue stored(int column) const;

    // The rows the last write changed.
    int changes() const;
    // Ready to run again: reset (it holds no lock) and its values cleared.
    void reset();

    // The last failure, if there was one.
    const SqlFailed& failure() const { return m_failure; }
    // Throws the last failure as DbError, if there was one.
    void check() const;

  private:
    void bound(int rc);
    void fail(int code, const QString& text);

    // Whether a run may start now, as far as what the statement writes goes.
    bool mayStart() const;

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    SqlFailed m_failure;
    // What the statement does beyond reading, noted when it was prepared.
    bool m_writesFile = false;
    bool m_controlsTransaction = false;
};

// Runs one statement of sql on db to its end, reading nothing (BEGIN, a
// PRAGMA that sets, a schema step): the failure, if it did not run.
SqlFailed TryRunOn(sqlite3* db, const QString& sql);

} // namespace dbdetail
