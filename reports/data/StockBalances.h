#pragma once

#include "Decimal.h"
#include "HeldFigures.h"
#include "PerGoodsSums.h"
#include "RowReader.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;

// The balances a stock search takes, which the rows read after it show: the
// exact sums of the counted lines of every goods item (StockSums: pieces and
// weight, inbound and outbound), each line read once, and the pieces of
// every default unit the search keeps as they were stored then.
class StockBalances
{
  public:
    enum Sum { InPieces, InWeight, OutPieces, OutWeight, kSumCount };

    // The sums of the lines of the account list ("2,5,0") the stock counts.
    // Throws DbError.
    explicit StockBalances(const QString& accountList);

    // The sum of a goods item; none when no line added to it.
    std::optional<Decimal> SumOf(qint64 goodsId, Sum sum) const { return m_sums.Sum(goodsId, sum); }
    // Keeps a default unit of goods item goodsId the search chose, under the
    // key of its row, with its pieces as the search read them.
    void KeepUnit(qint64 unitId, qint64 key, qint64 goodsId, const StoredValue& packQty);
    // Notes the state of the database the search read, within its
    // transaction, once its units are kept.
    void Stamp();
    // Whether nothing at all has changed in the database since Stamp (no
    // row written by this connection, in any table, no transaction committed
    // by another, no schema changed, the same connection): then every kept
    // unit is still stored as the search read it, under the same goods
    // item. Read within the transaction of the reads it vouches for.
    bool Unchanged() const;
    // Calls f(key, unitId, goodsId) for each kept unit, in the order kept.
    template <class F> void ForEachKept(F f) const
    {
        for (const Kept& k : m_units)
            f(k.key, k.unit, k.goods);
    }
    std::size_t KeptCount() const { return m_units.size(); }
    // The pieces kept for a unit; none when it was not kept.
    const StoredValue* PackOf(qint64 unitId) const;
    // The key a unit was kept under; none when it was not kept.
    std::optional<qint64> KeyOf(qint64 unitId) const;

    // The figures of a row, in the order of the report's total columns: the
    // pieces, default units and weight in, the same out, and their balances.
    enum class Figure {
        InQty,
        InDefaultQty,
        InWeight,
        OutQty,
        OutDefaultQty,
        OutWeight,
        BalanceQty,
        BalanceDefaultQty,
        BalanceWeight,
    };
    // The figure a row of goods item goodsId and a kept unit shows, as the
    // exact number its text reads (the SQL of StockSums writes that text
    // from the same sums and the same rounding); none when the unit was not
    // kept. May throw std::bad_alloc.
    std::optional<Decimal> FigureOf(qint64 goodsId, qint64 unitId, Figure figure) const;
    // The places a figure is rounded to.
    static int PlacesOf(Figure figure);
    // Adds the row of key (goods item goodsId, a kept unit) with that figure
    // to rows (of PlacesOf(figure) places): as a whole count wherever the
    // sums and the unit's pieces give it in the scaled form, as FigureOf
    // otherwise. Nothing for a unit not kept.
    void RankFigure(qint64 key, qint64 goodsId, qint64 unitId, Figure figure, HeldFigures& rows) const;
    // The same for every kept unit, each of the goods item it was kept with.
    void RankKept(Figure figure, HeldFigures& rows) const;

  private:
    struct Kept {
        qint64 unit;
        qint64 key;
        qint64 goods;
        StoredValue pack;
    };
    // The figure of a kept unit as a whole count of 10^-places where the
    // scaled form gives it at once; none otherwise.
    std::optional<std::int64_t> countOf(qint64 goodsId, const Kept& kept, Figure figure) const;
    void rank(qint64 key, qint64 goodsId, const Kept& kept, Figure figure, HeldFigures& rows) const;
    // What Stamp noted: the connection, the data and schema versions and
    // this connection's changes.
    struct DataStamp {
        std::uint64_t connection = 0;
        qint64 dataVersion = -1;
        qint64 schemaVersion = -1;
        qint64 changes = -1;
        bool operator==(const DataStamp&) const = default;
    };
    static std::optional<DataStamp> StampNow();
    std::optional<DataStamp> m_stamp;
    // The kept unit of an id; none when it was not kept.
    const Kept* find(qint64 unitId) const;
    PerGoodsSums m_sums;
    // The kept units as kept; a text's bytes live in m_texts.
    std::vector<Kept> m_units;
    std::vector<std::unique_ptr<std::string>> m_texts;
    // Where each kept unit is in m_units, made when first asked after a
    // unit was kept: by the unit id itself (position + 1, 0 for none) where
    // the ids are dense, as the program gives them, else hashed.
    mutable bool m_indexed = false;
    mutable std::vector<std::uint32_t> m_byId;
    mutable std::unordered_map<qint64, std::uint32_t> m_hashed;
};

// The balances one stock report shows, which its SQL reads by the report's
// tag: rpt_stock_sum(tag, goodsId, sum) the exact sum (Null for no line),
// rpt_stock_pack(tag, unitId) the pieces of a kept unit and
// rpt_stock_key(tag, unitId) the key of its row (each Null when none).
class ShownBalances
{
  public:
    ShownBalances();
    ~ShownBalances();
    ShownBalances(const ShownBalances&) = delete;
    ShownBalances& operator=(const ShownBalances&) = delete;

    // SQL of a goods item's sum and of a unit's kept pieces (goodsId and
    // unitId SQL expressions).
    QString SumOf(StockBalances::Sum sum, const QString& goodsId) const;
    QString PackOf(const QString& unitId) const;
    QString KeyOf(const QString& unitId) const;

    // Shows taken from now on; gives back what showed before.
    std::shared_ptr<StockBalances> Show(std::shared_ptr<StockBalances> taken);
    StockBalances* shown() const { return m_shown.get(); }

    // Registers rpt_stock_sum, rpt_stock_pack and rpt_stock_key on db (RegisterReportFunctions).
    static void RegisterFunctions(sqlite3* db);

  private:
    int m_tag;
    std::shared_ptr<StockBalances> m_shown;
};
