// A whole report exported to a workbook, end to end: the inbound line detail
// of a shop's store (LineStore::OpenShop, 500,000 goods items, the lines
// spread over all of them, 75,000 inbound lines a month) over the last
// months (3: 225,000 lines; 5: 375,000; 12: 900,000), searched once, then
// read in its kept order with its 24 export columns and written to .xlsx as
// the report window exports it: each column of one kind, numbers where every
// value is a number a spreadsheet holds as the window shows it (with its
// decimals), else texts as the window shows them; codes and numbers of
// things texts.
//
// Beside it, interleaved (Paired.h), the bare twin: the fastest honest
// program we know that writes the same cells. Why each of its choices is
// the fastest:
// - It reads the search's kept result (a table of the lines' ids in the
//   search's order, made before the timed runs as the search makes the
//   program's), each line and its bill by their keys, with the C API and the
//   statement prepared once. Running the search's query again with its
//   ORDER BY instead sorts every row first and read 225,000 lines more
//   slowly (2.6 s against 2.4 s in the sqlite3 shell). It shares the
//   program's connection, so the engine's own settings are the same.
// - It reads the figures raw (the quantity, the price, the pieces, the
//   weight and the default unit's pieces) and works out the products and
//   their 3-place roundings in scaled 128-bit integers: no SQL function and
//   no decimal text goes between the row and the cell.
// - It knows each column's kind before it writes: it reads every line once
//   before the timed runs and finds the kinds on its own. A writer that
//   found them as it went would write the same cells in the same one pass
//   (no value of these lines breaks a column's kind), so the knowledge is
//   free to it, never a cost the program pays and it does not.
// - It writes each cell at once, as its row is read, in its column's kind
//   with a plain libxlsxwriter in its constant-memory mode, with no spool
//   or temporary file of its own: the same title, headings, texts and
//   blanks, every number as a number with the same display format, font
//   size 10 through the workbook's default format. Most of either side's
//   time is libxlsxwriter's own: writing the cells and compressing the
//   sheet when the workbook closes.
// After the loop the two workbooks are read back cell by cell (reference,
// kind, text or value, display format and font size, and the sheet's range)
// and must agree before the times count. ours_MB and bare_MB are how far each
// side raised the process's peak memory above what it held before its
// export; ours_file_MB and bare_file_MB the workbooks' sizes; ours_readings
// how often the program read the rows (1: in one pass, or all kept in
// memory; 2: read again in two passes).
//
// With WMS_BENCH_CHECK set the benchmark runs once on a store of 3,000 lines
// of its own (in WMS_BENCH_DATA) whose figures hold 16 and 17 significant
// digits, texts in number columns and goods codes in digits, and exits with
// 1 when the two workbooks differ.
#include "BareSql.h"
#include "BenchCheck.h"
#include "ExcelExport.h"
#include "LineStore.h"
#include "Paired.h"
#include "RowReader.h"
#include "dal_rpt_Reports.h"
#include "sqlHelper.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>
#include <xlsxwriter.h>

