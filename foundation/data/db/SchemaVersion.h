#pragma once

#include <QString>
#include <QStringList>
#include <functional>

struct sqlite3;
namespace dbdetail
{
struct SqlFailed;
}

// The version of the database layout this program reads and writes. The
// database keeps its own in the file header (PRAGMA user_version): a fresh
// database is stamped when it is made, an older one is brought up step by
// step when the program opens it, a newer one is refused and left untouched.
// Databases made before the version was kept read 0.
inline constexpr int kSchemaVersion = 7;

struct SchemaUpgrade {
    // Foreign: the file holds no tables of this program (another program's
    // database, an empty file); Unreadable: the file could not be read at
    // all (damaged, locked). Neither gets anything written.
    enum class Outcome { UpToDate, Newer, Foreign, Unreadable, Failed };
    Outcome outcome = Outcome::UpToDate;
    int found = 0;   // the version the database held when opened
    QString message; // why the database cannot be used (Newer, Failed, Unreadable)
    // Failed or Unreadable because another workstation held the lock for
    // longer than the busy timeout: trying again later may succeed.
    bool busy = false;
    // UpToDate: what the file still holds otherwise than a fresh file and why
    // it was not mended, in one sentence for the clerk; empty when it holds
    // the fresh layout.
    QString notice;
};

// Reads the version of the open database db and runs the steps from there
// to kSchemaVersion in one write transaction, the stamp included: all of
// them or none. Then, and for a file of this version too, the indexes,
// views and triggers a fresh file holds are made where the file lacks them
// or holds them with another meaning (LayoutRepairs), in the same
// transaction, each one whole or not at all.
//
// A file of this version is usable as it is: what cannot be mended there
// (the file is read only, rows break a unique index, another workstation
// holds the write lock, a table holds the name) is left as it was and named
// in notice, and the outcome stays UpToDate. A file that holds the fresh
// layout is only read: it takes no write lock and waits for no other
// workstation. A newer database, and a file that does not hold this
// program's tables, get nothing written.
//
// willWait is told what the write lock is wanted for ("升级" or "修复")
// just before it is taken, so that a long wait can be shown as such.
SchemaUpgrade UpgradeSchema(sqlite3* db, const std::function<void(const QString& what)>& willWait = {});

// The statements of the step that brings a database of version - 1 to
// version (empty outside 1..kSchemaVersion).
const QStringList& SchemaStepStatements(int version);

// Writes the stamp of version (by default this program's) on db (inside the
// caller's transaction); the failure, if it fails.
dbdetail::SqlFailed StampSchemaVersion(sqlite3* db, int version = kSchemaVersion);

// The tables whose ids are taken from a sequence of their own (tb_sequence).
const QStringList& SequencedTableNames();

// An SQL expression for the highest id table has ever been seen to use: its
// largest stored id and every id another row names (a line naming a deleted
// goods item, a bill naming a deleted account tag), 0 when there is none. A
// sequence started from it never gives a new row an id an old row names.
QString HighestNamedIdSql(const QString& table);
