// A database failure reaches the clerk as one Chinese sentence that names
// the case; SQLite's own (English) words go to the log alone, never into the
// sentence or the message box's details.
#include "TestEnv.h"

#include "DbError.h"
#include "Guarded.h"
#include "SqlStatement.h"
#include "sqlHelper.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>
#include <new>
#include <sqlite3.h>
#include <stdexcept>
#include <vector>

namespace
{

bool HasLatinLetters(const QString& text)
{
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    return latin.match(text).hasMatch();
}

} // namespace

// Every result code, those without a sentence of their own included, reads as
// a Chinese sentence, and the database's text stays out of it.
TEST(DbFailure, EveryCodeReadsAsAChineseSentence)
{
    // (A bare constraint code whose text names no failed constraint is a
    // trigger's refusal; see below.)
    QList<int> codes;
    for (int code = 0; code <= 28; ++code)
        if (code != 19)
            codes << code;
    codes << 1032 << 1544 << 275 << 787 << 1299 << 1555 << 2067 << 266 << 3338 << 99999 << -1;
    for (const int code : codes) {
        SCOPED_TRACE(code);
        const DbError e = SqlFailure(code, QStringLiteral("some engine text"));
        EXPECT_FALSE(e.message().isEmpty());
        EXPECT_FALSE(HasLatinLetters(e.message())) << e.message().toStdString();
        EXPECT_TRUE(e.message().endsWith(QLatin1Char('!'))) << e.message().toStdString();
        EXPECT_EQ(e.details(), SqlFailureDetails(code));
        EXPECT_FALSE(HasLatinLetters(e.details())) << e.details().toStdString();
    }
    const struct {
        int code;
        const char* text;
        const char* sentence;
    } named[] = {
        {5, "database is locked", "数据库正被其他用户使用,请稍后再试!"},
        {8, "attempt to write a readonly database", "数据库文件是只读的,不能写入!"},
        {1032, "attempt to write a readonly database", "找不到数据库文件,它或它所在的文件夹已被移走或删除!"},
        {2067, "UNIQUE constraint failed: tb_user.user", "数据与已有的记录重复,没有写入!"},
        {19, "FOREIGN KEY constraint failed", "数据不符合数据库的约束,没有写入!"},
        {787, "FOREIGN KEY constraint failed", "数据所引用的记录不存在或仍被引用,没有写入!"},
        {0, "Parameter count mismatch", "数据库操作失败!"},
    };
    for (const auto& n : named) {
        SCOPED_TRACE(n.text);
        const DbError e = SqlFailure(n.code, QString::fromUtf8(n.text));
        EXPECT_EQ(e.message(), QString::fromUtf8(n.sentence));
        EXPECT_EQ(e.details(), SqlFailureDetails(n.code));
    }
    // The details say in Chinese what the clerk needs to know where there is
    // something to know (a lock held past the wait), and nothing else.
    for (const int code : {5, 6, 261, 517, 262}) {
        SCOPED_TRACE(code);
        const QString details = SqlFailure(code, QStringLiteral("database is locked")).details();
        EXPECT_FALSE(HasLatinLetters(details)) << details.toStdString();
        EXPECT_TRUE(details.contains(QStringLiteral("另一个工作站正在写入数据库"))) << details.toStdString();
    }
    for (const int code : {0, 1, 8, 11, 19, 2067})
        EXPECT_TRUE(SqlFailureDetails(code).isEmpty()) << code;
}

// A trigger of the schema refuses in its own words: they are the sentence.
TEST(DbFailure, ATriggersRefusalIsItsOwnSentence)
{
    for (const int code : {19, 1811}) {
        const DbError e = SqlFailure(code, QStringLiteral("入库明细的货品不存在!"));
        EXPECT_EQ(e.message(), QStringLiteral("入库明细的货品不存在!"));
    }
}

using DbFailureTest = DbTest;

