#pragma once

// Goods written between two workstations on one file: a goods type to file
// them under, an item of a code and its default unit.
#include "WriteRace.h"

#include "dal_goods_head.h"

class GoodsRace : public RaceTest
{
  protected:
    void SetUp() override
    {
        RaceTest::SetUp();
        exec(QStringLiteral(
            "insert into tb_dictionary (id,utype,uname,isstart) values (5,'goodsType','饮料',1)"));
    }
    static m_goods_head item(const QString& code)
    {
        m_goods_head g;
        g.goodsTypeId = 5;
        g.goodsCode = code;
        g.goodsName = QStringLiteral("可乐");
        g.status = QStringLiteral("启用");
        return g;
    }
    static m_goods_detail unit(const QString& barcode = QString())
    {
        m_goods_detail u;
        u.isDefault = 1;
        u.unit = QStringLiteral("瓶");
        u.packQty = Decimal(1);
        u.goodsDetailCode = barcode;
        return u;
    }
};
