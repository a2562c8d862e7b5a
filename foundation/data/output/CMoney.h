#pragma once

#include <QString>
#include <QVariant>

// An amount in Chinese capital money words, the form used on printed bills
// (1234.5 gives 壹仟贰佰叁拾肆元伍角整). amount is a number or a numeric
// text; zero and the empty text give a single space, a text that holds no
// number gives the empty text. A number is read by its shortest decimal form
// (0.1 + 0.2 is 0.30000000000000004), a text exactly, whatever its size: the
// integer digits are read in groups of four from the right, named 万, 亿,
// 万亿, 亿亿, 万亿亿 ... upwards. The words go down to 分: the amount is
// rounded once, half away from zero, to two decimals first (2.345 gives
// 贰元叁角伍分, 0.004 a single space), as the print data's "#0.0#" rounds it,
// so the words of an amount and of its printed text are the same.
QString GetChineseMoney(const QVariant& amount);

// The capital word of a digit 0 to 9 (a number or a numeric text); any other
// value gives the empty text.
QString GetChineseDigit(const QVariant& digit);
