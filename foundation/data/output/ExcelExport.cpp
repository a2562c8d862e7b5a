#include "ExcelExport.h"

#include "Clock.h"
#include "Launcher.h"
#include "MsgBox.h"
#include "Numbers.h"
#include "OutputText.h"
#include "RowReader.h"
#include "WorkbookFault.h"
#include "sqlHelper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QUrl>
#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include <xlsxwriter.h>

namespace
{

// A cell is a spreadsheet number only where the number holds the figure the
// window shows exactly: at most 15 significant digits (all a double holds),
// at most 11 integer digits (more is a code or a barcode, never an amount),
// no leading zero ("007", but not "0.5") and at most 30 decimals. The number
// is shown with as many decimals as the window's text has ("3.0", "12.50").
// Every other value is a text, written as the window shows it, and so is
// every figure of its column: a column is numbers or texts throughout, so
// that a spreadsheet's sum never leaves a cell of it out unseen.
constexpr int kMaxDecimals = 30;
constexpr int kMaxWholeDigits = 11;
constexpr qint64 kLargestWhole = 99999999999;

inline char32_t CodeOf(QChar c)
{
    return c.unicode();
}
inline char32_t CodeOf(char c)
{
    return static_cast<unsigned char>(c);
}

// Whether the characters p[0..n) (UTF-16 or UTF-8: only ASCII characters
// count) are a number a cell holds as written: an optional '-', digits with
// at most one point, within the bounds above. A single line break at the
// very end is let pass ("12\n" is 12); n is then one shorter.
template <class Char> bool NumericShape(const Char* p, qsizetype& n, int& decimals)
{
    if (n > 0 && CodeOf(p[n - 1]) == '\n')
        --n;
    const auto digit = [p](qsizetype i) { return CodeOf(p[i]) >= '0' && CodeOf(p[i]) <= '9'; };
    qsizetype i = 0;
    if (i < n && CodeOf(p[i]) == '-')
        ++i;
    const qsizetype intStart = i;
    if (i >= n || !digit(i))
        return false;
    if (CodeOf(p[i]) == '0') {
        ++i;
    } else {
        while (i < n && digit(i))
            ++i;
        if (i - intStart > kMaxWholeDigits)
            return false;
    }
    const qsizetype intEnd = i;
    qsizetype fracStart = i;
    if (i < n) {
        if (CodeOf(p[i]) != '.')
            return false;
        fracStart = ++i;
        while (i < n && digit(i))
            ++i;
        if (i == fracStart || i - fracStart > kMaxDecimals || i != n)
            return false;
    }
    decimals = int(i - fracStart);
    // The zeros before the first significant digit hold no digit of the value.
    qsizetype significant = (intEnd - intStart) + decimals;
    for (qsizetype k = intStart; significant > 1 && k < n; ++k) {
        if (k == intEnd)
            continue; // the point
        if (CodeOf(p[k]) != '0')
            break;
        --significant;
    }
    return significant <= kExactDigits;
}

// A text that is a number cell: its value, read to the nearest double, and
// its decimals.
bool ReadNumericText(std::string_view text, double& number, int& decimals)
{
    qsizetype n = qsizetype(text.size());
    if (!NumericShape(text.data(), n, decimals))
        return false;
    const char* const end = text.data() + n;
    const std::from_chars_result read = std::from_chars(text.data(), end, number);
    return read.ec == std::errc() && read.ptr == end;
}

// The decimals of a stored double that is a number cell, from the digits
// the window shows of it (its shortest form); -1 for one that is not.
int RealDecimals(double value)
{
    if (!std::isfinite(value))
        return -1;
    if (value == 0)
        return 0;
    char text[32];
    const std::to_chars_result written =
        std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::scientific);
    // "d.ddde+XX": the digits, then the power of ten of the first.
    const char* const e = static_cast<const char*>(std::memchr(text, 'e', size_t(written.ptr - text)));
    if (!e)
        return -1;
    const int digits = e - text > 1 ? int(e - text) - 1 : 1;
    int exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), written.ptr, exponent);
    const int whole = exponent >= 0 ? exponent + 1 : 0;
    const int decimals = std::max(0, digits - 1 - exponent);
    if (digits > kExactDigits || whole > kMaxWholeDigits || decimals > kMaxDecimals)
        return -1;
    return decimals;
}

