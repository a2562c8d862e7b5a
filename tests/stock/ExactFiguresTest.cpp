// A few thousand random bill lines, in the forms clerks type and the forms
// that once went wrong (exponent forms after longer values, 15-digit values,
// ten-thousandths, ties at the rounding place, negatives), give the same
// digits on every road a figure takes: the bill window's total, the bill
// list, the line detail, the goods sums, the stock report, the live balance,
// the export and the print data. The digits to expect are worked out here
// with a plain digit-string adder, multiplier and divider of our own.

#include "BillControls.h"
#include "StockFixture.h"
#include "XlsxSheet.h"

#include "BillStore.h"
#include "CMoney.h"
#include "ExcelExport.h"
#include "PrintJob.h"
#include "PrintXml.h"
#include "ReportSetup.h"
#include "RowReader.h"
#include "StockSums.h"
#include "UiDriver.h"
#include "dal_rpt_Report.h"
#include "frmBill.h"
#include "sqlHelper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace
{

// ---------------------------------------------------------------- reference

// A decimal as the reference keeps it: sign, digits (most significant first)
// and the number of them after the point.
struct Num {
    // The value is ±digits ÷ 10^places. N("-12.50") gives neg, "1250", 2: trailing zeros are kept,
    // so places follows the written form.
    bool neg = false;
    std::string digits = "0";
    int places = 0;
};

std::string Trim(std::string d)
{
    // Strips leading zeros but keeps at least one digit: "0120" becomes "120" and "000" becomes
    // "0".
    size_t i = 0;
    while (i + 1 < d.size() && d[i] == '0')
        ++i;
    return d.substr(i);
}

bool IsZero(const Num& n)
{
    // True for an all-zero string at any number of places, e.g. "000" with places 3.
    return n.digits.find_first_not_of('0') == std::string::npos;
}

// Reads only plain decimals with an optional leading minus, never exponent forms. The place count
// is the number of digits after the point.
Num N(const std::string& plain)
{
    Num n;
    std::string t = plain;
    if (!t.empty() && t[0] == '-') {
        n.neg = true;
        t.erase(0, 1);
    }
    const size_t point = t.find('.');
    if (point == std::string::npos) {
        n.digits = Trim(t);
    } else {
        n.places = int(t.size() - point - 1);
        n.digits = Trim(t.substr(0, point) + t.substr(point + 1));
    }
    // -0.00 becomes non-negative, so Text never writes "-0".
    if (IsZero(n))
        n.neg = false;
    return n;
}

Num WithPlaces(Num n, int places)
{
    // Only pads with zeros and expects places not below n.places. 1.5 padded to 3 places turns
    // "15" into "1500".
    n.digits += std::string(size_t(places - n.places), '0');
    n.places = places;
    return n;
}

// Magnitudes of the same places: -1, 0, 1.
int Compare(const std::string& a, const std::string& b)
{
    const std::string x = Trim(a);
    const std::string y = Trim(b);
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    return x < y ? -1 : (x > y ? 1 : 0);
}

std::string AddMagnitudes(const std::string& a, const std::string& b)
{
    // Adds column by column from the right, with one spare cell for the final carry. "95" + "7":
    // 5+7 = 12 gives 2, carry 1; 9+1 = 10 gives 0, carry 1; the result is "102".
    std::vector<int> sum(std::max(a.size(), b.size()) + 1, 0);
    for (size_t i = 0; i < sum.size(); ++i) {
        const int da = i < a.size() ? a[a.size() - 1 - i] - '0' : 0;
        const int db = i < b.size() ? b[b.size() - 1 - i] - '0' : 0;
        sum[i] += da + db;
        if (sum[i] >= 10 && i + 1 < sum.size()) {
            sum[i] -= 10;
            sum[i + 1] += 1;
        }
    }
    std::string out;
    for (size_t i = sum.size(); i-- > 0;)
        out += char('0' + sum[i]);
    return Trim(out);
}

// a - b for a >= b.
std::string SubtractMagnitudes(const std::string& a, const std::string& b)
{
    // Borrows from the next column up. "100" − "1" gives cells [-1,0,1], then [9,-1,1], then
    // [9,9,0], which reads "99".
    std::vector<int> d(a.size(), 0);
    for (size_t i = 0; i < a.size(); ++i)
        d[i] = (a[a.size() - 1 - i] - '0') - (i < b.size() ? b[b.size() - 1 - i] - '0' : 0);
    for (size_t i = 0; i + 1 < d.size(); ++i) {
        if (d[i] < 0) {
            d[i] += 10;
            d[i + 1] -= 1;
        }
    }
    std::string out;
    for (size_t i = d.size(); i-- > 0;)
        out += char('0' + d[i]);
    return Trim(out);
}

Num Add(Num a, Num b)
{
    // Aligns places first, then adds or subtracts magnitudes by sign. 1.5 + (−2.25) becomes 150
    // against 225; b is larger, so 225 − 150 = 75 takes b's sign and the result is −0.75.
    const int places = std::max(a.places, b.places);
    a = WithPlaces(a, places);
    b = WithPlaces(b, places);
    Num out;
    out.places = places;
    if (a.neg == b.neg) {
        out.digits = AddMagnitudes(a.digits, b.digits);
        out.neg = a.neg;
    } else if (Compare(a.digits, b.digits) >= 0) {
        out.digits = SubtractMagnitudes(a.digits, b.digits);
        out.neg = a.neg;
    } else {
        out.digits = SubtractMagnitudes(b.digits, a.digits);
        out.neg = b.neg;
    }
    if (IsZero(out))
        out.neg = false;
    return out;
}

Num Negated(Num n)
{
    // Zero stays non-negative when negated.
    n.neg = !n.neg && !IsZero(n);
    return n;
}

Num Multiply(const Num& a, const Num& b)
{
    // Long multiplication into cells that each hold the carry-free column sum; the carry pass then
    // leaves one digit per cell. Places add, so 1.5 × 0.3 is 15 × 3 = 45 at 2 places, i.e. 0.45.
    std::vector<int> p(a.digits.size() + b.digits.size(), 0);
    for (size_t i = 0; i < a.digits.size(); ++i)
        for (size_t j = 0; j < b.digits.size(); ++j)
            p[i + j] += (a.digits[a.digits.size() - 1 - i] - '0') * (b.digits[b.digits.size() - 1 - j] - '0');
    for (size_t k = 0; k + 1 < p.size(); ++k) {
        p[k + 1] += p[k] / 10;
        p[k] %= 10;
    }
    std::string d;
    for (size_t k = p.size(); k-- > 0;)
        d += char('0' + p[k]);
    Num out;
    out.digits = Trim(d);
    out.places = a.places + b.places;
    out.neg = a.neg != b.neg && !IsZero(out);
    return out;
}

// Half away from zero: only the first dropped digit decides.
Num Round(Num n, int places)
{
    if (n.places <= places)
        return WithPlaces(n, places);
    const int drop = n.places - places;
    // The drop + 1 leading zeros keep a digit at the first dropped position even for short digit
    // strings. 0.125 to 2 places: d = "00125", the dropped digit is '5', so up; "0012" + 1 gives
    // 0.13. −0.125 gives −0.13.
    std::string d = std::string(size_t(drop + 1), '0') + n.digits;
    const bool up = d[d.size() - size_t(drop)] >= '5';
    d.resize(d.size() - size_t(drop));
    Num out;
    out.digits = Trim(up ? AddMagnitudes(d, "1") : d);
    out.places = places;
    out.neg = n.neg && !IsZero(out);
    return out;
}

// a / b rounded half away from zero to places, by long division.
Num Divide(const Num& a, const Num& b, int places)
{
    // a / b = (A / 10^pa) / (B / 10^pb) = A × 10^(pb + places) / (B × 10^pa) / 10^places
    std::string top = a.digits + std::string(size_t(b.places + places), '0');
    // bottom is B × 10^pa, with leading zeros trimmed so that Compare sees its true length.
    const std::string bottom = Trim(b.digits + std::string(size_t(a.places), '0'));
    std::string q;
    std::string r = "0";
    // Brings down each digit of top into the remainder and subtracts bottom repeatedly, giving one
    // quotient digit per step.
    for (const char c : top) {
        r = Trim(r + c);
        int digit = 0;
        while (Compare(r, bottom) >= 0) {
            r = SubtractMagnitudes(r, bottom);
            ++digit;
        }
        q += char('0' + digit);
    }
    // Rounds up when twice the remainder reaches the divisor. 1 ÷ 3 to 2 places: top "100", q
    // "033", remainder 1; 2 < 3, so the result is 0.33.
    const bool up = Compare(AddMagnitudes(r, r), bottom) >= 0;
    Num out;
    out.digits = Trim(up ? AddMagnitudes(q, "1") : q);
    out.places = places;
    out.neg = a.neg != b.neg && !IsZero(out);
    return out;
}

// Rounded to maxDecimals, written with at least minDecimals; grouped by
// thousands when asked.
std::string Text(const Num& value, int minDecimals, int maxDecimals, bool grouped = false)
{
    const Num r = Round(value, maxDecimals);
    // Padding guarantees a whole part. 1234.5 with 1 and 2 places, grouped: the digits "123450"
    // split into "1234" and "50"; the fraction trims to "5", grouping gives "1,234", and the
    // result is "1,234.5".
    std::string d = std::string(size_t(maxDecimals + 1), '0') + r.digits;
    std::string whole = Trim(d.substr(0, d.size() - size_t(maxDecimals)));
    std::string fraction = d.substr(d.size() - size_t(maxDecimals));
    while (int(fraction.size()) > minDecimals && fraction.back() == '0')
        fraction.pop_back();
    if (grouped) {
        for (int i = int(whole.size()) - 3; i > 0; i -= 3)
            whole.insert(size_t(i), ",");
    }
    std::string out = (r.neg ? "-" : "") + whole;
    if (!fraction.empty())
        out += "." + fraction;
    return out;
}

std::string Plain(const Num& n)
{
    // Writes every place the value has, minus trailing zeros: "12.50" becomes "12.5" and "2.0"
    // becomes "2".
    return Text(n, 0, n.places);
}

// "#0.0##" with 0 for a zero figure, as the reports store pieces.
std::string Pieces(const Num& n)
{
    // A figure that rounds to zero at 3 places reads "0", not "0.0".
    return IsZero(Round(n, 3)) ? "0" : Text(n, 1, 3);
}

std::string Weights(const Num& n)
{
    return IsZero(Round(n, 2)) ? "0" : Text(n, 1, 2);
}

// Default units as the reports take them: pieces / pack rounded to 3
// places, or, where that reads 0 for pieces that are not 0, to the first 3
// significant digits.
Num Units(const Num& pieces, const Num& pack)
{
    // A positive q, or a zero pieces figure, keeps the 3-place result.
    const Num q = Divide(pieces, pack, 3);
    if (!IsZero(q) || IsZero(pieces))
        return q;
    // Widens the division to 16, 32, … places until a nonzero digit appears. first is the place of
    // that leading digit, and the result keeps three significant digits. 0.0001 ÷ 6 at 16 places
    // has the digits "166666666667" (12 of them), so first = 5, and dividing at 7 places gives
    // 0.0000167.
    for (int places = 16;; places *= 2) {
        const Num wide = Divide(pieces, pack, places);
        if (IsZero(wide))
            continue;
        const int first = places - int(Trim(wide.digits).size()) + 1;
        return Divide(pieces, pack, first + 2);
    }
}

// Default units as the reports write them in "#0.0##": 0 as "0", one kept
// to its significant digits (more places than 3) whole, never rounded again.
std::string Shown(const Num& n)
{
    // Only Units' widened branch returns more than 3 places, so such a value is written out in
    // full.
    if (n.places > 3)
        return Plain(n);
    return Pieces(n);
}

// a - b rounded to places, whole where that reads 0 for a difference that
// is not 0 (the stock's balances).
Num Difference(const Num& a, const Num& b, int places)
{
    const Num d = Add(a, Negated(b));
    const Num r = Round(d, places);
    // Example: 0.0004 − 0.0001 = 0.0003 rounds to 0.000, so the exact 0.0003 is returned instead.
    return IsZero(r) ? d : r;
}

// ---------------------------------------------------------------- the lines

struct LineData {
    // The figures stay as plain decimal strings, so the same text goes into the SQL inserts and
    // into N for the reference.
    int goods;
    std::string qty, price, packQty, weight;
};

struct BillData {
    // inbound selects the rk or ck tables. Only lines of audited bills count towards Sum.
    bool inbound;
    int id;
    bool audited;
    std::vector<LineData> lines;
};

// Values in the forms of the fault reports and random ones, at most 15
// significant digits, at most 6 decimals for a quantity and 3 for a price
// (what the bill window keeps).
class Forms
{
  public:
    // A fixed seed makes every run produce the same bills.
    explicit Forms(unsigned seed) : m_rng(seed) {}

    std::string qty()
    {
        static const char* special[] = {
            "100000", "1000000", "200000.25", "0.00001", "0.000001", "12.345",          "12.3456",
            "1.5",    "-2.5",    "0.3",       "1",       "0.0001",   "999999999999999", "123456789.123456"};
        // Quantities may carry up to 6 random decimals.
        return pick(special, 6);
    }
    std::string price()
    {
        static const char* special[] = {
            "0.003", "0.005", "3", "12.5", "999999999999999", "0.1", "69.072", "91.053", "0", "1.005", "1e5"};
        std::string p = pick(special, 3);
        // "1e5" is turned into its plain form, because N reads no exponents.
        return p == "1e5" ? "100000" : p;
    }
    std::string packQty()
    {
        static const char* special[] = {"1",   "6",      "12",     "0.0000001",
                                        "1.5", "0.0015", "100000", "0.333333333"};
        return pick(special, 4);
    }
    std::string weight()
    {
        static const char* special[] = {"0.5", "2.5", "0.00001", "0.0000001", "12.345", "0.005"};
        return pick(special, 3);
    }
    // Uniform in 0 … n−1; n must be positive.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }

  private:
    template <size_t Count> std::string pick(const char* (&special)[Count], int places)
    {
        // One time in three the value is one of the listed special forms.
        if (below(3) == 0)
            return special[size_t(below(int(Count)))];
        // A random value: up to 9 whole digits and up to places decimals.
        std::string whole = std::to_string(below(1000000));
        if (below(4) == 0)
            whole += std::to_string(below(1000));
        // 0 to places digits after the point.
        const int decimals = below(places + 1);
        std::string fraction;
        for (int i = 0; i < decimals; ++i)
            fraction += char('0' + below(10));
        // The round trip through N and Plain drops trailing zeros, so "12.30" becomes "12.3" and
        // "5.00" becomes "5".
        return Plain(N(fraction.empty() ? whole : whole + "." + fraction));
    }

    std::mt19937 m_rng;
};

// Goods ids run 1 … kGoods, and goods g's default unit row (id g × 10) takes kDefaultPacks[g − 1]
// as its packQty.
constexpr int kGoods = 12;
// The goods items' default units hold these pieces.
const char* const kDefaultPacks[kGoods] = {"1",  "6",   "12", "0.0015", "7",      "1",
                                           "24", "0.5", "3",  "1",      "100000", "2"};

class ExactFiguresTest : public StockTest
{
  protected:
    void SetUp() override
    {
        StockTest::SetUp();
        loginAs(1);
        // The print templates must be in place for the print checks in the test.
        ASSERT_TRUE(installPrintTemplates());
        makeData();
    }

    void makeData()
    {
        // All rows go in through one transaction, committed after the last bill.
        TransactionGuard tx;
        exec(QStringLiteral("insert into tb_dictionary(id,utype,uname) values(50,'goodsType','饮料')"));
        exec(QStringLiteral("insert into tb_customer(id,uname) values(7,'华联超市')"));
        exec(QStringLiteral("insert into tb_location(id,locationCode) values(1,'A-01')"));
        for (int g = 1; g <= kGoods; ++g) {
            exec(QStringLiteral("insert into tb_goods_head(id,goodsTypeId,goodsCode,goodsName) "
                                "values(%1,50,'G%2','货品%1')")
                     .arg(g)
                     .arg(g, 2, 10, QLatin1Char('0')));
            exec(QStringLiteral("insert into tb_goods_detail(id,headId,isDefault,unit,packQty) "
                                "values(%1,%2,1,'箱',%3)")
                     .arg(g * 10)
                     .arg(g)
                     .arg(QLatin1String(kDefaultPacks[g - 1])));
        }
        Forms forms(47);
        int lineId = 0;
        // b % 3 == 2 makes 16 of the 48 bills outbound, and b % 5 == 4 leaves 9 bills unaudited.
        // With 40 to 79 lines each, a run has 1920 to 3792 lines.
        for (int b = 0; b < 48; ++b) {
            BillData bill;
            bill.inbound = b % 3 != 2;
            bill.id = b + 1;
            bill.audited = b % 5 != 4;
            const int lines = 40 + forms.below(40);
            for (int l = 0; l < lines; ++l)
                bill.lines.push_back(
                    {1 + forms.below(kGoods), forms.qty(), forms.price(), forms.packQty(), forms.weight()});
            const QString k = bill.inbound ? QStringLiteral("rk") : QStringLiteral("ck");
            // Every bill is booked to account 2, which the reports below select with the account
            // list "2,0".
            exec(QStringLiteral("insert into tb_%1_head(id,accountId,billNo,%2,%3,ispass,createTime) "
                                "values(%4,2,'%1-%4',7,'华联超市',%5,'2024-05-02')")
                     .arg(k, bill.inbound ? QStringLiteral("supplierId") : QStringLiteral("customerId"),
                          bill.inbound ? QStringLiteral("supplierName") : QStringLiteral("customerName"))
                     .arg(bill.id)
                     .arg(bill.audited ? 1 : 0));
            int row = 0;
            // Line ids rise across bills in generation order, the same order in which the expected
            // lists are built.
            for (const LineData& l : bill.lines)
                exec(QStringLiteral(
                         "insert into tb_%1_detail(id,headId,rowNo,goodsTypeId,goodsTypeName,goodsId,"
                         "goodsCode,goodsName,unit,%2,qty,packQty,weight,locationId) values("
                         "%3,%4,%5,50,'饮料',%6,'G','n','箱',%7,%8,%9,%10,1)")
                         .arg(k, bill.inbound ? QStringLiteral("inPrice") : QStringLiteral("salePrice"))
                         .arg(++lineId)
                         .arg(bill.id)
                         .arg(++row)
                         .arg(l.goods)
                         .arg(QString::fromStdString(l.price), QString::fromStdString(l.qty),
                              QString::fromStdString(l.packQty), QString::fromStdString(l.weight)));
            m_bills.push_back(bill);
        }
        tx.commit();
    }

    // The reference figures.
    static Num BillAmount(const BillData& b)
    {
        // Each line's qty × price is rounded to 3 places and the sum to 2. For example, 0.3 ×
        // 1.005 = 0.3015 becomes 0.302.
        Num sum;
        for (const LineData& l : b.lines)
            sum = Add(sum, Round(Multiply(N(l.qty), N(l.price)), 3));
        return Round(sum, 2);
    }
    // Pieces and weight of a goods item over the audited lines of a direction.
    Num Sum(int goods, bool inbound, bool weight) const
    {
        Num sum;
        for (const BillData& b : m_bills) {
            if (b.inbound != inbound || !b.audited)
                continue;
            for (const LineData& l : b.lines)
                if (l.goods == goods)
                    sum = Add(sum, Multiply(N(l.qty), N(weight ? l.weight : l.packQty)));
        }
        return sum;
    }
    size_t lineCount() const
    {
        size_t n = 0;
        for (const BillData& b : m_bills)
            n += b.lines.size();
        return n;
    }

    std::vector<BillData> m_bills;
};

QStringList Column(const QString& sql)
{
    QStringList out;
    const RecordSetPtr rs = ExecuteSql(sql);
    // Takes the first column of every row as text.
    for (int r = 0; r < rs->RecordCount(); ++r)
        out << rs->value(r, 0).toString();
    return out;
}

std::string Joined(const QStringList& texts)
{
    // Joining into one string shows any mismatch in a single readable diff.
    return texts.join(QLatin1Char(' ')).toStdString();
}

std::string Joined(const std::vector<std::string>& texts)
{
    std::string out;
    for (const std::string& t : texts)
        out += (out.empty() ? "" : " ") + t;
    return out;
}

} // namespace