namespace
{

const QStringList kHeadings =
    QStringLiteral("账目,审核,单号,原始单号,类型,供应商,货品类别,货品编码,货品名称,描述,"
                   "单位,内装数,重量,进价,数量,金额,小件数量,默认件数,总重量,库位,"
                   "批次号,备注,制单人,日期")
        .split(QLatin1Char(','));
const QString kTitle = QStringLiteral("入库明细");

// The sizes the benchmark runs at, in one place: the months of the store's
// line detail exported (the store holds 75,000 lines a month, the check
// store 250) and the iterations.
struct Sizes {
    std::vector<int> months;
    int iterations;
};
const Sizes& BenchSizes()
{
    static const Sizes sizes = BenchChecking() ? Sizes{{2, 10}, 1} : Sizes{{3, 5, 12}, 4};
    return sizes;
}

// The check store: LineStore's layout in small, 50 goods items and 300
// inbound bills of 10 lines over the same twelve months, with figures as
// another tool writes them on some lines: 17 significant digits (packQty
// 1.0000000000000002, a quantity of 12345678901234567000, a price of
// 0.1 + 0.2, shown to 3 places), a weight of 1e-10, a text in the weight
// column, goods codes in digits.
void BuildCheckStore(BenchData& data)
{
    BenchData::GoodsPlan plan;
    plan.goodsCount = 50;
    plan.unitsPerGoods = 2;
    plan.barcodes = false;
    data.AddGoods(plan);
    data.Fill([&data] {
        data.AddBillReferences(30);
        ExecuteSql(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300), "
            "b AS (SELECT i, date('2023-06-01', '+' || ((i - 1) / 25) || ' months', '+' || (i % 28) || "
            "' days') AS day FROM n) "
            "INSERT INTO tb_rk_head (id, accountId, billNo, ubillNo, utypeId, supplierId, supplierName, "
            "remark, "
            "ispass, creator, createTime, updateLastUser, updateLastTime, userId) "
            "SELECT i, CASE WHEN i % 2 THEN 2 ELSE 5 END, 'rk-' || substr(strftime('%Y%m', day), 3) || '-' "
            "|| "
            "printf('%05d', i), CASE WHEN i % 7 = 0 THEN 'U' || i END, 3, 1 + i % 30, '供应商' || (1 + i % "
            "30), "
            "'', CASE WHEN i % 4 THEN 1 ELSE 0 END, 'admin', day || ' 10:00:00', 'admin', day || ' "
            "10:00:00', 1 "
            "FROM b"));
        ExecuteSql(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 2999), "
            "l AS (SELECT i + 1 AS id, i / 10 + 1 AS bill, i % 10 + 1 AS rowNo, 1 + i % 50 AS goods FROM n) "
            "INSERT INTO tb_rk_detail (id, headId, rowNo, goodsTypeId, goodsTypeName, goodsId, goodsCode, "
            "goodsDetailCode, goodsName, goodsDesc, unit, inPrice, packQty, weight, qty, locationId, lotNo, "
            "remark) "
            "SELECT l.id, l.bill, l.rowNo, h.goodsTypeId, COALESCE(t.uname, ''), l.goods, h.goodsCode, '', "
            "h.goodsName, h.goodsDesc, CASE WHEN l.rowNo % 3 THEN '瓶' ELSE '盒' END, 1.25 + l.rowNo, "
            "CASE WHEN l.rowNo % 3 THEN 1 ELSE 6 END, CASE WHEN l.rowNo % 3 THEN 0.5 ELSE 3 END, "
            "1 + (l.bill + l.rowNo) % 9 + CASE WHEN l.rowNo = 5 THEN 0.25 ELSE 0 END, 1, "
            "CASE WHEN l.id % 3 = 0 THEN 'L' || (20240000 + l.bill) END, "
            "CASE WHEN l.id % 4 THEN '备注' || l.id END "
            "FROM l JOIN tb_goods_head AS h ON h.id = l.goods LEFT JOIN tb_dictionary AS t ON t.id = "
            "h.goodsTypeId"));
        // Each makes its column texts for its own reason.
        for (const char* odd : {"UPDATE tb_rk_detail SET packQty = 1.0000000000000002 WHERE id % 97 = 0",
                                "UPDATE tb_rk_detail SET qty = 12345678901234567000.0 WHERE id % 89 = 0",
                                "UPDATE tb_rk_detail SET weight = 1e-10 WHERE id % 79 = 0",
                                "UPDATE tb_rk_detail SET weight = '0.5kg' WHERE id = 2903",
                                "UPDATE tb_rk_detail SET inPrice = 0.1 + 0.2 WHERE id % 83 = 0",
                                "UPDATE tb_rk_detail SET goodsCode = '6901234' || id WHERE id % 71 = 0"})
            ExecuteSql(QString::fromLatin1(odd));
    });
    ExecuteSql(QStringLiteral("analyze"));
}

// The store the benchmark exports from, made the shared connection's.
BenchData& Store()
{
    if (!BenchChecking())
        return LineStore::OpenShop(LineStore::kManyGoods);
    static std::unique_ptr<BenchData> store;
    BenchData& data = BenchData::Kept(store, QStringLiteral("export-check-v3"), BuildCheckStore);
    data.UseIfElsewhere();
    return data;
}

// The line detail of the last months of the store (to May 2024), kept by
// a search as the window runs it.
dal_rpt_Report& Searched(int months)
{
    static std::map<int, std::unique_ptr<dal_rpt_Report>> reports;
    Store();
    std::unique_ptr<dal_rpt_Report>& report = reports[months];
    if (!report) {
        report = std::make_unique<dal_rpt_rkDetail>();
        ReportFill fill;
        fill.accountList = QStringLiteral("2,5,0");
        fill.conditions.append(
            m_condition(SearchKey::CreateTime, LinkOp::Ge, LineStore::MonthStart(12 - months)));
        fill.conditions.append(m_condition(SearchKey::CreateTime, LinkOp::Lt, LineStore::MonthStart(12)));
        fill.conditions.append(m_condition(SearchKey::Account, LinkOp::In, NList(fill.accountList)));
        m_PageInfor page;
        page.int_PageSize = 20;
        page.int_currentPageIndex = 1;
        page.sortKey = report->SortBy(QStringLiteral("createTime"));
        page.isDesc = true;
        report->GetListForCondition(fill, {}, page, {});
    }
    return *report;
}

