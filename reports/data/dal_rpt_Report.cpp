#include "dal_rpt_Report.h"

#include "DataAccess.h"
#include "DbError.h"
#include "Numbers.h"
#include "PerGoodsSums.h"
#include "PrintXml.h"
#include "ReportFunctions.h"
#include "ReportSetup.h"
#include "mod_public.h"
#include "sqlHelper.h"

#include <QRegularExpression>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

dal_rpt_Report::dal_rpt_Report(ReportSetup setup)
    : m_setup(std::make_shared<const ReportSetup>(std::move(setup)))
{
    CheckSqlName(m_setup->workTable);
    if (m_setup->sumsFill)
        CheckSqlName(m_setup->sumsTable);
}

dal_rpt_Report::dal_rpt_Report(ReportSetup (*makeSetup)(BillDirection), BillDirection dir)
    : dal_rpt_Report(makeSetup(dir))
{
}

dal_rpt_Report::~dal_rpt_Report() = default;

void dal_rpt_Report::ensureTable() const
{
    // The connection may have been opened anew since the last search: the
    // tables and the formatters live as long as their connection.
    RegisterReportFunctions();
    if (!m_setup->columnDefs.isEmpty())
        ExecuteSql(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS ") + m_setup->workTable +
                   QStringLiteral(" (") + m_setup->columnDefs + QStringLiteral(")"));
    ExecuteSql(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS ") + keysTable() +
               QStringLiteral(" (pos INTEGER PRIMARY KEY, id INTEGER)"));
    if (m_setup->sumsFill)
        ExecuteSql(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS ") + m_setup->sumsTable +
                   QStringLiteral(" (") + m_setup->sumsColumnDefs + QStringLiteral(")"));
}

bool dal_rpt_Report::namesSums(const QString& text) const
{
    for (const QString& field : m_setup->sumsFields) {
        const QRegularExpression name(QStringLiteral("\\b") + QRegularExpression::escape(field) +
                                          QStringLiteral("\\b"),
                                      QRegularExpression::CaseInsensitiveOption);
        if (name.match(text).hasMatch())
            return true;
    }
    return false;
}

void dal_rpt_Report::fillSums(const ReportFill& fill) const
{
    ExecuteSql(QStringLiteral("DELETE FROM ") + m_setup->sumsTable);
    const ConditionSql sums = m_setup->sumsFill(fill);
    ExecuteParaSql(sums.sql, sums.params);
}

void dal_rpt_Report::fixSums()
{
    if (!m_setup->sumsFill || !m_keptFill || m_sumsFixed)
        return;
    const m_DBresult done = RunWorkTableTrans([&] {
        ensureTable();
        fillSums(*m_keptFill);
    });
    if (!done.isResult)
        throw DbError(done.str_MsgBox, done.str_Details);
    m_sumsFixed = true;
}

m_DBresult dal_rpt_Report::insert_temp(const ReportFill& fill)
{
    return RunWorkTableTrans([&] {
        ensureTable();
        ExecuteSql(QStringLiteral("DELETE FROM ") + m_setup->workTable);
        const ConditionSql insert = m_setup->fillStatement(fill);
        ExecuteParaSql(insert.sql, insert.params);
    });
}

SortKey dal_rpt_Report::SortBy(const QString& column) const
{
    if (!m_setup->sortColumns.contains(column))
        throw DbError(QStringLiteral("无效的排序字段: ") + column);
    return SortKeyOf(column);
}

SortKey dal_rpt_Report::DefaultSort() const
{
    return SortKeyOf({}, true);
}

