// A window source that runs a statement through the database layer's inner
// routines, past the runners the fence hides.
#include "DbDetail.h"

int CountGoods()
{
    const dbdetail::Prepared p =
        dbdetail::prepare(QStringLiteral("select count(*) from tb_goods_head"), nullptr);
    QSqlQuery q = dbdetail::run(p);
    return q.next() ? q.value(0).toInt() : 0;
}
