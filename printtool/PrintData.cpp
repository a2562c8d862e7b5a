// The print job: the command text, the template and the head of the print data.

#include "PrintData.h"
#include "DataReader.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using printtool::DataReader;

namespace
{

// Details go to this category; the messages returned stay one sentence.
Q_LOGGING_CATEGORY(lcPrintFiles, "wms.print")

// A template code or a file name given to the tool must stay inside its folder.
bool IsBareName(const QString& name)
{
    // At least one character is required, so an empty name fails, as do separators, reserved
    // characters, "." and "..".
    static const QRegularExpression bare(QStringLiteral(R"(^[^/\\:*?"<>|]+$)"));
    return bare.match(name).hasMatch() && name != QLatin1String(".") && name != QLatin1String("..");
}

// Reads the file through once with the stream reader before it is parsed
// into a document: one nested too deep, with a document type or not well
// formed is refused in one sentence. The document parser builds and frees
// its tree by recursion and expands entities; it only sees files that passed.
QString CheckXml(QFile& file, const QString& what, const QString& path)
{
    // The stream reader only counts depth and spots a DTD. The file is then rewound to 0 so the
    // document parser reads from the start. An empty result means the file passed.
    QXmlStreamReader xml(&file);
    int depth = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++depth > kDeepestPrintNesting)
                return TooDeepRefusal(what, path);
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::DTD:
            return DoctypeRefusal(what, path);
        default:
            break;
        }
    }
    if (xml.hasError())
        return XmlRefusal(xml, what, path);
    return file.seek(0) ? QString() : what + QStringLiteral("读取失败: ") + QDir::toNativeSeparators(path);
}

// Each failure fills error and returns false. The parse error's line goes to the log and into the
// message.
bool LoadXml(const QString& path, const QString& what, QDomDocument& doc, QString& error)
{
    QFile file;
    error = OpenPrintFile(file, what, path);
    if (!error.isEmpty())
        return false;
    error = CheckXml(file, what, path);
    if (!error.isEmpty())
        return false;
    QString parseError;
    int line = 0;
    if (!doc.setContent(&file, &parseError, &line)) {
        qCWarning(lcPrintFiles).noquote() << path << line << parseError;
        error = QStringLiteral("%1格式错误: %2 (第%3行)").arg(what, QDir::toNativeSeparators(path)).arg(line);
        return false;
    }
    if (doc.documentElement().tagName() != QLatin1String("Content")) {
        error = what + QStringLiteral("缺少Content元素: ") + QDir::toNativeSeparators(path);
        return false;
    }
    return true;
}

// Each child of DataCols becomes a column named by its tag. A missing DataCols gives a null
// element and an empty list.
QList<PrintColumn> ReadColumns(const QDomElement& section)
{
    QList<PrintColumn> columns;
    const QDomElement cols = section.firstChildElement(QStringLiteral("DataCols"));
    for (QDomElement c = cols.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        PrintColumn column;
        column.name = c.tagName();
        column.caption = c.attribute(QStringLiteral("Caption"), column.name);
        // A non-number Width reads as 0 and becomes 0.1. Example: "abc" gives 0.1.
        column.width = qMax(0.1, c.attribute(QStringLiteral("Width"), QStringLiteral("1")).toDouble());
        const QString align = c.attribute(QStringLiteral("Align")).toLower();
        // Matched after lowercasing; any other value, or none, means left.
        column.align = align == QLatin1String("right")    ? Qt::AlignRight
                       : align == QLatin1String("center") ? Qt::AlignHCenter
                                                          : Qt::AlignLeft;
        column.span = qMax(1, c.attribute(QStringLiteral("Span"), QStringLiteral("1")).toInt());
        // Only "true", in any case, marks a summed column.
        column.sum =
            c.attribute(QStringLiteral("Sum")).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        column.totalFrom = c.attribute(QStringLiteral("TotalFrom"));
        columns.append(column);
    }
    return columns;
}

} // namespace

