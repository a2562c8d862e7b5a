/*
 * Collects each goods item's inbound and outbound pieces and weight from the counted lines of both
 * bill directions, keeps the stock report's units (unit id, row key, goods id, pieces per unit),
 * and works out each row's figures: in, out, balance and default units. Figures come out as a
 * Decimal for display, or as an exact whole count at the figure's places so HeldFigures can sort
 * them as numbers. ShownBalances puts a StockBalances under a numeric tag in a process-wide
 * registry and writes SQL calls (rpt_stock_sum, rpt_stock_pack, rpt_stock_key) that find it again
 * by that tag. RegisterFunctions must run on the connection before any such SQL, and it also marks
 * the connection so that Stamp and Unchanged can tell whether the database changed since the
 * balances were taken. After KeepUnit, the unit index is rebuilt on the next lookup.
 */
#include "StockBalances.h"

#include "BillSetup.h"
#include "DbError.h"
#include "NumberSql.h"
#include "Numbers.h"
#include "StatementRunners.h"
#include "StockSums.h"
#include "WordPowers.h"
#include "sqlHelper.h"

#include <algorithm>
#include <sqlite3.h>

namespace
{

// The most goods ids the sums make room for before they are collected.
constexpr qint64 kReservedGoods = 1 << 22;

// The reports' shown balances by their tags.
std::unordered_map<int, const ShownBalances*>& Registry()
{
    // Maps tag to ShownBalances. An entry is added by the ShownBalances constructor and removed by
    // its destructor.
    static std::unordered_map<int, const ShownBalances*> shown;
    return shown;
}

// Returns nullptr for a tag no ShownBalances holds. Tags start at 1, so a Null or non-number tag,
// which sqlite3_value_int reads as 0, never matches.
const StockBalances* BalancesOf(sqlite3_value* tag)
{
    const auto it = Registry().find(sqlite3_value_int(tag));
    return it == Registry().end() ? nullptr : it->second->shown();
}

// A kept unit's pieces as the SQL functions read the value rpt_stock_pack
// gives (SqlDecimal): none for Null and an infinite REAL, a text (or blob)
// of no number 0.
std::optional<Decimal> PackDecimal(const StoredValue& pack)
{
    // An integer is exact and a REAL goes through FromDouble. A text or blob falls through and is
    // parsed from its ASCII bytes, so a text that reads as a number counts as that number.
    switch (pack.type) {
    case StoredValue::Type::Null:
        return std::nullopt;
    case StoredValue::Type::Integer:
        return Decimal(pack.integer);
    case StoredValue::Type::Real:
        return Decimal::FromDouble(pack.real);
    case StoredValue::Type::Text:
    case StoredValue::Type::Blob:
        break;
    }
    return ReadStoredText(NumberAscii(pack.bytes)).value;
}

// The connection the stock functions were last given, until it closes or
// they are given anew: its number changes with each.
struct ConnectionMark {
    // The address alone can repeat after a connection closes and another opens, so stamps compare
    // number instead.
    sqlite3* db = nullptr;
    bool open = false;
    // Bumped on each new registration and on each close, so a stamp taken before either never
    // equals a later one.
    std::uint64_t number = 0;
};
ConnectionMark& Mark()
{
    static ConnectionMark mark;
    return mark;
}
// SQLite calls this as the destroy callback of rpt_stock_connection when the connection closes or
// the function is replaced.
void connectionGone(void*)
{
    Mark().open = false;
    ++Mark().number;
}

// rpt_stock_connection(): the number of the connection (ConnectionMark).
void stockConnection(sqlite3_context* ctx, int, sqlite3_value**)
{
    sqlite3_result_int64(ctx, sqlite3_int64(Mark().number));
}

// The powers of ten a 64-bit word holds.
constexpr std::uint64_t kPow64[] = {1ULL,
                                    10ULL,
                                    100ULL,
                                    1000ULL,
                                    10000ULL,
                                    100000ULL,
                                    1000000ULL,
                                    10000000ULL,
                                    100000000ULL,
                                    1000000000ULL,
                                    10000000000ULL,
                                    100000000000ULL,
                                    1000000000000ULL,
                                    10000000000000ULL,
                                    100000000000000ULL,
                                    1000000000000000ULL,
                                    10000000000000000ULL,
                                    100000000000000000ULL,
                                    1000000000000000000ULL};

// x - y (y none for x alone) as a signed count of 10^-scale in one 64-bit
// word; none where it does not fit.
bool Difference64(const ScaledNumber& x, const ScaledNumber* y, std::int64_t& value, int& scale)
{
    // Both magnitudes must be under 2^62 and both scales at most 18, so that kPow64 can scale
    // them. Example: x = 1.5 (15, scale 1), y = 0.25 (25, scale 2) gives scale 2, a = 150, b = 25,
    // value = 125, which is 1.25.
    constexpr ScaledNumber::U128 kWord = ScaledNumber::U128(1) << 62;
    if (x.magnitude >= kWord || x.scale > 18 || (y && (y->magnitude >= kWord || y->scale > 18)))
        return false;
    // Both operands are brought to the larger scale, so neither loses digits.
    scale = y ? std::max(x.scale, y->scale) : x.scale;
    std::int64_t a = 0, b = 0;
    if (__builtin_mul_overflow(std::int64_t(x.magnitude), std::int64_t(kPow64[scale - x.scale]), &a))
        return false;
    if (y && __builtin_mul_overflow(std::int64_t(y->magnitude), std::int64_t(kPow64[scale - y->scale]), &b))
        return false;
    // Signs are applied only after the magnitudes are scaled.
    if (x.negative)
        a = -a;
    if (y && y->negative)
        b = -b;
    // The subtraction can still overflow, for example a large positive minus a large negative, so
    // it is checked.
    return !__builtin_sub_overflow(a, b, &value);
}

// value × 10^-scale rounded half away from zero to a whole count of
// 10^-places that fits; none when it reads 0 though it is not 0.
std::optional<std::int64_t> CountAt64(std::int64_t value, int scale, int places)
{
    // The unsigned negation also handles INT64_MIN.
    const bool negative = value < 0;
    std::uint64_t magnitude = negative ? 0 - std::uint64_t(value) : std::uint64_t(value);
    // At fewer places than the places wanted, the magnitude is scaled up by 10^(places-scale),
    // with an overflow check.
    if (scale <= places) {
        if (places - scale > 18 || __builtin_mul_overflow(magnitude, kPow64[places - scale], &magnitude))
            return std::nullopt;
    } else {
        if (scale - places > 18)
            return std::nullopt;
        const std::uint64_t unit = kPow64[scale - places];
        const std::uint64_t rest = magnitude % unit;
        // The test rest >= unit - rest is 2*rest >= unit without overflow, which rounds half up on
        // the magnitude and so half away from zero once the sign returns. Example: 12345 at scale
        // 3 to 2 places: unit 10, rest 5, giving 1235, which is 12.35.
        magnitude = magnitude / unit + (rest >= unit - rest ? 1 : 0);
        // A nonzero value that rounds to 0 gives none, so the caller falls back to the Decimal
        // figure and the row does not sort as an exact 0.
        if (magnitude == 0 && value != 0)
            return std::nullopt;
    }
    // Counts beyond HeldFigures::kMostCount are left to the Decimal path.
    if (magnitude > std::uint64_t(HeldFigures::kMostCount))
        return std::nullopt;
    return negative ? -std::int64_t(magnitude) : std::int64_t(magnitude);
}

// value × 10^-scale / perUnit (whole pieces above 0) rounded half away from
// zero to a whole count of 10^-places that fits; none when it reads 0 though
// value is not 0.
std::optional<std::int64_t> QuotientCount64(std::int64_t value, int scale, qint64 perUnit, int places)
{
    // Computes q = |value|·10^places / (perUnit·10^scale) in 128 bits. Example: 25.0 (250, scale
    // 1) with 12 per unit to 2 places gives num 25000 and den 120, so q is 208 with rest 40. Since
    // 40 < 80 it stays 208, which is 2.08.
    if (value == 0)
        return 0;
    // kPow64 has entries only up to 10^18. The scale here comes from Difference64 and is already
    // at most 18.
    if (places > 18)
        return std::nullopt;
    const bool negative = value < 0;
    const auto magnitude = ScaledNumber::U128(negative ? 0 - std::uint64_t(value) : std::uint64_t(value));
    const ScaledNumber::U128 num = magnitude * kPow64[places];
    const ScaledNumber::U128 den = ScaledNumber::U128(quint64(perUnit)) * kPow64[scale];
    ScaledNumber::U128 q, rest;
    // When both operands fit in 64 bits, plain 64-bit division is used instead of the 128-bit one.
    if ((num >> 64) == 0 && (den >> 64) == 0) {
        q = std::uint64_t(num) / std::uint64_t(den);
        rest = std::uint64_t(num) % std::uint64_t(den);
    } else {
        q = num / den;
        rest = num % den;
    }
    if (rest >= den - rest)
        ++q;
    // Here q == 0 can only come from a nonzero value that rounded to 0, because value 0 returned
    // earlier.
    if (q == 0 || q > ScaledNumber::U128(HeldFigures::kMostCount))
        return std::nullopt;
    return negative ? -std::int64_t(q) : std::int64_t(q);
}

// x rounded half away from zero to a whole count of 10^-places when it is
// one that fits; none when it reads 0 though it is not 0.
std::optional<std::int64_t> CountAt(const ScaledNumber& x, int places)
{
    // Unlike CountAt64, this works on any ScaledNumber and is used when the sums do not fit in one
    // word. The rounded magnitude is checked before the multiply so the 128-bit product cannot
    // overflow.
    const ScaledNumber r = x.rounded(places);
    if (r.isZero())
        return x.isZero() ? std::optional<std::int64_t>(0) : std::nullopt;
    // The rounded number may carry fewer places than asked for. It is then scaled up by 10^up, and
    // a negative up (more places than asked) gives none.
    const int up = places - r.scale;
    if (up < 0 || up > 18 || r.magnitude > ScaledNumber::U128(HeldFigures::kMostCount))
        return std::nullopt;
    const ScaledNumber::U128 count = r.magnitude * WordPowers::kPow10[size_t(up)];
    if (count > ScaledNumber::U128(HeldFigures::kMostCount))
        return std::nullopt;
    return r.negative ? -std::int64_t(count) : std::int64_t(count);
}

// x / perUnit (whole pieces above 0) rounded half away from zero to a whole
// count of 10^-places when it is one that fits; none when it reads 0 though
// x is not 0.
std::optional<std::int64_t> QuotientCount(const ScaledNumber& x, qint64 perUnit, int places)
{
    if (x.isZero())
        return 0;
    // The magnitude must be under 2^64 so that the product with a power of ten up to 10^18 stays
    // within 128 bits.
    if (x.scale > 18 || places > 18 || x.magnitude >= (ScaledNumber::U128(1) << 64))
        return std::nullopt;
    const ScaledNumber::U128 num = x.magnitude * WordPowers::kPow10[size_t(places)];
    const ScaledNumber::U128 den = ScaledNumber::U128(quint64(perUnit)) * WordPowers::kPow10[size_t(x.scale)];
    ScaledNumber::U128 q = num / den;
    const ScaledNumber::U128 rest = num % den;
    if (rest >= den - rest)
        ++q;
    if (q == 0 || q > ScaledNumber::U128(HeldFigures::kMostCount))
        return std::nullopt;
    return x.negative ? -std::int64_t(q) : std::int64_t(q);
}

// rpt_stock_sum(tag, goodsId, sum)
void stockSum(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // The sum index must lie in [0, kSumCount). A Null goods id, or a goods item with no sum,
    // gives Null. Running out of memory becomes SQLite's out-of-memory error rather than an
    // exception through SQLite.
    const StockBalances* balances = BalancesOf(argv[0]);
    const int sum = sqlite3_value_int(argv[2]);
    if (!balances || sum < 0 || sum >= StockBalances::kSumCount) {
        sqlite3_result_error(ctx, "rpt_stock_sum: no such balances", -1);
        return;
    }
    try {
        const std::optional<Decimal> value =
            sqlite3_value_type(argv[1]) == SQLITE_NULL
                ? std::nullopt
                : balances->SumOf(sqlite3_value_int64(argv[1]), StockBalances::Sum(sum));
        if (value)
            SqlResult(ctx, *value);
        else
            sqlite3_result_null(ctx);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    }
}

// rpt_stock_pack(tag, unitId)
void stockPack(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // Returns the kept pieces-per-unit value with the storage class it was kept with. An unknown
    // unit, or a Null id, gives Null.
    const StockBalances* balances = BalancesOf(argv[0]);
    if (!balances) {
        sqlite3_result_error(ctx, "rpt_stock_pack: no such balances", -1);
        return;
    }
    const StoredValue* pack =
        sqlite3_value_type(argv[1]) == SQLITE_NULL ? nullptr : balances->PackOf(sqlite3_value_int64(argv[1]));
    if (!pack)
        return sqlite3_result_null(ctx);
    switch (pack->type) {
    case StoredValue::Type::Integer:
        return sqlite3_result_int64(ctx, pack->integer);
    case StoredValue::Type::Real:
        return sqlite3_result_double(ctx, pack->real);
    case StoredValue::Type::Text:
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the result does not depend on how long
        // the kept value lives.
        return sqlite3_result_text(ctx, pack->bytes.data(), int(pack->bytes.size()), SQLITE_TRANSIENT);
    case StoredValue::Type::Blob:
        return sqlite3_result_blob(ctx, pack->bytes.data(), int(pack->bytes.size()), SQLITE_TRANSIENT);
    case StoredValue::Type::Null:
        break;
    }
    sqlite3_result_null(ctx);
}

// rpt_stock_key(tag, unitId)
void stockKey(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // Only an INTEGER unit id is looked up. A REAL or text id gives Null here, whereas
    // rpt_stock_pack converts any non-Null id with sqlite3_value_int64.
    const StockBalances* balances = BalancesOf(argv[0]);
    if (!balances) {
        sqlite3_result_error(ctx, "rpt_stock_key: no such balances", -1);
        return;
    }
    const std::optional<qint64> key = sqlite3_value_type(argv[1]) == SQLITE_INTEGER
                                          ? balances->KeyOf(sqlite3_value_int64(argv[1]))
                                          : std::nullopt;
    if (key)
        sqlite3_result_int64(ctx, *key);
    else
        sqlite3_result_null(ctx);
}

} // namespace

