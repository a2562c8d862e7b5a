/*
 * Builds the packing-unit grid from a record set. showUnits binds the rows, keeps each record's
 * four stored figures as that row's data, and shows the number cells from them. storedCell
 * compares a cell's current text with its stored figure to tell an untouched cell from an edited
 * one, and cellFigure takes the stored number or the typed text accordingly; this is how the
 * window's save writes untouched figures back unchanged. Edits are limited to the barcode column
 * and those to its right, and the number columns take figure keys only.
 */
#include "GoodsUnitGrid.h"

#include "BindGrid.h"
#include "Numbers.h"
#include "ProcessFuntionValues.h"
#include "mod_public.h"

#include <QApplication>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

const QString GoodsUnitGrid::kNo = QStringLiteral("no");
const QString GoodsUnitGrid::kCheck = QStringLiteral("check");
const QString GoodsUnitGrid::kId = QStringLiteral("id");
const QString GoodsUnitGrid::kIsDefault = QStringLiteral("isDefault");
const QString GoodsUnitGrid::kDefaultMark = QStringLiteral("defaultMark");
const QString GoodsUnitGrid::kBarcode = QStringLiteral("goodsDetailCode");
const QString GoodsUnitGrid::kUnit = QStringLiteral("unit");
const QString GoodsUnitGrid::kPackQty = QStringLiteral("packQty");
const QString GoodsUnitGrid::kWeight = QStringLiteral("weight");
const QString GoodsUnitGrid::kInPrice = QStringLiteral("inPrice");
const QString GoodsUnitGrid::kSalePrice = QStringLiteral("salePrice");
// The columns whose blankness makes a row count as entirely empty in the window's unit save.
const QStringList GoodsUnitGrid::kEntryKeys = {kBarcode, kUnit, kPackQty, kWeight, kInPrice, kSalePrice};

namespace
{

const QString kDetailFormat = QStringLiteral(
    "^序号|^选中|<ID|^isDefault|^默认|<条码             |^单位 |>内装数|>重量   |>进价    |>销售价    ");

// The number columns, which are the fields they are read from.
const QStringList& figureKeys()
{
    // This order is the order of each row's stored list, so storedCell finds a figure by its key's
    // index here.
    static const QStringList keys = {GoodsUnitGrid::kPackQty, GoodsUnitGrid::kWeight, GoodsUnitGrid::kInPrice,
                                     GoodsUnitGrid::kSalePrice};
    return keys;
}

// The mark of the default unit.
QPixmap okPixmap()
{
    QPixmap pm(14, 14);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 150, 0), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(2, 7.5), QPointF(5.5, 11), QPointF(12, 3)}));
    return pm;
}

} // namespace

GoodsUnitGrid::GoodsUnitGrid(QWidget* parent) : FlexGrid(parent)
{
    setObjectName(QStringLiteral("vsflg_Detail"));
    setFixedRows(1);
    setFixedCols(1);
    setBackColorFixed(ToOleColor(QColor(232, 232, 232)));
    connect(this, &FlexGrid::AfterRowColChange, this, [this](int oldRow, int, int newRow, int) {
        // The required colour is laid again whenever the current row changes.
        if (oldRow != newRow)
            paintRequired();
    });
    // Columns left of the barcode (number, check, id, default flag and mark) are never editable.
    connect(this, &FlexGrid::BeforeEdit, this, [](int, int col, bool& cancel) { cancel = col < dcBarcode; });
    connect(this, &FlexGrid::KeyPressEdit, this,
            [this](int, int col, int& keyAscii) { numberKey(col, keyAscii); });
}

void GoodsUnitGrid::paintRequired()
{
    // Skips a grid not yet laid out or without a data row; unit and pack quantity are adjacent
    // columns, so one range colours both.
    if (Cols() > dcPackQty && Rows() > 1)
        setCellBackColor(1, dcUnit, Rows() - 1, dcPackQty, SysVar.Sys_NotNullColor);
}

