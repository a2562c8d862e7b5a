/*
 * Explains failed workbook writes and checks that a written workbook is whole. DiskIsFull and
 * WorkbookFaultSentence turn a libxlsxwriter error code and the errno kept with it into the
 * sentence shown to the user, and they log both. WorkbookIsWhole maps the finished file and walks
 * its ZIP central directory. Each entry's local header leads to its data, which PartIsWhole
 * inflates and checks against the size and CRC-32 recorded for it. XML and .rels parts must also
 * end by closing their root element, so a file cut short or with a damaged part is caught even
 * when the library reported no error.
 */
#include "WorkbookFault.h"

#include <QFile>
#include <QLoggingCategory>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/statvfs.h>
#include <xlsxwriter.h>
#include <zlib.h>

namespace
{

Q_LOGGING_CATEGORY(lcWorkbook, "wms.export")

// Below this much free room a failed write is taken for a full disk: the
// system's own code is not always kept through the library's cleaning up.
constexpr unsigned long long kNearlyFullBytes = 1024 * 1024;

} // namespace

bool DiskIsFull(int lastErrno, const QString& folder)
{
    // ENOSPC or EDQUOT count as full at once. Otherwise the free room left for unprivileged users
    // decides, and a folder that statvfs cannot read is taken as not full.
    if (lastErrno == ENOSPC || lastErrno == EDQUOT)
        return true;
    struct statvfs room {
    };
    if (::statvfs(QFile::encodeName(folder).constData(), &room) != 0)
        return false;
    return static_cast<unsigned long long>(room.f_bavail) * room.f_frsize < kNearlyFullBytes;
}

QString WorkbookFaultSentence(int error, int lastErrno, const QString& folder)
{
    // Logs the library's code, its message and errno first, so each sentence returned leaves its
    // cause in the log.
    const auto code = static_cast<lxw_error>(error);
    qCWarning(lcWorkbook).noquote() << "libxlsxwriter" << error << lxw_strerror(code) << "errno" << lastErrno;
    switch (code) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        return QStringLiteral("内存不足,文件没有写成!");
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_PARAMETER_ERROR:
    case LXW_ERROR_ZIP_BAD_ZIP_FILE:
    case LXW_ERROR_ZIP_INTERNAL_ERROR:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        // All file and ZIP errors share one test: a full disk first, then a permission or
        // read-only errno, and only then a sentence told apart by whether the file could not be
        // created.
        if (DiskIsFull(lastErrno, folder))
            return QStringLiteral("磁盘空间不足,文件没有写成!");
        if (lastErrno == EACCES || lastErrno == EPERM || lastErrno == EROFS)
            return QStringLiteral("没有写入文件夹的权限,文件没有写成!");
        return code == LXW_ERROR_CREATING_XLSX_FILE ? QStringLiteral("无法创建文件,文件没有写成!")
                                                    : QStringLiteral("写入文件时出错,文件没有写成!");
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
        return QStringLiteral("数据超出工作表的限制,文件没有写成!");
    default:
        return QStringLiteral("生成工作簿时出错,文件没有写成!");
    }
}