// The statement's fault as the windows see it: the sentence over the window,
// SQLite's text in the log only; a failure a library throws in its own words
// (memory run out) reads as a Chinese sentence as well.
TEST_F(DbFailureTest, AFailedStatementShowsItsSentenceWithTheDetailsApart)
{
    const DbLog log;
    QWidget window;
    EXPECT_FALSE(Guarded(&window, [] { ExecuteSql(QStringLiteral("SELECT * FROM tb_nowhere")); }));
    ASSERT_EQ(MsgBox::Shown().size(), 1);
    EXPECT_EQ(MsgBox::Shown().at(0).text, QStringLiteral("数据库语句执行出错,操作没有完成!"));
    EXPECT_EQ(MsgBox::Shown().at(0).title, QStringLiteral("System"));
    EXPECT_TRUE(MsgBox::Shown().at(0).details.isEmpty()) << MsgBox::Shown().at(0).details.toStdString();
    EXPECT_TRUE(log.text().contains(QStringLiteral("no such table: tb_nowhere"))) << log.text().toStdString();

    // A write transaction's failure keeps both parts in its answer.
    const m_DBresult r = RunTrans([] {
        ExecuteParaSql(QStringLiteral("INSERT INTO tb_setting (id, setKey) VALUES (@id, 'x')"),
                       ParamMap{{QStringLiteral("@id"), 1}});
        ExecuteParaSql(QStringLiteral("INSERT INTO tb_setting (id, setKey) VALUES (@id, 'y')"),
                       ParamMap{{QStringLiteral("@id"), 1}});
    });
    EXPECT_FALSE(r.isResult);
    EXPECT_EQ(r.str_MsgBox, QStringLiteral("数据与已有的记录重复,没有写入!"));
    EXPECT_TRUE(r.str_Details.isEmpty()) << r.str_Details.toStdString();
    EXPECT_TRUE(log.text().contains(QStringLiteral("UNIQUE constraint failed"))) << log.text().toStdString();
    MsgBox::ClearShown();
    EXPECT_FALSE(ShowIfFailed(&window, r));
    ASSERT_EQ(MsgBox::Shown().size(), 1);
    EXPECT_EQ(MsgBox::Shown().at(0).text, r.str_MsgBox);
    EXPECT_EQ(MsgBox::Shown().at(0).details, r.str_Details);

    MsgBox::ClearShown();
    EXPECT_FALSE(Guarded(&window, [] { throw std::bad_alloc(); }));
    const m_DBresult thrown = RunTrans([] { throw std::length_error("basic_string::_M_create"); });
    ASSERT_EQ(MsgBox::Shown().size(), 1);
    EXPECT_EQ(MsgBox::Shown().at(0).text, QStringLiteral("内存不足,操作没有完成!"));
    EXPECT_EQ(thrown.str_MsgBox, QStringLiteral("程序内部出错,操作没有完成!"));
    EXPECT_TRUE(log.text().contains(QStringLiteral("basic_string::_M_create"))) << log.text().toStdString();
}

// The folder that holds the database (linkDB.ini names it) is removed while
// the program runs: a save says the file is gone, not that it is read only.
TEST_F(DbFailureTest, ASaveWithTheDatabaseFolderGoneSaysTheFileIsGone)
{
    const QString folder = appDir() + QStringLiteral("store/");
    ASSERT_TRUE(QDir().mkpath(folder));
    CloseConn();
    ASSERT_TRUE(QFile::copy(appDir() + QStringLiteral("wms.db"), folder + QStringLiteral("wms.db")));
    QFile ini(appDir() + QStringLiteral("linkDB.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[DB_Link]\r\nLinkType=1\r\nDBPath=store\\\r\n");
    ini.close();
    EXPECT_EQ(count(QStringLiteral("tb_setting"), QStringLiteral("id = 7")), 0);
    ASSERT_TRUE(IsConnOpen());

    ASSERT_TRUE(QDir(folder).removeRecursively());
    const m_DBresult r = RunTrans([] {
        ExecuteParaSql(QStringLiteral("INSERT INTO tb_setting (id, setKey) VALUES (@id, 'x')"),
                       ParamMap{{QStringLiteral("@id"), 7}});
    });
    EXPECT_FALSE(r.isResult);
    EXPECT_EQ(r.str_MsgBox, QStringLiteral("找不到数据库文件,它或它所在的文件夹已被移走或删除!"));
    EXPECT_FALSE(r.str_MsgBox.contains(QStringLiteral("只读")));
    EXPECT_TRUE(r.str_Details.isEmpty()) << r.str_Details.toStdString(); // the engine's words: the log
    CloseConn();
}

namespace
{

// Counts the windows that say a statement waits for another workstation,
// and acts each time one shows.
struct WaitWindows : QObject {
    WaitWindows() { qApp->installEventFilter(this); }
    ~WaitWindows() override { qApp->removeEventFilter(this); }
    int shown = 0;
    QString said;
    std::function<void()> onShown;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("lockWaitWindow")) {
            ++shown;
            if (const auto* label = static_cast<QWidget*>(watched)->findChild<QLabel*>())
                said = label->text();
            if (onShown)
                onShown();
        }
        return false;
    }
};

} // namespace

