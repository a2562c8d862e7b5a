/*
 * Prints the rows of an XML data file as a paged table on a QPaintDevice, with columns taken from
 * an XML template, drawing the glyphs directly. open parses the template into columns, then opens
 * the data file and a temporary scratch file. setDevice fixes fonts and metrics and must come
 * before read, which streams rows through nextRow, tracks the widest number and short word per
 * column, and appends each row to scratch. paint then sets the column widths, reads the rows back
 * from scratch, and measures and draws each one. It batches each row's glyphs per raw font and
 * starts a new page when a row would reach the foot.
 */
#include "BarePrint.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace
{

constexpr int kCellChars = 2000;  // of a cell's text, laid out
constexpr int kCellLines = 2;     // of a detail cell
constexpr int kCaptionLines = 4;  // of a column caption
constexpr int kElideChars = 1000; // of the rest of a cut cell, elided
constexpr int kWordScan = 64;     // characters searched for a word kept whole
constexpr int kWordChars = 20;    // the longest such word
constexpr int kShapedKept = 8192; // texts shaped and kept, per font
constexpr int kNumberChars = 64;  // the longest number

bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// "-1,234.50", "12%": digits with commas, a fraction, a sign and a percent.
bool IsNumber(const QString& t)
{
    const qsizetype n = t.size();
    // Empty text and text longer than kNumberChars are never numbers, so such cells take the text
    // path.
    if (n == 0 || n > kNumberChars)
        return false;
    qsizetype i = t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+');
    if (i == n || !IsDigit(t[i]))
        return false;
    for (; i < n && (IsDigit(t[i]) || t[i] == QLatin1Char(',')); ++i) {
    }
    if (i < n && t[i] == QLatin1Char('.')) {
        for (++i; i < n && IsDigit(t[i]); ++i) {
        }
    }
    if (i < n && t[i] == QLatin1Char('%'))
        ++i;
    return i == n;
}

// Returns the first name in the preference list that the font database lists for Simplified
// Chinese. Failing that it returns the first such family, or an empty name when there is none.
QString ChineseFamily()
{
    const QStringList families = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    for (const char* name : {"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Noto Sans SC", "Source Han Sans SC",
                             "Microsoft YaHei", "SimSun"}) {
        if (families.contains(QLatin1String(name)))
            return QLatin1String(name);
    }
    return families.value(0);
}

void DropLeadingSpaces(QString& t)
{
    qsizetype i = 0;
    while (i < t.size() && t.at(i).isSpace())
        ++i;
    t.remove(0, i);
}

// Widths short of need take from those above what they keep, in proportion.
void Share(QList<double>& widths, const QList<double>& need, const QList<double>& keep)
{
    const qsizetype n = widths.size();
    QList<double> lack(n), room(n);
    double missing = 0, spare = 0;
    for (qsizetype c = 0; c < n; ++c) {
        missing += lack[c] = std::max(0.0, need[c] - widths[c]);
        spare += room[c] = std::max(0.0, widths[c] - std::max(need[c], keep[c]));
    }
    const double give = std::min(missing, spare);
    // give > 0 also guards the divisions, since missing and spare are then both positive.
    for (qsizetype c = 0; give > 0 && c < n; ++c)
        widths[c] += lack[c] > 0 ? lack[c] * (give / missing) : -room[c] * (give / spare);
}

// The layout's text on one line that never wraps.
QTextLine OneLine(QTextLayout& layout)
{
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    return line;
}

// Directions a text may hold and still break its first lines as its start alone does.
bool LeftToRight(const QString& text)
{
    // A bit mask over QChar::Direction values: left-to-right letters, European numbers and their
    // separators, neutrals and whitespace. Right-to-left, embedding and override classes fail, and
    // so do surrogates.
    constexpr unsigned kLeftToRight = 1u << QChar::DirL | 1u << QChar::DirEN | 1u << QChar::DirES |
                                      1u << QChar::DirET | 1u << QChar::DirCS | 1u << QChar::DirNSM |
                                      1u << QChar::DirBN | 1u << QChar::DirB | 1u << QChar::DirS |
                                      1u << QChar::DirWS | 1u << QChar::DirON;
    return std::all_of(text.begin(), text.end(), [](QChar ch) {
        return !ch.isSurrogate() && ch.unicode() != 0x9C && (kLeftToRight >> ch.direction() & 1u);
    });
}

Qt::Alignment Horizontal(Qt::Alignment a)
{
    return a & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter);
}