namespace
{
// Writes keys into a new keys table in their order; gives their number.
int insertKeys(const QString& table, const std::vector<qint64>& keys)
{
    RepeatedWrite insert(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (id) VALUES (@id)"));
    for (const qint64 id : keys) {
        insert.Bind(0, id);
        insert.Run();
    }
    return int(keys.size());
}

// " order by <order> desc, <id> desc" (asc when not isDesc), id the
// column that holds the row's id; empty without an order.
QString OrderBy(const QString& order, bool isDesc, const QString& id = QStringLiteral("id"))
{
    if (order.isEmpty())
        return {};
    const QString dir = isDesc ? QStringLiteral(" desc") : QStringLiteral(" asc");
    if (order.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0)
        return QStringLiteral(" order by ") + id + dir;
    // An order of several keys (ReportColumns::NumberKey) has each in its direction.
    QString keys;
    for (const QString& key : order.split(QLatin1Char(';')))
        keys += key + dir + QStringLiteral(", ");
    return QStringLiteral(" order by ") + keys + id + dir;
}
} // namespace

QString dal_rpt_Report::orderOf(const SortKey& key) const
{
    return key.isDefault() ? m_setup->defaultOrder : m_setup->sortColumns.value(key.column());
}

QString dal_rpt_Report::OrderText(const m_PageInfor& page) const
{
    return OrderBy(orderOf(page.sortKey), page.isDesc);
}

QString dal_rpt_Report::keysTable() const
{
    return m_setup->workTable + QStringLiteral("_keys");
}

QString dal_rpt_Report::searchKeysTable() const
{
    return keysTable() + QStringLiteral("_search");
}

QString dal_rpt_Report::searchOrderKeys() const
{
    const RecordSetPtr apart =
        ExecuteSql(QStringLiteral("SELECT 1 FROM sqlite_temp_master WHERE type = 'table' AND name = '") +
                   searchKeysTable() + QStringLiteral("'"));
    return apart && !apart->isEmpty() ? searchKeysTable() : keysTable();
}

QString dal_rpt_Report::keptRows(bool withGone, const QString& keys) const
{
    const QString permitted = PermittedAccountsSql();
    if (m_setup->keptRows && !withGone && !m_setup->keyAccount.isEmpty() && !permitted.isEmpty())
        // The kept keys whose bills the user's department, as stored now, may see.
        return m_setup->keptRows(QStringLiteral("(SELECT k0.pos AS pos, k0.id AS id FROM ") +
                                     (keys.isEmpty() ? keysTable() : keys) + QStringLiteral(" AS k0 WHERE ") +
                                     m_setup->keyAccount + QStringLiteral(" IN (") + permitted +
                                     QStringLiteral("))"),
                                 QStringLiteral("CROSS JOIN"));
    return keysJoined(withGone ? QStringLiteral("LEFT JOIN") : QStringLiteral("CROSS JOIN"), keys);
}

QString dal_rpt_Report::keysJoined(const QString& join, const QString& keys) const
{
    const QString table = keys.isEmpty() ? keysTable() : keys;
    if (m_setup->keptRows)
        return m_setup->keptRows(table, join);
    return QStringLiteral("SELECT k.pos AS rpt_pos, k.id AS rpt_key, w.* FROM ") + table +
           QStringLiteral(" AS k ") + join + QStringLiteral(" ") + m_setup->workTable +
           QStringLiteral(" AS w ON w.rowid = k.id");
}

QString dal_rpt_Report::keyOrder(const SortKey& key) const
{
    const QString order = orderOf(key);
    for (const auto& [expression, sortKey] : m_setup->sortKeys) {
        if (order.compare(expression, Qt::CaseInsensitive) == 0)
            return sortKey;
    }
    return order;
}

QString dal_rpt_Report::sortOrder(const m_PageInfor& page, const QString& id) const
{
    return OrderBy(keyOrder(page.sortKey), page.isDesc, id);
}

QString dal_rpt_Report::keptSql(const QString& select, const QString& tail) const
{
    return select + QStringLiteral(" from (") + keptRows() + QStringLiteral(") AS r") + tail;
}

int dal_rpt_Report::keepKeys(const QString& keys, const ParamMap& params, const QString& goneKeys, KeptAs as)
{
    // The new keys are written beside the kept ones and take their place
    // only when complete; the positions are the insert order. A search's
    // keys are its order; the first re-order after it moves them aside
    // (searchKeysTable), where the re-orders read them, and a new search
    // drops them.
    const auto countOf = [](const QString& table) {
        const RecordSetPtr n = ExecuteSql(QStringLiteral("SELECT COALESCE(MAX(pos), 0) FROM ") + table);
        return n && !n->isEmpty() ? n->value(0, 0).toInt() : 0;
    };
    return keepKeys(
        [&](const QString& next) {
            ExecuteParaSql(QStringLiteral("INSERT INTO ") + next + QStringLiteral(" (id) ") + keys, params);
            int count = countOf(next);
            if (!goneKeys.isEmpty() && count < countOf(keysTable())) {
                ExecuteSql(QStringLiteral("INSERT INTO ") + next + QStringLiteral(" (id) ") + goneKeys);
                count = countOf(next);
            }
            return count;
        },
        as);
}

int dal_rpt_Report::keepKeys(const std::function<int(const QString& next)>& write, KeptAs as)
{
    const QString next = keysTable() + QStringLiteral("_next");
    ExecuteSql(QStringLiteral("DROP TABLE IF EXISTS temp.") + next);
    ExecuteSql(QStringLiteral("CREATE TEMP TABLE ") + next +
               QStringLiteral(" (pos INTEGER PRIMARY KEY, id INTEGER)"));
    const int count = write(next);
    if (as == KeptAs::Search || searchOrderKeys() != keysTable()) {
        ExecuteSql(QStringLiteral("DROP TABLE temp.") + keysTable());
    } else {
        ExecuteSql(QStringLiteral("ALTER TABLE temp.") + keysTable() + QStringLiteral(" RENAME TO ") +
                   searchKeysTable());
    }
    if (as == KeptAs::Search)
        ExecuteSql(QStringLiteral("DROP TABLE IF EXISTS temp.") + searchKeysTable());
    ExecuteSql(QStringLiteral("ALTER TABLE temp.") + next + QStringLiteral(" RENAME TO ") + keysTable());
    return count;
}

m_recordSet dal_rpt_Report::GetListForCondition(const ReportFill& fill, const m_conditions& list,
                                                m_PageInfor& page, ReportRows rows)
{
    m_recordSet out;
    const ConditionSql condition = ReportConditionSql(list, m_setup->listFields, QStringLiteral("@c"));
    // An order by a sum alone is sorted once the rows are chosen, on the
    // sums collected per goods item (Reorder, when the first page is read):
    // the search keeps them in the report's own order first.
    m_PageInfor searched = page;
    if (m_setup->pageRows && !namesSums(condition.sql) && sumOrderOf(page))
        searched.sortKey = DefaultSort();
    const QString order = OrderText(searched);
    // Rows chosen or ordered by a sum need the sums of every row; otherwise
    // the keys are those of the goods alone, and a page sums its own rows.
    // A report whose pages do not sum their own rows takes the sums of every
    // row at each search.
    const bool sums =
        m_setup->sumsFill && (!m_setup->pageRows || namesSums(condition.sql) || namesSums(order));
    // A search in an order of codes sorts its keys in memory (ReportSetup::nocaseSorts).
    const QString byCode = !m_setup->takeSearch && m_setup->searchRows &&
                                   m_setup->nocaseSorts.contains(orderOf(searched.sortKey))
                               ? orderOf(searched.sortKey)
                               : QString();
    ConditionSql pageRows;
    int count = 0;
    std::vector<qint64> chosen;
    bool took = false; // what the search reads was taken (ReportSetup::takeSearch)
    const m_DBresult kept = RunWorkTableTrans([&] {
        ensureTable();
        ConditionSql keys;
        if (m_setup->takeSearch) {
            m_setup->takeSearch(fill);
            took = true;
        }
        if (m_setup->searchRows) {
            if (sums)
                fillSums(fill);
            if (m_setup->pageRows)
                pageRows = m_setup->pageRows(keysTable(), fill);
            const ConditionSql rows = m_setup->searchRows(fill);
            QString kept = m_setup->takeSearch ? QStringLiteral(", ") + m_setup->keptColumns
                           : byCode.isEmpty()  ? QString()
                                               : QStringLiteral(", ") + byCode;
            if (m_setup->heldRows)
                kept += heldKeyColumns(searched.sortKey);
            keys.sql = QStringLiteral("SELECT id") + kept + QStringLiteral(" FROM (") + rows.sql +
                       QStringLiteral(") AS r WHERE 1=1");
            keys.params = rows.params;
        } else {
            ExecuteSql(QStringLiteral("DELETE FROM ") + m_setup->workTable);
            const ConditionSql insert = m_setup->fillStatement(fill);
            ExecuteParaSql(insert.sql, insert.params);
            keys.sql =
                QStringLiteral("SELECT rowid FROM ") + m_setup->workTable + QStringLiteral(" WHERE 1=1");
        }
        // A search keeps only the rows of the tags the user's department may
        // see now, so that its count is that of the rows its pages show; the
        // rows of such reports carry their bill's accountId.
        const QString permitted = PermittedAccountsSql();
        if (!m_setup->keyAccount.isEmpty() && !permitted.isEmpty())
            keys.sql += QStringLiteral(" AND accountId IN (") + permitted + QStringLiteral(")");
        keys.sql += condition.sql;
        keys.params.Merge(condition.params);
        if (!byCode.isEmpty()) {
            // Read in the order of the file (the rows' own order, never an
            // index of the order's column, whose rows lie anywhere in it).
            count =
                sortSearch(keys.sql + QStringLiteral(" ORDER BY id"), keys.params, searched.isDesc, chosen);
            return;
        }
        if (!m_setup->heldRows)
            keys.sql += sortOrder(searched);
        count = m_setup->heldRows     ? chooseHeld(keys.sql, keys.params, searched, chosen)
                : m_setup->takeSearch ? chooseKeys(keys.sql, keys.params, chosen)
                                      : keepKeys(keys.sql, keys.params);
    });
    if (!kept.isResult) {
        if (took)
            m_setup->putBackSearch();
        page.recordCount = 0;
        out.str_MsgBox = kept.str_MsgBox;
        out.str_Details = kept.str_Details;
        return out;
    }
    m_keptOrder = order;
    m_keptCount = count;
    if (m_setup->heldRows)
        m_searchKeys = chosen;
    m_memoryKeys = std::move(chosen);
    m_keysInMemory = m_setup->takeSearch || !byCode.isEmpty();
    m_memoryAs = KeptAs::Search;
    m_searchMemory = {};
    m_searchUnwritten = false;
    if (m_setup->sumsFill)
        m_keptFill = fill;
    m_collected.clear();
    m_keptWhere = condition.sql;
    m_keptWhereParams = condition.params;
    m_keptPageRows = pageRows.sql;
    m_keptPageRowsParams = pageRows.params;
    m_sumsFixed = sums;
    out.str_condition = condition.sql;
    out.recordCount = count;
    page.recordCount = count;
    if (order == OrderText(page)) {
        out.recordSet = GetPage(page, rows);
        return out;
    }
    // The order by a sum: a failure is the search's, as when it sorts itself.
    try {
        out.recordSet = GetPage(page, rows);
    } catch (const DbError& e) {
        page.recordCount = 0;
        out.recordCount = 0;
        out.recordSet.reset();
        out.str_MsgBox = e.message();
        out.str_Details = e.details();
    }
    return out;
}

int dal_rpt_Report::chooseKeys(const QString& keys, const ParamMap& params, std::vector<qint64>& chosen) const
{
    const std::unique_ptr<RowReader> rows = OpenRowReader(keys, params);
    while (rows->next()) {
        chosen.push_back(rows->stored(0).integer);
        m_setup->keepRow(chosen.back(), *rows);
    }
    return int(chosen.size());
}

const std::vector<qint64>* dal_rpt_Report::searchInMemory() const
{
    if (m_searchUnwritten)
        return &m_searchMemory;
    return m_keysInMemory && m_memoryAs == KeptAs::Search ? &m_memoryKeys : nullptr;
}

void dal_rpt_Report::writeSearch()
{
    if (!m_searchUnwritten) {
        if (m_memoryAs == KeptAs::Search)
            writeKeys();
        return;
    }
    // The search's order under the re-order's keys still in memory.
    const m_DBresult done = RunWorkTableTrans([&] {
        ensureTable();
        keepKeys([&](const QString& next) { return insertKeys(next, m_searchMemory); }, KeptAs::Search);
    });
    if (!done.isResult)
        throw DbError(done.str_MsgBox, done.str_Details);
    m_searchUnwritten = false;
    m_searchMemory = {};
}

void dal_rpt_Report::writeKeys()
{
    if (m_searchUnwritten)
        writeSearch();
    if (!m_keysInMemory)
        return;
    const m_DBresult done = RunWorkTableTrans([&] {
        ensureTable();
        // Held rows keep the search's order in memory, not in a table.
        keepKeys([&](const QString& next) { return insertKeys(next, m_memoryKeys); },
                 m_setup->heldRows ? KeptAs::Search : m_memoryAs);
    });
    if (!done.isResult)
        throw DbError(done.str_MsgBox, done.str_Details);
    m_keysInMemory = false;
    m_memoryKeys = {};
}

QString dal_rpt_Report::memoryKeys(int first, int last) const
{
    QString values;
    last = qMin(last, int(m_memoryKeys.size()));
    for (int pos = qMax(1, first); pos <= last; ++pos)
        values += (values.isEmpty() ? QStringLiteral("(") : QStringLiteral(", (")) + QString::number(pos) +
                  QStringLiteral(", ") + QString::number(m_memoryKeys[size_t(pos - 1)]) + QStringLiteral(")");
    if (values.isEmpty())
        return QStringLiteral("(SELECT 0 AS pos, 0 AS id WHERE 0)");
    return QStringLiteral("(SELECT column1 AS pos, column2 AS id FROM (VALUES ") + values +
           QStringLiteral("))");
}

std::optional<ReportSumOrder> dal_rpt_Report::sumOrderOf(const m_PageInfor& page) const
{
    if (!m_setup->sumsFill || !m_setup->sumOrder || page.sortKey.isDefault())
        return std::nullopt;
    return m_setup->sumOrder(page.sortKey.column());
}

int dal_rpt_Report::sortBySum(const m_PageInfor& page, const ReportSumOrder& how, std::vector<qint64>& sorted)
{
    // Every goods item that has a row now, read in one pass in the order of
    // the file (their ids ascending), with its figure's keys where an SQL
    // expression over the sums makes them.
    struct Row {
        std::int64_t whole;
        qint64 id;
        std::int32_t rest; // in rests; -1: Null
        bool none;
    };
    std::vector<qint64> stored;
    std::vector<Row> figures;
    std::vector<std::string> rests;
    const auto rowOf = [&rests](FigureKey key, qint64 id) {
        std::int32_t rest = -1;
        if (key.hasRest) {
            rest = std::int32_t(rests.size());
            rests.push_back(std::move(key.rest));
        }
        return Row{key.whole, id, rest, key.none};
    };
    const auto readGoods = [&](const PerGoodsSums* sums) {
        std::optional<PerGoodsSums::Reading> reading;
        if (sums)
            reading.emplace(*sums);
        const std::unique_ptr<RowReader> goods =
            OpenRowReader(m_setup->sumGoods(sums ? how.figure : QString()));
        while (goods->next()) {
            const qint64 id = goods->stored(0).integer;
            if (sums)
                figures.push_back(rowOf(FigureKey::Of(goods->stored(1), goods->stored(2)), id));
            else
                stored.push_back(id);
        }
    };
    if (how.places >= 0)
        readGoods(nullptr);
    // The sums, collected once for the kept search, found by the place of
    // their goods id where the ids lie close together.
    std::unique_ptr<PerGoodsSums>& sums = m_collected[how.sum];
    if (!sums) {
        auto collected = std::make_unique<PerGoodsSums>();
        if (stored.empty())
            collected->Reserve(size_t(m_keptCount));
        else
            collected->Reserve(stored.size(), stored.front(), stored.back());
        const ConditionSql lines = m_setup->sumLines(*m_keptFill, how.sum);
        collected->Collect(lines.sql, lines.params);
        sums = std::move(collected);
    }
    if (how.places < 0)
        readGoods(sums.get());
    // The kept keys in the search's order met with them: those still
    // stored with their keys (24 bytes a row, the rare second keys apart),
    // the others after them in that order.
    // Ids close together are looked up in a bit a goods item, which the
    // cache holds whole, as the keys come in any order of ids.
    std::vector<bool> isStored;
    const qint64 low = stored.empty() ? 0 : stored.front();
    if (!stored.empty() && (quint64(stored.back()) - quint64(low)) < quint64(stored.size()) * 16 + 4096) {
        isStored.assign(size_t(quint64(stored.back()) - quint64(low)) + 1, false);
        for (const qint64 id : stored)
            isStored[size_t(quint64(id) - quint64(low))] = true;
    }
    std::vector<Row> rows;
    std::vector<qint64> gone;
    rows.reserve(size_t(m_keptCount));
    const auto meet = [&](qint64 id) {
        if (how.places >= 0) {
            const bool found = isStored.empty() ? std::binary_search(stored.begin(), stored.end(), id)
                                                : id >= low && quint64(id) - quint64(low) < isStored.size() &&
                                                      isStored[size_t(quint64(id) - quint64(low))];
            if (found)
                rows.push_back(rowOf(sums->ShownKey(id, how.places), id));
            else
                gone.push_back(id);
            return;
        }
        const auto at = std::lower_bound(figures.begin(), figures.end(), id,
                                         [](const Row& r, qint64 key) { return r.id < key; });
        if (at != figures.end() && at->id == id)
            rows.push_back(*at);
        else
            gone.push_back(id);
    };
    if (const std::vector<qint64>* searched = searchInMemory()) {
        for (const qint64 id : *searched)
            meet(id);
    } else {
        const std::unique_ptr<RowReader> keys = OpenRowReader(
            QStringLiteral("SELECT id FROM ") + searchOrderKeys() + QStringLiteral(" ORDER BY pos"));
        while (keys->next())
            meet(keys->stored(0).integer);
    }
    stored = {};
    isStored = {};
    figures = {};
    // In SQLite's order of the two keys (Null first), ties by the key; a
    // descending order is the ascending one turned round, every key's
    // direction turned (a figure without keys last).
    std::sort(rows.begin(), rows.end(), [&rests](const Row& a, const Row& b) {
        if (a.none != b.none)
            return a.none;
        if (!a.none && a.whole != b.whole)
            return a.whole < b.whole;
        if (!a.none && a.rest != b.rest) {
            if (a.rest < 0 || b.rest < 0)
                return a.rest < 0;
            const int c = rests[size_t(a.rest)].compare(rests[size_t(b.rest)]);
            if (c != 0)
                return c < 0;
        }
        return a.id < b.id;
    });
    if (page.isDesc)
        std::reverse(rows.begin(), rows.end());
    sorted.reserve(rows.size() + gone.size());
    for (const Row& r : rows)
        sorted.push_back(r.id);
    sorted.insert(sorted.end(), gone.begin(), gone.end());
    return int(sorted.size());
}

bool dal_rpt_Report::sortsInMemory(const m_PageInfor& page) const
{
    return m_setup->keptRows && !page.sortKey.isDefault() &&
           m_setup->memorySorts.contains(page.sortKey.column());
}

namespace
{
// A sort key of a row as SQLite stores it: a number, or where a text's
// bytes start in a shared buffer.
struct StoredKey {
    union {
        qint64 integer;
        double real;
        std::uint64_t at;
    };
    std::uint32_t size;
    StoredValue::Type type;

