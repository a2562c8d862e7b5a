/*
 * Builds the bill stores that the line benchmarks run on and hands them out by goods count. Each
 * store gets its goods from AddGoods; then one Fill transaction adds 300 partners plus inbound
 * "rk" and outbound "ck" bill heads with ten lines per bill, all generated by recursive SQL. Open
 * and OpenShop keep one store per goods count in a static map through BenchData::Kept, whose file
 * name records the count and whether this is a check. Each call then switches the shared
 * connection to the chosen store. Sizes come from BenchSize, so a check builds small stores.
 */
#include "LineStore.h"

#include "BenchCheck.h"
#include "sqlHelper.h"

#include <QDate>
#include <map>
#include <memory>

namespace LineStore
{

namespace
{

// Heads of one direction: bill i of month (i - 1) * 12 / bills, on day i % 28.
void addHeads(const QString& dir, const QString& partner, const QString& partnerWord, int bills,
              bool someNotListed)
{
    // Example with 240 bills: bill 1 falls in month 0 at day offset 1, and bill 240 in month 239 *
    // 12 / 240 = 11 at offset 16, so bills spread evenly over twelve months. Partner ids are 1 + i
    // % 300, within the 300 partners that build adds. Every 7th bill gets a ubillNo, and every 4th
    // has ispass 0.
    ExecuteParaSql(
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < @bills), "
            "b AS (SELECT i, date('2023-06-01', '+' || ((i - 1) * 12 / @bills) || ' months', "
            "'+' || (i % 28) || ' days') AS day FROM n) "
            "INSERT INTO tb_%1_head (id, accountId, billNo, ubillNo, utypeId, %2Id, %2Name, remark, ispass, "
            "creator, createTime, updateLastUser, updateLastTime, userId) "
            "SELECT i, CASE WHEN @other AND i % 10 = 0 THEN 7 WHEN i % 2 THEN 2 ELSE 5 END, "
            "'%1-' || substr(strftime('%Y%m', day), 3) || '-' || printf('%05d', i), "
            "CASE WHEN i % 7 = 0 THEN 'U' || i END, 3, 1 + i % 300, '%3' || (1 + i % 300), '', "
            "CASE WHEN i % 4 THEN 1 ELSE 0 END, 'admin', day || ' 10:00:00', 'admin', day || ' 10:00:00', 1 "
            "FROM b")
            .arg(dir, partner, partnerWord),
        ParamMap{{QStringLiteral("@bills"), bills}, {QStringLiteral("@other"), someNotListed ? 1 : 0}});
}

// Ten lines a bill; each names a goods item of the first goods (a store's
// lines spread over them: a multiple of a prime coprime to every size, so each
// run of goods lines names each item once) and copies its code, name,
// description and type as a saved bill does.
void addLines(const QString& dir, int bills, int step, bool salePrice, int goods = LineGoods(),
              bool spread = false)
{
    // The spread pick names goods 1 + ((id - 1) * 7919) % goods. The other pick moves by step per
    // bill and by 13 per row: with bill 1, row 1, step 7 and 500 goods it names 1 + 20 = 21. Goods
    // ids are taken to run from 1 to goods.
    const QString pick = spread ? QStringLiteral("1 + ((id - 1) * 7919) % @goods")
                                : QStringLiteral("1 + (bill * @step + rowNo * 13) % @goods");
    // The inner join drops any line whose goods id does not exist. The left join keeps lines whose
    // type has no dictionary row and names their type ''. Rows divisible by 3 are boxes of 6 and
    // the rest are bottles of 1. A sale price column appears only when salePrice is set.
    ExecuteParaSql(
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < @lines - 1), "
            "l AS (SELECT i + 1 AS id, i / @per + 1 AS bill, i % @per + 1 AS rowNo FROM n), "
            "g AS (SELECT id, bill, rowNo, %4 AS goods FROM l) "
            "INSERT INTO tb_%1_detail (id, headId, rowNo, goodsTypeId, goodsTypeName, goodsId, goodsCode, "
            "goodsDetailCode, goodsName, goodsDesc, unit, inPrice, %2packQty, weight, qty, locationId, "
            "lotNo, "
            "remark) "
            "SELECT g.id, g.bill, g.rowNo, h.goodsTypeId, COALESCE(t.uname, ''), g.goods, h.goodsCode, '', "
            "h.goodsName, h.goodsDesc, CASE WHEN g.rowNo % 3 THEN '瓶' ELSE '盒' END, 1.25 + g.rowNo, %3"
            "CASE WHEN g.rowNo % 3 THEN 1 ELSE 6 END, CASE WHEN g.rowNo % 3 THEN 0.5 ELSE 3 END, "
            "1 + (g.bill + g.rowNo) % 9 + CASE WHEN g.rowNo = 5 THEN 0.25 ELSE 0 END, 1, "
            "CASE WHEN g.id % 3 = 0 THEN 'L' || (20240000 + g.bill) END, "
            "CASE WHEN g.id % 4 THEN '备注' || g.id END "
            "FROM g JOIN tb_goods_head AS h ON h.id = g.goods LEFT JOIN tb_dictionary AS t ON t.id = "
            "h.goodsTypeId")
            .arg(dir, salePrice ? QStringLiteral("salePrice, ") : QString(),
                 salePrice ? QStringLiteral("2.5 + g.rowNo, ") : QString(), pick),
        ParamMap{{QStringLiteral("@lines"), bills * kLinesPerBill},
                 {QStringLiteral("@per"), kLinesPerBill},
                 {QStringLiteral("@step"), step},
                 {QStringLiteral("@goods"), goods}});
}