double AlignedX(const QRectF& box, Qt::Alignment a, double advance)
{
    // Right alignment takes precedence over centring; with neither bit set, the text starts at the
    // box's left edge.
    return a & Qt::AlignRight     ? box.right() - advance
           : a & Qt::AlignHCenter ? box.left() + (box.width() - advance) / 2
                                  : box.left();
}

} // namespace

BarePrint::~BarePrint()
{
    // A file opened with std::tmpfile is removed when it is closed.
    if (m_scratch)
        std::fclose(m_scratch);
}

bool BarePrint::open(const QString& templateFile, const QString& dataFile, QString& error)
{
    QFile file(templateFile);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("no template ") + templateFile;
        return false;
    }
    QXmlStreamReader x(&file);
    // The root must be Content. Its Title, Orientation and FontSize attributes set the report; the
    // font size defaults to 9 and is clamped to 5..30 points.
    if (!x.readNextStartElement() || x.name() != QLatin1String("Content")) {
        error = QStringLiteral("not a template ") + templateFile;
        return false;
    }
    const QXmlStreamAttributes root = x.attributes();
    m_title = root.hasAttribute(QLatin1String("Title")) ? root.value(QLatin1String("Title")).toString()
                                                        : QFileInfo(templateFile).completeBaseName();
    m_landscape =
        root.value(QLatin1String("Orientation")).compare(QLatin1String("Landscape"), Qt::CaseInsensitive) ==
        0;
    m_points = std::clamp(
        root.hasAttribute(QLatin1String("FontSize")) ? root.value(QLatin1String("FontSize")).toDouble() : 9.0,
        5.0, 30.0);
    bool detail = false;
    while (x.readNextStartElement()) {
        // A Signatures element at the top level ends with an error, even after the detail has been
        // read.
        if (x.name() == QLatin1String("Signatures")) {
            error = QStringLiteral("signature lines are not printed bare");
            return false;
        }
        // Only the first DataDetail is read, and within it only the first DataCols; later ones are
        // skipped whole.
        if (x.name() != QLatin1String("DataDetail") || detail) {
            x.skipCurrentElement();
            continue;
        }
        detail = true;
        bool cols = false;
        while (x.readNextStartElement()) {
            if (x.name() != QLatin1String("DataCols") || cols) {
                x.skipCurrentElement();
                continue;
            }
            cols = true;
            // Each child of DataCols is a column named by its element. Width is a relative share
            // floored at 0.1, and Align defaults to left.
            while (x.readNextStartElement()) {
                const QXmlStreamAttributes a = x.attributes();
                Column c;
                c.name = x.name().toString();
                c.caption = a.hasAttribute(QLatin1String("Caption"))
                                ? a.value(QLatin1String("Caption")).toString()
                                : c.name;
                c.share = std::max(0.1, a.hasAttribute(QLatin1String("Width"))
                                            ? a.value(QLatin1String("Width")).toDouble()
                                            : 1.0);
                const QString align = a.value(QLatin1String("Align")).toString().toLower();
                c.align = align == QLatin1String("right")    ? Qt::AlignRight
                          : align == QLatin1String("center") ? Qt::AlignHCenter
                                                             : Qt::AlignLeft;
                if (a.value(QLatin1String("Sum")).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
                    error = QStringLiteral("totals are not printed bare");
                    return false;
                }
                // For a duplicate name the index keeps the later position, while both columns stay
                // in m_columns.
                m_index.insert(c.name, int(m_columns.size()));
                m_columns.push_back(c);
                x.skipCurrentElement();
            }
        }
    }
    // An XML error in the template is reported as having no columns.
    if (x.hasError() || m_columns.empty()) {
        error = QStringLiteral("no detail columns in ") + templateFile;
        return false;
    }
    m_data.setFileName(dataFile);
    if (!m_data.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("no data file ") + dataFile;
        return false;
    }
    // The data reader starts at the top of the file; nextRow advances it one row at a time.
    m_xml.setDevice(&m_data);
    m_scratch = std::tmpfile();
    if (!m_scratch) {
        error = QStringLiteral("no scratch file");
        return false;
    }
    return true;
}