    StoredKey(const StoredValue& v, std::string& bytes) : integer(0), size(0), type(v.type)
    {
        if (v.type == StoredValue::Type::Integer) {
            integer = v.integer;
        } else if (v.type == StoredValue::Type::Real) {
            real = v.real;
        } else if (v.type != StoredValue::Type::Null) {
            at = bytes.size();
            size = std::uint32_t(v.bytes.size());
            bytes.append(v.bytes);
        }
    }
};

int TypeRank(StoredValue::Type type)
{
    switch (type) {
    case StoredValue::Type::Null:
        return 0;
    case StoredValue::Type::Integer:
    case StoredValue::Type::Real:
        return 1;
    case StoredValue::Type::Text:
        return 2;
    default:
        return 3;
    }
}

// An integer against a real as SQLite orders them: by their exact values.
int CompareIntReal(qint64 i, double r)
{
    if (r < -9223372036854775808.0)
        return 1;
    if (r >= 9223372036854775808.0)
        return -1;
    const auto y = static_cast<qint64>(r);
    if (i != y)
        return i < y ? -1 : 1;
    const auto s = static_cast<double>(i);
    return s < r ? -1 : s > r ? 1 : 0;
}

// Two texts or blobs byte by byte, the shorter first on equal bytes.
inline int CompareBytes(const StoredKey& a, const StoredKey& b, const std::string& bytes)
{
    const int c = std::memcmp(bytes.data() + a.at, bytes.data() + b.at, std::min(a.size, b.size));
    if (c != 0)
        return c;
    return a.size < b.size ? -1 : a.size > b.size ? 1 : 0;
}

// Two texts as SQLite's NOCASE collation compares them: the bytes of the
// shorter length with the ASCII capitals as small letters, up to a 0 byte
// of the first, then the shorter first.
inline int CompareNoCase(const StoredKey& a, const StoredKey& b, const std::string& bytes)
{
    const auto* x = reinterpret_cast<const unsigned char*>(bytes.data() + a.at);
    const auto* y = reinterpret_cast<const unsigned char*>(bytes.data() + b.at);
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : int(c); };
    for (std::uint32_t i = 0, n = std::min(a.size, b.size); i < n; ++i) {
        const int c = lower(x[i]) - lower(y[i]);
        if (c != 0)
            return c;
        if (x[i] == 0)
            break;
    }
    return a.size < b.size ? -1 : a.size > b.size ? 1 : 0;
}

// Two keys in SQLite's order without a collation (or texts by NOCASE):
// Null, then numbers by value, then texts, then blobs (the common pairs of
// one type first).
inline int CompareKeys(const StoredKey& a, const StoredKey& b, const std::string& bytes, bool nocase = false)
{
    if (a.type == StoredValue::Type::Integer && b.type == StoredValue::Type::Integer)
        return a.integer < b.integer ? -1 : a.integer > b.integer ? 1 : 0;
    if (a.type == StoredValue::Type::Text && b.type == StoredValue::Type::Text)
        return nocase ? CompareNoCase(a, b, bytes) : CompareBytes(a, b, bytes);
    const int ra = TypeRank(a.type), rb = TypeRank(b.type);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    switch (ra) {
    case 0:
        return 0;
    case 1:
        if (a.type == StoredValue::Type::Real && b.type == StoredValue::Type::Real)
            return a.real < b.real ? -1 : a.real > b.real ? 1 : 0;
        if (a.type == StoredValue::Type::Integer)
            return CompareIntReal(a.integer, b.real);
        return -CompareIntReal(b.integer, a.real);
    default:
        return CompareBytes(a, b, bytes);
    }
}
} // namespace

