#include "Connection.h"

#include "AppFolder.h"
#include "ConnectionRunners.h"
#include "DbDetail.h"
#include "MsgBox.h"
#include "NumberSql.h"
#include "SchemaVersion.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <sqlite3.h>

RecordSetPtr dbrun::SharedRs;
RecordSetPtr dbrun::CalendarRs;

namespace dbdetail
{

ConnState& cs()
{
    static ConnState s;
    return s;
}

// A failure the database reported (DbError's message and details). A write
// refused because the database file is gone (its folder removed or moved, say)
// says that rather than that the file is read only.
DbError failure(int code, const QString& text)
{
    const DbError error = SqlFailure(code, text);
    const int primary = code & 0xff;
    const bool refused = primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR;
    if (refused && !cs().connString.isEmpty() && !QFileInfo::exists(cs().connString))
        return DbError(SqlErrorSentence(SQLITE_READONLY_DBMOVED), error.details());
    return error;
}

// The same for a failure of SQLite's own interface on the connection db.
DbError failure(sqlite3* db, int code)
{
    return failure(code, QString::fromUtf8(sqlite3_errmsg(db)));
}

// The shared connection's SQLite handle; null when it has none.
sqlite3* connHandle()
{
    return handleOf(SharedConn());
}

sqlite3* handleOf(const QSqlDatabase& db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

// Ends the lock wait of the statement that just ran, if it had one.
void lockWaitOver()
{
    ConnState& s = cs();
    s.lockWait.invalidate();
    s.lockWaitAgain = false;
    if (!s.lockWaitShown)
        return;
    s.lockWaitShown = false;
    if (s.lockWaitHook)
        s.lockWaitHook(false);
}

// What the statement waiting for a lock waits to do to the database: open
// it (at start), write or read it.
QString waitedFor(const ConnState& s)
{
    return s.starting         ? QStringLiteral("打开")
           : s.lockWaitWrites ? QStringLiteral("写入")
                              : QStringLiteral("读取");
}

bool waitAgain()
{
    ConnState& s = cs();
    if (!s.lockWaitRetry)
        return false;
    // The waiting window makes way for the question.
    lockWaitOver();
    const QString act = waitedFor(s);
    // A clerk who gives up loses nothing typed, and nothing is written.
    const QString giveUp =
        s.starting ? QStringLiteral("选择\"否\"将退出系统。")
                   : QStringLiteral("选择\"否\"将放弃这次操作,数据不会写入,已输入的内容仍然保留。");
    if (!s.lockWaitRetry(QStringLiteral("数据库正被其他用户使用,暂时不能%1数据库。是否重试?").arg(act) +
                         giveUp))
        return false;
    s.lockWaitAgain = true;
    return true;
}

void endProgram()
{
    if (cs().endHook)
        cs().endHook();
    else
        std::exit(0);
}

} // namespace dbdetail

using namespace dbdetail;

namespace
{

const QString kConnName = QStringLiteral("wms_shared");

// The driver's failure to open the database file, as the runners word theirs.
DbError openFailure(const QSqlError& e)
{
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
    const QString text = e.databaseText().trimmed();
    return failure(ok ? code : 0, text.isEmpty() ? e.text().trimmed() : text);
}

// A wait longer than this is told to the window layer, which is then given
// a moment this often to keep its windows drawn.
constexpr qint64 kLongLockWaitMs = 300;
constexpr qint64 kLockWaitPollMs = 50;

// SQLite calls this while another connection holds the lock a statement
// needs: sleep a little longer each time, up to the busy timeout.
int onBusy(void*, int count)
{
    ConnState& s = cs();
    if (count == 0 || !s.lockWait.isValid())
        s.lockWait.start();
    const qint64 waited = s.lockWait.elapsed();
    if (waited >= s.busyTimeout) {
        s.lockWaitRanOut = true;
        return 0;
    }
    // A wait the clerk chose to go on with says so at once.
    if (!s.lockWaitShown && (waited >= kLongLockWaitMs || s.lockWaitAgain)) {
        s.lockWaitAgain = false;
        s.lockWaitShown = true;
        s.lockWaitPolled = waited;
        if (s.lockWaitHook)
            s.lockWaitHook(true);
    }
    if (s.lockWaitShown && s.lockWaitPoll && waited - s.lockWaitPolled >= kLockWaitPollMs) {
        s.lockWaitPolled = waited;
        s.lockWaitPoll();
    }
    // Short sleeps: a workstation that sleeps long loses the lock again and
    // again to those that try more often.
    static constexpr int kDelays[] = {1, 1, 2, 2, 3, 3, 4};
    int delay = count < int(std::size(kDelays)) ? kDelays[count] : 5;
    delay = int(std::min<qint64>(delay, s.busyTimeout - waited));
    sqlite3_sleep(std::max(delay, 1));
    return 1;
}

} // namespace

void SetBusyTimeout(int milliseconds)
{
    cs().busyTimeout = std::max(0, milliseconds);
}

int BusyTimeout()
{
    return cs().busyTimeout;
}

void SetLockWaitHook(std::function<void(bool)> hook)
{
    cs().lockWaitHook = std::move(hook);
}

void SetLockWaitPoll(std::function<void()> poll)
{
    cs().lockWaitPoll = std::move(poll);
}

void SetLockWaitRetryHook(std::function<bool(const QString& question)> ask)
{
    cs().lockWaitRetry = std::move(ask);
}

QString LockWaitReason()
{
    const ConnState& s = cs();
    if (!s.lockWaitReason.isEmpty())
        return s.lockWaitReason;
    // Any other wait says what it waits to do.
    return QStringLiteral("正在等待其他用户完成写入,以便%1数据库,请稍候...").arg(waitedFor(s));
}

QSqlDatabase dbrun::SharedConn()
{
    if (!QSqlDatabase::contains(kConnName))
        return QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnName);
    return QSqlDatabase::database(kConnName, false);
}