// The command is reset first, so a failure leaves defaults. The scheme and keys match in any case,
// and a later duplicate key overwrites an earlier one.
bool ParsePrintCommand(const QString& text, PrintCommand& command, QString& error)
{
    const QString scheme = QStringLiteral("ulmPrint:");
    const QString invalid = QStringLiteral("打印命令格式错误: ") + text;
    command = PrintCommand();
    if (!text.startsWith(scheme, Qt::CaseInsensitive)) {
        error = invalid;
        return false;
    }
    QString typeId;
    for (const QString& pair : text.mid(scheme.size()).split(QLatin1Char('&'))) {
        // Only the first '=' splits, so a value may contain '='. A pair without one is skipped.
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = pair.left(eq).trimmed();
        const QString value = pair.mid(eq + 1).trimmed();
        if (key.compare(QLatin1String("TypeId"), Qt::CaseInsensitive) == 0)
            typeId = value;
        else if (key.compare(QLatin1String("BillCode"), Qt::CaseInsensitive) == 0)
            command.billCode = value;
        else if (key.compare(QLatin1String("FileName"), Qt::CaseInsensitive) == 0)
            command.fileName = value;
    }
    // A TypeId that is not a number gives 0 from toInt.
    command.typeId = typeId.toInt();
    if ((command.typeId != PrintCommand::Bill && command.typeId != PrintCommand::Report) ||
        !IsBareName(command.billCode) || !IsBareName(command.fileName)) {
        error = invalid;
        return false;
    }
    return true;
}

// O_NONBLOCK keeps open from waiting on a pipe. fstat checks the descriptor actually opened. On
// success QFile owns the descriptor through AutoCloseHandle, and an empty string is returned.
QString OpenPrintFile(QFile& file, const QString& what, const QString& path)
{
    const QString named = QDir::toNativeSeparators(path);
    // Opened without waiting (a named pipe would wait for a writer), then
    // judged by what was opened, not by the name looked at before.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A missing file or folder gets one message; any other failure gets the other.
        return errno == ENOENT || errno == ENOTDIR ? what + QStringLiteral("不存在: ") + named
                                                   : what + QStringLiteral("无法打开: ") + named;
    }
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return what + QStringLiteral("不是普通文件,打印工具不能打开: ") + named;
    }
    // A regular file: read on as usual.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return what + QStringLiteral("无法打开: ") + named;
    }
    return {};
}

// A premature end, a truncated file, is reported apart from other errors; both give the reader's
// line.
QString XmlRefusal(const QXmlStreamReader& xml, const QString& what, const QString& path)
{
    qCWarning(lcPrintFiles).noquote() << path << xml.lineNumber() << xml.errorString();
    const QString named = QDir::toNativeSeparators(path);
    if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
        return QStringLiteral("%1格式错误: %2 (第%3行: 文件不完整)").arg(what, named).arg(xml.lineNumber());
    return QStringLiteral("%1格式错误: %2 (第%3行)").arg(what, named).arg(xml.lineNumber());
}

QString TooDeepRefusal(const QString& what, const QString& path)
{
    return QStringLiteral("%1的元素嵌套超过%2层,不是打印文件,打印工具不能读取: %3")
        .arg(what)
        .arg(kDeepestPrintNesting)
        .arg(QDir::toNativeSeparators(path));
}

QString DoctypeRefusal(const QString& what, const QString& path)
{
    return what + QStringLiteral("含有文档类型定义(DOCTYPE),不是打印文件,打印工具不能读取: ") +
           QDir::toNativeSeparators(path);
}

