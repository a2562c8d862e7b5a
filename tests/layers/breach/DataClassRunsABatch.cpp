// A data class that hands a batch of statements to the transaction runner.
#include "DataAccess.h"

m_DBresult RenameGoods()
{
    KeyValue batch;
    batch.AddItem(QStringLiteral("update tb_goods_head set goodsName='x' where id=1"), QVariant());
    return ExecuteTrans(batch);
}
