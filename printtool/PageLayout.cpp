// Laying a job's pages out on a device: the fonts and sizes, the bill head,
// the column widths from what the rows hold, and each row measured into the
// lines its cells print.

#include "PageLayout.h"

#include <QFontDatabase>
#include <QPaintDevice>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace printtool
{

namespace
{

// The least a figure is printed smaller to keep it on one line.
constexpr double kLeastNumberScale = 0.6;

// A family that holds Chinese glyphs, so that the PDF shows them whatever the
// system's default font is.
QString ChineseFamily()
{
    const QStringList families = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    for (const char* preferred : {"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Noto Sans SC",
                                  "Source Han Sans SC", "Microsoft YaHei", "SimSun"}) {
        if (families.contains(QLatin1String(preferred)))
            return QLatin1String(preferred);
    }
    return families.isEmpty() ? QString() : families.first();
}

// Columns narrower than they need grow by taking width from those wider than
// they keep, in proportion to what each lacks and each can spare.
void TakeWidth(QList<double>& widths, const QList<double>& need, const QList<double>& keep)
{
    double missing = 0;
    double spare = 0;
    for (int c = 0; c < widths.size(); ++c) {
        missing += std::max(0.0, need[c] - widths[c]);
        spare += std::max(0.0, widths[c] - std::max(need[c], keep[c]));
    }
    const double give = std::min(missing, spare);
    if (give <= 0)
        return;
    const double grow = give / missing;
    const double shrink = give / spare;
    for (int c = 0; c < widths.size(); ++c) {
        if (need[c] > widths[c])
            widths[c] += (need[c] - widths[c]) * grow;
        else
            widths[c] -= std::max(0.0, widths[c] - std::max(need[c], keep[c])) * shrink;
    }
}

// The last line is shown trimmed, its elided form too.
void DropLeadingSpaces(QString& text)
{
    qsizetype n = 0;
    while (n < text.size() && text.at(n).isSpace())
        ++n;
    text.remove(0, n);
}

} // namespace

PageLayout::PageLayout(const PrintJob& job) : m_job(job), m_columns(int(job.detail.columns.size())) {}

void PageLayout::setDevice(QPaintDevice* device, const QRectF& page)
{
    m_device = device;
    m_page = page;
    PageMetrics& m = m_metrics;
    const double px = device->logicalDpiY() / 72.0;
    m.font = QFont(ChineseFamily());
    m.font.setPixelSize(std::max(1, int(std::lround(m_job.fontSize * px))));
    m.bold = m.font;
    m.bold.setBold(true);
    m.titleFont = m.bold;
    m.titleFont.setPixelSize(std::max(1, int(std::lround(m_job.fontSize * 2 * px))));
    const QFontMetricsF fm(m.font, device);
    m.lineH = fm.height();
    for (int ch = 32; ch < 128; ++ch)
        m_chars.advance[ch] = fm.horizontalAdvance(QChar(ch));
    m_chars.narrowest =
        *std::min_element(std::begin(m_chars.advance) + 32, std::begin(m_chars.advance) + 127);
    m_chars.fullWidth = std::max(fm.horizontalAdvance(QChar(0x6C49)), fm.horizontalAdvance(QLatin1Char('W')));
    m.padX = m.lineH * 0.25;
    m.padY = m.lineH * 0.15;
    m.pen = std::max(1.0, device->logicalDpiY() / 144.0); // half a point
    m.titleH = QFontMetricsF(m.titleFont, device).height() * 1.6;
    m.headH = layoutHead();
    m.footH = m.lineH * 1.5;
    m.closingH =
        (m_job.totalWords.isEmpty() ? 0 : m.lineH * 1.8) + (m_job.signatures.isEmpty() ? 0 : m.lineH * 2.5);
}

CellLines PageLayout::lay(QString text, double width, const QFont& f, bool number, int maxLines,
                          bool wider) const
{
    CellLines out;
    const QFontMetricsF fm(f, m_device);
    width = std::max(width, 1.0);
    if (number) {
        // A figure is never cut: a little too wide it prints smaller, far
        // too wide (a price of forty digits) it goes on over more lines.
        const double w = fm.horizontalAdvance(text);
        if (w <= width || w * kLeastNumberScale <= width || maxLines <= 1) {
            if (w > width)
                out.scale = width / w;
            out.lines << text;
            return out;
        }
        qsizetype from = 0;
        while (from < text.size()) {
            qsizetype to = from + 1;
            while (to < text.size() && fm.horizontalAdvance(text.mid(from, to + 1 - from)) <= width)
                ++to;
            out.lines << text.mid(from, to - from);
            from = to;
        }
        return out;
    }
    if (text.size() > PrintPages::kCellChars) {
        // Read no further: the cell shows it goes on.
        text.truncate(PrintPages::kCellChars);
        text.back() = QChar(0x2026);
    }
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    if (std::optional<CellLines> early = layStart(text, width, f, fm, maxLines))
        return *early;
    if (!wider && !text.contains(QLatin1Char('\n')) && fm.horizontalAdvance(text) <= width) {
        out.lines << text;
        return out;
    }
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    int lastStart = 0;
    const int used = wrap(text, width, f, maxLines, out.lines, lastStart);
    if (used < text.size() && !out.lines.isEmpty()) {
        // The rest is cut: the last line ends in "…".
        QString rest = text.mid(lastStart).replace(QChar::LineSeparator, QLatin1Char(' '));
        DropLeadingSpaces(rest);
        out.lines.last() = fm.elidedText(rest.left(1000), Qt::ElideRight, width);
    }
    return out;
}

int PageLayout::wrap(const QString& text, double width, const QFont& f, int maxLines, QStringList& lines,
                     int& lastStart) const
{
    QTextLayout layout(text, f, m_device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int used = 0;
    while (lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
        lastStart = line.textStart();
        used = line.textStart() + line.textLength();
    }
    layout.endLayout();
    return used;
}

std::optional<CellLines> PageLayout::layStart(const QString& text, double width, const QFont& f,
                                              const QFontMetricsF& fm, int maxLines) const
{
    constexpr int kMargin = 64; // characters kept past the last one that counts
    if (maxLines < 2 || m_chars.narrowest <= 0)
        return std::nullopt;
    const double perLine = width / m_chars.narrowest + 2;
    if (perLine * (maxLines + 1) + 2 * kMargin >= text.size())
        return std::nullopt;
    const int cut = int(perLine * maxLines) + kMargin;
    const int elideCut = std::min(1000, int(perLine) + kMargin);
    for (const QChar ch : text) {
        if (ch.isSurrogate() || ch.unicode() == 0x9C)
            return std::nullopt;
        switch (ch.direction()) {
        case QChar::DirL:
        case QChar::DirEN:
        case QChar::DirES:
        case QChar::DirET:
        case QChar::DirCS:
        case QChar::DirNSM:
        case QChar::DirBN:
        case QChar::DirB:
        case QChar::DirS:
        case QChar::DirWS:
        case QChar::DirON:
            break;
        default:
            return std::nullopt;
        }
    }
    QString start = text.left(cut);
    start.replace(QLatin1Char('\n'), QChar::LineSeparator);
    CellLines out;
    int lastStart = 0;
    const int used = wrap(start, width, f, maxLines, out.lines, lastStart);
    if (out.lines.size() < maxLines || used + kMargin > cut)
        return std::nullopt;
    // The rest is cut: the last line ends in "…", found within as much of
    // the rest as a line can hold.
    QString rest = text.mid(lastStart, elideCut);
    rest.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QChar::LineSeparator, QLatin1Char(' '));
    DropLeadingSpaces(rest);
    const QString elided = fm.elidedText(rest, Qt::ElideRight, width);
    if (elided == rest || elided.size() + kMargin > rest.size())
        return std::nullopt;
    out.lines.last() = elided;
    return out;
}

void PageLayout::layoutColumns(const std::vector<ColumnFacts>& facts)
{
    const int n = m_columns;
    const PageMetrics& m = m_metrics;
    const QStringList& totals = m_table.totals;
    QList<double>& widths = m_table.widths;
    const double avail = m_page.width();
    double share = 0;
    for (const PrintColumn& c : m_job.detail.columns)
        share += c.width;
    widths.clear();
    QList<double> number(n, 0); // what a column's numbers need on one line
    QList<double> word(n, 0);   // what its widest word needs
    const QFontMetricsF fm(m.font, m_device);
    const QFontMetricsF fmBold(m.bold, m_device);
    for (int c = 0; c < n; ++c) {
        widths << avail * m_job.detail.columns.at(c).width / share;
        double widest = facts[size_t(c)].widest;
        if (c < totals.size() && !totals.at(c).isEmpty())
            widest = std::max(widest, fmBold.horizontalAdvance(totals.at(c)));
        if (widest > 0)
            number[c] = widest + 2 * m.padX + 1;
        if (facts[size_t(c)].widestWord > 0)
            word[c] = facts[size_t(c)].widestWord + 2 * m.padX + 1;
    }
    const double twoChars = fm.horizontalAdvance(QStringLiteral("汉字")) + 2 * m.padX;
    // What a column keeps when it gives width to others: its numbers and
    // words, or two characters.
    const auto keeps = [&] {
        QList<double> keep(n);
        for (int c = 0; c < n; ++c)
            keep[c] = std::max(number[c], std::min(widths[c], std::max(twoChars, word[c])));
        return keep;
    };
    // Columns narrower than their widest word take the room first: a code
    // broken in two misreads, a number printed a little smaller does not.
    // Then columns short of their numbers' width take what is left.
    TakeWidth(widths, word, keeps());
    TakeWidth(widths, number, keeps());
}

double PageLayout::layoutHead()
{
    m_headFields.clear();
    if (!m_job.isBill || m_job.head.rows.isEmpty())
        return 0;
    // The fields flow along lines of headColumns cells, each over its Span.
    // A field whose text is wider than its cells takes as many more as it
    // needs (on the next line when this one has too few left); one wider
    // than a whole line takes the line and wraps.
    const PageMetrics& m = m_metrics;
    const QFontMetricsF fm(m.font, m_device);
    const int perLine = std::max(1, m_job.headColumns);
    const double unit = m_page.width() / perLine;
    const QStringList& values = m_job.head.rows.first();
    int used = 0;
    double top = 0;
    int lines = 1; // of the fields on the current line
    const auto newLine = [&] {
        top += lines * m.lineH + m.padY;
        used = 0;
        lines = 1;
    };
    for (int i = 0; i < m_job.head.columns.size(); ++i) {
        const PrintColumn& c = m_job.head.columns.at(i);
        const QString text = c.caption + QStringLiteral("：") + values.value(i);
        const double need = fm.horizontalAdvance(text);
        int span = std::min(c.span, perLine);
        while (span < perLine && need > span * unit - m.padX)
            ++span;
        if (used > 0 && used + span > perLine)
            newLine();
        const double width = span * unit - m.padX;
        HeadField field;
        field.lines =
            need <= width ? QStringList{text} : lay(text, width, m.font, false, PrintPages::kHeadLines).lines;
        field.rect = QRectF(m_page.left() + used * unit, top, width, field.lines.size() * m.lineH);
        lines = std::max(lines, int(field.lines.size()));
        m_headFields.append(field);
        used += span;
    }
    return top + lines * m.lineH + m.padY + m.lineH;
}

void PageLayout::setTable(const std::vector<ColumnFacts>& facts, const QStringList& totals)
{
    const PageMetrics& m = m_metrics;
    TableColumns& t = m_table;
    t.totals = totals;
    layoutColumns(facts);
    t.captionCells.clear();
    t.captionH = m.lineH + 2 * m.padY;
    for (int c = 0; c < m_columns; ++c) {
        t.captionCells << lay(m_job.detail.columns.at(c).caption, t.widths[c] - 2 * m.padX, m.bold, false,
                              PrintPages::kCaptionLines);
        t.captionH = std::max(t.captionH, t.captionCells.last().lines.size() * m.lineH + 2 * m.padY);
    }
    t.totalCells.clear();
    for (int c = 0; c < m_columns && !t.totals.isEmpty(); ++c) {
        const bool label = c == 0 && !m_job.detail.columns.at(c).sum;
        t.totalCells << lay(label ? QStringLiteral("合计") : t.totals.value(c), t.widths[c] - 2 * m.padX,
                            m.bold, !label, 1);
    }
}

MeasuredRow PageLayout::measure(QStringList texts) const
{
    const PageMetrics& m = m_metrics;
    const QFontMetricsF fm(m.font, m_device);
    MeasuredRow row;
    int lines = 1;
    for (int c = 0; c < m_columns; ++c) {
        const QString& t = texts.at(c);
        const double w = m_table.widths[c] - 2 * m.padX;
        // The quick tests first: most cells fit on one line.
        if (!t.contains(QLatin1Char('\n')) &&
            (t.size() * m_chars.fullWidth <= w || m_chars.numberWidth(t) <= w))
            continue;
        const bool number = IsNumberText(t);
        const bool measured = !number && t.size() < 200 && !t.contains(QLatin1Char('\n'));
        if (number ? m_chars.numberWidth(t) <= w : measured && fm.horizontalAdvance(t) <= w)
            continue;
        CellLines cl = lay(t, w, m.font, number, PrintPages::kCellLines, measured);
        lines = std::max(lines, int(cl.lines.size()));
        if (cl.lines.size() != 1 || cl.scale != 1 || cl.lines.first() != t)
            row.cells.emplace_back(c, std::move(cl));
    }
    row.texts = std::move(texts);
    row.height = lines * m.lineH + 2 * m.padY;
    return row;
}

} // namespace printtool
