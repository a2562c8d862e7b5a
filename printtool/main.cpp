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

int main(int argc, char** argv)
{
#ifdef __GLIBC__
    // The PDF writer takes and frees buffers of megabytes at every page: kept
    // in the heap, they are used again instead of mapped and zeroed anew.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TOP_PAD, 16 * 1024 * 1024);
#endif
    // Writing a PDF needs no screen.
    bool pdfOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--pdf") == 0)
            pdfOnly = true;
    }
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

    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("ulmPrint:TypeId=…&BillCode=…&FileName=…"));
    const QCommandLineOption pdfOption(QStringLiteral("pdf"),
                                       QStringLiteral("Write the pages to this PDF file, without a window."),
                                       QStringLiteral("file"));
    const QCommandLineOption dirOption(QStringLiteral("dir"),
                                       QStringLiteral("The folder holding templeteXml/ and generateXml/."),
                                       QStringLiteral("folder"));
    // With --pdf, the text of the pages written beside the PDF (UTF-8): for
    // checking the pages without reading the PDF, not for the user.
    QCommandLineOption textOption(QStringLiteral("text"), QStringLiteral("The pages' text, with --pdf."),
                                  QStringLiteral("file"));
    textOption.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(pdfOption);
    parser.addOption(dirOption);
    parser.addOption(textOption);
    parser.addHelpOption();
    parser.process(*app);

    const auto fail = [&](const QString& error) {
        if (pdfOnly || parser.isSet(pdfOption))
            std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        else
            MsgBox::SystemError(error);
        return 1;
    };

    const QStringList args = parser.positionalArguments();
    // "--pdf" read as another option's value: no window can show without widgets.
    if (pdfOnly && !parser.isSet(pdfOption))
        return fail(QStringLiteral("打印命令格式错误: ") +
                    QCoreApplication::arguments().mid(1).join(QLatin1Char(' ')));
    PrintCommand command;
    QString error;
    if (!ParsePrintCommand(args.value(0), command, error))
        return fail(error);
    const QString toolDir =
        parser.isSet(dirOption) ? parser.value(dirOption) : QCoreApplication::applicationDirPath();
    PrintJob job;
    if (!LoadPrintJob(toolDir, command, job, error))
        return fail(error);

    if (parser.isSet(pdfOption)) {
        const bool withText = parser.isSet(textOption);
        QString text;
        if (!WritePdf(job, parser.value(pdfOption), error, withText ? &text : nullptr))
            return fail(error);
        if (withText) {
            QSaveFile out(parser.value(textOption));
            if (!out.open(QIODevice::WriteOnly) || out.write(text.toUtf8()) < 0 || !out.commit())
                return fail(QStringLiteral("无法写入文件: ") +
                            QDir::toNativeSeparators(parser.value(textOption)));
        }
        return 0;
    }
    ShowPrintPreview(job);
    return 0;
}
