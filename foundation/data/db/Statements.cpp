#include "Statements.h"

#include "Connection.h"
#include "Cp936.h"
#include "DbDetail.h"
#include "MsgBox.h"
#include "NumberSql.h"
#include "Numbers.h"
#include "ProcessFuntionValues.h"
#include "RowReader.h"
#include "SchemaVersion.h"
#include "mod_public.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QStringDecoder>
#include <QUrl>
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <sqlite3.h>
#include <unordered_map>
#include <unordered_set>

using namespace dbdetail;

namespace
{

// Runs q.exec() (prepared) or q.exec(sql) and closes any lock wait it had.
bool execWaiting(QSqlQuery& q)
{
    const bool ok = q.exec();
    lockWaitOver();
    return ok;
}
bool execWaiting(QSqlQuery& q, const QString& sql)
{
    const bool ok = q.exec(sql);
    lockWaitOver();
    return ok;
}

bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

QVariant bindValue(const QVariant& v)
{
    // A text is never Null: an empty text box stores the empty text.
    if (v.typeId() == QMetaType::QString)
        return QVariant(v.toString().isNull() ? QStringLiteral("") : v.toString());
    if (!v.isValid() || v.isNull())
        return QVariant();
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default:
        return v;
    }
}

// The driver text and the placeholder names, in order, of a statement text
// whose values are all bound (none written into the text): the same text is
// not read character by character again.
struct Shape {
    QString sql;
    QStringList names;
};

QHash<QString, Shape>& shapes()
{
    static QHash<QString, Shape> cache;
    return cache;
}

bool isRaw(const QVariant& v)
{
    return v.typeId() == qMetaTypeId<SqlRaw>();
}

Prepared prepareText(const QString& sql, const ParamMap* params, QStringList* names);

} // namespace

namespace dbdetail
{

// A query by its first word; a text that is no query is not run at all.
bool looksLikeQuery(const QString& sql)
{
    const QString t = sql.trimmed();
    return t.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) ||
           t.startsWith(QLatin1String("WITH"), Qt::CaseInsensitive);
}

Prepared prepare(const QString& sql, const ParamMap* params)
{
    const auto known = shapes().constFind(sql);
    if (known != shapes().constEnd()) {
        Prepared out;
        out.sql = known->sql;
        out.values.reserve(known->names.size());
        bool bound = true;
        for (const QString& name : known->names) {
            if (!params || !params->contains(name) || isRaw(params->value(name))) {
                bound = false;
                break;
            }
            out.values.append(bindValue(params->value(name)));
        }
        if (bound)
            return out;
    }
    QStringList names;
    Prepared out = prepareText(sql, params, &names);
    if (names.size() == out.values.size()) {
        if (shapes().size() >= 256)
            shapes().clear();
        shapes().insert(sql, Shape{out.sql, names});
    }
    return out;
}

} // namespace dbdetail

namespace
{

Prepared prepareText(const QString& sql, const ParamMap* params, QStringList* names)
{
    Prepared out;
    out.sql.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        // Quoted literals and identifiers pass through untouched.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            qsizetype j = i + 1;
            while (j < n) {
                if (sql.at(j) == close) {
                    if (close != QLatin1Char(']') && j + 1 < n && sql.at(j + 1) == close) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out.sql.append(sql.mid(i, j - i + 1));
            i = j + 1;
            continue;
        }
        if (c == QLatin1Char('@') && i + 1 < n && isIdentChar(sql.at(i + 1))) {
            qsizetype j = i + 1;
            while (j < n && isIdentChar(sql.at(j)))
                ++j;
            const QString name = sql.mid(i, j - i);
            if (!params || !params->contains(name))
                throw DbError(QStringLiteral("参数 %1 没有值").arg(name));
            const QVariant v = params->value(name);
            if (v.canConvert<SqlRaw>() && v.typeId() == qMetaTypeId<SqlRaw>()) {
                const SqlRaw raw = v.value<SqlRaw>();
                if (!raw.isValid())
                    throw DbError(QStringLiteral("参数 %1 的值无效: %2").arg(name, raw.text));
                out.sql.append(raw.text);
                names->append(name); // one name more than values: the text is not kept
            } else {
                out.sql.append(QLatin1Char('?'));
                out.values.append(bindValue(v));
                names->append(name);
            }
            i = j;
            continue;
        }
        out.sql.append(c);
        ++i;
    }
    return out;
}

} // namespace

