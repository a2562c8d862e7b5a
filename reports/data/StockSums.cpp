#include "StockSums.h"

#include "DataAccess.h"
#include "ReportSetup.h"

namespace StockSums
{

namespace
{
// The account list is program-made ("2,5,0"); it is checked and written
// into the text.
QString countedHeads(const Scope& scope)
{
    // Of the picked tags, those the user's department holds as stored now.
    const QString permitted = PermittedAccountsSql();
    return QStringLiteral("a.ispass = 1 AND a.accountId IN (") + CheckIdList(scope.accountList) +
           QStringLiteral(")") +
           (permitted.isEmpty() ? QString()
                                : QStringLiteral(" AND a.accountId IN (") + permitted + QStringLiteral(")")) +
           scope.headConditions;
}
} // namespace

QString CountedLines(const BillDirectionFacts& t, const Scope& scope, const QString& columns)
{
    return QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM (SELECT a.id FROM ") + t.headTable +
           QStringLiteral(" AS a WHERE ") + countedHeads(scope) + QStringLiteral(") AS h CROSS JOIN ") +
           t.lineTable + QStringLiteral(" AS d ON d.headId = h.id");
}

QString PerGoods(const BillDirectionFacts& t, const Scope& scope)
{
    return CountedLines(
               t, scope,
               QStringLiteral("d.goodsId, dec_sum(d.qty, d.packQty) AS pieces, dec_sum(d.qty, d.weight)"
                              " AS weight")) +
           QStringLiteral(" GROUP BY d.goodsId");
}

QString CollectPerGoods(const BillDirectionFacts& t, const Scope& scope, const QString& factor)
{
    return CountedLines(t, scope, QStringLiteral("rpt_collect(d.goodsId, d.qty, %1)").arg(factor));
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
    // Divided exactly and rounded once, half away from zero, to the 3 places
    // shown; a quotient too small for them keeps its first 3 significant
    // digits, so that pieces that are not 0 never read 0 default units.
    const QString divided =
        QStringLiteral("rpt_div(COALESCE(%1, 0), %2, '#0.0##', '0')").arg(pieces, packQty);
    if (rule == DefaultUnitRule::ZeroForEmptyUnit)
        return QStringLiteral("CASE WHEN %1 = 0 THEN '0' ELSE %2 END").arg(packQty, divided);
    return QStringLiteral("CASE WHEN %1 = 1 AND %2 > 0 THEN %3 END").arg(defaultUnits, packQty, divided);
}

QString BalanceText(const QString& in, const QString& out, int places, const QString& packQty)
{
    return packQty.isEmpty()
               ? QStringLiteral("rpt_diff(%1, %2, %3)").arg(in, out).arg(places)
               : QStringLiteral("rpt_diff(%1, %2, %3, %4)").arg(in, out).arg(places).arg(packQty);
}

QString LimitColumn(const QString& field)
{
    // Blanks: spaces, tabs and the ideographic space.
    return QStringLiteral("CASE WHEN trim(b.%1, ' ' || char(9, 12288)) = '' THEN NULL ELSE b.%1 END AS %1")
        .arg(field);
}

SumColumns SumColumns::Of(const QString& word)
{
    const QString total = QStringLiteral("total") + word;
    return {total + QStringLiteral("Qty"), total + QStringLiteral("DefaultQty"),
            total + QStringLiteral("Weight")};
}

} // namespace StockSums
