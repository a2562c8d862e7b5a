// A window source that keeps a query of its own and runs it.
#include "RowReader.h"

class KeptQuery
{
  public:
    explicit KeptQuery(const QString& sql);
    RowReader& Run(const QVariantList& values);
};

int CountUnits(const QString& code)
{
    static KeptQuery units(QStringLiteral("select id from tb_goods_detail where goodsDetailCode=@code"));
    RowReader& rows = units.Run({code});
    int count = 0;
    while (rows.next())
        ++count;
    return count;
}
