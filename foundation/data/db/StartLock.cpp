#include "StartLock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace
{

// What a lock file says of the copy that wrote it: QLockFile writes its
// process id, program name, computer name, the computer's id and the id of
// the computer's current start, one a line.
struct LockOwner {
    bool readable = false; // the file names a process at all
    qint64 pid = 0;
    QString program;
    QString host;
    QByteArray machine;
    QByteArray boot;

    // A computer is known by its id; by its name where the lock has none.
    bool thisComputer() const
    {
        return machine.isEmpty() ? host.isEmpty() || host == QSysInfo::machineHostName()
                                 : machine == QSysInfo::machineUniqueId();
    }
};

LockOwner ReadOwner(int fd)
{
    LockOwner owner;
    QByteArray text(4096, Qt::Uninitialized);
    const ssize_t got = ::pread(fd, text.data(), size_t(text.size()), 0);
    if (got <= 0)
        return owner;
    text.truncate(got);
    const QList<QByteArray> lines = text.split('\n');
    bool ok = false;
    owner.pid = lines.value(0).trimmed().toLongLong(&ok);
    owner.readable = ok && owner.pid > 0 && lines.size() >= 3;
    owner.program = QString::fromUtf8(lines.value(1).trimmed());
    owner.host = QString::fromUtf8(lines.value(2).trimmed());
    owner.machine = lines.value(3).trimmed();
    owner.boot = lines.value(4).trimmed();
    return owner;
}

// Whether the system's list of locks holds a lock on the file lstat
// described: a running copy's lock, told without opening the file (which
// another user's copy may have made unreadable).
bool LockedInSystemList(const struct stat& file)
{
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return false;
    const QByteArray id = QByteArray::number(major(file.st_dev), 16).rightJustified(2, '0') + ':' +
                          QByteArray::number(minor(file.st_dev), 16).rightJustified(2, '0') + ':' +
                          QByteArray::number(qulonglong(file.st_ino));
    for (const QByteArray& line : locks.readAll().split('\n'))
        if (line.simplified().split(' ').contains(id))
            return true;
    return false;
}

// The name of the program process pid runs; empty when it cannot be told.
QString ProgramOf(qint64 pid)
{
    const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    if (!exe.isEmpty())
        return QFileInfo(exe).fileName();
    // Another user's process: its short name is readable by all.
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(comm.readAll().trimmed());
}

// Whether process pid of this computer is a copy of this program.
bool IsRunningCopy(qint64 pid)
{
    if (pid == QCoreApplication::applicationPid())
        return false; // this program holds no lock yet: the file was left by another start
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return false;
    const QString running = ProgramOf(pid);
    const QString mine = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // The short name of a process is cut to 15 characters.
    return running.isEmpty() || running == mine || (running.size() == 15 && mine.startsWith(running));
}

// Whether the lock file open as fd was written by a copy that still runs
// (owner is what it says): a copy running on this computer keeps its lock
// file locked for as long as it runs; one whose owner is named is taken to
// run when it names another computer, or a process of this computer that is
// still a copy of this program and was started since the computer was. An
// empty or garbled file (what a power loss just after it was made leaves)
// names nobody.
bool WrittenByRunningCopy(int fd, LockOwner& owner)
{
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        owner = ReadOwner(fd); // for where it runs
        return errno == EWOULDBLOCK;
    }
    owner = ReadOwner(fd);
    struct stat info = {};
    if (!owner.readable && ::fstat(fd, &info) == 0 && info.st_size == 0) {
        // A copy that has just made its file locks and fills it a moment
        // later: an empty file is looked at once more.
        ::flock(fd, LOCK_UN);
        ::usleep(50 * 1000);
        if (::flock(fd, LOCK_SH | LOCK_NB) != 0)
            return errno == EWOULDBLOCK;
        owner = ReadOwner(fd);
    }
    if (!owner.readable)
        return false;
    if (!owner.thisComputer())
        return true;
    if (!owner.boot.isEmpty() && owner.boot != QSysInfo::bootUniqueId())
        return false; // written before the computer last started
    return IsRunningCopy(owner.pid);
}