// Whether the bytes are UTF-8 that comes back unchanged through the text's
// UTF-16 form (as the Qt values are made): well formed, and none of the two
// characters SQLite reads as U+FFFD (U+FFFE, U+FFFF).
bool KeepsItsUtf8(std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        // ASCII eight bytes at a time.
        if (n - i >= 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, p + i, 8);
            if ((word & 0x8080808080808080u) == 0) {
                i += 8;
                continue;
            }
        }
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t more = 0;
        char32_t code = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
            code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        if (n - i <= more)
            return false;
        for (size_t k = 1; k <= more; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (p[i + k] & 0x3F);
        }
        const char32_t least = more == 1 ? 0x80 : more == 2 ? 0x800 : 0x10000;
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE ||
            code == 0xFFFF)
            return false;
        i += more + 1;
    }
    return true;
}

// Whether a field holds identifiers: codes (goods, units, locations,
// partners; a barcode too), bill and lot numbers, a partner's tax, account,
// telephone and fax numbers. Written in digits or not, an identifier is a
// text, never a figure to sum.
bool HoldsIdentifiers(const QString& field)
{
    static const QStringList numbers = {QStringLiteral("taxNumber"), QStringLiteral("bankAccount"),
                                        QStringLiteral("tel"), QStringLiteral("fax")};
    return field.endsWith(QLatin1String("code"), Qt::CaseInsensitive) ||
           field.endsWith(QLatin1String("No")) || numbers.contains(field, Qt::CaseInsensitive);
}

// The rows of an export between its two passes: the first reads them from
// their source, judges every value and keeps it here; once every column's
// kind is known, the second writes each cell once from here. Kept in memory
// up to kInMemory bytes, in a temporary file beyond that, so a whole report
// never sits in memory. A spool that holds the first rows of an export in
// one pass keeps them in memory and tells when they reach kInMemory bytes.
class RowSpool
{
  public:
    // What a kept value is.
    enum Tag : std::uint8_t {
        kRowEnd,
        kBlank,
        kInteger,    // qint64
        kReal,       // double, decimals (-1: no number cell)
        kText,       // length, the UTF-8 bytes and a 0 byte
        kNumberText, // double, decimals, then as kText
    };

    // Held rows have their memory at once (only what they fill is used), so
    // that it is never copied while they grow.
    explicit RowSpool(bool holdInMemory = false) : m_hold(holdInMemory)
    {
        m_buffer.reserve(holdInMemory ? kInMemory + kChunk : kChunk);
    }
    ~RowSpool()
    {
        if (m_file)
            std::fclose(m_file);
    }
    RowSpool(const RowSpool&) = delete;
    RowSpool& operator=(const RowSpool&) = delete;

    // ---- the first pass
    void blank() { put(kBlank); }
    void rowEnd() { put(kRowEnd); }
    void integer(qint64 value)
    {
        put(kInteger);
        putRaw(value);
    }
    void real(double value, int decimals)
    {
        put(kReal);
        putRaw(value);
        put(std::uint8_t(std::int8_t(decimals)));
    }
    void text(std::string_view utf8)
    {
        put(kText);
        putBytes(utf8);
    }
    void numberText(std::string_view utf8, double value, int decimals)
    {
        put(kNumberText);
        putRaw(value);
        put(std::uint8_t(decimals));
        putBytes(utf8);
    }
    // Ends the first pass; false when the temporary file failed.
    bool startReading()
    {
        if (m_file) {
            if (!flush() || std::fflush(m_file) != 0 || std::fseek(m_file, 0, SEEK_SET) != 0)
                return false;
            m_buffer.clear();
        }
        m_at = 0;
        return !m_failed;
    }

    // ---- the second pass: the next value (false after the last)
    struct Value {
        Tag tag = kRowEnd;
        qint64 integer = 0;
        double number = 0;
        int decimals = -1;
        std::string_view text; // followed by a 0 byte
    };
    bool next(Value& v)
    {
        if (!ensure(1))
            return false;
        v.tag = Tag(m_buffer[m_at++]);
        switch (v.tag) {
        case kRowEnd:
        case kBlank:
            return true;
        case kInteger:
            return getRaw(v.integer);
        case kReal:
            return getRaw(v.number) && getDecimals(v.decimals);
        case kNumberText:
            if (!getRaw(v.number) || !getDecimals(v.decimals))
                return false;
            return getBytes(v.text);
        case kText:
            return getBytes(v.text);
        }
        return false;
    }
    bool failed() const { return m_failed; }
    // A spool that holds its rows in memory: whether they reach kInMemory.
    bool full() const { return m_buffer.size() >= kInMemory; }
    // Lets the memory go once the rows are read.
    void release()
    {
        std::string().swap(m_buffer);
        m_at = 0;
    }

  private:
    static constexpr size_t kChunk = size_t(1) << 20;
    static constexpr size_t kInMemory = size_t(4) << 20;

