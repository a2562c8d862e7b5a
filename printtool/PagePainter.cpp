// Painting a job's pages: the texts shaped once and placed as glyph runs, a
// row's glyphs drawn together, and a page painted from its laid-out rows
// (title, head fields, captions, rows, totals, the closing lines, the page
// number).

#include "PagePainter.h"

#include <QFontMetricsF>
#include <QPainter>

namespace printtool
{

namespace
{

// Keeps only the horizontal alignment bits, so a caller's vertical flag never doubles the
// AlignVCenter added beside it, and LineOrigin tests nothing else.
Qt::Alignment HAlign(Qt::Alignment a)
{
    return a & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter);
}

// The layout's text shaped as one line that never wraps.
QTextLine LayOneLine(QTextLayout& layout)
{
    // NoWrap together with a line width of 1e6 keeps any text on a single line, however long. The
    // returned QTextLine is a handle into this layout, so callers use it only while their layout
    // lives.
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    layout.endLayout();
    return line;
}

// The top left of a line in box, by the alignment: centred on its rounded
// height, or, when only its exact height fits, on that, as drawText centres
// it; nothing when drawText would clip it.
std::optional<QPointF> LineOrigin(const QRectF& box, Qt::Alignment align, double advance, double natural,
                                  double height, double exactHeight)
{
    // The rounded height is tried first. Example: a box 14 high, height 15 and exact height 13.8.
    // The rounded height does not fit, but the exact one does, so h = 13.8 and the top is 0.1
    // below the box. The fallback also covers an advance wider than the box whose natural width,
    // without trailing spaces, still fits.
    double h = height;
    if (advance > box.width() || height > box.height()) {
        if (natural > box.width() || exactHeight > box.height())
            return std::nullopt;
        h = exactHeight;
    }
    const Qt::Alignment a = HAlign(align);
    // Right alignment wins when both bits are set. Example: a box 100 wide and an advance of 60
    // give x = 40 for right, 20 for centre and 0 otherwise.
    const double x = a & Qt::AlignRight     ? box.width() - advance
                     : a & Qt::AlignHCenter ? (box.width() - advance) / 2
                                            : 0;
    // This is the line's top, not its baseline: shaped runs already carry the ascent in their
    // positions, and placeNumber adds it itself.
    return QPointF(box.left() + x, box.top() + (box.height() - h) / 2);
}

} // namespace

// The glyphs of one row's cells, drawn as one run per font: one text object
// per row in a PDF, where a drawText per cell makes one each.
class GlyphBatch
{
  public:
    // Each run's glyphs go to the entry for that run's raw font, so fallback fonts within one text
    // stay in separate runs. Positions are made absolute by adding at.
    void add(const ShapedText& text, const QPointF& at)
    {
        for (const QGlyphRun& run : text.runs) {
            Glyphs& g = of(run.rawFont());
            g.indexes += run.glyphIndexes();
            for (const QPointF& p : run.positions())
                g.positions.append(p + at);
        }
    }

    // Glyphs of one font at positions from at.
    void add(const QRawFont& font, const quint32* indexes, const double* xs, int count, const QPointF& at)
    {
        // Every glyph sits on the one baseline at.y, at the offset xs[i] from at.x.
        Glyphs& g = of(font);
        for (int i = 0; i < count; ++i) {
            g.indexes.append(indexes[i]);
            g.positions.append(QPointF(at.x() + xs[i], at.y()));
        }
    }

    // Draws one run per font gathered since the last flush, at origin (0, 0) because the positions
    // are already absolute. The lists are emptied but the font entries stay, so the next row
    // reuses them. Glyphs added after the last flush are never drawn.
    void flush(QPainter& painter)
    {
        for (Glyphs& g : m_fonts) {
            if (g.indexes.isEmpty())
                continue;
            QGlyphRun run;
            run.setRawFont(g.font);
            run.setGlyphIndexes(g.indexes);
            run.setPositions(g.positions);
            painter.drawGlyphRun(QPointF(0, 0), run);
            g.indexes.clear();
            g.positions.clear();
        }
    }

