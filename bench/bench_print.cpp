// The print tool over stock reports of 1,000 to 100,000 goods items (the
// template "qv_stock_bill", 17 columns, landscape; one row in 50 carries a
// goods description of 3,000 characters, and one cell of the files of
// 20,000 rows and more 300,000 characters). The data files are written once
// into the bench data folder and kept.
//   Pdf      the tool's whole run as the program starts it with --pdf, a
//            process: the data file and template read, the pages laid out
//            and written to a PDF; its peak memory (ours_peak_MB) beside the
//            bare twin's, a process too (print_twin, BarePrint.h: the same
//            template and file read, the same columns, wrapped cells, rows
//            and pages laid out with Qt's text measuring and painted). Before
//            the timed runs both write the text of their pages once, and the
//            run fails unless the texts are the same line for line; every
//            run compares the page counts of the two PDFs. Both run under
//            peak_run, so that each peak is the process's own;
//   Preview  the print preview up to its first page painted (the data file
//            opened, the window built, the first page laid out and painted),
//            beside the bare twin reading the rows the preview lays its first
//            page out with, laying that page out the same way and painting
//            it on an image of the page; the twin's text of that page must
//            start the text of the tool's pages.
// Both interleaved with their twins (Paired.h). The sizes and runs come from
// Sizes() alone; with WMS_BENCH_CHECK set they are a few rows and one run, so
// the comparisons run in seconds, and a mismatch ends the run with exit code 1.
#include "BarePrint.h"
#include "BenchCheck.h"
#include "BenchData.h"
#include "Paired.h"
#include "PrintJob.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QXmlStreamWriter>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace
{

// Where the benchmarks run: the rows of each data file and the timed runs.
struct Size {
    int rows;
    int runs;
};
struct BenchSizes {
    bool check = false; // only the result checks, on small files
    std::vector<Size> pdf, preview;
};

const BenchSizes& Sizes()
{
    static const BenchSizes sizes = [] {
        BenchSizes s;
        s.check = BenchChecking();
        if (s.check) {
            s.pdf = {{30, 1}, {120, 1}};
            s.preview = {{120, 1}};
        } else {
            // Small prints take a few hundred milliseconds: more runs keep
            // their minimum and median steady on a busy machine.
            s.pdf = {{1000, 15}, {4000, 7}, {20000, 3}, {100000, 2}};
            s.preview = {{1000, 10}, {20000, 10}, {100000, 10}};
        }
        return s;
    }();
    return sizes;
}

// A result that differs from the twin's: the benchmark stops with it, and a
// check run fails.
void Mismatch(benchmark::State& state, const std::string& what)
{
    if (Sizes().check) {
        std::fprintf(stderr, "bench_print: %s\n", what.c_str());
        std::exit(1);
    }
    state.SkipWithError(what.c_str());
}

const QStringList kColumns =
    QStringLiteral("status,goodsTypeName,goodsCode,goodsName,goodsDesc,upqty,downqty,unit,"
                   "totalImportQty,totalExportQty,totalBlanceQty,totalImportWeight,"
                   "totalExportWeight,totalBlanceWeight,totalImportDefaultQty,"
                   "totalExportDefaultQty,totalBlanceDefaultQty")
        .split(QLatin1Char(','));

// A tool folder with the shipped templates and the kept data files (the
// small files of a check run hold the cell of 300,000 characters too).
struct Folder {
    QString dir = BenchData::KeptFolder() + QStringLiteral("qvPrint");
    Folder()
    {
        const QString shipped =
            QCoreApplication::applicationDirPath() + QStringLiteral("/qvPrint/templeteXml/qv_stock_bill.xml");
        QDir().mkpath(dir + QStringLiteral("/templeteXml"));
        QDir().mkpath(dir + QStringLiteral("/generateXml"));
        const QString templ = dir + QStringLiteral("/templeteXml/qv_stock_bill.xml");
        QFile::remove(templ);
        QFile::copy(shipped, templ);
    }
    QString templ() const { return dir + QStringLiteral("/templeteXml/qv_stock_bill.xml"); }
    QString file(int rows) const { return QStringLiteral("stock-%1-v1.xml").arg(rows); }
    QString path(int rows) const { return dir + QStringLiteral("/generateXml/") + file(rows); }
    void write(int rows)
    {
        if (QFile::exists(path(rows)))
            return;
        const QString part = path(rows) + QStringLiteral(".part");
        QFile f(part);
        f.open(QIODevice::WriteOnly);
        QXmlStreamWriter w(&f);
        w.writeStartDocument();
        w.writeStartElement(QStringLiteral("Content"));
        w.writeStartElement(QStringLiteral("DataDetail"));
        w.writeStartElement(QStringLiteral("DataRecord"));
        for (int r = 1; r <= rows; ++r) {
            w.writeStartElement(QStringLiteral("DataRow"));
            for (const QString& c : kColumns) {
                QString v;
                if (c == QLatin1String("status"))
                    v = QStringLiteral("启用");
                else if (c == QLatin1String("goodsTypeName"))
                    v = QStringLiteral("饮料类%1").arg(r % 40);
                else if (c == QLatin1String("goodsCode"))
                    v = QStringLiteral("G%1").arg(r, 7, 10, QLatin1Char('0'));
                else if (c == QLatin1String("goodsName"))
                    v = QStringLiteral("康师傅冰红茶柠檬味%1ml").arg(r % 997);
                else if (c == QLatin1String("goodsDesc"))
                    v = r == 7 && (rows >= 20000 || rows < 1000) ? QString(300000, QChar(0x8D27))
                        : r % 50 == 0                            ? QString(3000, QChar(0x7EFF))
                                                                 : QStringLiteral("瓶装 500ml");
                else if (c == QLatin1String("unit"))
                    v = QStringLiteral("箱");
                else
                    v = QString::number((r * 37 + c.size()) % 100000 / 10.0, 'f', 3);
                w.writeTextElement(c, v);
            }
            w.writeEndElement();
        }
        w.writeEndDocument();
        f.close();
        QFile::rename(part, path(rows));
    }
    PrintCommand command(int rows) const
    {
        PrintCommand c;
        c.typeId = PrintCommand::Report;
        c.billCode = QStringLiteral("qv_stock_bill");
        c.fileName = file(rows);
        return c;
    }
    QString commandText(int rows) const
    {
        return QStringLiteral("ulmPrint:TypeId=1002&BillCode=qv_stock_bill&FileName=") + file(rows);
    }
};

Folder& folder()
{
    static Folder* f = new Folder;
    return *f;
}

// A process run to its end: its exit code and its own peak memory.
struct Child {
    int exitCode = -1;
    double peakMB = 0;
};

Child Run(const QString& program, const QStringList& arguments)
{
    const QString peakFile = folder().dir + QStringLiteral("/peak.txt");
    QFile::remove(peakFile);
    std::vector<QByteArray> args{
        QFile::encodeName(QCoreApplication::applicationDirPath() + QStringLiteral("/peak_run")),
        QFile::encodeName(peakFile), QFile::encodeName(program)};
    for (const QString& a : arguments)
        args.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return {};
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return {};
    Child out;
    out.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    QFile peak(peakFile);
    if (peak.open(QIODevice::ReadOnly))
        out.peakMB = peak.readAll().trimmed().toDouble() / 1024.0;
    return out;
}

// The pages of a PDF as its page tree counts them (at the file's end in the
// PDFs Qt writes); -1 when not found.
int PdfPageCount(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    f.seek(std::max<qint64>(0, f.size() - (4 << 20)));
    const QByteArray tail = f.readAll();
    const qsizetype tree = tail.lastIndexOf("/Type /Pages");
    if (tree < 0)
        return -1;
    static const QRegularExpression count(QStringLiteral("/Count (\\d+)"));
    const QRegularExpressionMatch m = count.match(QString::fromLatin1(tail.mid(tree, 1 << 20)));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QStringList TextLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
}

// Where two texts of pages part: empty when they are the same.
std::string Difference(const QStringList& ours, const QStringList& bare)
{
    for (qsizetype i = 0; i < std::min(ours.size(), bare.size()); ++i) {
        if (ours.at(i) != bare.at(i)) {
            return QStringLiteral("line %1 differs:\n ours %2\n bare %3")
                .arg(i + 1)
                .arg(ours.at(i).left(300), bare.at(i).left(300))
                .toStdString();
        }
    }
    if (ours.size() != bare.size())
        return QStringLiteral("%1 lines, the twin %2").arg(ours.size()).arg(bare.size()).toStdString();
    return {};
}

void BM_PrintPdf(benchmark::State& state)
{
    const int rows = int(state.range(0));
    folder().write(rows);
    const QString dir = QCoreApplication::applicationDirPath();
    const QString pdf = folder().dir + QStringLiteral("/ours.pdf");
    const QString barePdf = folder().dir + QStringLiteral("/bare.pdf");
    const QString tool = dir + QStringLiteral("/qvPrint/qvPrint");
    const QString twin = dir + QStringLiteral("/print_twin");
    const QStringList oursArgs = {QStringLiteral("--dir"), folder().dir, QStringLiteral("--pdf"), pdf,
                                  folder().commandText(rows)};
    const QStringList bareArgs = {folder().templ(), folder().path(rows), barePdf};

    // The same pages first: both texts line for line, and the page counts.
    const QString text = folder().dir + QStringLiteral("/ours.txt");
    const QString bareText = folder().dir + QStringLiteral("/bare.txt");
    if (Run(tool, QStringList{QStringLiteral("--text"), text} + oursArgs).exitCode != 0 ||
        Run(twin, bareArgs + QStringList{bareText}).exitCode != 0) {
        Mismatch(state, "a PDF was not written");
        return;
    }
    const QStringList oursLines = TextLines(text);
    const std::string differs = Difference(oursLines, TextLines(bareText));
    QFile::remove(text);
    QFile::remove(bareText);
    if (oursLines.size() != rows + 2) { // the title, the captions and every row
        Mismatch(state, "the tool's text has not every row");
        return;
    }
    if (!differs.empty()) {
        Mismatch(state, "the pages' texts differ: " + differs);
        return;
    }

    Paired pair(1e3);
    Child ours, bare;
    double oursPeak = 0, barePeak = 0;
    int pages = 0;
    for (auto _ : state) {
        pair.Run(
            state, [&] { ours = Run(tool, oursArgs); }, [&] { bare = Run(twin, bareArgs); });
        if (ours.exitCode != 0 || bare.exitCode != 0) {
            Mismatch(state, "a PDF was not written");
            break;
        }
        pages = PdfPageCount(pdf);
        const int barePages = PdfPageCount(barePdf);
        if (pages <= 0 || pages != barePages) {
            Mismatch(state, QStringLiteral("%1 pages, the twin %2").arg(pages).arg(barePages).toStdString());
            break;
        }
        oursPeak = std::max(oursPeak, ours.peakMB);
        barePeak = std::max(barePeak, bare.peakMB);
    }
    pair.Report(state);
    state.counters["rows"] = rows;
    state.counters["pages"] = pages;
    state.counters["ours_peak_MB"] = oursPeak;
    state.counters["bare_peak_MB"] = barePeak;
    state.counters["file_MB"] = double(QFile(folder().path(rows)).size()) / (1024.0 * 1024.0);
    QFile::remove(pdf);
    QFile::remove(barePdf);
}

// The first page as the preview makes it: the rows it sets the widths from
// read, the page laid out on a printer's page (1,200 dpi, as the preview
// lays out) and painted scaled on an image of the page; its text lines.
QStringList BarePreviewPage(const QString& templ, const QString& path, QPdfWriter& device, QImage& page)
{
    QStringList lines;
    BarePrint print;
    QString error;
    if (!print.open(templ, path, error))
        return lines;
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                     print.landscape() ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
    const QPageLayout layout = device.pageLayout();
    const QRect paint = layout.paintRectPixels(device.resolution());
    const QRect paper = layout.fullRectPixels(device.resolution());
    print.setDevice(&device, paint.size());
    if (!print.read(1000))
        return lines;
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const double s = std::min(page.width() / double(paper.width()), page.height() / double(paper.height()));
    painter.scale(s, s);
    painter.translate(paint.topLeft());
    print.paint(
        painter, [] {}, 1, [&](const QString& line) { lines << line; });
    return lines;
}

void BM_PrintPreview(benchmark::State& state)
{
    const int rows = int(state.range(0));
    folder().write(rows);
    QImage page(1000, 707, QImage::Format_RGB32);
    QPdfWriter device(folder().dir + QStringLiteral("/preview.pdf")); // measured on, never painted
    device.setResolution(1200);
    Paired pair(1e3);
    int pages = 0;
    QStringList bareLines;
    PrintJob job;
    QString error;
    if (!LoadPrintJob(folder().dir, folder().command(rows), job, error)) {
        Mismatch(state, error.toStdString());
        return;
    }
    for (auto _ : state) {
        bool loaded = false;
        pair.Run(
            state,
            [&] {
                PrintJob job;
                loaded = LoadPrintJob(folder().dir, folder().command(rows), job, error);
                if (!loaded)
                    return;
                PrintPreview preview(job);
                preview.resize(1000, 760);
                preview.grab(); // the window with its first page painted
                pages = preview.currentPage() + 1;
            },
            [&] { bareLines = BarePreviewPage(folder().templ(), folder().path(rows), device, page); });
        if (!loaded) {
            Mismatch(state, error.toStdString());
            break;
        }
    }
    pair.Report(state);
    // The twin's first page: the title, the captions and the first rows of
    // the tool's pages.
    const QStringList ours = PrintPages(job).toPlainText().split(QLatin1Char('\n'));
    if (bareLines.size() < 3 || ours.mid(0, bareLines.size()) != bareLines)
        Mismatch(state,
                 "the first page's text differs: " + Difference(ours.mid(0, bareLines.size()), bareLines));
    state.counters["rows"] = rows;
    state.counters["pages"] = pages;
    state.counters["page_rows"] = double(bareLines.size() - 2);
}

// Registered from Sizes(): a check run has its small sizes only.
const bool kRegistered = [] {
    const auto add = [](const char* name, void (*bench)(benchmark::State&), const std::vector<Size>& sizes) {
        for (const Size& size : sizes) {
            benchmark::RegisterBenchmark(name, bench)
                ->Arg(size.rows)
                ->Iterations(size.runs)
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime();
        }
    };
    add("BM_PrintPdf", BM_PrintPdf, Sizes().pdf);
    add("BM_PrintPreview", BM_PrintPreview, Sizes().preview);
    return true;
}();

} // namespace
