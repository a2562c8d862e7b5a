#include "DayFixture.h"

#include "Guarded.h"
#include "mod_public.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QThread>

namespace
{

using ProgramStartTest = DayTest;

// A program folder holding the program and nothing else, and the database
// made by wms-createdb.
void MakeProgramFolder(const QTemporaryDir& folder)
{
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QFile::copy(QStringLiteral(WMS_PROGRAM), folder.filePath(QStringLiteral("wms"))));
    QProcess createDb;
    createDb.start(QStringLiteral(WMS_CREATEDB), {folder.path()});
    ASSERT_TRUE(createDb.waitForFinished(30000));
    ASSERT_EQ(createDb.exitCode(), 0) << createDb.readAllStandardError().toStdString();
    ASSERT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("wms.db"))));
}

// Starts the folder's program as the start command does.
void StartProgram(QProcess& wms, const QTemporaryDir& folder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    wms.setProcessEnvironment(env);
    wms.setWorkingDirectory(folder.path());
    wms.start(folder.filePath(QStringLiteral("wms")), {});
    EXPECT_TRUE(wms.waitForStarted(10000));
}

// Whether the running program holds its single-copy lock within ms.
bool WaitForLock(const QProcess& wms, const QString& lock, int ms)
{
    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo::exists(lock) && wms.state() == QProcess::Running && waited.elapsed() < ms)
        QThread::msleep(20);
    return QFileInfo::exists(lock);
}

// The start command on a fresh machine: a program folder holding the program
// and nothing else, the database made by wms-createdb, then the program
// itself. It comes up holding its single-copy lock and waits at the login.
TEST_F(ProgramStartTest, FreshProgramFolderComesUpAtTheLogin)
{
    QTemporaryDir folder;
    ASSERT_NO_FATAL_FAILURE(MakeProgramFolder(folder));
    QProcess wms;
    StartProgram(wms, folder);
    const QString lock = folder.filePath(QStringLiteral("wms.lock"));
    EXPECT_TRUE(WaitForLock(wms, lock, 20000)) << wms.readAllStandardError().toStdString();
    // Still there a moment later: it waits for the user at the login window.
    QThread::msleep(500);
    EXPECT_EQ(wms.state(), QProcess::Running) << wms.readAllStandardError().toStdString();
    wms.kill();
    wms.waitForFinished(10000);
}

// Another workstation (another process) holds the database under BEGIN
// EXCLUSIVE while the program starts: within a second a window says that the
// start waits for it, under the busy cursor, and the login comes once the
// other workstation lets go.
TEST_F(ProgramStartTest, AStartThatWaitsForAnotherWorkstationSaysSoAtOnce)
{
    InstallBusySigns();
    CloseConn();
    QProcess holder;
    holder.start(QStringLiteral(WMS_DB_HOLDER), {appDir() + QStringLiteral("wms.db")});
    ASSERT_TRUE(holder.waitForReadyRead(10000)) << holder.readAllStandardError().toStdString();
    ASSERT_EQ(holder.readLine().trimmed(), QByteArray("held"));

    // Watches for the window; once it shows, the other workstation lets go.
    struct Watch : QObject {
        QElapsedTimer since;
        qint64 shownAfter = -1;
        QString said;
        bool busy = false;
        QProcess* holder = nullptr;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Show && shownAfter < 0 &&
                watched->objectName() == QLatin1String("lockWaitWindow")) {
                shownAfter = since.elapsed();
                if (const auto* label = static_cast<QWidget*>(watched)->findChild<QLabel*>())
                    said = label->text();
                busy = QGuiApplication::overrideCursor() &&
                       QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
                holder->write("go\n");
                holder->waitForBytesWritten(5000);
            }
            return false;
        }
    } watch;
    watch.holder = &holder;
    qApp->installEventFilter(&watch);
    watch.since.start();
    // The program's start: the database is opened and the rights read.
    SetEndProgramOnMissingDb(true);
    bool opened = false;
    try {
        init_SysVar();
        opened = true;
    } catch (const DbError& e) {
        ADD_FAILURE() << e.message().toStdString();
    }
    SetEndProgramOnMissingDb(false);
    qApp->removeEventFilter(&watch);
    ASSERT_TRUE(opened);
    EXPECT_GE(watch.shownAfter, 0);
    EXPECT_LT(watch.shownAfter, 1000);
    EXPECT_EQ(watch.said, QStringLiteral("正在等待其他用户完成写入,以便打开数据库,请稍候..."));
    EXPECT_TRUE(watch.busy);
    EXPECT_TRUE(holder.waitForFinished(10000));
    EXPECT_EQ(holder.exitCode(), 0);
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_TRUE(start(QStringLiteral("admin"), QStringLiteral("740")));
}

