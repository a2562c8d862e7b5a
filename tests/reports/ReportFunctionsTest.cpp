#include "TestEnv.h"

#include "DbError.h"
#include "PerGoodsSums.h"
#include "PlainOracle.h"
#include "ReportFunctions.h"
#include "ReportSetup.h"
#include "RowReader.h"
#include "StockSums.h"
#include "sqlHelper.h"

#include <limits>
#include <string>
#include <vector>

using ReportFunctionsTest = DbTest;

// The formatters write the report forms; a registration SQLite refuses (here:
// replacing a function while a statement of the connection is running) is
// reported, not passed over.
TEST_F(ReportFunctionsTest, FormsAndARefusedRegistration)
{
    RegisterReportFunctions();
    const struct {
        const char* sql;
        const char* text;
    } cases[] = {
        {"select rpt_num(12, '#0.0##')", "12.0"},
        {"select rpt_num(1.23456, '#0.0##')", "1.235"},
        {"select rpt_num(0.0001, '#0.0##', '0')", "0.0001"},
        {"select rpt_num(0.0001, '#0.0##')", "0.0001"},
        {"select rpt_num(0, '#0.0##', '0')", "0"},
        {"select rpt_num(0.0, '#0.0##')", "0.0"},
        {"select rpt_diff('0.00001', '0', 3)", "0.00001"},
        {"select rpt_diff('0.1', '0.10001', 3)", "-0.00001"},
        {"select rpt_num(2.255, '#0.0#', '0')", "2.26"},
        {"select rpt_diff('12.5', '2.25', 3)", "10.25"},
        {"select rpt_diff('1', '1.0', 3)", "0"},
        {"select rpt_diff(0.3, 0.1, 2)", "0.2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scalar(QString::fromUtf8(c.sql)).toString(), QString::fromUtf8(c.text)) << c.sql;
    EXPECT_TRUE(scalar(QStringLiteral("select rpt_num(NULL, '#0.0##', '0') is null")).toBool());

    std::unique_ptr<RowReader> running =
        OpenRowReader(QStringLiteral("select rpt_num(id, '#0.0#') from tb_dictionary"));
    ASSERT_TRUE(running->next());
    EXPECT_THROW(RegisterReportFunctions(), DbError);
    running.reset();
    EXPECT_NO_THROW(RegisterReportFunctions());
}

namespace
{

std::string Zeros(int n)
{
    return std::string(size_t(n), '0');
}

// The rows a sum reads, as SQL literals; nullptr stands for Null.
struct Row {
    const char* x;
    const char* y = "1";
};

class DecimalFunctionsTest : public DbTest
{
  protected:
    void SetUp() override
    {
        DbTest::SetUp();
        RegisterReportFunctions();
    }
    // The rows in a table of REAL columns (as bill lines keep them), then the
    // select over it; Null as the text "<null>".
    std::string over(const std::vector<Row>& rows, const QString& select)
    {
        exec(QStringLiteral("DROP TABLE IF EXISTS temp.t"));
        exec(QStringLiteral("CREATE TEMP TABLE t (k INTEGER PRIMARY KEY, x REAL, y REAL)"));
        for (const Row& r : rows)
            exec(QStringLiteral("INSERT INTO t (x, y) VALUES (%1, %2)")
                     .arg(r.x ? QLatin1String(r.x) : QLatin1String("NULL"),
                          r.y ? QLatin1String(r.y) : QLatin1String("NULL")));
        const QVariant v = scalar(QStringLiteral("SELECT ") + select + QStringLiteral(" FROM t"));
        return v.isNull() ? std::string("<null>") : v.toString().toStdString();
    }
};

} // namespace

// dec_sum reads every stored REAL by its own shortest digits, whatever came
// before it, and sums exactly: values whose shortest form has an exponent
// after longer ones, 15 × 15 digits, 200 places, negatives, ties, Nulls, the
// largest and smallest doubles.
TEST_F(DecimalFunctionsTest, SumsOfStoredValues)
{
    const struct {
        std::vector<Row> rows;
        const char* select;
        std::string sum;
    } cases[] = {
        {{{"12.345"}, {"100000"}}, "dec_sum(x)", "100012.345"},
        {{{"1234567.5"}, {"1000000.0"}}, "dec_sum(x)", "2234567.5"},
        {{{"123456.789"}, {"200000.25"}}, "dec_sum(x)", "323457.039"},
        {{{"12.3456"}, {"0.00001"}}, "dec_sum(x)", "12.34561"},
        {{{"0.1234567"}, {"1e-7"}}, "dec_sum(x)", "0.1234568"},
        {{{"12.34567891"}, {"1000000"}, {"1e-05"}}, "dec_sum(x)", "1000012.34568891"},
        {{{"0.1"}, {"0.2"}}, "dec_sum(x)", "0.3"},
        {{{"9e50"}, {"9e50"}}, "dec_sum(x)", "18" + Zeros(50)},
        {{{"1e308"}, {"1e308"}}, "dec_sum(x)", "2" + Zeros(308)},
        {{{"1e308"}, {"-1e308"}, {"5e-324"}}, "dec_sum(x)", "0." + Zeros(323) + "5"},
        {{{"1e-201"}, {"12.345"}}, "dec_sum(x)", "12.345" + Zeros(197) + "1"},
        {{{"-2.5", "0.3"}, {"1", "0.005"}}, "dec_sum(x, y)", "-0.745"},
        {{{"999999999999999", "999999999999999"}, {"0.123456789012", "1"}},
         "dec_sum(x, y)",
         "999999999999998000000000000001.123456789012"},
        {{{"999999999999999", "999999999999999"}, {"0.123456789012", "1"}},
         "dec_sum(x, y, 3)",
         "999999999999998000000000000001.123"},
        // Each product is rounded half away from zero first, then summed.
        {{{"1.5", "0.003"}}, "dec_sum(x, y, 3)", "0.005"},
        {{{"-1.5", "0.003"}}, "dec_sum(x, y, 3)", "-0.005"},
        {{{"1.5", "0.0015"}, {"1.5", "0.0015"}}, "dec_sum(x, y, 3)", "0.004"},
        {{{"1.5", "0.0015"}, {"1.5", "0.0015"}}, "dec_sum(x, y)", "0.0045"},
        {{{"0.000000005", "100000000"}}, "dec_sum(x, y, 2)", "0.5"},
        {{{"0.0025", "1"}}, "dec_sum(x, y, 3)", "0.003"},
        // A row with a Null value adds nothing; no row that adds gives Null.
        {{{"2", nullptr}, {"3", "4"}}, "dec_sum(x, y)", "12"},
        {{{"2", nullptr}, {nullptr, "4"}}, "dec_sum(x, y)", "<null>"},
        {{{nullptr}}, "dec_sum(x)", "<null>"},
        {{}, "dec_sum(x)", "<null>"},
        {{{"2", nullptr}}, "dec_sum(x, y, 3)", "<null>"},
        // The bill rule: each line rounded once to 3 places, the sum to 2; a
        // line without a value adds nothing, a bill without lines is 0.0.
        {{{"1", "1.0045"}, {"0.3", "3"}}, "bill_amount(x, y)", "1.91"},
        {{{"2", nullptr}, {"3", "4"}, {nullptr, "5"}}, "bill_amount(x, y)", "12.0"},
        {{{"2", nullptr}}, "bill_amount(x, y)", "0.0"},
        {{{"2", nullptr}}, "line_amount(x, y)", "<null>"},
        // An infinity is no value either.
        {{{"9e999"}, {"1.5"}, {"-9e999"}}, "dec_sum(x)", "1.5"},
        {{{"0.5"}}, "typeof(dec_sum(x))", "text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.select);
        EXPECT_EQ(over(c.rows, QString::fromLatin1(c.select)), c.sum) << c.rows.size();
    }
}

TEST_F(DecimalFunctionsTest, ProductsAndQuotients)
{
    const std::string tiny = "'0." + Zeros(200) + "1'";
    const struct {
        std::string sql;
        std::string result;
    } cases[] = {
        {"dec_mul(999999999999999.0, 999999999999999.0)", "999999999999998000000000000001"},
        {"dec_mul(999999999999999, 999999999999999)", "999999999999998000000000000001"},
        {"dec_mul(0.000000005, 100000000.0)", "0.5"},
        {"dec_mul(1e-05, 100000.0)", "1"},
        {"dec_mul(-2.5, 0.3)", "-0.75"},
        {"dec_mul(1e308, 1e308)", "1" + Zeros(616)},
        {"dec_mul(" + tiny + ", 10)", "0." + Zeros(199) + "1"},
        {"dec_mul(9007199254740993, 1)", "9007199254740993"},
        {"dec_mul(NULL, 2)", "<null>"},
        {"dec_mul(2, NULL)", "<null>"},
        {"dec_mul(9e999, 2)", "<null>"},
        {"rpt_num(dec_mul(0.000000005, 100000000.0), '#0.00')", "0.50"},
        {"rpt_num('100012.345', '#0.0##')", "100012.345"},
        {"rpt_num('12.34561', '#0.0##')", "12.346"},
        {"rpt_num(" + tiny + ", '#0.0##', '0')", "0." + Zeros(200) + "1"},
        {"rpt_num('999999999999998000000000000001.123456', '#0.0#')", "999999999999998000000000000001.12"},
        {"rpt_num(1e308, '#0.0#')", "1" + Zeros(308) + ".0"},
        {"rpt_num(9e999, '#0.0#', '0')", "0"},
        {"rpt_num(-0.0004, '#0.0##')", "-0.0004"},
        {"rpt_diff('100012.345', '0.00001', 3)", "100012.345"},
        {"rpt_diff('999999999999998000000000000001.5', '0.25', 3)", "999999999999998000000000000001.25"},
        {"rpt_diff(0.1, 0.3, 3)", "-0.2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        const QVariant v = scalar(QStringLiteral("SELECT ") + QString::fromStdString(c.sql));
        EXPECT_EQ(v.isNull() ? std::string("<null>") : v.toString().toStdString(), c.result);
    }
}

// The order keys order as the exact numbers, whatever their size, places,
// sign or form: figures a REAL holds alike (past 15 or so digits) keep their
// order, a text is read by the number it starts with, Null comes first and a
// text that holds no number after every number.
TEST_F(DecimalFunctionsTest, OrderKeysOrderAsTheExactNumbers)
{
    // Ascending; each value a stored literal of any form.
    const std::vector<std::string> ascending = {
        "-1e300",
        "'-100000000000000.002'",
        "'-100000000000000.001'",
        "-100000000000000",
        "-12.5",
        "'-12.49999999999999999'",
        "-1",
        "'-0.5kg'",
        "-0.0000001",
        "0",
        "0.0000001",
        "0.5",
        "1",
        "'1.00000000000000000001'",
        "12",
        "'12.000000000000000001'",
        "99.99",
        "100",
        "'1000000000000000.01'",
        "'1000000000000000.02'",
        "9007199254740993",
        "'9007199254740993.5'",
        "1e300",
        "'1" + std::string(400, '0') + "'",
        // A figure that holds no number: after every number, by its text.
        "'abc'",
        "'nan'",
    };
    // What a REAL reads alike for some of them, to show the keys part them.
    EXPECT_EQ(scalar(QStringLiteral("SELECT CAST('1000000000000000.01' AS REAL) = "
                                    "CAST('1000000000000000.02' AS REAL)"))
                  .toInt(),
              1);
    exec(QStringLiteral("CREATE TEMP TABLE v (k INTEGER PRIMARY KEY, x)"));
    // Inserted in the reverse order, so that the order is the keys' own.
    const int n = int(ascending.size());
    for (int i = n - 1; i >= 0; --i)
        exec(QStringLiteral("INSERT INTO v (k, x) VALUES (%1, %2)")
                 .arg(i)
                 .arg(QString::fromStdString(ascending[size_t(i)])));
    exec(QStringLiteral("INSERT INTO v (k, x) VALUES (-1, NULL)"));
    const RecordSetPtr keys = ExecuteSql(QStringLiteral("SELECT k FROM v ORDER BY rpt_num_key(x), k"));
    std::vector<int> order;
    for (int r = 0; r < keys->RecordCount(); ++r)
        order.push_back(keys->value(r, 0).toInt());
    std::vector<int> expected = {-1};
    for (int i = 0; i < n; ++i)
        expected.push_back(i);
    // "-0.5kg" and -0.5 read as the same numbers.
    EXPECT_EQ(order, expected);
    EXPECT_EQ(scalar(QStringLiteral("SELECT rpt_num_key('abc') > rpt_num_key(1e300) AND rpt_num_key('-0') = "
                                    "rpt_num_key(0) AND rpt_num_key('12.50') = rpt_num_key(12.5) AND "
                                    "rpt_num_key('1e2') = rpt_num_key(100)"))
                  .toInt(),
              1);

    // The line amount's key orders as the amount line_amount shows, ties
    // being the same amount.
    const std::vector<Row> lines = {
        {"10000000", "'10000000.0000001'"}, // 100000000000000.001
        {"10000000", "10000000"},           // 100000000000000.0
        {"10000000", "'10000000.0000002'"}, // 100000000000000.002
        {"-10000000", "'10000000.0000001'"},
        {"1", "1.0045"},
        {"1", "1.0044"},
        {"0.3", "3"},
        {"2", nullptr},
        {"1e200", "1e200"},
        {"12345678901234567", "1"},
        {"12345678901234568", "1"},
        {"0.0004", "1"},
        {"-0.0005", "1"},
        {"1", "'2.5kg'"},
    };
    exec(QStringLiteral("DROP TABLE IF EXISTS temp.t"));
    exec(QStringLiteral("CREATE TEMP TABLE t (k INTEGER PRIMARY KEY, x REAL, y REAL)"));
    for (const Row& r : lines)
        exec(QStringLiteral("INSERT INTO t (x, y) VALUES (%1, %2)")
                 .arg(QLatin1String(r.x), r.y ? QLatin1String(r.y) : QLatin1String("NULL")));
    const RecordSetPtr byKey = ExecuteSql(QStringLiteral("SELECT k FROM t ORDER BY rpt_amount_key(x, y), k"));
    const RecordSetPtr byAmount =
        ExecuteSql(QStringLiteral("SELECT k FROM t ORDER BY rpt_num_key(line_amount(x, y)), k"));
    std::vector<int> a, b;
    for (int r = 0; r < byKey->RecordCount(); ++r) {
        a.push_back(byKey->value(r, 0).toInt());
        b.push_back(byAmount->value(r, 0).toInt());
    }
    EXPECT_EQ(a, b);
    // Null; -100000000000000.001, -0.001, 0 (0.0004), 0.9, 1.004, 1.005,
    // 2.5; 100000000000000.0, .001, .002; the two lines that store the
    // same double; 10^400.
    EXPECT_EQ(a, (std::vector<int>{8, 4, 13, 12, 7, 6, 5, 14, 2, 1, 3, 10, 11, 9}));
    // Its two keys (an integer, then mostly Null) order alike, both ways.
    for (const QString& dir : {QStringLiteral(" ASC"), QStringLiteral(" DESC")}) {
        const auto order = [&](const QString& keys) {
            const RecordSetPtr rows = ExecuteSql(QStringLiteral("SELECT k FROM t ORDER BY ") + keys.arg(dir) +
                                                 QStringLiteral(", k") + dir);
            std::vector<int> ks;
            for (int r = 0; r < rows->RecordCount(); ++r)
                ks.push_back(rows->value(r, 0).toInt());
            return ks;
        };
        EXPECT_EQ(order(QStringLiteral("rpt_amount_key(x, y, 3)%1, rpt_amount_rest(x, y, 3)%1")),
                  order(QStringLiteral("rpt_amount_key(x, y)%1")))
            << dir.toStdString();
    }
    EXPECT_EQ(over(lines, QStringLiteral("COUNT(DISTINCT rpt_amount_key(x, y))")), "12");
    EXPECT_EQ(scalar(QStringLiteral("SELECT rpt_amount_key(2, NULL) IS NULL")).toInt(), 1);
}

// The order in two keys (an integer, then mostly Null) is the order of the
// text key, both ways: figures of up to 3 places and of more, at and past
// the 64-bit bounds of the integer key, spellings that read alike (ties by
// the row), blanks, Null and figures that hold no number.
TEST_F(DecimalFunctionsTest, SplitNumberKeysOrderAsTheTextKey)
{
    const char* const values[] = {
        "NULL",
        "''",
        "'abc'",
        "'nan'",
        "0",
        "'-0'",
        "0.0004",
        "'0.0005'",
        "0.001",
        "-0.001",
        "-0.0015",
        "1",
        "'1.000'",
        "'1.00000000000000000001'",
        "'0.99999999999999999999'",
        "-1",
        "'-1.00000000000000000001'",
        "'-0.99999999999999999999'",
        "12.5",
        "'12.50'",
        "'12.5kg'",
        "1e2",
        "9007199254740993",
        "'9223372036854775.807'",
        "'9223372036854775.8075'",
        "'9223372036854775.808'",
        "'9223372036854775.809'",
        "'-9223372036854775.807'",
        "'-9223372036854775.808'",
        "'-9223372036854775.8085'",
        "'-9223372036854775.809'",
        "1e300",
        "-1e300",
        "'-1e300'",
        "'10000000000000000000000000000000000000000001'",
        "'-10000000000000000000000000000000000000000001.5'",
        "1e-300",
        "-1e-300",
    };
    exec(QStringLiteral("CREATE TEMP TABLE s (k INTEGER PRIMARY KEY, x)"));
    int k = 0;
    for (const char* const v : values) {
        exec(QStringLiteral("INSERT INTO s (k, x) VALUES (%1, %2)").arg(k).arg(QLatin1String(v)));
        exec(QStringLiteral("INSERT INTO s (k, x) VALUES (%1, %2)").arg(1000 - k).arg(QLatin1String(v)));
        ++k;
    }
    const auto order = [](const QString& keys, const QString& dir) {
        const RecordSetPtr rows = ExecuteSql(QStringLiteral("SELECT k FROM s ORDER BY ") + keys + dir +
                                             QStringLiteral(", k") + dir);
        QStringList ks;
        for (int r = 0; r < rows->RecordCount(); ++r)
            ks << rows->value(r, 0).toString();
        return ks;
    };
    for (const QString& dir : {QStringLiteral(" ASC"), QStringLiteral(" DESC")}) {
        SCOPED_TRACE(dir.toStdString());
        EXPECT_EQ(
            order(QStringLiteral("rpt_num_key(x, 3)") + dir + QStringLiteral(", rpt_num_rest(x, 3)"), dir),
            order(QStringLiteral("rpt_num_key(x)"), dir));
    }
    // Figures of up to 3 places are ordered by the integer alone.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM s WHERE rpt_num_rest(x, 3) IS NOT NULL AND x IN "
                                    "(0, 1, -1, 12.5, '12.50', 100, 0.001, -0.001, '9223372036854775.807')"))
                  .toInt(),
              0);
}

// The sums per goods id in one pass give what a GROUP BY of dec_sum gives,
// for every goods id: values of every form (15 to 17 digits, texts, exponent
// forms, values past a double's exact integers), Nulls adding nothing, a
// goods id none of whose rows adds, and rows without a goods id left out.
TEST_F(DecimalFunctionsTest, GoodsSumsInOnePassEqualAGroupBy)
{
    exec(QStringLiteral(
        "CREATE TEMP TABLE l (id INTEGER PRIMARY KEY, goodsId INTEGER, qty REAL, packQty REAL, "
        "weight REAL)"));
    const char* const rows[] = {
        "3, 2, 6, 0.5",
        "1, 0.1, 3, 0.2",
        "3, 1.0000000000000002, 1, 1e-10",
        "2, NULL, 6, 1",
        "2, 5, NULL, NULL",
        "NULL, 100, 1, 1",
        "1, '12.5kg', 2, '0.25'",
        "4, 999999999999999, 999999999999999, 1e300",
        "4, -999999999999999, 999999999999999, -1e300",
        "1, 1e-7, 0.30000000000000004, 3",
        "5, 9e999, 1, 1",
    };
    for (const char* r : rows)
        exec(QStringLiteral("INSERT INTO l (goodsId, qty, packQty, weight) VALUES (%1)")
                 .arg(QLatin1String(r)));
    // Each sum collected in one pass, read back through rpt_kept_sum beside
    // the GROUP BY's: goods 2 has rows, none of which adds.
    for (const char* factor : {"packQty", "weight"}) {
        PerGoodsSums sums;
        sums.Collect(QStringLiteral("SELECT rpt_collect(goodsId, qty, %1) FROM l").arg(QLatin1String(factor)),
                     {});
        const PerGoodsSums::Reading reading(sums);
        const QString onePass =
            QStringLiteral("SELECT group_concat(g || '|' || COALESCE(rpt_kept_sum(g), '-'), "
                           "';') FROM (SELECT DISTINCT goodsId AS g FROM l WHERE goodsId IS "
                           "NOT NULL ORDER BY g)");
        const QString groupBy =
            QStringLiteral(
                "SELECT group_concat(g || '|' || COALESCE(s, '-'), ';') FROM (SELECT goodsId AS g, "
                "dec_sum(qty, %1) AS s FROM l WHERE goodsId IS NOT NULL GROUP BY goodsId ORDER BY "
                "goodsId)")
                .arg(QLatin1String(factor));
        EXPECT_EQ(scalar(onePass).toString(), scalar(groupBy).toString()) << factor;
        EXPECT_EQ(scalar(onePass).toString().section(QLatin1Char(';'), 1, 1), QStringLiteral("2|-"))
            << factor;
        EXPECT_FALSE(sums.Sum(99).has_value());
    }
    // Both sums side by side in one pass (the stock's), each the same as
    // alone; a sum past the width refuses to run.
    PerGoodsSums both(2);
    both.Collect(QStringLiteral("SELECT rpt_collect(goodsId, qty, packQty, 0), rpt_collect(goodsId, qty, "
                                "weight, 1) FROM l"),
                 {});
    for (const int n : {0, 1}) {
        PerGoodsSums alone;
        alone.Collect(QStringLiteral("SELECT rpt_collect(goodsId, qty, %1) FROM l")
                          .arg(QLatin1String(n == 0 ? "packQty" : "weight")),
                      {});
        for (qint64 g = 1; g <= 6; ++g) {
            const std::optional<Decimal> got = both.Sum(g, n), want = alone.Sum(g);
            EXPECT_EQ(got.has_value(), want.has_value()) << g << " " << n;
            if (got && want) {
                EXPECT_EQ(got->toStdString(), want->toStdString()) << g << " " << n;
            }
        }
    }
    EXPECT_THROW(both.Collect(QStringLiteral("SELECT rpt_collect(goodsId, qty, weight, 2) FROM l"), {}),
                 DbError);
    // Outside a collection the aggregate refuses to run.
    EXPECT_THROW(ExecuteSql(QStringLiteral("SELECT rpt_collect(goodsId, qty, packQty) FROM l")), DbError);
}

// Sums made room for by an id range find every id, inside it by place and
// outside it (either side, the ends of the 64-bit range) by look-up, and
// give the GROUP BY's sums whatever the range: none, a count alone, a range
// too wide for places, one that holds some of the ids or all of them.
TEST_F(DecimalFunctionsTest, GoodsSumsMadeRoomForByARangeFindEveryId)
{
    exec(QStringLiteral(
        "CREATE TEMP TABLE r (id INTEGER PRIMARY KEY, goodsId INTEGER, qty REAL, packQty REAL)"));
    const char* const rows[] = {
        "-9223372036854775808, 1, 2",
        "-1, 0.5, 3",
        "0, 7, 1",
        "3, 1.25, 4",
        "4, 2, 0.5",
        "3, 0.1, 0.2",
        "7, 1e-7, 3",
        "4, NULL, 1",
        "9223372036854775807, 3, 3",
    };
    for (const char* row : rows)
        exec(QStringLiteral("INSERT INTO r (goodsId, qty, packQty) VALUES (%1)").arg(QLatin1String(row)));
    const QString groupBy =
        scalar(QStringLiteral("SELECT group_concat(g || '|' || COALESCE(s, '-'), ';') FROM "
                              "(SELECT goodsId AS g, dec_sum(qty, packQty) AS s FROM r "
                              "GROUP BY goodsId ORDER BY goodsId)"))
            .toString();
    enum class Made { None, Count, Range };
    struct Room {
        const char* name;
        Made made;
        qint64 low, high;
    };
    const Room rooms[] = {
        {"none", Made::None, 0, 0},
        {"count", Made::Count, 0, 0},
        {"too wide", Made::Range, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()},
        {"some ids", Made::Range, 3, 4},
        {"below none", Made::Range, 1, 7},
        {"all but the ends", Made::Range, -1, 7},
        {"upside down", Made::Range, 7, 3},
    };
    for (const Room& room : rooms) {
        PerGoodsSums sums;
        if (room.made == Made::Range)
            sums.Reserve(4, room.low, room.high);
        else if (room.made == Made::Count)
            sums.Reserve(4);
        sums.Collect(QStringLiteral("SELECT rpt_collect(goodsId, qty, packQty) FROM r"), {});
        const PerGoodsSums::Reading reading(sums);
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT group_concat(g || '|' || COALESCE(rpt_kept_sum(g), '-'), ';') "
                                  "FROM (SELECT DISTINCT goodsId AS g FROM r ORDER BY g)"))
                .toString(),
            groupBy)
            << room.name;
        EXPECT_FALSE(sums.Sum(5).has_value()) << room.name;
        EXPECT_FALSE(sums.Sum(-2).has_value()) << room.name;
    }
}

