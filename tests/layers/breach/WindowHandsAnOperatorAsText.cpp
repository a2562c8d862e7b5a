// A window source that hands a data class a condition whose operator is text.
#include "dal_goods_head.h"

int WidenTheSearch()
{
    return dal_goods_head()
        .GetListForCondition({m_condition(SearchKey::Id, QStringLiteral("= 1 or 1 ="), 1)})
        .recordCount;
}