    void put(std::uint8_t byte)
    {
        m_buffer.push_back(char(byte));
        spill();
    }
    template <class T> void putRaw(const T& value)
    {
        char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        m_buffer.append(bytes, sizeof(T));
        spill();
    }
    void putBytes(std::string_view utf8)
    {
        putRaw(std::uint32_t(utf8.size()));
        m_buffer.append(utf8.data(), utf8.size());
        m_buffer.push_back('\0');
        spill();
    }
    // Past kInMemory the rows go to the temporary file, a chunk at a time.
    void spill()
    {
        if (m_hold || m_buffer.size() < (m_file ? kChunk : kInMemory))
            return;
        if (!m_file) {
            m_file = std::tmpfile();
            if (!m_file) {
                m_failed = true;
                m_buffer.clear();
                return;
            }
        }
        flush();
    }
    bool flush()
    {
        if (!m_buffer.empty() && std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file) != m_buffer.size())
            m_failed = true;
        m_buffer.clear();
        return !m_failed;
    }

    // Whether n more bytes are at hand, read from the file as needed.
    bool ensure(size_t n)
    {
        if (m_buffer.size() - m_at >= n)
            return true;
        if (!m_file)
            return false;
        m_buffer.erase(0, m_at);
        m_at = 0;
        while (m_buffer.size() < n) {
            const size_t had = m_buffer.size();
            m_buffer.resize(had + std::max(kChunk, n - had));
            const size_t read = std::fread(m_buffer.data() + had, 1, m_buffer.size() - had, m_file);
            m_buffer.resize(had + read);
            if (read == 0)
                return false;
        }
        return true;
    }
    template <class T> bool getRaw(T& value)
    {
        if (!ensure(sizeof(T)))
            return false;
        std::memcpy(&value, m_buffer.data() + m_at, sizeof(T));
        m_at += sizeof(T);
        return true;
    }
    bool getDecimals(int& decimals)
    {
        std::uint8_t byte = 0;
        if (!getRaw(byte))
            return false;
        decimals = std::int8_t(byte);
        return true;
    }
    bool getBytes(std::string_view& text)
    {
        std::uint32_t size = 0;
        if (!getRaw(size) || !ensure(size_t(size) + 1))
            return false;
        text = std::string_view(m_buffer.data() + m_at, size);
        m_at += size_t(size) + 1;
        return true;
    }

    std::string m_buffer;
    size_t m_at = 0; // reading: the next byte of m_buffer
    std::FILE* m_file = nullptr;
    bool m_failed = false;
    bool m_hold = false; // never to the temporary file
};

// A name in the export folder no earlier export has taken, so two exports in
// the same second keep both workbooks.
QString FreeExportName(const QString& folder)
{
    const QString stamp = Clock::Now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString path = folder + stamp + QStringLiteral(".xlsx");
    for (int n = 2; QFile::exists(path); ++n)
        path = folder + stamp + QStringLiteral("_%1.xlsx").arg(n);
    return path;
}

ExportProgress& ExportProgressReceiver()
{
    static ExportProgress receiver;
    return receiver;
}

void ShowExportError(const QString& description, const QString& details = {})
{
    MsgBox::ShowWithDetails(QStringLiteral("导出失败: ") + description, details, MsgIcon::Critical,
                            QStringLiteral("Error"));
}

// The cell formats of one workbook. Every cell of the sheet is in font size
// 10: the workbook's own default format (the style of every cell, written
// or empty, that names no other) is given that size, so texts and blanks
// need no format of their own and the sheet sets none on its columns. A
// number has a display format per number of decimals, made as first needed.
class CellFormats
{
  public:
    explicit CellFormats(lxw_workbook* book) : m_book(book), m_default(STAILQ_FIRST(book->formats))
    {
        if (m_default)
            format_set_font_size(m_default, 10);
    }
    // The default format: null when the workbook has none.
    lxw_format* text() const { return m_default; }
    lxw_format* number(int decimals)
    {
        lxw_format*& format = m_formats[size_t(decimals)];
        if (!format) {
            format = workbook_add_format(m_book);
            if (format) {
                format_set_font_size(format, 10);
                const QByteArray pattern = decimals > 0 ? "0." + QByteArray(decimals, '0') : QByteArray("0");
                format_set_num_format(format, pattern.constData());
            }
        }
        return format;
    }

  private:
    lxw_workbook* m_book;
    lxw_format* m_default;
    std::array<lxw_format*, kMaxDecimals + 1> m_formats{}; // by decimals
};