// A report's like and not like compare the typed text as it stands: "%" and
// "_" find only themselves; the other operators are those of every search.
TEST_F(ReportFunctionsTest, LikeAndNotLikeMatchTheTextAsTyped)
{
    exec(QStringLiteral("CREATE TEMP TABLE r (id INTEGER PRIMARY KEY, txt TEXT)"));
    exec(QStringLiteral("INSERT INTO r VALUES (1, '50%'), (2, '500'), (3, 'a_b'), (4, 'axb')"));
    const SearchFields fields{{SearchKey::Id, QStringLiteral("id")},
                              {SearchKey::Name, QStringLiteral("txt")}};
    const struct {
        m_condition condition;
        const char* ids;
    } cases[] = {
        {{SearchKey::Name, LinkOp::Like, QStringLiteral("0%")}, "1"},
        {{SearchKey::Name, LinkOp::NotLike, QStringLiteral("0%")}, "2,3,4"},
        {{SearchKey::Name, LinkOp::Like, QStringLiteral("_")}, "3"},
        {{SearchKey::Name, LinkOp::NotLike, QStringLiteral("_")}, "1,2,4"},
        {{SearchKey::Id, LinkOp::Ge, 3}, "3,4"},
        {{SearchKey::Id, LinkOp::NotIn, NList(QStringLiteral("1,4"))}, "2,3"},
    };
    for (const auto& c : cases) {
        const ConditionSql where = ReportConditionSql({c.condition}, fields, QStringLiteral("@r"));
        const QString sql = QStringLiteral("SELECT group_concat(id) FROM (SELECT id FROM r WHERE 1=1") +
                            where.sql + QStringLiteral(" ORDER BY id)");
        const RecordSetPtr rs = ExecuteSql(sql, where.params);
        EXPECT_EQ(rs->value(0, 0).toString(), QString::fromUtf8(c.ids)) << sql.toStdString();
    }
}

