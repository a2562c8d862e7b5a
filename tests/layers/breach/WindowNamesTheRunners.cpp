// A window source that declares a runner in the runners' own namespace.
#include "KeyValue.h"

namespace dbrun
{
void UpdateStamped(const QString& table, const QString& assignments, const ParamMap& params,
                   const QString& missingText);
}

void Rename(const ParamMap& params)
{
    dbrun::UpdateStamped(QStringLiteral("tb_goods_head"), QStringLiteral("goodsName=@name"), params, {});
}
