// One running copy per program folder, whoever started it: the start lock
// judged without a window, for each kind of file a start may find there.
#include "StartLock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr uid_t kNobody = 65534;

// This thread's file-system user and group, nobody's while it lives: the
// file modes hold again for a test run as root (root reads any file).
class AsNobody
{
  public:
    AsNobody()
    {
        ::setfsgid(kNobody);
        ::setfsuid(kNobody);
    }
    ~AsNobody()
    {
        ::setfsuid(0);
        ::setfsgid(0);
    }
    AsNobody(const AsNobody&) = delete;
    AsNobody& operator=(const AsNobody&) = delete;
};

class StartLockTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Every user may write the program folder, as a shared one.
        QFile::setPermissions(m_dir.path(), QFileDevice::Permissions(0x7777));
    }
    QString folder() const { return m_dir.path() + QLatin1Char('/'); }
    QString lockPath() const { return folder() + QStringLiteral("wms.lock"); }
    static bool root() { return ::geteuid() == 0; }

    // A lock file as a copy leaves it: the lines QLockFile writes.
    void writeLock(const QByteArray& text) const
    {
        QFile file(lockPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    // The lines of a lock this computer's copy pid writes.
    static QByteArray lockOf(qint64 pid, const QByteArray& host = QSysInfo::machineHostName().toUtf8(),
                             const QByteArray& machine = QSysInfo::machineUniqueId(),
                             const QByteArray& boot = QSysInfo::bootUniqueId())
    {
        const QByteArray program = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8();
        return QByteArray::number(pid) + '\n' + program + '\n' + host + '\n' + machine + '\n' + boot + '\n';
    }
    qint64 namedPid() const
    {
        QFile file(lockPath());
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        return file.readLine().trimmed().toLongLong();
    }
    ino_t inode() const
    {
        struct stat st = {};
        return ::lstat(QFile::encodeName(lockPath()).constData(), &st) == 0 ? st.st_ino : 0;
    }

  private:
    QTemporaryDir m_dir;
};

// A running copy holds the folder however its lock file reads to the second
// user: one started with a file mask that leaves the file unreadable to
// others (0600), or a file of mode 000, is told by its lock, which is still
// locked, and stays where it is.
TEST_F(StartLockTest, ARunningCopysLockRefusesEveryOtherUser)
{
    StartLock running(lockPath());
    ASSERT_EQ(running.take(), StartLock::Outcome::Taken);
    const ino_t held = inode();
    const struct {
        const char* what;
        QFileDevice::Permissions mode;
        bool nobody;
    } cases[] = {
        {"readable, the same user", QFileDevice::ReadOwner | QFileDevice::ReadOther, false},
        {"readable, another user", QFileDevice::ReadOwner | QFileDevice::ReadOther, true},
        {"owner only (file mask 077), another user", QFileDevice::ReadOwner | QFileDevice::WriteOwner, true},
        {"mode 000, another user", {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.nobody && !root())
            continue; // another user is needed
        ASSERT_TRUE(QFile::setPermissions(lockPath(), c.mode));
        StartLock second(lockPath());
        StartLock::Outcome outcome;
        {
            std::unique_ptr<AsNobody> as = c.nobody ? std::make_unique<AsNobody>() : nullptr;
            outcome = second.take();
        }
        EXPECT_EQ(outcome, StartLock::Outcome::Refused);
        EXPECT_EQ(second.refusal(), QStringLiteral("当前系统已打开!"));
        EXPECT_FALSE(second.held());
        EXPECT_EQ(inode(), held); // the running copy's lock, untouched
    }
}

// The lock a copy takes is readable by every user, whatever its file mask,
// and goes with it.
TEST_F(StartLockTest, ATakenLockIsReadableByAllAndGoesWithItsCopy)
{
    const mode_t mask = ::umask(077);
    {
        StartLock lock(lockPath());
        const StartLock::Outcome outcome = lock.take();
        ::umask(mask);
        ASSERT_EQ(outcome, StartLock::Outcome::Taken);
        EXPECT_TRUE(lock.held());
        EXPECT_TRUE(QFile::permissions(lockPath()) & QFileDevice::ReadOther);
        EXPECT_EQ(namedPid(), QCoreApplication::applicationPid());
        EXPECT_EQ(lock.take(), StartLock::Outcome::Taken); // taken once, kept
    }
    EXPECT_FALSE(QFile::exists(lockPath()));
}

// A lock of a copy on another computer keeps the start out, and the sentence
// names that computer and the time its lock was written, and says what to do.
TEST_F(StartLockTest, ALockOfAnotherComputerNamesItAndSaysWhatToDo)
{
    writeLock(lockOf(4242, "仓库-PC2", "0123456789abcdef0123456789abcdef", "another-start"));
    const QDateTime written(QDate(2026, 12, 1), QTime(8, 30, 5));
    {
        QFile file(lockPath());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(written, QFileDevice::FileModificationTime));
    }
    StartLock lock(lockPath());
    EXPECT_EQ(lock.take(), StartLock::Outcome::Refused);
    EXPECT_EQ(lock.refusal(), QStringLiteral("当前系统已在计算机仓库-PC2上打开(2026-12-01 08:30:05起),"
                                             "请先在那台计算机上退出系统,若那台计算机已关机,请删除文件") +
                                  QDir::toNativeSeparators(lockPath()) + QStringLiteral("后再启动!"));
    EXPECT_TRUE(QFile::exists(lockPath()));

    // Once the file is removed, as the sentence says, the start runs.
    ASSERT_TRUE(QFile::remove(lockPath()));
    EXPECT_EQ(lock.take(), StartLock::Outcome::Taken);
}

// What no running copy holds is taken over, as the program always did: the
// lock of a copy that died, an empty or garbled file (what a power loss just
// after it was made leaves), one unreadable to this user, a named pipe, a
// lock naming this very process (left by an earlier start).
TEST_F(StartLockTest, EveryLeftoverIsTakenOver)
{
    QProcess gone;
    gone.start(QStringLiteral("true"), {});
    ASSERT_TRUE(gone.waitForStarted());
    const qint64 deadPid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished());
    const qint64 self = QCoreApplication::applicationPid();

    enum Kind { File, UnreadableFile, Pipe };
    const struct {
        const char* what;
        QByteArray text;
        Kind kind;
    } cases[] = {
        {"a copy that died", lockOf(deadPid), File},
        {"empty", {}, File},
        {"garbled", QByteArray("\x01\xfe garbage\n\n\xff", 14), File},
        {"unreadable to this user, nobody holding it", lockOf(deadPid), UnreadableFile},
        {"a named pipe", {}, Pipe},
        {"this very process's number", lockOf(self), File},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.kind == UnreadableFile && !root())
            continue; // another user is needed
        QFile::remove(lockPath());
        if (c.kind == Pipe) {
            ASSERT_EQ(::mkfifo(QFile::encodeName(lockPath()).constData(), 0600), 0);
        } else {
            writeLock(c.text);
            if (c.kind == UnreadableFile) {
                ASSERT_TRUE(
                    QFile::setPermissions(lockPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
            }
        }
        StartLock lock(lockPath());
        StartLock::Outcome outcome;
        {
            std::unique_ptr<AsNobody> as = c.kind == UnreadableFile ? std::make_unique<AsNobody>() : nullptr;
            outcome = lock.take();
        }
        EXPECT_EQ(outcome, StartLock::Outcome::Taken) << lock.refusal().toStdString();
        EXPECT_TRUE(lock.refusal().isEmpty());
        EXPECT_EQ(namedPid(), self); // it holds the lock now, naming itself
    }
}

// A start that cannot take the lock says why and does not run beside
// another copy: a folder where the lock belongs, or no lock to be made at
// all. One that may not write the program folder runs where no copy does,
// saving nothing, and is refused where one does.
TEST_F(StartLockTest, AStartThatCannotTakeTheLockSaysSo)
{
    ASSERT_TRUE(QDir().mkdir(lockPath()));
    StartLock onFolder(lockPath());
    EXPECT_EQ(onFolder.take(), StartLock::Outcome::Refused);
    EXPECT_EQ(onFolder.refusal(), QStringLiteral("启动锁") + QDir::toNativeSeparators(lockPath()) +
                                      QStringLiteral("是一个文件夹,请删除它后再启动!"));
    EXPECT_TRUE(QFileInfo(lockPath()).isDir()); // nothing of the clerk's is removed
    ASSERT_TRUE(QDir().rmdir(lockPath()));

    StartLock nowhere(folder() + QStringLiteral("missing/wms.lock"));
    EXPECT_EQ(nowhere.take(), StartLock::Outcome::Refused);
    EXPECT_TRUE(nowhere.refusal().startsWith(QStringLiteral("无法创建启动锁文件")))
        << nowhere.refusal().toStdString();

    if (!root())
        GTEST_SKIP() << "another user is needed for a folder this one may not write";
    const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                              QFileDevice::ExeOther;
    {
        // No copy runs: this one runs without a lock, and says so at login.
        ASSERT_TRUE(QFile::setPermissions(folder(), readOnly));
        AsNobody as;
        StartLock reader(lockPath());
        EXPECT_EQ(reader.take(), StartLock::Outcome::ReadOnly);
        EXPECT_FALSE(reader.held());
        EXPECT_EQ(ReadOnlyStartNote(folder(), folder() + QStringLiteral("wms.db")),
                  QStringLiteral("程序文件夹") + QDir::toNativeSeparators(QDir::cleanPath(folder())) +
                      QStringLiteral("只能读取,不能写入,这次登录后不能保存任何数据!"));
    }
    {
        // A copy runs (its lock unreadable to this user): refused.
        ASSERT_TRUE(QFile::setPermissions(folder(), QFileDevice::Permissions(0x7777)));
        StartLock running(lockPath());
        ASSERT_EQ(running.take(), StartLock::Outcome::Taken);
        ASSERT_TRUE(QFile::setPermissions(lockPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        ASSERT_TRUE(QFile::setPermissions(folder(), readOnly));
        AsNobody as;
        StartLock second(lockPath());
        EXPECT_EQ(second.take(), StartLock::Outcome::Refused);
        EXPECT_EQ(second.refusal(), QStringLiteral("当前系统已打开!"));
    }
    QFile::setPermissions(folder(), QFileDevice::Permissions(0x7777));
}

// Saving works only where the program folder, the database file and its
// folder may be written; otherwise the login says nothing can be saved.
TEST_F(StartLockTest, ALoginSaysWhenNothingCanBeSaved)
{
    const QString db = folder() + QStringLiteral("wms.db");
    QFile file(db);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(ReadOnlyStartNote(folder(), db), QString());
    EXPECT_EQ(ReadOnlyStartNote(folder(), QString()), QString());
    if (!root())
        GTEST_SKIP() << "another user is needed for a file this one may not write";
    ASSERT_TRUE(
        QFile::setPermissions(db, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    AsNobody as;
    EXPECT_EQ(ReadOnlyStartNote(folder(), db),
              QStringLiteral("数据库文件") + QDir::toNativeSeparators(db) +
                  QStringLiteral("只能读取,不能写入,这次登录后不能保存任何数据!"));
}

} // namespace