  private:
    // indexes and positions are parallel: entry i of each belongs to the same glyph.
    struct Glyphs {
        QRawFont font;
        QList<quint32> indexes;
        QList<QPointF> positions;
    };
    // Linear search by QRawFont equality, a new font appended at the end. push_back may move the
    // elements, so callers use the returned reference before calling of again.
    Glyphs& of(const QRawFont& font)
    {
        for (Glyphs& g : m_fonts) {
            if (g.font == font)
                return g;
        }
        m_fonts.push_back({font, {}, {}});
        return m_fonts.back();
    }
    std::vector<Glyphs> m_fonts;
};

// Only references are kept; nothing is copied.
PagePainter::PagePainter(const PrintJob& job, const PageLayout& layout) : m_job(job), m_layout(layout) {}

PagePainter::~PagePainter() = default;

// Shaped glyphs and the number table depend on the device and the fonts, so both are rebuilt here.
// On a painter that was never prepared, m_plainNumbers stays false and numbers are shaped like any
// text.
void PagePainter::prepare()
{
    m_shaped.clear();
    m_shapedBold.clear();
    learnNumberGlyphs();
}

// The 15 characters make 225 ordered pairs, 450 characters in one line. Every pair stands side by
// side somewhere, so any kerning or ligature between two of them moves a glyph off the running sum
// of advances, and the table is then not used.
void PagePainter::learnNumberGlyphs()
{
    // Cleared first, so each early return below leaves numbers on the shaping path.
    m_plainNumbers = false;
    const QString chars = QStringLiteral("0123456789.,-+%");
    QString pairs;
    for (const QChar a : chars) {
        for (const QChar b : chars)
            pairs.append(a).append(b);
    }
    QTextLayout layout(pairs, m_layout.metrics().font, m_layout.device());
    const QTextLine line = LayOneLine(layout);
    const QList<QGlyphRun> runs = line.glyphRuns();
    // A single run with one glyph per character is needed for indexes.at(i) to belong to
    // pairs.at(i). A fallback font or a ligature breaks that.
    if (runs.size() != 1 || runs.first().glyphIndexes().size() != pairs.size())
        return;
    const QList<quint32> indexes = runs.first().glyphIndexes();
    const QList<QPointF> positions = runs.first().positions();
    const double* advance = m_layout.charWidths().advance;
    double x = 0;
    for (int i = 0; i < pairs.size(); ++i) {
        // Positions must equal the running sum exactly, on the baseline. Example: in "01", '0'
        // must sit at 0 and '1' at the advance of '0', both at y = ascent.
        if (positions.at(i).x() != x || positions.at(i).y() != line.ascent())
            return;
        // Each character is seen many times. Every one of the 15 is ASCII, so it fits the
        // 128-entry table.
        m_numberGlyph[pairs.at(i).unicode()] = indexes.at(i);
        x += advance[pairs.at(i).unicode()];
    }
    m_numberFont = runs.first().rawFont();
    // The ascent turns LineOrigin's top into the baseline; the two heights mirror what shape
    // stores for other texts.
    m_numberAscent = line.ascent();
    m_numberHeight = line.height();
    m_numberExactHeight = line.ascent() + line.descent();
    m_plainNumbers = true;
}

// Kept per weight, keyed by the text. At 8192 entries the whole hash is dropped rather than
// trimmed. The returned reference is used by callers before the next shape call, which may clear
// it.
const ShapedText& PagePainter::shape(const QString& text, bool inBold)
{
    QHash<QString, ShapedText>& kept = inBold ? m_shapedBold : m_shaped;
    const auto found = kept.constFind(text);
    if (found != kept.constEnd())
        return found.value();
    if (kept.size() >= 8192)
        kept.clear();
    const PageMetrics& m = m_layout.metrics();
    QTextLayout layout(text, inBold ? m.bold : m.font, m_layout.device());
    const QTextLine line = LayOneLine(layout);
    ShapedText out;
    out.runs = line.glyphRuns();
    // The advance includes trailing spaces and the natural width excludes them; LineOrigin uses
    // the second only when the first overflows.
    out.advance = line.horizontalAdvance();
    out.natural = line.naturalTextWidth();
    out.height = line.height();
    out.exactHeight = line.ascent() + line.descent();
    return kept.insert(text, out).value();
}

