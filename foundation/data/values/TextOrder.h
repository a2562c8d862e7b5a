#pragma once

// The order of a column's texts as every list sorts them (a grid's header
// click): blanks first, then the texts that hold a number (ReadStoredText)
// by their exact value (the texts of one value by their characters: a date's
// month after its year), then the texts that hold none ("nan", names) in
// Chinese (pinyin) order, case aside. Equal texts keep their places in either
// direction; descending turns every other order round.
//
// Each text is read once into a key of its own (its kind, its number's rank
// or its collation key), so that a comparison reads no text: a column of a
// few hundred distinct figures over 500,000 rows sorts in the time of its
// integers.

#include <functional>
#include <string_view>
#include <vector>

// cell(i) gives the i-th of count texts in UTF-8, called once for each; the
// text stays where it is until TextOrder returns. Returns the indexes in
// their order.
std::vector<int> TextOrder(int count, const std::function<std::string_view(int)>& cell, bool descending);
