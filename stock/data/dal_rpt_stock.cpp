#include "dal_rpt_stock.h"

#include "BillSetup.h"
#include "DbError.h"
#include "Numbers.h"
#include "PrintXml.h"
#include "ProcessFuntionValues.h"
#include "ReportColumns.h"
#include "ReportSetup.h"
#include "StockSums.h"
#include "sqlHelper.h"

namespace
{

// The sum columns: inbound, outbound and their balance.
const StockSums::SumColumns& InSums()
{
    static const StockSums::SumColumns c = StockSums::SumColumns::Of(BillSetup::Of(BillDirection::In));
    return c;
}
const StockSums::SumColumns& OutSums()
{
    static const StockSums::SumColumns c = StockSums::SumColumns::Of(BillSetup::Of(BillDirection::Out));
    return c;
}
const StockSums::SumColumns& BalanceSums()
{
    static const StockSums::SumColumns c = StockSums::SumColumns::Balance();
    return c;
}

const QStringList& Totals()
{
    static const QStringList totals = {
        InSums().qty,      InSums().defaultQty,      InSums().weight,
        OutSums().qty,     OutSums().defaultQty,     OutSums().weight,
        BalanceSums().qty, BalanceSums().defaultQty, BalanceSums().weight,
    };
    return totals;
}

// The totals are text columns holding the stored forms; the figures of the
// goods item are copied as the catalogue holds them.
QString ColumnDefs()
{
    QString defs =
        QStringLiteral("id INTEGER, goodsTypeId INTEGER, goodsTypeName TEXT, goodsCode TEXT COLLATE NOCASE,"
                       " goodsName TEXT, goodsDesc TEXT, pinyin TEXT, upqty REAL, downqty REAL, status TEXT,"
                       " isDefault INTEGER, unit TEXT");
    for (const QString& c : Totals())
        defs += QStringLiteral(", ") + c + QStringLiteral(" TEXT");
    return defs;
}

// The balances a search takes: one row per default unit of a goods item
// with counted lines (its id the unit's), the nine figures in their stored
// forms and the key each orders by. A default unit without a row had no
// counted line: every figure of it is "0".
const QString kSumsTable = QStringLiteral("temp_rpt_stock_sums");

QString KeyColumn(const QString& total)
{
    return total + QStringLiteral("Key");
}

QString SumsColumnDefs()
{
    QString defs = QStringLiteral("id INTEGER PRIMARY KEY");
    for (const QString& c : Totals())
        defs += QStringLiteral(", ") + c + QStringLiteral(" TEXT");
    for (const QString& c : Totals())
        defs += QStringLiteral(", ") + KeyColumn(c) + QStringLiteral(" TEXT");
    return defs;
}

// The named subqueries of the nine figures of every default unit of a goods
// item with counted lines, the last one "f" (UnitSums). The sums of both
// directions are taken once per goods item, the six sums written in their
// stored forms. Every figure is written inside the statement (rpt_num,
// rpt_diff), so that no row makes a round trip through the program.
QString UnitSumsWith(const ReportFill& fill)
{
    using namespace StockSums;
    RegisterReportFunctions();
    const Scope scope{fill.accountList, {}};
    const auto units = [](const QString& pieces) {
        return DefaultUnitsText(DefaultUnitRule::ZeroForEmptyUnit, pieces, QStringLiteral("a.packQty"));
    };
    // Each goods item has at most one row of each direction's sums: the
    // union of both, grouped, gives its four sums without a join.
    return QStringLiteral("i AS MATERIALIZED (") + PerGoods(BillSetup::Of(BillDirection::In), scope) +
           QStringLiteral("), o AS MATERIALIZED (") + PerGoods(BillSetup::Of(BillDirection::Out), scope) +
           QStringLiteral("), g AS MATERIALIZED (SELECT goodsId, MAX(inPieces) AS inPieces, MAX(inWeight) AS"
                          " inWeight, MAX(outPieces) AS outPieces, MAX(outWeight) AS outWeight FROM (SELECT"
                          " goodsId, pieces AS inPieces, weight AS inWeight, NULL AS outPieces, NULL AS"
                          " outWeight FROM i UNION ALL SELECT goodsId, NULL, NULL, pieces, weight FROM o)"
                          " GROUP BY goodsId), f AS MATERIALIZED (SELECT a.id, ") +
           PiecesText(QStringLiteral("g.inPieces")) + QStringLiteral(" AS inQty, ") +
           units(QStringLiteral("g.inPieces")) + QStringLiteral(" AS inDefault, ") +
           WeightText(QStringLiteral("g.inWeight")) + QStringLiteral(" AS inWeight, ") +
           PiecesText(QStringLiteral("g.outPieces")) + QStringLiteral(" AS outQty, ") +
           units(QStringLiteral("g.outPieces")) + QStringLiteral(" AS outDefault, ") +
           WeightText(QStringLiteral("g.outWeight")) +
           QStringLiteral(" AS outWeight FROM g CROSS JOIN tb_goods_detail AS a ON a.headId = g.goodsId"
                          " AND a.isDefault = 1 CROSS JOIN tb_goods_head AS b ON b.id = a.headId)");
}

// The SELECT over "f": the unit's id and its nine figures named as the
// report's columns, the balances the differences of the sums' stored forms.
QString UnitSums()
{
    return QStringLiteral("SELECT id, inQty AS ") + InSums().qty + QStringLiteral(", inDefault AS ") +
           InSums().defaultQty + QStringLiteral(", inWeight AS ") + InSums().weight +
           QStringLiteral(", outQty AS ") + OutSums().qty + QStringLiteral(", outDefault AS ") +
           OutSums().defaultQty + QStringLiteral(", outWeight AS ") + OutSums().weight +
           QStringLiteral(", rpt_diff(inQty, outQty, 3) AS ") + BalanceSums().qty +
           QStringLiteral(", rpt_diff(inDefault, outDefault, 3) AS ") + BalanceSums().defaultQty +
           QStringLiteral(", rpt_diff(inWeight, outWeight, 2) AS ") + BalanceSums().weight +
           QStringLiteral(" FROM f");
}

// The balances of a search written into the emptied sums table.
ConditionSql SumsFill(const ReportFill& fill)
{
    QStringList keyColumns, keys;
    for (const QString& c : Totals()) {
        keyColumns << KeyColumn(c);
        keys << ReportColumns::NumberKey(c);
    }
    const QString totals = Totals().join(QLatin1Char(','));
    ConditionSql out;
    out.sql = QStringLiteral("WITH ") + UnitSumsWith(fill) + QStringLiteral(" INSERT INTO ") + kSumsTable +
              QStringLiteral(" (id, ") + totals + QStringLiteral(", ") + keyColumns.join(QLatin1Char(',')) +
              QStringLiteral(") SELECT id, ") + totals + QStringLiteral(", ") + keys.join(QLatin1Char(',')) +
              QStringLiteral(" FROM (") + UnitSums() + QStringLiteral(") AS u");
    return out;
}

// A row's columns after its id, from the goods item "b", its default unit
// "a" and its figures (alias sums; none: every figure "0"). The catalogue's
// columns are read as they are stored when the rows are read. With keys,
// the keys the totals order by follow (OrderExpression).
QString RowColumns(const QString& sums, bool withKeys)
{
    QString columns = QStringLiteral(
        "b.goodsTypeId, COALESCE((SELECT uname FROM tb_dictionary WHERE id = b.goodsTypeId), '')"
        " AS goodsTypeName, b.goodsCode, b.goodsName, b.goodsDesc, b.pinyin, b.upqty, b.downqty, b.status,"
        " 1 AS isDefault, a.unit");
    for (const QString& c : Totals())
        columns += QStringLiteral(", COALESCE(%1.%2, '0') AS %2").arg(sums, c);
    if (withKeys) {
        for (const QString& c : Totals())
            columns += QStringLiteral(", COALESCE(%1.%2, %3) AS %4")
                           .arg(sums, KeyColumn(c), ReportColumns::NumberKey(QStringLiteral("0")),
                                dal_rpt_stock::OrderExpression(c));
    }
    return columns;
}

// A kept key names a default unit and orders its rows as the goods id and
// then the unit id do: goods id x 2^32 + unit id, for every id the program
// gives (goods below 2^31, units below 2^32). A unit of another id keeps it
// as its key (negated from 2^32 up), and orders before those.
const QString kKeyOfRow = QStringLiteral(
    "CASE WHEN b.id BETWEEN 1 AND 2147483647 AND a.id BETWEEN 1 AND 4294967295 THEN b.id * 4294967296 + a.id"
    " WHEN a.id >= 4294967296 THEN -a.id ELSE a.id END");
QString UnitOfKey(const QString& key)
{
    return QStringLiteral("CASE WHEN %1 >= 4294967296 THEN %1 % 4294967296 WHEN %1 <= -4294967296 THEN -%1"
                          " ELSE %1 END")
        .arg(key);
}

const QString kGoodsTie = QStringLiteral("rpt_goodsId");

const QString kBalancesOf =
    QStringLiteral(" LEFT JOIN ") + kSumsTable + QStringLiteral(" AS s ON s.id = a.id");

// The rebuild, one statement: every default unit of a goods item, with the
// figures a search takes (UnitSums), found through an index of "f" that
// SQLite makes for the join (u is not materialized apart).
ConditionSql rebuildStatement(const ReportFill& fill)
{
    ConditionSql out;
    out.sql = QStringLiteral("WITH ") + UnitSumsWith(fill) + QStringLiteral(", u AS (") + UnitSums() +
              QStringLiteral(") INSERT INTO temp_rpt_stock (") +
              dal_rpt_stock::Columns().join(QLatin1Char(',')) + QStringLiteral(") SELECT b.id, ") +
              RowColumns(QStringLiteral("u"), false) +
              QStringLiteral(" FROM tb_goods_detail AS a JOIN tb_goods_head AS b ON b.id = a.headId"
                             " LEFT JOIN u ON u.id = a.id WHERE a.isDefault = 1");
    return out;
}

} // namespace