// Default units are rounded once from the exact quotient: a quotient in
// [0.0004995, 0.0005) reads "0.0005" by the small-figure rule, never "0.001"
// (its first 3 significant digits rounded again to 3 places); just around
// it, 3 places or 3 significant digits as the exact value asks. The forms
// "#0.0##" keep at least one decimal for a figure of at most 3 places.
TEST_F(DecimalFunctionsTest, DefaultUnitsAreRoundedOnceFromTheExactQuotient)
{
    const struct {
        unsigned long long pieces, pack;
    } cases[] = {
        {1, 2001},
        {1, 2002},
        {1, 2000},
        {1, 2003},
        {4995, 10000000},
        {4999, 10000000},
        {49999, 100000000},
        {5, 10000},
        {4994, 10000000},
        {1, 2005},
        {1, 2010},
        {1, 3},
        {2, 3},
        {7, 1},
        {1, 8},
        {999, 1000000},
        {9995, 10000000},
        {5, 1000000},
        {1, 1999},
        {12345, 1000},
    };
    for (const auto& c : cases) {
        const std::string exact = QuotientOracle(c.pieces, c.pack);
        // "#0.0##" writes a figure of at most 3 places with at least one decimal.
        std::string shown = exact;
        const size_t point = shown.find('.');
        if (point == std::string::npos)
            shown += ".0";
        SCOPED_TRACE(std::to_string(c.pieces) + " / " + std::to_string(c.pack) + " = " + exact);
        const std::string sql =
            "rpt_div(" + std::to_string(c.pieces) + ", " + std::to_string(c.pack) + ", '#0.0##', '0')";
        EXPECT_EQ(over({{"1"}}, QString::fromStdString(sql)), shown);
        // The goods sums' and the stock report's default units, the line
        // detail's too, are written by the one rule.
        EXPECT_EQ(
            over({{"1"}}, StockSums::DefaultUnitsText(StockSums::DefaultUnitRule::ZeroForEmptyUnit,
                                                      QString::number(c.pieces), QString::number(c.pack))),
            shown);
        // The same quotient of pieces less none is the stock's balance.
        EXPECT_EQ(over({{"1"}}, StockSums::BalanceText(QString::number(c.pieces), QStringLiteral("0"), 3,
                                                       QString::number(c.pack))),
                  exact);
    }
    EXPECT_EQ(over({{"1"}}, QStringLiteral("rpt_div(0, 12, '#0.0##', '0')")), "0");
    EXPECT_EQ(over({{"1"}}, QStringLiteral("rpt_div(1, 0, '#0.0##', '0')")), "<null>");
    EXPECT_EQ(over({{"1"}}, QStringLiteral("rpt_div(NULL, 2, '#0.0##', '0')")), "<null>");
    EXPECT_EQ(over({{"1"}}, QStringLiteral("rpt_div(-1, 2001, '#0.0##', '0')")), "-0.0005");
}

