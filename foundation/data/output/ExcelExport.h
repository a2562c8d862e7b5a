#pragma once

#include "RecordSet.h"

class RowReader;

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// The rows of a result as texts, ready for ExportToExcel.
struct ExportData {
    QList<QStringList> data; // rows by fields; empty when hasData is false
    QStringList fields;      // the field names, when known
    bool hasData = false;
    int rowCount = 0;
};

// Copies every row of rs from the first on, each value as text (a Null as the
// empty text), and leaves the cursor after the last row. A result already at
// its end (no rows, or read through) gives hasData false.
ExportData RecordSetToArray(RecordSet& rs);
ExportData RecordSetToArray(const RecordSetPtr& rs);

// Writes a workbook "qvPrint/generateXls/<yyyyMMdd-HHmmss>.xlsx" below the
// program folder: the title in A1, the comma list of headers in row 2, the
// rows from row 3, every cell in font size 10; then says "导出完成！" and
// opens it with the desktop's spreadsheet program. Without data it says
// "无记录导出!" and writes nothing. A failed export leaves no file behind and
// is reported under the title "Error".
//
// Each column is of one kind, decided from all its values before a cell is
// written: numbers where every value is a number a spreadsheet holds as the
// window shows it (at most 15 significant digits, 11 integer digits and 30
// decimals, no leading zero; shown with the decimals of its text), else
// texts throughout, each as the window shows it. Blanks count for neither.
// A field that holds identifiers (a name ending in "Code" or "No", a
// partner's tax, account, telephone and fax numbers) is a text column.
void ExportToExcel(const ExportData& exportData, const QString& title, const QString& headers);

// The rows of an export read one at a time: each call fills row with the next
// row's texts and answers true, or answers false after the last row.
using ExportRows = std::function<bool(QStringList& row)>;
ExportRows ExportRowsOf(const ExportData& exportData);
// The rows of a query, read forward without holding them (values as text, as
// RecordSetToArray gives them). reader must outlive the answer.
ExportRows ExportRowsOf(RowReader& reader);

// The same export from rows read one at a time: a whole report goes to the
// workbook without being held in memory. Without a row it says "无记录导出!".
void ExportToExcel(const ExportRows& rows, const QString& title, const QString& headers);
// The same for the rows of a reader, from its next row on. Each value goes
// to its cell as stored, without being made a text first; the cells are
// those its text (ValueText) gives. The reader's field names tell the
// columns of identifiers.
void ExportToExcel(RowReader& rows, const QString& title, const QString& headers);

// Opens the reader of an export's rows, from the first, anew on each call
// (a data class's reader: [&report] { return report.ReadKeptRows(true); });
// never null. May throw DbError.
using OpenExportRows = std::function<std::unique_ptr<RowReader>()>;
// The same for the rows of the readers open gives: the rows the export may
// read twice (see WriteExcelWorkbook) are read again from a new reader.
void ExportToExcel(const OpenExportRows& open, const QString& title, const QString& headers);

// Writes the workbook at path (title in A1, headings in row 2, the rows from
// row 3) in libxlsxwriter's constant-memory mode, row by row, each cell once.
// The rows read first are kept in memory while their columns' kinds are
// found; a source that ends within a few megabytes is written from them.
// Rows of a source read once go on being kept (in a temporary file past the
// memory) until the last, then are written. Rows that can be read again
// (ExportData, OpenExportRows) go on in one pass: the kinds are taken from
// the rows kept (a column of numbers and blanks so far is numbers), and each
// further row is written as it is read; a value that breaks its column's
// kind lets that workbook go unwritten, and the rows are read again from
// the first and kept as above. The workbook is the same either way. An empty
// answer when it was written; otherwise what failed, and the file may be
// incomplete.
QString WriteExcelWorkbook(const QString& path, const ExportRows& rows, const QString& title,
                           const QStringList& headings);
QString WriteExcelWorkbook(const QString& path, RowReader& rows, const QString& title,
                           const QStringList& headings);
QString WriteExcelWorkbook(const QString& path, const OpenExportRows& open, const QString& title,
                           const QStringList& headings);

// How far an export has come: the rows taken so far, then done once the
// workbook is closed (written or failed). Told at the start, every
// kExportProgressRows rows read, every kExportProgressRows rows written from
// those kept (the count then stays at the rows read) and at the end. Rows
// read again count from 0, the count told staying at the most told before
// until they pass it.
using ExportProgress = std::function<void(qint64 rows, bool done)>;
constexpr int kExportProgressRows = 1000;
// The one receiver of every export's progress (the windows' progress
// display installs itself here); none by default.
void SetExportProgress(ExportProgress progress);
