#pragma once

// Painting a job's pages as the layout and the pagination made them.

#include "PageLayout.h"
#include "Pagination.h"

#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <QTextLayout>
#include <optional>
#include <vector>

class QPainter;

namespace printtool
{

// A text laid out on one line: its glyphs placed from the line's top left,
// its advance, its width without trailing spaces, and its height as
// QTextLine gives it (rounded up to a pixel) and exact, as QPainter::drawText
// places them.
struct ShapedText {
    QList<QGlyphRun> runs;
    double advance = 0;
    double natural = 0;
    double height = 0;
    double exactHeight = 0;
};

class GlyphBatch;

// Paints a page: the title and head on the first, the captions, the rows,
// the totals and the closing lines, the page number. Texts are placed as the
// glyphs QPainter::drawText would place, shaped once each (a bounded number
// kept), and a row's glyphs drawn together: one text object per row in a PDF.
// The characters of numbers are placed by their advances when the font does
// not kern them, which is what shaping would give.
class PagePainter
{
  public:
    // The job and the layout outlive the painter.
    PagePainter(const PrintJob& job, const PageLayout& layout);
    ~PagePainter();

    // For the layout's device and fonts: the texts shaped before are let go.
    void prepare();
    // Paints page index (from 0) that holds span, its rows measured.
    void paint(QPainter& painter, int index, const PageSpan& span, const std::vector<MeasuredRow>& rows);

  private:
    // The parts of a page, each from the height y it starts at; the height
    // below it: the title and the bill head (the first page), the table
    // (captions, rows, the totals row on the last) and the closing lines.
    double paintTop(QPainter& painter, double y);
    double paintTable(QPainter& painter, double y, bool totals, const std::vector<MeasuredRow>& rows);
    double paintTotals(QPainter& painter, double y);
    void paintClosing(QPainter& painter, double y);
    // Every pair of a number's characters shaped once: when each glyph sits
    // at the sum of the advances before it, numbers need no shaping.
    void learnNumberGlyphs();

    const ShapedText& shape(const QString& text, bool inBold = false);

    // A line of a data cell in the font (or a caption's in bold), placed in
    // box as drawText with the cell's alignment, vertically centred and on one
    // line places it; false (nothing placed) for a text that overflows the
    // box, which drawText clips.
    bool placeLine(GlyphBatch& batch, const QRectF& box, const QString& text, Qt::Alignment align,
                   bool inBold = false);

    // A number placed as placeLine places it, its glyphs straight from the
    // font's table (numbers are mostly each their own: none is kept).
    bool placeNumber(GlyphBatch& batch, const QRectF& box, const QString& text, Qt::Alignment align);

    // A column caption as drawCell draws it in bold: its lines in the batch,
    // a line that overflows with drawText.
    void placeCaption(QPainter& painter, GlyphBatch& batch, const QRectF& rect, const CellLines& lines);

    // A data cell: its one line or its lines in the batch, a number printed
    // smaller (or a line that overflows) with drawText.
    void placeCell(QPainter& painter, GlyphBatch& batch, const QRectF& rect, const CellLines* lines,
                   const QString& text, Qt::Alignment align);

    void drawCell(QPainter& painter, const QRectF& rect, const CellLines* lines, const QString& text,
                  Qt::Alignment align, const QFont& f) const;

    static constexpr int kNumberChars = 64; // the longest number placed from the table

    const PrintJob& m_job;
    const PageLayout& m_layout;
    // Single-line cell texts shaped once each (a bounded number kept).
    QHash<QString, ShapedText> m_shaped;
    QHash<QString, ShapedText> m_shapedBold; // the captions
    bool m_plainNumbers = false;
    QRawFont m_numberFont;
    quint32 m_numberGlyph[128] = {};
    double m_numberAscent = 0, m_numberHeight = 0, m_numberExactHeight = 0;
};

} // namespace printtool
