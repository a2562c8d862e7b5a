#include "TextOrder.h"

#include "Decimal.h"

#include <QString>
#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>

namespace
{

// The collation of simplified Chinese (pinyin order), case aside: the one the
// lists have always sorted names by (Qt's QCollator for zh_CN, case
// insensitive, gives the same keys).
const UCollator* chineseCollator()
{
    static UCollator* const collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        UCollator* c = ucol_open("zh_CN", &status);
        if (U_FAILURE(status)) { // no Chinese data: the root collation
            status = U_ZERO_ERROR;
            c = ucol_open("", &status);
        }
        ucol_setAttribute(c, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
        ucol_setAttribute(c, UCOL_STRENGTH, UCOL_SECONDARY, &status);
        ucol_setAttribute(c, UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
        ucol_setAttribute(c, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
        return c;
    }();
    return collator;
}

// A text's kind in its key's top two bits; a number's rank or the first
// seven bytes of a collation key below them.
constexpr int kKindShift = 62;
constexpr std::uint64_t kNumber = std::uint64_t(1) << kKindShift;
constexpr std::uint64_t kWord = std::uint64_t(2) << kKindShift;

struct Item {
    std::uint64_t head;
    std::uint32_t row;
    std::uint32_t key; // a number's distinct text, a word's collation key in the keys' bytes
};

// The first seven bytes of a key (0 after its end), in order.
std::uint64_t keyHead(const char* key)
{
    std::uint64_t head = 0;
    int i = 0;
    for (; i < 7 && key[i] != 0; ++i)
        head = head << 8 | static_cast<unsigned char>(key[i]);
    return head << (8 * (7 - i));
}

// How a text begins, after its blanks (space, tab, the ideographic space):
// with nothing (a blank), with what may begin a number (a digit, sign or
// point, or its full-width form), or with anything else (a text that holds
// no number: a name).
enum class Sign { Blank, Figure, Word };

Sign firstSign(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == ' ' || c == '\t') {
            ++i;
        } else if (c == 0xE3 && text.substr(i, 3) == "\xE3\x80\x80") {
            i += 3;
        } else if (c < 0x80) {
            return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' ? Sign::Figure : Sign::Word;
        } else {
            // U+FF01..U+FF5E, the full-width forms: EF BC 81..EF BD 9E.
            const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
            return c == 0xEF && (next == 0xBC || next == 0xBD) ? Sign::Figure : Sign::Word;
        }
    }
    return Sign::Blank;
}

// The distinct number texts of a column: each read once, then ranked.
class NumberRanks
{
  public:
    // The number text's place among the distinct ones; text stays where it is.
    std::uint32_t add(std::string_view text, Decimal value)
    {
        const auto [at, added] = m_index.try_emplace(text, std::uint32_t(m_numbers.size()));
        if (added)
            m_numbers.push_back({text, value.toDouble(), std::move(value)});
        return at->second;
    }
    // Rank of every distinct text (by place): by value, then by characters.
    std::vector<std::uint32_t> ranks() const
    {
        std::vector<std::uint32_t> order(m_numbers.size());
        for (std::uint32_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            const Number& x = m_numbers[a];
            const Number& y = m_numbers[b];
            if (x.near != y.near)
                return x.near < y.near;
            if (const int c = x.value.compare(y.value))
                return c < 0;
            // One value written two ways ("10", "10.0", "10kg"): as the
            // characters order (UTF-16, as a text compares).
            return QString::fromUtf8(x.text.data(), qsizetype(x.text.size())) <
                   QString::fromUtf8(y.text.data(), qsizetype(y.text.size()));
        });
        std::vector<std::uint32_t> rank(m_numbers.size());
        for (std::uint32_t r = 0; r < order.size(); ++r)
            rank[order[r]] = r;
        return rank;
    }

  private:
    struct Number {
        std::string_view text;
        double near;
        Decimal value;
    };
    std::unordered_map<std::string_view, std::uint32_t> m_index;
    std::vector<Number> m_numbers;
};

} // namespace

