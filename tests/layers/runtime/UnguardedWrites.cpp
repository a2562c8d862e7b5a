// Writes a data class could try around the guarded write. The runners that
// open a transaction of one's own do not compile here; these do, and the
// statement engine refuses each when it runs.
#include "UnguardedWrites.h"

#include "DataAccess.h"

namespace unguarded
{

int DisableEveryUser()
{
    return ExecuteParaSql(QStringLiteral("update tb_user set isStart=0"), {});
}

m_DBresult RenameGoodsAmongWorkTables()
{
    return RunWorkTableTrans([] {
        ExecuteSql(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS tmp_names (name TEXT)"));
        ExecuteSql(QStringLiteral("INSERT INTO tmp_names (name) VALUES ('x')"));
        ExecuteParaSql(QStringLiteral("update tb_goods_head set goodsName=(SELECT name FROM tmp_names)"), {});
    });
}

void BeginOwnTransaction()
{
    ExecuteSql(QStringLiteral("BEGIN IMMEDIATE"));
}

int DeleteEveryGoods()
{
    return ExecuteParaSql(QStringLiteral("delete from tb_goods_head"), {});
}

void CommitOwnTransaction()
{
    ExecuteSql(QStringLiteral("COMMIT"));
}

std::unique_ptr<RepeatedWrite> KeepUserWrite(const QString& right)
{
    std::unique_ptr<RepeatedWrite> kept;
    RunGuarded(WriteGuard::Right(right), [&] {
        kept = std::make_unique<RepeatedWrite>(QStringLiteral("update tb_user set isStart=0"));
    });
    return kept;
}

int FillWorkTable()
{
    ExecuteSql(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS tmp_goods (id INTEGER, goodsName TEXT)"));
    ExecuteParaSql(
        QStringLiteral("INSERT INTO tmp_goods (id, goodsName) SELECT id, goodsName FROM tb_goods_head"), {});
    ExecuteParaSql(QStringLiteral("UPDATE temp.tmp_goods SET goodsName = goodsName || '*'"), {});
    return ScalarInt(QStringLiteral("SELECT COUNT(*) FROM tmp_goods"));
}

m_DBresult RenameGoodsGuarded(const QString& right, const QString& name)
{
    return GuardedTrans(WriteGuard::Right(right), [&] {
        ExecuteParaSql(QStringLiteral("update tb_goods_head set goodsName=@name"),
                       ParamMap{{QStringLiteral("@name"), name}});
    });
}

} // namespace unguarded