// A balance is worked out from the exact sums and written once: sums whose
// rounded forms are equal leave a balance that is not 0 and never reads 0;
// a price shows whole where its form would round it.
TEST_F(DecimalFunctionsTest, BalancesFromExactSumsAndPricesWhole)
{
    const struct {
        const char* sql;
        const char* result;
    } cases[] = {
        {"rpt_diff('2.0004', '2.0003', 3)", "0.0001"},
        {"rpt_diff('2.0006', '1.0004', 3)", "1"},
        {"rpt_diff('2.0004', '2.0004', 3)", "0"},
        {"rpt_diff('5.004', '5.001', 2)", "0.003"},
        {"rpt_diff('5.014', '5.001', 2)", "0.01"},
        {"rpt_diff(NULL, '0.0003', 3)", "-0.0003"},
        {"rpt_diff('2.0004', '2.0003', 3, 1)", "0.0001"},
        {"rpt_diff('2.0004', '2.0003', 3, 12)", "0.00000833"},
        {"rpt_diff('24.0006', '12', 3, 12)", "1"},
        {"rpt_diff('1', '0', 3, 0)", "0"},
        {"rpt_price(2200.3333, '#0.0##')", "2200.3333"},
        {"rpt_price(68.0625, '#0.0##')", "68.0625"},
        {"rpt_price(12, '#0.0##')", "12.0"},
        {"rpt_price(1.5, '#0.0##')", "1.5"},
        {"rpt_price(0.00001, '#0.0##')", "0.00001"},
        {"rpt_price(NULL, '#0.0##')", "<null>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(over({{"1"}}, QString::fromUtf8(c.sql)), c.result) << c.sql;
}
