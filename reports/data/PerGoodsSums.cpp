/*
 * Adds terms to per-goods-id sums while Collect runs its statement, with rpt_collect finding the
 * target through g_collecting. Each id's width sums sit side by side in m_sums, in the order the
 * ids first came. An id reaches them through m_byPlace when Reserve gave a close range, and
 * otherwise through an open-addressing table that doubles past half full. A sum stays in scaled
 * form until ScaledNumber::Add gives none, and then goes on as a Decimal in m_digits, keyed by its
 * place. Reserve only works before the first add.
 */
#include "PerGoodsSums.h"

#include "Numbers.h"
#include "sqlHelper.h"

#include <algorithm>
#include <bit>

namespace
{
// The sums rpt_collect adds to and those rpt_kept_sum reads, while their
// caller runs its statement.
PerGoodsSums* g_collecting = nullptr;
const PerGoodsSums* g_reading = nullptr;
} // namespace

PerGoodsSums::PerGoodsSums(int width) : m_width(std::max(1, width)) {}

PerGoodsSums::~PerGoodsSums()
{
    // This clears either global that still names this object, so the SQL functions find none
    // rather than a destroyed one.
    if (g_collecting == this)
        g_collecting = nullptr;
    if (g_reading == this)
        g_reading = nullptr;
}

PerGoodsSums* PerGoodsSums::CollectingNow()
{
    return g_collecting;
}

const PerGoodsSums* PerGoodsSums::ReadingNow()
{
    return g_reading;
}

void PerGoodsSums::Collect(const QString& sql, const ParamMap& params)
{
    RegisterReportFunctions();
    // The guard restores the previous target even when ExecuteSql throws, so a nested Collect
    // hands back to the outer one.
    struct Collecting {
        explicit Collecting(PerGoodsSums* sums) : before(g_collecting) { g_collecting = sums; }
        ~Collecting() { g_collecting = before; }
        PerGoodsSums* before;
    } collecting(this);
    ExecuteSql(sql, params);
}

namespace
{
std::size_t SlotOf(qint64 id, std::size_t mask)
{
    // mask is the table size minus one, so the size must be a power of two.
    return std::size_t(std::uint64_t(id) * 0x9E3779B97F4A7C15ull) & mask;
}
} // namespace

void PerGoodsSums::Reserve(std::size_t goods)
{
    if (!m_sums.empty())
        return;
    // This makes twice as many slots as goods, rounded up to a power of two, and at least 1024.
    // For example, 3000 goods give 8192 slots.
    m_slots.assign(std::max<std::size_t>(1024, std::bit_ceil(goods * 2)), Slot{0, kNoIndex});
    m_sums.reserve(goods * std::size_t(m_width));
}

void PerGoodsSums::Reserve(std::size_t goods, qint64 low, qint64 high)
{
    if (!m_sums.empty())
        return;
    // The span is computed unsigned so that extreme bounds cannot overflow. The place range is
    // used only when it is small. For example, 1000 goods from 100 to 5000 give a span of 4900,
    // which is under 8096, so 4901 places are made.
    const std::uint64_t span = std::uint64_t(high) - std::uint64_t(low);
    if (high < low || span >= std::uint64_t(goods) * 4 + 4096 || span >= kNoIndex) {
        Reserve(goods);
        return;
    }
    m_low = low;
    m_byPlace.assign(std::size_t(span) + 1, kNoIndex);
    m_sums.reserve(goods * std::size_t(m_width));
}

const PerGoodsSums::Total* PerGoodsSums::find(qint64 id) const
{
    // Ids below m_low wrap to a huge place and fall to the hash table, like ids above the range.
    const std::uint64_t place = std::uint64_t(id) - std::uint64_t(m_low);
    if (place < m_byPlace.size()) {
        const std::uint32_t index = m_byPlace[std::size_t(place)];
        return index == kNoIndex ? nullptr : &m_sums[std::size_t(index) * std::size_t(m_width)];
    }
    if (m_slots.empty())
        return nullptr;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = SlotOf(id, mask);; i = (i + 1) & mask) {
        const Slot& slot = m_slots[i];
        if (slot.index == kNoIndex)
            return nullptr;
        if (slot.id == id)
            return &m_sums[std::size_t(slot.index) * std::size_t(m_width)];
    }
}