void BarePrint::setDevice(QPaintDevice* device, const QSizeF& page)
{
    m_device = device;
    m_page = page;
    // Points become device pixels at 72 points per inch: 9 points at 300 dpi is 37.5, which rounds
    // to 38 pixels.
    const double px = device->logicalDpiY() / 72.0;
    m_font = QFont(ChineseFamily());
    m_font.setPixelSize(std::max(1, int(std::lround(m_points * px))));
    m_bold = m_font;
    m_bold.setBold(true);
    m_titleFont = m_bold;
    m_titleFont.setPixelSize(std::max(1, int(std::lround(m_points * 2 * px))));
    const QFontMetricsF fm(m_font, device);
    m_lineH = fm.height();
    // Advances of the ASCII characters, used for cheap width bounds without shaping.
    for (int ch = 32; ch < 128; ++ch)
        m_advance[ch] = fm.horizontalAdvance(QChar(ch));
    m_narrowest = *std::min_element(m_advance + 32, m_advance + 127);
    // The width charged to each non-ASCII character: the wider of two sample characters' advances.
    m_fullWidth = std::max(fm.horizontalAdvance(QChar(0x6C49)), fm.horizontalAdvance(QLatin1Char('W')));
    m_padX = m_lineH * 0.25;
    m_padY = m_lineH * 0.15;
    m_titleH = QFontMetricsF(m_titleFont, device).height() * 1.6;
    m_footH = m_lineH * 1.5;
    // Texts shaped earlier belong to the old font and device, so both caches are dropped.
    m_shaped[0].clear();
    m_shaped[1].clear();

    // Digits and their signs need no shaping when each pair of them sits at
    // the sum of the advances before it.
    const QString chars = QStringLiteral("0123456789.,-+%");
    // Holds every ordered pair of the 15 characters, 450 characters in all, so kerning between any
    // two would show up as a shifted position.
    QString pairs;
    for (const QChar a : chars) {
        for (const QChar b : chars)
            pairs.append(a).append(b);
    }
    m_plainDigits = false;
    QTextLayout layout(pairs, m_font, device);
    const QTextLine line = OneLine(layout);
    const QList<QGlyphRun> runs = line.glyphRuns();
    // Several runs, or a glyph count that differs from the character count, leave m_plainDigits
    // false, so numbers are then shaped like other text.
    if (runs.size() != 1 || runs[0].glyphIndexes().size() != pairs.size())
        return;
    const QList<quint32> glyphs = runs[0].glyphIndexes();
    const QList<QPointF> at = runs[0].positions();
    double x = 0;
    for (int i = 0; i < pairs.size(); ++i) {
        // Each glyph must sit exactly at the running sum of ASCII advances, on the baseline; a
        // single offset means the font adjusts some pair.
        if (at[i].x() != x || at[i].y() != line.ascent())
            return;
        m_digitGlyph[pairs[i].unicode()] = glyphs[i];
        x += m_advance[pairs[i].unicode()];
    }
    m_digitFont = runs[0].rawFont();
    m_digitAscent = line.ascent();
    m_digitHeight = line.height();
    m_plainDigits = true;
}

bool BarePrint::nextRow(QStringList& row)
{
    // The elements down to a row; any other is passed over whole.
    static const QLatin1String path[] = {QLatin1String("Content"), QLatin1String("DataDetail"),
                                         QLatin1String("DataRecord"), QLatin1String("DataRow")};
    const int n = int(m_columns.size());
    // m_depth tracks how far down the path the reader stands. Each end tag moves it up one level;
    // elements skipped whole never change it.
    while (!m_atEnd && !m_xml.atEnd()) {
        const QXmlStreamReader::TokenType token = m_xml.readNext();
        if (token == QXmlStreamReader::EndElement)
            --m_depth;
        if (token != QXmlStreamReader::StartElement)
            continue;
        // A start tag off the path is skipped whole, except at the top level, where a wrong root
        // ends the data.
        if (m_xml.name() != path[m_depth]) {
            if (m_depth == 0)
                break; // not print data
            m_xml.skipCurrentElement();
            continue;
        }
        // Records that the root matched, so a valid file with no rows is not an error.
        m_root = true;
        if (++m_depth < 4)
            continue;
        // Cells are matched to columns by element name: missing cells stay empty and unknown ones
        // are dropped.
        row = QStringList(n);
        std::vector<char> seen(size_t(n), 0);
        int next = 0; // the cells mostly come in the columns' order
        while (m_xml.readNextStartElement()) {
            const QStringView name = m_xml.name();
            // The column after the last match is tried first; the name index is consulted only
            // when cells come out of order.
            const int c =
                next < n && name == m_columns[size_t(next)].name ? next : m_index.value(name.toString(), -1);
            next = c + 1;
            const QString text = m_xml.readElementText(QXmlStreamReader::IncludeChildElements);
            // The text is read before this test, so the reader moves past the element either way.
            // Only the first cell for each column is kept.
            if (c < 0 || seen[size_t(c)])
                continue;
            seen[size_t(c)] = 1;
            // Trimmed, and cut to kCellChars + 1 characters, which bounds the scratch file and
            // later layout.
            row[c] = text.trimmed().left(kCellChars + 1);
        }
        // readNextStartElement has already consumed the row's end tag, so the depth is lowered
        // here by hand.
        --m_depth;
        return true;
    }
    m_atEnd = true;
    // A reader error, or data whose root never matched, sets m_error; a normal end leaves it
    // empty.
    if (m_xml.hasError() || !m_root)
        m_error = m_xml.hasError() ? m_xml.errorString() : QStringLiteral("not print data");
    return false;
}

