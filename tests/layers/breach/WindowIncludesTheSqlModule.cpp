// A window source that runs its own query with the Qt SQL module.
#include <QSqlQuery>

int CountGoods()
{
    QSqlQuery q(QStringLiteral("select count(*) from tb_goods_head"));
    return q.next() ? q.value(0).toInt() : 0;
}
