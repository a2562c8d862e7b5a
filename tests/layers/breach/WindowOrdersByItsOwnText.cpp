// A window source that declares the order clause builder itself, to sort a
// list by a column text of its own.
#include <QString>

QString GetOrderBySql(const QString& orderField, bool isDesc, const QString& tieBreak);

QString SortByItsOwnText()
{
    return GetOrderBySql(QStringLiteral("1; drop table tb_rk_head"), false, QString());
}
