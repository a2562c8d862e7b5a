#pragma once

// The state and the inner routines the database files share: the
// connection's state, its failures, its lock waits and the reading of a
// statement's text. For the files of this folder only; nothing outside the
// database layer includes it.

#ifdef WMS_WINDOW_LAYER
#error "A window library does not reach the database layer's inner routines"
#endif

#include "DbError.h"
#include "KeyValue.h"
#include "RecordSet.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <functional>
#include <unordered_map>
#include <unordered_set>

class QSqlError;
struct sqlite3;

namespace dbdetail
{

// A statement that outlives the call that ran it (a row reader's): it is let
// go before the connection closes.
class OpenStatement
{
  public:
    virtual void end() = 0;

  protected:
    ~OpenStatement() = default;
};

struct ConnState {
    // Write statements prepared once per connection: a bill of many lines
    // runs the same INSERT again and again inside one transaction.
    QHash<QString, QSqlQuery> writeCache;
    // Queries prepared once per connection as well, with the field names of
    // their results: a lookup by code or barcode runs the same SELECT for
    // every scanned item.
    struct CachedRead {
        QSqlQuery query;
        QSqlRecord record;      // the result's columns as last read
        RecordFieldsPtr fields; // their names, shared with every result
    };
    std::unordered_map<QString, CachedRead> readCache;
    QString appPathOverride;
    QString connString;
    bool endOnMissingDb = false;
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
    qint64 lockWaitPolled = 0; // when the poll was last called, in the wait
    // The row readers open on the connection (OpenRowReader).
    std::unordered_set<OpenStatement*> readers;
};

ConnState& cs();

// A failure the database reported (DbError's message and details). A write
// refused because the database file is gone (its folder removed or moved, say)
// says that rather than that the file is read only.
DbError failure(int code, const QString& text);
DbError failure(const QSqlError& e);
// The same for a failure of SQLite's own interface on the connection db.
DbError failure(sqlite3* db, int code);

// The shared connection's SQLite handle; null when it has none.
sqlite3* connHandle();

// Ends the lock wait of the statement that just ran, if it had one.
void lockWaitOver();

// Ends the program (or calls the hook tests put in its place).
void endProgram();

// The database file's name in its folder.
QString dbName();

// One statement ready for the driver: "@name" placeholders turned into "?"
// with their values in order, program-made raw values written into the text.
struct Prepared {
    QString sql;
    QVariantList values;
};

// A query by its first word; a text that is no query is not run at all.
bool looksLikeQuery(const QString& sql);
Prepared prepare(const QString& sql, const ParamMap* params);
// Runs a prepared statement on the shared connection; throws DbError on failure.
QSqlQuery run(const Prepared& p);
// Reads every row of q. cached, when given, is the statement's own entry.
RecordSetPtr readAll(QSqlQuery& q, ConnState::CachedRead* cached = nullptr);

} // namespace dbdetail