// The rows of a reader, counted as they are read.
class CountedRows final : public RowReader
{
  public:
    CountedRows(std::unique_ptr<RowReader> rows, int& count)
        : RowReader(rows->fields()), m_rows(std::move(rows)), m_count(count)
    {
        m_count = 0;
    }
    bool next() override
    {
        const bool more = m_rows->next();
        m_count += more ? 1 : 0;
        return more;
    }
    QVariant value(int column) const override { return m_rows->value(column); }
    StoredValue stored(int column) const override { return m_rows->stored(column); }

  private:
    std::unique_ptr<RowReader> m_rows;
    int& m_count;
};

// The program's export as the report window runs it; the rows written (those
// of the last reading) and how often the rows were read.
QString ExportAsTheWindow(dal_rpt_Report& report, const QString& path, int& rows, int& readings)
{
    readings = 0;
    return WriteExcelWorkbook(
        path,
        [&]() -> std::unique_ptr<RowReader> {
            ++readings;
            return std::make_unique<CountedRows>(report.ReadKeptRows(true), rows);
        },
        kTitle, kHeadings);
}

// ---- the bare twin

// An exact decimal, units / 10^scale, while it fits in 127 bits; no
// trailing zero in its places.
using Int128 = __int128;
struct Scaled {
    Int128 units = 0;
    int scale = 0;
};

// 10^0 .. 10^38.
const std::array<Int128, 39>& Pow10()
{
    static const std::array<Int128, 39> powers = [] {
        std::array<Int128, 39> p{};
        p[0] = 1;
        for (size_t i = 1; i < p.size(); ++i)
            p[i] = p[i - 1] * 10;
        return p;
    }();
    return powers;
}

bool Normal(Int128 units, int scale, Scaled& out)
{
    for (; scale < 0; ++scale) {
        if (__builtin_mul_overflow(units, 10, &units))
            return false;
    }
    for (; scale > 0 && units % 10 == 0; --scale)
        units /= 10;
    if (scale > 38)
        return false;
    out = {units, scale};
    return true;
}

// A stored double by the digits of its shortest form (in exponent form: the
// plain form of a large whole number writes every digit of its binary value).
bool ScaledOf(double value, Scaled& out)
{
    // A whole number below 2^53 is its own shortest form: every other whole
    // number of at most as many digits is another double.
    if (value == std::trunc(value) && std::fabs(value) < 9007199254740992.0)
        return Normal(Int128(std::int64_t(value)), 0, out);
    char text[40];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
    const char* p = text;
    const bool negative = *p == '-';
    p += negative ? 1 : 0;
    Int128 units = 0;
    int scale = 0;
    bool point = false;
    for (; p < written.ptr && *p != 'e'; ++p) {
        if (*p == '.') {
            point = true;
            continue;
        }
        units = units * 10 + (*p - '0'); // at most 17 digits
        scale += point ? 1 : 0;
    }
    if (p < written.ptr) {
        int exponent = 0;
        std::from_chars(p + (p[1] == '+' ? 2 : 1), written.ptr, exponent);
        scale -= exponent;
    }
    return Normal(negative ? -units : units, scale, out);
}

bool ScaledOf(sqlite3_stmt* stmt, int column, Scaled& out)
{
    if (sqlite3_column_type(stmt, column) == SQLITE_INTEGER)
        return Normal(sqlite3_column_int64(stmt, column), 0, out);
    // A text reads as the number it starts with, as SQLite reads it.
    return ScaledOf(sqlite3_column_double(stmt, column), out);
}

bool Product(const Scaled& a, const Scaled& b, Scaled& out)
{
    Int128 units = 0;
    return !__builtin_mul_overflow(a.units, b.units, &units) && Normal(units, a.scale + b.scale, out);
}

// n / d rounded half away from zero.
Int128 RoundedQuotient(Int128 n, Int128 d)
{
    const Int128 q = n / d;
    const Int128 r = n % d;
    const bool up = (r < 0 ? -r : r) * 2 >= (d < 0 ? -d : d);
    return up ? q + ((n < 0) != (d < 0) ? -1 : 1) : q;
}

bool RoundedTo3(const Scaled& a, Scaled& out)
{
    if (a.scale <= 3) {
        out = a;
        return true;
    }
    return Normal(RoundedQuotient(a.units, Pow10()[size_t(a.scale - 3)]), 3, out);
}

