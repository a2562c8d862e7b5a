#pragma once

#include "FlexGrid.h"
#include "RecordSet.h"
#include "StoredFigure.h"

// The grid of a goods item's packing units in the goods window: a row a unit
// (barcode, unit, pieces, weight, prices), the default one marked. Each row
// keeps the figures it was read with, so a cell the clerk leaves is saved as
// stored, whatever digits it holds. Number cells take number keys only.
class GoodsUnitGrid : public FlexGrid
{
  public:
    // The columns' keys: the fields the units are read from (and the row
    // number, the check mark and the default unit's mark).
    static const QString kNo, kCheck, kId, kIsDefault, kDefaultMark, kBarcode, kUnit, kPackQty, kWeight,
        kInPrice, kSalePrice;
    // The columns the clerk types into, left to right.
    static const QStringList kEntryKeys;

    explicit GoodsUnitGrid(QWidget* parent);

    // Shows the units of rs; without rows one empty row.
    void showUnits(RecordSetPtr rs = {});
    // The six entry columns share whatever width the grid has beyond their base widths.
    void fitWidths();
    // The stored figure a number cell still shows; none once the clerk changed it.
    StoredFigure storedCell(int row, const QString& key) const;
    // The figure a number cell holds: the stored one it still shows, else the number typed.
    Decimal cellFigure(int row, const QString& key) const;

    // The unit and pieces cells of every row in the colour of a required field.
    void paintRequired();

  private:
    // The columns as the grid lays them out.
    enum Col {
        dcNo,
        dcCheck,
        dcId,
        dcIsDefault,
        dcDefaultMark,
        dcBarcode,
        dcUnit,
        dcPackQty,
        dcWeight,
        dcInPrice,
        dcSalePrice,
        dcCount
    };
    void numberKey(int col, int& keyAscii);
};
