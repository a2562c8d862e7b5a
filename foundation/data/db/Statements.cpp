#include "Statements.h"

#include "Connection.h"
#include "DbDetail.h"
#include "LayerWrites.h"
#include "RowReader.h"
#include "SqlStatement.h"
#include "StatementRunners.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <sqlite3.h>
#include <utility>

using namespace dbdetail;
using namespace dbrun;

namespace
{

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

// The engine's text and the placeholder names, in order, of a statement text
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

bool isNumberList(const QVariant& v)
{
    return v.typeId() == qMetaTypeId<NumberList>();
}

Prepared prepareText(const QString& sql, const ParamMap* params, QStringList* names);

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
            if (isNumberList(v)) {
                const NumberList list = v.value<NumberList>();
                if (!list.isValid())
                    throw DbError(QStringLiteral("参数 %1 的值无效: %2").arg(name, list.text()));
                out.sql.append(list.text());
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

// Reads every row of a statement stepped once (onRow: it stands on its first
// row). kept, when given, is the statement's own entry: its field names are
// shared while its columns are those of last time.
// The names of a kept statement's result, read again only when its columns
// are no longer those of last time (the record compares in place; reading
// names one by one copies every field).
void keepNames(KeptStatement& kept)
{
    if (kept.fields && kept.statement.hasColumns(kept.names))
        return;
    kept.fields = std::make_shared<const RecordFields>(kept.statement.columnNames());
    kept.names = kept.statement.columnNamesUtf8();
}

RecordSetPtr readRows(SqlStatement& statement, bool onRow, KeptStatement* kept)
{
    RecordFieldsPtr fields;
    if (kept) {
        keepNames(*kept);
        fields = kept->fields;
    } else {
        fields = std::make_shared<const RecordFields>(statement.columnNames());
    }
    const int cols = statement.columnCount();
    auto rs = std::make_shared<RecordSet>(std::move(fields), QList<QVariantList>{});
    while (onRow) {
        QVariantList row;
        row.reserve(cols);
        for (int k = 0; k < cols; ++k)
            row.append(statement.value(k));
        rs->appendRow(std::move(row));
        onRow = statement.step();
    }
    return rs;
}

// Runs a query through the connection's statement kept for its text and
// reads every row; the statement is reset afterwards, so it holds no lock.
RecordSetPtr runKeptQuery(const Prepared& p)
{
    KeptStatement kept = take(p.sql);
    const quint64 connection = cs().connection;
    kept.statement.bindAll(p.values);
    const bool onRow = firstStep(kept.statement);
    RecordSetPtr rows = kept.statement.isQuery() ? readRows(kept.statement, onRow, &kept) : nullptr;
    giveBack(p.sql, std::move(kept), connection);
    return rows;
}

// A statement without values that reads nothing (a transaction's beginning or
// end): the transaction guards' own, which the engine runs for them alone.
void runPlain(const QString& sql)
{
    const LayerWrites own;
    SqlStatement statement(connHandle(), sql);
    firstStep(statement);
}

// The same where a failure is left untold (the scope is being left for one).
void tryPlain(const QString& sql)
{
    const LayerWrites own;
    TryRunOn(connHandle(), sql);
}

// The rows of a statement read forward. A reader of one run gives the
// statement back to the kept ones when it is done with it; a kept query's
// reader keeps it for the next run.
class StatementRows final : public RowReader, public OpenStatement
{
  public:
    enum class After { GiveBack, Keep };
    StatementRows(QString sql, KeptStatement kept, After after)
        : RowReader(kept.fields->names), m_sql(std::move(sql)), m_kept(std::move(kept)),
          m_connection(cs().connection), m_after(after)
    {
        cs().open.insert(this);
    }
    ~StatementRows() override
    {
        cs().open.erase(this);
        if (m_after == After::GiveBack)
            giveBack(m_sql, std::move(m_kept), m_connection);
    }

    SqlStatement& statement() { return m_kept.statement; }
    // Whether the statement still stands on the connection open now.
    bool current() const { return !m_kept.statement.isNull() && m_connection == cs().connection; }
    // A run has stepped the statement once (onRow: onto its first row).
    void ran(bool onRow)
    {
        m_firstRow = onRow;
        m_onRow = false;
        m_done = !onRow;
    }

    bool next() override
    {
        if (m_firstRow) {
            m_firstRow = false;
            m_onRow = true;
            return true;
        }
        m_onRow = false;
        if (m_done || m_kept.statement.isNull())
            return false;
        try {
            m_onRow = m_kept.statement.step();
        } catch (const DbError&) {
            m_done = true;
            throw;
        }
        m_done = !m_onRow;
        // A statement read to its end holds no lock, and its values are let go.
        if (m_done && m_after == After::Keep)
            m_kept.statement.reset();
        return m_onRow;
    }

    QVariant value(int column) const override
    {
        if (!readable(column))
            return {};
        return m_kept.statement.value(column);
    }

    StoredValue stored(int column) const override
    {
        if (!readable(column))
            return {};
        return m_kept.statement.stored(column);
    }

    // Lets the statement go: the connection is about to close.
    void end() override
    {
        m_onRow = m_firstRow = false;
        m_done = true;
        m_kept.statement = SqlStatement();
    }

  private:
    bool readable(int column) const
    {
        return m_onRow && !m_kept.statement.isNull() && column >= 0 && column < fieldCount();
    }

    QString m_sql;
    KeptStatement m_kept;
    quint64 m_connection;
    After m_after;
    bool m_firstRow = false; // the first row was read when the statement ran
    bool m_onRow = false;
    bool m_done = true;
};

// The engine's text of a statement run again and again, each of its
// placeholders (names, in text order) a "?" of its own; a text with a
// placeholder that cannot stand so is refused.
QString positionalText(const QString& sql, const QStringList& names)
{
    ParamMap probe;
    for (const QString& name : names)
        probe.Add(name, 0);
    const Prepared p = prepare(sql, &probe);
    if (p.values.size() != names.size())
        throw DbError(QStringLiteral("无效的语句: ") + sql.left(60));
    return p.sql;
}

std::function<void()>& beforeWriteTransaction()
{
    static std::function<void()> hook;
    return hook;
}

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
        result.str_MsgBox = ExceptionSentence(e);
    } catch (...) {
        result.str_MsgBox = QStringLiteral("未知错误");
    }
    if (nested) // an inner failure fails the whole outer transaction
        throw DbError(result.str_MsgBox, result.str_Details);
    return result;
}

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
            if (!params || !params->contains(name) || isNumberList(params->value(name))) {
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

KeptStatement take(const QString& sql)
{
    OpenConn();
    auto& kept = cs().kept;
    const auto found = kept.find(sql);
    if (found != kept.end()) {
        KeptStatement statement = std::move(found->second);
        kept.erase(found);
        return statement;
    }
    return KeptStatement{SqlStatement(connHandle(), sql), nullptr, {}};
}

void giveBack(const QString& sql, KeptStatement statement, quint64 connection)
{
    if (statement.statement.isNull() || connection != cs().connection)
        return;
    statement.statement.reset();
    auto& kept = cs().kept;
    if (kept.size() >= 64)
        kept.clear();
    kept.insert_or_assign(sql, std::move(statement));
}

bool firstStep(SqlStatement& statement)
{
    struct WaitOver {
        ~WaitOver() { lockWaitOver(); }
    } over;
    cs().lockWaitWrites = cs().writeTransaction || statement.writes();
    for (;;) {
        cs().lockWaitRanOut = false;
        const int rc = statement.tryStep();
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        // Another workstation held the file the whole wait: the clerk may
        // wait again, where the statement can run again as it stands.
        if (!cs().lockWaitRanOut || !statement.mayRunAgain() || !waitAgain())
            statement.raise();
        statement.forgetFailure();
    }
}

RecordSetPtr runPrepared(const Prepared& p)
{
    if (looksLikeQuery(p.sql))
        return runKeptQuery(p);
    OpenConn();
    SqlStatement statement(connHandle(), p.sql);
    statement.bindAll(p.values);
    const bool onRow = firstStep(statement);
    // Whatever yields rows is a query, however the text begins.
    if (!statement.isQuery())
        return nullptr;
    return readRows(statement, onRow, nullptr);
}

} // namespace dbdetail