// A statement that waits for another workstation the whole busy timeout asks
// whether to wait again: 是 waits again, saying so at once, and the statement
// runs once the other workstation is done (a read, a save held up at its
// beginning or at its commit); 否 lets it fail as it stands, a save with
// nothing written. A read and a write say what they wait to do.
TEST_F(DbFailureTest, AWaitThatRunsOutAsksWhetherToWaitAgain)
{
    InstallBusySigns();
    exec(QStringLiteral("CREATE TABLE t (x)"));
    const int wait = BusyTimeout();
    SetBusyTimeout(800); // the window shows after 300 ms
    const QString read = QStringLiteral("数据库正被其他用户使用,暂时不能读取数据库。是否重试?"
                                        "选择\"否\"将放弃这次操作,数据不会写入,已输入的内容仍然保留。");
    const QString write = QStringLiteral("数据库正被其他用户使用,暂时不能写入数据库。是否重试?"
                                         "选择\"否\"将放弃这次操作,数据不会写入,已输入的内容仍然保留。");
    const QString reading = QStringLiteral("正在等待其他用户完成写入,以便读取数据库,请稍候...");
    const QString writing = QStringLiteral("正在等待其他用户完成写入,以便写入数据库,请稍候...");
    bool ran = false;
    const auto select = [&ran] {
        ExecuteSql(QStringLiteral("SELECT count(*) FROM t"));
        ran = true;
    };
    const auto save = [&ran] {
        ran = RunTrans([] { ExecuteParaSql(QStringLiteral("INSERT INTO t VALUES (1)"), {}); }).isResult;
    };
    const QStringList exclusive{QStringLiteral("BEGIN EXCLUSIVE")};
    const QStringList reader{QStringLiteral("BEGIN"), QStringLiteral("SELECT count(*) FROM t")};
    const struct {
        const char* what;
        QStringList other; // what the other workstation holds
        std::function<void()> run;
        MsgAnswer again;
        QString question;
        QString sentence;
        int rows; // written
    } cases[] = {
        {"a read, 是", exclusive, select, MsgAnswer::Yes, read, reading, 0},
        {"a read, 否", exclusive, select, MsgAnswer::No, read, reading, 0},
        {"a save at its beginning, 是", exclusive, save, MsgAnswer::Yes, write, writing, 1},
        {"a save at its beginning, 否", exclusive, save, MsgAnswer::No, write, writing, 0},
        {"a save at its commit, 是", reader, save, MsgAnswer::Yes, write, writing, 1},
        {"a save at its commit, 否", reader, save, MsgAnswer::No, write, writing, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MsgBox::ClearShown();
        ran = false;
        auto other = std::make_unique<OtherWorkstation>(appDir() + QStringLiteral("wms.db"));
        for (const QString& sql : c.other)
            other->exec(sql);
        WaitWindows windows;
        windows.onShown = [&] {
            if (windows.shown == 2)
                other.reset(); // done while the second wait goes on
        };
        answer(c.again);
        try {
            c.run();
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("数据库正被其他用户使用,请稍后再试!"));
        }
        other.reset();
        EXPECT_EQ(ran, c.again == MsgAnswer::Yes);
        EXPECT_EQ(shown(), QStringList{c.question});
        EXPECT_EQ(windows.shown, c.again == MsgAnswer::Yes ? 2 : 1);
        EXPECT_EQ(windows.said, c.sentence);
        EXPECT_EQ(count(QStringLiteral("t")), c.rows);
        exec(QStringLiteral("DELETE FROM t"));
    }
    SetBusyTimeout(wait);
}

