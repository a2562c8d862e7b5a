#pragma once

// What the pages know of a cell's text before laying it out: whether it is a
// number, and its width bounded from its characters' advances. The reader
// notes these for every row; the layout uses them to pass over the cells
// that surely fit.

#include <QString>
#include <algorithm>
#include <iterator>

namespace printtool
{

// A number as the program writes it: these never wrap. A sign, a digit, then
// digits and commas, an optional fraction and an optional percent sign.
bool IsNumberText(const QString& text);

// The advances of the ASCII characters in the font of the cells, in the
// device's pixels, and the widths that bound the others.
struct CharWidths {
    double advance[128] = {};
    double fullWidth = 1; // a Chinese character's or a W's, the wider
    double narrowest = 0; // the narrowest printable ASCII character

    bool sameAdvances(const CharWidths& other) const
    {
        return std::equal(std::begin(advance), std::end(advance), std::begin(other.advance));
    }

    // A number's width from its characters' advances (digits, sign, point,
    // comma), without shaping it; a hair wider than measured, never narrower.
    // For any text, a bound as sure as a full width per character: its
    // ASCII characters at their own advances.
    double numberWidth(const QString& t) const;
    // The widest word of a text that its column keeps whole: a run of ASCII
    // characters without a space (a goods code, a lot number), of at most
    // kWordChars characters, among the first kWordScan characters.
    double wordWidth(const QString& t) const;
    static constexpr int kWordChars = 20;
    static constexpr int kWordScan = 64;
};

} // namespace printtool
