/*
 * Wraps SQLite's C interface to prepare, bind, step and read a single statement, keeping any
 * failure in m_failure instead of throwing until check(), step() or raise() is called. TryPrepare
 * prepares the text and copies two flags from prepareNote(): whether the statement writes the file
 * and whether it begins or ends a transaction. tryStep() uses those flags through mayStart() to
 * refuse a run before it starts. The bind calls record only the first refusal, and tryStep()
 * answers with it, so the usual order is prepare, bind, step until done, then reset() to run
 * again. value() and stored() read the current row.
 */
#include "SqlStatement.h"

#include "DbDetail.h"
#include "LayerWrites.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <sqlite3.h>
#include <utility>

namespace dbdetail
{

namespace
{

QString errorText(sqlite3* db)
{
    // A null connection gives an empty text instead of calling into SQLite.
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
}

// A value the driver binds as Null: none at all, or a null text, bytes or
// date, or a time or a date and time that is not valid.
bool isNullValue(const QVariant& value)
{
    // Anything that is not a null or invalid variant of the five listed types counts as a real
    // value, including a zero or an empty but non-null string.
    if (!value.isValid() || value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString*>(value.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray*>(value.constData())->isNull();
    case QMetaType::QDateTime:
        return !static_cast<const QDateTime*>(value.constData())->isValid();
    case QMetaType::QDate:
        return static_cast<const QDate*>(value.constData())->isNull();
    case QMetaType::QTime:
        return !static_cast<const QTime*>(value.constData())->isValid();
    default:
        return false;
    }
}

int bindText(sqlite3_stmt* stmt, int at, const QString& text)
{
    // The length is in bytes, so "abc" passes 6. SQLITE_TRANSIENT makes SQLite copy the text, so a
    // temporary QString may die right after the call.
    return sqlite3_bind_text16(stmt, at, text.utf16(), int(text.size() * qsizetype(sizeof(char16_t))),
                               SQLITE_TRANSIENT);
}

} // namespace

// Delegates to TryPrepare, then check() turns any recorded failure or missing statement into a
// thrown error.
SqlStatement::SqlStatement(sqlite3* db, const QString& sql) : SqlStatement(TryPrepare(db, sql))
{
    check();
}

SqlStatement SqlStatement::TryPrepare(sqlite3* db, const QString& sql)
{
    SqlStatement out;
    out.m_db = db;
    if (!db) {
        out.fail(SQLITE_MISUSE, QStringLiteral("No connection"));
        return out;
    }
    const void* tail = nullptr;
    // The note is cleared before preparing and read right after it, so the two flags describe this
    // statement alone.
    PrepareNote& note = prepareNote();
    note = {};
    // Passes the terminator too: "SELECT 1" is 8 characters, so 18 bytes. The tail is set to where
    // the first statement ends.
    const int rc = sqlite3_prepare16_v2(db, sql.utf16(), int((sql.size() + 1) * qsizetype(sizeof(char16_t))),
                                        &out.m_stmt, &tail);
    out.m_writesFile = note.writesFile;
    out.m_controlsTransaction = note.controlsTransaction;
    if (rc != SQLITE_OK) {
        out.fail(rc, errorText(db));
        return out;
    }
    // One statement at a time, as the driver runs them.
    if (tail && !QString::fromUtf16(static_cast<const char16_t*>(tail)).trimmed().isEmpty()) {
        out.fail(SQLITE_MISUSE, QStringLiteral("Unable to execute multiple statements at a time"));
        return out;
    }
    // Empty or comment-only text prepares with SQLITE_OK but no statement, and it is recorded with
    // code 0.
    if (!out.m_stmt)
        out.fail(0, QStringLiteral("No query"));
    return out;
}

SqlStatement::~SqlStatement()
{
    sqlite3_finalize(m_stmt);
}

// The source is left with a null statement, so its destructor finalizes nothing.
SqlStatement::SqlStatement(SqlStatement&& other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)), m_stmt(std::exchange(other.m_stmt, nullptr)),
      m_failure(std::move(other.m_failure)), m_writesFile(std::exchange(other.m_writesFile, false)),
      m_controlsTransaction(std::exchange(other.m_controlsTransaction, false))
{
}

SqlStatement& SqlStatement::operator=(SqlStatement&& other) noexcept
{
    if (this != &other) {
        // The statement held so far is finalized before the other's is taken, so it is not leaked.
        sqlite3_finalize(m_stmt);
        m_db = std::exchange(other.m_db, nullptr);
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_failure = std::move(other.m_failure);
        m_writesFile = std::exchange(other.m_writesFile, false);
        m_controlsTransaction = std::exchange(other.m_controlsTransaction, false);
    }
    return *this;
}

void SqlStatement::fail(int code, const QString& text)
{
    // The statement is dropped so that isNull() reports the failure. m_db is kept, so failure
    // texts can still be read.
    sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    m_failure = SqlFailed{true, code, text};
}

void SqlStatement::check() const
{
    // Refused unguarded writes throw their refusal text as is. Every other failure goes through
    // failure() with its code.
    if (m_failure.unguarded)
        throw DbError(m_failure.text);
    if (m_failure.failed || !m_stmt)
        throw dbdetail::failure(m_failure.code, m_failure.text);
}

bool SqlStatement::isQuery() const
{
    return columnCount() > 0;
}

int SqlStatement::parameterCount() const
{
    return sqlite3_bind_parameter_count(m_stmt);
}

int SqlStatement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QStringList SqlStatement::columnNames() const
{
    QStringList names;
    const int count = columnCount();
    names.reserve(count);
    for (int k = 0; k < count; ++k)
        names.append(QString::fromUtf8(sqlite3_column_name(m_stmt, k)).remove(QLatin1Char('"')));
    return names;
}

QList<QByteArray> SqlStatement::columnNamesUtf8() const
{
    QList<QByteArray> names;
    const int count = columnCount();
    names.reserve(count);
    for (int k = 0; k < count; ++k)
        names.append(QByteArray(sqlite3_column_name(m_stmt, k)));
    return names;
}

bool SqlStatement::hasColumns(const QList<QByteArray>& names) const
{
    // Compares the raw UTF-8 names exactly and in order, after first checking the count.
    if (names.size() != columnCount())
        return false;
    for (int k = 0; k < names.size(); ++k) {
        if (qstrcmp(sqlite3_column_name(m_stmt, k), names.at(k).constData()) != 0)
            return false;
    }
    return true;
}

void SqlStatement::bound(int rc)
{
    // Only the first failure is kept, so later binds cannot hide the one that happened first.
    if (rc != SQLITE_OK && !m_failure.failed)
        m_failure = SqlFailed{true, rc, errorText(m_db)};
}

void SqlStatement::bind(int position, const QVariant& value)
{
    // Positions count from 0 but SQLite counts from 1, so position 0 binds parameter 1.
    const int at = position + 1;
    if (isNullValue(value)) {
        bound(sqlite3_bind_null(m_stmt, at));
        return;
    }
    switch (value.typeId()) {
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        bound(sqlite3_bind_blob(m_stmt, at, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT));
        break;
    }
    case QMetaType::Int:
    case QMetaType::Bool:
        bound(sqlite3_bind_int(m_stmt, at, value.toInt()));
        break;
    case QMetaType::Double:
        bound(sqlite3_bind_double(m_stmt, at, value.toDouble()));
        break;
    // A UInt can reach 4294967295, which does not fit a 32-bit int, so it is bound as int64.
    case QMetaType::UInt:
    case QMetaType::LongLong:
        bound(sqlite3_bind_int64(m_stmt, at, value.toLongLong()));
        break;
    case QMetaType::QDateTime:
        bound(bindText(m_stmt, at, value.toDateTime().toString(Qt::ISODateWithMs)));
        break;
    case QMetaType::QTime:
        // A time of 9:05:03 and 7 ms binds as "09:05:03.007".
        bound(bindText(m_stmt, at, value.toTime().toString(QStringLiteral("hh:mm:ss.zzz"))));
        break;
    default:
        // A QDate and any other type fall here and are bound through toString().
        bound(bindText(m_stmt, at, value.toString()));
        break;
    }
}

