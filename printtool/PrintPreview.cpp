// The print preview: a page at a time from the job's pages, with the toolbar
// that prints them, saves them as a PDF and moves through them.

#include "PrintPreview.h"

#include "DialogRunner.h"
#include "Guarded.h"
#include "MsgBox.h"
#include "PrintPages.h"
#include "PrintToolArea.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QScrollArea>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace
{

// One page of the preview, painted scaled to the widget from the layout.
class PageView : public QWidget
{
  public:
    // Keeps references to the preview's pages and printer, not copies, so each repaint shows the
    // pages as they are laid out at that moment.
    PageView(PrintPages& pages, QPrinter& printer, QWidget* parent)
        : QWidget(parent), m_pages(pages), m_printer(printer)
    {
        // Off because paintEvent fills the whole widget itself: grey around the sheet, white on
        // it.
        setAutoFillBackground(false);
    }
    // The page shown, from 0; showPage sets it, already clamped to the pages made.
    int page = 0;

    // The whole sheet in printer pixels, margins included, so the preview shows the paper and not
    // only its painting area.
    QSizeF paper() const { return m_printer.pageLayout().fullRectPixels(m_printer.resolution()).size(); }
    // Keeps the sheet's proportions: for A4 portrait (210 by 297 mm) a width of 700 gives a height
    // of 990; the max guards against a zero paper width.
    int heightForWidth(int w) const override
    {
        const QSizeF p = paper();
        return int(w * p.height() / std::max(1.0, p.width()));
    }

  protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(128, 128, 128));
        const QSizeF p = paper();
        // The smaller of the two scales, so the whole sheet fits; it is centred across and kept at
        // the top.
        const double s = std::min(width() / p.width(), height() / p.height());
        const QRectF sheet(0, 0, p.width() * s, p.height() * s);
        painter.translate((width() - sheet.width()) / 2, 0);
        painter.fillRect(sheet, Qt::white);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.scale(s, s);
        // The layout's coordinates start at the corner of the painting area (PageRect puts it at
        // 0, 0), so the origin is moved inside the margins after scaling.
        painter.translate(m_printer.pageLayout().paintRectPixels(m_printer.resolution()).topLeft());
        // Makes the pages up to this one when they are not yet made; paints nothing when there are
        // fewer.
        m_pages.paintPage(painter, page);
    }

  private:
    PrintPages& m_pages;
    QPrinter& m_printer;
};

// Prints pages to printer with the busy cursor, and past a moment a progress window.
bool PrintWithProgress(PrintPages& pages, QPrinter& printer, const QString& title, QWidget* parent)
{
    // Lays the pages out for this printer first; nothing is redone when printer and page are
    // unchanged.
    const BusyCursor busy;
    pages.layout(&printer, PageRect(printer));
    // No cancel button (empty text); the range 0 to 1 holds only until the first page reports the
    // real count, and the window appears only when printing takes longer than 1.5 seconds.
    QProgressDialog progress(QStringLiteral("正在打印..."), QString(), 0, 1, parent);
    progress.setWindowTitle(title);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(1500);
    progress.setValue(0);
    return pages.print(printer, [&](int done, int total) {
        progress.setMaximum(total);
        progress.setLabelText(QStringLiteral("正在打印第 %1 页, 共 %2 页...").arg(done).arg(total));
        progress.setValue(done);
    });
}

} // namespace

// Holds the preview's own copy of the job, the printer the preview is laid out on, the pages and
// the timer that makes the remaining pages in the background.
struct PrintPreview::Impl {
    explicit Impl(const PrintJob& j) : job(j), pages(j) {}
    PrintJob job;
    QPrinter printer{QPrinter::HighResolution};
    PrintPages pages;
    PageView* view = nullptr;
    QScrollArea* area = nullptr;
    QLabel* label = nullptr;
    QTimer more;
    QString failure; // why the last print or PDF read no whole data file
};

PrintPreview::PrintPreview(const PrintJob& job, QWidget* parent)
    : QDialog(parent), d(std::make_unique<Impl>(job))
{
    setObjectName(QStringLiteral("qvPrintPreview"));
    setWindowTitle(QStringLiteral("打印预览 - ") + job.title);
    // The printer gets A4 and the job's orientation before the pages are laid out on it, so
    // PageRect measures the right page.
    SetUpPrinter(job, d->printer);
    d->pages.layout(&d->printer, PageRect(d->printer));

    QToolBar* bar = buildToolbar();
    d->area = new QScrollArea(this);
    d->area->setWidgetResizable(true);
    d->area->setBackgroundRole(QPalette::Dark);
    d->view = new PageView(d->pages, d->printer, d->area);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    d->view->setSizePolicy(policy);
    d->area->setWidget(d->view);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(d->area, 1);

    // Started before the first page is shown, so the label reads "已排" until every page is made.
    layOutLater();
    showPage(0);
}

