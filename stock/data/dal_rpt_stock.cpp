#include "dal_rpt_stock.h"

#include "BillSetup.h"
#include "DbError.h"
#include "Numbers.h"
#include "PrintXml.h"
#include "ProcessFuntionValues.h"
#include "ReportColumns.h"
#include "ReportSetup.h"
#include "StatementRunners.h"
#include "StockBalances.h"
#include "StockSums.h"
#include "sqlHelper.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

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

// The four sums a row's figures are written from: SQL of the pieces and
// weight in and out, each Null where the goods item had no counted line.
struct RowSums {
    QString inPieces, inWeight, outPieces, outWeight;

    // Those a search took for the goods item "b".
    static RowSums Shown(const ShownBalances& shown)
    {
        const QString goods = QStringLiteral("b.id");
        return {shown.SumOf(StockBalances::InPieces, goods), shown.SumOf(StockBalances::InWeight, goods),
                shown.SumOf(StockBalances::OutPieces, goods), shown.SumOf(StockBalances::OutWeight, goods)};
    }
};

// The nine figures in their stored forms, in the order of Totals(), from a
// row's sums and the default unit's pieces; each without COALESCE to "0".
QStringList FigureTexts(const RowSums& sums, const QString& packQty)
{
    using namespace StockSums;
    const auto units = [&packQty](const QString& pieces) {
        return DefaultUnitsText(DefaultUnitRule::ZeroForEmptyUnit, pieces, packQty);
    };
    QStringList f;
    for (const auto& [pieces, weight] :
         {std::pair(sums.inPieces, sums.inWeight), std::pair(sums.outPieces, sums.outWeight)})
        f << PiecesText(pieces) << units(pieces) << WeightText(weight);
    // The balances are worked out from the exact sums, then written once.
    f << BalanceText(sums.inPieces, sums.outPieces, kPiecesPlaces)
      << BalanceText(sums.inPieces, sums.outPieces, kPiecesPlaces, packQty)
      << BalanceText(sums.inWeight, sums.outWeight, kWeightPlaces);
    return f;
}

// The figures named as the report's columns ("0" where none).
QString FigureColumns(const RowSums& sums, const QString& packQty)
{
    const QStringList texts = FigureTexts(sums, packQty);
    QString columns;
    for (int i = 0; i < Totals().size(); ++i)
        columns += QStringLiteral(", COALESCE(%1, '0') AS %2").arg(texts[i], Totals()[i]);
    return columns;
}

// A row's columns of the goods item "b" alone, as they are stored when the
// rows are read.
QString GoodsColumns()
{
    return QStringLiteral(
               "b.goodsTypeId, COALESCE((SELECT uname FROM tb_dictionary WHERE id = b.goodsTypeId), '')"
               " AS goodsTypeName, b.goodsCode, b.goodsName, b.goodsDesc, b.pinyin, ") +
           StockSums::LimitColumn(QStringLiteral("upqty")) + QStringLiteral(", ") +
           StockSums::LimitColumn(QStringLiteral("downqty")) + QStringLiteral(", b.status, 1 AS isDefault");
}

// Whether a column is the goods item's alone (GoodsColumns, or its id).
bool IsGoodsColumn(const QString& column)
{
    return column != QLatin1String("unit") && dal_rpt_stock::Columns().contains(column) &&
           !Totals().contains(column);
}

// A row's columns after its id, from the goods item "b", its default unit
// "a" and its sums (packQty the unit's pieces when they were taken). The
// catalogue's columns are read as they are stored when the rows are read.
QString RowColumns(const RowSums& sums, const QString& packQty)
{
    return GoodsColumns() + QStringLiteral(", a.unit") + FigureColumns(sums, packQty);
}

// Walks the units a search kept that are still stored, with a goods item
// still stored, beside the goods items goodsSql reads ("SELECT id, ...
// FROM tb_goods_head AS b ORDER BY b.id"): both in goods order, the units
// through their goods index, never a row looked up one by one. Calls
// add(key, unitId, goodsId, goods) with the goods reader on the unit's
// goods item.
template <class Add> void WalkHeld(const StockBalances& kept, const QString& goodsSql, Add add)
{
    const std::unique_ptr<RowReader> units =
        OpenRowReader(QStringLiteral("SELECT a.headId, a.id FROM tb_goods_detail AS a ORDER BY a.headId"));
    const std::unique_ptr<RowReader> goods = OpenRowReader(goodsSql);
    bool more = goods->next();
    while (more && units->next()) {
        const StoredValue head = units->stored(0);
        if (head.type != StoredValue::Type::Integer)
            continue;
        const qint64 unit = units->stored(1).integer;
        const std::optional<qint64> key = kept.KeyOf(unit);
        if (!key)
            continue;
        while (more && goods->stored(0).integer < head.integer)
            more = goods->next();
        if (more && goods->stored(0).integer == head.integer)
            add(*key, unit, head.integer, *goods);
    }
}