const QStringList& dal_rpt_stock::Columns()
{
    static const QStringList named = {
        QStringLiteral("id"),        QStringLiteral("goodsTypeId"), QStringLiteral("goodsTypeName"),
        QStringLiteral("goodsCode"), QStringLiteral("goodsName"),   QStringLiteral("goodsDesc"),
        QStringLiteral("pinyin"),    QStringLiteral("upqty"),       QStringLiteral("downqty"),
        QStringLiteral("status"),    QStringLiteral("isDefault"),   QStringLiteral("unit"),
    };
    static const QStringList columns = named + Totals();
    return columns;
}

const QStringList& dal_rpt_stock::ExportColumns()
{
    static const QStringList columns = {
        QStringLiteral("status"),
        QStringLiteral("goodsTypeName"),
        QStringLiteral("goodsCode"),
        QStringLiteral("goodsName"),
        QStringLiteral("goodsDesc"),
        QStringLiteral("upqty"),
        QStringLiteral("downqty"),
        QStringLiteral("unit"),
        InSums().qty,
        OutSums().qty,
        BalanceSums().qty,
        InSums().weight,
        OutSums().weight,
        BalanceSums().weight,
        InSums().defaultQty,
        OutSums().defaultQty,
        BalanceSums().defaultQty,
    };
    return columns;
}

