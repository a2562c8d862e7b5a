/*
 * Tests the database backup and repair routines against the fixture's open database. Each case
 * sets up some state and calls BackUpDB or RepairDB, then checks the returned m_DBresult, the
 * message boxes recorded, and the files left in the folders. Some cases first move the database
 * through linkDB.ini, or point the program folder elsewhere with SetAppPathOverride. Backups are
 * read back through a connection of their own, so their content is judged as a restore would see
 * it. Several cases pin the clock so backup names are known in advance. Others interrupt the copy
 * or fill a small disk to show that a failure leaves no file under a backup's name.
 */
#include "DbMaintenance.h"
#include "Clock.h"
#include "DbCreator.h"
#include "SmallDisk.h"
#include "TestEnv.h"
#include "sqlHelper.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>

#include <sqlite3.h>

namespace
{

// What readBackup found in one file. The defaults (not opened, empty texts, users -1) stay when
// the file does not open or a query fails, so a missing table is told apart from an empty one.
struct BackupContent {
    bool opened = false;
    QString integrity;
    QString marker;
    int users = -1;
};

// Reads a backup file through a connection of its own, as a restore would.
BackupContent readBackup(const QString& file)
{
    BackupContent c;
    // A connection name apart from the program's own, so this check neither reuses nor closes the
    // connection the tests work on.
    const QString name = QStringLiteral("backup_check");
    {
        // The QSqlDatabase lives only inside this block. Qt's removeDatabase below expects no copy
        // of the connection to be alive, and warns that the connection is still in use otherwise.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        // Opened read-only so that checking a backup can neither change it nor create a journal
        // beside it.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            c.opened = true;
            QSqlQuery q(db);
            // integrity_check yields the single row "ok" for a sound file, otherwise rows naming
            // the problems. Only the first row is kept.
            if (q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next())
                c.integrity = q.value(0).toString();
            if (q.exec(QStringLiteral("SELECT COUNT(*) FROM tb_user")) && q.next())
                c.users = q.value(0).toInt();
            // Row 99 is the marker the tests insert before backing up. Its remark shows which
            // state of the database the copy holds.
            if (q.exec(QStringLiteral("SELECT uremark FROM tb_Usergrp WHERE id=99")) && q.next())
                c.marker = q.value(0).toString();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return c;
}

class DbMaintenanceTest : public DbTest
{
  protected:
    // Backup files of one folder (the program folder when none is given), sorted by name so they
    // compare as ordered lists. A plain name sorts before its _2 and _3 variants, because '.'
    // sorts before '_'.
    QStringList backups(const QString& folder = {}) const
    {
        return QDir(folder.isEmpty() ? appDir() : folder)
            .entryList({QStringLiteral("CompactBackUp_*")}, QDir::Files, QDir::Name);
    }

    // Pins Clock to one instant, so every backup made during the test carries the same known
    // timestamp in its name.
    void fixClock() { Clock::SetFixed(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9))); }

    // Moves the database in use into a folder of its own named by linkDB.ini.
    QString linkToOtherFolder(bool withDatabase)
    {
        const QString folder = appDir() + QStringLiteral("data/");
        EXPECT_TRUE(QDir().mkpath(folder));
        // With withDatabase false the folder stays empty, so the database linkDB.ini names does
        // not exist.
        if (withDatabase) {
            EXPECT_TRUE(CreateFreshDatabase(folder + QStringLiteral("wms.db")).isEmpty());
        }
        QFile ini(appDir() + QStringLiteral("linkDB.ini"));
        EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
        // DBPath keeps the folder's trailing slash. The linked database is then expected at folder
        // plus wms.db, as CurrentDbFile is checked against.
        ini.write(("[DB_Link]\r\nLinkType=1\r\nDBPath=" + folder + "\r\n").toUtf8());
        ini.close();
        // Closing the connection makes the next use of the database open it again, this time by
        // way of the new linkDB.ini.
        CloseConn();
        return folder;
    }
};

