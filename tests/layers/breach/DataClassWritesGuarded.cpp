// What a data class may do: write through the guarded write, which checks the
// act's right (and the tag, locations and stamp it is given) inside its
// transaction.
#include "DataAccess.h"

m_DBresult RenameGoods(int version)
{
    WriteGuard guard = WriteGuard::Right(QStringLiteral("goodsInfor_update"));
    guard.stamp(QStringLiteral("tb_goods_head"), 1, version);
    return GuardedTrans(guard, [] {
        UpdateStamped(
            QStringLiteral("tb_goods_head"), QStringLiteral("goodsName=@goodsName"),
            ParamMap{{QStringLiteral("@goodsName"), QStringLiteral("x")}, {QStringLiteral("@id"), 1}});
    });
}