// Reads every counted line once at construction, so later figures come from memory. The Scope
// limits the lines to the given account list.
StockBalances::StockBalances(const QString& accountList) : m_sums(kSumCount)
{
    using namespace StockSums;
    const Scope scope{accountList, {}};
    // Room for every goods item whose ids are given in order (a hint only:
    // the sums grow past it).
    // Ids from 1 up, as the program gives them, find their sums by place.
    const RecordSetPtr last = ExecuteSql(QStringLiteral("SELECT MAX(id) FROM tb_goods_head"));
    const qint64 goods = last && !last->isEmpty() ? last->value(0, 0).toLongLong() : 0;
    // Example: MAX(id) = 5000 reserves for ids 1 to 5000 by place. A MAX(id) of ten million, or
    // one below 1, gets a plain reserve bounded to 0 to kReservedGoods.
    if (goods >= 1 && goods <= kReservedGoods)
        m_sums.Reserve(std::size_t(goods), 1, goods);
    else
        m_sums.Reserve(std::size_t(qBound<qint64>(0, goods, kReservedGoods)));
    // Each direction's lines once, their pieces and weight collected together.
    for (const BillDirection dir : {BillDirection::In, BillDirection::Out}) {
        // The weight sum of a direction is taken to be the one right after its pieces sum (first +
        // 1). Each rpt_collect call adds one line's quantity to that sum for its goods item.
        const int first = dir == BillDirection::In ? InPieces : OutPieces;
        m_sums.Collect(CountedLines(BillSetup::Of(dir), scope,
                                    QStringLiteral("rpt_collect(d.goodsId, d.qty, d.packQty, %1), "
                                                   "rpt_collect(d.goodsId, d.qty, d.weight, %2)")
                                        .arg(first)
                                        .arg(first + 1)),
                       {});
    }
}