namespace dbdetail
{

QSqlQuery run(const Prepared& p)
{
    OpenConn();
    QSqlQuery q(SharedConn());
    q.setForwardOnly(true);
    if (!q.prepare(p.sql))
        throw failure(q.lastError());
    for (int k = 0; k < p.values.size(); ++k)
        q.bindValue(k, p.values.at(k));
    if (!execWaiting(q))
        throw failure(q.lastError());
    return q;
}

} // namespace dbdetail

namespace
{

// Runs a query through the connection's prepared statement for its text and
// reads every row; the statement is reset afterwards, so it holds no lock.
RecordSetPtr runCachedQuery(const Prepared& p)
{
    OpenConn();
    auto& cache = cs().readCache;
    auto it = cache.find(p.sql);
    if (it == cache.end()) {
        if (cache.size() >= 64)
            cache.clear();
        QSqlQuery q(SharedConn());
        q.setForwardOnly(true);
        if (!q.prepare(p.sql))
            throw failure(q.lastError());
        it = cache.emplace(p.sql, ConnState::CachedRead{std::move(q), {}, nullptr}).first;
    }
    QSqlQuery& q = it->second.query;
    for (int k = 0; k < p.values.size(); ++k)
        q.bindValue(k, p.values.at(k));
    RecordSetPtr rows;
    try {
        if (!execWaiting(q))
            throw failure(q.lastError());
        if (q.isSelect())
            rows = readAll(q, &it->second);
    } catch (const DbError&) {
        cache.erase(it);
        throw;
    }
    q.finish();
    return rows;
}

} // namespace

namespace dbdetail
{

// Reads every row of q. cached, when given, is the statement's own entry: its
// field names are shared while the columns are the same as last time (the
// record compares in place; reading names one by one copies every field).
RecordSetPtr readAll(QSqlQuery& q, ConnState::CachedRead* cached)
{
    const QSqlRecord rec = q.record();
    const int cols = rec.count();
    RecordFieldsPtr fields;
    if (cached && cached->fields && cached->record == rec) {
        fields = cached->fields;
    } else {
        QStringList names;
        names.reserve(cols);
        for (int k = 0; k < cols; ++k)
            names.append(rec.fieldName(k));
        fields = std::make_shared<const RecordFields>(std::move(names));
        if (cached) {
            cached->record = rec;
            cached->fields = fields;
        }
    }
    auto rs = std::make_shared<RecordSet>(std::move(fields), QList<QVariantList>{});
    while (q.next()) {
        QVariantList row;
        row.reserve(cols);
        for (int k = 0; k < cols; ++k)
            row.append(q.value(k));
        rs->appendRow(std::move(row));
    }
    if (q.lastError().isValid())
        throw failure(q.lastError());
    return rs;
}

} // namespace dbdetail

namespace
{

void execPlain(const QString& sql)
{
    QSqlQuery q(SharedConn());
    if (!execWaiting(q, sql))
        throw failure(q.lastError());
}

} // namespace

// ---- statements ----

RecordSetPtr ExecuteSql(const QString& sql)
{
    return ExecuteSql(sql, ParamMap());
}

RecordSetPtr ExecuteSql(const QString& sql, const ParamMap& params)
{
    const Prepared p = prepare(sql, &params);
    if (looksLikeQuery(p.sql))
        return runCachedQuery(p);
    QSqlQuery q = run(p);
    // Whatever yields rows is a query, however the text begins.
    if (!q.isSelect())
        return nullptr;
    return readAll(q);
}

namespace
{

// The rows of one statement on the connection's own handle. The values are
// made as the Qt driver makes them; stored() hands them out as SQLite holds
// them.
class StatementRows final : public RowReader, public OpenStatement
{
  public:
    StatementRows(QStringList fields, sqlite3_stmt* stmt, bool onRow)
        : RowReader(std::move(fields)), m_stmt(stmt), m_firstRow(onRow), m_done(!onRow)
    {
        cs().readers.insert(this);
    }
    ~StatementRows() override
    {
        end();
        cs().readers.erase(this);
    }