// The Chinese collation key of a UTF-16 text, as the lists order names: bytes
// that compare (byte by byte, the shorter first) as the texts do. Appended to
// key, ending with one 0 byte (no other byte of a key is 0).
static void AppendChineseKey(const char16_t* text, int length, std::string& key)
{
    const size_t at = key.size();
    int room = length * 4 + 16;
    key.resize(at + size_t(room));
    const UChar* u = reinterpret_cast<const UChar*>(text);
    int size =
        ucol_getSortKey(chineseCollator(), u, length, reinterpret_cast<uint8_t*>(key.data() + at), room);
    if (size > room) {
        key.resize(at + size_t(size));
        room = size;
        size =
            ucol_getSortKey(chineseCollator(), u, length, reinterpret_cast<uint8_t*>(key.data() + at), room);
    }
    key.resize(at + size_t(std::max(size, 1)));
    key.back() = 0;
}

std::vector<int> TextOrder(int count, const std::function<std::string_view(int)>& cell, bool descending)
{
    count = std::max(count, 0);
    std::vector<Item> items(static_cast<size_t>(count));
    NumberRanks numbers;
    std::string keys;
    std::u16string wide;
    // What a text that may hold a number read as, by its text: a column of
    // figures holds few distinct ones.
    std::unordered_map<std::string_view, Item> read;
    bool anyWord = false;
    const auto wordKey = [&](std::string_view text) {
        wide.resize(text.size());
        int32_t length = 0;
        UErrorCode status = U_ZERO_ERROR;
        u_strFromUTF8WithSub(reinterpret_cast<UChar*>(wide.data()), int32_t(wide.size()), &length,
                             text.data(), int32_t(text.size()), 0xFFFD, nullptr, &status);
        wide.resize(size_t(std::max(length, 0)));
        const auto at = std::uint32_t(keys.size());
        AppendChineseKey(wide.data(), int(wide.size()), keys);
        anyWord = true;
        return Item{kWord, 0, at};
    };
    for (int i = 0; i < count; ++i) {
        const std::string_view text = cell(i);
        Item item{0, 0, 0};
        switch (firstSign(text)) {
        case Sign::Blank:
            break;
        case Sign::Word:
            item = wordKey(text);
            break;
        case Sign::Figure: {
            const auto [at, added] = read.try_emplace(text, Item{0, 0, 0});
            if (added) {
                StoredReading reading = ReadStoredText(NumberAscii(text));
                if (reading.kind == StoredReading::Number)
                    at->second = {kNumber, 0, numbers.add(text, std::move(reading.value))};
                else if (reading.kind == StoredReading::Unreadable)
                    at->second = wordKey(text);
            }
            item = at->second;
            break;
        }
        }
        item.row = std::uint32_t(i);
        items[size_t(i)] = item;
    }
    const std::vector<std::uint32_t> rank = numbers.ranks();
    std::vector<int> order(static_cast<size_t>(count));
    if (!anyWord) {
        // Blanks and numbers only: the rows in their places within each rank,
        // the ranks counted out in one pass.
        const size_t buckets = rank.size() + 1;
        const auto bucket = [&](const Item& item) {
            const size_t b = item.head == kNumber ? 1 + rank[item.key] : 0;
            return descending ? buckets - 1 - b : b;
        };
        std::vector<std::uint32_t> start(buckets + 1, 0);
        for (const Item& item : items)
            ++start[bucket(item) + 1];
        for (size_t b = 1; b < start.size(); ++b)
            start[b] += start[b - 1];
        for (const Item& item : items)
            order[start[bucket(item)]++] = int(item.row);
        return order;
    }
    // A number's rank and a word's first key bytes complete the heads.
    for (Item& item : items) {
        if (item.head == kNumber)
            item.head |= rank[item.key];
        else if (item.head == kWord)
            item.head |= keyHead(keys.data() + item.key);
    }
    // Two items of different texts by their keys; equal ones by their places.
    const auto keyOrder = [&](const Item& a, const Item& b) -> int {
        if (a.head != b.head)
            return a.head < b.head ? -1 : 1;
        if ((a.head >> kKindShift) != 2)
            return 0;
        return std::strcmp(keys.data() + a.key, keys.data() + b.key);
    };
    if (descending)
        std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
            const int c = keyOrder(a, b);
            return c != 0 ? c > 0 : a.row < b.row;
        });
    else
        std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
            const int c = keyOrder(a, b);
            return c != 0 ? c < 0 : a.row < b.row;
        });
    for (size_t k = 0; k < items.size(); ++k)
        order[k] = int(items[k].row);
    return order;
}