TEST_F(DbMaintenanceTest, SilentBackupLeavesOneSoundCopyAndShowsNothing)
{
    fixClock();
    // The marker row inserted before the backup must appear in the copy. This shows the copy holds
    // the data as it stood when the backup was made.
    exec(QStringLiteral("INSERT INTO tb_Usergrp (id, uname, uremark) VALUES (99, 'g', 'in use')"));
    const m_DBresult r = BackUpDB(false);
    EXPECT_TRUE(r.isResult);
    EXPECT_EQ(r.int_Count, 1);
    EXPECT_TRUE(r.str_MsgBox.isEmpty());
    EXPECT_TRUE(shown().isEmpty());
    // Exactly one file, named with the fixed second and no counter suffix.
    ASSERT_EQ(backups(), QStringList{QStringLiteral("CompactBackUp_20240305070809.db")});
    const BackupContent c = readBackup(appDir() + backups().first());
    EXPECT_TRUE(c.opened);
    EXPECT_EQ(c.integrity, QStringLiteral("ok"));
    EXPECT_EQ(c.users, 1);
    EXPECT_EQ(c.marker, QStringLiteral("in use"));
    // The program goes on working on its own database.
    EXPECT_EQ(count(QStringLiteral("tb_Usergrp")), 1);
}

TEST_F(DbMaintenanceTest, BackupWithMessageSaysSo)
{
    // With true, success is announced in one information box titled System.
    const m_DBresult r = BackUpDB(true);
    EXPECT_TRUE(r.isResult);
    ASSERT_EQ(MsgBox::Shown().size(), 1);
    EXPECT_EQ(MsgBox::Shown().first().text, QStringLiteral("数据压缩备份完毕!"));
    EXPECT_EQ(MsgBox::Shown().first().title, QStringLiteral("System"));
    EXPECT_EQ(MsgBox::Shown().first().icon, MsgIcon::Information);
    EXPECT_EQ(backups().size(), 1);
}