    bool next() override
    {
        if (m_firstRow) {
            m_firstRow = false;
            m_onRow = true;
            return true;
        }
        m_onRow = false;
        if (m_done || !m_stmt)
            return false;
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW) {
            m_onRow = true;
            return true;
        }
        m_done = true;
        if (rc == SQLITE_DONE)
            return false;
        const DbError error = failure(sqlite3_db_handle(m_stmt), rc);
        sqlite3_reset(m_stmt);
        throw error;
    }

    QVariant value(int column) const override
    {
        if (!m_onRow || !m_stmt || column < 0 || column >= fieldCount())
            return {};
        switch (sqlite3_column_type(m_stmt, column)) {
        case SQLITE_BLOB:
            return QByteArray(static_cast<const char*>(sqlite3_column_blob(m_stmt, column)),
                              sqlite3_column_bytes(m_stmt, column));
        case SQLITE_INTEGER:
            return qlonglong(sqlite3_column_int64(m_stmt, column));
        case SQLITE_FLOAT:
            return sqlite3_column_double(m_stmt, column);
        case SQLITE_NULL:
            return QVariant(QMetaType::fromType<QString>());
        default: {
            const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(m_stmt, column));
            return QString::fromUtf16(text,
                                      sqlite3_column_bytes16(m_stmt, column) / qsizetype(sizeof(char16_t)));
        }
        }
    }

    StoredValue stored(int column) const override
    {
        StoredValue v;
        if (!m_onRow || !m_stmt || column < 0 || column >= fieldCount())
            return v;
        // The column's value read in place, once through the statement (the
        // connection is used on its own thread only, so the value needs no
        // lock of its own).
        sqlite3_value* const value = sqlite3_column_value(m_stmt, column);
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
            v.bytes = std::string_view(text ? text : "", size_t(sqlite3_value_bytes(value)));
            break;
        }
        case SQLITE_BLOB: {
            v.type = StoredValue::Type::Blob;
            const auto* blob = static_cast<const char*>(sqlite3_value_blob(value));
            v.bytes = std::string_view(blob ? blob : "", size_t(sqlite3_value_bytes(value)));
            break;
        }
        default:
            break;
        }
        return v;
    }

    // Lets the statement go: the connection is about to close.
    void end() override
    {
        m_onRow = m_firstRow = false;
        m_done = true;
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }

  private:
    sqlite3_stmt* m_stmt;
    bool m_firstRow; // the first row was read when the statement ran
    bool m_onRow = false;
    bool m_done;
};

// Binds a value as the Qt driver binds it.
int bindStatementValue(sqlite3_stmt* stmt, int at, const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return sqlite3_bind_null(stmt, at);
    switch (value.typeId()) {
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        if (bytes.isNull())
            return sqlite3_bind_null(stmt, at);
        return sqlite3_bind_blob(stmt, at, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Int:
    case QMetaType::Bool:
        return sqlite3_bind_int(stmt, at, value.toInt());
    case QMetaType::Double:
        return sqlite3_bind_double(stmt, at, value.toDouble());
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(stmt, at, value.toLongLong());
    default: {
        const QString text = value.toString();
        if (value.typeId() == QMetaType::QString && text.isNull())
            return sqlite3_bind_null(stmt, at);
        return sqlite3_bind_text16(stmt, at, text.utf16(), int(text.size() * qsizetype(sizeof(char16_t))),
                                   SQLITE_TRANSIENT);
    }
    }
}

} // namespace

