#pragma once

#include "Decimal.h"

#include <cstdint>
#include <vector>

// The figures of held rows, to be put in the order of their exact numbers
// without comparing them digit by digit: each row carries a rank, which
// orders the rows wherever it differs. A figure that is a whole count of
// 10^-places (as a figure rounded to its places is) ranks as twice that
// count; one that is not (a figure that reads 0 at its places though it is
// not 0) takes the odd rank between the counts either side and keeps its
// exact number, by which the rows of one odd rank are ordered; so do the
// figures past the largest count, above (or below) every other rank.
class HeldFigures
{
  public:
    // Figures of places decimals (0 to 18).
    explicit HeldFigures(int places = 0);

    // Adds the row of key whose figure is count × 10^-places.
    void addCount(qint64 key, std::int64_t count);
    // Adds the row of key whose figure is exact.
    void add(qint64 key, const Decimal& exact);
    // Room for rows rows.
    void reserve(std::size_t rows) { m_rows.reserve(rows); }
    std::size_t size() const { return m_rows.size(); }

    // The keys in the order of their figures, ties by the key; a descending
    // order is the ascending one turned round. Appended to sorted.
    void sortInto(bool isDesc, std::vector<qint64>& sorted);

    // The most count addCount takes (a larger one goes through add).
    static constexpr std::int64_t kMostCount = (std::int64_t(1) << 60) - 1;

  private:
    struct Row {
        std::int64_t rank;
        qint64 key;
        std::int32_t exact; // in m_exacts; -1 for an even rank
    };
    int m_places;
    Decimal m_unit; // 10^places
    std::vector<Row> m_rows;
    std::vector<Decimal> m_exacts;
};