// How far the rows have come: told at the start, every kExportProgressRows
// rows taken (read; in one pass also written) and, to keep the display
// going, every kExportProgressRows rows written from the spool (the count
// then stays at the rows taken); done is told by the caller. Rows read
// again from the first after a broken pass count anew, and the count told
// stays at the most told before until they pass it.
class Progress
{
  public:
    Progress() : m_receiver(ExportProgressReceiver()) { tell(); }
    void taken()
    {
        if (++m_rows % kExportProgressRows == 0)
            tell();
    }
    void written(qint64 row)
    {
        if (row % kExportProgressRows == 0)
            tell();
    }
    void readAgain()
    {
        m_before = std::max(m_before, m_rows);
        m_rows = 0;
    }
    qint64 rows() const { return m_rows; }

  private:
    void tell() const
    {
        if (m_receiver)
            m_receiver(std::max(m_rows, m_before), false);
    }
    const ExportProgress& m_receiver;
    qint64 m_rows = 0;
    qint64 m_before = 0; // the rows of a broken pass
};

// A workbook written in libxlsxwriter's constant-memory mode, row by row:
// each row goes to the file as soon as the next begins, so a whole report
// never sits in memory (the texts are stored inline). The title in A1, the
// headings in row 2, then each row's values from row 3, every cell once in
// its column's kind, each value as the first pass judged it (the tags of
// RowSpool). The error of the first step that failed is kept. A workbook
// not closed is let go unwritten: nothing is made at path.
class SheetWriter
{
  public:
    SheetWriter(const QString& path, const QString& title, const QStringList& headings,
                std::vector<bool> textColumns)
        : m_text(std::move(textColumns))
    {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        m_book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
        if (!m_book) {
            m_error = LXW_ERROR_MEMORY_MALLOC_FAILED;
            return;
        }
        m_sheet = workbook_add_worksheet(m_book, nullptr);
        m_formats = std::make_unique<CellFormats>(m_book);
        m_default = m_formats->text();
        if (!m_sheet || !m_default) {
            m_error = LXW_ERROR_MEMORY_MALLOC_FAILED;
            return;
        }
        fail(worksheet_write_string(m_sheet, 0, 0, title.toUtf8().constData(), m_default));
        for (int c = 0; !m_error && c < headings.size(); ++c) {
            const QByteArray heading = headings.at(c).toUtf8();
            fail(heading.isEmpty()
                     ? worksheet_write_blank(m_sheet, 1, lxw_col_t(c), m_default)
                     : worksheet_write_string(m_sheet, 1, lxw_col_t(c), heading.constData(), m_default));
        }
    }
    ~SheetWriter()
    {
        if (!m_book)
            return;
        // In constant-memory mode the sheet's rows wait in a temporary file
        // of its own, which only closing the workbook closes.
        if (m_sheet && m_sheet->optimize_tmpfile) {
            std::fclose(m_sheet->optimize_tmpfile);
            m_sheet->optimize_tmpfile = nullptr;
        }
        lxw_workbook_free(m_book);
    }
    SheetWriter(const SheetWriter&) = delete;
    SheetWriter& operator=(const SheetWriter&) = delete;

    lxw_error error() const { return m_error; }
    void fail(lxw_error error)
    {
        if (!m_error)
            m_error = error;
    }

    void blank() { put(worksheet_write_blank(m_sheet, m_row, m_col, m_default)); }
    void integer(qint64 value)
    {
        if (asText()) {
            char digits[24];
            *std::to_chars(digits, digits + sizeof digits - 1, value).ptr = '\0';
            put(worksheet_write_string(m_sheet, m_row, m_col, digits, m_default));
        } else {
            put(worksheet_write_number(m_sheet, m_row, m_col, double(value), m_formats->number(0)));
        }
    }
    // decimals: -1 for a value that is no number cell (written as its text).
    void real(double value, int decimals)
    {
        if (asText() || decimals < 0) {
            const QByteArray shown = DecimalText(value).toUtf8();
            put(worksheet_write_string(m_sheet, m_row, m_col, shown.constData(), m_default));
        } else {
            // No "-0": the window shows 0.
            put(worksheet_write_number(m_sheet, m_row, m_col, value + 0.0, m_formats->number(decimals)));
        }
    }
    // utf8 is followed by a 0 byte.
    void text(std::string_view utf8)
    {
        put(worksheet_write_string(m_sheet, m_row, m_col, utf8.data(), m_default));
    }
    void numberText(std::string_view utf8, double value, int decimals)
    {
        if (asText())
            text(utf8);
        else
            put(worksheet_write_number(m_sheet, m_row, m_col, value + 0.0, m_formats->number(decimals)));
    }
    void rowEnd()
    {
        ++m_row;
        m_col = 0;
    }
    // The rows written.
    qint64 rows() const { return qint64(m_row) - 2; }