TEST_F(DbMaintenanceTest, BackupsOfTheSameSecondNeverReplaceOrReuseAFile)
{
    fixClock();
    // A file left under this second's name is neither overwritten nor taken
    // for the new backup.
    QFile stale(appDir() + QStringLiteral("CompactBackUp_20240305070809.db"));
    // Occupies the plain name for this second with a file that is no database.
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("not a database");
    stale.close();

    exec(QStringLiteral("INSERT INTO tb_Usergrp (id, uname, uremark) VALUES (99, 'g', 'first')"));
    ASSERT_TRUE(BackUpDB(false).isResult);
    exec(QStringLiteral("UPDATE tb_Usergrp SET uremark='second' WHERE id=99"));
    // The plain name is taken, so the first backup must become _2 and the second _3. Each copy
    // holds the marker's text as it was at its own backup.
    ASSERT_TRUE(BackUpDB(false).isResult);

    EXPECT_EQ(backups(), (QStringList{QStringLiteral("CompactBackUp_20240305070809.db"),
                                      QStringLiteral("CompactBackUp_20240305070809_2.db"),
                                      QStringLiteral("CompactBackUp_20240305070809_3.db")}));
    QFile again(appDir() + QStringLiteral("CompactBackUp_20240305070809.db"));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    // The stale file's bytes are unchanged, so it was neither overwritten nor reused.
    EXPECT_EQ(again.readAll(), QByteArray("not a database"));
    EXPECT_EQ(readBackup(appDir() + QStringLiteral("CompactBackUp_20240305070809_2.db")).marker,
              QStringLiteral("first"));
    EXPECT_EQ(readBackup(appDir() + QStringLiteral("CompactBackUp_20240305070809_3.db")).marker,
              QStringLiteral("second"));
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(DbMaintenanceTest, BackupCopiesTheDatabaseThatLinkDbIniNames)
{
    const QString folder = linkToOtherFolder(true);
    exec(QStringLiteral("INSERT INTO tb_Usergrp (id, uname, uremark) VALUES (99, 'g', 'linked')"));
    // Checked before the backup, so a failure here points at linking rather than at the copy.
    ASSERT_EQ(CurrentDbFile(), folder + QStringLiteral("wms.db"));

    ASSERT_TRUE(BackUpDB(false).isResult);
    ASSERT_EQ(backups().size(), 1);
    // The copy goes to the program folder, not beside the linked database.
    EXPECT_TRUE(backups(folder).isEmpty());
    EXPECT_EQ(readBackup(appDir() + backups().first()).marker, QStringLiteral("linked"));
}

TEST_F(DbMaintenanceTest, FailedBackupShowsTheErrorEvenWhenSilent)
{
    // The missing linked database must not be replaced by the stale wms.db in the program folder.
    linkToOtherFolder(false); // the database named by linkDB.ini is missing
    const m_DBresult r = BackUpDB(false);
    EXPECT_FALSE(r.isResult);
    EXPECT_EQ(r.int_Count, 0);
    // Failure overrides silence: even with false, the error text is returned and also shown once
    // with an exclamation icon.
    EXPECT_FALSE(r.str_MsgBox.isEmpty());
    ASSERT_EQ(MsgBox::Shown().size(), 1);
    EXPECT_EQ(MsgBox::Shown().first().text, r.str_MsgBox);
    EXPECT_EQ(MsgBox::Shown().first().title, QStringLiteral("System"));
    EXPECT_EQ(MsgBox::Shown().first().icon, MsgIcon::Exclamation);
    // The program folder's own (stale) database is not taken for the one in use.
    EXPECT_TRUE(backups().isEmpty());
}

TEST_F(DbMaintenanceTest, RepairCompactsTheDatabaseInUseOnTheOpenConnection)
{
    exec(QStringLiteral("CREATE TABLE filler (t TEXT)"));
    // Fills 2000 rows of 500-digit zero-padded text, then deletes them. This leaves free pages
    // (freelist_count above 0) that only a compaction returns.
    exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<2000) "
                        "INSERT INTO filler SELECT printf('%.500d', i) FROM n"));
    exec(QStringLiteral("DELETE FROM filler"));
    ASSERT_GT(scalar(QStringLiteral("SELECT * FROM pragma_freelist_count")).toInt(), 0);

    const m_DBresult r = RepairDB();
    EXPECT_TRUE(r.isResult);
    EXPECT_EQ(r.int_Count, 1);
    EXPECT_EQ(shown(), QStringList{QStringLiteral("数据压缩修复完毕!")});
    EXPECT_EQ(MsgBox::Shown().first().title, QStringLiteral("System"));
    // Compaction runs on the open connection, which stays usable. Afterwards the free list is
    // empty and no data is lost.
    EXPECT_TRUE(IsConnOpen());
    EXPECT_EQ(scalar(QStringLiteral("SELECT * FROM pragma_freelist_count")).toInt(), 0);
    EXPECT_EQ(count(QStringLiteral("tb_user")), 1);
}