bool BarePrint::keep(const QStringList& row)
{
    m_buffer.clear();
    for (const QString& t : row) {
        // Each cell is stored as its length in two UTF-16 units, low half first, followed by its
        // text; recall reads back in the same order.
        m_buffer.push_back(char16_t(t.size() & 0xFFFF));
        m_buffer.push_back(char16_t(t.size() >> 16));
        m_buffer.insert(m_buffer.end(), t.utf16(), t.utf16() + t.size());
    }
    // m_rows counts the row even when the write fails, and paint recalls exactly that many.
    ++m_rows;
    return std::fwrite(m_buffer.data(), sizeof(char16_t), m_buffer.size(), m_scratch) == m_buffer.size();
}

bool BarePrint::recall(QStringList& row)
{
    // Assumes the same column count as when the rows were kept. A short read, including end of
    // file, returns false.
    row = QStringList(qsizetype(m_columns.size()));
    for (QString& t : row) {
        char16_t size[2];
        if (std::fread(size, sizeof(char16_t), 2, m_scratch) != 2)
            return false;
        t.resize(qsizetype(size[0]) | qsizetype(size[1]) << 16);
        if (std::fread(t.data(), sizeof(char16_t), size_t(t.size()), m_scratch) != size_t(t.size()))
            return false;
    }
    return true;
}

// An upper estimate of the width: ASCII characters from the table, anything else at the full
// width, plus 1% slack. "12%" is its three advances times 1.01.
double BarePrint::asciiBound(const QString& t) const
{
    double w = 0;
    for (const QChar ch : t)
        w += ch.unicode() < 128 ? m_advance[ch.unicode()] : m_fullWidth;
    return w * 1.01;
}

// Takes the widest all-ASCII word of at most kWordChars characters among the first kWordScan;
// longer or non-ASCII words do not widen the column.
double BarePrint::wordWidth(const QString& t) const
{
    // The words among the first characters, each up to a space or the end.
    const qsizetype end = std::min<qsizetype>(t.size(), kWordScan);
    double widest = 0;
    for (qsizetype i = 0; i <= end; ++i) {
        double width = 0;
        int chars = 0;
        bool ascii = true;
        for (; i < end && !t.at(i).isSpace(); ++i, ++chars) {
            // Width stops accumulating at the first non-ASCII character, and the whole word is
            // then dropped.
            ascii = ascii && t.at(i).unicode() < 128;
            if (ascii)
                width += m_advance[t.at(i).unicode()];
        }
        if (ascii && chars <= kWordChars)
            widest = std::max(widest, width);
    }
    return widest * 1.01;
}

bool BarePrint::read(int rows)
{
    QStringList row;
    // rows < 0 reads to the end; otherwise at most that many rows are read, and a later call
    // continues from there.
    for (int i = 0; (rows < 0 || i < rows) && !m_atEnd; ++i) {
        if (!nextRow(row))
            break;
        for (size_t c = 0; c < m_columns.size(); ++c) {
            const QString& t = row.at(qsizetype(c));
            Column& col = m_columns[c];
            // Numbers are measured whole, because they are never wrapped; other text counts only
            // by its short words.
            if (IsNumber(t))
                col.widestNumber = std::max(col.widestNumber, asciiBound(t));
            else
                col.widestWord = std::max(col.widestWord, wordWidth(t));
        }
        // A failed write records an error, but reading goes on; the return value reports it.
        if (!keep(row))
            m_error = QStringLiteral("scratch file full");
    }
    return m_error.isEmpty();
}