namespace
{

// A connection of its own on a database file, without a busy timeout: a
// lock another holds is answered at once.
class RawConnection
{
  public:
    explicit RawConnection(const QString& file)
    {
        EXPECT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &m_db), SQLITE_OK);
    }
    ~RawConnection() { sqlite3_close_v2(m_db); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;
    sqlite3* db() const { return m_db; }
    void exec(const char* sql) const
    {
        EXPECT_EQ(sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr), SQLITE_OK)
            << sql << ": " << sqlite3_errmsg(m_db);
    }

  private:
    sqlite3* m_db = nullptr;
};

} // namespace

// A statement refused for another workstation's lock may run again only
// where nothing it or its transaction did holds on: outside a transaction,
// at a transaction's beginning or commit, or in one that holds no lock on
// the file yet. Within a transaction that already read (its read lock
// held), running again could only wait on a workstation that waits on it,
// and what was read may be changed once it lets go: the question to wait
// again is never offered there.
TEST(DbBusyRetry, OnlyAStatementThatHoldsNothingMayRunAgain)
{
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/busy.db");
    {
        RawConnection setup(file);
        setup.exec("CREATE TABLE t (x); INSERT INTO t VALUES (1)");
    }
    const struct {
        const char* what;
        std::vector<const char*> mine;  // run first on this workstation
        std::vector<const char*> other; // what the other workstation holds
        const char* statement;
        bool mayRunAgain;
    } cases[] = {
        {"a write outside a transaction", {}, {"BEGIN EXCLUSIVE"}, "INSERT INTO t VALUES (2)", true},
        {"a read outside a transaction", {}, {"BEGIN EXCLUSIVE"}, "SELECT count(*) FROM t", true},
        {"a write transaction's beginning", {}, {"BEGIN IMMEDIATE"}, "BEGIN IMMEDIATE", true},
        {"the first write of a transaction that holds no lock yet",
         {"BEGIN"},
         {"BEGIN EXCLUSIVE"},
         "INSERT INTO t VALUES (2)",
         true},
        {"a commit waiting for a reader",
         {"BEGIN IMMEDIATE", "INSERT INTO t VALUES (2)"},
         {"BEGIN", "SELECT count(*) FROM t"},
         "COMMIT",
         true},
        {"a write in a transaction that already read",
         {"BEGIN", "SELECT count(*) FROM t"},
         {"BEGIN IMMEDIATE"},
         "INSERT INTO t VALUES (2)",
         false},
        {"a write in a transaction that already read, the other already writing",
         {"BEGIN", "SELECT count(*) FROM t"},
         {"BEGIN IMMEDIATE", "INSERT INTO t VALUES (3)"},
         "UPDATE t SET x = x + 1",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RawConnection mine(file);
        RawConnection other(file);
        mine.exec("SELECT count(*) FROM t"); // the layout read, as a workstation at work has it
        for (const char* sql : c.mine)
            mine.exec(sql);
        for (const char* sql : c.other)
            other.exec(sql);
        {
            dbdetail::SqlStatement statement(mine.db(), QString::fromUtf8(c.statement));
            EXPECT_EQ(statement.tryStep() & 0xff, SQLITE_BUSY);
            EXPECT_EQ(statement.mayRunAgain(), c.mayRunAgain);
        }
        // Nothing was written by the refused statement.
        if (!sqlite3_get_autocommit(other.db()))
            other.exec("ROLLBACK");
        if (!sqlite3_get_autocommit(mine.db()))
            mine.exec("ROLLBACK");
    }
}