// The price a bill line keeps of a stored price: rounded once to 6 places
// and 15 significant digits; one whose whole part would pass 15 digits stays
// as stored.
bool LinePriceOf(const Scaled& a, Scaled& out)
{
    int digits = 0;
    for (Int128 u = a.units < 0 ? -a.units : a.units; u != 0; u /= 10)
        ++digits;
    const int whole = std::max(digits - a.scale, 0);
    const int places = std::min(6, 15 - whole);
    out = a;
    if (whole > 15 || a.scale <= places)
        return true;
    Scaled kept;
    if (!Normal(RoundedQuotient(a.units, Pow10()[size_t(a.scale - places)]), places, kept))
        return false;
    const Int128 limit = Pow10()[size_t(15 + kept.scale)];
    if ((kept.units < 0 ? -kept.units : kept.units) < limit)
        out = kept;
    return true;
}

// a / b rounded to 3 places; false for b = 0 or past 127 bits.
bool QuotientTo3(const Scaled& a, const Scaled& b, Scaled& out)
{
    if (b.units == 0 || 3 + b.scale > 38)
        return false;
    Int128 n = 0;
    if (__builtin_mul_overflow(a.units, Pow10()[size_t(3 + b.scale)], &n))
        return false;
    Int128 d = 0;
    if (__builtin_mul_overflow(b.units, Pow10()[size_t(a.scale)], &d))
        return false;
    return Normal(RoundedQuotient(n, d), 3, out);
}

