#include "PerGoodsSums.h"

#include "sqlHelper.h"

#include <algorithm>

namespace
{
// The sums rpt_collect adds to and those rpt_kept_sum reads, while their
// caller runs its statement.
std::span<PerGoodsSums* const> g_collecting;
const PerGoodsSums* g_reading = nullptr;
} // namespace

PerGoodsSums::PerGoodsSums() = default;

PerGoodsSums::~PerGoodsSums()
{
    if (std::find(g_collecting.begin(), g_collecting.end(), this) != g_collecting.end())
        g_collecting = {};
    if (g_reading == this)
        g_reading = nullptr;
}

PerGoodsSums* PerGoodsSums::CollectingNow(int n)
{
    return n >= 0 && size_t(n) < g_collecting.size() ? g_collecting[size_t(n)] : nullptr;
}

const PerGoodsSums* PerGoodsSums::ReadingNow()
{
    return g_reading;
}

void PerGoodsSums::Collect(const QString& sql, const ParamMap& params)
{
    PerGoodsSums* const self[] = {this};
    CollectInto(sql, params, self);
}

void PerGoodsSums::CollectInto(const QString& sql, const ParamMap& params,
                               std::span<PerGoodsSums* const> sums)
{
    RegisterReportFunctions();
    struct Collecting {
        explicit Collecting(std::span<PerGoodsSums* const> sums) : before(g_collecting)
        {
            g_collecting = sums;
        }
        ~Collecting() { g_collecting = before; }
        std::span<PerGoodsSums* const> before;
    } collecting(sums);
    ExecuteSql(sql, params);
}

PerGoodsSums::Slot* PerGoodsSums::find(qint64 id) const
{
    if (m_slots.empty())
        return nullptr;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = std::size_t(std::uint64_t(id) * 0x9E3779B97F4A7C15ull) & mask;; i = (i + 1) & mask) {
        Slot& slot = m_slots[i];
        if (slot.state == kEmpty)
            return nullptr;
        if (slot.id == id)
            return &slot;
    }
}

PerGoodsSums::Slot& PerGoodsSums::slotOf(qint64 id)
{
    if (Slot* slot = find(id))
        return *slot;
    // At most half full: a probe ends soon.
    if ((m_used + 1) * 2 > m_slots.size()) {
        std::vector<Slot> old(std::max<std::size_t>(1024, m_slots.size() * 2));
        old.swap(m_slots);
        const std::size_t mask = m_slots.size() - 1;
        for (const Slot& s : old) {
            if (s.state == kEmpty)
                continue;
            std::size_t i = std::size_t(std::uint64_t(s.id) * 0x9E3779B97F4A7C15ull) & mask;
            while (m_slots[i].state != kEmpty)
                i = (i + 1) & mask;
            m_slots[i] = s;
        }
    }
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = std::size_t(std::uint64_t(id) * 0x9E3779B97F4A7C15ull) & mask;
    while (m_slots[i].state != kEmpty)
        i = (i + 1) & mask;
    ++m_used;
    Slot& slot = m_slots[i];
    slot.id = id;
    slot.state = kScaled;
    return slot;
}

void PerGoodsSums::add(qint64 goodsId, const ScaledNumber& term)
{
    Slot& slot = slotOf(goodsId);
    if (slot.state == kScaled) {
        const ScaledNumber sum{slot.magnitude, slot.scale, slot.negative};
        if (const std::optional<ScaledNumber> next = ScaledNumber::Add(sum, term)) {
            slot.magnitude = next->magnitude;
            slot.scale = next->scale;
            slot.negative = next->negative;
            return;
        }
    }
    add(goodsId, term.toDecimal());
}

void PerGoodsSums::add(qint64 goodsId, const Decimal& term)
{
    Slot& slot = slotOf(goodsId);
    if (slot.state == kScaled) {
        m_digits[goodsId] = ScaledNumber{slot.magnitude, slot.scale, slot.negative}.toDecimal();
        slot.state = kDigits;
    }
    m_digits[goodsId] += term;
}

std::optional<Decimal> PerGoodsSums::Sum(qint64 goodsId) const
{
    const Slot* slot = find(goodsId);
    if (!slot)
        return std::nullopt;
    if (slot->state == kDigits)
        return m_digits.at(goodsId);
    return ScaledNumber{slot->magnitude, slot->scale, slot->negative}.toDecimal();
}

FigureKey PerGoodsSums::ShownKey(qint64 goodsId, int places) const
{
    // No sum, or 0: the figure "0".
    const Slot* slot = find(goodsId);
    if (!slot || (slot->state == kScaled && slot->magnitude == 0))
        return {};
    if (slot->state == kScaled) {
        const ScaledNumber sum{slot->magnitude, slot->scale, slot->negative};
        const ScaledNumber rounded = sum.rounded(places);
        return FigureKeyOf(rounded.isZero() ? sum : rounded);
    }
    const Decimal& sum = m_digits.at(goodsId);
    if (sum.isZero())
        return {};
    const Decimal rounded = sum.rounded(places);
    return FigureKeyOf(rounded.isZero() ? sum : rounded);
}

PerGoodsSums::Reading::Reading(const PerGoodsSums& sums) : m_before(g_reading)
{
    RegisterReportFunctions();
    g_reading = &sums;
}

PerGoodsSums::Reading::~Reading()
{
    g_reading = m_before;
}
