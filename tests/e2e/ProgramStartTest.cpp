#include "DayFixture.h"

#include "Guarded.h"
#include "MessageBoxes.h"
#include "frm_customer.h"
#include "mod_public.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <unistd.h>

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

// Whether the lock file names process pid (its first line) within ms.
bool LockNames(const QString& lock, qint64 pid, int ms)
{
    QElapsedTimer waited;
    waited.start();
    do {
        QFile file(lock);
        if (file.open(QIODevice::ReadOnly) && file.readLine().trimmed().toLongLong() == pid)
            return true;
        QThread::msleep(20);
    } while (waited.elapsed() < ms);
    return false;
}

// A lock file left in the program folder that no running program holds
// (empty, as a power loss just after it was made leaves it; garbled; or
// another user's that the clerk may not read) never keeps the program out:
// it takes the lock over and waits at the login. The lock of a program that
// runs still keeps a second start out.
TEST_F(ProgramStartTest, ALeftLockFileNeverKeepsTheProgramOut)
{
    QTemporaryDir folder;
    ASSERT_NO_FATAL_FAILURE(MakeProgramFolder(folder));
    const QString lock = folder.filePath(QStringLiteral("wms.lock"));
    const struct {
        const char* what;
        QByteArray content;
        bool anotherUsers; // root's, unreadable to the clerk (nobody) who starts the program
    } cases[] = {
        {"empty", {}, false},
        {"garbled", QByteArray("\x02\xfa\x7f lock?\n\n", 11), false},
        {"another user's, unreadable", "4194300\nwms\n" + QSysInfo::machineHostName().toUtf8() + "\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.anotherUsers && ::geteuid() != 0)
            continue; // another user is needed
        QFile::remove(lock);
        QFile file(lock);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        file.close();
        QProcess wms;
        if (c.anotherUsers) {
            ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
            // The clerk may write the program folder and the database.
            QFile::setPermissions(folder.path(), QFile::Permissions(0x7777));
            QFile::setPermissions(folder.filePath(QStringLiteral("wms.db")), QFile::Permissions(0x6666));
            wms.setChildProcessModifier([] {
                if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                    ::_exit(3);
            });
        }
        StartProgram(wms, folder);
        EXPECT_TRUE(LockNames(lock, wms.processId(), 20000)) << wms.readAllStandardError().toStdString();
        // It waits for the user at the login window.
        QThread::msleep(500);
        EXPECT_EQ(wms.state(), QProcess::Running) << wms.readAllStandardError().toStdString();
        wms.kill();
        wms.waitForFinished(10000);
    }
    QFile::remove(lock);

    QProcess first;
    StartProgram(first, folder);
    ASSERT_TRUE(LockNames(lock, first.processId(), 20000)) << first.readAllStandardError().toStdString();
    QProcess second;
    StartProgram(second, folder);
    // The second start says "当前系统已打开!" and leaves the lock to the first.
    QThread::msleep(1500);
    EXPECT_TRUE(LockNames(lock, first.processId(), 0));
    second.kill();
    second.waitForFinished(10000);
    first.kill();
    first.waitForFinished(10000);
}

// Watches the window that says a statement waits for another workstation:
// when it showed, what it said, and what to do each time it shows.
struct WaitWindowWatch : QObject {
    WaitWindowWatch() { qApp->installEventFilter(this); }
    ~WaitWindowWatch() override { qApp->removeEventFilter(this); }
    QElapsedTimer since;
    QList<qint64> shownAfter;
    QString said;
    std::function<void(QWidget*)> onShown;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("lockWaitWindow")) {
            shownAfter.append(since.elapsed());
            if (const auto* label = static_cast<QWidget*>(watched)->findChild<QLabel*>())
                said = label->text();
            if (onShown)
                onShown(static_cast<QWidget*>(watched));
        }
        return false;
    }
};

class LockWaitSaveTest : public DayTest
{
  protected:
    void SetUp() override
    {
        DayTest::SetUp();
        exec(QStringLiteral(
            "insert into tb_dictionary (id,utype,uname,isstart) values (20,'customerType','批发',1)"));
    }

    // Another workstation (a process of its own) holding the database under
    // BEGIN EXCLUSIVE until it is told to let go.
    void holdDatabase(QProcess& holder)
    {
        holder.start(QStringLiteral(WMS_DB_HOLDER), {appDir() + QStringLiteral("wms.db")});
        ASSERT_TRUE(holder.waitForReadyRead(10000)) << holder.readAllStandardError().toStdString();
        ASSERT_EQ(holder.readLine().trimmed(), QByteArray("held"));
    }
    static void letGo(QProcess& holder)
    {
        holder.write("go\n");
        holder.waitForBytesWritten(5000);
    }

    // The partner window with a new supplier typed in, ready to be saved.
    frm_customer* typedPartner(const QString& name)
    {
        menu("menu_MyCustomer");
        auto* w = window<frm_customer>("frm_customer");
        if (!w)
            return nullptr;
        ui::clickToolbar(w, "add");
        ui::typeInto(w, "txt_Name", name);
        auto* category = ui::child<QComboBox>(w, "cobo_CustomTypeName");
        category->setCurrentIndex(category->findText(QStringLiteral("批发")));
        return w;
    }

    int partners(const QString& name)
    {
        return scalar(QStringLiteral("select count(*) from tb_customer where uname='%1'").arg(name)).toInt();
    }
};

// The partner window checks the partner against those stored before it asks
// to save: that read is what waits.
const QString kRetryQuestion = QStringLiteral("数据库正被其他用户使用,暂时不能读取数据库。是否重试?"
                                              "选择\"否\"将放弃这次操作,数据不会写入,已输入的内容仍然保留。");