enum class LeftLock {
    Held,     // a running copy's
    Gone,     // removed, or gone meanwhile: to be taken anew
    Stays,    // nobody's, but the folder does not let it be removed
    NotALock, // a folder: nothing the program made, nor removes
};

struct Judged {
    LeftLock left = LeftLock::Gone;
    LockOwner owner;        // where its text could be read
    QDateTime written;      // when the lock was last written
    bool elsewhere = false; // held by a copy on another computer
};

// Removes the file at path when it is still the one judged (device and
// inode as lstat gave them): it is moved aside first, so that a lock another
// copy made there meanwhile is never removed (it is put back).
LeftLock RemoveJudged(const QString& path, const struct stat& judged)
{
    const QByteArray name = QFile::encodeName(path);
    const QByteArray aside = name + ".taken-" + QByteArray::number(QCoreApplication::applicationPid());
    if (::rename(name.constData(), aside.constData()) != 0)
        return errno == ENOENT ? LeftLock::Gone : LeftLock::Stays;
    struct stat moved = {};
    if (::lstat(aside.constData(), &moved) == 0 &&
        (moved.st_dev != judged.st_dev || moved.st_ino != judged.st_ino)) {
        // Another copy's lock, made meanwhile: back where it was.
        [[maybe_unused]] const int back = ::link(aside.constData(), name.constData());
    }
    ::unlink(aside.constData());
    return LeftLock::Gone;
}

// Judges the lock file that refused QLockFile (which takes over only a lock
// it can read and finds stale): a lock still locked, or written by a copy
// that still runs, is held; a folder is no lock; any other (empty, garbled,
// unreadable to this user, a named pipe, a link) is removed, or stays where
// the folder does not let it be removed.
Judged JudgeLeftLock(const QString& path)
{
    Judged out;
    const QByteArray name = QFile::encodeName(path);
    struct stat judged = {};
    if (::lstat(name.constData(), &judged) != 0) {
        out.left = errno == ENOENT ? LeftLock::Gone : LeftLock::Stays;
        return out;
    }
    out.written = QDateTime::fromSecsSinceEpoch(judged.st_mtim.tv_sec);
    if (S_ISDIR(judged.st_mode)) {
        out.left = LeftLock::NotALock;
        return out;
    }
    // Opened without waiting: a named pipe there must not hold the start.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // Unreadable to this user, or a link: a running copy is told by
        // its lock alone.
        if (errno == ENOENT)
            out.left = LeftLock::Gone;
        else if (S_ISREG(judged.st_mode) && LockedInSystemList(judged))
            out.left = LeftLock::Held;
        else
            out.left = RemoveJudged(path, judged);
        return out;
    }
    struct stat opened = {};
    const bool same =
        ::fstat(fd, &opened) == 0 && opened.st_dev == judged.st_dev && opened.st_ino == judged.st_ino;
    if (!same) {
        ::close(fd);
        out.left = LeftLock::Gone; // replaced meanwhile: judged again
        return out;
    }
    const bool held = S_ISREG(opened.st_mode) && WrittenByRunningCopy(fd, out.owner);
    if (held && out.owner.readable && !out.owner.thisComputer())
        out.elsewhere = true;
    // Removed while this start still keeps it locked, so that two starts
    // never both take it over.
    out.left = held ? LeftLock::Held : RemoveJudged(path, judged);
    ::close(fd);
    return out;
}

bool FolderWritable(const QString& folder)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

QString HeldSentence(const Judged& judged, const QString& path)
{
    if (!judged.elsewhere)
        return QStringLiteral("当前系统已打开!");
    return QStringLiteral("当前系统已在计算机%1上打开(%2起),请先在那台计算机上退出系统,"
                          "若那台计算机已关机,请删除文件%3后再启动!")
        .arg(judged.owner.host, judged.written.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
             QDir::toNativeSeparators(path));
}

} // namespace

StartLock::StartLock(QString path) : m_path(std::move(path)) {}