// An empty text counts as placed, since there is nothing to draw. Numbers take the table only in
// the regular font, because the table was learned from m.font, not from bold.
bool PagePainter::placeLine(GlyphBatch& batch, const QRectF& box, const QString& text, Qt::Alignment align,
                            bool inBold)
{
    if (text.isEmpty())
        return true;
    // The length test keeps placeNumber within its stack arrays of kNumberChars.
    if (!inBold && m_plainNumbers && text.size() <= kNumberChars && IsNumberText(text))
        return placeNumber(batch, box, text, align);
    const ShapedText& t = shape(text, inBold);
    const std::optional<QPointF> at = LineOrigin(box, align, t.advance, t.natural, t.height, t.exactHeight);
    if (!at)
        return false;
    batch.add(t, *at);
    return true;
}

bool PagePainter::placeNumber(GlyphBatch& batch, const QRectF& box, const QString& text, Qt::Alignment align)
{
    // Each glyph's x is the sum of the advances before it. Example: with digits 5 wide and '.' 2.5
    // wide, "12.5" gets xs 0, 5, 10, 12.5 and a width of 17.5, used both as advance and as natural
    // width.
    const int n = int(text.size());
    const double* advance = m_layout.charWidths().advance;
    quint32 indexes[kNumberChars];
    double xs[kNumberChars];
    double advanceSum = 0;
    for (int i = 0; i < n; ++i) {
        const ushort ch = text.at(i).unicode();
        indexes[i] = m_numberGlyph[ch];
        xs[i] = advanceSum;
        advanceSum += advance[ch];
    }
    const std::optional<QPointF> at =
        LineOrigin(box, align, advanceSum, advanceSum, m_numberHeight, m_numberExactHeight);
    if (!at)
        return false;
    // The table's glyphs are positioned by baseline, as learnNumberGlyphs checked (y == ascent),
    // so the ascent is added to LineOrigin's top.
    batch.add(m_numberFont, indexes, xs, n, *at + QPointF(0, m_numberAscent));
    return true;
}

// The block of lines is centred vertically. Example: an inner height of 40 and 2 lines of lineH 14
// start 6 below the inner top. A line drawn by drawText uses the painter's font, so paintTable
// sets bold before the captions.
void PagePainter::placeCaption(QPainter& painter, GlyphBatch& batch, const QRectF& rect,
                               const CellLines& lines)
{
    const PageMetrics& m = m_layout.metrics();
    const QRectF inner = rect.adjusted(m.padX, m.padY, -m.padX, -m.padY);
    const int flags = int(Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine);
    double y = inner.top() + (inner.height() - lines.lines.size() * m.lineH) / 2;
    for (const QString& line : lines.lines) {
        const QRectF box(inner.left(), y, inner.width(), m.lineH);
        if (!placeLine(batch, box, line, Qt::AlignHCenter, true))
            painter.drawText(box, flags, line);
        y += m.lineH;
    }
}

// Without lines, the text is placed as one line in the padded box. A scale other than 1 marks a
// shrunk text, which drawCell draws directly and which never enters the batch. Otherwise the lines
// are centred as a block, as in placeCaption.
void PagePainter::placeCell(QPainter& painter, GlyphBatch& batch, const QRectF& rect, const CellLines* lines,
                            const QString& text, Qt::Alignment align)
{
    const PageMetrics& m = m_layout.metrics();
    const QRectF inner = rect.adjusted(m.padX, m.padY, -m.padX, -m.padY);
    const int flags = int(HAlign(align) | Qt::AlignVCenter | Qt::TextSingleLine);
    if (!lines) {
        if (!placeLine(batch, inner, text, align))
            painter.drawText(inner, flags, text);
        return;
    }
    if (lines->scale != 1) {
        drawCell(painter, rect, lines, text, align, m.font);
        return;
    }
    double y = inner.top() + (inner.height() - lines->lines.size() * m.lineH) / 2;
    for (const QString& line : lines->lines) {
        const QRectF box(inner.left(), y, inner.width(), m.lineH);
        if (!placeLine(batch, box, line, align))
            painter.drawText(box, flags, line);
        y += m.lineH;
    }
}