// Text and blob bytes are copied into a string owned by m_texts. A later unit with the same id
// shadows the earlier one in find, because the index is built in keep order.
void StockBalances::KeepUnit(qint64 unitId, qint64 key, qint64 goodsId, const StoredValue& packQty)
{
    StoredValue kept = packQty;
    if (kept.type == StoredValue::Type::Text || kept.type == StoredValue::Type::Blob) {
        m_texts.push_back(std::make_unique<std::string>(packQty.bytes));
        kept.bytes = *m_texts.back();
    }
    m_units.push_back({unitId, key, goodsId, kept});
    // Marks the index stale, so the next find rebuilds it over every kept unit.
    m_indexed = false;
}

std::optional<StockBalances::DataStamp> StockBalances::StampNow()
{
    // Returns none when the stock functions are not registered on the current connection, or it
    // has closed. data_version does not move for this connection's own writes, so
    // sqlite3_total_changes64 is added to catch those, and schema_version catches schema changes.
    sqlite3* db = SqliteHandle();
    const ConnectionMark& mark = Mark();
    if (!mark.open || mark.db != db)
        return std::nullopt;
    const std::unique_ptr<RowReader> read =
        OpenRowReader(QStringLiteral("SELECT (SELECT data_version FROM pragma_data_version), "
                                     "(SELECT schema_version FROM pragma_schema_version)"));
    if (!read->next())
        return std::nullopt;
    DataStamp stamp;
    stamp.connection = mark.number;
    stamp.dataVersion = read->stored(0).integer;
    stamp.schemaVersion = read->stored(1).integer;
    stamp.changes = sqlite3_total_changes64(db);
    return stamp;
}

