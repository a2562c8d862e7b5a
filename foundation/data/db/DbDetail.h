#pragma once

// The state and the inner routines the database files share: the
// connection's state, its failures, its lock waits, the reading of a
// statement's text and the statements kept prepared. For the files of this
// folder only; nothing outside the database layer includes it.

#ifdef WMS_WINDOW_LAYER
#error "A window library does not reach the database layer's inner routines"
#endif

#include "DbError.h"
#include "KeyValue.h"
#include "RecordSet.h"
#include "SqlStatement.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <functional>
#include <unordered_map>
#include <unordered_set>

class QSqlDatabase;
struct sqlite3;

namespace dbdetail
{

// A statement that lives outside the call that made it (a row reader's, a
// repeated write's): it is let go before the connection closes.
class OpenStatement
{
  public:
    virtual void end() = 0;

  protected:
    ~OpenStatement() = default;
};

// A statement of the shared connection kept prepared for its text, with the
// names of its result: a bill of many lines runs the same INSERT again and
// again inside one transaction, and a lookup by code or barcode runs the same
// SELECT for every scanned item.
struct KeptStatement {
    SqlStatement statement;
    RecordFieldsPtr fields;  // the result's names, shared with every result read
    QList<QByteArray> names; // the same as SQLite gives them, to see they still hold
};

struct ConnState {
    // The statements kept prepared on the connection, by their text; a
    // statement in use is taken out (take) and given back after (giveBack).
    std::unordered_map<QString, KeptStatement> kept;
    QString appPathOverride;
    QString connString;
    bool endOnMissingDb = false;
    // The program is starting (SetEndProgramOnMissingDb(true) until it is
    // set off again): any wait for another workstation says so in a window.
    bool starting = false;
    std::function<void()> endHook;
    int transDepth = 0;
    // Counts the openings and closings of the connection: a statement kept
    // from an earlier opening is not put back.
    quint64 connection = 0;
    int busyTimeout = 30000;
    std::function<void(bool)> lockWaitHook;
    std::function<void()> lockWaitPoll;
    // What the opening of the database waits for, while it waits to write.
    QString lockWaitReason;
    QElapsedTimer lockWait; // runs while a statement waits for a lock
    bool lockWaitShown = false;
    // Asked when a statement's wait for a lock ran out: true to wait again.
    std::function<bool(const QString& question)> lockWaitRetry;
    bool lockWaitRanOut = false;   // the statement that just failed waited the whole time
    bool lockWaitAgain = false;    // the clerk chose to wait again: say so at once
    bool lockWaitWrites = false;   // the statement waiting writes (or its transaction does)
    bool writeTransaction = false; // a write transaction is begun or running
    qint64 lockWaitPolled = 0;     // when the poll was last called, in the wait
    // The statements in use outside the kept ones (row readers, repeated writes).
    std::unordered_set<OpenStatement*> open;
};

ConnState& cs();

// A failure the database reported (DbError's message and details). A write
// refused because the database file is gone (its folder removed or moved, say)
// says that rather than that the file is read only.
DbError failure(int code, const QString& text);
// The same for a failure of SQLite's own interface on the connection db.
DbError failure(sqlite3* db, int code);

// The shared connection's SQLite handle; null when it has none.
sqlite3* connHandle();
// The SQLite handle of a connection the driver opened; null when it has none.
sqlite3* handleOf(const QSqlDatabase& db);

// Ends the lock wait of the statement that just ran, if it had one.
void lockWaitOver();
// A statement's wait for another workstation's lock ran out: whether the
// clerk chooses to wait again (no one to ask: no).
bool waitAgain();
// What a statement waiting for a lock waits to do: "打开", "写入" or "读取".
QString waitedFor(const ConnState& s);

// What the statement prepared last on the shared connection does beyond
// reading, as SQLite told while preparing it: it writes the database file (a
// table, an index, a view or a trigger of it, or a PRAGMA that sets its
// header; TEMP tables are no part of the file), or it begins or ends a
// transaction.
struct PrepareNote {
    bool writesFile = false;
    bool controlsTransaction = false;
};
PrepareNote& prepareNote();
// Has SQLite tell the connection db what each statement prepared on it does
// (prepareNote). Done once, when the connection opens: setting it again
// would expire every statement prepared, those being read too.
void WatchWrites(sqlite3* db);
// Whether the database file may be written now: a guarded write is running
// or the database layer's own upkeep holds the door (LayerWrites).
bool FileWritesOpen();
bool LayerDoorOpen();

// Ends the program (or calls the hook tests put in its place).
void endProgram();

// The database file's name in its folder.
QString dbName();

// One statement ready for the engine: "@name" placeholders turned into "?"
// with their values in order, program-made number lists written into the text.
struct Prepared {
    QString sql;
    QVariantList values;
};

// A query by its first word; a text that is no query is not run at all.
bool looksLikeQuery(const QString& sql);
Prepared prepare(const QString& sql, const ParamMap* params);

// The statement kept for sql on the shared connection (opened first), taken
// out of the kept ones, or one prepared now; throws DbError when it cannot be
// prepared.
KeptStatement take(const QString& sql);
// Keeps the statement for sql again, reset, unless the connection it was
// prepared on has been closed since.
void giveBack(const QString& sql, KeptStatement statement, quint64 connection);
// The statement's first step: a lock it waited for is over once it answers.
bool firstStep(SqlStatement& statement);
// Runs a prepared statement on the shared connection: the rows of one that
// yields rows, nullptr for any other. Throws DbError on failure.
RecordSetPtr runPrepared(const Prepared& p);

} // namespace dbdetail
