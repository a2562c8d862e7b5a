#pragma once

#include "Decimal.h"
#include "StoredFigure.h"

#include <QMetaType>
#include <QString>
#include <QtGlobal>

// A bill head and a bill line as the store handles them for both directions;
// the partner is the supplier of an inbound bill or the customer of an
// outbound one (the tables' supplierId and supplierName, or customerId and
// customerName).
// What a head and each of its lines both carry: the record's own id and
// remark, and the head's account, numbers, type, partner, user and audit
// (a line reads the head's from its view; accountName, utype and passName
// are the views' own).
struct BillCommon {
    qint64 id = 0;
    qint64 accountId = 0;
    QString accountName;
    QString billNo;
    QString ubillNo;
    QString utype;
    qint64 utypeId = 0;
    qint64 partnerId = 0;
    QString partnerName;
    QString remark;
    qint64 userId = 0;
    int ispass = 0; // 1 audited
    QString passName;
};

struct BillHead : BillCommon {
    QString creator;
    QString createTime; // the bill date "yyyy-MM-dd"
    QString updateLastUser;
    QString updateLastTime;
    // The change stamp the bill was read with; a save of a bill changed
    // elsewhere since is refused.
    int rowVersion = 0;
    // read from the view
    QString totalItemRow;
    // The lines' quantities summed exactly, at any size.
    Decimal totalQty;
    // The bill's amount, whole: it may be beyond what a double holds.
    Decimal totalAmount;
    int rowsCount = 0;
};

struct BillLine : BillCommon {
    qint64 headId = 0;
    int rowNo = 0;
    qint64 goodsTypeId = 0;
    QString goodsTypeName;
    qint64 goodsId = 0;
    QString goodsCode;
    QString goodsDetailCode;
    QString goodsName;
    QString goodsDesc;
    QString unit;
    // The five figures exact, as typed or as the exact reader reads them.
    Decimal inPrice;
    Decimal salePrice; // outbound lines only
    Decimal packQty;
    Decimal weight;
    Decimal qty;
    // The five figures as the line's row stored them (another tool's text in
    // a number column too), written back while the figure is unchanged.
    StoredFigure inPriceStored;
    StoredFigure salePriceStored;
    StoredFigure packQtyStored;
    StoredFigure weightStored;
    StoredFigure qtyStored;
    qint64 locationId = 0;
    QString lotNo;
    // read from the view
    double totalQty = 0;
    double totalDefaultQty = 0;
    double totalWeight = 0;
    // The line's amount, whole (1e200 × 1e200 is 1e400).
    Decimal totalAmount;
    QString locationCode;
};
Q_DECLARE_METATYPE(BillHead)
Q_DECLARE_METATYPE(BillLine)
