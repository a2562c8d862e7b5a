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
#include <string>
#include <unordered_map>
#include <vector>

// The exact sums of the products x × y per goods id over the rows of a
// query, collected in one pass as the rows come, without sorting them by
// goods: the sum of a goods id is the one dec_sum(x, y) makes over its rows
// in a GROUP BY goodsId (a row without a goods id, or where a value is Null
// or no number, adds nothing). Each goods id holds width sums side by side
// (the stock's pieces and weight of both directions), found by one look-up
// of the id; a sum past the scaled form goes on in the digit core.
class PerGoodsSums
{
  public:
    explicit PerGoodsSums(int width = 1);
    ~PerGoodsSums();
    PerGoodsSums(const PerGoodsSums&) = delete;
    PerGoodsSums& operator=(const PerGoodsSums&) = delete;

    // Runs a query whose rows go through rpt_collect(goodsId, x, y [, n]) and
    // adds them to these sums (the nth of a goods id's, 0 when not given).
    // Throws DbError.
    void Collect(const QString& sql, const ParamMap& params);
    // Makes room for the sums of about goods goods ids before a collection.
    void Reserve(std::size_t goods);
    // The same for goods ids mostly from low to high (as many as goods): the
    // ids of that range, where they lie close together, find their sums by
    // place (4 bytes an id) and not by a look-up, whatever their order.
    void Reserve(std::size_t goods, qint64 low, qint64 high);
    // The nth sum of a goods id; none when no row added to it.
    std::optional<Decimal> Sum(qint64 goodsId, int n = 0) const;
    // The nth sum of a goods id in the scaled form (0 when no row added to
    // it); false when it went on in the digit core (read it with Sum).
    bool Scaled(qint64 goodsId, int n, ScaledNumber& out) const;
    // The keys of a goods id's first sum as rpt_num(sum, format, '0') shows it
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

    // The sums rpt_collect adds to and those rpt_kept_sum reads now (none
    // outside Collect and a Reading).
    static PerGoodsSums* CollectingNow();
    static const PerGoodsSums* ReadingNow();

    // Adds a term to a goods id's nth sum (rpt_collect); false for an n
    // past the width.
    bool add(qint64 goodsId, int n, const ScaledNumber& term);
    bool add(qint64 goodsId, int n, const Decimal& term);

  private:
    // A goods id and the place of its sums in m_sums.
    struct Slot {
        qint64 id = 0;
        std::uint32_t index = 0; // kNoIndex: empty
    };
    static constexpr std::uint32_t kNoIndex = ~std::uint32_t(0);
    struct Total {
        ScaledNumber::U128 magnitude = 0;
        std::int32_t scale = 0;
        std::uint8_t state = 0; // kNone, kScaled, kDigits (the sum in m_digits)
        bool negative = false;
    };
    static constexpr std::uint8_t kNone = 0, kScaled = 1, kDigits = 2;

    // The first of a goods id's sums; nullptr when it has none.
    const Total* find(qint64 id) const;
    Total* sumsOf(qint64 id);

    int m_width;
    std::vector<Slot> m_slots;            // open addressing, a power of two
    std::size_t m_hashed = 0;             // the ids in m_slots
    std::vector<std::uint32_t> m_byPlace; // the ids from m_low on: their index, or kNoIndex
    qint64 m_low = 0;
    std::vector<Total> m_sums;                         // width a goods id, in the order the ids came
    std::unordered_map<std::size_t, Decimal> m_digits; // by place in m_sums
    // The last id looked up and its sums' place: a row's sums follow each other.
    qint64 m_lastId = 0;
    std::size_t m_lastIndex = ~std::size_t(0);
};
