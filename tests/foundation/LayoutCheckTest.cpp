#include "TestEnv.h"

#include "DbCreator.h"
#include "OlderDatabase.h"
#include "SchemaLayout.h"
#include "SchemaVersion.h"
#include "sqlHelper.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>
#include <cstdio>
#include <functional>
#include <memory>
#include <sys/fsuid.h>
#include <unistd.h>

namespace
{

QByteArray md5Of(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5)
                                       : QByteArray();
}

// A database file the program's process cannot write, as a file on a
// write-protected share or with a read-only mode is to a clerk: a root
// process ignores file modes, so the file is made immutable; the program's
// own open (read and write if possible) then gets a read-only connection, and
// every write is refused by the file. Where the file system keeps no such
// flag, the mode is taken away, which holds for a process that is not root;
// a root process then works on the file as another user for the while (its
// file-system user and group ids, of this thread only, set to nobody's: file
// modes hold again), the file and its folder readable to all. A machine
// where none of these holds skips the read-only cases (holds()).
class ReadOnlyFile
{
  public:
    explicit ReadOnlyFile(QString file) : m_file(std::move(file))
    {
        m_immutable = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), m_file}) == 0;
        if (m_immutable)
            return;
        m_folder = QFileInfo(m_file).absolutePath();
        m_permissions = QFile::permissions(m_file);
        m_folderPermissions = QFile::permissions(m_folder);
        QFile::setPermissions(m_file,
                              QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        if (::geteuid() == 0) {
            QFile::setPermissions(m_folder,
                                  m_folderPermissions | QFileDevice::ReadOther | QFileDevice::ExeOther);
            ::setfsgid(kNobody);
            ::setfsuid(kNobody);
        }
    }
    ~ReadOnlyFile()
    {
        if (m_immutable) {
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_file});
            return;
        }
        if (::geteuid() == 0) {
            ::setfsuid(0);
            ::setfsgid(0);
        }
        QFile::setPermissions(m_file, m_permissions);
        QFile::setPermissions(m_folder, m_folderPermissions);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    // Whether the file now refuses to be opened for writing and can be read.
    bool holds() const
    {
        QFile f(m_file);
        if (f.open(QIODevice::ReadWrite))
            return false;
        QFile r(m_file);
        return r.open(QIODevice::ReadOnly);
    }

  private:
    static constexpr uid_t kNobody = 65534;
    QString m_file;
    QString m_folder;
    bool m_immutable = false;
    QFileDevice::Permissions m_permissions;
    QFileDevice::Permissions m_folderPermissions;
};

QString notice(const QString& why, const QString& what)
{
    return QStringLiteral("数据库结构与本程序不一致,未能修复%1: %2。数据库照常打开,请联系系统管理员修复!")
        .arg(why.isEmpty() ? QString() : QStringLiteral("(%1)").arg(why), what);
}

class LayoutCheckTest : public DbTest
{
  protected:
    void SetUp() override
    {
        DbTest::SetUp();
        CloseConn();
        file = appDir() + QStringLiteral("wms.db");
        fresh = appDir() + QStringLiteral("fresh/wms.db");
        QDir().mkpath(appDir() + QStringLiteral("fresh"));
        ASSERT_TRUE(CreateFreshDatabase(fresh).isEmpty());
        SetEndProgramHook([this] { ++ended; });
    }
    void TearDown() override
    {
        CloseConn();
        SetBusyTimeout(30000);
        SetEndProgramHook({});
        SetEndProgramOnMissingDb(false);
        DbTest::TearDown();
    }
    // A fresh file of this version with the marker row, then the statements.
    void makeFile(const QStringList& statements, int version = kSchemaVersion)
    {
        CloseConn();
        QFile::remove(file);
        ASSERT_TRUE(CreateDatabase(file, version).isEmpty());
        ASSERT_EQ(RunOnFile(file, QStringList{QStringLiteral("INSERT INTO tb_setting (id, setKey) VALUES "
                                                             "(101, 'marker')")} +
                                      statements),
                  QString());
    }
    // Opens the database as the program does at start; answers whether it
    // could be used (the marker row read).
    bool openAtStart()
    {
        SetEndProgramOnMissingDb(true);
        bool used = false;
        try {
            const RecordSetPtr rs =
                ExecuteSql(QStringLiteral("SELECT setKey FROM tb_setting WHERE id = 101"));
            used = rs && rs->RecordCount() == 1 && rs->Fields(0).toString() == QLatin1String("marker");
        } catch (const DbError&) {
        }
        SetEndProgramOnMissingDb(false);
        return used;
    }

