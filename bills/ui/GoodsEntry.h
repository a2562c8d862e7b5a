#pragma once

#include "BillSetup.h"
#include "Decimal.h"
#include "Numbers.h"

#include <QString>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;
class m_goods_detail;

// The bill window's goods entry: the code strip under the grid turns a typed
// or scanned code into a new line. One goods item by the code (and the unit
// the picker chose) becomes a line with the strip's quantity, price and
// location; several by one barcode, or near matches by the short keyword,
// open the goods picker; nothing found shows the "no goods" hint. A code
// refused or not taken stays selected in the code box, so the next scan
// replaces it.
class GoodsEntry
{
  public:
    // The most decimals a typed quantity or price keeps.
    static constexpr int kLinePlaces = kLineFigurePlaces;

    struct Parts {
        QWidget* window = nullptr; // the bill window: the dialogs' parent and title
        const BillSetup* direction = nullptr;
        // The focus back into the code box, the window activated, as after a dialog.
        std::function<void()> backToCode;
        QLineEdit* codeBox = nullptr;
        QLineEdit* goodsIdBox = nullptr;
        QLineEdit* qtyBox = nullptr;
        QLineEdit* priceBox = nullptr;
        QComboBox* locationBox = nullptr;
        QLabel* noGoods = nullptr;
        // The price of the packing unit on the bill partner's last bill, as stored; none: none.
        std::function<std::optional<Decimal>(const m_goods_detail& unit)> lastPrice;
        // The goods item's live stock balance (in pieces); nullopt: not known.
        std::function<std::optional<Decimal>(qint64 goodsId)> stockOf;
        // Adds the goods item as the bill's new last line and empties the strip.
        std::function<void(const m_goods_detail& goods)> addLine;
    };
    explicit GoodsEntry(Parts parts);

    // Enter in the code box: the code into a line, the picker or the hint.
    void enter();
    // A scan read where the clerk was typing: entered as if typed into the
    // code box, over what it held.
    void scanned(const QString& code);
    // The goods picker, opened with keyWord; a picked item goes on as entered.
    void search(const QString& keyWord = {});
    // The code box got the focus back: a kept code is selected again, so a
    // scan replaces it.
    void codeBoxBack();
    // The code box's text changed: no code is kept.
    void codeEdited() { m_codeKept = false; }
    // The strip was emptied: the next code is typed, not picked.
    void forgetPick() { m_pickedUnitId = 0; }

  private:
    // The goods item's price a new line takes: the sale price where the bill has one.
    Decimal& linePrice(m_goods_detail& goods) const;
    // One goods item by the code: a line from it and the strip.
    void enterOne(m_goods_detail goods);
    // Whether the strip's quantity and price can be taken; shows the refusal if not.
    bool checkStrip();
    // The line's location as the strip names it.
    void fillLocation(m_goods_detail& goods);
    // The price a new line takes: the typed one, else the partner's last or
    // the catalogue's as a line keeps it (KeptFigure); none, with the refusal
    // shown, for a stored price no line can keep.
    std::optional<Decimal> proposedPrice(m_goods_detail& goods) const;
    // Outbound, before a line takes a goods item's stock below zero: whether
    // the clerk goes on.
    bool askNegativeStock(const m_goods_detail& goods, const Decimal& qty);
    // Leaves the code in the code box selected, so the next scan replaces it.
    void keepCode();

    Parts m_parts;
    // The packing unit the goods picker chose for the code in the code box;
    // 0 when the code was typed.
    qint64 m_pickedUnitId = 0;
    bool m_codeKept = false;
};