namespace
{

// Reads bytes in little-endian order, as ZIP stores its fields: bytes 0x34 0x12 give 0x1234.
quint32 Le(const uchar* p, int bytes)
{
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

// The root element's name of an XML text's beginning; empty when there is none.
QByteArray RootName(const QByteArray& head)
{
    qsizetype at = 0;
    for (;;) {
        // Skips declarations and processing instructions ("<?", "<!") up to their '>', then takes
        // the first other tag. A name that runs to the end of head gives the empty text, as the
        // name may be cut off there.
        at = head.indexOf('<', at);
        if (at < 0 || at + 1 >= head.size())
            return {};
        const char next = head.at(at + 1);
        if (next != '?' && next != '!')
            break;
        at = head.indexOf('>', at);
        if (at < 0)
            return {};
    }
    qsizetype end = at + 1;
    while (end < head.size() && !std::strchr(" \t\r\n/>", head.at(end)))
        ++end;
    return end < head.size() ? head.mid(at + 1, end - at - 1) : QByteArray();
}

// Inflates one part (method 0 or 8) and checks its size and checksum, and,
// for an XML part, that its root element is closed at its end.
bool PartIsWhole(const uchar* data, quint32 packed, int method, quint32 size, quint32 crc, bool xml)
{
    // head keeps the first 512 bytes for the root name. tail keeps between 512 and 1024 of the
    // last bytes, trimmed only when it passes 1024, so the closing tag is seen without holding the
    // whole part.
    constexpr int kKept = 512;
    QByteArray head;
    QByteArray tail;
    uLong sum = crc32(0, nullptr, 0);
    quint64 total = 0;
    const auto take = [&](const uchar* bytes, size_t n) {
        sum = crc32(sum, bytes, uInt(n));
        total += n;
        if (head.size() < kKept)
            head.append(reinterpret_cast<const char*>(bytes),
                        qsizetype(std::min<size_t>(n, kKept - head.size())));
        tail.append(reinterpret_cast<const char*>(bytes), qsizetype(n));
        if (tail.size() > 2 * kKept)
            tail.remove(0, tail.size() - kKept);
    };
    if (method == 0) {
        // A stored part must have the same packed and unpacked size.
        if (packed != size)
            return false;
        take(data, packed);
    } else if (method == Z_DEFLATED) {
        z_stream z{};
        // Negative window bits read raw deflate data with no zlib header, as ZIP stores it.
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
            return false;
        z.next_in = const_cast<uchar*>(data);
        z.avail_in = packed;
        uchar out[64 * 1024];
        int rc = Z_OK;
        while (rc == Z_OK) {
            z.next_out = out;
            z.avail_out = sizeof out;
            rc = inflate(&z, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END)
                break;
            take(out, sizeof out - z.avail_out);
            // Z_OK with all input used and output room left means inflate wants input that is not
            // there.
            if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0)
                rc = Z_DATA_ERROR; // the stream ends short
        }
        inflateEnd(&z);
        if (rc != Z_STREAM_END)
            return false;
    } else {
        return false;
    }
    if (total != size || sum != crc)
        return false;
    if (!xml)
        return true;
    const QByteArray root = RootName(head);
    const QByteArray end = tail.trimmed();
    // The part is whole when the trimmed end closes the root by name, or when the root closed
    // itself and no closing tag is anywhere in the tail.
    return !root.isEmpty() &&
           (end.endsWith("</" + root + '>') || (end.endsWith("/>") && !end.contains("</")));
}

} // namespace

bool WorkbookIsWhole(const QString& path)
{
    QFile file(path);
    // 22 bytes is the smallest end-of-central-directory record, so a shorter file cannot be a ZIP.
    if (!file.open(QIODevice::ReadOnly) || file.size() < 22)
        return false;
    const qint64 length = file.size();
    const uchar* zip = file.map(0, length);
    if (!zip)
        return false;
    // The end of the central directory, within the last 64 KB.
    qint64 eocd = -1;
    // Searches backwards from the last place the record can start, no further than the longest ZIP
    // comment (65535 bytes) allows.
    for (qint64 at = length - 22; at >= 0 && at >= length - 22 - 65535; --at)
        if (Le(zip + at, 4) == 0x06054b50) {
            eocd = at;
            break;
        }
    if (eocd < 0)
        return false;
    const quint32 entries = Le(zip + eocd + 10, 2);
    const quint32 dirSize = Le(zip + eocd + 12, 4);
    qint64 at = Le(zip + eocd + 16, 4);
    // The central directory must list at least one entry and end before the end record.
    if (entries == 0 || at + dirSize > eocd)
        return false;
    for (quint32 n = 0; n < entries; ++n) {
        // Each central entry is 46 fixed bytes, then its name, extra field and comment. The
        // entry's name, offsets and sizes must lie within the file, or the workbook fails.
        if (at + 46 > eocd || Le(zip + at, 4) != 0x02014b50)
            return false;
        const int method = int(Le(zip + at + 10, 2));
        const quint32 crc = Le(zip + at + 16, 4);
        const quint32 packed = Le(zip + at + 20, 4);
        const quint32 size = Le(zip + at + 24, 4);
        const quint32 nameLength = Le(zip + at + 28, 2);
        const quint32 extraLength = Le(zip + at + 30, 2);
        const quint32 commentLength = Le(zip + at + 32, 2);
        const qint64 local = Le(zip + at + 42, 4);
        if (at + 46 + nameLength > eocd)
            return false;
        const QByteArray name(reinterpret_cast<const char*>(zip + at + 46), qsizetype(nameLength));
        if (local + 30 > length || Le(zip + local, 4) != 0x04034b50)
            return false;
        // The data begins after the local header's 30 bytes and its own name and extra field
        // lengths, which may differ from the central entry's.
        const qint64 data = local + 30 + Le(zip + local + 26, 2) + Le(zip + local + 28, 2);
        if (data + packed > length)
            return false;
        const bool xml = name.endsWith(".xml") || name.endsWith(".rels");
        if (!PartIsWhole(zip + data, packed, method, size, crc, xml))
            return false;
        at += 46 + nameLength + extraLength + commentLength;
    }
    // Reached only when every listed entry passed every check.
    return true;
}