PerGoodsSums::Total* PerGoodsSums::sumsOf(qint64 id)
{
    // An m_lastIndex of all ones means no id has been seen yet, so an m_lastId of 0 is not taken
    // as a hit.
    if (m_lastIndex != ~std::size_t(0) && m_lastId == id)
        return &m_sums[m_lastIndex];
    if (const Total* found = find(id)) {
        m_lastId = id;
        // An index is kept rather than a pointer, because resizing m_sums moves its elements.
        m_lastIndex = std::size_t(found - m_sums.data());
        return &m_sums[m_lastIndex];
    }
    const std::size_t used = m_sums.size() / std::size_t(m_width);
    const std::uint64_t place = std::uint64_t(id) - std::uint64_t(m_low);
    if (place < m_byPlace.size()) {
        m_byPlace[std::size_t(place)] = std::uint32_t(used);
        m_sums.resize(m_sums.size() + std::size_t(m_width));
        m_lastId = id;
        m_lastIndex = used * std::size_t(m_width);
        return &m_sums[m_lastIndex];
    }
    // At most half full: a probe ends soon.
    if ((m_hashed + 1) * 2 > m_slots.size()) {
        // The table grows before the insert that would pass half full. With 1024 slots, the 513th
        // id doubles it. With no slots, the first id makes 1024.
        std::vector<Slot> old(std::max<std::size_t>(1024, m_slots.size() * 2), Slot{0, kNoIndex});
        old.swap(m_slots);
        const std::size_t mask = m_slots.size() - 1;
        // Each old entry is probed into its place under the new mask.
        for (const Slot& s : old) {
            if (s.index == kNoIndex)
                continue;
            std::size_t i = SlotOf(s.id, mask);
            while (m_slots[i].index != kNoIndex)
                i = (i + 1) & mask;
            m_slots[i] = s;
        }
    }
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = SlotOf(id, mask);
    while (m_slots[i].index != kNoIndex)
        i = (i + 1) & mask;
    m_slots[i] = Slot{id, std::uint32_t(used)};
    ++m_hashed;
    m_sums.resize(m_sums.size() + std::size_t(m_width));
    m_lastId = id;
    m_lastIndex = used * std::size_t(m_width);
    return &m_sums[m_lastIndex];
}

bool PerGoodsSums::add(qint64 goodsId, int n, const ScaledNumber& term)
{
    if (n < 0 || n >= m_width)
        return false;
    Total& sum = sumsOf(goodsId)[n];
    if (sum.state == kNone) {
        sum = Total{term.magnitude, term.scale, kScaled, term.negative};
        return true;
    }
    if (sum.state == kScaled) {
        if (const std::optional<ScaledNumber> next =
                ScaledNumber::Add(ScaledNumber{sum.magnitude, sum.scale, sum.negative}, term)) {
            sum.magnitude = next->magnitude;
            sum.scale = next->scale;
            sum.negative = next->negative;
            return true;
        }
    }
    // When the scaled addition gives none, or the sum is already in digits, the term goes on as a
    // Decimal.
    return add(goodsId, n, term.toDecimal());
}

bool PerGoodsSums::add(qint64 goodsId, int n, const Decimal& term)
{
    if (n < 0 || n >= m_width)
        return false;
    Total& sum = sumsOf(goodsId)[n];
    const std::size_t place = std::size_t(&sum - m_sums.data());
    // On the first switch, the scaled sum is copied into m_digits. For a sum that was kNone,
    // operator[] creates the entry that the term is added to.
    if (sum.state == kScaled)
        m_digits[place] = ScaledNumber{sum.magnitude, sum.scale, sum.negative}.toDecimal();
    sum.state = kDigits;
    m_digits[place] += term;
    return true;
}

std::optional<Decimal> PerGoodsSums::Sum(qint64 goodsId, int n) const
{
    // An n outside the width finds nothing, instead of reading past the id's sums.
    const PerGoodsSums::Total* sums = n >= 0 && n < m_width ? find(goodsId) : nullptr;
    if (!sums || sums[n].state == kNone)
        return std::nullopt;
    const PerGoodsSums::Total& sum = sums[n];
    if (sum.state == kDigits)
        return m_digits.at(std::size_t(&sum - m_sums.data()));
    return ScaledNumber{sum.magnitude, sum.scale, sum.negative}.toDecimal();
}

bool PerGoodsSums::Scaled(qint64 goodsId, int n, ScaledNumber& out) const
{
    const PerGoodsSums::Total* sums = n >= 0 && n < m_width ? find(goodsId) : nullptr;
    if (!sums || sums[n].state == kNone) {
        // An id without rows reads as a scaled 0 with true, where Sum gives none.
        out = {};
        return true;
    }
    const PerGoodsSums::Total& sum = sums[n];
    if (sum.state == kDigits)
        return false;
    out = {sum.magnitude, sum.scale, sum.negative};
    return true;
}

FigureKey PerGoodsSums::ShownKey(qint64 goodsId, int places) const
{
    // No sum, or 0: the figure "0".
    const PerGoodsSums::Total* found = find(goodsId);
    if (!found || found->state == kNone || (found->state == kScaled && found->magnitude == 0))
        return {};
    if (found->state == kScaled) {
        const ScaledNumber sum{found->magnitude, found->scale, found->negative};
        const ScaledNumber rounded = sum.rounded(places);
        // A nonzero sum that rounds to zero keeps its unrounded value, so it does not show as 0.
        // For example, 0.004 at 2 places keys as 0.004.
        return FigureKeyOf(rounded.isZero() ? sum : rounded);
    }
    const Decimal& sum = m_digits.at(std::size_t(found - m_sums.data()));
    if (sum.isZero())
        return {};
    return FigureKeyOf(FigureAt(sum, places));
}

// Like Collecting, this saves the previous reader, so Readings nest and each destructor restores
// the one before.
PerGoodsSums::Reading::Reading(const PerGoodsSums& sums) : m_before(g_reading)
{
    RegisterReportFunctions();
    g_reading = &sums;
}

PerGoodsSums::Reading::~Reading()
{
    g_reading = m_before;
}
