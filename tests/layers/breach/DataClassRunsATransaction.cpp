// A data class that runs its write in a transaction of its own.
#include "DataAccess.h"

m_DBresult RenameGoods()
{
    return RunTrans([] {
        ExecuteParaSql(QStringLiteral("update tb_goods_head set goodsName='x' where id=@id"),
                       ParamMap{{QStringLiteral("@id"), 1}});
    });
}