QString dal_rpt_stock::OrderExpression(const QString& field)
{
    const QString f = field.trimmed();
    for (const QString& c : Columns()) {
        if (c.compare(f, Qt::CaseInsensitive) != 0)
            continue;
        if (Totals().contains(c))
            return QStringLiteral("rpt_%1Key").arg(c);
        // The limits are figures as the goods item stores them.
        const bool limit = c == QLatin1String("upqty") || c == QLatin1String("downqty");
        return limit ? ReportColumns::NumberKey(c) : c;
    }
    throw DbError(QStringLiteral("无效的排序字段: ") + field);
}

ReportSetup StockSetup()
{
    ReportSetup s;
    s.workTable = QStringLiteral("temp_rpt_stock");
    s.columnDefs = ColumnDefs();
    s.fullColumns = dal_rpt_stock::Columns().join(QLatin1Char(','));
    s.exportColumns = dal_rpt_stock::ExportColumns().join(QLatin1Char(','));
    s.gridSelect = ReportColumns::StockRow();
    for (const QString& c : dal_rpt_stock::Columns())
        s.sortColumns.insert(c, dal_rpt_stock::OrderExpression(c));
    s.defaultOrder = QStringLiteral("goodsCode");
    // The zero filter reads the pieces balance as a number.
    s.listFields = GoodsListFields(ReportColumns::NumberSign(BalanceSums().qty));
    // The whole table at once (insert_temp_rpt_stock).
    s.fillStatement = rebuildStatement;
    // A search takes the balances of the goods items with counted lines into
    // the sums table (there is no page of its own sums: pageRows stays
    // empty, so every search writes them) and keeps one key per default unit,
    // walking the goods in the order of their code through its index. Pages,
    // re-orders, the export and the print read the kept units' goods items
    // as they are stored then, with the balances of the search.
    s.sumsTable = kSumsTable;
    s.sumsColumnDefs = SumsColumnDefs();
    s.sumsFields = Totals();
    s.sumsFill = SumsFill;
    const QString columns = RowColumns(QStringLiteral("s"), true);
    s.searchRows = [columns](const ReportFill&) {
        ConditionSql out;
        out.sql = QStringLiteral("SELECT ") + kKeyOfRow + QStringLiteral(" AS id, b.id AS ") + kGoodsTie +
                  QStringLiteral(", ") + columns +
                  QStringLiteral(" FROM tb_goods_head AS b CROSS JOIN tb_goods_detail AS a ON a.headId = b.id"
                                 " AND a.isDefault = 1") +
                  kBalancesOf;
        return out;
    };
    // A search orders its ties by the goods id, which the goods code index
    // holds; a re-order by the key, goods id and then unit id.
    s.searchTie = kGoodsTie;
    s.keptRows = [columns](const QString& keys, const QString& join) {
        return QStringLiteral("SELECT k.pos AS rpt_pos, k.id AS rpt_key, b.id AS id, ") + columns +
               QStringLiteral(" FROM ") + keys + QStringLiteral(" AS k ") + join +
               QStringLiteral(" tb_goods_detail AS a ON a.id = ") + UnitOfKey(QStringLiteral("k.id")) +
               QStringLiteral(" ") + join + QStringLiteral(" tb_goods_head AS b ON b.id = a.headId") +
               kBalancesOf;
    };
    return s;
}