sqlite3* dbrun::SqliteHandle()
{
    OpenConn();
    if (sqlite3* handle = connHandle())
        return handle;
    throw DbError(QStringLiteral("数据库连接未打开"));
}

bool IsConnOpen()
{
    return QSqlDatabase::contains(kConnName) && QSqlDatabase::database(kConnName, false).isOpen();
}

namespace
{
// A sentence without its closing mark, to be completed by another ending.
QString clause(QString sentence)
{
    while (sentence.endsWith(QLatin1Char('!')) || sentence.endsWith(QChar(0xFF01)))
        sentence.chop(1);
    return sentence;
}

// Brings an older database up to the program's schema version; a newer one,
// a file of another program, one that cannot be read, or a failed step
// closes the connection with nothing written. At start the program says so
// and ends, as for a missing database; in the session the operation at hand
// fails. A file of this version opens even where its layout cannot be mended,
// and the clerk is told what differs. At start, a wait for another
// workstation that runs out is the clerk's to try again or to end.
void checkSchemaVersion(QSqlDatabase& db)
{
    using Outcome = SchemaUpgrade::Outcome;
    SchemaUpgrade upgrade;
    for (;;) {
        upgrade = UpgradeSchema(connHandle(), [](const QString& what) {
            cs().lockWaitReason = QStringLiteral("正在等待其他用户完成写入,以便%1数据库,请稍候...").arg(what);
        });
        lockWaitOver();
        cs().lockWaitReason.clear();
        if (!upgrade.busy || !cs().endOnMissingDb)
            break;
        const QString doing =
            upgrade.outcome == Outcome::Failed ? QStringLiteral("升级") : QStringLiteral("打开");
        if (MsgBox::Show(
                QStringLiteral("数据库正被其他用户使用,暂时不能%1数据库。是否重试?选择\"否\"将退出系统。")
                    .arg(doing),
                MsgIcon::Question, QStringLiteral("System"), MsgButtons::YesNo) != MsgAnswer::Yes) {
            db.close();
            endProgram();
            throw DbError(QStringLiteral("数据库正被其他用户使用,请稍后再试!"));
        }
    }
    if (upgrade.outcome == Outcome::UpToDate) {
        if (!upgrade.notice.isEmpty())
            MsgBox::Show(upgrade.notice, MsgIcon::Exclamation, QStringLiteral("System"));
        return;
    }
    db.close();
    // What went wrong, and how the sentence ends in the session.
    QString reason;
    QString sessionEnd = QStringLiteral("!");
    switch (upgrade.outcome) {
    case Outcome::Foreign:
        reason = QStringLiteral("文件%1不是本系统的数据库")
                     .arg(QDir::toNativeSeparators(QFileInfo(cs().connString).absoluteFilePath()));
        sessionEnd = QStringLiteral(",请检查linkDB.ini中的数据库路径!");
        break;
    case Outcome::Newer:
        reason = upgrade.message;
        sessionEnd = QStringLiteral(",请使用新版本的程序!");
        break;
    case Outcome::Failed:
        reason = QStringLiteral("数据库升级失败: ") + clause(upgrade.message);
        break;
    default:
        reason = clause(upgrade.message);
        break;
    }
    if (cs().endOnMissingDb) {
        MsgBox::Show(reason + QStringLiteral(",系统即将退出!"), MsgIcon::Exclamation,
                     QStringLiteral("System"));
        endProgram();
    }
    throw DbError(reason + sessionEnd);
}
} // namespace

