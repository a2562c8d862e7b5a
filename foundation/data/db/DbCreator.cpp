/*
 * Creates a new SQLite database file from the schema script built into the program, plus the
 * numbered schema steps up to the requested version. The script is split into single statements,
 * keeping trigger bodies whole, and the split is cached. All statements run on a private
 * connection against a temporary file. The file takes the final name only after the version stamp
 * and the commit succeed.
 */
#include "DbCreator.h"

#include "DbDetail.h"
#include "SchemaVersion.h"
#include "SqlStatement.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QUuid>

using namespace dbdetail;

// Q_INIT_RESOURCE must be called outside any namespace, so it is wrapped here.
static void initSchemaResource()
{
    Q_INIT_RESOURCE(foundation);
}

namespace
{

// The base layout's text, as shipped inside the program.
QString schemaText()
{
    initSchemaResource();
    QFile f(QStringLiteral(":/db/schema.sql"));
    // An unreadable resource gives empty text, which CreateDatabase reports as a missing schema.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// The script split into single statements, comments left out.
QStringList splitSqlStatements(const QString& script)
{
    QStringList out;
    QString current;
    const qsizetype n = script.size();
    qsizetype i = 0;
    // Counts BEGIN only after the statement has mentioned TRIGGER, so a plain BEGIN statement
    // still ends at its semicolon.
    int depth = 0; // BEGIN ... END of triggers
    while (i < n) {
        const QChar c = script.at(i);
        // The comment is dropped up to the newline. The newline itself is appended on a later
        // pass.
        if (c == QLatin1Char('-') && i + 1 < n && script.at(i + 1) == QLatin1Char('-')) {
            while (i < n && script.at(i) != QLatin1Char('\n'))
                ++i;
            continue;
        }
        // A quoted span is copied whole, so a semicolon or "--" inside it never splits the
        // statement. A doubled quote is stepped over as an escaped quote.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype j = i + 1;
            while (j < n && !(script.at(j) == c && !(j + 1 < n && script.at(j + 1) == c)))
                j += (script.at(j) == c) ? 2 : 1;
            current.append(script.mid(i, j - i + 1));
            i = j + 1;
            continue;
        }
        // Words are read whole, so BEGIN or END counts only as a separate word, not as part of a
        // longer name.
        if (c.isLetter()) {
            qsizetype j = i;
            while (j < n && (script.at(j).isLetterOrNumber() || script.at(j) == QLatin1Char('_')))
                ++j;
            const QString word = script.mid(i, j - i);
            if (word.compare(QLatin1String("BEGIN"), Qt::CaseInsensitive) == 0 &&
                current.contains(QLatin1String("TRIGGER"), Qt::CaseInsensitive))
                ++depth;
            else if (word.compare(QLatin1String("END"), Qt::CaseInsensitive) == 0 && depth > 0)
                --depth;
            current.append(word);
            i = j;
            continue;
        }
        // A semicolon ends a statement only outside a trigger body; the empty text between two
        // semicolons is skipped.
        if (c == QLatin1Char(';') && depth == 0) {
            if (!current.trimmed().isEmpty())
                out.append(current.trimmed());
            current.clear();
            ++i;
            continue;
        }
        current.append(c);
        ++i;
    }
    if (!current.trimmed().isEmpty())
        out.append(current.trimmed());
    return out;
}

} // namespace

const QStringList& BaseSchemaStatements()
{
    // Split once on first use; an empty schema stays empty for the life of the program.
    static const QStringList statements = splitSqlStatements(schemaText());
    return statements;
}

QString CreateDatabase(const QString& fileName, int version)
{
    // Accepts versions 0 to kSchemaVersion; the steps appended run from 2 to version.
    if (version < 0 || version > kSchemaVersion)
        return QStringLiteral("no layout of version %1").arg(version);
    if (QFileInfo::exists(fileName))
        return QStringLiteral("文件已存在: ") + fileName;
    if (BaseSchemaStatements().isEmpty())
        return QStringLiteral("schema missing");
    QStringList statements = BaseSchemaStatements();
    for (int step = 2; step <= version; ++step)
        statements += SchemaStepStatements(step);
    // The file is written under another name and takes its own only when
    // whole: a failure leaves nothing behind.
    const QString tmpName = fileName + QStringLiteral(".creating");
    QFile::remove(tmpName);
    // A connection name built from a UUID cannot clash with the shared connection or with another
    // creation.
    const QString conn = QStringLiteral("wms_create_") + QUuid::createUuid().toString(QUuid::Id128);
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(tmpName);
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            sqlite3* const handle = handleOf(db);
            // No journal file is kept. If the build fails, the temporary file is discarded rather
            // than rolled back.
            TryRunOn(handle, QStringLiteral("PRAGMA journal_mode = OFF"));
            TryRunOn(handle, QStringLiteral("BEGIN"));
            for (const QString& stmt : statements) {
                const SqlFailed failed = TryRunOn(handle, stmt);
                if (failed.failed) {
                    error = failed.text + QStringLiteral("\n") + stmt.left(200);
                    break;
                }
            }
            if (error.isEmpty()) {
                // The version is stamped inside the same transaction, so a committed file always
                // carries its version.
                SqlFailed failed = StampSchemaVersion(handle, version);
                if (!failed.failed)
                    failed = TryRunOn(handle, QStringLiteral("COMMIT"));
                if (failed.failed)
                    error = failed.text;
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(conn);
    if (error.isEmpty() && !QFile::rename(tmpName, fileName))
        error = QStringLiteral("无法写入 ") + fileName;
    if (!error.isEmpty())
        QFile::remove(tmpName);
    return error;
}

QString CreateFreshDatabase(const QString& fileName)
{
    return CreateDatabase(fileName, kSchemaVersion);
}
