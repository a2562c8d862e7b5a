#include "FlexGridRows.h"

#include "DbError.h"
#include "Numbers.h"
#include "RowReader.h"

#include <charconv>
#include <cmath>

FlexGridRows::FlexGridRows(int fields) : m_fields(std::max(fields, 0)) {}

std::string_view FlexGridRows::utf8(int row, int field) const
{
    if (row < 0 || field < 0 || field >= m_fields || row >= count())
        return {};
    const size_t k = size_t(row) * size_t(m_fields) + size_t(field);
    const std::uint32_t start = m_start[k];
    const std::string& block = m_blocks[start >> kPlaceBits];
    const size_t place = start & (kBlockSize - 1);
    size_t end = block.size();
    if (k + 1 < m_start.size() && (m_start[k + 1] >> kPlaceBits) == (start >> kPlaceBits))
        end = m_start[k + 1] & (kBlockSize - 1);
    return std::string_view(block).substr(place, end - place);
}

QString FlexGridRows::text(int row, int field) const
{
    const std::string_view bytes = utf8(row, field);
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

void FlexGridRows::add(std::string_view utf8)
{
    // A text that does not fit in the block begins the next one (a text
    // longer than a block has one of its own).
    if (m_blocks.empty() || m_blocks.back().size() >= kBlockSize ||
        m_blocks.back().size() + utf8.size() > kBlockSize) {
        if (m_blocks.size() >= (size_t(1) << (32 - kPlaceBits)))
            throw DbError(QStringLiteral("内存不足"));
        // The first block grows with a small result; a large one takes whole blocks.
        const bool first = m_blocks.empty();
        m_blocks.emplace_back();
        if (!first)
            m_blocks.back().reserve(std::max<size_t>(kBlockSize, utf8.size()));
    }
    std::string& block = m_blocks.back();
    m_start.push_back(std::uint32_t(((m_blocks.size() - 1) << kPlaceBits) | block.size()));
    block.append(utf8);
}

FlexGridRows FlexGridRows::Read(RowReader& reader, const Shown& shown)
{
    FlexGridRows rows(reader.fieldCount());
    std::string cell;
    std::string out;
    char digits[24];
    while (reader.next()) {
        for (int c = 0; c < rows.m_fields; ++c) {
            // The cell's text where it lies: a stored text is read in place.
            const StoredValue value = reader.stored(c);
            std::string_view text;
            switch (value.type) {
            case StoredValue::Type::Null:
                break;
            case StoredValue::Type::Text:
                text = value.bytes;
                break;
            case StoredValue::Type::Integer:
                text = std::string_view(
                    digits,
                    size_t(std::to_chars(digits, digits + sizeof digits, value.integer).ptr - digits));
                break;
            case StoredValue::Type::Real:
                // A whole number a double holds exactly is its digits; any other in the plain form.
                if (std::abs(value.real) < 9007199254740992.0 && value.real == std::trunc(value.real)) {
                    const auto end = std::to_chars(digits, digits + sizeof digits, qint64(value.real)).ptr;
                    text = std::string_view(digits, size_t(end - digits));
                } else {
                    cell = WholeNumber(value.real).toStdString();
                    text = cell;
                }
                break;
            default:
                cell = reader.text(c).toStdString();
                text = cell;
                break;
            }
            if (shown) {
                out.clear();
                if (shown(c, text, out)) {
                    rows.add(out);
                    continue;
                }
            }
            rows.add(text);
        }
    }
    return rows;
}