TEST_F(DbMaintenanceTest, RepairReportsADamagedFileAndLeavesItAsItIs)
{
    exec(QStringLiteral("CREATE TABLE filler (id INTEGER PRIMARY KEY, t TEXT)"));
    exec(QStringLiteral("CREATE INDEX ix_filler ON filler(t)"));
    exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<400) "
                        "INSERT INTO filler SELECT i, printf('%.300d', i) FROM n"));
    const int pageSize = scalar(QStringLiteral("SELECT * FROM pragma_page_size")).toInt();
    // The index's root page number, counted from 1 in the file.
    const int indexRoot =
        scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name='ix_filler'")).toInt();
    // SQLite must let go of the file before its bytes are altered underneath it.
    CloseConn();
    {
        // Change key text inside the index's root page: the file still opens,
        // the index no longer matches its table.
        QFile f(appDir() + QStringLiteral("wms.db"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Page N spans bytes (N-1)*pageSize up to N*pageSize, so this offset lies in the last 60
        // bytes of the root page, where SQLite keeps cell content. Example: page size 4096 and
        // root page 3 give offset 12288 - 60 = 12228.
        ASSERT_TRUE(f.seek(qint64(indexRoot) * pageSize - 60));
        f.write(QByteArray(20, '9'));
    }
    const qint64 sizeBefore = QFileInfo(appDir() + QStringLiteral("wms.db")).size();
    const m_DBresult r = RepairDB();
    EXPECT_FALSE(r.isResult);
    ASSERT_EQ(MsgBox::Shown().size(), 1);
    EXPECT_TRUE(MsgBox::Shown().first().text.startsWith(QStringLiteral("数据库文件已损坏")))
        << MsgBox::Shown().first().text.toStdString();
    // The unchanged size shows the damaged file was reported, not rewritten.
    EXPECT_EQ(QFileInfo(appDir() + QStringLiteral("wms.db")).size(), sizeBefore);
}

TEST_F(DbMaintenanceTest, RepairOfAMissingDatabaseFailsWithTheError)
{
    // No database at the linked path, so there is nothing to repair.
    linkToOtherFolder(false);
    const m_DBresult r = RepairDB();
    EXPECT_FALSE(r.isResult);
    EXPECT_EQ(r.int_Count, 0);
    ASSERT_EQ(MsgBox::Shown().size(), 1);
    EXPECT_EQ(MsgBox::Shown().first().icon, MsgIcon::Exclamation);
    EXPECT_EQ(MsgBox::Shown().first().title, QStringLiteral("System"));
}

} // namespace

namespace
{
// Watches the program folder while the copy is being written, then cuts the
// copy short as a killed program or a full disk would.
struct CopyWatch {
    // The program folder scanned for backup names while the copy runs.
    QString folder;
    // How many times SQLite has called the progress handler so far.
    int calls = 0;
    bool backupNameSeen = false;
};

// Progress callback for sqlite3_progress_handler. It lets the first 49 calls pass so the copy is
// well under way. From the 50th call on it returns nonzero, which makes SQLite abort the running
// statement with SQLITE_INTERRUPT. At that moment it records whether any file in the folder
// already carries a backup name.
int WatchAndCut(void* data)
{
    auto* watch = static_cast<CopyWatch*>(data);
    if (++watch->calls < 50)
        return 0;
    if (!QDir(watch->folder).entryList({QStringLiteral("CompactBackUp_*")}, QDir::Files).isEmpty())
        watch->backupNameSeen = true;
    return 1; // interrupts the statement
}
} // namespace

TEST_F(DbMaintenanceTest, ACopyCutShortNeverCarriesABackupsName)
{
    exec(QStringLiteral("CREATE TABLE filler (t TEXT)"));
    // About 2 MB of rows, enough statement steps for the callback to reach 50 calls while the copy
    // is still running.
    exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<4000) "
                        "INSERT INTO filler SELECT printf('%.500d', i) FROM n"));
    // The raw sqlite3 handle behind the QSQLITE driver, which the QVariant from handle() holds as
    // a sqlite3 pointer.
    auto* handle = *static_cast<sqlite3* const*>(SharedConn().driver()->handle().data());
    ASSERT_NE(handle, nullptr);
    CopyWatch watch{appDir()};
    // The callback runs every 100 virtual-machine instructions on this connection. The calls count
    // checked below confirms the backup ran its statements here.
    sqlite3_progress_handler(handle, 100, WatchAndCut, &watch);
    const m_DBresult r = BackUpDB(false);
    // Detached at once so that the second backup below runs uninterrupted.
    sqlite3_progress_handler(handle, 0, nullptr, nullptr);

    ASSERT_GE(watch.calls, 50) << "the copy ended before it could be cut";
    EXPECT_FALSE(watch.backupNameSeen) << "the unfinished copy was visible under a backup's name";
    EXPECT_FALSE(r.isResult);
    EXPECT_EQ(MsgBox::Shown().size(), 1);
    EXPECT_TRUE(backups().isEmpty());
    // No temporary .part file, nor any journal beside one, is left, hidden files included.
    EXPECT_EQ(QDir(appDir()).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden),
              QStringList{});
    EXPECT_EQ(QDir(appDir()).entryList({QStringLiteral("*.part*")}, QDir::Files | QDir::Hidden),
              QStringList{});
    // The next backup is whole.
    MsgBox::ClearShown();
    // A later backup succeeds and is whole, so the interrupted one left nothing in its way.
    ASSERT_TRUE(BackUpDB(false).isResult);
    ASSERT_EQ(backups().size(), 1);
    EXPECT_EQ(readBackup(appDir() + backups().first()).integrity, QStringLiteral("ok"));
}

