// A data source that takes the connection itself and runs a query on it
// with the driver, past the runners.
#include "sqlHelper.h"

int CountGoods()
{
    QSqlQuery q(SharedConn());
    q.exec(QStringLiteral("select count(*) from tb_goods_head"));
    return q.next() ? q.value(0).toInt() : 0;
}