    // Writes the file; the first error, the workbook's own included.
    lxw_error close()
    {
        if (!m_book)
            return m_error;
        // Closing frees the workbook whatever happened; it writes the file.
        const lxw_error closeError = workbook_close(m_book);
        m_book = nullptr;
        return m_error ? m_error : closeError;
    }

  private:
    bool asText() const { return m_col < m_text.size() && m_text[m_col]; }
    void put(lxw_error error)
    {
        if (error && !m_error)
            m_error = error;
        ++m_col;
    }

    std::vector<bool> m_text; // by column: a text column
    lxw_workbook* m_book = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    std::unique_ptr<CellFormats> m_formats;
    lxw_format* m_default = nullptr;
    lxw_error m_error = LXW_NO_ERROR;
    lxw_row_t m_row = 2;
    lxw_col_t m_col = 0;
};

// The columns that are texts whatever they hold: the fields of identifiers.
std::vector<bool> IdentifierColumns(const QStringList& fields)
{
    std::vector<bool> text;
    for (const QString& field : fields)
        text.push_back(HoldsIdentifiers(field));
    return text;
}

// Judges the values of the rows of a source and gives each to out (the
// spool of the first pass, or the sheet in one pass) as a blank, a number
// cell or a text, with the kind of every column found on the way (a column
// is a text column once one of its values is no number cell; blanks count
// for neither). With the kinds fixed (one pass: the columns not yet texts
// are taken as numbers), a value that would make a column of numbers texts
// breaks them: broken() tells, and the row's cells are of no use.
template <class Out> class RowTaker
{
  public:
    RowTaker(Out& out, std::vector<bool> textColumns, bool fixed = false)
        : m_out(out), m_text(std::move(textColumns)), m_fixed(fixed)
    {
    }

    const std::vector<bool>& textColumns() const { return m_text; }
    bool broken() const { return m_broken; }

    void take(const QStringList& row)
    {
        for (int c = 0; c < row.size(); ++c) {
            const QString& text = row.at(c);
            if (text.isEmpty()) {
                m_out.blank();
                continue;
            }
            // The UTF-8 bytes, followed by a 0 byte.
            const qsizetype need = m_encoder.requiredSpace(text.size()) + 1;
            if (m_utf8.size() < need)
                m_utf8.resize(need);
            char* const end = m_encoder.appendToBuffer(m_utf8.data(), text);
            *end = '\0';
            takeText(c, std::string_view(m_utf8.constData(), size_t(end - m_utf8.constData())));
        }
        m_out.rowEnd();
    }

    void take(const RowReader& reader)
    {
        const int columns = reader.fieldCount();
        for (int c = 0; c < columns; ++c) {
            const StoredValue v = reader.stored(c);
            switch (v.type) {
            case StoredValue::Type::Null:
                m_out.blank();
                break;
            case StoredValue::Type::Integer:
                if (v.integer < -kLargestWhole || v.integer > kLargestWhole)
                    markText(c);
                m_out.integer(v.integer);
                break;
            case StoredValue::Type::Real: {
                const int decimals = isText(c) ? -1 : RealDecimals(v.real);
                if (decimals < 0)
                    markText(c);
                m_out.real(v.real, decimals);
                break;
            }
            case StoredValue::Type::Text:
                if (v.bytes.empty())
                    m_out.blank();
                else if (KeepsItsUtf8(v.bytes))
                    takeText(c, v.bytes);
                else
                    takeQtText(c, reader.value(c));
                break;
            case StoredValue::Type::Blob:
                takeQtText(c, reader.value(c));
                break;
            }
        }
        m_out.rowEnd();
    }

  private:
    bool isText(int c) const { return size_t(c) < m_text.size() && m_text[size_t(c)]; }
    void markText(int c)
    {
        if (isText(c))
            return;
        if (m_fixed) {
            m_broken = true;
            return;
        }
        if (m_text.size() <= size_t(c))
            m_text.resize(size_t(c) + 1);
        m_text[size_t(c)] = true;
    }

    // utf8 is followed by a 0 byte.
    void takeText(int c, std::string_view utf8)
    {
        if (!isText(c)) {
            double number = 0;
            int decimals = 0;
            if (ReadNumericText(utf8, number, decimals)) {
                m_out.numberText(utf8, number, decimals);
                return;
            }
            markText(c);
        }
        m_out.text(utf8);
    }
    // A value whose bytes are not kept as they are: its text as the program
    // shows it.
    void takeQtText(int c, const QVariant& value)
    {
        const QByteArray utf8 = ValueText(value).toUtf8();
        if (utf8.isEmpty())
            m_out.blank();
        else
            takeText(c, std::string_view(utf8.constData(), size_t(utf8.size())));
    }

    Out& m_out;
    std::vector<bool> m_text; // by column
    bool m_fixed;
    bool m_broken = false;
    QStringEncoder m_encoder{QStringEncoder::Utf8};
    QByteArray m_utf8;
};

