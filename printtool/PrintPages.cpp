// The pages of a print job from their four parts: the reader of the detail
// rows, the layout on the device, the pagination and the painter. Also the
// calls built on them: printing, the PDF and the plain text of the pages.

#include "PrintPages.h"

#include "DetailReader.h"
#include "PageLayout.h"
#include "PagePainter.h"
#include "Pagination.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

using namespace printtool;

struct PrintPages::Impl {
    explicit Impl(const PrintJob& j)
        : job(j), rows(job, kCellChars), layout(job), pagination(rows, layout), painter(job, layout)
    {
    }

    // Laid out for the device: the fonts and sizes, the rows' widths measured
    // with them, the painter's shapes, the pages from the start.
    void layoutFor(QPaintDevice* device, const QRectF& page)
    {
        layout.setDevice(device, page);
        rows.measureWith(layout.charWidths());
        painter.prepare();
        pagination.restart();
        laidOut = true;
    }

    void paint(QPainter& p, int index)
    {
        const std::vector<MeasuredRow>& measured = pagination.pageRows(index);
        painter.paint(p, index, pagination.page(index), measured);
    }

    const PrintJob job;
    DetailReader rows;
    PageLayout layout;
    Pagination pagination;
    PagePainter painter;
    bool laidOut = false;
};

// The printer's painting area in the coordinates its painter uses.
QRectF PageRect(QPrinter& printer)
{
    const QRect paint = printer.pageLayout().paintRectPixels(printer.resolution());
    return QRectF(0, 0, paint.width(), paint.height());
}

PrintPages::PrintPages(const PrintJob& job) : d(std::make_unique<Impl>(job)) {}

PrintPages::~PrintPages() = default;

void PrintPages::layout(QPaintDevice* device, const QRectF& page)
{
    if (d->laidOut && d->layout.device() == device && d->layout.page() == page)
        return;
    d->layoutFor(device, page);
}

int PrintPages::pageCount()
{
    d->pagination.finish();
    return d->pagination.pagesMade();
}

int PrintPages::pagesMade() const
{
    return d->pagination.pagesMade();
}

bool PrintPages::morePages()
{
    return d->pagination.morePages();
}

QString PrintPages::error() const
{
    return d->rows.error();
}

bool PrintPages::pageReady(int page)
{
    while (d->pagination.pagesMade() <= page && d->pagination.nextPage()) {
    }
    return page >= 0 && page < d->pagination.pagesMade();
}

void PrintPages::paintPage(QPainter& painter, int page)
{
    if (pageReady(page))
        d->paint(painter, page);
}

bool PrintPages::print(QPrinter& printer, const std::function<void(int, int)>& progress)
{
    return print(printer, PageRect(printer), progress);
}

bool PrintPages::print(QPagedPaintDevice& device, const QRectF& page,
                       const std::function<void(int, int)>& progress)
{
    layout(&device, page);
    // Every row is read before the first page is painted: a file that fails
    // half way leaves no half print.
    if (!d->rows.readAll())
        return false;
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const int pages = progress ? pageCount() : 0;
    for (int i = 0;; ++i) {
        while (d->pagination.pagesMade() <= i && d->pagination.nextPage()) {
        }
        if (i >= d->pagination.pagesMade())
            break;
        if (i > 0)
            device.newPage();
        d->paint(painter, i);
        if (progress)
            progress(i + 1, pages);
    }
    return painter.end() && d->rows.error().isEmpty();
}

namespace
{

// The device the pages are measured on when no other was given: A4 in the
// job's orientation, as a PDF prints it.
QPrinter& MeasuringPrinter(const PrintJob& job)
{
    static QPrinter* measure = nullptr;
    if (!measure)
        measure = new QPrinter(QPrinter::HighResolution);
    SetUpPrinter(job, *measure);
    return *measure;
}

} // namespace

QList<double> PrintPages::columnWidths()
{
    if (!d->laidOut)
        layout(&MeasuringPrinter(d->job), PageRect(MeasuringPrinter(d->job)));
    d->rows.readAll();
    d->pagination.settleTable();
    return d->layout.table().widths;
}

QStringList PrintPages::cellLines(int row, int col)
{
    columnWidths();
    if (row < 0)
        return d->layout.table().totalCells.value(col).lines;
    if (row >= d->rows.count())
        return {};
    const MeasuredRow m = d->layout.measure(d->rows.rowAt(row));
    const CellLines* lines = m.cell(col);
    return lines ? lines->lines : QStringList{m.texts.value(col)};
}

QString PrintPages::toPlainText()
{
    columnWidths();
    d->pagination.finish();
    const PrintJob& job = d->job;
    const TableColumns& table = d->layout.table();
    QStringList out;
    out << job.title;
    if (job.isBill && !job.head.rows.isEmpty()) {
        for (int i = 0; i < job.head.columns.size(); ++i)
            out << job.head.columns.at(i).caption + QStringLiteral("：") + job.head.rows.first().value(i);
    }
    const int n = int(job.detail.columns.size());
    QStringList line;
    for (int c = 0; c < n; ++c)
        line << table.captionCells.value(c).lines.join(QString());
    out << line.join(QLatin1Char('\t'));
    for (int r = 0; r < d->rows.count(); ++r) {
        line.clear();
        const MeasuredRow m = d->layout.measure(d->rows.rowAt(r));
        for (int c = 0; c < n; ++c) {
            const CellLines* lines = m.cell(c);
            line << (lines ? lines->lines.join(QString()) : m.texts.at(c));
        }
        out << line.join(QLatin1Char('\t'));
    }
    if (!table.totalCells.isEmpty()) {
        line.clear();
        for (const CellLines& cl : table.totalCells)
            line << cl.lines.join(QString());
        out << line.join(QLatin1Char('\t'));
    }
    if (!job.totalWords.isEmpty())
        out << QStringLiteral("合计金额(大写)：") + job.totalWords;
    line.clear();
    for (const auto& [role, name] : job.signatures)
        line << role + QStringLiteral("：") + name;
    if (!line.isEmpty())
        out << line.join(QLatin1Char('\t'));
    return out.join(QLatin1Char('\n'));
}

std::unique_ptr<PrintPages> BuildPrintDocument(const PrintJob& job)
{
    return std::make_unique<PrintPages>(job);
}

void SetUpPrinter(const PrintJob& job, QPrinter& printer)
{
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                      job.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
    printer.setDocName(job.title);
}

bool WritePdf(const PrintJob& job, const QString& pdfFile, QString& error, QString* plainText)
{
    // Written straight by the PDF writer: a printer would look for the
    // system's print service first, which a file does not need.
    constexpr int kDpi = 1200; // a high resolution printer's, as the preview prints
    QPdfWriter writer(pdfFile);
    writer.setResolution(kDpi);
    writer.setTitle(job.title);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                     job.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
    const QRect paint = writer.pageLayout().paintRectPixels(kDpi);
    PrintPages pages(job);
    if (!pages.print(writer, QRectF(0, 0, paint.width(), paint.height())) || !QFileInfo(pdfFile).isFile() ||
        QFileInfo(pdfFile).size() == 0) {
        error = pages.error().isEmpty()
                    ? QStringLiteral("无法写入PDF文件: ") + QDir::toNativeSeparators(pdfFile)
                    : pages.error();
        return false;
    }
    if (plainText)
        *plainText = pages.toPlainText();
    return true;
}
