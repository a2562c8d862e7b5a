#pragma once

#include "StoredFigure.h"

#include <QString>
#include <QtGlobal>

// One goods item as v_goods_head shows it.
class m_goods_head
{
  public:
    qint64 id = 0;
    qint64 goodsTypeId = 0;
    QString goodsTypeName; // view only
    QString goodsCode;
    QString goodsName;
    QString goodsDesc;
    QString pinyin;
    Decimal upqty;
    Decimal downqty;
    // upqty and downqty as the row stored them, written back while unchanged.
    StoredFigure upqtyStored;
    StoredFigure downqtyStored;
    QString status; // "启用", "替代" or "禁用"
    QString imageUrl;
    QString creator;
    QString createTime;
    QString updateLastUser;
    QString updateLastTime;
    // The change stamp the item was read with (tb_goods_head.rowVersion); it
    // covers the item's packing units too.
    int rowVersion = 0;
};
