// A window source that takes the bill list's SQL text from the bill store, to
// run it with a clause of its own.
#include "BillStore.h"

QString EveryBill()
{
    return BillStore(BillSetup::In()).GetSqlSearch(QStringLiteral("a")) + QStringLiteral(" where 1=1");
}
