#pragma once

// Bills between two workstations on one file: a partner, a goods item and a
// location to write them with, and the bill of one line the cases save.
#include "WriteRace.h"

#include "BillStore.h"

#include <gtest/gtest.h>

class BillRace : public RaceTest, public ::testing::WithParamInterface<BillDirection>
{
  protected:
    void SetUp() override
    {
        RaceTest::SetUp();
        exec(QStringLiteral("insert into tb_customer (id, uname) values (7, '甲')"));
        exec(QStringLiteral(
            "insert into tb_goods_head (id, goodsCode, goodsName) values (11, 'G11', '可乐')"));
        exec(QStringLiteral("insert into tb_location (id, locationCode) values (1, 'A')"));
        // The clerk's department (系统管理) holds the location.
        exec(QStringLiteral("insert into tb_location_fun (locationId, departmentId) values (1, 1)"));
    }
    const BillSetup& dir() const { return BillSetup::Of(GetParam()); }
    BillHead head(int accountId) const
    {
        BillHead h;
        h.accountId = accountId;
        h.utypeId = GetParam() == BillDirection::In ? 3 : 4;
        h.partnerId = 7;
        h.partnerName = QStringLiteral("甲");
        h.createTime = QStringLiteral("2024-05-02");
        return h;
    }
    static QList<BillLine> oneLine()
    {
        BillLine l;
        l.goodsId = 11;
        l.goodsCode = QStringLiteral("G11");
        l.qty = Decimal(1);
        l.packQty = Decimal(1);
        l.locationId = 1;
        return {l};
    }

    BillStore store{BillSetup::Of(GetParam())};
};
