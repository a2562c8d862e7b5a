#pragma once

// The layout of a job's pages on a device: the fonts and the sizes of the
// page's parts, the bill head's fields, the table's columns, captions and
// totals, and each detail row measured into the lines its cells print.

#include "DetailReader.h"
#include "PrintData.h"
#include "PrintPages.h"
#include "TextWidths.h"

#include <QFont>
#include <QFontMetricsF>
#include <QList>
#include <QRectF>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

class QPaintDevice;

namespace printtool
{

// One cell as it prints: its lines, and the scale of its font when a number
// had to be printed smaller to stay on one line.
struct CellLines {
    QStringList lines;
    double scale = 1;
};

// A detail row as it prints: its texts, its height and the cells that take
// more than one line or print smaller (by column).
struct MeasuredRow {
    QStringList texts;
    double height = 0;
    std::vector<std::pair<int, CellLines>> cells;

    const CellLines* cell(int col) const
    {
        for (const auto& [c, lines] : cells) {
            if (c == col)
                return &lines;
        }
        return nullptr;
    }
};

// The fonts for the device and the sizes of a page's parts in its pixels.
struct PageMetrics {
    QFont font, bold, titleFont;
    double lineH = 0, padX = 0, padY = 0, pen = 1;
    double titleH = 0, headH = 0, closingH = 0, footH = 0;

    // The totals row's height (it takes one line).
    double totalsH() const { return lineH + 2 * padY; }
};

// A head field as it prints: its place below the title and its lines.
struct HeadField {
    QRectF rect;
    QStringList lines;
};

// The table's columns as laid out from the facts of the rows.
struct TableColumns {
    QList<double> widths;
    QStringList totals; // empty when no column is totalled
    QList<CellLines> captionCells, totalCells;
    double captionH = 0;
};

// Sizes in the device's own pixels: the pages paint the same on paper and,
// scaled, in the preview. The column widths come from every row's facts (see
// PrintPages): numbers never wrap, words of codes wrap only when a page is too
// narrow for them and the numbers both.
class PageLayout
{
  public:
    // The job outlives the layout.
    explicit PageLayout(const PrintJob& job);

    // The fonts, the sizes and the bill head for the device's pixels and
    // its painting area page.
    void setDevice(QPaintDevice* device, const QRectF& page);
    QPaintDevice* device() const { return m_device; }
    const QRectF& page() const { return m_page; }
    const PageMetrics& metrics() const { return m_metrics; }
    const CharWidths& charWidths() const { return m_chars; }
    const QList<HeadField>& headFields() const { return m_headFields; }

    // The widths, captions and totals from the rows' facts and totals.
    void setTable(const std::vector<ColumnFacts>& facts, const QStringList& totals);
    const TableColumns& table() const { return m_table; }

    // A row's cells in the table's widths: the lines each prints, its height.
    MeasuredRow measure(QStringList texts) const;

  private:
    // The lines a text takes in width: one when it fits; at most maxLines,
    // the last elided; a number always one, smaller when it must be.
    CellLines lay(QString text, double width, const QFont& f, bool number,
                  int maxLines = PrintPages::kCellLines, bool wider = false) const;

    // Breaks text into at most maxLines lines of width (at word boundaries,
    // or anywhere in a word too long for a line), appended to lines trimmed;
    // answers where the last of them ends in text, and sets lastStart to
    // where it starts (its spaces included).
    int wrap(const QString& text, double width, const QFont& f, int maxLines, QStringList& lines,
             int& lastStart) const;

    // The lines of a text much longer than they can hold, laid out from its
    // start only: the lines end where they end in the whole text when they
    // stop well before the cut, and text flowing left to right breaks and
    // shapes the same there. Nothing when that is not sure (the whole text is
    // laid out then).
    std::optional<CellLines> layStart(const QString& text, double width, const QFont& f,
                                      const QFontMetricsF& fm, int maxLines) const;

    void layoutColumns(const std::vector<ColumnFacts>& facts);

    // The bill head's fields laid out from the top of the head block; its
    // height.
    double layoutHead();

    const PrintJob& m_job;
    const int m_columns;
    QPaintDevice* m_device = nullptr;
    QRectF m_page;
    PageMetrics m_metrics;
    CharWidths m_chars;
    QList<HeadField> m_headFields;
    TableColumns m_table;
};

} // namespace printtool
