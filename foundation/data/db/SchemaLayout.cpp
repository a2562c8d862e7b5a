/*
 * Checks a database's indexes, views and triggers against those of a freshly built database and
 * plans repairs. FreshLayout builds the reference once, in a private in-memory SQLite connection,
 * from the base schema and every step. ReadLayout loads any database's sqlite_master into a Layout
 * keyed by LayoutKey. LayoutRepairs walks the fresh layout and compares each non-table object by
 * token list (sqlWords via SameMeaning). Where an object differs it yields drop-and-create
 * statements, and LayoutRepairText puts each repair into the user's words.
 */
#include "SchemaLayout.h"

#include "DbCreator.h"
#include "DbDetail.h"
#include "SchemaVersion.h"
#include "SqlStatement.h"

#include <QSqlDatabase>
#include <QUuid>
#include <sqlite3.h>

using namespace dbdetail;

namespace
{

Layout makeFreshLayout()
{
    Layout out;
    // A unique connection name keeps this temporary connection apart from any other registered
    // with QSqlDatabase.
    const QString conn = QStringLiteral("wms_layout_") + QUuid::createUuid().toString(QUuid::Id128);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(QStringLiteral(":memory:"));
        if (db.open()) {
            sqlite3* const handle = handleOf(db);
            QStringList statements = BaseSchemaStatements();
            // Steps are added from 2 because step 1 holds no statements; this mirrors what an
            // upgraded file has run.
            for (int step = 2; step <= kSchemaVersion; ++step)
                statements += SchemaStepStatements(step);
            // An empty statement list, or any statement that fails, leaves the layout empty rather
            // than partial.
            bool made = !statements.isEmpty();
            for (const QString& statement : statements) {
                if (TryRunOn(handle, statement).failed) {
                    made = false;
                    break;
                }
            }
            if (made)
                ReadLayout(handle, out);
            db.close();
        }
    }
    // Qt requires the QSqlDatabase handle to be gone before removeDatabase, hence the inner braces
    // around db.
    QSqlDatabase::removeDatabase(conn);
    return out;
}

// The words of an object's text as the database reads them: names and
// keywords in lower case (ASCII letters only, as SQLite folds them), a quoted
// name as the name itself, text in single quotes as written; spaces and
// comments drop out.
QStringList sqlWords(const QString& sql)
{
    QStringList words;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    // Only ASCII letters fold, as SQLite folds names, e.g. "IX_Ä" becomes "ix_Ä".
    const auto lower = [](QString text) {
        for (QChar& c : text)
            if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                c = QChar(c.unicode() + ('a' - 'A'));
        return text;
    };
    const auto isWordChar = [](QChar c) {
        // Characters above 0x7f count as word characters, so a non-ASCII name stays one word.
        return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c.unicode() > 0x7f;
    };
    while (i < n) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            // An unterminated block comment swallows the rest of the text.
            i = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') ||
                   c == QLatin1Char('[')) {
            // A quoted stretch ends at its closing quote; a doubled quote is
            // the quote itself.
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            QString text;
            ++i;
            while (i < n) {
                if (sql.at(i) == close) {
                    // A doubled quote stands for one, e.g. 'it''s' yields it's; brackets have no
                    // doubling.
                    if (close != QLatin1Char(']') && i + 1 < n && sql.at(i + 1) == close) {
                        text += close;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += sql.at(i++);
            }
            // A name in quotes is the name; a quoted text stays as written.
            words << (c == QLatin1Char('\'') ? QLatin1Char('\'') + text + QLatin1Char('\'') : lower(text));
        } else if (isWordChar(c)) {
            const qsizetype from = i;
            while (i < n && isWordChar(sql.at(i)))
                ++i;
            words << lower(sql.mid(from, i - from));
        } else {
            // Any other character is a word of its own, e.g. "(" or ",".
            words << QString(c);
            ++i;
        }
    }
    // "CREATE [UNIQUE] INDEX IF NOT EXISTS x" makes what "CREATE INDEX x" makes.
    for (qsizetype w = 0; w + 3 < words.size() && w < 4; ++w) {
        if (words.at(w) == QLatin1String("if") && words.at(w + 1) == QLatin1String("not") &&
            words.at(w + 2) == QLatin1String("exists")) {
            words.remove(w, 3);
            break;
        }
    }
    return words;
}