void StockBalances::Stamp()
{
    m_stamp = StampNow();
}

bool StockBalances::Unchanged() const
{
    // False when no stamp was taken or the stamp had no marked connection, as well as when any
    // part of the stamp moved.
    return m_stamp && StampNow() == m_stamp;
}

const StockBalances::Kept* StockBalances::find(qint64 unitId) const
{
    // Units are indexed in an array when every id is non-negative and the largest is under
    // 4·n+1024. Example: 1000 units with ids up to 4500 use an array of 4501 slots; ids up to 6000
    // use the hash map instead. With no units the array is empty and every lookup misses.
    if (!m_indexed) {
        m_byId.clear();
        m_hashed.clear();
        qint64 most = -1;
        bool dense = true;
        for (const Kept& k : m_units) {
            dense = dense && k.unit >= 0;
            most = std::max(most, k.unit);
        }
        // Dense: an array of at most 4 slots a kept unit (and a few more).
        dense = dense && most < 4 * qint64(m_units.size()) + 1024;
        if (dense)
            m_byId.assign(size_t(most + 1), 0);
        else
            m_hashed.reserve(m_units.size());
        for (size_t i = 0; i < m_units.size(); ++i) {
            if (dense)
                m_byId[size_t(m_units[i].unit)] = std::uint32_t(i + 1);
            else
                m_hashed[m_units[i].unit] = std::uint32_t(i);
        }
        m_indexed = true;
    }
    if (!m_hashed.empty()) {
        const auto it = m_hashed.find(unitId);
        return it == m_hashed.end() ? nullptr : &m_units[it->second];
    }
    if (unitId < 0 || quint64(unitId) >= m_byId.size() || m_byId[size_t(unitId)] == 0)
        return nullptr;
    return &m_units[m_byId[size_t(unitId)] - 1];
}