int dal_rpt_Report::sortSearch(const QString& keys, const ParamMap& params, bool isDesc,
                               std::vector<qint64>& chosen) const
{
    struct Row {
        qint64 id;
        StoredKey key;
    };
    std::vector<Row> rows;
    std::string bytes;
    {
        const std::unique_ptr<RowReader> read = OpenRowReader(keys, params);
        while (read->next())
            rows.push_back({read->stored(0).integer, StoredKey(read->stored(1), bytes)});
    }
    // Ascending, ties by the key; a descending order is the ascending one
    // turned round.
    std::sort(rows.begin(), rows.end(), [&bytes](const Row& a, const Row& b) {
        const int c = CompareKeys(a.key, b.key, bytes, true);
        return c != 0 ? c < 0 : a.id < b.id;
    });
    if (isDesc)
        std::reverse(rows.begin(), rows.end());
    chosen.reserve(rows.size());
    for (const Row& r : rows)
        chosen.push_back(r.id);
    return int(chosen.size());
}

int dal_rpt_Report::sortInMemory(const m_PageInfor& page, std::vector<qint64>& sorted) const
{
    // The keys of the rows still stored, read in the search's order with
    // the order's keys.
    const QString searched = searchOrderKeys();
    const QString order = keyOrder(page.sortKey);
    const QStringList keys = order.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0
                                 ? QStringList()
                                 : order.split(QLatin1Char(';'));
    const auto n = size_t(keys.size());
    // The first key alone, the others Null but where it is at either end of
    // its range (ReportSetup::memorySorts).
    const QString first = m_setup->memorySorts.value(page.sortKey.column());
    const size_t read = first.isEmpty() ? n : qMin(n, size_t(1));
    // The first key with the row, the others (n - 1 a row) apart.
    struct Row {
        qint64 id;
        StoredKey key;
        std::uint32_t more; // its other keys at more * (n - 1)
        bool plain;         // its other keys are Null
    };
    std::vector<Row> rows;
    std::vector<StoredKey> more;
    std::string bytes;
    rows.reserve(size_t(m_keptCount));
    if (n > 1)
        more.reserve(size_t(m_keptCount) * (n - 1));
    const QString from = QStringLiteral(" FROM (") + keysJoined(QStringLiteral("CROSS JOIN"), searched) +
                         QStringLiteral(") AS r");
    const QString all = n ? QStringLiteral(", ") + keys.join(QStringLiteral(", ")) : QString();
    bool atEnds = false;
    {
        const std::unique_ptr<RowReader> rowKeys = OpenRowReader(
            QStringLiteral("SELECT rpt_key") + (read < n ? QStringLiteral(", ") + first : all) + from);
        while (rowKeys->next()) {
            const StoredValue key = n ? rowKeys->stored(1) : StoredValue{};
            rows.push_back(
                {rowKeys->stored(0).integer, StoredKey(key, bytes), std::uint32_t(rows.size()), true});
            for (size_t k = 1; k < n; ++k) {
                more.emplace_back(k < read ? rowKeys->stored(int(k) + 1) : StoredValue{}, bytes);
                rows.back().plain = rows.back().plain && more.back().type == StoredValue::Type::Null;
            }
            atEnds = atEnds || (key.type == StoredValue::Type::Integer &&
                                (key.integer == std::numeric_limits<qint64>::min() ||
                                 key.integer == std::numeric_limits<qint64>::max()));
        }
    }
    if (read < n && atEnds) {
        // The rows at the ends of the first key's range with every key.
        std::unordered_map<qint64, Row*> at;
        for (Row& r : rows)
            at.emplace(r.id, &r);
        const std::unique_ptr<RowReader> ends =
            OpenRowReader(QStringLiteral("SELECT rpt_key") + all + from + QStringLiteral(" WHERE ") + first +
                          QStringLiteral(" IN (-9223372036854775807 - 1, 9223372036854775807)"));
        while (ends->next()) {
            Row& row = *at.at(ends->stored(0).integer);
            for (size_t k = 1; k < n; ++k) {
                StoredKey& key = more[row.more * (n - 1) + k - 1];
                key = StoredKey(ends->stored(int(k) + 1), bytes);
                row.plain = row.plain && key.type == StoredValue::Type::Null;
            }
        }
    }
    // Every key in the order's direction, ties by the row's key: a
    // descending order is the ascending one turned round.
    const size_t m = n > 1 ? n - 1 : 0;
    std::sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
        int c = CompareKeys(a.key, b.key, bytes);
        for (size_t k = 0; c == 0 && !(a.plain && b.plain) && k < m; ++k)
            c = CompareKeys(more[a.more * m + k], more[b.more * m + k], bytes);
        return c != 0 ? c < 0 : a.id < b.id;
    });
    if (page.isDesc)
        std::reverse(rows.begin(), rows.end());
    sorted.reserve(size_t(m_keptCount));
    for (const Row& r : rows)
        sorted.push_back(r.id);
    // Rows deleted since the search have no keys: theirs follow in the
    // search's order.
    if (int(sorted.size()) < m_keptCount) {
        const std::unique_ptr<RowReader> gone = OpenRowReader(
            QStringLiteral("SELECT rpt_key FROM (") + keysJoined(QStringLiteral("LEFT JOIN"), searched) +
            QStringLiteral(") AS r WHERE id IS NULL order by rpt_pos"));
        while (gone->next())
            sorted.push_back(gone->stored(0).integer);
    }
    return int(sorted.size());
}