void BarePrint::setWidths()
{
    const int n = int(m_columns.size());
    double shares = 0;
    for (const Column& c : m_columns)
        shares += c.share;
    m_widths.clear();
    QList<double> number(n, 0), word(n, 0), keep(n, 0);
    for (int c = 0; c < n; ++c) {
        const Column& col = m_columns[size_t(c)];
        // Starts from each column's share of the page width: shares 1 and 3 on a width of 400 give
        // 100 and 300.
        m_widths << m_page.width() * col.share / shares;
        if (col.widestNumber > 0)
            number[c] = col.widestNumber + 2 * m_padX + 1;
        if (col.widestWord > 0)
            word[c] = col.widestWord + 2 * m_padX + 1;
    }
    const double twoChars =
        QFontMetricsF(m_font, m_device).horizontalAdvance(QStringLiteral("汉字")) + 2 * m_padX;
    // keep is what a column must retain when giving width: its number width, and its word width or
    // two characters capped at its current width. It is recomputed before each pass because the
    // widths change.
    const auto keeps = [&] {
        for (int c = 0; c < n; ++c)
            keep[c] = std::max(number[c], std::min(m_widths[c], std::max(twoChars, word[c])));
        return keep;
    };
    // Word needs are met first and number needs second, so the number pass has the last say.
    Share(m_widths, word, keeps());
    Share(m_widths, number, keeps());

    m_captions.clear();
    // Caption height grows to fit the tallest caption, which has at most kCaptionLines lines.
    m_captionH = m_lineH + 2 * m_padY;
    for (int c = 0; c < n; ++c) {
        m_captions.push_back(
            lay(m_columns[size_t(c)].caption, m_widths[c] - 2 * m_padX, m_bold, kCaptionLines, false));
        m_captionH = std::max(m_captionH, double(m_captions.back().lines.size()) * m_lineH + 2 * m_padY);
    }
}

BarePrint::Wrapped BarePrint::wrap(const QString& text, double width, const QFont& font, int maxLines) const
{
    QTextOption wrapping;
    wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTextLayout layout(text, font, m_device);
    layout.setTextOption(wrapping);
    layout.beginLayout();
    Wrapped out;
    // At most maxLines lines are laid out. lastStart and end record the last line's span, so
    // callers can tell whether text is left over.
    for (int i = 0; i < maxLines; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        out.lastStart = line.textStart();
        out.end = out.lastStart + line.textLength();
        // Each line is trimmed, so a break at a space leaves no spaces at the edges.
        out.lines << QStringView(text).sliced(out.lastStart, line.textLength()).trimmed().toString();
    }
    layout.endLayout();
    return out;
}

namespace
{

// What a cut cell's last line shows from: the text from its start on one line.
QString Rest(const QString& text, qsizetype from, qsizetype count = -1)
{
    QString rest = text.mid(from, count);
    rest.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QChar::LineSeparator, QLatin1Char(' '));
    DropLeadingSpaces(rest);
    return rest;
}

} // namespace

// A text far longer than its lines hold, left to right: the lines laid out
// from its start only when they end well before the part laid out, and the
// last one elided from as much of the rest as it can show; nothing when that
// is not sure.
std::optional<BarePrint::Cell> BarePrint::layStart(const QString& text, double width, const QFont& font,
                                                   const QFontMetricsF& fm, int maxLines) const
{
    constexpr int kMargin = 64;
    // A generous estimate of characters per line, from the narrowest ASCII advance plus two: a
    // width of 100 with narrowest 5 gives 22.
    const double perLine = m_narrowest > 0 ? width / m_narrowest + 2 : 0;
    // Only texts longer than maxLines + 1 lines of that estimate plus twice the margin qualify,
    // and only left-to-right ones, so the first lines break the same way without the rest.
    if (maxLines < 2 || perLine <= 0 || perLine * (maxLines + 1) + 2 * kMargin >= text.size() ||
        !LeftToRight(text))
        return std::nullopt;
    // Only the first cut characters are wrapped: with 22 per line and 2 lines, that is 108.
    const int cut = int(perLine * maxLines) + kMargin;
    Wrapped start =
        wrap(text.left(cut).replace(QLatin1Char('\n'), QChar::LineSeparator), width, font, maxLines);
    // The wrap must fill every line and end at least kMargin before the cut; otherwise the
    // shortened text might break differently.
    if (start.lines.size() < maxLines || start.end + kMargin > cut)
        return std::nullopt;
    const QString rest = Rest(text, start.lastStart, std::min(kElideChars, int(perLine) + kMargin));
    const QString shown = fm.elidedText(rest, Qt::ElideRight, width);
    // The elided tail must be shorter than the rest by more than the margin; otherwise this
    // shortcut is not taken and lay does the full layout.
    if (shown == rest || shown.size() + kMargin > rest.size())
        return std::nullopt;
    start.lines.last() = shown;
    return Cell{start.lines, 1};
}

