/*
 * Builds the XML data files the external print tool reads. It also starts that tool.
 * BuildDataRecordNode turns a record set into a DataRecord element: one DataRow per record, with
 * one child per column that the template's column list binds to a field. CreatePrintXml copies the
 * template's Content element into a new document and puts each given node in place of the element
 * its path selects. It writes the result to the generate folder and returns only the file name,
 * which the caller adds to the PrintToolCommand text before RunPrint. Every failure in building or
 * writing throws DbError.
 */
#include "PrintXml.h"

#include "CMoney.h"
#include "Clock.h"
#include "DbError.h"
#include "Launcher.h"
#include "MsgBox.h"
#include "Numbers.h"
#include "OutputText.h"
#include "ProcessFuntionValues.h"
#include "WorkbookFault.h"
#include "sqlHelper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QUuid>
#include <cerrno>

namespace
{

Q_LOGGING_CATEGORY(lcPrintData, "wms.print")

const QString kMoneyMarker = QStringLiteral("$CMoneyToWord$:");

QString TemplateFile(const QString& templateName)
{
    return GetAppPath() + QStringLiteral("qvPrint/templeteXml/") + templateName + QStringLiteral(".xml");
}

QString GenerateFolder()
{
    return GetAppPath() + QStringLiteral("qvPrint/generateXml/");
}

// Throws DbError when the template cannot be opened, or when it does not parse. The parse message
// gives the parser's line and error text.
QDomDocument LoadTemplate(const QString& templateName)
{
    const QString path = TemplateFile(templateName);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("打印模板不存在: ") + path);
    QDomDocument doc;
    QString error;
    int line = 0;
    if (!doc.setContent(&file, &error, &line))
        throw DbError(QStringLiteral("打印模板格式错误: %1 (第%2行: %3)").arg(path).arg(line).arg(error));
    return doc;
}

// The first element, in document order, that a path of element names selects
// below node.
QDomElement FindFirst(const QDomNode& node, const QStringList& path, int depth = 0)
{
    // Depth-first and in document order: at each level it tries every child named path[depth], and
    // it goes on to the next one when a branch lacks the deeper names. For "A/B/C" it gives the
    // first C under a B under an A, even when the first A has no B.
    for (QDomElement child = node.firstChildElement(path.at(depth)); !child.isNull();
         child = child.nextSiblingElement(path.at(depth))) {
        if (depth == path.size() - 1)
            return child;
        const QDomElement found = FindFirst(child, path, depth + 1);
        if (!found.isNull())
            return found;
    }
    return {};
}

QDomElement SelectFirst(const QDomNode& root, const QString& path)
{
    // Empty parts are skipped, so "/Content/Cols" and "Content/Cols" select the same element. The
    // first name is matched against the children of root, which for a document is its root
    // element. An empty path selects nothing.
    const QStringList names = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (names.isEmpty())
        return {};
    return FindFirst(root, names);
}

// The words of the value written "#0.0#", read exactly whatever its size.
QString MoneyText(const QVariant& value)
{
    // NumberOf gives the exact amount, so large or long-fractioned values are not rounded through
    // a double. A value with no number passes its raw text to GetChineseMoney.
    if (const std::optional<Decimal> amount = NumberOf(value))
        return GetChineseMoney(FormatNumber(*amount, QStringLiteral("#0.0#")));
    return GetChineseMoney(value.toString());
}

// Only a QDomElement, a QDomNode or a QDomDocument (its root element) gives a node. Any other
// variant gives a null node, which CreatePrintXml rejects.
QDomNode NodeOf(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<QDomElement>())
        return value.value<QDomElement>();
    if (value.metaType() == QMetaType::fromType<QDomNode>())
        return value.value<QDomNode>();
    if (value.metaType() == QMetaType::fromType<QDomDocument>())
        return value.value<QDomDocument>().documentElement();
    return {};
}

// The document that owns the record nodes until CreatePrintXml copies them.
// A node does not keep its document alive, so nodes made in the template's
// document would dangle once the builder returns.
QDomDocument& NodeDocument()
{
    // One document shared by every call; each record element built is made in it and stays owned
    // by it.
    static QDomDocument doc;
    return doc;
}

} // namespace

QDomElement BuildDataRecordNode(const RecordSet& rows, const QString& str_templeteName,
                                const QString& colsPath)
{
    // An empty record set gives a null element without the template being read.
    if (rows.isEmpty())
        return {};
    QDomDocument doc = LoadTemplate(str_templeteName);
    const QDomElement cols = SelectFirst(doc, colsPath);
    if (cols.isNull())
        throw DbError(QStringLiteral("打印模板中找不到节点: ") + colsPath);

    struct Column {
        QString name;
        int field;
        bool money;
    };
    QList<Column> columns;
    // Every child element of the columns node must carry BindField naming a field of the record
    // set, or DbError is thrown. The child's tag name becomes the cell element's name.
    for (QDomElement c = cols.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        if (!c.hasAttribute(QStringLiteral("BindField")))
            throw DbError(QStringLiteral("打印模板字段缺少BindField属性: ") + c.tagName());
        QString bind = c.attribute(QStringLiteral("BindField"));
        // The marker may stand anywhere in BindField; removing it leaves the field name, and its
        // presence makes the column print as money words.
        const bool money = bind.contains(kMoneyMarker);
        bind.remove(kMoneyMarker);
        const int field = rows.fieldIndex(bind);
        if (field < 0)
            throw DbError(QStringLiteral("打印数据中没有字段: ") + bind);
        columns.append({c.tagName(), field, money});
    }

    QDomDocument& owner = NodeDocument();
    QDomElement record = owner.createElement(QStringLiteral("DataRecord"));
    for (int r = 0; r < rows.RecordCount(); ++r) {
        QDomElement row = owner.createElement(QStringLiteral("DataRow"));
        for (const Column& column : columns) {
            const QVariant value = rows.value(r, column.field);
            QDomElement cell = owner.createElement(column.name);
            // Money columns always go through MoneyText. Other columns give no text for a value
            // IsNullOrEmpty accepts. An empty text still leaves an empty cell element, so every
            // row has every column.
            const QString text =
                column.money ? MoneyText(value) : (IsNullOrEmpty(value) ? QString() : ValueText(value));
            if (!text.isEmpty())
                cell.appendChild(owner.createTextNode(text));
            row.appendChild(cell);
        }
        record.appendChild(row);
    }
    return record;
}