int dal_rpt_Report::Reorder(const m_PageInfor& page)
{
    if (m_setup->heldRows) {
        // Sorted in memory on the rows read by a scan, nothing written.
        std::vector<qint64> sorted;
        const m_DBresult done = RunWorkTableTrans([&] {
            ensureTable();
            sortHeld(page, sorted);
        });
        if (!done.isResult)
            throw DbError(done.str_MsgBox);
        m_keptCount = int(sorted.size());
        m_memoryKeys = std::move(sorted);
        m_keysInMemory = true;
        m_memoryAs = KeptAs::Reorder;
        m_keptOrder = OrderText(page);
        return m_keptCount;
    }
    const QString order = OrderText(page);
    const bool sums = m_setup->sumsFill && m_keptFill && !m_sumsFixed && namesSums(order);
    // An order by a sum while the sums table is not written: sorted on the
    // sums collected per goods item; an order of keys SQLite compares
    // without a collation (ReportSetup::memorySorts): sorted on the keys
    // read in one pass.
    const std::optional<ReportSumOrder> bySum = sums ? sumOrderOf(page) : std::nullopt;
    // The other re-orders read the search's order from the keys tables: a
    // search's keys still in memory are written first.
    if (!bySum)
        writeSearch();
    if (bySum || (!sums && sortsInMemory(page))) {
        int count = 0;
        std::vector<qint64> sorted;
        const m_DBresult done = RunWorkTableTrans([&] {
            ensureTable();
            count = bySum ? sortBySum(page, *bySum, sorted) : sortInMemory(page, sorted);
        });
        if (!done.isResult)
            throw DbError(done.str_MsgBox);
        // The sorted keys stay in memory, the search's order in the tables
        // or, where it was in memory only, beside them.
        if (m_keysInMemory && m_memoryAs == KeptAs::Search) {
            m_searchMemory = std::move(m_memoryKeys);
            m_searchUnwritten = true;
        }
        m_memoryKeys = std::move(sorted);
        m_keysInMemory = true;
        m_memoryAs = KeptAs::Reorder;
        m_keptOrder = order;
        m_keptCount = count;
        return count;
    }
    int count = 0;
    const m_DBresult done = RunWorkTableTrans([&] {
        ensureTable();
        if (sums)
            fillSums(*m_keptFill);
        // The order's fields are those of the rows; ties keep the row id.
        // The rows are read in the search's order, whatever order the last
        // re-order left: the search's order follows the files' own (bills
        // and lines by date, goods by code), where the last sort's would
        // fetch every row from elsewhere. Rows deleted since the search have
        // no fields to sort by: their keys follow the others in the search's
        // order, so the count stays that of the search, as it is before a
        // re-order. The rows still there are sorted in one pass; the keys of
        // deleted rows are looked for only when that pass found fewer rows
        // than were kept. Where a row's id is its key (rows read from the
        // bills or the goods), the order ends on the key itself, which the
        // sorter then holds once; the rows of a work table end on their
        // position in the search.
        const QString searched = searchOrderKeys();
        const bool keyIsId = bool(m_setup->keptRows);
        const QString sorted = sortOrder(page, keyIsId ? QStringLiteral("rpt_key") : QStringLiteral("id"));
        const QString order = sorted.isEmpty() ? QStringLiteral(" order by rpt_pos")
                              : keyIsId        ? sorted
                                               : sorted + QStringLiteral(", rpt_pos");
        count = keepKeys(
            QStringLiteral("SELECT rpt_key FROM (") + keysJoined(QStringLiteral("CROSS JOIN"), searched) +
                QStringLiteral(") AS r") + order,
            {},
            QStringLiteral("SELECT rpt_key FROM (") + keysJoined(QStringLiteral("LEFT JOIN"), searched) +
                QStringLiteral(") AS r WHERE id IS NULL order by rpt_pos"),
            KeptAs::Reorder);
    });
    if (!done.isResult)
        throw DbError(done.str_MsgBox);
    m_memoryKeys = {};
    m_keysInMemory = false;
    m_keptOrder = order;
    m_keptCount = count;
    m_sumsFixed = m_sumsFixed || sums;
    return count;
}