// The rows of an export's source, read one at a time. Each may throw
// DbError.
class RowSource
{
  public:
    virtual ~RowSource() = default;
    virtual QStringList fields() const = 0;
    // Moves to the next row (the first on the first call); false after the
    // last.
    virtual bool next() = 0;
    // The current row's values to a taker.
    virtual void take(RowTaker<RowSpool>& taker) = 0;
    virtual void take(RowTaker<SheetWriter>& taker) = 0;
    // Whether the rows can be read again, from the first (readAgain).
    virtual bool canReadAgain() const { return false; }
    virtual void readAgain() {}
};

// Rows as texts.
class TextRows final : public RowSource
{
  public:
    // Rows read once.
    TextRows(const ExportRows& rows, QStringList fields) : m_rows(&rows), m_fields(std::move(fields)) {}
    // Rows made anew from the first by open, as often as asked.
    TextRows(std::function<ExportRows()> open, QStringList fields)
        : m_open(std::move(open)), m_own(m_open()), m_rows(&m_own), m_fields(std::move(fields))
    {
    }

    QStringList fields() const override { return m_fields; }
    bool next() override { return (*m_rows)(m_row); }
    void take(RowTaker<RowSpool>& taker) override { taker.take(m_row); }
    void take(RowTaker<SheetWriter>& taker) override { taker.take(m_row); }
    bool canReadAgain() const override { return bool(m_open); }
    void readAgain() override { m_own = m_open(); }

  private:
    std::function<ExportRows()> m_open;
    ExportRows m_own;
    const ExportRows* m_rows;
    QStringList m_fields;
    QStringList m_row;
};

// The rows of a query, as stored.
class StoredRows final : public RowSource
{
  public:
    // A reader read once, from its next row on.
    explicit StoredRows(RowReader& reader) : m_reader(&reader) {}
    // Readers opened by open, anew for each reading.
    explicit StoredRows(const OpenExportRows& open) : m_open(open), m_own(open()), m_reader(m_own.get()) {}

    QStringList fields() const override { return m_reader->fields(); }
    bool next() override { return m_reader->next(); }
    void take(RowTaker<RowSpool>& taker) override { taker.take(*m_reader); }
    void take(RowTaker<SheetWriter>& taker) override { taker.take(*m_reader); }
    bool canReadAgain() const override { return bool(m_open); }
    void readAgain() override
    {
        // The reader read before gives its statement back first, so that
        // the new one steps it again.
        m_reader = nullptr;
        m_own.reset();
        m_own = m_open();
        m_reader = m_own.get();
    }

  private:
    OpenExportRows m_open;
    std::unique_ptr<RowReader> m_own;
    RowReader* m_reader;
};

// Writes the rows kept in the spool: the error of the first step that failed.
lxw_error WriteSpool(SheetWriter& sheet, RowSpool& spool, Progress* progress)
{
    if (!sheet.error() && !spool.startReading())
        sheet.fail(LXW_ERROR_CREATING_TMPFILE);
    RowSpool::Value v;
    while (!sheet.error() && spool.next(v)) {
        switch (v.tag) {
        case RowSpool::kRowEnd:
            sheet.rowEnd();
            if (progress)
                progress->written(sheet.rows());
            break;
        case RowSpool::kBlank:
            sheet.blank();
            break;
        case RowSpool::kInteger:
            sheet.integer(v.integer);
            break;
        case RowSpool::kReal:
            sheet.real(v.number, v.decimals);
            break;
        case RowSpool::kNumberText:
            sheet.numberText(v.text, v.number, v.decimals);
            break;
        case RowSpool::kText:
            sheet.text(v.text);
            break;
        }
    }
    if (spool.failed())
        sheet.fail(LXW_ERROR_CREATING_TMPFILE);
    return sheet.error();
}

// What failed, in the clerk's words (WorkbookFault.h); empty when written.
// Taken right after the failure, while errno still tells its cause.
QString ErrorText(lxw_error error, const QString& path)
{
    const int lastErrno = errno;
    return error ? WorkbookFaultSentence(error, lastErrno, QFileInfo(path).absolutePath()) : QString();
}

