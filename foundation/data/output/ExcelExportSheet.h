#pragma once

#include "ExcelExportCells.h"
#include "OutputText.h"
#include "WorkbookFault.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <QFileInfo>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>
#include <xlsxwriter.h>

namespace ExcelCells
{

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

// A workbook written in libxlsxwriter's constant-memory mode, row by row:
// each row goes to the file as soon as the next begins, so a whole report
// never sits in memory (the texts are stored inline). The title in A1, the
// headings in row 2, then each row's values from row 3, every cell once in
// its column's kind, each value as the first pass judged it (the tags of
// RowSpool). The error of the first step that failed is kept. A workbook
// not closed is let go unwritten: nothing is made at path.
//
// The library's temporary files go to the workbook's own folder (not the
// system's temporary folder, often a small disk of its own), and as the
// library does not see their writes fail, the rows' file is checked before
// closing and the workbook is read back after: a workbook that is not whole
// fails.
class SheetWriter
{
  public:
    SheetWriter(const QString& path, const QString& title, const QStringList& headings,
                std::vector<bool> textColumns)
        : m_text(std::move(textColumns)), m_path(path),
          m_tmpdir(QFile::encodeName(QFileInfo(path).absolutePath()))
    {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        options.tmpdir = m_tmpdir.data();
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
        if (!m_error && error) {
            m_error = error;
            m_cause = errno;
        }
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

    // Writes the file; the first error, the workbook's own included, with
    // errno telling the system's cause where one is known. A workbook that
    // reads back incomplete fails.
    lxw_error close()
    {
        if (!m_book)
            return m_error;
        // The rows wait in the sheet's temporary file: a write to it that
        // failed (a full disk) is seen here.
        std::FILE* rows = m_sheet ? m_sheet->optimize_tmpfile : nullptr;
        if (!m_error && rows && (std::fflush(rows) != 0 || std::ferror(rows)))
            fail(LXW_ERROR_CREATING_TMPFILE);
        int cause = m_cause;
        // Closing frees the workbook whatever happened; it writes the file.
        const lxw_error closeError = workbook_close(m_book);
        if (closeError && !cause)
            cause = errno;
        m_book = nullptr;
        lxw_error error = m_error ? m_error : closeError;
        if (!error && !WorkbookIsWhole(m_path))
            error = LXW_ERROR_ZIP_FILE_OPERATION;
        errno = cause;
        return error;
    }

  private:
    bool asText() const { return m_col < m_text.size() && m_text[m_col]; }
    void put(lxw_error error)
    {
        fail(error);
        ++m_col;
    }

    std::vector<bool> m_text; // by column: a text column
    QString m_path;
    QByteArray m_tmpdir; // the library's temporary files' folder
    lxw_workbook* m_book = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    std::unique_ptr<CellFormats> m_formats;
    lxw_format* m_default = nullptr;
    lxw_error m_error = LXW_NO_ERROR;
    int m_cause = 0; // errno when m_error came
    lxw_row_t m_row = 2;
    lxw_col_t m_col = 0;
};

} // namespace ExcelCells