const StoredValue* StockBalances::PackOf(qint64 unitId) const
{
    const Kept* kept = find(unitId);
    return kept ? &kept->pack : nullptr;
}

std::optional<qint64> StockBalances::KeyOf(qint64 unitId) const
{
    const Kept* kept = find(unitId);
    return kept ? std::optional<qint64>(kept->key) : std::nullopt;
}

// A missing sum reads as 0. The only case that gives none is a unit that is not kept.
std::optional<Decimal> StockBalances::FigureOf(qint64 goodsId, qint64 unitId, Figure figure) const
{
    const Kept* kept = find(unitId);
    if (!kept)
        return std::nullopt;
    const StoredValue& pack = kept->pack;
    const auto sum = [&](Sum s) { return SumOf(goodsId, s).value_or(Decimal()); };
    // Default units: pieces over a unit of 0 pieces, of none or of no
    // number read 0 (DefaultUnitsText, ZeroForEmptyUnit).
    const auto defaultUnits = [&](Sum pieces) {
        const std::optional<Decimal> per = PackDecimal(pack);
        return per ? QuotientAt(sum(pieces), *per, StockSums::kPiecesPlaces).value_or(Decimal()) : Decimal();
    };
    switch (figure) {
    case Figure::InQty:
        return FigureAt(sum(InPieces), StockSums::kPiecesPlaces);
    case Figure::InDefaultQty:
        return defaultUnits(InPieces);
    case Figure::InWeight:
        return FigureAt(sum(InWeight), StockSums::kWeightPlaces);
    case Figure::OutQty:
        return FigureAt(sum(OutPieces), StockSums::kPiecesPlaces);
    case Figure::OutDefaultQty:
        return defaultUnits(OutPieces);
    case Figure::OutWeight:
        return FigureAt(sum(OutWeight), StockSums::kWeightPlaces);
    case Figure::BalanceQty:
        return BalanceOf(sum(InPieces), sum(OutPieces), StockSums::kPiecesPlaces);
    case Figure::BalanceDefaultQty:
        return BalanceOf(sum(InPieces), sum(OutPieces), StockSums::kPiecesPlaces,
                         PackDecimal(pack).value_or(Decimal()));
    case Figure::BalanceWeight:
        return BalanceOf(sum(InWeight), sum(OutWeight), StockSums::kWeightPlaces);
    }
    return std::nullopt;
}

