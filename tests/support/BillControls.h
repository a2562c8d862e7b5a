#pragma once

// The bill window's controls, found by the object names the window gives
// them; a name that differs by direction (vs_import / vs_export,
// txt_supplierName / txt_customerName ...) is read from the direction's
// names. A control that is missing fails the test at once (ui::child).

#include "FlexGrid.h"
#include "UiDriver.h"
#include "frmBill.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <memory>

namespace bill
{
namespace detail
{
inline const BillSetup& setup(const frmBill* w)
{
    return w->direction();
}
inline QString partnerKind(const frmBill* w)
{
    return setup(w).partnerKind;
}
} // namespace detail

inline FlexGrid* vs_bill(const frmBill* w)
{
    return ui::child<FlexGrid>(w, QStringLiteral("vs_") + detail::setup(w).window.word);
}
inline QAction* passAction(const frmBill* w)
{
    return ui::child<QAction>(w, "pass");
}
inline QLineEdit* txt_id(const frmBill* w)
{
    return ui::child<QLineEdit>(w, "txt_id");
}
inline QLineEdit* txt_partnerName(const frmBill* w)
{
    return ui::child<QLineEdit>(w, QStringLiteral("txt_%1Name").arg(detail::partnerKind(w)));
}
inline QPushButton* btn_searchPartner(const frmBill* w)
{
    const QString kind = detail::partnerKind(w);
    return ui::child<QPushButton>(w, QStringLiteral("btn_search") + kind.left(1).toUpper() + kind.mid(1));
}
inline QComboBox* cobo_accountType(const frmBill* w)
{
    return ui::child<QComboBox>(w, "cobo_accountType");
}
inline QComboBox* cobo_billType(const frmBill* w)
{
    return ui::child<QComboBox>(w, QStringLiteral("cobo_%1Type").arg(detail::setup(w).window.word));
}
inline QLineEdit* txt_billNo(const frmBill* w)
{
    return ui::child<QLineEdit>(w, "txt_billNo");
}
inline QLineEdit* txt_ubillNo(const frmBill* w)
{
    return ui::child<QLineEdit>(w, "txt_ubillNo");
}
inline QPlainTextEdit* txt_remark(const frmBill* w)
{
    return ui::child<QPlainTextEdit>(w, "txt_remark");
}
inline QDateEdit* dt_createDate(const frmBill* w)
{
    return ui::child<QDateEdit>(w, "dt_createDate");
}
inline QLineEdit* txt_creator(const frmBill* w)
{
    return ui::child<QLineEdit>(w, "txt_creator");
}
inline QPushButton* btn_addRow(const frmBill* w)
{
    return ui::child<QPushButton>(w, "btn_addRow");
}
inline QPushButton* btn_DeleteRow(const frmBill* w)
{
    return ui::child<QPushButton>(w, "btn_DeleteRow");
}
inline QLineEdit* txt_GoodsCode(const frmBill* w)
{
    return ui::child<QLineEdit>(w, "txt_GoodsCode");
}
inline QPushButton* btn_searchGoods(const frmBill* w)
{
    return ui::child<QPushButton>(w, "btn_searchGoods");
}
inline QLineEdit* txt_Qty(const frmBill* w)
{
    return ui::child<QLineEdit>(w, "txt_Qty");
}
inline QLineEdit* txt_price(const frmBill* w)
{
    return ui::child<QLineEdit>(w, detail::setup(w).window.priceBox);
}
inline QComboBox* cobo_location(const frmBill* w)
{
    return ui::child<QComboBox>(w, "cobo_location");
}
inline QLineEdit* txt_BillAmount(const frmBill* w)
{
    return ui::child<QLineEdit>(w, "txt_BillAmount");
}
inline QLabel* lb_NoGoods(const frmBill* w)
{
    return ui::child<QLabel>(w, "lb_NoGoods");
}

// A bill window of the direction, shown and active, with a new bill for the
// partner.
inline std::unique_ptr<frmBill> openNewBill(BillDirection direction, qint64 partnerId, const QString& partner)
{
    std::unique_ptr<frmBill> w;
    if (direction == BillDirection::In)
        w = std::make_unique<frmImport>();
    else
        w = std::make_unique<frmExport>();
    w->show();
    ui::activate(w.get());
    w->NewBillFor(partnerId, partner);
    return w;
}

// A goods line entered from the strip as a clerk does: the quantity (F3)
// and the price (F5) where given, then the code and Return in 货品信息.
inline void enterGoods(frmBill* w, const QString& code, const QString& qty = {}, const QString& price = {})
{
    ui::focusOn(txt_GoodsCode(w));
    if (!qty.isEmpty()) {
        ui::press(Qt::Key_F3);
        ui::type(qty);
    }
    if (!price.isEmpty()) {
        ui::press(Qt::Key_F5);
        ui::type(price);
    }
    ui::focusOn(txt_GoodsCode(w));
    ui::type(code);
    ui::press(Qt::Key_Return);
}
} // namespace bill
