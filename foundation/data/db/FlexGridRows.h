#pragma once

// Rows a grid shows without holding a cell of its own for them: the texts of
// a whole result kept back to back as UTF-8, a few bytes a cell beyond the
// text itself. A grid loaded with them (FlexGrid::LoadRows) reads a cell from
// here until the window writes to that row; only then the row gets cells of
// its own.

#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class RowReader;

class FlexGridRows
{
  public:
    explicit FlexGridRows(int fields);

    int count() const { return m_fields > 0 ? int(m_start.size() / size_t(m_fields)) : 0; }
    int fields() const { return m_fields; }
    std::string_view utf8(int row, int field) const;
    QString text(int row, int field) const;

    // Calls visit(row, field, text) for every cell, row by row, in one walk.
    template <class Visit> void forEachCell(Visit visit) const
    {
        const size_t cells = m_start.size();
        auto it = m_start.begin();
        for (size_t k = 0; k < cells; ++k, ++it) {
            const std::uint32_t start = *it;
            const std::string& block = m_blocks[start >> kPlaceBits];
            const size_t place = start & (kBlockSize - 1);
            size_t end = block.size();
            if (k + 1 < cells) {
                const std::uint32_t next = *std::next(it);
                if ((next >> kPlaceBits) == (start >> kPlaceBits))
                    end = next & (kBlockSize - 1);
            }
            visit(int(k / size_t(m_fields)), int(k % size_t(m_fields)),
                  std::string_view(block.data() + place, end - place));
        }
    }

    // Appends a cell; every fields() cells make a row.
    void add(std::string_view utf8);

    // The text a field shows for the stored text (UTF-8), written to out;
    // false keeps the stored text as it is.
    using Shown = std::function<bool(int field, std::string_view stored, std::string& out)>;
    // Reads every row of reader, its columns as the fields: a text as stored,
    // a whole number in digits, a real in the plain form (WholeNumber), a
    // Null as the empty text; shown may turn a field's text into another.
    static FlexGridRows Read(RowReader& reader, const Shown& shown = {});

  private:
    // The texts lie in blocks that never move once written (a block full, the
    // next one begins), so reading a large result copies no text twice; a
    // cell's start is its block (the high bits) and its place in it.
    static constexpr int kPlaceBits = 22;
    static constexpr std::uint32_t kBlockSize = 1u << kPlaceBits;
    int m_fields = 0;
    std::vector<std::string> m_blocks;
    std::deque<std::uint32_t> m_start;
};