// The three weight figures use the weight places; every other figure uses the pieces places.
int StockBalances::PlacesOf(Figure figure)
{
    switch (figure) {
    case Figure::InWeight:
    case Figure::OutWeight:
    case Figure::BalanceWeight:
        return StockSums::kWeightPlaces;
    default:
        return StockSums::kPiecesPlaces;
    }
}

// Gives the figure as an exact whole count at its places, matching what FigureOf rounds to. None
// means rank must use the Decimal instead, for example when a count overflows or a nonzero figure
// rounds to 0.
std::optional<std::int64_t> StockBalances::countOf(qint64 goodsId, const Kept& kept, Figure figure) const
{
    // The sums the figure is worked from (the second one taken away), and
    // whether it counts default units.
    Sum first = InPieces;
    std::optional<Sum> second;
    bool units = false;
    switch (figure) {
    case Figure::InQty:
        break;
    case Figure::InDefaultQty:
        units = true;
        break;
    case Figure::InWeight:
        first = InWeight;
        break;
    case Figure::OutQty:
        first = OutPieces;
        break;
    case Figure::OutDefaultQty:
        first = OutPieces;
        units = true;
        break;
    case Figure::OutWeight:
        first = OutWeight;
        break;
    case Figure::BalanceQty:
        second = OutPieces;
        break;
    case Figure::BalanceDefaultQty:
        second = OutPieces;
        units = true;
        break;
    case Figure::BalanceWeight:
        first = InWeight;
        second = OutWeight;
        break;
    }
    ScaledNumber x;
    if (!m_sums.Scaled(goodsId, first, x))
        return std::nullopt;
    const int places = PlacesOf(figure);
    const StoredValue& pack = kept.pack;
    ScaledNumber y;
    if (second && !m_sums.Scaled(goodsId, *second, y))
        return std::nullopt;
    // In one 64-bit word where the sums fit it.
    std::int64_t value = 0;
    int scale = 0;
    // The fast path applies when both sums fit in one word. Default units take it only for a whole
    // pieces value above 0; any other pack goes on to the checks below.
    if (Difference64(x, second ? &y : nullptr, value, scale)) {
        if (!units)
            return CountAt64(value, scale, places);
        if (pack.type == StoredValue::Type::Integer && pack.integer > 0)
            return QuotientCount64(value, scale, pack.integer, places);
    }
    if (second) {
        // y is a local copy, so negating it and adding computes x - y. Add gives none on overflow.
        y.negative = !y.negative;
        const std::optional<ScaledNumber> d = ScaledNumber::Add(x, y);
        if (!d)
            return std::nullopt;
        x = *d;
    }
    if (!units)
        return CountAt(x, places);
    // Default units: none, 0 pieces or a Null make 0; pieces other than a
    // whole number above 0 go through the digit core.
    if (pack.type == StoredValue::Type::Null ||
        (pack.type == StoredValue::Type::Integer && pack.integer == 0))
        return 0;
    if (pack.type != StoredValue::Type::Integer || pack.integer < 0)
        return std::nullopt;
    return QuotientCount(x, pack.integer, places);
}