RecordSetPtr dal_rpt_Report::GetPage(m_PageInfor& page, ReportRows rows)
{
    if (OrderText(page) != m_keptOrder)
        page.recordCount = Reorder(page);
    const int size = qMax(1, page.int_PageSize);
    const int pages = (page.recordCount + size - 1) / size;
    page.int_currentPageIndex = qBound(1, page.int_currentPageIndex, qMax(1, pages));
    if (page.recordCount < 1)
        return std::make_shared<RecordSet>();
    ensureTable();
    const QString select = rows == ReportRows::Grid && !m_setup->gridSelect.isEmpty()
                               ? m_setup->gridSelect
                               : QStringLiteral("select ") + m_setup->fullColumns;
    // A page of a report with sums reads its own rows' sums, unless the sums
    // of every row are written for this search already.
    ConditionSql rowsSql;
    const int first = (page.int_currentPageIndex - 1) * size + 1;
    if (!m_keptPageRows.isEmpty() && !m_sumsFixed && m_keysInMemory) {
        rowsSql = m_setup->pageRows(memoryKeys(first, first + size - 1), *m_keptFill);
    } else if (!m_keptPageRows.isEmpty() && !m_sumsFixed) {
        rowsSql.sql = m_keptPageRows;
        rowsSql.params = m_keptPageRowsParams;
    } else if (m_keysInMemory) {
        rowsSql.sql = keptRows(false, memoryKeys(first, first + size - 1));
    } else
        rowsSql.sql = keptRows();
    ParamMap& params = rowsSql.params;
    params.Add(QStringLiteral("@first"), first);
    params.Add(QStringLiteral("@last"), first + size - 1);
    // The positions bound the keys read; the rows come in position order.
    return ExecuteSql(select + QStringLiteral(" from (") + rowsSql.sql +
                          QStringLiteral(" WHERE k.pos BETWEEN @first AND @last) AS r order by rpt_pos"),
                      params);
}

