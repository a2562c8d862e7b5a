#pragma once

#include "BenchData.h"

#include <QString>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <vector>

// The store the report, stock and export benchmarks read: goods items (two
// packing units each: 瓶 of 1 piece, the default, and 盒 of 6), 300
// partners, location 1, and 1,600,000 bill lines over the twelve months from
// June 2023 to May 2024:
//   inbound  120,000 bills of 10 lines, 10,000 bills (100,000 lines) a month,
//            so a month's line detail holds 100,000 lines and ten months'
//            1,000,000;
//   outbound  40,000 bills of 10 lines;
// account tags 2 and 5 by turns (every tenth outbound bill tag 7, which no
// benchmark lists), three bills in four audited. The lines name the first
// 20,000 goods items whatever the goods count, so the stores of 20,000 and
// of 500,000 goods hold the same lines. Made once per goods count and kept
// (BenchData::Kept).
namespace LineStore
{

constexpr int kFewGoods = 20000;
constexpr int kManyGoods = 500000;
constexpr int kInBills = 120000;
constexpr int kOutBills = 40000;
constexpr int kLinesPerBill = 10;
constexpr int kLineGoods = 20000;
constexpr int kMidGoods = 100000;
constexpr int kShopInBills = 90000;
constexpr int kShopOutBills = 30000;

// The sizes a run uses: those above, or in a result check (BenchCheck.h) a
// store of 240 inbound and 80 outbound bills (3,200 lines) naming the first
// 500 goods items, in stores of 1,000 and 3,000 goods items.
int FewGoods();
int ManyGoods();
int InBills();
int OutBills();
int LineGoods();

// The store of goods items (at least LineGoods(); in a check at most
// ManyGoods()) with the lines of the run's size.
BenchData& Open(int goods);

// A shop's store, for the measures whose work grows with the goods: goods
// items, every one with two packing units (瓶 of 1, the default, and 盒 of
// 6) and a barcode on each, every twentieth item 禁用; 1,200,000 bill lines
// (90,000 inbound and 30,000 outbound bills of 10 lines, months, tags and
// audits as above) spread over every goods item. Made once per goods count
// and kept. ShopSizes(): 20,000, 100,000 and 500,000 goods; in a check 1,000
// and 3,000 goods with 3,200 lines.
int ShopInBills();
int ShopOutBills();
std::vector<std::int64_t> ShopSizes();
BenchData& OpenShop(int goods);
// Registers a measure once per ShopSizes() size, in milliseconds of manual time.
void ShopArgs(benchmark::internal::Benchmark* b);

// The first day of month m (0: June 2023 ... 11: May 2024; 12: June 2024),
// "yyyy-MM-dd".
QString MonthStart(int m);

} // namespace LineStore