namespace dbrun
{

// ---- statements ----

RecordSetPtr ExecuteSql(const QString& sql)
{
    return ExecuteSql(sql, ParamMap());
}

RecordSetPtr ExecuteSql(const QString& sql, const ParamMap& params)
{
    return runPrepared(prepare(sql, &params));
}

std::unique_ptr<RowReader> OpenRowReader(const QString& sql, const ParamMap& params)
{
    if (!looksLikeQuery(sql))
        throw DbError(QStringLiteral("不是查询语句: ") + sql.left(60));
    const Prepared p = prepare(sql, &params);
    KeptStatement kept = take(p.sql);
    // A statement without columns is no query and is not run.
    if (!kept.statement.isQuery())
        throw DbError(QStringLiteral("不是查询语句: ") + sql.left(60));
    kept.statement.bindAll(p.values);
    // The first row is read now, as a query runs: a lock it waits for is
    // over once it answers.
    const bool onRow = firstStep(kept.statement);
    keepNames(kept);
    auto rows = std::make_unique<StatementRows>(p.sql, std::move(kept), StatementRows::After::GiveBack);
    rows->ran(onRow);
    return rows;
}

struct KeptQuery::Rows {
    std::unique_ptr<StatementRows> reader;
};

KeptQuery::KeptQuery(const QString& sql)
    : m_names(PlaceholderNames(sql)), m_sql(positionalText(sql, m_names)), m_rows(std::make_unique<Rows>())
{
    // The connection's state is made first, so that it outlives a query kept
    // for the program's whole run.
    cs();
    if (!looksLikeQuery(sql))
        throw DbError(QStringLiteral("不是查询语句: ") + sql.left(60));
}

KeptQuery::~KeptQuery() = default;

RowReader& KeptQuery::Run(const QVariantList& values)
{
    if (values.size() != m_names.size())
        throw DbError(QStringLiteral("参数个数不符"));
    std::unique_ptr<StatementRows>& reader = m_rows->reader;
    if (!reader || !reader->current()) {
        reader.reset();
        KeptStatement kept = take(m_sql);
        if (!kept.statement.isQuery())
            throw DbError(QStringLiteral("不是查询语句: ") + m_sql.left(60));
        keepNames(kept);
        reader = std::make_unique<StatementRows>(m_sql, std::move(kept), StatementRows::After::Keep);
    }
    SqlStatement& statement = reader->statement();
    reader->ran(false);
    statement.reset();
    for (int k = 0; k < values.size(); ++k)
        statement.bind(k, bindValue(values.at(k)));
    reader->ran(firstStep(statement));
    return *reader;
}

int ExecuteParaSql(const QString& sql, const ParamMap& params)
{
    const Prepared p = prepare(sql, &params);
    if (cs().transDepth == 0) {
        OpenConn();
        SqlStatement statement(connHandle(), p.sql);
        statement.bindAll(p.values);
        firstStep(statement);
        return statement.changes();
    }
    // Inside a transaction the statement is kept: a bill's lines run it again and again.
    KeptStatement kept = take(p.sql);
    const quint64 connection = cs().connection;
    kept.statement.bindAll(p.values);
    firstStep(kept.statement);
    const int changed = kept.statement.changes();
    giveBack(p.sql, std::move(kept), connection);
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

// The statement a repeated write runs, taken out of the kept ones while the
// write lives: closing the connection lets it go.
struct RepeatedWrite::Held final : OpenStatement {
    Held(QString text, KeptStatement statement)
        : sql(std::move(text)), kept(std::move(statement)), connection(cs().connection)
    {
        cs().open.insert(this);
    }
    ~Held()
    {
        cs().open.erase(this);
        giveBack(sql, std::move(kept), connection);
    }
    void end() override { kept.statement = SqlStatement(); }

    QString sql;
    KeptStatement kept;
    quint64 connection;
};

RepeatedWrite::RepeatedWrite(const QString& sql) : m_names(PlaceholderNames(sql))
{
    const QString text = positionalText(sql, m_names);
    // The statement is the connection's, prepared once and kept with its
    // other statements: bill after bill runs the same text. It is taken out
    // of the kept ones while this runs it and put back after, unless the
    // connection has been closed meanwhile. Values are bound one by one,
    // without a list of bound values.
    m_held = std::make_unique<Held>(text, take(text));
    SqlStatement& statement = m_held->kept.statement;
    if (statement.parameterCount() != m_names.size())
        throw DbError(QStringLiteral("无效的语句: ") + sql.left(60));
    statement.reset();
}

RepeatedWrite::~RepeatedWrite() = default;

void RepeatedWrite::Bind(int position, int value)
{
    m_held->kept.statement.bind(position, value);
}

void RepeatedWrite::Bind(int position, qint64 value)
{
    m_held->kept.statement.bind(position, value);
}

void RepeatedWrite::Bind(int position, double value)
{
    m_held->kept.statement.bind(position, value);
}

void RepeatedWrite::Bind(int position, const QString& value)
{
    // Bound where it lies: the caller's text outlives the run, and every
    // run clears its bindings.
    m_held->kept.statement.bindInPlace(position, value);
}

void RepeatedWrite::Bind(int position, const QVariant& value)
{
    m_held->kept.statement.bind(position, bindValue(value));
}

int RepeatedWrite::Run(const QVariantList& values)
{
    if (values.size() != m_names.size())
        throw DbError(QStringLiteral("参数个数不符"));
    for (int k = 0; k < values.size(); ++k)
        m_held->kept.statement.bind(k, bindValue(values.at(k)));
    return Run();
}

int RepeatedWrite::Run()
{
    SqlStatement& statement = m_held->kept.statement;
    firstStep(statement);
    const int changed = statement.changes();
    statement.reset();
    return changed;
}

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
    if (m_depth == 0) {
        cs().writeTransaction = kind == Kind::Writes;
        try {
            runPlain(begin);
        } catch (...) {
            cs().writeTransaction = false;
            throw;
        }
    } else {
        runPlain(QStringLiteral("SAVEPOINT sp_%1").arg(m_depth));
    }
    cs().transDepth = m_depth + 1;
}

TransactionGuard::~TransactionGuard()
{
    if (m_done)
        return;
    cs().transDepth = m_depth;
    if (m_depth == 0)
        cs().writeTransaction = false;
    if (!IsConnOpen())
        return;
    // Nothing is left to tell of a failure here: the scope is being left
    // for one already.
    if (m_depth == 0) {
        tryPlain(QStringLiteral("ROLLBACK"));
    } else {
        tryPlain(QStringLiteral("ROLLBACK TO sp_%1").arg(m_depth));
        tryPlain(QStringLiteral("RELEASE sp_%1").arg(m_depth));
    }
}

void TransactionGuard::commit()
{
    if (m_done)
        return;
    runPlain(m_depth == 0 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE sp_%1").arg(m_depth));
    m_done = true;
    cs().transDepth = m_depth;
    if (m_depth == 0)
        cs().writeTransaction = false;
}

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
            ExecuteParaSql(sql, params);
        }
    });
}

} // namespace dbrun

QString GetSqlFromKey(const QString& key)
{
    const qsizetype bar = key.indexOf(QLatin1Char('|'));
    return bar < 0 ? key : key.mid(bar + 1);
}
