#include "HeldFigures.h"

#include <algorithm>

namespace
{
// The odd rank of the figures past the largest count (negated below the
// smallest): above every other rank.
constexpr std::int64_t kHugeRank = 2 * HeldFigures::kMostCount + 5;
} // namespace

HeldFigures::HeldFigures(int places) : m_places(std::clamp(places, 0, 18))
{
    std::int64_t unit = 1;
    for (int i = 0; i < m_places; ++i)
        unit *= 10;
    m_unit = Decimal(qint64(unit));
}

void HeldFigures::addCount(qint64 key, std::int64_t count)
{
    if (count > kMostCount || count < -kMostCount) {
        add(key, Decimal::Divide(Decimal(qint64(count)), m_unit, m_places).value_or(Decimal()));
        return;
    }
    m_rows.push_back({2 * count, key, -1});
}

void HeldFigures::add(qint64 key, const Decimal& exact)
{
    const Decimal scaled = exact * m_unit;
    Decimal whole = scaled.rounded(0);
    if (whole.compare(scaled) > 0)
        whole -= Decimal(qint64(1));
    const std::optional<qint64> count = whole.toInt64();
    if (!count || *count > kMostCount || *count < -kMostCount - 1) {
        // Past the largest count either side.
        m_rows.push_back({exact.isNegative() ? -kHugeRank : kHugeRank, key, std::int32_t(m_exacts.size())});
        m_exacts.push_back(exact);
    } else if (whole.compare(scaled) == 0) {
        m_rows.push_back({2 * *count, key, -1});
    } else {
        // Between two counts: the odd rank between theirs.
        m_rows.push_back({2 * *count + 1, key, std::int32_t(m_exacts.size())});
        m_exacts.push_back(exact);
    }
}

void HeldFigures::sortInto(bool isDesc, std::vector<qint64>& sorted)
{
    std::sort(m_rows.begin(), m_rows.end(), [this](const Row& a, const Row& b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        // One odd rank: by the exact numbers.
        if (a.exact >= 0 && b.exact >= 0) {
            const int c = m_exacts[size_t(a.exact)].compare(m_exacts[size_t(b.exact)]);
            if (c != 0)
                return c < 0;
        }
        return a.key < b.key;
    });
    if (isDesc)
        std::reverse(m_rows.begin(), m_rows.end());
    sorted.reserve(sorted.size() + m_rows.size());
    for (const Row& r : m_rows)
        sorted.push_back(r.key);
}
