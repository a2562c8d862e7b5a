// A window source that prepares and steps a statement with the database
// layer's engine itself.
#include "SqlStatement.h"

int CountGoods(sqlite3* db)
{
    dbdetail::SqlStatement statement(db, QStringLiteral("select count(*) from tb_goods_head"));
    return statement.step() ? statement.value(0).toInt() : 0;
}