// The goods items of held rows, each with a number (its group of order
// keys): by the goods id itself where the ids are dense, as the program
// gives them, else hashed.
class HeldGoods
{
  public:
    static constexpr std::uint32_t kNone = ~std::uint32_t(0);

    // Holds a goods item (with no number yet).
    void hold(qint64 goods)
    {
        m_ids.push_back(goods);
        m_indexed = false;
    }
    // The number of a held goods item; nullptr for one not held.
    std::uint32_t* find(qint64 goods)
    {
        if (!m_indexed)
            index();
        if (m_dense) {
            if (goods < 0 || quint64(goods) >= m_byId.size() || !m_held[size_t(goods)])
                return nullptr;
            return &m_byId[size_t(goods)];
        }
        const auto it = m_hashed.find(goods);
        return it == m_hashed.end() ? nullptr : &it->second;
    }

  private:
    void index()
    {
        qint64 most = -1;
        bool dense = true;
        for (const qint64 id : m_ids) {
            dense = dense && id >= 0;
            most = std::max(most, id);
        }
        m_dense = dense && most < 4 * qint64(m_ids.size()) + 1024;
        if (m_dense) {
            m_byId.assign(size_t(most + 1), kNone);
            m_held.assign(size_t(most + 1), false);
            for (const qint64 id : m_ids)
                m_held[size_t(id)] = true;
        } else {
            m_hashed.reserve(m_ids.size());
            for (const qint64 id : m_ids)
                m_hashed.emplace(id, kNone);
        }
        m_indexed = true;
    }

    std::vector<qint64> m_ids;
    bool m_indexed = false;
    bool m_dense = false;
    std::vector<std::uint32_t> m_byId;
    std::vector<bool> m_held;
    std::unordered_map<qint64, std::uint32_t> m_hashed;
};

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
        // The totals are texts of the figures they show, each read once.
        if (Totals().contains(c))
            return ReportColumns::NumberKey(c);
        // The limits are figures as the goods item stores them.
        const bool limit = c == QLatin1String("upqty") || c == QLatin1String("downqty");
        return limit ? ReportColumns::NumberKey(c) : c;
    }
    throw DbError(QStringLiteral("无效的排序字段: ") + field);
}