// The template is read before job is reset, so a failure here leaves job unchanged. FontSize is
// clamped to 5–30, defaulting to 9, and HeadColumns to 1–8, defaulting to 3; for example, a
// FontSize of 40 becomes 30.
bool LoadPrintJob(const QString& toolDir, const PrintCommand& command, PrintJob& job, QString& error)
{
    const QString dir = toolDir.endsWith(QLatin1Char('/')) ? toolDir : toolDir + QLatin1Char('/');
    QDomDocument templ;
    if (!LoadXml(dir + QStringLiteral("templeteXml/") + command.billCode + QStringLiteral(".xml"),
                 QStringLiteral("打印模板"), templ, error))
        return false;

    const QDomElement layout = templ.documentElement();
    job = PrintJob();
    job.isBill = command.typeId == PrintCommand::Bill;
    job.title = layout.attribute(QStringLiteral("Title"), command.billCode);
    job.landscape = layout.attribute(QStringLiteral("Orientation"))
                        .compare(QLatin1String("Landscape"), Qt::CaseInsensitive) == 0;
    job.fontSize =
        qBound(5.0, layout.attribute(QStringLiteral("FontSize"), QStringLiteral("9")).toDouble(), 30.0);
    job.headColumns =
        qBound(1, layout.attribute(QStringLiteral("HeadColumns"), QStringLiteral("3")).toInt(), 8);

    if (job.isBill)
        job.head.columns = ReadColumns(layout.firstChildElement(QStringLiteral("DataGroupHead")));
    const QString section = QStringLiteral("DataDetail");
    job.detail.columns = ReadColumns(layout.firstChildElement(section));
    job.dataFile = dir + QStringLiteral("generateXml/") + command.fileName;
    // The head comes before the lines in the files the program writes; the
    // lines are read on only in a file that puts it after them.
    DataReader data(job.isBill ? &job.head.columns : nullptr, job.detail.columns);
    if (!data.open(job.dataFile)) {
        error = data.error();
        return false;
    }
    QStringList row;
    // For a report the loop stops after the first row. For a bill it reads on until head rows
    // appear or the rows end.
    while (data.next(row) && job.isBill && data.headRows().isEmpty()) {
    }
    // Errors are checked after the loop, since next returning false may mean the end or a failure.
    if (!data.error().isEmpty()) {
        error = data.error();
        return false;
    }
    job.head.rows = data.headRows();
    // What closes a printed bill: the amount in words (a head field) and the signature lines.
    const auto headValue = [&job](const QString& name) {
        for (int i = 0; i < job.head.columns.size(); ++i) {
            if (job.head.columns.at(i).name == name)
                return job.head.rows.isEmpty() ? QString() : job.head.rows.first().value(i);
        }
        return QString();
    };
    const QString wordsField = layout.firstChildElement(section).attribute(QStringLiteral("TotalWords"));
    if (!wordsField.isEmpty())
        job.totalWords = headValue(wordsField);
    // A bill's amount is the head's: the 合计 shows the same digits as the
    // head and the words.
    for (PrintColumn& c : job.detail.columns) {
        if (!c.totalFrom.isEmpty())
            c.total = headValue(c.totalFrom);
    }
    const QDomElement signs = layout.firstChildElement(QStringLiteral("Signatures"));
    // A Sign without From gets an empty name.
    for (QDomElement sign = signs.firstChildElement(QStringLiteral("Sign")); !sign.isNull();
         sign = sign.nextSiblingElement(QStringLiteral("Sign"))) {
        const QString from = sign.attribute(QStringLiteral("From"));
        job.signatures.append(
            {sign.attribute(QStringLiteral("Caption")), from.isEmpty() ? QString() : headValue(from)});
    }
    // Checked after the data is read, so an empty template still reports this error.
    if (job.detail.columns.isEmpty()) {
        error = QStringLiteral("打印模板没有明细列: ") + command.billCode;
        return false;
    }
    return true;
}

// Without a data file, the rows already in the job are returned. Otherwise every row is read again
// without head columns. Rows read before a failure stay in rows.
bool ReadDetailRows(const PrintJob& job, QList<QStringList>& rows, QString& error)
{
    if (job.dataFile.isEmpty()) {
        rows = job.detail.rows;
        return true;
    }
    rows.clear();
    DataReader data(nullptr, job.detail.columns);
    if (!data.open(job.dataFile)) {
        error = data.error();
        return false;
    }
    QStringList row;
    while (data.next(row))
        rows.append(row);
    error = data.error();
    return error.isEmpty();
}
