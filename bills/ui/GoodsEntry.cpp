#include "GoodsEntry.h"

#include "DbError.h"
#include "MsgBox.h"
#include "Numbers.h"
#include "PickOne.h"
#include "ProcessFuntionValues.h"
#include "dal_goods_detail.h"
#include "dal_location.h"
#include "frm_select.h"
#include "m_goods_detail.h"
#include "m_location.h"
#include "mod_public.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace
{
QString Q(const char* text)
{
    return QString::fromUtf8(text);
}
} // namespace

GoodsEntry::GoodsEntry(Parts parts) : m_parts(std::move(parts)) {}

Decimal& GoodsEntry::linePrice(m_goods_detail& goods) const
{
    return m_parts.direction->hasSalePrice ? goods.salePrice : goods.inPrice;
}

bool GoodsEntry::askNegativeStock(const m_goods_detail& goods, const Decimal& qty)
{
    if (m_parts.direction->direction != BillDirection::Out)
        return true;
    const std::optional<Decimal> stock = m_parts.stockOf(goods.headId);
    if (!stock)
        return true;
    // Compared exactly at the stock's own precision.
    const Decimal out = (qty * goods.packQty).rounded(3);
    const Decimal diff = (*stock - out).rounded(3);
    if (!diff.isNegative())
        return true;
    return MsgBox::Ask(Q("货品[") + goods.goodsName + Q("]的库存总数(") + stock->toString() + Q(")-出库数(") +
                           PlainNumber(out, 3) + Q(") = ") + PlainNumber(diff, 3) +
                           Q(" 出现负数,是否继续出库?"),
                       m_parts.window->windowTitle(), m_parts.window);
}

void GoodsEntry::enter()
{
    QLineEdit* const codeBox = m_parts.codeBox;
    const QString code = codeBox->text();
    if (IsNullOrEmpty(code)) {
        m_parts.noGoods->show();
        codeBox->setFocus();
        return;
    }
    m_parts.noGoods->hide();
    dal_goods_detail goodsData;
    const m_goods_detail g = goodsData.GetModelForInput(code, m_pickedUnitId);
    if (g.irowsCount >= 2) {
        MsgBox::Info(Q("找到") + QString::number(g.irowsCount) +
                         Q("个条码相同货品信息,单击【确定】后选择其中的一项"),
                     m_parts.window->windowTitle(), m_parts.window);
        search(code);
        m_parts.backToCode();
        keepCode();
        return;
    }
    if (g.irowsCount == 1) {
        enterOne(g);
        return;
    }
    m_conditions conds{m_condition(SearchKey::Status, LinkOp::Eq, Q("启用"))};
    conds.append(m_condition(SearchKey::ShortKeyword, LinkOp::Like, code));
    if (goodsData.GetListForInputAndCondition(conds).recordCount > 0) {
        codeBox->clear();
        search(code);
        m_parts.backToCode();
        return;
    }
    m_parts.noGoods->show();
    codeBox->clear();
}

void GoodsEntry::scanned(const QString& code)
{
    m_pickedUnitId = 0;
    m_parts.codeBox->setText(code);
    enter();
}

void GoodsEntry::enterOne(m_goods_detail g)
{
    std::optional<Decimal> price;
    if (checkStrip())
        price = proposedPrice(g);
    if (!price) {
        // The code stays for the next try; a scan replaces it.
        m_parts.backToCode();
        keepCode();
        return;
    }
    // The strip's quantity as typed, exact from the box to the store.
    g.qty = Decimal::Leading(QStringView(m_parts.qtyBox->text()));
    const bool go = askNegativeStock(g, g.qty);
    // After the question the clerk goes on in the code box, line or not.
    m_parts.backToCode();
    if (!go) {
        keepCode();
        return;
    }
    linePrice(g) = *price;
    fillLocation(g);
    m_parts.addLine(g);
    m_parts.codeBox->setFocus();
}

bool GoodsEntry::checkStrip()
{
    // The strip's boxes are refused as the grid's cells are; an empty
    // price box is no price.
    const QString qty = m_parts.qtyBox->text();
    const QString price = m_parts.priceBox->text();
    const NumberFit qtyFit = FitOfNumber(qty, kLinePlaces);
    const NumberFit priceFit = price.isEmpty() ? NumberFit::Kept : FitOfNumber(price, kLinePlaces);
    if (qtyFit == NumberFit::Kept && priceFit == NumberFit::Kept)
        return true;
    const bool qtyRefused = qtyFit != NumberFit::Kept;
    MsgBox::Warn(qtyRefused ? NumberRefusal(Q("数量"), qtyFit, kLinePlaces)
                            : NumberRefusal(m_parts.direction->reports.priceWord, priceFit, kLinePlaces),
                 m_parts.window->windowTitle(), m_parts.window);
    return false;
}

std::optional<Decimal> GoodsEntry::proposedPrice(m_goods_detail& g) const
{
    // A typed price has passed the strip's gate: it is the line's as typed.
    if (!m_parts.priceBox->text().isEmpty())
        return Decimal::Leading(QStringView(m_parts.priceBox->text()));
    std::optional<Decimal> price;
    try {
        price = m_parts.lastPrice(g);
    } catch (const DbError&) {
        // the catalogue price stays
    }
    if (!price)
        price = linePrice(g);
    // One price rule for every price a line takes: the last or catalogue
    // price is the one a line keeps of it (another tool's 0.30000000000000004
    // is 0.3), as a typed one is kept as typed. A price no line can keep is
    // refused here, never proposed for the save to refuse.
    const Decimal kept = KeptFigure(*price, kLinePlaces);
    const NumberFit fit = FitOfNumber(kept.toString(), kLinePlaces);
    if (fit == NumberFit::Kept)
        return kept;
    MsgBox::Warn(Q("货品[") + g.goodsName + Q("]单位[") + g.unit + Q("]:") +
                     NumberRefusal(m_parts.direction->reports.priceWord, fit, kLinePlaces),
                 m_parts.window->windowTitle(), m_parts.window);
    return std::nullopt;
}

void GoodsEntry::fillLocation(m_goods_detail& g)
{
    const QString locationCode = m_parts.locationBox->currentText();
    if (!locationCode.trimmed().isEmpty()) {
        try {
            const m_location loc = dal_location().GetModelForLocationCode(0, locationCode);
            if (loc.id > 0) {
                g.locationCode = locationCode;
                g.locationId = loc.id;
            }
        } catch (const DbError&) {
            // the line goes in without location; the save asks for one
        }
    }
}

void GoodsEntry::keepCode()
{
    m_parts.codeBox->selectAll();
    m_codeKept = !m_parts.codeBox->text().isEmpty();
}

void GoodsEntry::codeBoxBack()
{
    if (m_codeKept)
        m_parts.codeBox->selectAll();
}

void GoodsEntry::search(const QString& keyWord)
{
    const m_goods_detail picked =
        PickOne<m_goods_detail>(m_parts.window, m_parts.direction->goodsList,
                                [&](frm_select& picker) { picker.utxtkeyword->setText(keyWord); });
    // Picked or not, the clerk goes on in the code box.
    m_parts.backToCode();
    if (picked.id <= 0) {
        keepCode();
        return;
    }
    m_pickedUnitId = picked.id;
    m_parts.goodsIdBox->setText(QString::number(picked.id));
    m_parts.codeBox->setText(picked.inputGoodsCode);
    enter();
}
