#pragma once

// Breaking a job's rows into pages, a page at a time, as they are asked for.

#include "DetailReader.h"
#include "PageLayout.h"

#include <QList>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

namespace printtool
{

// What one page holds.
struct PageSpan {
    int first = 0, end = 0; // data rows [first, end)
    bool top = false;       // title and head
    bool totals = false;
    bool closing = false;
};

// The pages: the rows as they fit under the captions, then the totals row,
// then the closing lines, each on the next page when it no longer fits. The
// table is laid out for the first page from the rows read by then (every row
// of a short file) and again from every row once all are read; the pages made
// before start again when that changes it. The rows of the last pages made
// or painted are kept measured.
class Pagination
{
  public:
    // The rows and the layout outlive the pagination.
    Pagination(DetailReader& rows, PageLayout& layout);

    // Laid out anew (another device): the table and the pages start again.
    void restart();

    int pagesMade() const { return int(m_pages.size()); }
    const PageSpan& page(int index) const { return m_pages.at(index); }

    // The next page; false once the last page is made.
    bool nextPage();
    // A little more of the work: a batch of rows read, or the next page made.
    bool morePages();
    // Every page made.
    void finish();
    // The table laid out from the rows read (all of them once they are).
    void settleTable();

    // The measured rows of a page made.
    const std::vector<MeasuredRow>& pageRows(int index);

  private:
    // The widths, captions and totals from the facts of the rows read so far.
    void layoutTable();
    void restartPages();
    // The table laid out for the first page: from every row when the file is
    // short, otherwise from the rows read in a moment.
    void ensureTable();
    // Once every row is read, the table from all of them; the pages made
    // before start again when it differs. True when they did.
    bool settle();
    void keepRecent(int index, std::vector<MeasuredRow> rows);

    static constexpr int kFirstRows = 1000;
    static constexpr int kFirstMilliseconds = 40;

    DetailReader& m_rows;
    PageLayout& m_layout;
    bool m_widthsSet = false;   // from the rows read when the first page was asked for
    bool m_widthsFinal = false; // from every row
    QList<PageSpan> m_pages;
    struct Cursor {
        PageSpan p;
        double y = 0;
        int r = 0;
        bool totalsPlaced = false;
        bool done = false;
        std::optional<MeasuredRow> carried; // row r, measured, did not fit the last page
    } m_cursor;
    // The rows of the pages made or painted last.
    std::deque<std::pair<int, std::vector<MeasuredRow>>> m_recent;
};

} // namespace printtool
