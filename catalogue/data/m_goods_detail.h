#pragma once

#include "StoredFigure.h"

#include <QMetaType>
#include <QString>
#include <QtGlobal>

// One packing unit with the columns of its goods item. It is also what bill
// entry hands around: the code the unit was entered with, how many units that
// code matched, and the line's quantity and storage location.
class m_goods_detail
{
  public:
    qint64 id = 0;
    qint64 headId = 0;
    int rowNo = 0;
    int isDefault = 0;
    QString goodsDetailCode; // barcode, may be empty
    QString unit;
    Decimal packQty;
    Decimal weight;
    Decimal inPrice;
    Decimal salePrice;
    // The four figures as the unit's row stored them, written back while unchanged.
    StoredFigure packQtyStored;
    StoredFigure weightStored;
    StoredFigure inPriceStored;
    StoredFigure salePriceStored;
    qint64 goodsTypeId = 0;
    QString goodsTypeName;
    QString goodsCode;
    QString goodsName;
    QString goodsDesc;
    QString pinyin;
    QString status;
    double upqty = 0;
    double downqty = 0;
    QString utype;          // which entry code matched ("goodsCode" or "barcode")
    QString inputGoodsCode; // the code as typed
    int irowsCount = 0;     // how many enabled units the code matched
    Decimal qty;
    QString locationCode;
    qint64 locationId = 0;
};
Q_DECLARE_METATYPE(m_goods_detail)