void GoodsUnitGrid::showUnits(RecordSetPtr rs)
{
    setRedraw(false);
    // Setting one row and then two drops every data row and leaves a single blank one for BindGrid
    // or the clerk.
    setRows(1);
    setRows(2);
    setCols(dcCount);
    setRowHeightMin(350);
    setFormatString(kDetailFormat);
    const QStringList keys = {kNo,   kCheck,   kId,     kIsDefault, kDefaultMark, kBarcode,
                              kUnit, kPackQty, kWeight, kInPrice,   kSalePrice};
    for (int c = 0; c < int(keys.size()); ++c)
        setColKey(c, keys[c]);
    // The figures are taken from the record set before BindGrid fills the cells; record r becomes
    // grid row r + 1.
    std::vector<QVariantList> stored;
    if (rs) {
        for (int r = 0; r < rs->RecordCount(); ++r) {
            QVariantList figures;
            for (const QString& field : figureKeys())
                figures.append(rs->value(r, field));
            stored.push_back(figures);
        }
        BindGrid(this, rs);
    }
    for (int r = 1; r < Rows(); ++r) {
        setTextMatrix(r, dcNo, QString::number(r));
        // Figures as the boxes show them: whole, whatever the stored form;
        // a text another tool wrote as it is.
        for (qsizetype i = 0; i < figureKeys().size(); ++i) {
            const int c = ColIndex(figureKeys()[i]);
            // A row beyond the records, such as the blank row of an empty grid, gets an unread
            // figure and so keeps or rewrites its own text.
            const StoredFigure figure(size_t(r - 1) < stored.size() ? stored[size_t(r - 1)].value(i)
                                                                    : QVariant());
            const QString text = TextMatrix(r, c);
            if (figure.isRead())
                setTextMatrix(r, c, figure.text());
            else if (!text.isEmpty())
                setTextMatrix(r, c, WholeNumber(ReadNumber(text)));
        }
        if (size_t(r - 1) < stored.size())
            setRowData(r, stored[size_t(r - 1)]);
        // Every row with a default flag has its mark text cleared, and only the flag "1" gets the
        // tick picture.
        if (!IsNullOrEmpty(TextMatrix(r, dcIsDefault))) {
            if (TextMatrix(r, dcIsDefault).trimmed() == QLatin1String("1"))
                setCellPicture(r, dcDefaultMark, okPixmap());
            setTextMatrix(r, dcDefaultMark, QString());
        }
    }
    paintRequired();
    setEditable(flexEDKbdMouse);
    setColDataType(dcCheck, flexDTBoolean);
    setColHidden(dcCheck, true);
    setColHidden(dcId, true);
    setColHidden(dcIsDefault, true);
    setRedraw(true);
    Select(1, dcBarcode);
    fitWidths();
}

// Half the extra width to the barcode, a tenth to each of the others.
void GoodsUnitGrid::fitWidths()
{
    if (Cols() < dcCount)
        return;
    // base sums to 5310 twips. Example: a 9000-twip viewport and 2000 twips of visible left
    // columns leave extra = 9000 - 7310 - 30 = 1660, so the barcode gets 1620 + 830 and each other
    // column 166 more; an extra below 1 leaves all at base.
    static const int base[] = {1620, 540, 630, 720, 810, 990};
    static const double share[] = {0.5, 0.1, 0.1, 0.1, 0.1, 0.1};
    int used = 0;
    for (int c = 0; c < dcBarcode; ++c)
        if (!ColHidden(c))
            used += ColWidth(c);
    for (int b : base)
        used += b;
    const int extra = PixelsToTwips(viewport()->width()) - used - 30;
    for (int i = 0; i < 6; ++i)
        setColWidth(dcBarcode + i, base[i] + (extra >= 1 ? int(std::nearbyint(extra * share[i])) : 0));
}

void GoodsUnitGrid::numberKey(int col, int& keyAscii)
{
    if (col < dcPackQty || col > dcSalePrice)
        return;
    // A full-width key (a Chinese input method's "１２．５") types the character
    // it widens. A cell holds one number: a second point, or a minus after its
    // start, is refused too.
    keyAscii = NumberKey(keyAscii);
    // 45, 46 and 48 to 57 are '-', '.' and the digits; 8 and 13 (Backspace and Enter) always pass.
    const bool figure = keyAscii == 45 || keyAscii == 46 || (keyAscii >= 48 && keyAscii <= 57);
    const bool allowed = keyAscii == 8 || keyAscii == 13 || (figure && EditKeepsOneNumber(keyAscii));
    if (!allowed) {
        QApplication::beep();
        // A zero key code drops the refused key after the beep.
        keyAscii = 0;
    }
}

StoredFigure GoodsUnitGrid::storedCell(int row, const QString& key) const
{
    // A key outside the four figure columns gives index -1, an empty value, and so no stored
    // figure.
    const StoredFigure figure(RowData(row).toList().value(figureKeys().indexOf(key)));
    // Any difference from the stored text counts as a change, even a retyped equal number such as
    // "1.0" for "1".
    if (!figure.isRead() || TextMatrix(row, key) != figure.text())
        return {};
    return figure;
}

Decimal GoodsUnitGrid::cellFigure(int row, const QString& key) const
{
    const StoredFigure stored = storedCell(row, key);
    return stored.isRead() ? stored.number() : Decimal::Leading(QStringView(TextMatrix(row, key)));
}
