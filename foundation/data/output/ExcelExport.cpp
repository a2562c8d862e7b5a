#include "ExcelExport.h"

#include "Clock.h"
#include "ExcelExportCells.h"
#include "ExcelExportRows.h"
#include "ExcelExportSheet.h"
#include "ExcelExportSpool.h"
#include "Launcher.h"
#include "MsgBox.h"
#include "OutputText.h"
#include "RowReader.h"
#include "WorkbookFault.h"
#include "sqlHelper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <xlsxwriter.h>

namespace
{

using namespace ExcelCells;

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
    // folder: where the workbook and the rows kept past the memory go.
    RowsExport(RowSource& source, const QString& folder, Progress* progress)
        : m_folder(QFile::encodeName(folder)), m_source(source), m_progress(progress),
          m_spool(m_folder, source.canReadAgain()), m_taker(m_spool, IdentifierColumns(source.fields()))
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
        {
            SheetWriter sheet(path, title, headings, m_taker.textColumns());
            WriteSpool(sheet, m_spool, m_progress);
            if (!m_more)
                return ErrorText(sheet.close(), path);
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
        RowSpool spool(m_folder);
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

    QByteArray m_folder;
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
        RowsExport exported(*rows, QFileInfo(path).absolutePath(), nullptr);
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
        exported = std::make_unique<RowsExport>(*rows, folder, &progress);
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
