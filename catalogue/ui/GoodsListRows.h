#pragma once

#include "FlexGridRows.h"

#include <memory>
#include <string_view>

class RowReader;

// Whether a stored figure is written in the plain form already (as
// Decimal::toString writes it: no blanks, sign only when negative, no leading
// or trailing zeros, no exponent), so it is shown as stored without reading it.
bool IsPlainFigure(std::string_view text);

// The goods list's rows as the list shows them, read from the rows of the
// goods list query (dal_goods_head::OpenListRows): the stock limits stored
// figures in the plain form (a text that is no one number, as read).
std::shared_ptr<FlexGridRows> ReadGoodsListRows(RowReader& reader, int upqtyField, int downqtyField);