void build(BenchData& data, int goods)
{
    BenchData::GoodsPlan plan;
    plan.goodsCount = goods;
    plan.unitsPerGoods = 2;
    plan.barcodes = false;
    data.AddGoods(plan);
    data.Fill([&data] {
        data.AddBillReferences(300);
        addHeads(QStringLiteral("rk"), QStringLiteral("supplier"), QStringLiteral("供应商"), InBills(),
                 false);
        addLines(QStringLiteral("rk"), InBills(), 7, false);
        addHeads(QStringLiteral("ck"), QStringLiteral("customer"), QStringLiteral("客户"), OutBills(), true);
        addLines(QStringLiteral("ck"), OutBills(), 11, true);
    });
    // Gathers SQLite's table statistics for these stores, which buildShop does not.
    ExecuteSql(QStringLiteral("analyze"));
}

// A shop's store: every item with two units and their barcodes, the lines
// spread over all items; no statistics, as the program's own files have none.
void buildShop(BenchData& data, int goods)
{
    BenchData::GoodsPlan plan;
    plan.goodsCount = goods;
    plan.unitsPerGoods = 2;
    plan.disabledEvery = 20;
    data.AddGoods(plan);
    data.Fill([&data, goods] {
        data.AddBillReferences(300);
        addHeads(QStringLiteral("rk"), QStringLiteral("supplier"), QStringLiteral("供应商"), ShopInBills(),
                 false);
        addLines(QStringLiteral("rk"), ShopInBills(), 7, false, goods, true);
        addHeads(QStringLiteral("ck"), QStringLiteral("customer"), QStringLiteral("客户"), ShopOutBills(),
                 true);
        addLines(QStringLiteral("ck"), ShopOutBills(), 11, true, goods, true);
    });
}

} // namespace

int FewGoods()
{
    return BenchSize(kFewGoods, 1000);
}

int ManyGoods()
{
    return BenchSize(kManyGoods, 3000);
}

int InBills()
{
    return BenchSize(kInBills, 240);
}

int OutBills()
{
    return BenchSize(kOutBills, 80);
}

int LineGoods()
{
    return BenchSize(kLineGoods, 500);
}

BenchData& Open(int goods)
{
    // A check's stores stay small whatever count a measure names.
    if (BenchChecking())
        goods = qMin(goods, ManyGoods());
    // A std::map keeps each value at a fixed address, which the slot pointer kept for the
    // exit-time reset needs.
    static std::map<int, std::unique_ptr<BenchData>> stores;
    // Check and measure stores get different names, so a small check file is never reused for a
    // measure.
    const QString name =
        BenchChecking() ? QStringLiteral("lines-check-%1-goods-v1") : QStringLiteral("lines-%1-goods-v2");
    BenchData& store = BenchData::Kept(stores[goods], name.arg(goods),
                                       [goods](BenchData& data) { build(data, qMax(goods, LineGoods())); });
    // Stores of several sizes share one connection, so every Open points it back at the store it
    // answers.
    store.UseIfElsewhere();
    return store;
}

int ShopInBills()
{
    return BenchSize(kShopInBills, 240);
}

int ShopOutBills()
{
    return BenchSize(kShopOutBills, 80);
}

std::vector<std::int64_t> ShopSizes()
{
    return BenchChecking() ? std::vector<std::int64_t>{1000, 3000}
                           : std::vector<std::int64_t>{kFewGoods, kMidGoods, kManyGoods};
}

BenchData& OpenShop(int goods)
{
    static std::map<int, std::unique_ptr<BenchData>> stores;
    const QString name =
        BenchChecking() ? QStringLiteral("shop-check-%1-goods-v2") : QStringLiteral("shop-%1-goods-v2");
    BenchData& store =
        BenchData::Kept(stores[goods], name.arg(goods), [goods](BenchData& data) { buildShop(data, goods); });
    store.UseIfElsewhere();
    return store;
}

void ShopArgs(benchmark::internal::Benchmark* b)
{
    for (const std::int64_t n : ShopSizes())
        b->Arg(n);
    // With manual time, Google Benchmark records only the times the benchmark reports through
    // SetIterationTime, shown here in milliseconds.
    b->Unit(benchmark::kMillisecond)->UseManualTime();
}

QString MonthStart(int m)
{
    // Answers the first day of month m, counted from addHeads' start month, as yyyy-MM-dd.
    return QDate(2023, 6, 1).addMonths(m).toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace LineStore