BarePrint::Cell BarePrint::lay(QString text, double width, const QFont& font, int maxLines,
                               bool knownWide) const
{
    const QFontMetricsF fm(font, m_device);
    width = std::max(width, 1.0);
    // The text is truncated to kCellChars, and carriage returns become spaces, before any
    // measuring.
    text.truncate(kCellChars);
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    if (std::optional<Cell> early = layStart(text, width, font, fm, maxLines))
        return *early;
    // knownWide skips this fit test when the caller has already measured the text as too wide.
    if (!knownWide && !text.contains(QLatin1Char('\n')) && fm.horizontalAdvance(text) <= width)
        return Cell{{text}, 1};
    // Newlines become line separators so that the layout breaks lines there.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    Wrapped all = wrap(text, width, font, maxLines);
    // Text left after the last line is folded into that line and elided, so the cell shows where
    // it was cut.
    if (all.end < text.size() && !all.lines.isEmpty())
        all.lines.last() = fm.elidedText(Rest(text, all.lastStart).left(kElideChars), Qt::ElideRight, width);
    return Cell{all.lines, 1};
}

BarePrint::Row BarePrint::measure(QStringList texts) const
{
    const QFontMetricsF fm(m_font, m_device);
    Row row;
    row.cells.resize(m_columns.size());
    int lines = 1;
    for (size_t c = 0; c < m_columns.size(); ++c) {
        const QString& t = texts.at(qsizetype(c));
        const double w = m_widths[qsizetype(c)] - 2 * m_padX;
        const bool breaks = t.contains(QLatin1Char('\n'));
        // A cheap bound comes first: a cell that fits with every character at full width, or
        // within its ASCII bound, is left for place to draw on one line.
        if (!breaks && (t.size() * m_fullWidth <= w || asciiBound(t) <= w))
            continue;
        if (IsNumber(t)) {
            // Never wrapped: printed smaller when even its measured width is too wide.
            const double need = fm.horizontalAdvance(t), room = std::max(w, 1.0);
            if (need > room)
                row.cells[c] = Cell{{t}, room / need};
            continue;
        }
        // Under 200 characters, the exact width is measured before any wrapping.
        const bool shortText = !breaks && t.size() < 200;
        if (shortText && fm.horizontalAdvance(t) <= w)
            continue;
        Cell cell = lay(t, w, m_font, kCellLines, shortText);
        // The row is as tall as its most wrapped cell.
        lines = std::max(lines, int(cell.lines.size()));
        // A cell that lays out as its own single line is left empty, so paintRow places the plain
        // text.
        if (cell.lines.size() != 1 || cell.lines.first() != t)
            row.cells[c] = std::move(cell);
    }
    row.texts = std::move(texts);
    row.height = lines * m_lineH + 2 * m_padY;
    return row;
}

const BarePrint::Shaped& BarePrint::shape(const QString& text, bool bold)
{
    QHash<QString, Shaped>& kept = m_shaped[bold ? 1 : 0];
    if (const auto found = kept.constFind(text); found != kept.constEnd())
        return *found;
    // When the cache reaches kShapedKept entries it is emptied all at once rather than trimmed.
    if (kept.size() >= kShapedKept) // kept bounded: numbers mostly come once
        kept.clear();
    QTextLayout layout(text, bold ? m_bold : m_font, m_device);
    const QTextLine line = OneLine(layout);
    // Cached per text and weight: the runs, advance and height of one unwrapped line.
    return *kept.insert(text, Shaped{line.glyphRuns(), line.horizontalAdvance(), line.height()});
}