std::unique_ptr<RowReader> OpenRowReader(const QString& sql, const ParamMap& params)
{
    if (!looksLikeQuery(sql))
        throw DbError(QStringLiteral("不是查询语句: ") + sql.left(60));
    const Prepared p = prepare(sql, &params);
    OpenConn();
    sqlite3* db = connHandle();
    if (!db)
        throw DbError(SqlErrorSentence(SQLITE_MISUSE));
    const QByteArray text = p.sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int prepared = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, &tail);
    if (prepared != SQLITE_OK) {
        sqlite3_finalize(stmt);
        throw failure(db, prepared);
    }
    // One statement at a time, as the driver runs them.
    if (tail && !QByteArray(tail).trimmed().isEmpty()) {
        sqlite3_finalize(stmt);
        throw SqlFailure(SQLITE_MISUSE, QStringLiteral("Unable to execute multiple statements at a time"));
    }
    // A statement without columns is no query and is not run.
    if (!stmt || sqlite3_column_count(stmt) == 0) {
        sqlite3_finalize(stmt);
        throw DbError(QStringLiteral("不是查询语句: ") + sql.left(60));
    }
    if (sqlite3_bind_parameter_count(stmt) != p.values.size()) {
        sqlite3_finalize(stmt);
        throw SqlFailure(0, QStringLiteral("Parameter count mismatch"));
    }
    for (int k = 0; k < p.values.size(); ++k) {
        const int bound = bindStatementValue(stmt, k + 1, p.values.at(k));
        if (bound != SQLITE_OK) {
            const DbError error = failure(db, bound);
            sqlite3_finalize(stmt);
            throw error;
        }
    }
    QStringList fields;
    for (int k = 0; k < sqlite3_column_count(stmt); ++k)
        fields.append(QString::fromUtf8(sqlite3_column_name(stmt, k)).remove(QLatin1Char('"')));
    // The first row is read now, as a query runs: a lock it waits for is
    // over once it answers.
    const int first = sqlite3_step(stmt);
    lockWaitOver();
    if (first != SQLITE_ROW && first != SQLITE_DONE) {
        const DbError error = failure(db, first);
        sqlite3_finalize(stmt);
        throw error;
    }
    return std::make_unique<StatementRows>(std::move(fields), stmt, first == SQLITE_ROW);
}

QSqlQuery OpenForwardQuery(const QString& sql, const ParamMap& params)
{
    if (!looksLikeQuery(sql))
        throw DbError(QStringLiteral("不是查询语句: ") + sql.left(60));
    QSqlQuery q = run(prepare(sql, &params));
    if (!q.isSelect())
        throw DbError(QStringLiteral("不是查询语句: ") + sql.left(60));
    return q;
}

int ExecuteParaSql(const QString& sql, const ParamMap& params)
{
    const Prepared p = prepare(sql, &params);
    if (cs().transDepth == 0) {
        QSqlQuery q = run(p);
        return q.numRowsAffected();
    }
    auto it = cs().writeCache.find(p.sql);
    if (it == cs().writeCache.end()) {
        if (cs().writeCache.size() >= 64)
            cs().writeCache.clear();
        QSqlQuery q(SharedConn());
        q.setForwardOnly(true);
        if (!q.prepare(p.sql))
            throw failure(q.lastError());
        it = cs().writeCache.insert(p.sql, q);
    }
    QSqlQuery& q = it.value();
    for (int k = 0; k < p.values.size(); ++k)
        q.bindValue(k, p.values.at(k));
    if (!execWaiting(q)) {
        const DbError error = failure(q.lastError());
        cs().writeCache.erase(it);
        throw error;
    }
    const int changed = q.numRowsAffected();
    q.finish();
    return changed;
}

QStringList PlaceholderNames(const QString& sql)
{
    QStringList names;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            qsizetype j = i + 1;
            while (j < n && sql.at(j) != close)
                ++j;
            i = j + 1; // a doubled quote reads as two quoted runs
            continue;
        }
        if (c == QLatin1Char('@') && i + 1 < n && isIdentChar(sql.at(i + 1))) {
            qsizetype j = i + 1;
            while (j < n && isIdentChar(sql.at(j)))
                ++j;
            names.append(sql.mid(i, j - i));
            i = j;
            continue;
        }
        ++i;
    }
    return names;
}