// The program itself, started while another workstation holds the database:
// it takes its single-copy lock before it waits for the database, so a second
// start meanwhile meets a running copy; once the other workstation lets go
// it goes on to the login.
TEST_F(ProgramStartTest, TheProgramClaimsItsFolderBeforeItWaitsForTheDatabase)
{
    QTemporaryDir folder;
    ASSERT_NO_FATAL_FAILURE(MakeProgramFolder(folder));
    QProcess holder;
    holder.start(QStringLiteral(WMS_DB_HOLDER), {folder.filePath(QStringLiteral("wms.db"))});
    ASSERT_TRUE(holder.waitForReadyRead(10000)) << holder.readAllStandardError().toStdString();
    ASSERT_EQ(holder.readLine().trimmed(), QByteArray("held"));

    QProcess wms;
    StartProgram(wms, folder);
    const QString lock = folder.filePath(QStringLiteral("wms.lock"));
    EXPECT_TRUE(WaitForLock(wms, lock, 5000)) << wms.readAllStandardError().toStdString();
    EXPECT_EQ(wms.state(), QProcess::Running);

    holder.write("go\n");
    holder.waitForBytesWritten(5000);
    EXPECT_TRUE(holder.waitForFinished(10000));
    // It goes on to the login and waits there.
    QThread::msleep(1000);
    EXPECT_EQ(wms.state(), QProcess::Running) << wms.readAllStandardError().toStdString();
    EXPECT_TRUE(QFileInfo::exists(lock));
    wms.kill();
    wms.waitForFinished(10000);
}

// After a login every menu entry and toolbar button that names a window opens it.
TEST_F(ProgramStartTest, EveryMenuEntryOpensItsWindow)
{
    ASSERT_TRUE(start(QStringLiteral("admin"), QStringLiteral("740")));
    const struct {
        const char* entry;
        const char* window;
        bool modal;
    } entries[] = {
        {"menu_MyCustomer", "frm_customer", false},
        {"menu_rk", "frmImport", false},
        {"menu_ck", "frmExport", false},
        {"menu_kcbill", "frm_rpt_stock", false},
        {"menu_rk_bill", "frm_rpt_rkHead", false},
        {"menu_rk_detail_bill", "frm_rpt_rkDetail", false},
        {"menu_rksum", "frm_rpt_rkSum", false},
        {"menu_ck_bill", "frm_rpt_ckHead", false},
        {"menu_ck_detail_bill", "frm_rpt_ckDetail", false},
        {"menu_cksum", "frm_rpt_ckSum", false},
        {"menu_goods", "frmGoods", false},
        {"menu_location", "frmLocation", false},
        {"menu_dictionary", "frm_dictionary", false},
        {"menu_fun", "frm_department_fun", false},
        {"menu_user", "frm_user", false},
        {"menu_web", "frmBrowser", false},
        {"menu_Calendar", "FrmCalendar", true},
        {"menu_opt", "frmOptions", true},
        {"menu_modiflypw", "FrmModifypwd", true},
        {"menu_aboutus", "FrmHelp", true},
    };
    for (const auto& e : entries) {
        SCOPED_TRACE(e.entry);
        const QString name = QString::fromLatin1(e.window);
        EXPECT_TRUE(WindowRegistry::has(name)) << e.window;
        if (!WindowRegistry::has(name))
            continue;
        if (e.modal) {
            QString seen;
            DialogRunner::QueueHandler([&seen](QDialog* d) {
                seen = QString::fromLatin1(d->metaObject()->className());
                return int(QDialog::Rejected);
            });
            menu(e.entry);
            settle();
            EXPECT_EQ(seen, name);
        } else {
            menu(e.entry);
            QWidget* w = WindowRegistry::instance(name);
            ASSERT_NE(w, nullptr);
            if (name != QLatin1String("frmBrowser")) {
                ASSERT_NE(frame().Area()->activeSubWindow(), nullptr);
                EXPECT_EQ(frame().Area()->activeSubWindow()->widget(), w);
            }
        }
    }
    EXPECT_EQ(faults(), QStringList());
}

} // namespace
