#include "StockSums.h"

#include "DbError.h"
#include "NumberSql.h"
#include "ReportSetup.h"
#include "sqlHelper.h"

#include <QSqlDriver>
#include <cstdint>
#include <sqlite3.h>
#include <string>

namespace StockSums
{

namespace
{
// The account list is program-made ("2,5,0"); it is checked and written
// into the text.
QString countedHeads(const Scope& scope)
{
    return QStringLiteral("a.ispass = 1 AND a.accountId IN (") + CheckIdList(scope.accountList) +
           QStringLiteral(")") + scope.headConditions;
}
} // namespace

QString PerGoods(const BillDirectionFacts& t, const Scope& scope)
{
    // Summed per goods item as the lines come (rpt_goods_sums), where a
    // GROUP BY would sort every counted line by its goods item first.
    return QStringLiteral("SELECT json_extract(j.value, '$[0]') AS goodsId, json_extract(j.value, '$[1]') AS "
                          "pieces, json_extract(j.value, '$[2]') AS weight FROM json_each((SELECT "
                          "rpt_goods_sums(d.goodsId, d.qty, d.packQty, d.weight) FROM (SELECT a.id FROM ") +
           t.headTable + QStringLiteral(" AS a WHERE ") + countedHeads(scope) +
           QStringLiteral(") AS h CROSS JOIN ") + t.lineTable +
           QStringLiteral(" AS d ON d.headId = h.id)) AS j");
}

namespace
{
// One sum of the counted lines of a goods item, read through the lines' goods index.
QString sumOf(const QString& sum, const BillDirectionFacts& t, const Scope& scope, const QString& goodsId)
{
    return QStringLiteral("(SELECT ") + sum + QStringLiteral(" FROM ") + t.lineTable +
           QStringLiteral(" AS d CROSS JOIN ") + t.headTable +
           QStringLiteral(" AS a ON a.id = d.headId WHERE d.goodsId = ") + goodsId + QStringLiteral(" AND ") +
           countedHeads(scope) + QStringLiteral(")");
}
} // namespace

QString PiecesOf(const BillDirectionFacts& t, const Scope& scope, const QString& goodsId)
{
    return sumOf(QStringLiteral("dec_sum(d.qty, d.packQty)"), t, scope, goodsId);
}

QString WeightOf(const BillDirectionFacts& t, const Scope& scope, const QString& goodsId)
{
    return sumOf(QStringLiteral("dec_sum(d.qty, d.weight)"), t, scope, goodsId);
}

QString PiecesText(const QString& sum)
{
    return QStringLiteral("rpt_num(COALESCE(%1, 0), '#0.0##', '0')").arg(sum);
}

QString WeightText(const QString& sum)
{
    return QStringLiteral("rpt_num(COALESCE(%1, 0), '#0.0#', '0')").arg(sum);
}

QString DefaultUnitsText(DefaultUnitRule rule, const QString& pieces, const QString& packQty,
                         const QString& defaultUnits)
{
    // Divided exactly and rounded half away from zero to the 3 places shown;
    // a quotient too small for them keeps its first 3 significant digits,
    // so that pieces that are not 0 never read 0 default units.
    const QString divided = QStringLiteral("dec_div(COALESCE(%1, 0), %2, 3, 3)").arg(pieces, packQty);
    if (rule == DefaultUnitRule::ZeroForEmptyUnit)
        return PiecesText(QStringLiteral("CASE WHEN %1 = 0 THEN 0 ELSE %2 END").arg(packQty, divided));
    return QStringLiteral("CASE WHEN %1 = 1 AND %2 > 0 THEN %3 END")
        .arg(defaultUnits, packQty, PiecesText(divided));
}

namespace
{

// The order key of a number in its plain form: a class byte (1 negative, 2
// zero, 3 positive), then the place of its first significant digit as a
// 32-bit count in big-endian order (the value is 0.d1d2... x 10^place), then
// its significant digits without trailing zeros. A longer run of digits
// after the same ones is the larger magnitude. For a negative number the
// place and the digits are complemented and a closing 0xFF follows, so that
// the larger magnitude orders first.
std::string orderKey(const Decimal& value)
{
    if (value.isZero())
        return std::string(1, '\x02');
    const std::string plain = value.abs().toStdString();
    const size_t point = plain.find('.');
    std::string digits = plain;
    int place = int(point == std::string::npos ? plain.size() : point);
    if (point != std::string::npos)
        digits.erase(point, 1);
    const size_t first = digits.find_first_not_of('0');
    place -= int(first);
    digits.erase(0, first);
    digits.erase(digits.find_last_not_of('0') + 1);
    const bool negative = value.isNegative();
    std::uint32_t biased = std::uint32_t(place) + 0x80000000u;
    if (negative)
        biased = ~biased;
    std::string key(1, negative ? '\x01' : '\x03');
    for (int shift = 24; shift >= 0; shift -= 8)
        key += char((biased >> shift) & 0xFF);
    for (const char d : digits)
        key += negative ? char('9' - d + '0') : d;
    if (negative)
        key += '\xFF';
    return key;
}

void orderKeyFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const std::optional<Decimal> value = SqlDecimal(argv[0]);
    if (!value) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::string key = orderKey(*value);
    sqlite3_result_blob(ctx, key.data(), int(key.size()), SQLITE_TRANSIENT);
}

} // namespace

QString OrderKey(const QString& figure)
{
    return QStringLiteral("rpt_order_key(%1)").arg(figure);
}

void RegisterOrderKey()
{
    OpenConn();
    const QVariant handle = SharedConn().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw DbError(QStringLiteral("报表计算需要 SQLite 数据库连接"));
    sqlite3* db = *static_cast<sqlite3* const*>(handle.constData());
    if (!db)
        throw DbError(QStringLiteral("数据库连接未打开"));
    if (sqlite3_create_function_v2(db, "rpt_order_key", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   orderKeyFunction, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw SqlFailure(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
}

SumColumns SumColumns::Of(const QString& word)
{
    const QString total = QStringLiteral("total") + word;
    return {total + QStringLiteral("Qty"), total + QStringLiteral("DefaultQty"),
            total + QStringLiteral("Weight")};
}

} // namespace StockSums