TEST_F(ExactFiguresTest, EveryRoadGivesTheReferenceDigits)
{
    // Guards against the generator producing too few lines to exercise the forms.
    ASSERT_GT(lineCount(), 2500u);

    // The bill list, both directions: each bill's amount.
    for (const bool inbound : {true, false}) {
        SCOPED_TRACE(inbound ? "inbound" : "outbound");
        const BillDirection dir = inbound ? BillDirection::In : BillDirection::Out;
        dal_rpt_Report list(BillListSetup, dir);
        ASSERT_TRUE(list.insert_temp({}).isResult);
        std::vector<std::string> expected;
        for (const BillData& b : m_bills)
            if (b.inbound == inbound)
                expected.push_back(IsZero(BillAmount(b)) ? "0" : Text(BillAmount(b), 1, 2));
        EXPECT_EQ(Joined(Column(
                      QStringLiteral("select totalAmount from %1 order by id").arg(list.setup().workTable))),
                  Joined(expected));

        // The line detail: each line's amount and its default units.
        dal_rpt_Report detail(BillDetailSetup, dir);
        ASSERT_TRUE(detail.insert_temp({}).isResult);
        std::vector<std::string> amounts;
        std::vector<std::string> defaults;
        std::vector<std::string> products;
        for (const BillData& b : m_bills) {
            if (b.inbound != inbound)
                continue;
            for (const LineData& l : b.lines) {
                // The line amount is written from the exact product; Pieces rounds it once, to 3
                // places.
                amounts.push_back(Pieces(Multiply(N(l.qty), N(l.price))));
                defaults.push_back(
                    Shown(Units(Multiply(N(l.packQty), N(l.qty)), N(kDefaultPacks[l.goods - 1]))));
                // Pieces and weight of a line are written exactly, as "pieces/weight".
                products.push_back(Plain(Multiply(N(l.packQty), N(l.qty))) + "/" +
                                   Plain(Multiply(N(l.weight), N(l.qty))));
            }
        }
        EXPECT_EQ(
            Joined(Column(
                QStringLiteral("select totalAmount from %1 order by id").arg(detail.setup().workTable))),
            Joined(amounts));
        EXPECT_EQ(
            Joined(Column(
                QStringLiteral("select totalDefaultQty from %1 order by id").arg(detail.setup().workTable))),
            Joined(defaults));
        EXPECT_EQ(Joined(Column(QStringLiteral("select totalQty || '/' || totalWeight from %1 order by id")
                                    .arg(detail.setup().workTable))),
                  Joined(products));

        // The goods sums: pieces, default units and weight of every goods item.
        dal_rpt_Report sums(GoodsSumSetup, dir);
        ReportFill fill;
        // The account list matches the accountId 2 given to every bill.
        fill.accountList = QStringLiteral("2,0");
        ASSERT_TRUE(sums.insert_temp(fill).isResult);
        // The sum column names differ by direction, so they are taken from the bill setup.
        const StockSums::SumColumns names = StockSums::SumColumns::Of(BillSetup::Of(dir));
        std::vector<std::string> pieces;
        std::vector<std::string> units;
        std::vector<std::string> weights;
        for (int g = 1; g <= kGoods; ++g) {
            pieces.push_back(Pieces(Sum(g, inbound, false)));
            units.push_back(Shown(Units(Sum(g, inbound, false), N(kDefaultPacks[g - 1]))));
            weights.push_back(Weights(Sum(g, inbound, true)));
        }
        const QString table = sums.setup().workTable;
        EXPECT_EQ(Joined(Column(QStringLiteral("select %1 from %2 order by id").arg(names.qty, table))),
                  Joined(pieces));
        EXPECT_EQ(
            Joined(Column(QStringLiteral("select %1 from %2 order by id").arg(names.defaultQty, table))),
            Joined(units));
        EXPECT_EQ(Joined(Column(QStringLiteral("select %1 from %2 order by id").arg(names.weight, table))),
                  Joined(weights));
    }

    // The stock report and the live balance of every goods item.
    dal_rpt_stock stock;
    ASSERT_TRUE(search(stock, QStringLiteral("2,0")).isResult);
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> live;
    for (int g = 1; g <= kGoods; ++g) {
        const Num in = Sum(g, true, false);
        const Num out = Sum(g, false, false);
        const Num pack = N(kDefaultPacks[g - 1]);
        const Num inUnits = Units(in, pack);
        const Num outUnits = Units(out, pack);
        const Num inWeight = Sum(g, true, true);
        const Num outWeight = Sum(g, false, true);
        // The balances from the exact sums, rounded once.
        rows.push_back({Pieces(in), Shown(inUnits), Weights(inWeight), Pieces(out), Shown(outUnits),
                        Weights(outWeight), Plain(Difference(in, out, 3)),
                        Plain(Units(Add(in, Negated(out)), pack)),
                        Plain(Difference(inWeight, outWeight, 2))});
        // The live balance must equal the report's pieces balance, i.e. column 6.
        live.push_back(rows.back()[6]);
    }
    // The columns from the 13th on must be exactly these nine totals, in this order.
    const QStringList totals = dal_rpt_stock::Columns().mid(12);
    for (int g = 1; g <= kGoods; ++g) {
        SCOPED_TRACE(g);
        QStringList shown;
        for (const QString& c : totals)
            shown << cell(g, c);
        EXPECT_EQ(Joined(shown), Joined(rows[size_t(g - 1)]));
        EXPECT_EQ(stock.GetLiveStock(QStringLiteral("2,0"), g)->toStdString(), live[size_t(g - 1)]);
    }

    // The stock report's export: a number cell holds the decimal shown, a
    // figure beyond what a spreadsheet number holds stays the text shown.
    {
        // Writes the key table that keptRows reads from the work table's "_keys" companion.
        stock.GetKeptRows(false); // the kept keys written for the rows read below
        const std::unique_ptr<RowReader> reader = OpenRowReader(
            QStringLiteral("select ") + totals.join(QLatin1Char(',')) + QStringLiteral(" from (") +
            stock.setup().keptRows(stock.setup().workTable + QStringLiteral("_keys"),
                                   QStringLiteral("CROSS JOIN")) +
            QStringLiteral(") order by id"));
        const QString path = appDir() + QStringLiteral("stock.xlsx");
        ASSERT_TRUE(
            WriteExcelWorkbook(path, ExportRowsOf(*reader), QStringLiteral("库存总账"), totals).isEmpty());
        const XlsxSheet sheet = ReadXlsxSheet(path);
        for (int g = 1; g <= kGoods; ++g) {
            for (int c = 0; c < totals.size(); ++c) {
                // Columns start at A, and goods g sits on sheet row 2 + g.
                const QString ref = QChar(u'A' + c) + QString::number(2 + g);
                const std::string& text = rows[size_t(g - 1)][size_t(c)];
                // A number cell must hold Plain of the shown text, which drops trailing zeros; a
                // text cell must hold the shown text itself.
                EXPECT_EQ(sheet.cells.value(ref).toStdString(),
                          sheet.numbers.contains(ref) ? Plain(N(text)) : text)
                    << ref.toStdString();
            }
        }
    }

    // The print data of every bill: its head amount, its lines' amounts, and
    // the print tool's 合计.
    for (const BillData& b : m_bills) {
        SCOPED_TRACE(b.id);
        BillStore store(BillSetup::Of(b.inbound ? BillDirection::In : BillDirection::Out));
        const QString templ = BillSetup::Of(b.inbound ? BillDirection::In : BillDirection::Out).printTemplate;
        KeyValue nodes;
        const QDomElement head =
            store.GetGroupHeadRowNode({m_condition(SearchKey::Id, LinkOp::Eq, b.id)}, templ);
        const QDomElement lines =
            store.GetDetailRowNode({m_condition(SearchKey::HeadId, LinkOp::Eq, b.id)}, templ);
        // Unlike the bill window total, the print data uses no thousands grouping.
        const std::string amount = Text(BillAmount(b), 1, 2);
        EXPECT_EQ(
            head.firstChildElement().firstChildElement(QStringLiteral("totalAmount")).text().toStdString(),
            amount);
        std::vector<std::string> expected;
        std::vector<std::string> printed;
        for (const LineData& l : b.lines)
            expected.push_back(Text(Multiply(N(l.qty), N(l.price)), 1, 3));
        for (QDomElement row = lines.firstChildElement(); !row.isNull(); row = row.nextSiblingElement())
            printed.push_back(row.firstChildElement(QStringLiteral("totalAmount")).text().toStdString());
        EXPECT_EQ(Joined(printed), Joined(expected));

        // The node paths are where the print template reads the head and detail records.
        nodes.AddItem(QStringLiteral("Content/DataGroupHead/DataRecord"), QVariant::fromValue(head));
        nodes.AddItem(QStringLiteral("Content/DataDetail/DataRecord"), QVariant::fromValue(lines));
        const QString file = CreatePrintXml(templ, nodes);
        {
            // The amount in words reads the exact amount, whatever its size.
            QFile data(appDir() + QStringLiteral("qvPrint/generateXml/") + file);
            ASSERT_TRUE(data.open(QIODevice::ReadOnly));
            QDomDocument doc;
            ASSERT_TRUE(doc.setContent(&data));
            const QDomNodeList words = doc.elementsByTagName(QStringLiteral("totalAmountWords"));
            QStringList printed;
            // Elements under DataCols are skipped, so only the value elements count.
            for (int i = 0; i < words.size(); ++i)
                if (words.item(i).parentNode().nodeName() != QLatin1String("DataCols"))
                    printed << words.item(i).toElement().text();
            EXPECT_EQ(printed, QStringList{GetChineseMoney(QString::fromStdString(amount))});
        }
        PrintCommand command;
        QString error;
        // The command names the template and the generated file, which LoadPrintJob reads from the
        // qvPrint folder.
        ASSERT_TRUE(ParsePrintCommand(
            QStringLiteral("ulmPrint:TypeId=1003&BillCode=%1&FileName=%2").arg(templ, file), command, error));
        PrintJob job;
        ASSERT_TRUE(LoadPrintJob(appDir() + QStringLiteral("qvPrint"), command, job, error))
            << error.toStdString();
        PrintPages pages(job);
        pages.toPlainText();
        // Finds the totalAmount column; if it is absent, col ends past the last column.
        int col = 0;
        while (col < job.detail.columns.size() &&
               job.detail.columns.at(col).name != QLatin1String("totalAmount"))
            ++col;
        // The lines of row −1 in that column, joined, must equal the bill amount.
        EXPECT_EQ(pages.cellLines(-1, col).join(QString()).toStdString(), amount);
    }

    // The bill window's total of every bill, as a clerk opens it.
    for (const BillData& b : m_bills) {
        SCOPED_TRACE(b.id);
        std::unique_ptr<frmBill> w;
        // Inbound bills open in frmImport and outbound bills in frmExport.
        if (b.inbound)
            w = std::make_unique<frmImport>();
        else
            w = std::make_unique<frmExport>();
        w->show();
        w->LoadBill(b.id);
        const Num amount = BillAmount(b);
        // The window writes the sign before ￥ and groups thousands. −1234.5 shows as "-￥1,234.5".
        EXPECT_EQ(bill::txt_BillAmount(w.get())->text().toStdString(),
                  (amount.neg ? "-￥" : "￥") + Text(amount.neg ? Negated(amount) : amount, 1, 2, true));
    }
}