RecordSetPtr dal_rpt_Report::GetKeptRows(bool isExportExcel)
{
    writeKeys();
    ensureTable();
    fixSums();
    return ExecuteSql(
        keptSql(QStringLiteral("select ") + (isExportExcel ? m_setup->exportColumns : m_setup->fullColumns),
                QStringLiteral(" order by rpt_pos")));
}

std::unique_ptr<RowReader> dal_rpt_Report::ReadKeptRows(bool isExportExcel)
{
    writeKeys();
    ensureTable();
    fixSums();
    return OpenRowReader(
        keptSql(QStringLiteral("select ") + (isExportExcel ? m_setup->exportColumns : m_setup->fullColumns),
                QStringLiteral(" order by rpt_pos")));
}

RecordSetPtr dal_rpt_Report::GetDataTable(const QString& orderText, bool isExportExcel)
{
    writeKeys();
    ensureTable();
    fixSums();
    const QString order = orderText.trimmed().isEmpty() ? QStringLiteral(" order by rpt_pos") : orderText;
    return ExecuteSql(
        keptSql(QStringLiteral("select ") + (isExportExcel ? m_setup->exportColumns : m_setup->fullColumns),
                QStringLiteral(" where 1=1 ") + m_keptWhere + order),
        m_keptWhereParams);
}

QDomElement dal_rpt_Report::GetDetailRowNode(const QString& str_templeteName)
{
    return BuildDataRecordNode(GetKeptRows(false), str_templeteName,
                               QStringLiteral("Content/DataDetail/DataCols"));
}

namespace
{
// Rows with the keys they sort by, in groups of keys a row names (the rows
// of one goods item share theirs). A row carries its first key's type and
// a number that orders like that key among keys of its type, where one can
// (an integer; the first 8 bytes of a text or blob): rows are compared by
// their groups' keys only where those do not tell.
class HeldSort : public ReportSetup::HeldRowSink
{
  public:
    explicit HeldSort(size_t keys) : m_n(keys) {}