// The text of a decimal with at least minPlaces places, followed by a 0
// byte; zero written zero when given.
std::string_view TextOf(const Scaled& a, int minPlaces, char* buffer, const char* zero = nullptr)
{
    if (zero && a.units == 0)
        return zero;
    const int places = std::max(a.scale, minPlaces);
    unsigned __int128 magnitude =
        a.units < 0 ? -static_cast<unsigned __int128>(a.units) : static_cast<unsigned __int128>(a.units);
    char reversed[48];
    int n = 0;
    do {
        reversed[n++] = char('0' + int(magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    char digits[48];
    for (int i = 0; i < n; ++i)
        digits[i] = reversed[n - 1 - i];
    const int shift = places - a.scale; // zeros after the digits
    char* p = buffer;
    if (a.units < 0)
        *p++ = '-';
    const int whole = n - a.scale;
    if (whole <= 0) {
        *p++ = '0';
    } else {
        std::memcpy(p, digits, size_t(whole));
        p += whole;
    }
    if (places > 0) {
        *p++ = '.';
        for (int i = whole; i < 0; ++i)
            *p++ = '0';
        const int from = std::max(whole, 0);
        std::memcpy(p, digits + from, size_t(n - from));
        p += n - from;
        for (int i = 0; i < shift; ++i)
            *p++ = '0';
    }
    *p = '\0';
    return {buffer, size_t(p - buffer)};
}

// Whether a text is a number the sheet holds as shown: an optional '-', an
// integer part of "0" or of at most 11 digits without a leading zero, at
// most 30 places, at most 15 significant digits, one line break at the very
// end let pass. places: its decimals.
bool NumberShown(std::string_view text, int& places)
{
    if (!text.empty() && text.back() == '\n')
        text.remove_suffix(1);
    size_t i = text.starts_with('-') ? 1 : 0;
    const size_t first = i;
    const auto digit = [&text](size_t k) { return k < text.size() && text[k] >= '0' && text[k] <= '9'; };
    if (!digit(i))
        return false;
    if (text[i] == '0')
        ++i;
    else
        while (digit(i))
            ++i;
    const size_t wholeDigits = i - first;
    if (wholeDigits > 11)
        return false;
    places = 0;
    if (i < text.size()) {
        if (text[i] != '.')
            return false;
        const size_t start = ++i;
        while (digit(i))
            ++i;
        places = int(i - start);
        if (places == 0 || places > 30 || i != text.size())
            return false;
    }
    int significant = 0;
    for (size_t k = first; k < text.size(); ++k) {
        if (text[k] == '.')
            continue;
        if (significant > 0 || text[k] != '0')
            ++significant;
    }
    return significant <= 15;
}

// How a column's value becomes its text: as stored (a text, or a stored
// number's shortest digits), shown "#0.0##" (1 to 3 places, "0" for zero
// where the report writes it so) or a product.
enum class Column { Text, Stored, Price, Amount, Product, PerDefault };

constexpr Column kColumns[24] = {
    Column::Text,    Column::Text,  Column::Text,   Column::Text,   Column::Text,    Column::Text,
    Column::Text,    Column::Text,  Column::Text,   Column::Text,   Column::Text,    Column::Stored,
    Column::Stored,  Column::Price, Column::Stored, Column::Amount, Column::Product, Column::PerDefault,
    Column::Product, Column::Text,  Column::Text,   Column::Text,   Column::Text,    Column::Text};

// The columns of identifiers, texts whatever they hold: the bill number, the
// partner's bill number, the goods code, the location code, the lot number.
constexpr bool kIdentifier[24] = {false, false, true,  true,  false, false, false, true,
                                  false, false, false, false, false, false, false, false,
                                  false, false, false, true,  true,  false, false, false};

// A figure as the window shows it: its value with at least minPlaces
// places, zero written "0" where zeroWhole.
struct Figure {
    Scaled value;
    int minPlaces = 0;
    bool zeroWhole = false;

    // Its text, followed by a 0 byte.
    std::string_view text(char* buffer) const
    {
        return TextOf(value, minPlaces, buffer, zeroWhole ? "0" : nullptr);
    }
    // The places of its text.
    int places() const { return zeroWhole && value.units == 0 ? 0 : std::max(value.scale, minPlaces); }
    // Its value read to the nearest double straight from the scaled digits
    // where that is exact (both parts exact doubles, so the one division
    // rounds as reading the text does); false otherwise.
    bool number(double& out) const
    {
        constexpr Int128 kExact = Int128(1) << 53;
        if (value.units >= kExact || value.units <= -kExact || value.scale > 22)
            return false;
        static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        out = double(std::int64_t(value.units)) / kPowers[value.scale];
        return true;
    }
};

class BareExport
{
  public:
    BareExport(const QString& from, const QString& to)
    {
        BareStatement::ExecPlain(
            "CREATE TEMP TABLE IF NOT EXISTS bare_export_keys (pos INTEGER PRIMARY KEY, id INTEGER)");
        BareStatement::ExecPlain("DELETE FROM bare_export_keys");
        BareStatement keep(QStringLiteral(
            "INSERT INTO bare_export_keys (id) SELECT d.id FROM tb_rk_head AS h INDEXED BY ix_rk_head_time "
            "CROSS JOIN tb_rk_detail AS d INDEXED BY ix_rk_detail_head ON d.headId = h.id "
            "WHERE h.createTime >= ? AND h.createTime < ? AND h.accountId IN (2,5,0) "
            "ORDER BY substr(h.createTime, 1, 10) DESC, d.id DESC"));
        rows = keep.Exec({from, to});
        // The figures come raw: the quantity, the price, the pieces and the
        // weight of the line and the pieces of its goods item's one default
        // unit (Null unless exactly one holds more than 0).
        const QByteArray sql =
            "SELECT (SELECT uname FROM tb_dictionary WHERE id = h.accountId), "
            "CASE WHEN h.ispass = 0 THEN '未审核' ELSE '已审核' END, h.billNo, h.ubillNo, "
            "(SELECT uname FROM tb_dictionary WHERE id = h.utypeId), h.supplierName, d.goodsTypeName, "
            "d.goodsCode, d.goodsName, d.goodsDesc, d.unit, d.packQty, d.weight, d.inPrice, d.qty, "
            "(SELECT CASE WHEN COUNT(*) = 1 AND MAX(u.packQty) > 0 THEN MAX(u.packQty) END "
            "FROM tb_goods_detail AS u WHERE u.headId = d.goodsId AND u.isDefault = 1), "
            "(SELECT locationCode FROM tb_location WHERE id = d.locationId), d.lotNo, d.remark, "
            "h.creator, substr(h.createTime, 1, 10) FROM bare_export_keys AS k CROSS JOIN tb_rk_detail AS d "
            "ON d.id = k.id CROSS JOIN tb_rk_head AS h ON h.id = d.headId ORDER BY k.pos";
        if (sqlite3_prepare_v2(BareStatement::Handle(), sql.constData(), int(sql.size()), &m_stmt, nullptr) !=
            SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(BareStatement::Handle()));
        m_exact = findKinds();
    }
    ~BareExport() { sqlite3_finalize(m_stmt); }
    BareExport(const BareExport&) = delete;
    BareExport& operator=(const BareExport&) = delete;

    // Writes the workbook, each row's cells as the row is read, each in its
    // column's kind (found before); the rows written, or -1 when it failed
    // (a figure past 127 bits included: the twin does not go on inexactly).
    int Write(const QString& path)
    {
        if (!m_exact)
            return -1;
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        m_book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
        m_sheet = workbook_add_worksheet(m_book, nullptr);
        m_default = STAILQ_FIRST(m_book->formats);
        format_set_font_size(m_default, 10);
        m_numbers.fill(nullptr);
        worksheet_write_string(m_sheet, 0, 0, kTitle.toUtf8().constData(), nullptr);
        for (int c = 0; c < kHeadings.size(); ++c)
            worksheet_write_string(m_sheet, 1, lxw_col_t(c), kHeadings.at(c).toUtf8().constData(), nullptr);
        int r = 0;
        int rc;
        bool written = true;
        while (written && (rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
            const auto at = lxw_row_t(r + 2);
            const auto write = [&](int c, std::string_view text) {
                const auto col = lxw_col_t(c);
                if (text.empty()) {
                    worksheet_write_blank(m_sheet, at, col, m_default);
                    return true;
                }
                if (m_text[size_t(c)]) {
                    worksheet_write_string(m_sheet, at, col, text.data(), nullptr);
                    return true;
                }
                // A number column holds numbers only: the kinds were found
                // from the same rows.
                int places = 0;
                if (!NumberShown(text, places))
                    return false;
                double value = 0;
                std::from_chars(text.data(), text.data() + text.size() - (text.back() == '\n' ? 1 : 0),
                                value);
                worksheet_write_number(m_sheet, at, col, value + 0.0, number(places));
                return true;
            };
            written = cells(write, [&](int c, const Figure& figure) {
                // A figure of a number column goes to its cell without its
                // text where its value is exact as a double.
                double value = 0;
                if (!m_text[size_t(c)] && figure.number(value)) {
                    worksheet_write_number(m_sheet, at, lxw_col_t(c), value + 0.0, number(figure.places()));
                    return true;
                }
                char buffer[128];
                return write(c, figure.text(buffer));
            });
            ++r;
        }
        sqlite3_reset(m_stmt);
        const bool closed = workbook_close(m_book) == LXW_NO_ERROR;
        return written && rc == SQLITE_DONE && closed ? r : -1;
    }

    int rows = 0;

  private:
    // The result's columns: 0-10 texts, 11 pieces, 12 weight, 13 price,
    // 14 quantity, 15 default pieces, 16-20 texts.
    static constexpr int kPack = 11, kWeight = 12, kPrice = 13, kQty = 14, kDefault = 15;

    // Each column's kind, from every row read once: a column is texts when
    // it is a column of identifiers or one of its values is no number a
    // cell shows as the window does. False when a figure is past 127 bits.
    bool findKinds()
    {
        for (int c = 0; c < 24; ++c)
            m_text[size_t(c)] = kIdentifier[c];
        int rc;
        bool exact = true;
        while (exact && (rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
            const auto judge = [this](int c, std::string_view text) {
                int places = 0;
                if (!text.empty() && !m_text[size_t(c)] && !NumberShown(text, places))
                    m_text[size_t(c)] = true;
                return true;
            };
            exact = cells(judge, [&judge](int c, const Figure& figure) {
                char buffer[128];
                return judge(c, figure.text(buffer));
            });
        }
        sqlite3_reset(m_stmt);
        return exact && rc == SQLITE_DONE;
    }

    // Gives each cell of the current row to cell(column, text) as the window
    // shows it (empty for a blank; followed by a 0 byte), a figure worked out
    // here to figure(column, Figure) without its text; false when a figure
    // is past 127 bits or a callback answers false.
    template <class Cell, class FigureCell> bool cells(Cell&& cell, FigureCell&& figure)
    {
        const auto isNull = [this](int k) { return sqlite3_column_type(m_stmt, k) == SQLITE_NULL; };
        const auto textOf = [this](int k) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, k));
            return t ? std::string_view(t, size_t(sqlite3_column_bytes(m_stmt, k))) : std::string_view();
        };
        for (int c = 0; c < 24; ++c) {
            const int source = c < 15 ? c : c > 18 ? c - 3 : -1;
            if (kColumns[c] == Column::Text ||
                (kColumns[c] == Column::Stored && sqlite3_column_type(m_stmt, source) == SQLITE_TEXT)) {
                if (!cell(c, textOf(source)))
                    return false;
                continue;
            }
            // The factors of the column's figure: none may be Null.
            const int factor = kColumns[c] == Column::Stored   ? source
                               : kColumns[c] == Column::Price  ? kPrice
                               : kColumns[c] == Column::Amount ? kPrice
                               : c == 18                       ? kWeight
                                                               : kPack;
            const bool timesQty = kColumns[c] != Column::Stored && kColumns[c] != Column::Price;
            if (isNull(factor) || (timesQty && isNull(kQty)) ||
                (kColumns[c] == Column::PerDefault && isNull(kDefault))) {
                if (!cell(c, std::string_view()))
                    return false;
                continue;
            }
            Scaled value;
            Scaled qty;
            if (!ScaledOf(m_stmt, factor, value) || (timesQty && !ScaledOf(m_stmt, kQty, qty)))
                return false;
            Figure shown;
            switch (kColumns[c]) {
            case Column::Stored:
                shown = {value, 0, false};
                break;
            case Column::Price:
                // A price is shown as a line keeps it: in "#0.0##" where its
                // 3 places hold it, otherwise whole.
                if (!LinePriceOf(value, value))
                    return false;
                shown = value.scale <= 3 ? Figure{value, 1, false} : Figure{value, 0, false};
                break;
            case Column::Amount:
                if (!Product(qty, value, value) || !RoundedTo3(value, value))
                    return false;
                shown = {value, 1, true};
                break;
            case Column::Product:
                if (!Product(value, qty, value))
                    return false;
                shown = {value, 0, false};
                break;
            case Column::PerDefault: {
                Scaled perUnit;
                if (!Product(value, qty, value) || !ScaledOf(m_stmt, kDefault, perUnit))
                    return false;
                if (perUnit.units == 0) {
                    if (!cell(c, std::string_view()))
                        return false;
                    continue; // a blank
                }
                if (!QuotientTo3(value, perUnit, value))
                    return false;
                shown = {value, 1, true};
                break;
            }
            case Column::Text:
                break;
            }
            if (!figure(c, shown))
                return false;
        }
        return true;
    }

    lxw_format* number(int places)
    {
        lxw_format*& format = m_numbers[size_t(places)];
        if (!format) {
            format = workbook_add_format(m_book);
            format_set_font_size(format, 10);
            const std::string pattern =
                places > 0 ? "0." + std::string(size_t(places), '0') : std::string("0");
            format_set_num_format(format, pattern.c_str());
        }
        return format;
    }

    sqlite3_stmt* m_stmt = nullptr;
    lxw_workbook* m_book = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_default = nullptr;
    std::array<lxw_format*, 31> m_numbers{};
    std::array<bool, 24> m_text{}; // by column: a text column
    bool m_exact = false;          // every figure fits in 127 bits
};

// ---- the cells of a workbook, read back

// One cell: its reference, kind (n number, s text, b blank), text or value
// as stored, display format and font size.
struct SheetCell {
    QString ref;
    char kind = 'b';
    QString text;
    QString format;
    double fontSize = 0;
    bool operator==(const SheetCell&) const = default;
};

class SheetCells
{
  public:
    explicit SheetCells(const QString& book)
    {
        readStyles(unzipped(book, QStringLiteral("xl/styles.xml")));
        m_sheet.setFileName(m_dir.filePath(QStringLiteral("sheet.xml")));
        QProcess unzip;
        unzip.setStandardOutputFile(m_sheet.fileName());
        unzip.start(QStringLiteral("unzip"),
                    {QStringLiteral("-p"), book, QStringLiteral("xl/worksheets/sheet1.xml")});
        unzip.waitForFinished(-1);
        m_sheet.open(QIODevice::ReadOnly);
        m_xml.setDevice(&m_sheet);
    }

    QString dimension;

    // The next cell; false after the last.
    bool next(SheetCell& cell)
    {
        while (!m_xml.atEnd()) {
            if (m_xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (m_xml.name() == QLatin1String("dimension"))
                dimension = m_xml.attributes().value(QLatin1String("ref")).toString();
            if (m_xml.name() != QLatin1String("c"))
                continue;
            const QXmlStreamAttributes a = m_xml.attributes();
            cell.ref = a.value(QLatin1String("r")).toString();
            const int style = a.value(QLatin1String("s")).toInt();
            cell.format = m_formats.value(style);
            cell.fontSize = m_sizes.value(style);
            cell.kind = 'b';
            cell.text.clear();
            const bool inlineText = a.value(QLatin1String("t")) == QLatin1String("inlineStr");
            while (m_xml.readNext() != QXmlStreamReader::EndElement || m_xml.name() != QLatin1String("c")) {
                if (m_xml.atEnd())
                    return false;
                if (m_xml.tokenType() != QXmlStreamReader::StartElement)
                    continue;
                if (m_xml.name() == QLatin1String("v")) {
                    cell.kind = inlineText ? 's' : 'n';
                    cell.text = m_xml.readElementText();
                } else if (m_xml.name() == QLatin1String("t")) {
                    cell.kind = 's';
                    cell.text = m_xml.readElementText();
                }
            }
            return true;
        }
        return false;
    }

  private:
    QByteArray unzipped(const QString& book, const QString& part)
    {
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), book, part});
        unzip.waitForFinished(-1);
        return unzip.readAllStandardOutput();
    }
    void readStyles(const QByteArray& xml)
    {
        QDomDocument doc;
        doc.setContent(xml);
        QMap<int, QString> codes = {{0, QStringLiteral("General")}};
        const QDomNodeList fmts = doc.elementsByTagName(QStringLiteral("numFmt"));
        for (int i = 0; i < fmts.size(); ++i) {
            const QDomElement f = fmts.at(i).toElement();
            codes.insert(f.attribute(QStringLiteral("numFmtId")).toInt(),
                         f.attribute(QStringLiteral("formatCode")));
        }
        QList<double> sizes;
        const QDomNodeList fonts =
            doc.documentElement().firstChildElement(QStringLiteral("fonts")).childNodes();
        for (int i = 0; i < fonts.size(); ++i)
            sizes.append(fonts.at(i)
                             .firstChildElement(QStringLiteral("sz"))
                             .attribute(QStringLiteral("val"))
                             .toDouble());
        const QDomNodeList xfs =
            doc.documentElement().firstChildElement(QStringLiteral("cellXfs")).childNodes();
        for (int i = 0; i < xfs.size(); ++i) {
            const QDomElement xf = xfs.at(i).toElement();
            m_formats.append(codes.value(xf.attribute(QStringLiteral("numFmtId")).toInt()));
            m_sizes.append(sizes.value(xf.attribute(QStringLiteral("fontId")).toInt()));
        }
    }

    QTemporaryDir m_dir;
    QFile m_sheet;
    QXmlStreamReader m_xml;
    QStringList m_formats;
    QList<double> m_sizes;
};

