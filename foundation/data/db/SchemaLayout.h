#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <map>

struct sqlite3;
namespace dbdetail
{
struct SqlFailed;
}

// The tables, indexes, views and triggers of a database: each one's name as
// written, its type and the text the database keeps of it (sqlite_master).
struct LayoutObject {
    QString name;
    QString type;
    QString sql;
};
// By name as the database compares names: in any letter case one object
// (LayoutKey).
using Layout = std::map<QString, LayoutObject>;

// The key of a name in a Layout: SQLite takes "IX_A", "ix_a" and "Ix_A" for
// one name (ASCII letters in any case).
QString LayoutKey(const QString& name);

// Whether two texts of an object say the same to the database: letter case
// outside quoted text, spaces, line breaks, comments, quotes around names
// and "IF NOT EXISTS" aside. Text in single quotes (a message, a value)
// counts as written.
bool SameMeaning(const QString& sql, const QString& otherSql);

// The layout of a fresh database: the base layout and every step, made once
// in memory. Empty when it could not be made.
const Layout& FreshLayout();

// Reads the layout of the database db; false when it cannot be read, and
// failed, when given, says why.
bool ReadLayout(sqlite3* db, Layout& out, dbdetail::SqlFailed* failed = nullptr);

// One index, view or trigger of a fresh database that the found layout lacks
// or holds otherwise, and what makes it as a fresh file holds it.
struct LayoutRepair {
    enum class Kind {
        Missing, // the name is not there
        Differs, // an object of that name says something else (or is of another kind)
        Taken    // a table holds the name: it keeps its rows, so it is not replaced
    };
    Kind kind = Kind::Missing;
    QString type;           // the fresh object's type ("index", "view", "trigger")
    QString name;           // its name as a fresh file writes it
    QString foundType;      // the type of the object found under that name (Differs, Taken)
    QStringList statements; // what makes it: the old object dropped, the fresh one made (none for Taken)
};

// The repairs that bring the layout found to the fresh one. Objects a fresh
// database does not hold are left as they are. Empty when found holds every
// fresh object with the same meaning.
QList<LayoutRepair> LayoutRepairs(const Layout& found);

// What a repair mends, in the clerk's words ("缺少索引ix_a", "视图v_b的定义不同").
QString LayoutRepairText(const LayoutRepair& repair);
