// A window source that takes the partner list's SQL text from its data class.
#include "dal_customer.h"

QString EveryPartner()
{
    return dal_customer().GetSqlSearch(QStringLiteral("a")) + QStringLiteral(" where 1=1");
}
