/*
 * Gives each database test its own program folder and fresh database, and keeps the database
 * layer's write door open for the tests' fixture statements. The door is one process-wide
 * LayerWrites in an optional that OpenFixtureWrites fills unless the environment or a test keeps
 * it closed. FixtureStatement gives DbTest's own statements a door while the shared one is empty.
 */
#include "TestEnv.h"

#include "Clock.h"
#include "DbCreator.h"
#include "DialogRunner.h"
#include "InputBox.h"
#include "Launcher.h"
#include "LayerWrites.h"
#include "TypedWork.h"
#include "m_user.h"
#include "mod_public.h"
#include "sqlHelper.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QWidget>
#include <optional>

namespace
{
std::optional<LayerWrites>& fixtureWrites()
{
    // Empty means closed; an emplaced value holds the door open until it is reset.
    static std::optional<LayerWrites> door;
    return door;
}

// A test of the guard closed the door for the rest of it.
bool& closedByTest()
{
    static bool closed = false;
    return closed;
}

bool fixtureWritesClosed()
{
    return qEnvironmentVariable("WMS_TEST_FIXTURE_WRITES") == QLatin1String("closed");
}

// DbTest's own statements, whatever the door: a test's fixture.
class FixtureStatement
{
  public:
    FixtureStatement()
    {
        // Opens a door only when none is held and no test closed it, so after closeFixtureWrites
        // fixture statements are refused too.
        if (!fixtureWrites() && !closedByTest())
            m_door.emplace();
    }

  private:
    std::optional<LayerWrites> m_door;
};
} // namespace

void OpenFixtureWrites()
{
    closedByTest() = false;
    // Only emplaces when empty, so a second call keeps the one door; with the environment saying
    // closed it stays empty.
    if (!fixtureWrites() && !fixtureWritesClosed())
        fixtureWrites().emplace();
}

void CloseFixtureWrites()
{
    closedByTest() = true;
    fixtureWrites().reset();
}

void DbTest::SetUp()
{
    OpenFixtureWrites();
    m_dir = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(m_dir->isValid());
    CloseConn();
    SetAppPathOverride(m_dir->path());
    SetEndProgramOnMissingDb(false);
    MsgBox::BeginTest();
    DialogRunner::BeginTest();
    InputBox::BeginTest();
    Launcher::BeginTest();
    Clock::Reset();
    const QString error = CreateFreshDatabase(appDir() + QStringLiteral("wms.db"));
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // Resets the user and SysVar before init_SysVar, so nothing from the last test's login carries
    // over.
    CurrentUser = m_user();
    SysVar = m_SysVar();
    init_SysVar();
}

void DbTest::TearDown()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // A window that would ask about the work typed into it goes without
        // the question: the tests that close it answer it.
        if (!dynamic_cast<TypedWork*>(w))
            w->close();
        // Every window is deleted, closed or not; processEvents then runs those deletions before
        // the connection closes.
        w->deleteLater();
    }
    QApplication::processEvents();
    CloseConn();
    MsgBox::EndTest();
    DialogRunner::EndTest();
    InputBox::EndTest();
    Launcher::EndTest();
    Clock::Reset();
    // Collected after the EndTest calls, so what they record joins the test's failures.
    for (const QString& f : MsgBox::Failures())
        ADD_FAILURE() << f.toStdString();
    for (const QString& f : DialogRunner::Failures())
        ADD_FAILURE() << f.toStdString();
    for (const QString& f : InputBox::Failures())
        ADD_FAILURE() << f.toStdString();
    SetAppPathOverride({});
    CurrentUser = m_user();
    m_dir.reset();
    // Reopens the door a test may have closed, ready for the next one.
    OpenFixtureWrites();
}

QString DbTest::appDir() const
{
    return m_dir->path() + QStringLiteral("/");
}

bool DbTest::installPrintTemplates() const
{
    const QDir shipped(QCoreApplication::applicationDirPath() + QStringLiteral("/qvPrint/templeteXml"));
    const QString installed = appDir() + QStringLiteral("qvPrint/templeteXml/");
    bool all = QDir().mkpath(installed);
    // The copy comes before && so every file is tried after one fails; all ends false if any did.
    for (const QString& name : shipped.entryList({QStringLiteral("*.xml")}, QDir::Files))
        all = QFile::copy(shipped.filePath(name), installed + name) && all;
    return all;
}

void DbTest::exec(const QString& sql)
{
    // Holds its door for the whole statement; an error is reported with the statement and the test
    // goes on.
    const FixtureStatement fixture;
    try {
        ExecuteSql(sql);
    } catch (const DbError& e) {
        ADD_FAILURE() << e.message().toStdString() << "\n" << sql.toStdString();
    }
}

QVariant DbTest::scalar(const QString& sql)
{
    const FixtureStatement fixture;
    try {
        const RecordSetPtr rs = ExecuteSql(sql);
        if (!rs || rs->isEmpty())
            return {};
        return rs->value(0, 0);
    } catch (const DbError& e) {
        ADD_FAILURE() << e.message().toStdString() << "\n" << sql.toStdString();
        return {};
    }
}

int DbTest::count(const QString& table, const QString& where)
{
    // For example count("t", "id=1") runs SELECT COUNT(*) FROM t WHERE id=1; a failed query gives
    // an invalid value, read as 0.
    return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table +
                  (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where))
        .toInt();
}

void DbTest::loginAs(int userId)
{
    const FixtureStatement fixture;
    // Not caught here: a DbError leaves the test.
    const RecordSetPtr rs = ExecuteSql(QStringLiteral("SELECT * FROM v_user WHERE id=@id"),
                                       ParamMap{{QStringLiteral("@id"), userId}});
    ASSERT_TRUE(rs && rs->RecordCount() == 1);
    CurrentUser = ReadUserRow(*rs);
    init_SysVar();
}

OtherWorkstation::OtherWorkstation(const QString& databaseFile) : m_name(QStringLiteral("other_workstation"))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(databaseFile);
    // Waits up to 5000 ms for the program's lock instead of failing at once.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
}

OtherWorkstation::~OtherWorkstation()
{
    {
        // The handle lives in its own scope so it is gone before removeDatabase, which needs the
        // connection unused.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

void OtherWorkstation::exec(const QString& sql)
{
    QSqlQuery q(QSqlDatabase::database(m_name, false));
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
}

namespace
{
QStringList* g_dbLog = nullptr;
QtMessageHandler g_previousHandler = nullptr;

void keepDbLog(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Keeps wms.db messages while a DbLog lives; others go to the previous handler.
    if (g_dbLog && context.category && qstrcmp(context.category, "wms.db") == 0) {
        g_dbLog->append(message);
        return;
    }
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}
} // namespace

DbLog::DbLog()
{
    g_dbLog = new QStringList;
    g_previousHandler = qInstallMessageHandler(keepDbLog);
}

DbLog::~DbLog()
{
    qInstallMessageHandler(g_previousHandler);
    delete g_dbLog;
    g_dbLog = nullptr;
}

QString DbLog::text() const
{
    return g_dbLog->join(QLatin1Char('\n'));
}