// Adds nothing for a unit id that is not kept, so that row is left out of the held figures.
void StockBalances::RankFigure(qint64 key, qint64 goodsId, qint64 unitId, Figure figure,
                               HeldFigures& rows) const
{
    if (const Kept* kept = find(unitId))
        rank(key, goodsId, *kept, figure, rows);
}

// Ranks every kept unit in keep order, using each unit's own key and goods.
void StockBalances::RankKept(Figure figure, HeldFigures& rows) const
{
    rows.reserve(m_units.size());
    for (const Kept& kept : m_units)
        rank(kept.key, kept.goods, kept, figure, rows);
}

// The dereference relies on FigureOf finding a unit. Kept came from m_units, so find on its id
// always returns a unit.
void StockBalances::rank(qint64 key, qint64 goodsId, const Kept& kept, Figure figure, HeldFigures& rows) const
{
    if (const std::optional<std::int64_t> count = countOf(goodsId, kept, figure))
        rows.addCount(key, *count);
    else
        rows.add(key, *FigureOf(goodsId, kept.unit, figure));
}

ShownBalances::ShownBalances()
{
    // Tags count up from 1, which is why a tag read as 0 never finds an entry.
    static int last = 0;
    m_tag = ++last;
    Registry()[m_tag] = this;
}

ShownBalances::~ShownBalances()
{
    // After this, SQL still carrying the tag fails with "no such balances" instead of reading
    // freed balances.
    Registry().erase(m_tag);
}

QString ShownBalances::SumOf(StockBalances::Sum sum, const QString& goodsId) const
{
    // goodsId is spliced in as SQL text, so it may be a column expression such as "b.id". The sum
    // is passed as its index, which stockSum range-checks.
    return QStringLiteral("rpt_stock_sum(%1, %2, %3)").arg(m_tag).arg(goodsId).arg(int(sum));
}

QString ShownBalances::PackOf(const QString& unitId) const
{
    return QStringLiteral("rpt_stock_pack(%1, %2)").arg(m_tag).arg(unitId);
}

QString ShownBalances::KeyOf(const QString& unitId) const
{
    return QStringLiteral("rpt_stock_key(%1, %2)").arg(m_tag).arg(unitId);
}

// Returns what was shown before, so the caller can show it again if a later step fails.
std::shared_ptr<StockBalances> ShownBalances::Show(std::shared_ptr<StockBalances> taken)
{
    m_shown.swap(taken);
    return taken;
}

void ShownBalances::RegisterFunctions(sqlite3* db)
{
    // The three lookup functions are registered on every call; registering again replaces the
    // earlier ones.
    if (sqlite3_create_function_v2(db, "rpt_stock_sum", 3, SQLITE_UTF8, nullptr, stockSum, nullptr, nullptr,
                                   nullptr) != SQLITE_OK ||
        sqlite3_create_function_v2(db, "rpt_stock_pack", 2, SQLITE_UTF8, nullptr, stockPack, nullptr, nullptr,
                                   nullptr) != SQLITE_OK ||
        sqlite3_create_function_v2(db, "rpt_stock_key", 2, SQLITE_UTF8, nullptr, stockKey, nullptr, nullptr,
                                   nullptr) != SQLITE_OK)
        throw SqlFailure(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
    // A function of its own marks the connection until it closes.
    ConnectionMark& mark = Mark();
    // The marker function is registered only for a new or closed connection. Replacing it would
    // run connectionGone and clear the mark just set.
    if (!mark.open || mark.db != db) {
        if (sqlite3_create_function_v2(db, "rpt_stock_connection", 0, SQLITE_UTF8, nullptr, stockConnection,
                                       nullptr, nullptr, connectionGone) != SQLITE_OK)
            throw SqlFailure(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
        mark.db = db;
        mark.open = true;
        // A new number makes every earlier stamp differ from any stamp taken from now on.
        ++mark.number;
    }
}