// A save while another workstation holds the database: within half a second
// a window says that the save waits for it; when the wait runs out the clerk
// is asked whether to try again. 是: the window says so again at once, and
// once the other workstation lets go the partner is saved, once. 否: nothing
// is written, the clerk's typing stays in the window, and the window says
// that the database was busy.
TEST_F(LockWaitSaveTest, ASaveThatWaitsSaysSoAndAsksToTryAgain)
{
    ASSERT_TRUE(start(QStringLiteral("admin"), QStringLiteral("740")));
    const int wait = BusyTimeout();
    SetBusyTimeout(1500);
    const struct {
        const char* what;
        MsgAnswer again;
    } cases[] = {{"是", MsgAnswer::Yes}, {"否", MsgAnswer::No}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QStringLiteral("等待供应%1").arg(c.again == MsgAnswer::Yes ? 1 : 2);
        frm_customer* w = typedPartner(name);
        ASSERT_NE(w, nullptr);
        QProcess holder;
        ASSERT_NO_FATAL_FAILURE(holdDatabase(holder));
        WaitWindowWatch watch;
        // Waiting again after 是: the other workstation is done meanwhile.
        watch.onShown = [&](QWidget*) {
            if (watch.shownAfter.size() == 2)
                letGo(holder);
        };
        MsgBox::ClearShown();
        answer(c.again);
        if (c.again == MsgAnswer::Yes)
            answer(MsgAnswer::Yes); // 确定保存当前往来单位?
        watch.since.start();
        ui::click(w, "btn_CustomerSave");
        settle();
        if (c.again == MsgAnswer::No)
            letGo(holder);
        EXPECT_TRUE(holder.state() == QProcess::NotRunning || holder.waitForFinished(10000));
        EXPECT_EQ(holder.exitCode(), 0);
        ASSERT_GE(watch.shownAfter.size(), 1);
        EXPECT_LT(watch.shownAfter.first(), 500);
        EXPECT_EQ(watch.said, QStringLiteral("正在等待其他用户完成写入,以便读取数据库,请稍候..."));
        EXPECT_EQ(shown().count(kRetryQuestion), 1) << shown().join(QLatin1Char('\n')).toStdString();
        if (c.again == MsgAnswer::Yes) {
            ASSERT_EQ(watch.shownAfter.size(), 2);
            EXPECT_EQ(MsgBox::LastText(), QStringLiteral("保存成功!"));
            EXPECT_EQ(partners(name), 1);
        } else {
            EXPECT_EQ(watch.shownAfter.size(), 1);
            EXPECT_EQ(MsgBox::LastText(), QStringLiteral("数据库正被其他用户使用,请稍后再试!"));
            EXPECT_EQ(partners(name), 0);
            EXPECT_EQ(ui::child<QLineEdit>(w, "txt_Name")->text(), name);
        }
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        w->close();
        settle();
    }
    SetBusyTimeout(wait);
}

// Pictures for a person to look at (WMS_SCREENSHOT_DIR names the folder;
// nothing without it), taken on the screen the tests run on: the window
// that says a save waits for another workstation, over the partner window,
// and the question when the wait runs out, as the program shows them.
TEST_F(LockWaitSaveTest, ScreenshotsOfTheWaitAndTheQuestion)
{
    const QString dir = qEnvironmentVariable("WMS_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "WMS_SCREENSHOT_DIR not set";
    ASSERT_TRUE(start(QStringLiteral("admin"), QStringLiteral("740")));
    frame().showMaximized();
    ui::activate(&frame());
    frm_customer* w = typedPartner(QStringLiteral("等待供应"));
    ASSERT_NE(w, nullptr);
    const auto shot = [&](const char* name) {
        QApplication::processEvents();
        EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(
            dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png")));
    };
    const int wait = BusyTimeout();
    SetBusyTimeout(2500);
    QProcess holder;
    ASSERT_NO_FATAL_FAILURE(holdDatabase(holder));
    WaitWindowWatch watch;
    watch.onShown = [&](QWidget* waiting) {
        if (watch.shownAfter.size() > 1) {
            letGo(holder);
            return;
        }
        // The screen with the window drawn where it stands: it is on the
        // screen only once this Show has been handled.
        QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
        QPainter painter(&screen);
        painter.drawPixmap(waiting->geometry().topLeft(), waiting->grab());
        painter.end();
        EXPECT_TRUE(screen.save(dir + QStringLiteral("/lockwait-save.png")));
    };
    // The program's own message boxes, answered as a clerk would: the
    // question to save with 是, the question whether to try again (pictured)
    // with 是, then 保存成功 with 确定.
    MsgBox::EndTest();
    InstallMessageBoxes();
    QStringList seen;
    QTimer clerk;
    clerk.setInterval(100);
    QObject::connect(&clerk, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        seen.append(box->text());
        if (box->text().contains(QStringLiteral("是否重试")))
            shot("lockwait-question");
        QAbstractButton* button = box->button(QMessageBox::Yes);
        box->done(button ? QMessageBox::Yes : QMessageBox::Ok);
    });
    clerk.start();
    ui::click(w, "btn_CustomerSave");
    clerk.stop();
    MsgBox::SetPresenter({});
    MsgBox::BeginTest();
    EXPECT_TRUE(holder.state() == QProcess::NotRunning || holder.waitForFinished(10000));
    SetBusyTimeout(wait);
    EXPECT_EQ(seen.size(), 3) << seen.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(seen.contains(kRetryQuestion));
    EXPECT_EQ(partners(QStringLiteral("等待供应")), 1);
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
