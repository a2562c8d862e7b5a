// The print benchmark's bare twin, a process like the print tool:
//
//   print_twin <template> <data file> <pdf file> [<text file>]
//
// Prints a report's rows into a PDF as the print tool lays them out (A4 in the
// template's orientation, 15 mm margins; BarePrint.h), written with Qt's
// text measuring and QPainter only: the data file read forward once, its rows
// kept in a scratch file for the pages. With a text file, also the text of
// the pages (UTF-8): the title, the captions, a line per row. Exits 0 when
// the PDF was written.
#include "BarePrint.h"

#include <QGuiApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <cstdio>
#ifdef __GLIBC__
#include <malloc.h>
#endif

int main(int argc, char** argv)
{
#ifdef __GLIBC__
    // As the print tool sets it.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TOP_PAD, 16 * 1024 * 1024);
#endif
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "print_twin <template> <data> <pdf> [<text>]\n");
        return 2;
    }
    BarePrint print;
    QString error;
    if (!print.open(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    constexpr int kDpi = 1200;
    QPdfWriter writer(QString::fromLocal8Bit(argv[3]));
    writer.setResolution(kDpi);
    writer.setTitle(print.title());
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                     print.landscape() ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
    print.setDevice(&writer, writer.pageLayout().paintRectPixels(kDpi).size());
    // A file that cannot be read to its end prints nothing.
    if (!print.read()) {
        std::fprintf(stderr, "%s\n", qPrintable(print.error()));
        return 1;
    }

    QFile textFile;
    QByteArray text;
    if (argc == 5) {
        textFile.setFileName(QString::fromLocal8Bit(argv[4]));
        if (!textFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 1;
    }
    bool first = true;
    const auto addLine = [&](const QString& line) {
        if (!first)
            text += '\n';
        first = false;
        text += line.toUtf8();
        if (text.size() > (1 << 20)) {
            textFile.write(text);
            text.clear();
        }
    };
    QPainter painter(&writer);
    print.paint(
        painter, [&] { writer.newPage(); }, -1,
        argc == 5 ? std::function<void(const QString&)>(addLine) : nullptr);
    const bool ok = painter.end() && print.error().isEmpty() &&
                    (argc == 4 || (textFile.write(text) == text.size() && textFile.flush()));
    return ok ? 0 : 1;
}