// The export of a source: its rows read and judged, then written at a path,
// each cell once in its column's kind.
//
// The rows read first are kept in memory; a source that ends there is
// written from them. A source that can be read again and goes on past the
// memory kept for it is written in one pass: each column's kind is taken
// from the rows kept (a column of numbers and blanks so far is numbers),
// the rows kept are written, then each further row as it is read. A value
// that breaks its column's kind (a text in a column taken as numbers) ends
// that pass, its workbook let go unwritten, and the rows are read again
// from the first in two passes: all of them kept (in a temporary file past
// the memory) while the kinds are found, then written. A source that
// cannot be read again goes so from the start. Either way the workbook is
// the same.
class RowsExport
{
  public:
    // Reads the first rows: all of them, or those the memory keeps when the
    // source can be read again. Throws DbError when the source cannot be
    // read; no file is made then.
    RowsExport(RowSource& source, Progress* progress)
        : m_source(source), m_progress(progress), m_spool(source.canReadAgain()),
          m_taker(m_spool, IdentifierColumns(source.fields()))
    {
        const bool onePass = source.canReadAgain();
        while (!(onePass && m_spool.full())) {
            if (!source.next()) {
                m_more = false;
                break;
            }
            source.take(m_taker);
            taken();
        }
    }
    // The rows read.
    qint64 rows() const { return m_rows; }

    // Writes the workbook at path, reading the rest of the rows. What failed
    // (empty when written); the file may then be incomplete. Throws DbError
    // when the rows cannot be read (again); no file is made then.
    QString write(const QString& path, const QString& title, const QStringList& headings)
    {
        if (!m_more) {
            SheetWriter sheet(path, title, headings, m_taker.textColumns());
            WriteSpool(sheet, m_spool, m_progress);
            return ErrorText(sheet.close(), path);
        }
        {
            SheetWriter sheet(path, title, headings, m_taker.textColumns());
            WriteSpool(sheet, m_spool, m_progress);
            m_spool.release();
            RowTaker<SheetWriter> taker(sheet, m_taker.textColumns(), true);
            while (!sheet.error() && m_source.next()) {
                m_source.take(taker);
                if (taker.broken())
                    break;
                taken();
            }
            if (!taker.broken())
                return ErrorText(sheet.close(), path);
        }
        // Both passes over the rows read again; the workbook above was let go.
        m_rows = 0;
        if (m_progress)
            m_progress->readAgain();
        m_source.readAgain();
        RowSpool spool;
        RowTaker<RowSpool> kinds(spool, IdentifierColumns(m_source.fields()));
        while (m_source.next()) {
            m_source.take(kinds);
            taken();
        }
        SheetWriter sheet(path, title, headings, kinds.textColumns());
        WriteSpool(sheet, spool, m_progress);
        return ErrorText(sheet.close(), path);
    }

  private:
    void taken()
    {
        ++m_rows;
        if (m_progress)
            m_progress->taken();
    }

    RowSource& m_source;
    Progress* m_progress;
    RowSpool m_spool;
    RowTaker<RowSpool> m_taker;
    qint64 m_rows = 0;
    bool m_more = true; // rows past those kept
};

// WriteExcelWorkbook for any source: a row that cannot be read (a query
// failing half-way) fails the export with the database's message.
QString WriteRows(const QString& path, const std::function<std::unique_ptr<RowSource>()>& source,
                  const QString& title, const QStringList& headings)
{
    try {
        const std::unique_ptr<RowSource> rows = source();
        RowsExport exported(*rows, nullptr);
        return exported.write(path, title, headings);
    } catch (const DbError& e) {
        return e.message();
    }
}

void SayNothingToExport()
{
    MsgBox::Show(QStringLiteral("无记录导出!"), MsgIcon::Exclamation, QStringLiteral("System"));
}