QString kindName(const QString& type)
{
    const QString t = LayoutKey(type);
    if (t == QLatin1String("index"))
        return QStringLiteral("索引");
    if (t == QLatin1String("view"))
        return QStringLiteral("视图");
    if (t == QLatin1String("trigger"))
        return QStringLiteral("触发器");
    // Any type other than index, view or trigger is named as a table.
    return QStringLiteral("表");
}

} // namespace

QString LayoutKey(const QString& name)
{
    QString key = name;
    for (QChar& c : key)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    return key;
}

bool SameMeaning(const QString& sql, const QString& otherSql)
{
    return sqlWords(sql) == sqlWords(otherSql);
}

const Layout& FreshLayout()
{
    static const Layout layout = makeFreshLayout();
    return layout;
}

bool ReadLayout(sqlite3* db, Layout& out, SqlFailed* failed)
{
    // The output is cleared first. If a step fails, it may still hold the objects read before the
    // failure.
    out.clear();
    SqlStatement objects = SqlStatement::TryPrepare(
        db, QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE type IN ('table', 'index', "
                           "'view', 'trigger') AND sql IS NOT NULL"));
    const QStringList columns = objects.columnNames();
    const int type = int(columns.indexOf(QStringLiteral("type")));
    const int name = int(columns.indexOf(QStringLiteral("name")));
    const int sql = int(columns.indexOf(QStringLiteral("sql")));
    // A statement that failed to prepare starts as SQLITE_ERROR, so the loop is skipped and the
    // failure is reported.
    int rc = objects.isNull() ? SQLITE_ERROR : SQLITE_ROW;
    while (rc == SQLITE_ROW && (rc = objects.tryStep()) == SQLITE_ROW) {
        const QString objectName = objects.value(name).toString();
        // Names differing only in ASCII case share a key, so a later row replaces an earlier one.
        out[LayoutKey(objectName)] =
            LayoutObject{objectName, objects.value(type).toString(), objects.value(sql).toString()};
    }
    if (rc == SQLITE_DONE)
        return true;
    if (failed)
        *failed = objects.failure();
    return false;
}

QList<LayoutRepair> LayoutRepairs(const Layout& found)
{
    QList<LayoutRepair> out;
    // Only fresh objects are walked, so extra objects in found are never touched.
    for (const auto& [key, fresh] : FreshLayout()) {
        if (fresh.type == QLatin1String("table"))
            continue; // tables hold the rows: a step makes them, a repair never does
        LayoutRepair repair;
        repair.type = fresh.type;
        repair.name = fresh.name;
        const auto it = found.find(key);
        if (it != found.end())
            repair.foundType = LayoutKey(it->second.type);
        if (it == found.end()) {
            repair.kind = LayoutRepair::Kind::Missing;
            repair.statements << fresh.sql;
        } else if (LayoutKey(it->second.type) == QLatin1String("table")) {
            repair.kind = LayoutRepair::Kind::Taken;
        } else if (LayoutKey(it->second.type) == fresh.type && SameMeaning(it->second.sql, fresh.sql)) {
            continue;
        } else {
            repair.kind = LayoutRepair::Kind::Differs;
            QString quoted = it->second.name;
            // Embedded double quotes are doubled, e.g. a"b becomes "a""b".
            quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
            repair.statements
                << QStringLiteral("DROP %1 IF EXISTS \"%2\"").arg(it->second.type.toUpper(), quoted)
                << fresh.sql;
        }
        out << repair;
    }
    return out;
}

QString LayoutRepairText(const LayoutRepair& repair)
{
    const QString kind = kindName(repair.type);
    switch (repair.kind) {
    case LayoutRepair::Kind::Missing:
        return QStringLiteral("缺少%1%2").arg(kind, repair.name);
    case LayoutRepair::Kind::Taken:
        return QStringLiteral("%1%2的名字被同名的表占用").arg(kind, repair.name);
    case LayoutRepair::Kind::Differs:
        break;
    }
    // A Differs repair whose found type is another kind reads as the name being taken by that
    // kind, rather than as a changed definition.
    if (repair.foundType != repair.type)
        return QStringLiteral("%1%2的名字被同名的%3占用").arg(kind, repair.name, kindName(repair.foundType));
    return QStringLiteral("%1%2的定义不同").arg(kind, repair.name);
}