void SqlStatement::bindAll(const QVariantList& values)
{
    // For example, 2 values for 3 placeholders binds nothing and records code 0. tryStep() then
    // answers SQLITE_ERROR.
    if (values.size() != parameterCount()) {
        if (!m_failure.failed)
            m_failure = SqlFailed{true, 0, QStringLiteral("Parameter count mismatch")};
        return;
    }
    for (int k = 0; k < values.size(); ++k)
        bind(k, values.at(k));
}

void SqlStatement::bind(int position, int value)
{
    bound(sqlite3_bind_int(m_stmt, position + 1, value));
}

void SqlStatement::bind(int position, qint64 value)
{
    bound(sqlite3_bind_int64(m_stmt, position + 1, value));
}

void SqlStatement::bind(int position, double value)
{
    bound(sqlite3_bind_double(m_stmt, position + 1, value));
}

void SqlStatement::bindInPlace(int position, const QString& value)
{
    // SQLITE_STATIC means SQLite does not copy the text. A null text is bound as a zero-length
    // text, not as Null.
    if (value.isNull())
        bound(sqlite3_bind_text(m_stmt, position + 1, "", 0, SQLITE_STATIC));
    else
        bound(sqlite3_bind_text16(m_stmt, position + 1, value.utf16(),
                                  int(value.size() * qsizetype(sizeof(char16_t))), SQLITE_STATIC));
}