// Copies left by backups that were killed (with the journal SQLite kept
// beside them) are removed by the next backup; a copy still being written
// by another backup is left alone.
TEST_F(DbMaintenanceTest, TheNextBackupRemovesCopiesLeftByKilledOnes)
{
    // Ten minutes back. Files given this age stand for copies left by killed backups, while files
    // keeping the current time stand for a backup still writing.
    const QDateTime old = QDateTime::currentDateTime().addSecs(-600);
    const struct {
        const char* name;
        bool stale;
    } files[] = {
        {"~CompactBackUp_20240101010101.part", true},
        {"~CompactBackUp_20240101010101.part-journal", true},
        {"~CompactBackUp_20240102020202_2.part", true},
        {"~CompactBackUp_20240103030303.part", false},
        {"~CompactBackUp_20240103030303.part-journal", false},
        {"CompactBackUp_20240101010101.db", false},
        {"notes.part", false},
    };
    for (const auto& f : files) {
        QFile file(appDir() + QString::fromLatin1(f.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1024, 'x'));
        file.close();
        // Files of the wrong shape are aged too (a finished backup, a .part without the prefix).
        // This shows that age alone does not get a file removed.
        const bool oldFile =
            f.stale || QByteArray(f.name).startsWith("CompactBackUp_") || QByteArray(f.name) == "notes.part";
        if (oldFile) {
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
            file.close();
        }
    }
    ASSERT_TRUE(BackUpDB(false).isResult);
    for (const auto& f : files)
        EXPECT_EQ(QFileInfo::exists(appDir() + QString::fromLatin1(f.name)), !f.stale) << f.name;
    // The finished backup made beforehand plus the new one.
    EXPECT_EQ(backups().size(), 2);
}

// A backup whose folder cannot take the copy (gone, read only) names that
// folder; the database itself is fine and goes on being used.
TEST_F(DbMaintenanceTest, ABackupFolderThatTakesNoCopyIsNamed)
{
    fixClock();
    ASSERT_EQ(count(QStringLiteral("tb_user")), 1); // the connection is open on the database
    const QString gone = appDir() + QStringLiteral("gone/");
    // Points the program folder at one that does not exist, while the database stays where it is.
    SetAppPathOverride(gone);
    const m_DBresult r = BackUpDB(false);
    // Restored before any check, so a failing expectation cannot leave later tests on the missing
    // folder.
    SetAppPathOverride(appDir());
    EXPECT_FALSE(r.isResult);
    // The folder is named by its absolute path in native separators, without the trailing slash.
    const QString text = QStringLiteral("备份文件夹%1不能写入,数据库没有备份!")
                             .arg(QDir::toNativeSeparators(QFileInfo(gone).absolutePath()));
    EXPECT_EQ(r.str_MsgBox, text);
    EXPECT_EQ(shown(), QStringList{text});
    // The database is still usable after the failed backup.
    EXPECT_EQ(count(QStringLiteral("tb_user")), 1);
}