RepeatedWrite::RepeatedWrite(const QString& sql) : m_names(PlaceholderNames(sql))
{
    // Each name stands for a "?" of its own, in text order.
    ParamMap probe;
    for (const QString& name : m_names)
        probe.Add(name, 0);
    const Prepared p = prepare(sql, &probe);
    if (p.values.size() != m_names.size())
        throw DbError(QStringLiteral("无效的语句: ") + sql.left(60));
    OpenConn();
    // The statement is the connection's, prepared once and kept with its
    // other writes: bill after bill runs the same text. It is taken out of
    // the kept writes while this runs it and put back after, unless the
    // connection has been closed meanwhile. Values are bound straight on
    // SQLite's statement, without the driver's list of bound values.
    m_sql = p.sql;
    m_connection = cs().connection;
    auto it = cs().writeCache.find(m_sql);
    if (it != cs().writeCache.end()) {
        m_query = std::move(it.value());
        cs().writeCache.erase(it);
    } else {
        m_query = QSqlQuery(SharedConn());
        m_query.setForwardOnly(true);
        if (!m_query.prepare(m_sql))
            throw failure(m_query.lastError());
    }
    const QVariant handle = m_query.result()->handle();
    m_stmt = handle.isValid() ? *static_cast<sqlite3_stmt* const*>(handle.constData()) : nullptr;
    if (!m_stmt || sqlite3_bind_parameter_count(m_stmt) != m_names.size())
        throw DbError(QStringLiteral("无效的语句: ") + sql.left(60));
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

RepeatedWrite::~RepeatedWrite()
{
    if (!m_stmt || cs().connection != m_connection)
        return;
    if (cs().writeCache.size() >= 64)
        cs().writeCache.clear();
    cs().writeCache.insert(m_sql, std::move(m_query));
}

// The first refusal of a binding is the run's failure.
void RepeatedWrite::bound(int rc)
{
    if (rc != SQLITE_OK && m_bindFailure == SQLITE_OK)
        m_bindFailure = rc;
}

void RepeatedWrite::Bind(int position, int value)
{
    bound(sqlite3_bind_int(m_stmt, position + 1, value));
}

void RepeatedWrite::Bind(int position, qint64 value)
{
    bound(sqlite3_bind_int64(m_stmt, position + 1, value));
}

void RepeatedWrite::Bind(int position, double value)
{
    bound(sqlite3_bind_double(m_stmt, position + 1, value));
}

void RepeatedWrite::Bind(int position, const QString& value)
{
    // Bound where it lies: the caller's text outlives the run, and every
    // run clears its bindings.
    if (value.isNull())
        bound(sqlite3_bind_text(m_stmt, position + 1, "", 0, SQLITE_STATIC));
    else
        bound(sqlite3_bind_text16(m_stmt, position + 1, value.utf16(), int(value.size() * sizeof(QChar)),
                                  SQLITE_STATIC));
}

void RepeatedWrite::Bind(int position, const QVariant& value)
{
    bind(position, bindValue(value));
}

// One value as the driver binds it (after bindValue): Null, a whole number,
// a real, a text, bytes; anything else as its text.
void RepeatedWrite::bind(int position, const QVariant& value)
{
    const int k = position + 1;
    if (!value.isValid() || value.isNull()) {
        bound(sqlite3_bind_null(m_stmt, k));
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Bool:
        bound(sqlite3_bind_int(m_stmt, k, value.toInt()));
        break;
    case QMetaType::Double:
        bound(sqlite3_bind_double(m_stmt, k, value.toDouble()));
        break;
    case QMetaType::UInt:
    case QMetaType::LongLong:
        bound(sqlite3_bind_int64(m_stmt, k, value.toLongLong()));
        break;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        if (bytes.isNull())
            bound(sqlite3_bind_null(m_stmt, k));
        else
            bound(sqlite3_bind_blob(m_stmt, k, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT));
        break;
    }
    case QMetaType::QTime: {
        const QString text = value.toTime().toString(QStringLiteral("hh:mm:ss.zzz"));
        bound(
            sqlite3_bind_text16(m_stmt, k, text.utf16(), int(text.size() * sizeof(QChar)), SQLITE_TRANSIENT));
        break;
    }
    default: {
        const QString text = value.toString();
        if (text.isNull())
            bound(sqlite3_bind_null(m_stmt, k));
        else
            bound(sqlite3_bind_text16(m_stmt, k, text.utf16(), int(text.size() * sizeof(QChar)),
                                      SQLITE_TRANSIENT));
    }
    }
}

int RepeatedWrite::Run(const QVariantList& values)
{
    if (values.size() != m_names.size())
        throw DbError(QStringLiteral("参数个数不符"));
    for (int k = 0; k < values.size(); ++k)
        bind(k, bindValue(values.at(k)));
    return Run();
}

int RepeatedWrite::Run()
{
    if (m_bindFailure != SQLITE_OK) {
        const DbError error =
            failure(m_bindFailure, QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_stmt))));
        m_bindFailure = SQLITE_OK;
        sqlite3_clear_bindings(m_stmt);
        throw error;
    }
    const int rc = sqlite3_step(m_stmt);
    lockWaitOver();
    sqlite3* const db = sqlite3_db_handle(m_stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        const DbError error = failure(rc, QString::fromUtf8(sqlite3_errmsg(db)));
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        throw error;
    }
    const int changed = sqlite3_changes(db);
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    return changed;
}

