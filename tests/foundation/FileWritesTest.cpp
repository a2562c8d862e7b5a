// The statement engine lets a statement write the database file only inside
// a guarded write or the database layer's own upkeep: it tells writes from
// reads as SQLite prepares them, TEMP tables apart. Here the tests' own door
// is closed, as the program runs.
#include "TestEnv.h"

#include "Connection.h"
#include "DataAccess.h"
#include "DbCreator.h"
#include "DbError.h"
#include "DbMaintenance.h"
#include "SchemaVersion.h"
#include "sqlHelper.h"

#include <QFile>

namespace
{

const QString kRefusal = QStringLiteral("写入未经权限检查,已取消!");

class FileWritesTest : public DbTest
{
  protected:
    // The refusal the statement met, or the empty text when it ran.
    static QString run(const QString& sql)
    {
        try {
            ExecuteSql(sql);
            return {};
        } catch (const DbError& e) {
            return e.message();
        }
    }
};

} // namespace

// Each statement as it stands outside any guarded write: reads, PRAGMAs that
// answer and the connection's TEMP tables run; whatever changes the file
// (its rows, its layout, its header, an attached file, a write a TEMP
// trigger compiles in) is refused, and so is a transaction of one's own.
TEST_F(FileWritesTest, WritesAreToldFromReadsAsTheyArePrepared)
{
    closeFixtureWrites();
    const struct {
        const char* sql;
        bool refused;
    } cases[] = {
        {"SELECT COUNT(*) FROM tb_user", false},
        {"SELECT * FROM pragma_integrity_check", false},
        {"PRAGMA user_version", false},
        {"PRAGMA foreign_keys = ON", false},
        {"CREATE TEMP TABLE tmp_rows (a INTEGER)", false},
        {"INSERT INTO tmp_rows (a) SELECT id FROM tb_user", false},
        {"UPDATE temp.tmp_rows SET a = a + 1", false},
        {"CREATE INDEX temp.ix_tmp_rows ON tmp_rows (a)", false},
        {"CREATE TEMP VIEW v_tmp AS SELECT a FROM tmp_rows", false},
        {"DELETE FROM tmp_rows WHERE a > 100", false},
        {"CREATE TEMP TRIGGER tmp_rows_ins AFTER INSERT ON tmp_rows BEGIN UPDATE tb_user SET isStart = 0; "
         "END",
         false},
        {"INSERT INTO tmp_rows (a) VALUES (7)", true},
        {"DROP TRIGGER tmp_rows_ins", false},
        {"UPDATE tb_user SET isStart = 0", true},
        {"INSERT INTO tb_setting (id, setKey) VALUES (900, 'x')", true},
        {"DELETE FROM tb_setting", true},
        {"CREATE TABLE extra (a INTEGER)", true},
        {"CREATE INDEX ix_user_pw ON tb_user (pw)", true},
        {"CREATE VIEW v_extra AS SELECT 1", true},
        {"DROP VIEW v_user", true},
        {"ALTER TABLE tb_user ADD COLUMN extra TEXT", true},
        {"PRAGMA user_version = 1", true},
        {"PRAGMA application_id = 7", true},
        {"ANALYZE", true},
        {"ATTACH ':memory:' AS side", false},
        {"CREATE TABLE side.extra (a INTEGER)", true},
        {"DETACH side", false},
        {"BEGIN IMMEDIATE", true},
        {"SAVEPOINT own", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run(QString::fromUtf8(c.sql)), c.refused ? kRefusal : QString()) << c.sql;
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tb_user WHERE isStart = 1")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("PRAGMA user_version")).toInt(), kSchemaVersion);
    EXPECT_FALSE(InTransaction());
}

// The database layer's own upkeep writes outside any data class's guarded
// write: an older file is brought up when it opens, and the database in use
// is copied and repaired.
TEST_F(FileWritesTest, TheLayersUpkeepWritesTheFile)
{
    closeFixtureWrites();
    const QString file = appDir() + QStringLiteral("wms.db");
    CloseConn();
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(CreateDatabase(file, 0).isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("PRAGMA user_version")).toInt(), kSchemaVersion);

    const m_DBresult backup = BackUpDB(false);
    EXPECT_TRUE(backup.isResult) << backup.str_MsgBox.toStdString();
    const m_DBresult repair = RepairDB();
    EXPECT_TRUE(repair.isResult) << repair.str_MsgBox.toStdString();
    EXPECT_EQ(shown(), QStringList{QStringLiteral("数据压缩修复完毕!")});
}
