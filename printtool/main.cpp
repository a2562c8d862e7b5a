// qvPrint: the print tool the warehouse program starts with a print command.
// It shows the print data as pages in a print preview, from which the user
// prints them or saves them as a PDF.

#include "ButtonKeys.h"
#include "MessageBoxes.h"
#include "MsgBox.h"
#include "PrintJob.h"
#include "QtTranslations.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QSaveFile>
#include <cstdio>
#include <memory>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace
{

// The PDF writer takes and frees buffers of megabytes at every page: kept in
// the heap, they are used again instead of mapped and zeroed anew.
void keepPageBuffers()
{
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TOP_PAD, 16 * 1024 * 1024);
#endif
}

// Whether the command asks for a PDF written without a window.
bool asksForPdfOnly(int argc, char** argv)
{
    bool pdfOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--pdf") == 0)
            pdfOnly = true;
    }
    return pdfOnly;
}

// The tool's command line: the print command and its options.
struct ToolOptions {
    explicit ToolOptions(QCoreApplication& app);

    QCommandLineParser parser;
    const QCommandLineOption pdf{QStringLiteral("pdf"),
                                 QStringLiteral("Write the pages to this PDF file, without a window."),
                                 QStringLiteral("file")};
    const QCommandLineOption dir{QStringLiteral("dir"),
                                 QStringLiteral("The folder holding templeteXml/ and generateXml/."),
                                 QStringLiteral("folder")};
    // With --pdf, the text of the pages written beside the PDF (UTF-8): for
    // checking the pages without reading the PDF, not for the user.
    QCommandLineOption text{QStringLiteral("text"), QStringLiteral("The pages' text, with --pdf."),
                            QStringLiteral("file")};
};

ToolOptions::ToolOptions(QCoreApplication& app)
{
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("ulmPrint:TypeId=…&BillCode=…&FileName=…"));
    text.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(pdf);
    parser.addOption(dir);
    parser.addOption(text);
    parser.addHelpOption();
    parser.process(app);
}

// Writes the job's pages to the PDF the options name, and their text when
// asked; the error, or the empty text.
QString writeFiles(const PrintJob& job, const ToolOptions& options)
{
    const bool withText = options.parser.isSet(options.text);
    QString text;
    QString error;
    if (!WritePdf(job, options.parser.value(options.pdf), error, withText ? &text : nullptr))
        return error;
    if (withText) {
        QSaveFile out(options.parser.value(options.text));
        if (!out.open(QIODevice::WriteOnly) || out.write(text.toUtf8()) < 0 || !out.commit())
            return QStringLiteral("无法写入文件: ") +
                   QDir::toNativeSeparators(options.parser.value(options.text));
    }
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    keepPageBuffers();
    // Writing a PDF needs no screen.
    const bool pdfOnly = asksForPdfOnly(argc, argv);
    if (pdfOnly && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // A PDF written without a window needs no widgets: their start-up (the
    // style, the message boxes, the key filter) is left out there.
    const std::unique_ptr<QGuiApplication> app =
        pdfOnly ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QApplication>(argc, argv);
    InstallQtTranslations();
    if (!pdfOnly) {
        InstallMessageBoxes();
        InstallButtonKeys();
    }
    QCoreApplication::setApplicationName(QStringLiteral("qvPrint"));
    const ToolOptions options(*app);

    const auto fail = [&](const QString& error) {
        if (pdfOnly || options.parser.isSet(options.pdf))
            std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        else
            MsgBox::SystemError(error);
        return 1;
    };

    const QStringList args = options.parser.positionalArguments();
    // "--pdf" read as another option's value: no window can show without widgets.
    if (pdfOnly && !options.parser.isSet(options.pdf))
        return fail(QStringLiteral("打印命令格式错误: ") +
                    QCoreApplication::arguments().mid(1).join(QLatin1Char(' ')));
    PrintCommand command;
    QString error;
    if (!ParsePrintCommand(args.value(0), command, error))
        return fail(error);
    const QString toolDir = options.parser.isSet(options.dir) ? options.parser.value(options.dir)
                                                              : QCoreApplication::applicationDirPath();
    PrintJob job;
    if (!LoadPrintJob(toolDir, command, job, error))
        return fail(error);

    if (options.parser.isSet(options.pdf)) {
        error = writeFiles(job, options);
        return error.isEmpty() ? 0 : fail(error);
    }
    ShowPrintPreview(job);
    return 0;
}
