#pragma once

#include "BillRecords.h"
#include "BillStore.h"
#include "RecordColumns.h"
#include "sqlHelper.h"

// A bill line as its direction's line view shows it (the columns the print
// data reads), straight from the file: what a save left, and the figures the
// view works out. An empty line (id 0) when there is none.
inline BillLine StoredLine(const BillSetup& dir, qint64 id)
{
    BillLine l;
    const RecordSetPtr rs = ExecuteSql(QStringLiteral("select * from %1 where id=@id").arg(dir.lineView),
                                       ParamMap{{QStringLiteral("@id"), id}});
    if (!rs || rs->isEmpty())
        return l;
    const auto read = [&](const char* name, auto& to) { ReadColumn(*rs, QString::fromLatin1(name), to); };
    read("id", l.id);
    read("headId", l.headId);
    read("rowNo", l.rowNo);
    ReadColumn(*rs, dir.partnerIdCol, l.partnerId);
    ReadColumn(*rs, dir.partnerNameCol, l.partnerName);
    read("goodsTypeName", l.goodsTypeName);
    read("goodsId", l.goodsId);
    read("goodsCode", l.goodsCode);
    read("goodsName", l.goodsName);
    read("goodsDesc", l.goodsDesc);
    read("inPrice", l.inPrice);
    if (dir.hasSalePrice)
        read("salePrice", l.salePrice);
    read("qty", l.qty);
    read("packQty", l.packQty);
    read("weight", l.weight);
    read("totalQty", l.totalQty);
    read("totalWeight", l.totalWeight);
    read("totalAmount", l.totalAmount);
    read("locationId", l.locationId);
    read("locationCode", l.locationCode);
    read("lotNo", l.lotNo);
    read("remark", l.remark);
    return l;
}
