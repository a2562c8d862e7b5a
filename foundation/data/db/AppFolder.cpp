/*
 * Finds the program folder and the database file, and reads single settings from INI files.
 * GetAppPath gives the executable's folder, or the folder set by SetAppPathOverride, always ending
 * with "/". dbFolder reads linkDB.ini in that folder to pick the database folder, and
 * CurrentDbFile and GetDBPath join it with dbName. GetDBPath also checks that the file exists. The
 * flags and hooks it uses live in cs(), which the setters at the end of the file write.
 */
#include "AppFolder.h"

#include "Cp936.h"
#include "DbDetail.h"
#include "MsgBox.h"
#include "Numbers.h"
#include "mod_public.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

using namespace dbdetail;

// ---- program folder and configuration ----

QString GetAppPath()
{
    QString path =
        cs().appPathOverride.isEmpty() ? QCoreApplication::applicationDirPath() : cs().appPathOverride;
    // The trailing slash lets callers append a file name directly, so "/opt/wms" becomes
    // "/opt/wms/".
    if (!path.endsWith(QLatin1Char('/')))
        path.append(QLatin1Char('/'));
    return path;
}

void SetAppPathOverride(const QString& folder)
{
    cs().appPathOverride = folder;
}

QString ReadIniValue(const QString& section, const QString& key, const QString& fileName)
{
    QFile file(fileName);
    // A file that is missing or cannot be read gives the same empty result as a missing key.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    // Files saved here are UTF-8, often with a byte-order mark; older ones are
    // in code page 936, which is seldom also valid UTF-8 once it holds Chinese.
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(bytes.mid(3));
    } else {
        // The decoder is stateless, so hasError after one decode shows whether the whole file was
        // valid UTF-8; if it was not, the whole file is decoded again as code page 936.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = utf8.decode(bytes);
        if (utf8.hasError())
            text = Cp936::decode(bytes);
    }
    bool inSection = false;
    // Trimming each line also drops the '\r' of CRLF line ends.
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            // The section name runs from '[' to the first ']', or to the end of the line when
            // there is none, so "[ db_link ]" matches "DB_Link". The first matching key anywhere
            // in the file wins, even when a section name appears more than once.
            const QStringView name = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection)
            continue;
        // The key is the text before the first '=', so a value may itself contain '='.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        if (line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0)
            continue;
        QStringView value = line.mid(eq + 1).trimmed();
        // One pair of matching quotes is stripped: 'abc' gives abc, while a lone leading quote
        // stays.
        if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
            value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        // A setting holds at most 126 characters; anything after is ignored.
        return value.left(126).toString();
    }
    return {};
}

QString dbdetail::dbName()
{
    return SysVar.Sys_dbName.isEmpty() ? QStringLiteral("wms.db") : SysVar.Sys_dbName;
}

namespace
{

QString dbFolder()
{
    const QString ini = GetAppPath() + QStringLiteral("linkDB.ini");
    const QString linkType = ReadIniValue(QStringLiteral("DB_Link"), QStringLiteral("LinkType"), ini);
    const QString dbPath = ReadIniValue(QStringLiteral("DB_Link"), QStringLiteral("DBPath"), ini);
    // A nonzero LinkType together with a non-blank DBPath selects that folder. The folder is
    // joined to the file name exactly as written, so DBPath needs its own trailing separator.
    if (ReadNumber(linkType) != 0 && !dbPath.trimmed().isEmpty()) {
        const QString folder = QString(dbPath).replace(QLatin1Char('\\'), QLatin1Char('/'));
        // A relative folder is taken from the program folder, not from wherever the program was started.
        return QDir::isRelativePath(folder) ? GetAppPath() + folder : folder;
    }
    return GetAppPath();
}
} // namespace

QString CurrentDbFile()
{
    // The file's existence is not checked here.
    return dbFolder() + dbName();
}

QString GetDBPath()
{
    const QString folder = dbFolder();
    const QFileInfo info(folder + dbName());
    // A directory or a hidden file with the database's name counts as missing.
    if (!info.exists() || !info.isFile() || info.isHidden()) {
        const QString text = QStringLiteral("数据库文件路径错误,系统即将退出!");
        // If the end hook returns, as a test's hook may, the DbError below is still thrown.
        if (cs().endOnMissingDb) {
            MsgBox::Show(text, MsgIcon::Exclamation, QStringLiteral("System"));
            endProgram();
        }
        throw DbError(QStringLiteral("数据库文件路径错误!") + QDir::toNativeSeparators(info.filePath()));
    }
    return folder;
}

void SetEndProgramOnMissingDb(bool on)
{
    cs().endOnMissingDb = on;
    // starting also makes lock-wait messages say the database is being opened.
    cs().starting = on;
}

void SetEndProgramHook(std::function<void()> hook)
{
    // With an empty hook, endProgram calls std::exit(0).
    cs().endHook = std::move(hook);
}
