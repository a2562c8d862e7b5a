// A data class that opens a write transaction of its own, past the guarded
// write: no right, tag, location or stamp would be checked inside it.
#include "DataAccess.h"

void RenameGoods()
{
    TransactionGuard guard;
    ExecuteParaSql(QStringLiteral("update tb_goods_head set goodsName='x' where id=@id"),
                   ParamMap{{QStringLiteral("@id"), 1}});
    guard.commit();
}