void BarePrint::place(const QRectF& box, const QString& text, Qt::Alignment align, bool bold)
{
    if (text.isEmpty())
        return;
    // Regular-weight numbers skip shaping when setDevice found that the digit glyphs sit at plain
    // advances.
    if (!bold && m_plainDigits && IsNumber(text)) {
        placeNumber(box, text, align);
        return;
    }
    const Shaped& s = shape(text, bold);
    // The line is centred vertically in the box, and the layout's glyph positions are offset to
    // the box's origin.
    const QPointF origin(AlignedX(box, align, s.advance), box.top() + (box.height() - s.height) / 2);
    for (const QGlyphRun& run : s.runs) {
        Batch& batch = batchOf(run.rawFont());
        batch.glyphs += run.glyphIndexes();
        for (const QPointF& p : run.positions())
            batch.at.append(p + origin);
    }
}

void BarePrint::placeNumber(const QRectF& box, const QString& text, Qt::Alignment align)
{
    // IsNumber has already limited the text to ASCII digits and signs, so the tables can be
    // indexed by character code.
    double advance = 0;
    for (const QChar ch : text)
        advance += m_advance[ch.unicode()];
    Batch& batch = batchOf(m_digitFont);
    double x = AlignedX(box, align, advance);
    // The baseline comes from the digit line's ascent, centred the same way as shaped text.
    const double y = box.top() + (box.height() - m_digitHeight) / 2 + m_digitAscent;
    for (const QChar ch : text) {
        batch.glyphs.append(m_digitGlyph[ch.unicode()]);
        batch.at.append(QPointF(x, y));
        x += m_advance[ch.unicode()];
    }
}

BarePrint::Batch& BarePrint::batchOf(const QRawFont& font)
{
    // A linear search over the fonts seen so far; a new font appends a batch that stays for later
    // rows.
    for (Batch& b : m_batches) {
        if (b.font == font)
            return b;
    }
    return m_batches.emplace_back(Batch{font, {}, {}});
}

// A row's glyphs drawn as one run per font (one text object in the PDF).
void BarePrint::flush(QPainter& painter)
{
    QGlyphRun run;
    for (Batch& b : m_batches) {
        // Batches keep their font after drawing and are only emptied for the next row.
        if (!b.glyphs.isEmpty()) {
            run.setRawFont(b.font);
            run.setGlyphIndexes(b.glyphs);
            run.setPositions(b.at);
            painter.drawGlyphRun(QPointF(), run);
        }
        b.glyphs.clear();
        b.at.clear();
    }
}

double BarePrint::paintCaptions(QPainter& painter, double y)
{
    double x = 0;
    for (size_t c = 0; c < m_columns.size(); ++c) {
        const double w = m_widths[qsizetype(c)];
        const QRectF inner = QRectF(x, y, w, m_captionH).adjusted(m_padX, m_padY, -m_padX, -m_padY);
        const QStringList& lines = m_captions[c].lines;
        // The lines are centred as a block within the caption height.
        double ly = inner.top() + (inner.height() - lines.size() * m_lineH) / 2;
        for (const QString& line : lines) {
            place(QRectF(inner.left(), ly, inner.width(), m_lineH), line, Qt::AlignHCenter, true);
            ly += m_lineH;
        }
        x += w;
    }
    // The captions are drawn in one flush, followed by the rules above and below the caption band
    // across the whole table width.
    flush(painter);
    painter.drawLine(QLineF(0, y, x, y));
    painter.drawLine(QLineF(0, y + m_captionH, x, y + m_captionH));
    return y + m_captionH;
}

