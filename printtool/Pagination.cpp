// Breaking a job's rows into pages: the table laid out for the first page and
// settled once every row is read, the rows measured and placed page by page,
// the totals row and the closing lines after the last.

#include "Pagination.h"

#include <QElapsedTimer>

namespace printtool
{

// Only references are kept; nothing is read until a page is asked for.
Pagination::Pagination(DetailReader& rows, PageLayout& layout) : m_rows(rows), m_layout(layout) {}

// Clearing both flags makes the next ensureTable lay the table out anew for the new device.
void Pagination::restart()
{
    m_widthsSet = m_widthsFinal = false;
    m_pages.clear();
    m_recent.clear();
    m_cursor = Cursor();
}

// Uses the facts and totals of the rows read so far, which is only part of the file until the
// reader is complete.
void Pagination::layoutTable()
{
    m_layout.setTable(m_rows.facts(), m_rows.columnTotals());
}

// The first page's rows start below the title, head and captions. With no totals, totalsPlaced
// starts true, so the closing lines may follow the last row directly.
void Pagination::restartPages()
{
    const PageMetrics& m = m_layout.metrics();
    m_pages.clear();
    m_recent.clear();
    m_cursor = Cursor();
    m_cursor.y = m_layout.page().top() + m.titleH + m.headH + m_layout.table().captionH;
    m_cursor.p.top = true;
    m_cursor.totalsPlaced = m_layout.table().totals.isEmpty();
}

// Reads batches of 64 until the file ends, 1000 rows are read, or 40 ms pass. The widths are final
// only when that reached the end.
void Pagination::ensureTable()
{
    if (m_widthsSet)
        return;
    QElapsedTimer clock;
    clock.start();
    while (!m_rows.complete() && m_rows.count() < kFirstRows && clock.elapsed() < kFirstMilliseconds)
        m_rows.readMore(64);
    layoutTable();
    m_widthsSet = true;
    m_widthsFinal = m_rows.complete();
    restartPages();
}

// Runs its layout once, after every row is read. The pages are rebuilt only if the widths or
// totals changed, and true is returned only then.
bool Pagination::settle()
{
    if (!m_rows.complete() || !m_widthsSet || m_widthsFinal)
        return false;
    const QList<double> before = m_layout.table().widths;
    const QStringList totalsBefore = m_layout.table().totals;
    layoutTable();
    m_widthsFinal = true;
    if (m_layout.table().widths == before && m_layout.table().totals == totalsBefore)
        return false;
    restartPages();
    return true;
}

void Pagination::settleTable()
{
    ensureTable();
    settle();
}

// Moves the page to the front, keeping at most 4 pages, with the oldest dropped.
void Pagination::keepRecent(int index, std::vector<MeasuredRow> rows)
{
    for (auto it = m_recent.begin(); it != m_recent.end(); ++it) {
        if (it->first == index) {
            m_recent.erase(it);
            break;
        }
    }
    m_recent.emplace_front(index, std::move(rows));
    if (m_recent.size() > 4)
        m_recent.pop_back();
}

// A hit at the front returns at once. Otherwise rows are taken from the cache, or measured again
// from the reader, and put in front. The reference lasts until the next keepRecent.
const std::vector<MeasuredRow>& Pagination::pageRows(int index)
{
    if (m_recent.empty() || m_recent.front().first != index) {
        const PageSpan& p = m_pages.at(index);
        std::vector<MeasuredRow> rows;
        for (auto it = m_recent.begin(); it != m_recent.end(); ++it) {
            if (it->first == index) {
                rows = std::move(it->second);
                break;
            }
        }
        if (rows.empty() && p.end > p.first) {
            for (int r = p.first; r < p.end; ++r)
                rows.push_back(m_layout.measure(m_rows.rowAt(r)));
        }
        keepRecent(index, std::move(rows));
    }
    return m_recent.front().second;
}

// A row that would cross the footer is carried to the next page, unless it is the page's first,
// which is placed even when it overflows, so each page advances. Example: bottom 800, y 780 and a
// row 30 high are carried. The totals and the closing lines each go where they fit, or onto an
// otherwise empty page.
bool Pagination::nextPage()
{
    ensureTable();
    settle();
    if (m_cursor.done)
        return false;
    const PageMetrics& m = m_layout.metrics();
    const double bottom = m_layout.page().bottom() - m.footH;
    const double totalsH = m.totalsH();
    PageSpan& p = m_cursor.p;
    double& y = m_cursor.y;
    int& r = m_cursor.r;
    p.first = r;
    std::vector<MeasuredRow> rows;
    while (m_cursor.carried || m_rows.haveRow(r)) {
        MeasuredRow row = m_cursor.carried ? std::move(*m_cursor.carried) : m_layout.measure(m_rows.rowAt(r));
        m_cursor.carried.reset();
        if (y + row.height > bottom && r != p.first) {
            m_cursor.carried = std::move(row);
            break;
        }
        y += row.height;
        rows.push_back(std::move(row));
        ++r;
    }
    p.end = r;
    if (!m_cursor.carried && !m_rows.haveRow(r)) {
        if (!m_cursor.totalsPlaced && (y + totalsH <= bottom || p.end == p.first)) {
            p.totals = true;
            m_cursor.totalsPlaced = true;
            y += totalsH;
        }
        const bool empty = p.end == p.first && !p.totals;
        if (m_cursor.totalsPlaced && (y + m.closingH <= bottom || empty))
            p.closing = true;
    }
    m_pages << p;
    keepRecent(int(m_pages.size()) - 1, std::move(rows));
    // The rows read for this page may have been the last: the pages made
    // with the first widths start again when every row changes them.
    if (settle())
        return true;
    if (p.closing) {
        m_cursor.done = true;
        return false;
    }
    // A page holding only the closing lines needs no caption band, so its y starts at the page
    // top.
    const bool closingOnly = !m_cursor.carried && !m_rows.haveRow(r) && m_cursor.totalsPlaced;
    p = PageSpan();
    y = m_layout.page().top() + (closingOnly ? 0 : m_layout.table().captionH);
    return true;
}

// Until the file is read, each call reads 256 rows and makes no page.
bool Pagination::morePages()
{
    ensureTable();
    if (!m_rows.complete()) {
        m_rows.readMore(256);
        settle();
        return true;
    }
    return nextPage();
}

void Pagination::finish()
{
    while (nextPage()) {
    }
}

} // namespace printtool
