// A data source that passes a column off as a number list, so that it is
// written into the statement's text instead of being bound.
#include "KeyValue.h"

QVariant EveryId()
{
    return QVariant::fromValue(NumberList(QStringLiteral("id")));
}