ReportSetup StockSetup()
{
    ReportSetup s;
    // The stem of the kept keys' table; the rows live in memory.
    s.workTable = QStringLiteral("temp_rpt_stock");
    s.fullColumns = dal_rpt_stock::Columns().join(QLatin1Char(','));
    s.exportColumns = dal_rpt_stock::ExportColumns().join(QLatin1Char(','));
    s.gridSelect = ReportColumns::StockRow();
    for (const QString& c : dal_rpt_stock::Columns())
        s.sortColumns.insert(c, dal_rpt_stock::OrderExpression(c));
    s.defaultOrder = QStringLiteral("goodsCode");
    // The goods code compares without regard to ASCII case, as lower()
    // orders it byte by byte.
    s.sortKeys = {{QStringLiteral("goodsCode"), QStringLiteral("lower(goodsCode)")}};
    // The zero filter reads the pieces balance as a number.
    s.listFields = GoodsListFields(ReportColumns::NumberSign(BalanceSums().qty));
    // A search takes the balances of every goods item with counted lines
    // into memory, each line read once, and keeps one key per default unit
    // with the unit's pieces of that moment, its rows read as they come and
    // sorted in memory. Its pages, re-orders, the export and the print read
    // the kept units' goods items as they are stored then, with the
    // balances of the search, written where a row is read.
    const auto shown = std::make_shared<ShownBalances>();
    // The balances a search replaced, shown again when it fails.
    const auto before = std::make_shared<std::shared_ptr<StockBalances>>();
    s.takeSearch = [shown, before](const ReportFill& fill) {
        const auto taken = std::make_shared<StockBalances>(fill.accountList);
        // Within the search's transaction: its rows read the database as
        // stamped.
        taken->Stamp();
        *before = shown->Show(taken);
    };
    s.putBackSearch = [shown, before] { shown->Show(std::move(*before)); };
    s.keptColumns = QStringLiteral("rpt_unit, rpt_pack, rpt_goods");
    s.keepRow = [shown](qint64 key, const RowReader& row) {
        shown->shown()->KeepUnit(row.stored(1).integer, key, row.stored(3).integer, row.stored(2));
    };
    // A search's rows read the pieces of the units as stored; kept rows
    // those the search kept.
    s.searchRows = [shown](const ReportFill&) {
        ConditionSql out;
        out.sql = QStringLiteral("SELECT ") + kKeyOfRow +
                  QStringLiteral(" AS id, a.id AS rpt_unit, a.packQty AS rpt_pack, b.id AS rpt_goods, ") +
                  RowColumns(RowSums::Shown(*shown), QStringLiteral("a.packQty")) +
                  QStringLiteral(" FROM tb_goods_head AS b CROSS JOIN tb_goods_detail AS a ON a.headId = b.id"
                                 " AND a.isDefault = 1");
        return out;
    };
    const QString columns = RowColumns(RowSums::Shown(*shown), shown->PackOf(QStringLiteral("a.id")));
    s.keptRows = [columns](const QString& keys, const QString& join) {
        return QStringLiteral("SELECT k.pos AS rpt_pos, k.id AS rpt_key, b.id AS id, ") + columns +
               QStringLiteral(" FROM ") + keys + QStringLiteral(" AS k ") + join +
               QStringLiteral(" tb_goods_detail AS a ON a.id = ") + UnitOfKey(QStringLiteral("k.id")) +
               QStringLiteral(" ") + join + QStringLiteral(" tb_goods_head AS b ON b.id = a.headId");
    };
    // The same rows found by a scan of the units, each kept one by its key.
    const QString keyOfUnit = shown->KeyOf(QStringLiteral("a.id"));
    s.heldRows = [columns, keyOfUnit] {
        return QStringLiteral("SELECT ") + keyOfUnit + QStringLiteral(" AS rpt_key, b.id AS id, ") + columns +
               QStringLiteral(" FROM tb_goods_detail AS a CROSS JOIN tb_goods_head AS b ON b.id = a.headId"
                              " WHERE ") +
               keyOfUnit + QStringLiteral(" IS NOT NULL");
    };
    // A click on a figure sorts the figures the search holds; one on a
    // column of the goods item reads the goods items alone. Where nothing
    // has changed since the search, its rows are the units it kept, each of
    // the goods item it was kept with; else those still stored are found
    // beside the units' goods index.
    s.heldFigures = [shown](const QString& column, HeldFigures& rows) {
        const qsizetype at = Totals().indexOf(column);
        const StockBalances* kept = shown->shown();
        if (at < 0 || !kept)
            return false;
        const auto figure = StockBalances::Figure(at);
        rows = HeldFigures(StockBalances::PlacesOf(figure));
        const auto add = [&](qint64 key, qint64 unit, qint64 goods) {
            kept->RankFigure(key, goods, unit, figure, rows);
        };
        if (kept->Unchanged()) {
            kept->RankKept(figure, rows);
        } else {
            WalkHeld(*kept, QStringLiteral("SELECT b.id FROM tb_goods_head AS b ORDER BY b.id"),
                     [&](qint64 key, qint64 unit, qint64 goods, const RowReader&) { add(key, unit, goods); });
        }
        return true;
    };
    s.heldCatalogue = [shown](const QString& column, const QStringList& keys,
                              ReportSetup::HeldRowSink& sink) {
        const StockBalances* kept = shown->shown();
        if (!IsGoodsColumn(column) || !kept)
            return false;
        const QString goods =
            QStringLiteral("SELECT r.id") +
            (keys.isEmpty() ? QString() : QStringLiteral(", ") + keys.join(QStringLiteral(", "))) +
            QStringLiteral(" FROM (SELECT b.id AS id, ") + GoodsColumns() +
            QStringLiteral(" FROM tb_goods_head AS b) AS r");
        if (kept->Unchanged()) {
            // Each kept goods item's keys read once, in the file's order.
            HeldGoods groups;
            kept->ForEachKept([&](qint64, qint64, qint64 goods) { groups.hold(goods); });
            sink.reserve(kept->KeptCount());
            const std::unique_ptr<RowReader> read = OpenRowReader(goods);
            while (read->next())
                if (std::uint32_t* g = groups.find(read->stored(0).integer))
                    *g = sink.group(*read);
            kept->ForEachKept([&](qint64 key, qint64, qint64 goods) {
                const std::uint32_t* g = groups.find(goods);
                if (g && *g != HeldGoods::kNone)
                    sink.add(key, *g);
            });
            return true;
        }
        qint64 last = -1;
        std::uint32_t group = 0;
        WalkHeld(*kept, goods + QStringLiteral(" ORDER BY r.id"),
                 [&](qint64 key, qint64, qint64 goodsId, const RowReader& row) {
                     if (goodsId != last || last < 0)
                         group = sink.group(row);
                     last = goodsId;
                     sink.add(key, group);
                 });
        return true;
    };
    return s;
}

dal_rpt_stock::dal_rpt_stock() : dal_rpt_Report(StockSetup()) {}

m_recordSet dal_rpt_stock::GetListForCondition(const m_conditions& ilstPara, const QString& JoinAccountTypeId,
                                               m_PageInfor& objM_PageInfor, ReportRows rows)
{
    ReportFill fill;
    fill.accountList = JoinAccountTypeId;
    return dal_rpt_Report::GetListForCondition(fill, ilstPara, objM_PageInfor, rows);
}

std::optional<Decimal> dal_rpt_stock::GetLiveStock(const QString& str_JoinAccountTypeId, qint64 int_goodsId)
{
    // The search's balance for one goods item: the same lines, the same
    // exact sums, the same one rounding of their difference.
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
    return BalanceOf(ReadDecimal(rs->value(0, inQty)), ReadDecimal(rs->value(0, outQty)),
                     StockSums::kPiecesPlaces);
}