    // A group of order keys, the reader's columns from first on.
    std::uint32_t group(const RowReader& row, int first)
    {
        const auto g = std::uint32_t(m_groups.size());
        const StoredKey key(m_n ? row.stored(first) : StoredValue{}, m_bytes);
        m_groups.push_back({key, PrefixOf(key)});
        for (size_t k = 1; k < m_n; ++k)
            m_more.emplace_back(row.stored(first + int(k)), m_bytes);
        return g;
    }
    std::uint32_t group(const RowReader& row) override { return group(row, 1); }
    void add(qint64 id, std::uint32_t g) override
    {
        const Group& group = m_groups[g];
        m_rows.push_back({group.prefix, id, g, group.first.type});
    }
    void reserve(size_t rows) override { m_rows.reserve(rows); }
    // Adds the row of key id whose order keys are the reader's columns from
    // first on.
    void add(qint64 id, const RowReader& row, int first) { add(id, group(row, first)); }
    // The keys in SQLite's order of their keys, ties by the key; a
    // descending order is the ascending one turned round.
    void sortInto(bool isDesc, std::vector<qint64>& sorted)
    {
        const size_t m = m_n > 1 ? m_n - 1 : 0;
        std::sort(m_rows.begin(), m_rows.end(), [&](const Row& a, const Row& b) {
            int c = 0;
            if (a.group != b.group) {
                if (a.type == b.type && Prefixed(a.type) && a.prefix != b.prefix)
                    c = a.prefix < b.prefix ? -1 : 1;
                else if (a.type != b.type || a.type != StoredValue::Type::Integer)
                    c = CompareKeys(m_groups[a.group].first, m_groups[b.group].first, m_bytes);
                for (size_t k = 0; c == 0 && k < m; ++k)
                    c = CompareKeys(m_more[a.group * m + k], m_more[b.group * m + k], m_bytes);
            }
            return c != 0 ? c < 0 : a.id < b.id;
        });
        if (isDesc)
            std::reverse(m_rows.begin(), m_rows.end());
        sorted.reserve(sorted.size() + m_rows.size());
        for (const Row& r : m_rows)
            sorted.push_back(r.id);
    }

  private:
    struct Group {
        StoredKey first;
        std::uint64_t prefix;
    };
    struct Row {
        std::uint64_t prefix;
        qint64 id;
        std::uint32_t group;
        StoredValue::Type type;
    };
    static bool Prefixed(StoredValue::Type type)
    {
        return type == StoredValue::Type::Integer || type == StoredValue::Type::Text ||
               type == StoredValue::Type::Blob;
    }
    // An integer with its sign bit turned (unsigned order is then signed
    // order); the first 8 bytes of a text or blob, the missing ones 0, which
    // order as memcmp orders them; 0 for any other key.
    std::uint64_t PrefixOf(const StoredKey& key) const
    {
        if (key.type == StoredValue::Type::Integer)
            return std::uint64_t(key.integer) ^ (std::uint64_t(1) << 63);
        if (key.type != StoredValue::Type::Text && key.type != StoredValue::Type::Blob)
            return 0;
        std::uint64_t p = 0;
        const auto* at = reinterpret_cast<const unsigned char*>(m_bytes.data() + key.at);
        for (std::uint32_t i = 0; i < 8; ++i)
            p = (p << 8) | (i < key.size ? at[i] : 0u);
        return p;
    }

    size_t m_n;
    std::vector<Row> m_rows;
    std::vector<Group> m_groups;
    std::vector<StoredKey> m_more;
    std::string m_bytes;
};
} // namespace

QStringList dal_rpt_Report::heldKeys(const SortKey& key) const
{
    const QString order = keyOrder(key);
    return order.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0 ? QStringList()
                                                                        : order.split(QLatin1Char(';'));
}

QString dal_rpt_Report::heldKeyColumns(const SortKey& key) const
{
    const QStringList keys = heldKeys(key);
    return keys.isEmpty() ? QString() : QStringLiteral(", ") + keys.join(QStringLiteral(", "));
}

int dal_rpt_Report::chooseHeld(const QString& keys, const ParamMap& params, const m_PageInfor& page,
                               std::vector<qint64>& chosen) const
{
    // The rows as they come, their keys after the kept columns.
    const int first = 1 + int(m_setup->keptColumns.split(QLatin1Char(',')).size());
    HeldSort rows(size_t(heldKeys(page.sortKey).size()));
    const std::unique_ptr<RowReader> read = OpenRowReader(keys, params);
    while (read->next()) {
        const qint64 id = read->stored(0).integer;
        m_setup->keepRow(id, *read);
        rows.add(id, *read, first);
    }
    chosen.clear();
    rows.sortInto(page.isDesc, chosen);
    return int(chosen.size());
}

void dal_rpt_Report::sortHeld(const m_PageInfor& page, std::vector<qint64>& sorted) const
{
    sorted.clear();
    const QString column = page.sortKey.column();
    HeldFigures figures;
    if (m_setup->heldFigures && m_setup->heldFigures(column, figures)) {
        // Exact numbers, ties by the key; descending turned round.
        figures.sortInto(page.isDesc, sorted);
    } else {
        const QStringList keys = heldKeys(page.sortKey);
        HeldSort rows(size_t(keys.size()));
        if (!m_setup->heldCatalogue || !m_setup->heldCatalogue(column, keys, rows)) {
            const std::unique_ptr<RowReader> read =
                OpenRowReader(QStringLiteral("SELECT rpt_key") + heldKeyColumns(page.sortKey) +
                              QStringLiteral(" FROM (") + m_setup->heldRows() + QStringLiteral(") AS r"));
            while (read->next())
                rows.add(read->stored(0).integer, *read, 1);
        }
        rows.sortInto(page.isDesc, sorted);
    }
    // Rows gone since the search follow in its order.
    if (sorted.size() < m_searchKeys.size()) {
        const std::unordered_set<qint64> held(sorted.begin(), sorted.end());
        for (const qint64 key : m_searchKeys)
            if (!held.count(key))
                sorted.push_back(key);
    }
}