// The first difference between two workbooks' cells; empty when they agree.
// cells: how many were compared.
QString FirstDifference(const QString& ours, const QString& bare, qint64& cells)
{
    SheetCells a(ours);
    SheetCells b(bare);
    SheetCell x;
    SheetCell y;
    cells = 0;
    for (;;) {
        const bool moreA = a.next(x);
        const bool moreB = b.next(y);
        if (!moreA && !moreB)
            break;
        if (moreA != moreB || !(x == y))
            return QStringLiteral("%1 %2 %3 %4 %5 / %6 %7 %8 %9 %10")
                .arg(x.ref, QString(QLatin1Char(x.kind)), x.text, x.format)
                .arg(x.fontSize)
                .arg(y.ref, QString(QLatin1Char(y.kind)), y.text, y.format)
                .arg(y.fontSize);
        ++cells;
    }
    if (a.dimension != b.dimension)
        return QStringLiteral("dimension %1 / %2").arg(a.dimension, b.dimension);
    return {};
}

// A difference stops the measure; the runner then ends with 1.
void Fail(benchmark::State& state, const std::string& why)
{
    state.SkipWithError(why.c_str());
}

void BM_ExportLineDetail(benchmark::State& state)
{
    const int months = int(state.range(0));
    dal_rpt_Report& report = Searched(months);
    BareExport bare(LineStore::MonthStart(12 - months), LineStore::MonthStart(12));
    const QString folder = Store().folder();
    const QString ours = folder + QStringLiteral("ours.xlsx");
    const QString plain = folder + QStringLiteral("bare.xlsx");
    Paired pair(1e3);
    int rows = 0;
    int readings = 0;
    bool written = true;
    for (auto _ : state) {
        QString error;
        int bareRows = 0;
        pair.RunMeasured(
            state, [&] { error = ExportAsTheWindow(report, ours, rows, readings); },
            [&] { bareRows = bare.Write(plain); });
        if (!error.isEmpty() || bareRows < 0) {
            Fail(state, "a workbook was not written");
            written = false;
            break;
        }
        if (rows != bareRows || rows != bare.rows) {
            Fail(state, "the workbooks hold different rows");
            written = false;
            break;
        }
    }
    if (written) {
        qint64 cells = 0;
        const QString difference = FirstDifference(ours, plain, cells);
        if (!difference.isEmpty())
            Fail(state, "the workbooks' cells differ: " + difference.toStdString());
        state.counters["cells_compared"] = double(cells);
    }
    pair.Report(state);
    state.counters["rows"] = rows;
    state.counters["ours_readings"] = readings;
    state.counters["columns"] = double(kHeadings.size());
    state.counters["ours_file_MB"] = double(QFileInfo(ours).size()) / (1024.0 * 1024.0);
    state.counters["bare_file_MB"] = double(QFileInfo(plain).size()) / (1024.0 * 1024.0);
    QFile::remove(ours);
    QFile::remove(plain);
}

// 3 months (225,000 lines), 5 (375,000) and 12 (900,000); 500 and 2,500
// lines in check mode.
const bool kRegistered = [] {
    benchmark::internal::Benchmark* b =
        benchmark::RegisterBenchmark("BM_ExportLineDetail", BM_ExportLineDetail);
    for (const int months : BenchSizes().months)
        b->Arg(months);
    b->Unit(benchmark::kMillisecond)->Iterations(BenchSizes().iterations)->UseManualTime();
    return true;
}();

} // namespace