    QString file;
    QString fresh;
    int ended = 0;
};

// Two texts of an object are one when the database reads them alike.
TEST(SameMeaningTest, TheDatabasesReadingDecides)
{
    const struct {
        const char* sql;
        const char* other;
        bool same;
    } cases[] = {
        {"CREATE INDEX ix_a ON t(x, y)", "create index ix_a on t(x,y)", true},
        {"CREATE INDEX ix_a ON t(x, y)", "CREATE  INDEX\n\tIX_A ON \"T\" ( [x] , `Y` )", true},
        {"CREATE INDEX ix_a ON t(x)", "CREATE INDEX IF NOT EXISTS ix_a ON t(x) -- by x\n", true},
        {"CREATE INDEX ix_a ON t(x)", "CREATE INDEX ix_a /* by x */ ON t(x)", true},
        {"CREATE UNIQUE INDEX ix_a ON t(x) WHERE x <> ''", "CREATE UNIQUE INDEX ix_a ON t(x) WHERE x<>''",
         true},
        {"CREATE INDEX ix_a ON t(x)", "CREATE INDEX ix_a ON t(y)", false},
        {"CREATE INDEX ix_a ON t(x)", "CREATE UNIQUE INDEX ix_a ON t(x)", false},
        {"CREATE TRIGGER r BEFORE DELETE ON t BEGIN SELECT RAISE(ABORT, 'No!'); END",
         "CREATE TRIGGER r BEFORE DELETE ON t BEGIN SELECT RAISE(ABORT, 'no!'); END", false},
        {"CREATE TRIGGER r BEFORE DELETE ON t BEGIN SELECT RAISE(ABORT, '不能  删除'); END",
         "CREATE TRIGGER r BEFORE DELETE ON t BEGIN SELECT RAISE(ABORT, '不能 删除'); END", false},
        {"CREATE VIEW v AS SELECT \"a b\" FROM t", "CREATE VIEW v AS SELECT a b FROM t", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sql) + " / " + c.other);
        EXPECT_EQ(SameMeaning(QString::fromUtf8(c.sql), QString::fromUtf8(c.other)), c.same);
    }
}