// Draws through drawText only, so nothing of it enters a glyph batch. The painter's font is
// expected to be f on entry, since f is restored after a shrunk text.
void PagePainter::drawCell(QPainter& painter, const QRectF& rect, const CellLines* lines, const QString& text,
                           Qt::Alignment align, const QFont& f) const
{
    const PageMetrics& m = m_layout.metrics();
    const QRectF inner = rect.adjusted(m.padX, m.padY, -m.padX, -m.padY);
    if (!lines) {
        painter.drawText(inner, int(HAlign(align) | Qt::AlignVCenter | Qt::TextSingleLine), text);
        return;
    }
    if (lines->scale != 1) {
        QFont small = f;
        // Example: pixel size 20 and scale 0.8 give int(20 × 0.8 × 0.98) = int(15.68) = 15. The
        // size never drops below 1. Only the first line is drawn.
        small.setPixelSize(std::max(1, int(f.pixelSize() * lines->scale * 0.98)));
        painter.setFont(small);
        painter.drawText(inner, int(HAlign(align) | Qt::AlignVCenter | Qt::TextSingleLine),
                         lines->lines.value(0));
        painter.setFont(f);
        return;
    }
    double y = inner.top() + (inner.height() - lines->lines.size() * m.lineH) / 2;
    for (const QString& line : lines->lines) {
        painter.drawText(QRectF(inner.left(), y, inner.width(), m.lineH),
                         int(HAlign(align) | Qt::AlignVCenter | Qt::TextSingleLine), line);
        y += m.lineH;
    }
}

// save and restore keep this page's pen and fonts from leaking into the caller's painter. The page
// number is index + 1, right-aligned in the last lineH of the page.
void PagePainter::paint(QPainter& painter, int index, const PageSpan& p, const std::vector<MeasuredRow>& rows)
{
    const PageMetrics& m = m_layout.metrics();
    const QRectF& page = m_layout.page();
    painter.save();
    painter.setPen(QPen(Qt::black, m.pen));
    double y = page.top();
    if (p.top)
        y = paintTop(painter, y);
    // The table is drawn for rows, for a totals row, or on the first page, where the captions show
    // even without rows. A page that holds only the closing lines gets no table, so they start at
    // the page top.
    if (p.end > p.first || p.totals || p.top)
        y = paintTable(painter, y, p.totals, rows);
    if (p.closing)
        paintClosing(painter, y);
    painter.setFont(m.font);
    painter.drawText(QRectF(page.left(), page.bottom() - m.lineH, page.width(), m.lineH),
                     int(Qt::AlignRight | Qt::AlignVCenter), QString::number(index + 1));
    painter.restore();
}

// Head field rects are offset from the y below the title. Each field's lines stack downward, lineH
// apart. The head is skipped when headH is 0.
double PagePainter::paintTop(QPainter& painter, double y)
{
    const PageMetrics& m = m_layout.metrics();
    const QRectF& page = m_layout.page();
    painter.setFont(m.titleFont);
    painter.drawText(QRectF(page.left(), y, page.width(), m.titleH), int(Qt::AlignCenter), m_job.title);
    y += m.titleH;
    if (m.headH > 0) {
        painter.setFont(m.font);
        for (const HeadField& field : m_layout.headFields()) {
            double ly = y + field.rect.top();
            for (const QString& line : field.lines) {
                painter.drawText(QRectF(field.rect.left(), ly, field.rect.width(), m.lineH),
                                 int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine), line);
                ly += m.lineH;
            }
        }
        y += m.headH;
    }
    return y;
}