StartLock::~StartLock() = default;

StartLock::Outcome StartLock::take()
{
    if (m_lock)
        return Outcome::Taken;
    m_refusal.clear();
    const QString folder = QFileInfo(m_path).absolutePath();
    const QString shown = QDir::toNativeSeparators(m_path);
    // What a lock nobody holds but that cannot be replaced leaves: a folder
    // this user may not write runs without a lock, saving nothing; any other
    // start is refused, as it cannot tell other copies it runs.
    const auto cannotReplace = [&] {
        if (!FolderWritable(folder))
            return Outcome::ReadOnly;
        m_refusal = QStringLiteral("无法取代启动锁文件%1,请删除它后再启动!").arg(shown);
        return Outcome::Refused;
    };
    const auto judge = [&](const Judged& judged) {
        switch (judged.left) {
        case LeftLock::Held:
            m_refusal = HeldSentence(judged, m_path);
            return Outcome::Refused;
        case LeftLock::NotALock:
            m_refusal = QStringLiteral("启动锁%1是一个文件夹,请删除它后再启动!").arg(shown);
            return Outcome::Refused;
        case LeftLock::Stays:
            return cannotReplace();
        case LeftLock::Gone:
            break;
        }
        return Outcome::Taken; // to be taken anew
    };
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Something other than a file there (a named pipe QLockFile would
        // wait on for ever to read, a link, a folder) is judged before
        // QLockFile looks.
        struct stat there = {};
        if (::lstat(QFile::encodeName(m_path).constData(), &there) == 0 && !S_ISREG(there.st_mode)) {
            const Outcome judged = judge(JudgeLeftLock(m_path));
            if (judged != Outcome::Taken)
                return judged;
            continue;
        }
        auto lock = std::make_unique<QLockFile>(m_path);
        // Only a copy that still runs holds the program: the lock of a copy
        // that died is taken over, however young it is, and a live one never
        // goes stale.
        lock->setStaleLockTime(0);
        if (lock->tryLock(0)) {
            // Readable by every user, whatever this one's file mask: a
            // second user's start then tells whose copy runs.
            QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                              QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther);
            m_lock = std::move(lock);
            return Outcome::Taken;
        }
        switch (lock->error()) {
        case QLockFile::LockFailedError: {
            const Outcome judged = judge(JudgeLeftLock(m_path));
            if (judged != Outcome::Taken)
                return judged;
            continue;
        }
        case QLockFile::PermissionError: {
            // A folder this user may not write: a copy may still run there.
            const Judged judged = JudgeLeftLock(m_path);
            if (judged.left == LeftLock::Held || judged.left == LeftLock::NotALock)
                return judge(judged);
            return Outcome::ReadOnly;
        }
        default:
            m_refusal =
                QStringLiteral("无法创建启动锁文件%1,请检查程序文件夹的磁盘空间和权限后再启动!").arg(shown);
            return Outcome::Refused;
        }
    }
    // Another start takes the folder again and again: it runs.
    m_refusal = QStringLiteral("当前系统已打开!");
    return Outcome::Refused;
}

QString ReadOnlyStartNote(const QString& programFolder, const QString& databaseFile)
{
    if (!FolderWritable(programFolder))
        return QStringLiteral("程序文件夹%1只能读取,不能写入,这次登录后不能保存任何数据!")
            .arg(QDir::toNativeSeparators(QDir::cleanPath(programFolder)));
    const QFileInfo db(databaseFile);
    if (databaseFile.isEmpty() || !db.exists())
        return {};
    const bool fileWritable =
        ::faccessat(AT_FDCWD, QFile::encodeName(db.absoluteFilePath()).constData(), W_OK, AT_EACCESS) == 0;
    if (!fileWritable || !FolderWritable(db.absolutePath()))
        return QStringLiteral("数据库文件%1只能读取,不能写入,这次登录后不能保存任何数据!")
            .arg(QDir::toNativeSeparators(db.absoluteFilePath()));
    return {};
}
