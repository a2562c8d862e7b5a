// A data class writes the database file only inside a guarded write: the
// writes it could still compile around it are refused when they run, and the
// file stays as it was, while a guarded write under a right the clerk holds
// and a report's work table pass.
#include "UnguardedWrites.h"
#include "TestEnv.h"

#include "DataAccess.h"
#include "DbError.h"

#include <QCryptographicHash>
#include <QFile>
#include <functional>

namespace
{

const QString kRefusal = QStringLiteral("写入未经权限检查,已取消!");

class UnguardedWritesTest : public DbTest
{
  protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A clerk of a department that holds one right: renaming goods.
        exec(QStringLiteral("INSERT INTO tb_dictionary (id, utype, uname, parentId, orderBy, isstart) VALUES "
                            "(10, 'department', '仓库', 0, 0, 1)"));
        exec(QStringLiteral("INSERT INTO tb_user (id, [user], pw, isStart, dictionaryId) VALUES "
                            "(2, 'clerk', '', 1, 10)"));
        exec(QStringLiteral("INSERT INTO tb_user_group_fun (funCode, departmentId) VALUES "
                            "('goodsInfor_update', 10)"));
        exec(QStringLiteral("INSERT INTO tb_goods_head (id, goodsCode, goodsName) VALUES (1, 'A1', '螺丝'), "
                            "(2, 'A2', '螺母')"));
        loginAs(2);
        closeFixtureWrites();
    }

    // The database file's bytes.
    QByteArray fileDigest() const
    {
        QFile file(appDir() + QStringLiteral("wms.db"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }

    // Runs write, which must be refused as a write outside the guard.
    static void expectRefused(const char* what, const std::function<void()>& write)
    {
        try {
            write();
            ADD_FAILURE() << what << ": ran";
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), kRefusal) << what;
        }
    }
};

} // namespace

// Each way round the guarded write, as the clerk without the rights it
// would need: refused when it runs, the file unchanged, every user still
// enabled and the goods as they were. The connection is left fit for the
// guarded write that follows.
TEST_F(UnguardedWritesTest, AWriteOutsideTheGuardIsRefusedWhenItRuns)
{
    const QByteArray before = fileDigest();
    const struct {
        const char* what;
        std::function<void()> write;
    } cases[] = {
        {"the statement runner", [] { unguarded::DisableEveryUser(); }},
        {"the work tables' transaction",
         [] {
             const m_DBresult result = unguarded::RenameGoodsAmongWorkTables();
             if (!result.isResult)
                 throw DbError(result.str_MsgBox);
         }},
        {"a transaction begun by its text", [] { unguarded::BeginOwnTransaction(); }},
        {"a delete after it", [] { unguarded::DeleteEveryGoods(); }},
        {"its commit", [] { unguarded::CommitOwnTransaction(); }},
    };
    for (const auto& c : cases)
        expectRefused(c.what, c.write);
    EXPECT_EQ(fileDigest(), before);
    EXPECT_EQ(count(QStringLiteral("tb_user"), QStringLiteral("isStart = 1")), 2);
    EXPECT_EQ(count(QStringLiteral("tb_goods_head"), QStringLiteral("goodsName IN ('螺丝', '螺母')")), 2);

    const m_DBresult renamed =
        unguarded::RenameGoodsGuarded(QStringLiteral("goodsInfor_update"), QStringLiteral("垫圈"));
    EXPECT_TRUE(renamed.isResult) << renamed.str_MsgBox.toStdString();
    EXPECT_EQ(count(QStringLiteral("tb_goods_head"), QStringLiteral("goodsName = '垫圈'")), 2);
}

// The guard itself still refuses a right the department lacks, in its own
// words, and the file stays as it was.
TEST_F(UnguardedWritesTest, AGuardedWriteWithoutTheRightIsRefusedByTheGuard)
{
    const QByteArray before = fileDigest();
    const m_DBresult refused =
        unguarded::RenameGoodsGuarded(QStringLiteral("goodsInfor_delete"), QStringLiteral("x"));
    EXPECT_FALSE(refused.isResult);
    EXPECT_EQ(refused.str_MsgBox, kForbiddenText);
    EXPECT_EQ(fileDigest(), before);
}

// A write prepared inside a guarded write and kept is checked at each run:
// run again once the guarded write is over, it is refused.
TEST_F(UnguardedWritesTest, AWriteKeptFromAGuardedWriteIsRefusedAfterIt)
{
    const QByteArray before = fileDigest();
    std::unique_ptr<RepeatedWrite> kept = unguarded::KeepUserWrite(QStringLiteral("goodsInfor_update"));
    ASSERT_TRUE(kept);
    expectRefused("the kept write", [&] { kept->Run({}); });
    kept.reset();
    EXPECT_EQ(fileDigest(), before);
    EXPECT_EQ(count(QStringLiteral("tb_user"), QStringLiteral("isStart = 1")), 2);
}

// A report's work table (a TEMP table of the connection) is written freely,
// outside any guarded write, and the file stays as it was.
TEST_F(UnguardedWritesTest, AWorkTableIsWrittenOutsideTheGuard)
{
    const QByteArray before = fileDigest();
    EXPECT_EQ(unguarded::FillWorkTable(), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tmp_goods WHERE goodsName LIKE '%*'")).toInt(), 2);
    EXPECT_EQ(fileDigest(), before);
}