void BarePrint::paintRow(QPainter& painter, const Row& row, double y)
{
    double x = 0;
    for (size_t c = 0; c < m_columns.size(); ++c) {
        const double w = m_widths[qsizetype(c)];
        const QRectF inner = QRectF(x, y, w, row.height).adjusted(m_padX, m_padY, -m_padX, -m_padY);
        const Cell& cell = row.cells[c];
        const Qt::Alignment align = m_columns[c].align;
        x += w;
        // A shrunk number is drawn directly with QPainter in a font reduced a further 2%; the
        // regular font is then restored.
        if (cell.scale != 1) {
            QFont small = m_font;
            small.setPixelSize(std::max(1, int(m_font.pixelSize() * cell.scale * 0.98)));
            painter.setFont(small);
            painter.drawText(inner, int(Horizontal(align) | Qt::AlignVCenter | Qt::TextSingleLine),
                             cell.lines.value(0));
            painter.setFont(m_font);
            continue;
        }
        // With no laid-out lines, the raw text fits on one line.
        if (cell.lines.isEmpty()) {
            place(inner, row.texts.at(qsizetype(c)), align, false);
            continue;
        }
        double ly = inner.top() + (inner.height() - cell.lines.size() * m_lineH) / 2;
        for (const QString& line : cell.lines) {
            place(QRectF(inner.left(), ly, inner.width(), m_lineH), line, align, false);
            ly += m_lineH;
        }
    }
    flush(painter);
    painter.drawLine(QLineF(0, y + row.height, x, y + row.height));
}

int BarePrint::paint(QPainter& painter, const std::function<void()>& newPage, int maxPages,
                     const std::function<void(const QString&)>& text)
{
    // The widths depend on every row read, so they are fixed only now.
    setWidths();
    // Buffered writes are flushed before rewinding, so recall sees every kept row from the start.
    std::fflush(m_scratch);
    std::rewind(m_scratch);
    // The optional callback receives the title, the captions and each row as tab-separated text,
    // the same text that is drawn.
    if (text) {
        text(m_title);
        QStringList captions;
        for (const Cell& c : m_captions)
            captions << c.lines.join(QString());
        text(captions.join(QLatin1Char('\t')));
    }
    painter.save();
    const double pen = std::max(1.0, m_device->logicalDpiY() / 144.0);
    painter.setPen(QPen(Qt::black, pen));
    // Rows must end above the foot band that holds the page number.
    const double bottom = m_page.height() - m_footH;
    int pages = 0;
    double tableTop = 0, y = 0;
    int onPage = 0;
    // A page's table closed with its column lines, and its number.
    const auto endPage = [&](bool table) {
        if (table) {
            double x = 0;
            painter.drawLine(QLineF(x, tableTop, x, y));
            for (const double w : m_widths) {
                x += w;
                painter.drawLine(QLineF(x, tableTop, x, y));
            }
        }
        painter.setFont(m_font);
        painter.drawText(QRectF(0, m_page.height() - m_lineH, m_page.width(), m_lineH),
                         int(Qt::AlignRight | Qt::AlignVCenter), QString::number(++pages));
    };
    painter.setFont(m_titleFont);
    painter.drawText(QRectF(0, 0, m_page.width(), m_titleH), int(Qt::AlignCenter), m_title);
    tableTop = m_titleH;
    painter.setFont(m_bold);
    y = paintCaptions(painter, tableTop);
    painter.setFont(m_font);
    QStringList texts, line;
    for (int r = 0; r < m_rows; ++r) {
        if (!recall(texts)) {
            m_error = QStringLiteral("scratch file unreadable");
            break;
        }
        Row row = measure(std::move(texts));
        // A row that would reach the foot starts a new page, unless it is the first row on its
        // page, which is drawn anyway.
        if (y + row.height > bottom && onPage > 0) {
            endPage(true);
            // Once maxPages is reached, the page just closed is the last one and the remaining
            // rows are not drawn.
            if (maxPages >= 0 && pages >= maxPages)
                break;
            newPage();
            tableTop = 0;
            painter.setFont(m_bold);
            y = paintCaptions(painter, tableTop);
            painter.setFont(m_font);
            onPage = 0;
        }
        paintRow(painter, row, y);
        y += row.height;
        ++onPage;
        if (text) {
            line.clear();
            for (size_t c = 0; c < m_columns.size(); ++c) {
                const Cell& cell = row.cells[c];
                line << (cell.lines.isEmpty() ? row.texts.at(qsizetype(c)) : cell.lines.join(QString()));
            }
            text(line.join(QLatin1Char('\t')));
        }
    }
    // If the page limit stopped the loop, the last page has already been closed.
    if (maxPages < 0 || pages < maxPages) {
        endPage(true);
        // A last row reaching into the foot leaves the end of the report to a
        // page of its own.
        if (y > bottom && onPage > 0 && (maxPages < 0 || pages < maxPages)) {
            newPage();
            endPage(false);
        }
    }
    painter.restore();
    return pages;
}
