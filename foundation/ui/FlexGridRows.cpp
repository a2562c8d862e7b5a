/*
 * Keeps a grid of text cells as one UTF-8 byte string plus one 32-bit start offset per cell,
 * stored row by row, field by field. Read fills a grid from a RowReader, turning each stored value
 * into text and passing it through the optional Shown callback. utf8 and text find a cell by its
 * flat index. Cells must be added in that row-major order, m_fields to a row.
 */
#include "FlexGridRows.h"

#include "DbError.h"
#include "Numbers.h"
#include "RowReader.h"

#include <charconv>
#include <limits>

// A negative field count becomes 0.
FlexGridRows::FlexGridRows(int fields) : m_fields(std::max(fields, 0)) {}

std::string_view FlexGridRows::utf8(int row, int field) const
{
    if (row < 0 || field < 0 || field >= m_fields || row >= count())
        return {};
    // With 3 fields, row 2 field 1 is cell 7, and it ends where cell 8 starts; the last cell ends
    // at the end of the bytes.
    const size_t k = size_t(row) * size_t(m_fields) + size_t(field);
    const size_t end = k + 1 < m_start.size() ? m_start[k + 1] : m_bytes.size();
    return std::string_view(m_bytes).substr(m_start[k], end - m_start[k]);
}

QString FlexGridRows::text(int row, int field) const
{
    const std::string_view bytes = utf8(row, field);
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

void FlexGridRows::add(std::string_view utf8)
{
    // Offsets are 32-bit, so the total bytes may not pass that range.
    if (m_bytes.size() + utf8.size() > std::numeric_limits<std::uint32_t>::max())
        throw DbError(QStringLiteral("内存不足"));
    m_start.push_back(std::uint32_t(m_bytes.size()));
    m_bytes.append(utf8);
}

FlexGridRows FlexGridRows::Read(RowReader& reader, const Shown& shown)
{
    FlexGridRows rows(reader.fieldCount());
    std::string cell;
    std::string out;
    while (reader.next()) {
        for (int c = 0; c < rows.m_fields; ++c) {
            const StoredValue value = reader.stored(c);
            switch (value.type) {
            case StoredValue::Type::Null:
                cell.clear();
                break;
            case StoredValue::Type::Text:
                cell.assign(value.bytes);
                break;
            case StoredValue::Type::Integer: {
                char digits[24];
                // to_chars writes no terminator, so the returned end pointer bounds the digits.
                const auto end = std::to_chars(digits, digits + sizeof digits, value.integer).ptr;
                cell.assign(digits, end);
                break;
            }
            case StoredValue::Type::Real:
                cell = WholeNumber(value.real).toStdString();
                break;
            default:
                cell = reader.text(c).toStdString();
                break;
            }
            // out is cleared so that no earlier cell's text is left in it; when Shown answers
            // false, the cell's own text is stored.
            out.clear();
            if (shown && shown(c, cell, out))
                rows.add(out);
            else
                rows.add(cell);
        }
    }
    // Releases the room left over from growing the buffers.
    rows.m_bytes.shrink_to_fit();
    rows.m_start.shrink_to_fit();
    return rows;
}
