#pragma once

// The sums per goods item of the goods sums' orders; the SQL functions that
// fill and read them (rpt_collect, rpt_kept_sum) are the report functions'
// (ReportFunctions.h).

#include "Decimal.h"
#include "KeyValue.h"
#include "ReportFunctions.h"
#include "ScaledNumber.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

// The exact sums of the products x × y per goods id over the rows of a
// query, collected in one pass as the rows come, without sorting them by
// goods: the sum of a goods id is the one dec_sum(x, y) makes over its rows
// in a GROUP BY goodsId (a row without a goods id, or where a value is Null
// or no number, adds nothing). One slot of 32 bytes a goods id; a sum past
// the scaled form goes on in the digit core.
class PerGoodsSums
{
  public:
    PerGoodsSums();
    ~PerGoodsSums();
    PerGoodsSums(const PerGoodsSums&) = delete;
    PerGoodsSums& operator=(const PerGoodsSums&) = delete;

    // Runs a query whose rows go through rpt_collect(goodsId, x, y) and adds
    // them to these sums. Throws DbError.
    void Collect(const QString& sql, const ParamMap& params);
    // The same for several sums in one pass: rpt_collect(goodsId, x, y, n)
    // adds to the nth of sums.
    static void CollectInto(const QString& sql, const ParamMap& params, std::span<PerGoodsSums* const> sums);
    // The sum of a goods id; none when no row added to it.
    std::optional<Decimal> Sum(qint64 goodsId) const;
    // The keys of a goods id's sum as rpt_num(sum, format, '0') shows it
    // (Null read as 0) with at most places decimals: rounded half away from
    // zero to places, a sum that is not 0 but rounds to 0 whole.
    FigureKey ShownKey(qint64 goodsId, int places) const;

    // While one lives, rpt_kept_sum(goodsId) reads these sums (Sum; Null for none).
    class Reading
    {
      public:
        explicit Reading(const PerGoodsSums& sums);
        ~Reading();
        Reading(const Reading&) = delete;
        Reading& operator=(const Reading&) = delete;

      private:
        const PerGoodsSums* m_before;
    };

    // The sums rpt_collect adds to (the nth of those given) and those
    // rpt_kept_sum reads now (none outside a collect and a Reading).
    static PerGoodsSums* CollectingNow(int n);
    static const PerGoodsSums* ReadingNow();

    // Adds a term to a goods id's sum (rpt_collect).
    void add(qint64 goodsId, const ScaledNumber& term);
    void add(qint64 goodsId, const Decimal& term);

  private:
    struct Slot {
        ScaledNumber::U128 magnitude = 0;
        qint64 id = 0;
        std::int32_t scale = 0;
        std::uint8_t state = 0; // kEmpty, kScaled, kDigits (the sum in m_digits)
        bool negative = false;
    };
    static constexpr std::uint8_t kEmpty = 0, kScaled = 1, kDigits = 2;

    Slot* find(qint64 id) const;
    Slot& slotOf(qint64 id);

    mutable std::vector<Slot> m_slots; // open addressing, a power of two
    std::size_t m_used = 0;
    std::unordered_map<qint64, Decimal> m_digits;
};