int SqlStatement::tryStep()
{
    // Bind failures and a missing statement stop the run here. The statement is reset and its
    // bindings cleared. Code 0 becomes SQLITE_ERROR, so a failure is never answered as SQLITE_OK.
    if (m_failure.failed || !m_stmt) {
        // A value that could not be bound fails the run before it starts.
        if (!m_failure.failed)
            m_failure = SqlFailed{true, SQLITE_MISUSE, QStringLiteral("No query")};
        if (m_stmt) {
            sqlite3_reset(m_stmt);
            sqlite3_clear_bindings(m_stmt);
        }
        return m_failure.code == SQLITE_OK ? SQLITE_ERROR : m_failure.code;
    }
    // Checked when a run starts: a statement that stands on a row goes on.
    if ((m_writesFile || m_controlsTransaction) && !sqlite3_stmt_busy(m_stmt) && !mayStart()) {
        // Marked unguarded so that check() and raise() throw the refusal text itself.
        m_failure = SqlFailed{true, SQLITE_AUTH, UnguardedWriteText(), true};
        sqlite3_reset(m_stmt);
        return SQLITE_AUTH;
    }
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW || rc == SQLITE_DONE)
        return rc;
    // Any result other than a row or done is recorded, and the statement is reset rather than left
    // mid-run.
    m_failure = SqlFailed{true, rc, errorText(m_db)};
    sqlite3_reset(m_stmt);
    return rc;
}

bool SqlStatement::mayStart() const
{
    // A transaction is begun and ended by the transaction guards alone (and
    // the database layer's own upkeep).
    if (m_controlsTransaction && !LayerDoorOpen())
        return false;
    // A transaction statement needs LayerDoorOpen() and a file write needs FileWritesOpen(). A
    // statement that does neither always may start.
    return !m_writesFile || FileWritesOpen();
}

bool SqlStatement::step()
{
    const int rc = tryStep();
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    raise();
}

bool SqlStatement::mayRunAgain() const
{
    // Extended codes count by their low byte: 517 & 0xff = 5, which is SQLITE_BUSY.
    if (!m_db || !m_stmt || (m_failure.code & 0xff) != SQLITE_BUSY)
        return false;
    const char* sql = sqlite3_sql(m_stmt);
    // May run again if the connection is in autocommit, the text starts with COMMIT in any case,
    // or main holds no transaction.
    return sqlite3_get_autocommit(m_db) != 0 || (sql && qstrnicmp(sql, "COMMIT", 6) == 0) ||
           sqlite3_txn_state(m_db, "main") == SQLITE_TXN_NONE;
}

void SqlStatement::forgetFailure()
{
    m_failure = {};
}

bool SqlStatement::writes() const
{
    return m_stmt && !sqlite3_stmt_readonly(m_stmt);
}

void SqlStatement::raise()
{
    // The failure is copied and cleared before throwing, so the statement can run again after the
    // exception is caught.
    const SqlFailed failed = m_failure;
    m_failure = {};
    if (m_stmt)
        sqlite3_clear_bindings(m_stmt);
    if (failed.unguarded)
        throw DbError(failed.text);
    throw dbdetail::failure(failed.code, failed.text);
}

QVariant SqlStatement::value(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(m_stmt, column)),
                          sqlite3_column_bytes(m_stmt, column));
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(m_stmt, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_stmt, column);
    case SQLITE_NULL:
        // A Null comes back as a null QString variant, not an invalid QVariant.
        return QVariant(QMetaType::fromType<QString>());
    default: {
        const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(m_stmt, column));
        // The byte count divided by 2 gives the character count.
        return QString::fromUtf16(text, sqlite3_column_bytes16(m_stmt, column) / qsizetype(sizeof(char16_t)));
    }
    }
}

StoredValue SqlStatement::stored(int column) const
{
    StoredValue v;
    // The column's value read in place, once through the statement (the
    // connection is used on its own thread only, so the value needs no lock
    // of its own).
    sqlite3_value* const value = sqlite3_column_value(m_stmt, column);
    // The views point into memory that SQLite owns. They hold only until the statement steps, is
    // reset or is finalized.
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        v.type = StoredValue::Type::Integer;
        v.integer = sqlite3_value_int64(value);
        break;
    case SQLITE_FLOAT:
        v.type = StoredValue::Type::Real;
        v.real = sqlite3_value_double(value);
        break;
    case SQLITE_TEXT: {
        v.type = StoredValue::Type::Text;
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        // A null pointer (zero bytes) becomes an empty view, so bytes never points at nothing.
        v.bytes = std::string_view(text ? text : "", size_t(sqlite3_value_bytes(value)));
        break;
    }
    case SQLITE_BLOB: {
        v.type = StoredValue::Type::Blob;
        const auto* blob = static_cast<const char*>(sqlite3_value_blob(value));
        v.bytes = std::string_view(blob ? blob : "", size_t(sqlite3_value_bytes(value)));
        break;
    }
    // A Null leaves v with the type it is constructed with.
    default:
        break;
    }
    return v;
}

int SqlStatement::changes() const
{
    // Counts the rows of the last completed insert, update or delete on the connection, whichever
    // statement ran it.
    return sqlite3_changes(m_db);
}

void SqlStatement::reset()
{
    m_failure = {};
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

SqlFailed TryRunOn(sqlite3* db, const QString& sql)
{
    // Rows are stepped through and dropped. The result is an empty SqlFailed only when the
    // statement reaches SQLITE_DONE.
    SqlStatement statement = SqlStatement::TryPrepare(db, sql);
    if (statement.isNull())
        return statement.failure();
    int rc = SQLITE_ROW;
    while (rc == SQLITE_ROW)
        rc = statement.tryStep();
    return rc == SQLITE_DONE ? SqlFailed{} : statement.failure();
}

} // namespace dbdetail