dal_rpt_stock::dal_rpt_stock() : dal_rpt_Report(StockSetup()) {}

m_DBresult dal_rpt_stock::insert_temp_rpt_stock(const QString& str_JoinAccountTypeId)
{
    ReportFill fill;
    fill.accountList = str_JoinAccountTypeId;
    return insert_temp(fill);
}

m_recordSet dal_rpt_stock::GetListForCondition(const m_conditions& ilstPara, const QString& JoinAccountTypeId,
                                               m_PageInfor& objM_PageInfor, ReportRows rows)
{
    ReportFill fill;
    fill.accountList = JoinAccountTypeId;
    return dal_rpt_Report::GetListForCondition(fill, ilstPara, objM_PageInfor, rows);
}

int dal_rpt_stock::GetCount(const m_conditions& ilstPara)
{
    const ConditionSql where = GetConditionSql(ilstPara, setup().listFields);
    // Before the first rebuild of this connection the table is empty.
    ExecuteSql(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS temp_rpt_stock (") + ColumnDefs() +
               QStringLiteral(")"));
    const RecordSetPtr rs = ExecuteSql(
        QStringLiteral("select count(*) from temp_rpt_stock where 1=1 ") + where.sql, where.params);
    return rs && !rs->isEmpty() ? rs->value(0, 0).toInt() : 0;
}

RecordSetPtr dal_rpt_stock::GetStockQtyForGoodCode(const QString&, qint64 int_goodsId)
{
    // The account list is not applied: the row is the last rebuild's.
    ParamMap params;
    params.Add(QStringLiteral("@goodsId"), int_goodsId);
    GetCount(); // the table exists
    return ExecuteSql(QStringLiteral("select ") + Columns().join(QLatin1Char(',')) +
                          QStringLiteral(" from temp_rpt_stock where id=@goodsId"),
                      params);
}

std::optional<Decimal> dal_rpt_stock::GetLiveStock(const QString& str_JoinAccountTypeId, qint64 int_goodsId)
{
    // The rebuild's figures for one goods item: the same lines, the same
    // rounding of each sum, the same difference.
    RegisterReportFunctions();
    const StockSums::Scope scope{str_JoinAccountTypeId, {}};
    const QString inQty = QStringLiteral("inQty");
    const QString outQty = QStringLiteral("outQty");
    const QString sql =
        QStringLiteral("SELECT ") +
        StockSums::PiecesOf(BillSetup::Of(BillDirection::In), scope, QStringLiteral("b.id")) +
        QStringLiteral(" AS ") + inQty + QStringLiteral(", ") +
        StockSums::PiecesOf(BillSetup::Of(BillDirection::Out), scope, QStringLiteral("b.id")) +
        QStringLiteral(" AS ") + outQty +
        QStringLiteral(" FROM tb_goods_detail AS a JOIN tb_goods_head AS b ON b.id = "
                       "a.headId WHERE a.isDefault = 1 AND b.id = @goodsId LIMIT 1");
    ParamMap params;
    params.Add(QStringLiteral("@goodsId"), int_goodsId);
    const RecordSetPtr rs = ExecuteSql(sql, params);
    if (!rs || rs->isEmpty())
        return std::nullopt;
    const Decimal in = ReadDecimal(rs->value(0, inQty)).rounded(3);
    const Decimal out = ReadDecimal(rs->value(0, outQty)).rounded(3);
    return in - out;
}
