// A window source that hands a data class a condition whose value is written
// into the statement text instead of being bound.
#include "dal_goods_head.h"

int WidenTheSearch()
{
    return dal_goods_head()
        .GetListForCondition(
            {m_condition(SearchKey::Id, LinkOp::Eq, QVariant::fromValue(NumberList(QStringLiteral("id"))))})
        .recordCount;
}