namespace
{
std::function<void()>& beforeWriteTransaction()
{
    static std::function<void()> hook;
    return hook;
}
} // namespace

void SetBeforeWriteTransactionHook(std::function<void()> hook)
{
    beforeWriteTransaction() = std::move(hook);
}

bool InTransaction()
{
    return cs().transDepth > 0;
}

TransactionGuard::TransactionGuard(Kind kind) : m_depth(cs().transDepth)
{
    OpenConn();
    if (m_depth == 0 && kind == Kind::Writes && beforeWriteTransaction())
        beforeWriteTransaction()();
    const QString begin = kind == Kind::Writes ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN");
    execPlain(m_depth == 0 ? begin : QStringLiteral("SAVEPOINT sp_%1").arg(m_depth));
    cs().transDepth = m_depth + 1;
}

TransactionGuard::~TransactionGuard()
{
    if (m_done)
        return;
    cs().transDepth = m_depth;
    if (!IsConnOpen())
        return;
    QSqlQuery q(SharedConn());
    if (m_depth == 0) {
        q.exec(QStringLiteral("ROLLBACK"));
    } else {
        q.exec(QStringLiteral("ROLLBACK TO sp_%1").arg(m_depth));
        q.exec(QStringLiteral("RELEASE sp_%1").arg(m_depth));
    }
}

void TransactionGuard::commit()
{
    if (m_done)
        return;
    execPlain(m_depth == 0 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE sp_%1").arg(m_depth));
    m_done = true;
    cs().transDepth = m_depth;
}

namespace
{
m_DBresult runTrans(TransactionGuard::Kind kind, const std::function<void()>& body)
{
    m_DBresult result;
    const bool nested = cs().transDepth > 0;
    try {
        TransactionGuard guard(kind);
        body();
        guard.commit();
        result.isResult = true;
        return result;
    } catch (const DbError& e) {
        result.str_MsgBox = e.message();
        result.str_Details = e.details();
    } catch (const std::exception& e) {
        result.str_MsgBox = QString::fromUtf8(e.what());
    } catch (...) {
        result.str_MsgBox = QStringLiteral("未知错误");
    }
    if (nested) // an inner failure fails the whole outer transaction
        throw DbError(result.str_MsgBox, result.str_Details);
    return result;
}
} // namespace

m_DBresult RunTrans(const std::function<void()>& body)
{
    return runTrans(TransactionGuard::Kind::Writes, body);
}

m_DBresult RunWorkTableTrans(const std::function<void()>& body)
{
    return runTrans(TransactionGuard::Kind::WorkTables, body);
}

m_DBresult ExecuteTrans(const KeyValue& batch)
{
    return RunTrans([&batch] {
        for (const auto& [key, value] : batch.Items()) {
            const QString sql = GetSqlFromKey(key);
            const ParamMap params = value.canConvert<ParamMap>() ? value.value<ParamMap>() : ParamMap();
            const int changed = ExecuteParaSql(sql, params);
            if (params.requiresRow() && changed <= 0)
                throw DbError(params.requireRowText());
        }
    });
}

QString GetSqlFromKey(const QString& key)
{
    const qsizetype bar = key.indexOf(QLatin1Char('|'));
    return bar < 0 ? key : key.mid(bar + 1);
}

QString ReplacePara(const QString& sql, const ParamMap* params)
{
    if (!params)
        return sql;
    QString text = sql;
    for (const auto& [name, value] : params->items()) {
        const qsizetype at = text.indexOf(name);
        if (at >= 0)
            text.replace(at, name.size(), FormatParaValue(value));
    }
    return text;
}

QString FormatParaValue(const QVariant& value)
{
    if (value.typeId() == qMetaTypeId<SqlRaw>())
        return value.value<SqlRaw>().text;
    const QString text = value.toString();
    if (text.startsWith(QLatin1String("N:")))
        return QString(text).remove(QStringLiteral("N:"));
    if (text.startsWith(QLatin1String("K:")))
        return QStringLiteral("'%") + ReplaceQuote(QString(text).remove(QStringLiteral("K:"))) +
               QStringLiteral("%'");
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
        return text;
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', 15);
    default:
        return QStringLiteral("'") + ReplaceQuote(text) + QStringLiteral("'");
    }
}

QString ReplaceQuote(const QString& text)
{
    return QString(text).replace(QLatin1Char('\''), QStringLiteral("''"));
}
