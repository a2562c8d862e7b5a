// Reading a job's detail rows as the pages need them, noting what the
// column widths and the totals need of each.

#include "DetailReader.h"

#include <QDir>

namespace printtool
{

// When the job names no data file, the store is handed the job's own rows and no DataReader is
// made. Otherwise a DataReader is opened with no head columns. Any column marked Sum sets
// m_totalled, which lets columnTotals() answer.
DetailReader::DetailReader(const PrintJob& job, int cellChars)
    : m_job(job), m_columns(int(job.detail.columns.size())), m_cellChars(cellChars),
      m_store(job.dataFile.isEmpty() ? &job.detail.rows : nullptr)
{
    m_facts.resize(size_t(m_columns));
    for (int c = 0; c < m_columns; ++c) {
        if (m_job.detail.columns.at(c).sum) {
            m_totalled = true;
            m_facts[size_t(c)].summed = true;
        }
    }
    if (!m_job.dataFile.isEmpty()) {
        // Cells are read one character past cellChars so markCuts can tell a cut cell. With
        // cellChars 100, a 150-character cell arrives as 101 characters and is kept as 100 plus
        // "…".
        m_reader = std::make_unique<DataReader>(nullptr, m_job.detail.columns, cellChars + 1);
        if (!m_reader->open(m_job.dataFile))
            fail(m_reader->error());
    }
}

void DetailReader::fail(const QString& why)
{
    // Only the first reason is kept. Marking the reading complete stops every later readMore.
    if (m_error.isEmpty())
        m_error = why;
    m_complete = true;
}

namespace
{
const QChar kCutMark(0x2026); // "…"
} // namespace

void DetailReader::markCuts(QStringList& row) const
{
    for (QString& cell : row) {
        if (cell.size() > m_cellChars) {
            cell.truncate(m_cellChars);
            cell.append(kCutMark);
        }
    }
}

void DetailReader::note(const QStringList& row)
{
    for (int c = 0; c < m_columns; ++c) {
        const QString& t = row.at(c);
        ColumnFacts& f = m_facts[size_t(c)];
        noteWidths(f, t);
        if (!f.summed)
            continue;
        if (!t.isEmpty())
            f.seen = true;
        // A cut cell is exactly cellChars + 1 long and ends in the mark, so its column's total is
        // flagged as partial.
        if (t.size() == m_cellChars + 1 && t.back() == kCutMark)
            f.cut = true;
        const Decimal value = ReadStoredText(QStringView(t)).value;
        // Decimals count both as written and as the value needs: "1.50" gives 2 from its text.
        const qsizetype point = t.indexOf(QLatin1Char('.'));
        if (point >= 0 && IsNumberText(t))
            f.decimals = std::max(f.decimals, int(t.size() - point - 1));
        f.decimals = std::max(f.decimals, value.places());
        f.sum += value;
    }
}

void DetailReader::readMore(int count)
{
    QStringList row;
    for (int i = 0; i < count && !m_complete; ++i) {
        if (!m_reader) {
            // For the job's own rows, each row is noted and an empty row is appended only to
            // advance count().
            if (m_store.count() == m_job.detail.rows.size()) {
                m_complete = true;
                break;
            }
            // Rows are taken in order, so the next unread one is at index count().
            note(m_job.detail.rows.at(m_store.count()));
            m_store.append({});
            continue;
        }
        if (!m_reader->next(row)) {
            if (!m_reader->error().isEmpty())
                fail(m_reader->error());
            m_complete = true;
            // This closes the file; later calls see no reader and a complete state.
            m_reader.reset(); // the file is closed
            break;
        }
        markCuts(row);
        note(row);
        if (!m_store.append(row))
            fail(QStringLiteral("无法写入临时文件: ") + QDir::toNativeSeparators(QDir::tempPath()));
    }
}

bool DetailReader::readAll()
{
    // Reads in batches of 256 until the rows end or the reading fails.
    while (!m_complete)
        readMore(256);
    return m_error.isEmpty();
}

bool DetailReader::haveRow(int r)
{
    // Reads on in batches of 64 only as far as row r. With 80 rows kept, asking for row 100 reads
    // one batch.
    while (r >= m_store.count() && !m_complete)
        readMore(64);
    return r < m_store.count();
}

QStringList DetailReader::rowAt(int r)
{
    QStringList row;
    if (!m_store.read(r, row)) {
        fail(QStringLiteral("无法读取临时文件: ") + QDir::toNativeSeparators(QDir::tempPath()));
        // A row that cannot be read back still has m_columns cells, so callers can index every
        // column.
        row = QStringList(m_columns);
    }
    return row;
}

void DetailReader::noteWidths(ColumnFacts& f, const QString& text) const
{
    if (IsNumberText(text))
        f.widest = std::max(f.widest, m_widths.numberWidth(text));
    else
        f.widestWord = std::max(f.widestWord, m_widths.wordWidth(text));
}

void DetailReader::measureWith(const CharWidths& widths)
{
    const bool changed = !m_widths.sameAdvances(widths);
    m_widths = widths;
    // Rows are re-measured only when the advances differ, since every kept row must be read back
    // from the store.
    if (!changed)
        return;
    for (ColumnFacts& f : m_facts)
        f.widest = f.widestWord = 0;
    for (int r = 0; r < m_store.count(); ++r) {
        const QStringList row = rowAt(r);
        for (int c = 0; c < m_columns; ++c)
            noteWidths(m_facts[size_t(c)], row.at(c));
    }
}

QStringList DetailReader::columnTotals() const
{
    if (!m_totalled)
        return {};
    // A column that takes its total from the head (a bill's own amount)
    // shows that value; the others their exact sums.
    QStringList out;
    for (int c = 0; c < m_columns; ++c) {
        const ColumnFacts& f = m_facts[size_t(c)];
        const QString& fromHead = m_job.detail.columns.at(c).total;
        if (!fromHead.isEmpty())
            out.append(fromHead);
        else
            out.append(f.seen
                           ? QString::fromStdString(f.sum.fixed(f.decimals)) + (f.cut ? kCutMark : QString())
                           : QString());
    }
    return out;
}

} // namespace printtool