QToolBar* PrintPreview::buildToolbar()
{
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("previewBar"));
    // Each action gets an object name; an empty key sequence leaves it without a shortcut.
    const auto add = [&](const QString& name, const QString& text, auto slot, QKeySequence key = {}) {
        QAction* a = bar->addAction(text);
        a->setObjectName(name);
        a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
    };
    add(QStringLiteral("print"), QStringLiteral("打印"), [this] {
        QPrintDialog dialog(&d->printer, this);
        // A message only when the data file could not be read to its end; a print that did not
        // start shows nothing. The page is shown again to refresh the label.
        if (DialogRunner::Exec(&dialog) == QDialog::Accepted && !printTo(d->printer) && !d->failure.isEmpty())
            MsgBox::SystemError(d->failure, this);
        showPage(currentPage());
    });
    add(QStringLiteral("pdf"), QStringLiteral("导出PDF"), [this] {
        QFileDialog dialog(this, QStringLiteral("导出PDF"),
                           QDir::homePath() + QLatin1Char('/') + d->job.title + QStringLiteral(".pdf"),
                           QStringLiteral("PDF (*.pdf)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("pdf"));
        if (DialogRunner::Exec(&dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty() &&
            !savePdf(dialog.selectedFiles().first()))
            MsgBox::SystemError(d->failure.isEmpty()
                                    ? QStringLiteral("无法写入PDF文件: ") +
                                          QDir::toNativeSeparators(dialog.selectedFiles().first())
                                    : d->failure,
                                this);
    });
    bar->addSeparator();
    add(
        QStringLiteral("first"), QStringLiteral("首页"), [this] { showPage(0); }, QKeySequence(Qt::Key_Home));
    add(
        QStringLiteral("previous"), QStringLiteral("上一页"), [this] { showPage(currentPage() - 1); },
        QKeySequence(Qt::Key_PageUp));
    add(
        QStringLiteral("next"), QStringLiteral("下一页"), [this] { showPage(currentPage() + 1); },
        QKeySequence(Qt::Key_PageDown));
    // pageCount makes every page that is left first, which takes a while on a large file.
    add(
        QStringLiteral("last"), QStringLiteral("末页"), [this] { showPage(pageCount() - 1); },
        QKeySequence(Qt::Key_End));
    bar->addSeparator();
    d->label = new QLabel(bar);
    d->label->setObjectName(QStringLiteral("pageLabel"));
    bar->addWidget(d->label);
    add(QStringLiteral("close"), QStringLiteral("关闭"), [this] { accept(); });
    return bar;
}

// The pages after the first are laid out while the window waits.
void PrintPreview::layOutLater()
{
    // Interval 0 runs the timer whenever the event loop is idle; each run works for about 30 ms
    // and returns, so the window keeps answering.
    d->more.setInterval(0);
    connect(&d->more, &QTimer::timeout, this, [this] {
        QElapsedTimer slice;
        slice.start();
        bool going = true;
        while (going && slice.elapsed() < 30)
            going = d->pages.morePages();
        if (!going)
            d->more.stop();
        // A data file that fails while the pages are made closes the preview with Rejected after
        // the message.
        if (!d->pages.error().isEmpty()) {
            d->more.stop();
            MsgBox::SystemError(d->pages.error(), this);
            reject();
            return;
        }
        showPage(currentPage());
    });
    d->more.start();
}

PrintPreview::~PrintPreview() = default;

int PrintPreview::currentPage() const
{
    return d->view->page;
}

void PrintPreview::showPage(int page)
{
    d->pages.pageReady(page);
    // Five pages made and page 7 asked for shows the fifth (index 4); no page made shows 0.
    page = std::clamp(page, 0, std::max(0, d->pages.pagesMade() - 1));
    d->view->page = page;
    // A stopped timer means no pages are still being made, so the count is given as the total.
    const bool all = !d->more.isActive();
    d->label->setText(
        all ? QStringLiteral(" 第 %1 页 / 共 %2 页 ").arg(page + 1).arg(d->pages.pagesMade())
            : QStringLiteral(" 第 %1 页 / 已排 %2 页... ").arg(page + 1).arg(d->pages.pagesMade()));
    d->view->update();
}

int PrintPreview::pageCount()
{
    // Taken before the timer stops, because pageCount makes the remaining pages itself.
    const int n = d->pages.pageCount();
    d->more.stop();
    showPage(currentPage());
    return n;
}

bool PrintPreview::printTo(QPrinter& printer)
{
    if (&printer == &d->printer) {
        const bool done = PrintWithProgress(d->pages, printer, d->job.title, this);
        d->failure = d->pages.error();
        return done;
    }
    // Another device: the rows already read are laid out for it and then
    // again for the preview, so the data file is not read a second time
    // (the program may have cleared it away meanwhile).
    d->more.stop();
    d->view->setUpdatesEnabled(false);
    const bool done = PrintWithProgress(d->pages, printer, d->job.title, this);
    d->failure = d->pages.error();
    // Laid out again for the preview's printer, which starts the pages over, so the timer is
    // restarted to make them again, but only when the file was read.
    d->pages.layout(&d->printer, PageRect(d->printer));
    d->view->setUpdatesEnabled(true);
    if (d->failure.isEmpty())
        d->more.start();
    showPage(currentPage());
    return done;
}

bool PrintPreview::savePdf(const QString& file)
{
    // The PDF goes through a separate printer, taking printTo's other-device path; a file of size
    // 0 counts as failed.
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(file);
    SetUpPrinter(d->job, pdf);
    return printTo(pdf) && QFileInfo(file).size() > 0;
}

void PlacePreview(QWidget& preview, const QRect& area)
{
    // An empty area leaves the window's size and place as they are.
    if (area.isEmpty())
        return;
    // A window manager puts its title bar above the window: room is kept for it.
    constexpr int kTitleBar = 32;
    // A 1000 by 760 window in an area of 1280 by 720 becomes 1000 by 688 (720 minus the title
    // bar), placed 140 in from the left and at the top.
    const int width = std::min(preview.width(), area.width());
    const int height = std::min(preview.height(), std::max(1, area.height() - kTitleBar));
    preview.resize(width, height);
    preview.move(area.left() + (area.width() - width) / 2,
                 area.top() + std::max(0, (area.height() - kTitleBar - height) / 2));
}

int ShowPrintPreview(const PrintJob& job)
{
    PrintPreview preview(job);
    // The size is set first: PlacePreview only shrinks it to the area and centres it.
    preview.resize(1000, 760);
    PlacePreview(preview, PrintToolArea());
    return DialogRunner::Exec(&preview);
}