QDomElement BuildDataRecordNode(const RecordSetPtr& rows, const QString& str_templeteName,
                                const QString& colsPath)
{
    // A null pointer gives a null element, as an empty record set does.
    if (!rows)
        return {};
    return BuildDataRecordNode(*rows, str_templeteName, colsPath);
}

QString CreatePrintXml(const QString& templateName, const KeyValue& nodes)
{
    const QString folder = GenerateFolder();
    // Removes generated files older than one day before writing a new one.
    DeleteOldFiles(folder, QStringLiteral("*.xml"), 1);

    const QDomDocument templ = LoadTemplate(templateName);
    const QDomElement content = templ.documentElement();
    if (content.isNull() || content.tagName() != QLatin1String("Content"))
        throw DbError(QStringLiteral("打印模板缺少Content元素: ") + TemplateFile(templateName));

    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"),
                                                    QStringLiteral("version='1.0' encoding='utf-8'")));
    // importNode with deep true copies the whole Content tree into the new document, after the xml
    // processing instruction.
    doc.appendChild(doc.importNode(content, true));

    // Each key is a path into the copied template. A key that selects nothing, or a value that is
    // no node, throws DbError. Nothing is written then.
    for (const auto& [key, value] : nodes.Items()) {
        const QDomElement found = SelectFirst(doc, key);
        if (found.isNull())
            throw DbError(QStringLiteral("打印模板中找不到节点: ") + key);
        const QDomNode node = NodeOf(value);
        if (node.isNull())
            throw DbError(QStringLiteral("打印数据节点无效: ") + key);
        // The imported node is appended at the end of the parent, after its other children, not at
        // the removed element's position.
        QDomNode parent = found.parentNode();
        parent.removeChild(found);
        parent.appendChild(doc.importNode(node, true));
    }

    // A timestamp and a 32-digit GUID make the name unique; its first eight characters are the
    // date DeleteOldFiles reads.
    const QString fileName =
        Clock::Now().toString(QStringLiteral("yyyyMMdd-HHmmss")) + GetGuidStr() + QStringLiteral(".xml");
    if (!QDir().mkpath(folder))
        throw DbError(QStringLiteral("无法创建打印数据文件夹: ") + folder);
    // Written beside its name and renamed when whole (never through the
    // system's temporary folder): a file that could not be written whole
    // (a full disk) is not left behind.
    QSaveFile file(folder + fileName);
    const QByteArray text = doc.toByteArray(1);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        // errno is taken right after the failed step, before logging can change it. DiskIsFull
        // then picks between the full-disk message and the message naming the file.
        const int cause = errno;
        qCWarning(lcPrintData).noquote() << folder + fileName << file.errorString();
        throw DbError(DiskIsFull(cause, folder) ? QStringLiteral("磁盘空间不足,打印数据文件没有写成!")
                                                : QStringLiteral("无法写入打印数据文件%1,文件没有写成!")
                                                      .arg(QDir::toNativeSeparators(folder + fileName)));
    }
    return fileName;
}

// days -1 removes every matching file. Otherwise a file is removed when its name is at least 13
// characters long and its first eight characters, read as a yyyyMMdd number, are at or before
// today less days. With days 1, today's files stay.
void DeleteOldFiles(const QString& folder, const QString& pattern, int days)
{
    const qint64 limit = Clock::Today().addDays(-days).toString(QStringLiteral("yyyyMMdd")).toLongLong();
    QDir dir(folder);
    if (!dir.exists())
        return;
    const QFileInfoList files =
        dir.entryInfoList({pattern}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& info : files) {
        const QString name = info.fileName();
        const bool old = days == -1 || (name.size() >= 13 && ReadNumber(name.left(8)) <= double(limit));
        // A file still held by the print tool is simply left for the next run.
        if (old)
            QFile::remove(info.absoluteFilePath());
    }
}

QString GetGuidStr()
{
    const QUuid id = QUuid::createUuid();
    // A null id gives the empty text. Otherwise Id128 writes 32 hex digits without braces or
    // dashes, made upper case here.
    if (id.isNull())
        return QString();
    return id.toString(QUuid::Id128).toUpper();
}

QString PrintToolCommand(PrintKind kind, const QString& billCode)
{
    // The text ends with "FileName=" and no value, so a file name appended to it becomes that
    // parameter's value.
    return QStringLiteral("ulmPrint:TypeId=%1&BillCode=%2&FileName=").arg(int(kind)).arg(billCode);
}

void RunPrint(const QString& command)
{
#ifdef Q_OS_WIN
    const QString tool = GetAppPath() + QStringLiteral("qvPrint/qvPrint.exe");
#else
    const QString tool = GetAppPath() + QStringLiteral("qvPrint/qvPrint");
#endif
    // A tool that cannot be started is reported to the user with its path; nothing is thrown.
    if (!Launcher::StartDetached(tool, {command}))
        MsgBox::SystemError(QStringLiteral("无法启动打印程序: ") + QDir::toNativeSeparators(tool));
}