void OpenConn(const QString&, const QString&)
{
    if (IsConnOpen())
        return;
    cs().connString = GetDBPath() + dbName();
    ++cs().connection;
    cs().kept.clear();
    QSqlDatabase db = SharedConn();
    // QSQLITE creates a missing file: open an existing one only ("mode=rw"),
    // even if it vanished since GetDBPath looked.
    db.setDatabaseName(
        QUrl::fromLocalFile(QFileInfo(cs().connString).absoluteFilePath()).toString(QUrl::FullyEncoded) +
        QStringLiteral("?mode=rw"));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
    if (!db.open())
        throw openFailure(db.lastError());
    if (auto* handle = connHandle()) {
        sqlite3_busy_handler(handle, onBusy, nullptr);
        // Every statement is told apart, when it is prepared, by whether it
        // writes the file: the engine lets such a statement run inside a
        // guarded write only.
        WatchWrites(handle);
        // Failures name their case exactly (a database file moved away, a
        // trigger's refusal), not only its kind.
        sqlite3_extended_result_codes(handle, 1);
        // The bill views compute their amounts with the program's own functions.
        const QString refused = RegisterNumberFunctions(handle);
        if (!refused.isEmpty()) {
            // The engine's words go to the log, a sentence to the clerk.
            const DbError error = SqlFailure(sqlite3_extended_errcode(handle), refused);
            db.close();
            throw error;
        }
    }
    try {
        checkSchemaVersion(db);
    } catch (...) {
        lockWaitOver();
        throw;
    }
    lockWaitOver();
    // The database was found: from now on a missing file is an error of the
    // operation at hand, no longer a reason to end the program.
    cs().endOnMissingDb = false;
    TryRunOn(connHandle(), QStringLiteral("PRAGMA foreign_keys = ON"));
    TryRunOn(connHandle(), QStringLiteral("PRAGMA synchronous = FULL"));
    cs().transDepth = 0;
}

void CloseConn()
{
    ++cs().connection;
    SharedRs.reset();
    // The connection closes only without statements of its own left.
    cs().kept.clear();
    for (OpenStatement* statement : cs().open)
        statement->end();
    if (!QSqlDatabase::contains(kConnName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(kConnName, false);
        if (db.isOpen())
            db.close();
    }
    cs().transDepth = 0;
}

void CloseRs()
{
    SharedRs.reset();
}

void CloseRs2()
{
    CalendarRs.reset();
}