// Reads the rows, writes them into a new workbook, then says so and opens it.
// Without a row it says "无记录导出!" and makes no file.
void ExportRowsToExcel(const std::function<std::unique_ptr<RowSource>()>& source, const QString& title,
                       const QString& headers)
{
    const QStringList headings = headers.isEmpty() ? QStringList() : headers.split(QLatin1Char(','));
    const QString folder = GetAppPath() + QStringLiteral("qvPrint/generateXls/");
    const ExportProgress& receiver = ExportProgressReceiver();
    Progress progress;
    const auto done = [&] {
        if (receiver)
            receiver(progress.rows(), true);
    };
    const auto readFailed = [&](const QString& path, const DbError& e) {
        done();
        ShowExportError(QDir::toNativeSeparators(path) + QStringLiteral("\n") + e.message(), e.details());
    };
    std::unique_ptr<RowSource> rows;
    std::unique_ptr<RowsExport> exported;
    try {
        rows = source();
        exported = std::make_unique<RowsExport>(*rows, &progress);
    } catch (const DbError& e) {
        readFailed(FreeExportName(folder), e);
        return;
    }
    if (exported->rows() == 0) {
        done();
        SayNothingToExport();
        return;
    }
    if (!QDir().mkpath(folder)) {
        done();
        ShowExportError(QStringLiteral("无法创建文件夹 ") + QDir::toNativeSeparators(folder));
        return;
    }
    const QString path = FreeExportName(folder);
    QString error;
    try {
        error = exported->write(path, title, headings);
    } catch (const DbError& e) {
        exported.reset();
        rows.reset();
        readFailed(path, e);
        return;
    }
    exported.reset();
    rows.reset();
    done();
    if (!error.isEmpty()) {
        QFile::remove(path);
        ShowExportError(QDir::toNativeSeparators(path) + QStringLiteral("\n") + error);
        return;
    }

    // The desktop's opener starts detached (or is refused at once), so one
    // message says both that the export is done and, when nothing could open
    // the workbook, where it is.
    if (Launcher::OpenUrl(QUrl::fromLocalFile(path)))
        MsgBox::Info(QStringLiteral("导出完成！"), QStringLiteral("System"));
    else
        MsgBox::Info(QStringLiteral("导出完成！\n无法打开导出的文件,文件已保存为: ") +
                         QDir::toNativeSeparators(path),
                     QStringLiteral("System"));
}

} // namespace

void SetExportProgress(ExportProgress progress)
{
    ExportProgressReceiver() = std::move(progress);
}

ExportData RecordSetToArray(RecordSet& rs)
{
    ExportData result;
    if (rs.eof())
        return result;
    result.fields = rs.fields();
    rs.MoveFirst();
    while (!rs.eof()) {
        QStringList row;
        row.reserve(rs.fieldCount());
        for (int j = 0; j < rs.fieldCount(); ++j)
            row.append(ValueText(rs.Fields(j)));
        result.data.append(row);
        rs.MoveNext();
    }
    result.hasData = true;
    result.rowCount = int(result.data.size());
    return result;
}

ExportData RecordSetToArray(const RecordSetPtr& rs)
{
    if (!rs)
        return {};
    return RecordSetToArray(*rs);
}

QString WriteExcelWorkbook(const QString& path, const ExportRows& rows, const QString& title,
                           const QStringList& headings)
{
    return WriteRows(
        path, [&rows] { return std::make_unique<TextRows>(rows, QStringList()); }, title, headings);
}

QString WriteExcelWorkbook(const QString& path, RowReader& rows, const QString& title,
                           const QStringList& headings)
{
    return WriteRows(
        path, [&rows] { return std::make_unique<StoredRows>(rows); }, title, headings);
}

QString WriteExcelWorkbook(const QString& path, const OpenExportRows& open, const QString& title,
                           const QStringList& headings)
{
    return WriteRows(
        path, [&open] { return std::make_unique<StoredRows>(open); }, title, headings);
}

ExportRows ExportRowsOf(const ExportData& exportData)
{
    return [&exportData, next = qsizetype(0)](QStringList& row) mutable {
        if (next >= exportData.data.size())
            return false;
        row = exportData.data.at(next++);
        return true;
    };
}

ExportRows ExportRowsOf(RowReader& reader)
{
    return [&reader](QStringList& row) {
        if (!reader.next())
            return false;
        row.clear();
        row.reserve(reader.fieldCount());
        for (int c = 0; c < reader.fieldCount(); ++c)
            row.append(reader.text(c));
        return true;
    };
}

void ExportToExcel(const ExportData& exportData, const QString& title, const QString& headers)
{
    if (!exportData.hasData) {
        SayNothingToExport();
        return;
    }
    ExportRowsToExcel(
        [&exportData] {
            return std::make_unique<TextRows>([&exportData] { return ExportRowsOf(exportData); },
                                              exportData.fields);
        },
        title, headers);
}

void ExportToExcel(const ExportRows& rows, const QString& title, const QString& headers)
{
    ExportRowsToExcel([&rows] { return std::make_unique<TextRows>(rows, QStringList()); }, title, headers);
}

void ExportToExcel(RowReader& rows, const QString& title, const QString& headers)
{
    ExportRowsToExcel([&rows] { return std::make_unique<StoredRows>(rows); }, title, headers);
}

void ExportToExcel(const OpenExportRows& open, const QString& title, const QString& headers)
{
    ExportRowsToExcel([&open] { return std::make_unique<StoredRows>(open); }, title, headers);
}
