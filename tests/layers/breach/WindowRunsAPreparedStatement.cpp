// A window source that runs a statement through the database layer's inner
// routines, past the runners the fence hides.
#include "DbDetail.h"

int CountGoods()
{
    const dbdetail::Prepared p =
        dbdetail::prepare(QStringLiteral("select count(*) from tb_goods_head"), nullptr);
    const RecordSetPtr rows = dbdetail::runPrepared(p);
    return rows && !rows->isEmpty() ? rows->value(0, 0).toInt() : 0;
}
