/*
 * Builds goods rows for the catalogue tests by writing SQL straight into tb_goods_head and
 * tb_goods_detail, on top of the DbTest fixture. addGoods writes one head row and then one detail
 * row per unit string. unit builds a detail model in memory only, and writes nothing. unitsOf
 * reads an item's stored units back as short strings, so a test can compare what a write left
 * behind.
 */
#pragma once

#include "TestEnv.h"

#include "m_goods_detail.h"
#include "m_goods_head.h"
#include "sqlHelper.h"

#include <QStringList>

// A goods catalogue written straight into the tables, so that the data classes
// are tested against rows they did not write themselves.
class CatalogueTest : public DbTest
{
  protected:
    // A goods item with one unit per entry of units ("unit:barcode", barcode
    // optional); the first unit is the default. Unit ids are headId*10 + n.
    void addGoods(int id, const QString& code, const QStringList& units,
                  const QString& status = QStringLiteral("启用"),
                  const QString& name = QStringLiteral("货品"))
    {
        // Each head gets goods type 0, pinyin "HP", creator admin and a fixed creation time, so a
        // keyword search on HP finds every item that keeps this pinyin.
        ExecuteParaSql(
            QStringLiteral("insert into tb_goods_head (id,goodsTypeId,goodsCode,goodsName,goodsDesc,pinyin,"
                           "status,creator,createTime) values (@id,0,@code,@name,'',@py,@status,'admin',"
                           "'2024-01-01 08:00:00')"),
            ParamMap{{QStringLiteral("@id"), id},
                     {QStringLiteral("@code"), code},
                     {QStringLiteral("@name"), name},
                     {QStringLiteral("@py"), QStringLiteral("HP")},
                     {QStringLiteral("@status"), status}});
        // n counts from 1 and drives the unit id, the row number, the default flag and the pack
        // quantity. For example, addGoods(1, ...) with three units stores ids 11, 12 and 13, with
        // packQty 6, 12 and 18, and only id 11 has isDefault 1.
        int n = 0;
        for (const QString& u : units) {
            ++n;
            // Only the first two colon-separated parts are used. "盒" has no colon, so
            // parts.value(1) yields an empty barcode. "个:O'7" stores unit 个 with code O'7.
            const QStringList parts = u.split(QLatin1Char(':'));
            ExecuteParaSql(
                QStringLiteral("insert into tb_goods_detail (id,headId,isDefault,rowNo,goodsDetailCode,unit,"
                               "packQty) values (@id,@headId,@def,@rowNo,@code,@unit,@pack)"),
                ParamMap{{QStringLiteral("@id"), id * 10 + n},
                         {QStringLiteral("@headId"), id},
                         {QStringLiteral("@def"), n == 1 ? 1 : 0},
                         {QStringLiteral("@rowNo"), n},
                         {QStringLiteral("@code"), parts.value(1)},
                         {QStringLiteral("@unit"), parts.value(0)},
                         {QStringLiteral("@pack"), n * 6}});
        }
    }

    // Unlike addGoods, this touches no table and always sets packQty to 1, whatever the row
    // number.
    static m_goods_detail unit(int id, int headId, int isDefault, int rowNo, const QString& name,
                               const QString& barcode = {})
    {
        m_goods_detail u;
        u.id = id;
        u.headId = headId;
        u.isDefault = isDefault;
        u.rowNo = rowNo;
        u.unit = name;
        u.goodsDetailCode = barcode;
        u.packQty = Decimal(1);
        return u;
    }

    // The units of an item as "id:unit:isDefault", by id.
    QStringList unitsOf(int headId)
    {
        QStringList out;
        const RecordSetPtr rs = ExecuteSql(
            QStringLiteral("select id,unit,isDefault from tb_goods_detail where headId=@h order by id"),
            ParamMap{{QStringLiteral("@h"), headId}});
        // Rows come back in id order, so for an addGoods item the list follows the order the units
        // were given, with the default unit first.
        for (int r = 0; r < rs->RecordCount(); ++r)
            out << QStringLiteral("%1:%2:%3")
                       .arg(rs->text(r, QStringLiteral("id")), rs->text(r, QStringLiteral("unit")),
                            rs->text(r, QStringLiteral("isDefault")));
        return out;
    }
};