// A file of this version opens at start whatever its layout holds: what can
// be mended is mended, what cannot is left as it was and named to the clerk
// in one sentence; a read-only file is never written.
TEST_F(LayoutCheckTest, AFileOfThisVersionOpensAndSaysWhatItFound)
{
    const QString readOnly = QStringLiteral("数据库文件是只读的,不能写入");
    const struct {
        const char* what;
        QStringList statements;
        bool readOnly;
        QString said;                     // empty: nothing said
        bool untouched;                   // the file's bytes stay as they were
        bool freshAfter;                  // the file then holds the fresh layout
        const char* madeBeside = nullptr; // mended beside what could not be
    } cases[] = {
        {"an index spelt otherwise, read only",
         {QStringLiteral("DROP INDEX ix_rk_head_time"),
          QStringLiteral("create index ix_rk_head_time on tb_rk_head (\n  createTime ,id )")},
         true,
         {},
         true,
         false},
        {"an index named in capitals",
         {QStringLiteral("DROP INDEX ix_rk_head_time"),
          QStringLiteral("CREATE INDEX IX_RK_HEAD_TIME ON \"tb_rk_head\"([createTime], id)")},
         false,
         {},
         true,
         false},
        {"an index named in capitals, of another meaning",
         {QStringLiteral("DROP INDEX ix_rk_head_time"),
          QStringLiteral("CREATE INDEX IX_RK_HEAD_TIME ON tb_rk_head(createTime)")},
         false,
         {},
         false,
         true},
        {"a view under an index's name",
         {QStringLiteral("DROP INDEX ix_rk_head_time"),
          QStringLiteral("CREATE VIEW Ix_Rk_Head_Time AS SELECT 1 AS x")},
         false,
         {},
         false,
         true},
        {"a table under a view's name",
         {QStringLiteral("DROP VIEW v_sys_goodsCode"),
          QStringLiteral("CREATE TABLE V_SYS_GOODSCODE (id INTEGER)")},
         false,
         notice({}, QStringLiteral("视图v_sys_goodsCode的名字被同名的表占用")),
         true,
         false},
        {"a guard missing, read only",
         {QStringLiteral("DROP TRIGGER tr_location_refs_delete")},
         true,
         notice(readOnly, QStringLiteral("缺少触发器tr_location_refs_delete")),
         true,
         false},
        {"a guard of other text and an index in capitals, read only",
         {QStringLiteral("DROP TRIGGER tr_location_refs_delete"),
          QStringLiteral(
              "CREATE TRIGGER tr_location_refs_delete BEFORE DELETE ON tb_location BEGIN SELECT 1; "
              "END"),
          QStringLiteral("DROP INDEX ix_rk_head_time"),
          QStringLiteral("CREATE INDEX IX_RK_HEAD_TIME ON tb_rk_head(id)")},
         true,
         notice(readOnly,
                QStringLiteral("索引ix_rk_head_time的定义不同、触发器tr_location_refs_delete的定义不同")),
         true,
         false},
        {"two bills of one number under a dropped unique index",
         {QStringLiteral("DROP INDEX ix_rk_head_billno"),
          QStringLiteral("DROP TRIGGER tr_location_refs_delete"),
          QStringLiteral("INSERT INTO tb_rk_head (id, billNo) VALUES (9001, 'RK0001')"),
          QStringLiteral("INSERT INTO tb_rk_head (id, billNo) VALUES (9002, 'rk0001')")},
         false,
         notice(QStringLiteral("数据与已有的记录重复,没有写入"), QStringLiteral("缺少索引ix_rk_head_billno")),
         false,
         false,
         "tr_location_refs_delete"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        makeFile(c.statements);
        std::unique_ptr<ReadOnlyFile> lock;
        if (c.readOnly) {
            lock = std::make_unique<ReadOnlyFile>(file);
            if (!lock->holds()) {
                std::printf("skipped (no read-only file on this machine): %s\n", c.what);
                continue;
            }
        }
        const QByteArray before = md5Of(file);
        MsgBox::ClearShown();
        const int endedBefore = ended;
        EXPECT_TRUE(openAtStart());
        EXPECT_EQ(ended, endedBefore);
        EXPECT_EQ(shown(), c.said.isEmpty() ? QStringList() : QStringList{c.said});
        CloseConn();
        lock.reset();
        EXPECT_EQ(md5Of(file) == before, c.untouched);
        if (c.freshAfter) {
            EXPECT_EQ(SchemaObjects(file), SchemaObjects(fresh));
        }
        if (c.madeBeside) {
            EXPECT_EQ(SchemaObjects(file).count(QString::fromLatin1(c.madeBeside)), 1u);
        }
    }
}

// The clerk mends the duplicate the file was opened with; the next opening
// makes the unique index and says nothing.
TEST_F(LayoutCheckTest, ADuplicateMendedLetsTheIndexBeMade)
{
    makeFile({QStringLiteral("DROP INDEX ix_rk_head_billno"),
              QStringLiteral("INSERT INTO tb_rk_head (id, billNo) VALUES (9001, 'RK0001')"),
              QStringLiteral("INSERT INTO tb_rk_head (id, billNo) VALUES (9002, 'RK0001')")});
    EXPECT_TRUE(openAtStart());
    EXPECT_EQ(shown().size(), 1);
    exec(QStringLiteral("UPDATE tb_rk_head SET billNo = 'RK0002' WHERE id = 9002"));
    CloseConn();
    MsgBox::ClearShown();
    EXPECT_TRUE(openAtStart());
    EXPECT_TRUE(shown().isEmpty());
    CloseConn();
    EXPECT_EQ(SchemaObjects(file), SchemaObjects(fresh));
}

// A file that must be upgraded to be used, and cannot be written, is refused
// at start untouched.
TEST_F(LayoutCheckTest, AnOlderReadOnlyFileIsRefusedUntouched)
{
    makeFile({}, kSchemaVersion - 1);
    const ReadOnlyFile lock(file);
    if (!lock.holds())
        GTEST_SKIP() << "no read-only file on this machine";
    const QByteArray before = md5Of(file);
    EXPECT_FALSE(openAtStart());
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(shown(),
              QStringList{QStringLiteral("数据库升级失败: 数据库文件是只读的,不能写入,系统即将退出!")});
    EXPECT_FALSE(IsConnOpen());
    EXPECT_EQ(md5Of(file), before);
}

// Another workstation in the middle of a write: a file with nothing to mend
// opens without waiting for it (with no wait allowed at all), one with
// something to mend opens as it is when the wait runs out, and says so.
TEST_F(LayoutCheckTest, AnotherWorkstationsWriteKeepsNoOneOut)
{
    const struct {
        const char* what;
        QStringList statements;
        int busyTimeout;
        QString said;
    } cases[] = {
        {"nothing to mend", {}, 0, {}},
        {"an index in capitals",
         {QStringLiteral("DROP INDEX ix_rk_head_time"),
          QStringLiteral("CREATE INDEX IX_RK_HEAD_TIME ON tb_rk_head(createTime, id)")},
         0,
         {}},
        {"a guard missing",
         {QStringLiteral("DROP TRIGGER tr_location_refs_delete")},
         200,
         notice(QStringLiteral("数据库正被其他用户使用,请稍后再试"),
                QStringLiteral("缺少触发器tr_location_refs_delete"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        makeFile(c.statements);
        MsgBox::ClearShown();
        auto other = std::make_unique<OtherWorkstation>(file);
        other->exec(QStringLiteral("BEGIN IMMEDIATE"));
        other->exec(QStringLiteral("INSERT INTO tb_setting (id, setKey) VALUES (102, 'other')"));
        const QByteArray before = md5Of(file);
        SetBusyTimeout(c.busyTimeout);
        EXPECT_TRUE(openAtStart());
        EXPECT_EQ(ended, 0);
        EXPECT_EQ(shown(), c.said.isEmpty() ? QStringList() : QStringList{c.said});
        EXPECT_EQ(md5Of(file), before);
        CloseConn();
        other.reset();
        SetBusyTimeout(30000);
    }
}

// At start, an upgrade another workstation blocks past the wait asks whether
// to try again: each "yes" waits once more, "no" ends the program with the
// file untouched. In the session the operation at hand fails as ever.
TEST_F(LayoutCheckTest, ABlockedUpgradeAsksToTryAgain)
{
    makeFile({}, kSchemaVersion - 1);
    OtherWorkstation other(file);
    other.exec(QStringLiteral("BEGIN IMMEDIATE"));
    const QByteArray before = md5Of(file);
    SetBusyTimeout(200);
    const QString question =
        QStringLiteral("数据库正被其他用户使用,暂时不能升级数据库。是否重试?选择\"否\"将退出系统。");
    answer(MsgAnswer::Yes);
    answer(MsgAnswer::Yes);
    answer(MsgAnswer::No);
    EXPECT_FALSE(openAtStart());
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(shown(), (QStringList{question, question, question}));
    EXPECT_EQ(MsgBox::Shown().value(0).icon, MsgIcon::Question);
    EXPECT_EQ(MsgBox::Shown().value(0).buttons, MsgButtons::YesNo);
    EXPECT_FALSE(IsConnOpen());
    EXPECT_EQ(md5Of(file), before);

    MsgBox::ClearShown();
    try {
        ExecuteSql(QStringLiteral("SELECT 1"));
        ADD_FAILURE() << "a blocked upgrade was used";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("数据库升级失败: 数据库正被其他用户使用,请稍后再试!"));
    }
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(md5Of(file), before);
}

// At start, a file another workstation keeps from being read at all (in the
// middle of writing it out) asks the same, and "no" ends with it untouched.
TEST_F(LayoutCheckTest, AFileKeptFromBeingReadAsksToTryAgain)
{
    makeFile({});
    OtherWorkstation other(file);
    other.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    const QByteArray before = md5Of(file);
    SetBusyTimeout(200);
    answer(MsgAnswer::No);
    EXPECT_FALSE(openAtStart());
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(shown(), QStringList{QStringLiteral(
                           "数据库正被其他用户使用,暂时不能打开数据库。是否重试?选择\"否\"将退出系统。")});
    EXPECT_FALSE(IsConnOpen());
    EXPECT_EQ(md5Of(file), before);
}

} // namespace