// The captions come first, with a rule above and below them. Then each row gets its cells batched,
// flushed once, and a rule underneath. The vertical rules come last, n + 1 of them, from tableTop
// to the final y, so they also cross the totals row.
double PagePainter::paintTable(QPainter& painter, double y, bool totals, const std::vector<MeasuredRow>& rows)
{
    const PageMetrics& m = m_layout.metrics();
    const TableColumns& table = m_layout.table();
    const QRectF& page = m_layout.page();
    const int n = int(m_job.detail.columns.size());
    const double tableTop = y;
    // captions
    painter.setFont(m.bold);
    // A single batch serves the whole table; each flush empties it for the next row.
    GlyphBatch batch;
    double x = page.left();
    for (int c = 0; c < n; ++c) {
        placeCaption(painter, batch, QRectF(x, y, table.widths[c], table.captionH), table.captionCells.at(c));
        x += table.widths[c];
    }
    batch.flush(painter);
    painter.drawLine(QLineF(page.left(), y, x, y));
    y += table.captionH;
    painter.drawLine(QLineF(page.left(), y, x, y));
    painter.setFont(m.font);
    for (const MeasuredRow& row : rows) {
        double cx = page.left();
        // row.cell(c) may be null, which sends placeCell down the single-text path.
        for (int c = 0; c < n; ++c) {
            placeCell(painter, batch, QRectF(cx, y, table.widths[c], row.height), row.cell(c),
                      row.texts.at(c), m_job.detail.columns.at(c).align);
            cx += table.widths[c];
        }
        batch.flush(painter);
        y += row.height;
        painter.drawLine(QLineF(page.left(), y, cx, y));
    }
    if (totals)
        y = paintTotals(painter, y);
    double vx = page.left();
    painter.drawLine(QLineF(vx, tableTop, vx, y));
    for (int c = 0; c < n; ++c) {
        vx += table.widths[c];
        painter.drawLine(QLineF(vx, tableTop, vx, y));
    }
    return y;
}

// Drawn with drawCell, outside any batch. A CellLines pointer is passed only when the total is
// shrunk; otherwise its first line is drawn, or an empty string when it has none. Column 0 is a
// centred label unless it is summed. The regular font is set back afterward for what follows.
double PagePainter::paintTotals(QPainter& painter, double y)
{
    const PageMetrics& m = m_layout.metrics();
    const TableColumns& table = m_layout.table();
    const QRectF& page = m_layout.page();
    const int n = int(m_job.detail.columns.size());
    painter.setFont(m.bold);
    double cx = page.left();
    const double h = m.totalsH();
    for (int c = 0; c < n; ++c) {
        const bool label = c == 0 && !m_job.detail.columns.at(c).sum;
        const CellLines& cl = table.totalCells.at(c);
        drawCell(painter, QRectF(cx, y, table.widths[c], h), cl.scale != 1 ? &cl : nullptr, cl.lines.value(0),
                 label ? Qt::AlignHCenter : m_job.detail.columns.at(c).align, m.bold);
        cx += table.widths[c];
    }
    y += h;
    painter.drawLine(QLineF(page.left(), y, cx, y));
    painter.setFont(m.font);
    return y;
}

// Starts half a line below the table, and the amount in words takes 1.3 lines. Signatures follow
// one line lower, sharing the page width equally. Example: a width of 600 and 3 signatures give
// 200 each. An empty name prints a blank underline instead.
void PagePainter::paintClosing(QPainter& painter, double y)
{
    const PageMetrics& m = m_layout.metrics();
    const QRectF& page = m_layout.page();
    painter.setFont(m.font);
    y += m.lineH * 0.5;
    if (!m_job.totalWords.isEmpty()) {
        painter.drawText(QRectF(page.left(), y, page.width(), m.lineH),
                         int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine),
                         QStringLiteral("合计金额(大写)：") + m_job.totalWords);
        y += m.lineH * 1.3;
    }
    if (!m_job.signatures.isEmpty()) {
        y += m.lineH;
        // The isEmpty test above keeps this division away from zero.
        const double w = page.width() / m_job.signatures.size();
        double x = page.left();
        for (const auto& [role, name] : m_job.signatures) {
            painter.drawText(
                QRectF(x, y, w, m.lineH), int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine),
                role + QStringLiteral("：") + (name.isEmpty() ? QStringLiteral("____________") : name));
            x += w;
        }
    }
}

} // namespace printtool
