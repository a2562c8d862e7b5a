#include "WorkbookFault.h"

#include <QFile>
#include <QLoggingCategory>
#include <cerrno>
#include <sys/statvfs.h>
#include <xlsxwriter.h>

namespace
{

Q_LOGGING_CATEGORY(lcWorkbook, "wms.export")

// Below this much free room a failed write is taken for a full disk: the
// system's own code is not always kept through the library's cleaning up.
constexpr unsigned long long kNearlyFullBytes = 1024 * 1024;

bool diskFull(int lastErrno, const QString& folder)
{
    if (lastErrno == ENOSPC || lastErrno == EDQUOT)
        return true;
    struct statvfs room {
    };
    if (::statvfs(QFile::encodeName(folder).constData(), &room) != 0)
        return false;
    return static_cast<unsigned long long>(room.f_bavail) * room.f_frsize < kNearlyFullBytes;
}

} // namespace

QString WorkbookFaultSentence(int error, int lastErrno, const QString& folder)
{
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
        if (diskFull(lastErrno, folder))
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