namespace
{

// A backup onto a disk too full to take the copy says that the backup was
// not made, and why (not that the day's work was lost): no file is left
// that looks like a backup, and the database goes on being used.
TEST_F(DbMaintenanceTest, ABackupOnAFullDiskSaysTheBackupWasNotMade)
{
    fixClock();
    exec(QStringLiteral("CREATE TABLE filler (t TEXT)"));
    exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<200) "
                        "INSERT INTO filler SELECT printf('%.500d', i) FROM n"));
    ASSERT_EQ(count(QStringLiteral("tb_user")), 1); // the connection is open on the database
    const QString folder = appDir() + QStringLiteral("full/");
    // A small disk mounted at the folder. On machines where none can be mounted, the test is
    // skipped.
    const SmallDisk disk(folder, 64, 8);
    if (!disk.mounted())
        GTEST_SKIP() << "no small disk can be mounted here";
    // The program folder on the full disk; the database stays where it is.
    QFile ini(folder + QStringLiteral("linkDB.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // linkDB.ini in the small-disk folder points back at the real program folder. The database is
    // therefore read where it was, and only the backup has to fit on the full disk.
    ini.write(("[DB_Link]\r\nLinkType=1\r\nDBPath=" + appDir() + "\r\n").toUtf8());
    ini.close();
    SetAppPathOverride(folder);
    const m_DBresult r = BackUpDB(true);
    // Listed before the override is lifted. Hidden and system files are included so that a hidden
    // partial copy counts as left behind.
    const QStringList left = QDir(folder).entryList({QStringLiteral("*CompactBackUp_*")},
                                                    QDir::Files | QDir::Hidden | QDir::System);
    SetAppPathOverride(appDir());
    EXPECT_FALSE(r.isResult);
    const QString text = QStringLiteral("磁盘空间不足,备份文件夹%1写不下备份文件,数据库没有备份!")
                             .arg(QDir::toNativeSeparators(QFileInfo(folder).absolutePath()));
    EXPECT_EQ(r.str_MsgBox, text);
    EXPECT_EQ(shown(), QStringList{text});
    // Details may hold no run of three or more Latin letters, so no English text from the
    // library's error is passed on.
    EXPECT_FALSE(r.str_Details.contains(QRegularExpression(QStringLiteral("[A-Za-z]{3,}"))))
        << r.str_Details.toStdString();
    EXPECT_EQ(left, QStringList());
    EXPECT_EQ(count(QStringLiteral("tb_user")), 1);
}

// A full temporary folder (the system's, and the database engine's) does not
// keep a backup from being made whole beside its name.
TEST_F(DbMaintenanceTest, AFullTemporaryFolderLeavesTheBackupWhole)
{
    fixClock();
    exec(QStringLiteral("CREATE TABLE filler (t TEXT)"));
    exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<2000) "
                        "INSERT INTO filler SELECT printf('%.500d', i) FROM n"));
    // An index over the 2000 long rows adds to the size of what has to be copied.
    exec(QStringLiteral("CREATE INDEX filler_t ON filler (t)"));
    const QString temporaryFolder = appDir() + QStringLiteral("tmp/");
    const FullTemporaryFolder temporary(temporaryFolder);
    if (!temporary.mounted())
        GTEST_SKIP() << "no small disk can be mounted here";
    // Points SQLite's temporary files at the full folder. Setting it back to empty right after
    // restores SQLite's default location for later tests.
    exec(QStringLiteral("PRAGMA temp_store_directory = '%1'").arg(temporaryFolder));
    const m_DBresult r = BackUpDB(false);
    exec(QStringLiteral("PRAGMA temp_store_directory = ''"));
    // On failure, the message shown explains why.
    EXPECT_TRUE(r.isResult) << r.str_MsgBox.toStdString();
    ASSERT_EQ(backups(), QStringList{QStringLiteral("CompactBackUp_20240305070809.db")});
    const BackupContent c = readBackup(appDir() + backups().first());
    EXPECT_EQ(c.integrity, QStringLiteral("ok"));
    EXPECT_EQ(c.users, 1);
}

} // namespace
