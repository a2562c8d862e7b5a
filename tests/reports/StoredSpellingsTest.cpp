// Figures another tool stored, in every spelling, read one way by the
// windows, by the SQL functions of the reports and the stock, and by the sorts
// of both.
#include "TestEnv.h"

#include "FlexGrid.h"
#include "NumberSql.h"
#include "Numbers.h"
#include "ReportFunctions.h"
#include "RowReader.h"
#include "sqlHelper.h"

#include <string>
#include <vector>

namespace
{

std::string Zeros(int n)
{
    return std::string(size_t(n), '0');
}

// A value as an SQL literal written into a REAL column (as bill lines and
// goods limits keep their figures), and what it reads as: the plain form of
// its number, "blank" or "unreadable".
struct Spelling {
    const char* sql;
    std::string reads;
};

const std::vector<Spelling>& Spellings()
{
    static const std::vector<Spelling> all{
        {"12", "12"},
        {"-3", "-3"},
        {"12.5", "12.5"},
        {"1e-05", "0.00001"},
        {"0.0000001", "0.0000001"},
        {"1e+15", "1000000000000000"},
        {"123456789012345", "123456789012345"},
        {"0.1 + 0.2", "0.30000000000000004"},
        // A REAL column keeps an integer as the nearest REAL.
        {"9007199254740993", "9007199254740992"},
        {"1e308", "1" + Zeros(308)},
        {"-1e308", "-1" + Zeros(308)},
        // A REAL column keeps a text that spells a real as that REAL: 1e-400
        // is 0 already in the file.
        {"1e-400", "0"},
        {"'1e-400'", "0"},
        {"'13.75kg'", "13.75"},
        {"'１２．５'", "12.5"},
        {"'－３ 箱'", "-3"},
        {"'1e-400kg'", "0." + Zeros(399) + "1"},
        {"'2e308 吨'", "2" + Zeros(308)},
        {"''", "blank"},
        {"'   '", "blank"},
        {"NULL", "blank"},
        {"'nan'", "unreadable"},
        {"'inf'", "unreadable"},
        {"'-inf'", "unreadable"},
        {"'abc'", "unreadable"},
        {"9e999", "unreadable"}, // an infinity
        {"-9e999", "unreadable"},
    };
    return all;
}

std::string ReadingText(const StoredReading& r)
{
    switch (r.kind) {
    case StoredReading::Blank:
        return "blank";
    case StoredReading::Unreadable:
        return "unreadable";
    case StoredReading::Number:
        break;
    }
    return r.value.toStdString();
}

class StoredSpellingsTest : public DbTest
{
  protected:
    void SetUp() override
    {
        DbTest::SetUp();
        RegisterReportFunctions();
        exec(QStringLiteral("CREATE TEMP TABLE t (k INTEGER PRIMARY KEY, x REAL)"));
        for (const Spelling& s : Spellings())
            exec(QStringLiteral("INSERT INTO t (x) VALUES (%1)").arg(QString::fromUtf8(s.sql)));
    }
    // The column of every row, in the order of k.
    QVariantList column(const QString& expression)
    {
        const RecordSetPtr rs =
            ExecuteSql(QStringLiteral("SELECT ") + expression + QStringLiteral(" FROM t ORDER BY k"));
        QVariantList out;
        for (int i = 0; i < rs->RecordCount(); ++i)
            out << rs->value(i, 0);
        return out;
    }
};

} // namespace

// Each spelling reads the same in the window's reader and in the SQL
// functions: the sums and products count its number (a blank or unreadable
// figure adds nothing), the zero filter's sign is its number's, and the
// amount of a line of it is its number times the price.
TEST_F(StoredSpellingsTest, WindowsAndSqlFunctionsReadEverySpellingAlike)
{
    const QVariantList stored = column(QStringLiteral("x"));
    const QVariantList sums = column(QStringLiteral("(SELECT dec_sum(u.x) FROM t AS u WHERE u.k = t.k)"));
    const QVariantList qtySums = column(QStringLiteral("(SELECT qty_sum(u.x) FROM t AS u WHERE u.k = t.k)"));
    const QVariantList products = column(QStringLiteral("dec_mul(x, 2)"));
    const QVariantList signs = column(QStringLiteral("dec_sign(x)"));
    const QVariantList amounts = column(QStringLiteral("line_amount(x, 2)"));
    const QVariantList shown = column(QStringLiteral("rpt_num(x, '#0.0##')"));
    ASSERT_EQ(stored.size(), int(Spellings().size()));
    for (int i = 0; i < stored.size(); ++i) {
        const Spelling& s = Spellings()[size_t(i)];
        SCOPED_TRACE(s.sql);
        const StoredReading window = ReadStored(stored.at(i));
        EXPECT_EQ(ReadingText(window), s.reads);
        const bool number = window.kind == StoredReading::Number;
        const bool infinite = stored.at(i).typeId() == QMetaType::Double && !number;
        // A blank text and an unreadable text count as 0, Null and an
        // infinite REAL as no value at all.
        const bool noValue = stored.at(i).isNull() || infinite;
        const std::string counted = number ? s.reads : "0";
        EXPECT_EQ(sums.at(i).isNull() ? std::string("null") : sums.at(i).toString().toStdString(),
                  noValue ? "null" : counted);
        EXPECT_EQ(qtySums.at(i).isNull() ? std::string("null") : qtySums.at(i).toString().toStdString(),
                  noValue ? "null" : counted);
        EXPECT_EQ(products.at(i).isNull() ? std::string("null") : products.at(i).toString().toStdString(),
                  noValue ? "null" : (window.value * Decimal(2)).toStdString());
        EXPECT_EQ(signs.at(i).isNull() ? 9 : signs.at(i).toInt(), number ? window.value.sign() : 9);
        EXPECT_EQ(
            amounts.at(i).isNull() ? std::string("null") : amounts.at(i).toString().toStdString(),
            noValue
                ? "null"
                : FormatNumber(LineAmount(window.value, Decimal(2)), QStringLiteral("#0.0##")).toStdString());
        // A figure that is not 0 never shows 0: one too small for the form is
        // written whole.
        const Decimal read = ReadDecimal(stored.at(i));
        const std::string form = read.rounded(3).isZero() && !read.isZero()
                                     ? read.toStdString()
                                     : FormatNumber(read, QStringLiteral("#0.0##")).toStdString();
        EXPECT_EQ(shown.at(i).isNull() ? std::string("null") : shown.at(i).toString().toStdString(),
                  stored.at(i).isNull() ? "null" : form);
    }
}

// A report's order by a figure column (rpt_num_key, ties by the row's id) is
// the order a grid's header click gives the same values as the window shows
// them: blanks first, numbers by their exact value, then the figures that
// hold no number; descending the other way round.
TEST_F(StoredSpellingsTest, ReportOrdersAndGridSortsPlaceEverySpellingAlike)
{
    for (const bool desc : {false, true}) {
        SCOPED_TRACE(desc ? "descending" : "ascending");
        const QString dir = desc ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
        QStringList inSql;
        const RecordSetPtr ordered = ExecuteSql(QStringLiteral("SELECT k FROM t ORDER BY rpt_num_key(x)") +
                                                dir + QStringLiteral(", k") + dir);
        for (int i = 0; i < ordered->RecordCount(); ++i)
            inSql << ordered->value(i, 0).toString();

        FlexGrid grid;
        grid.setFixedRows(1);
        grid.setFixedCols(0);
        grid.LoadRecordSet(*ExecuteSql(QStringLiteral("SELECT x, k FROM t ORDER BY k") + dir));
        grid.Sort(0, desc ? Qt::DescendingOrder : Qt::AscendingOrder);
        QStringList inGrid;
        QStringList texts;
        for (int r = 1; r < grid.Rows(); ++r) {
            inGrid << grid.TextMatrix(r, 1);
            texts << grid.TextMatrix(r, 0);
        }
        // Rows that read alike (the three blanks, "12" beside nothing
        // equal) may differ only among themselves: compare by reading.
        const auto readings = [&](const QStringList& ks) {
            QStringList out;
            for (const QString& k : ks)
                out << QString::fromStdString(Spellings()[size_t(k.toInt() - 1)].reads == "unreadable"
                                                  ? "unreadable"
                                                  : Spellings()[size_t(k.toInt() - 1)].reads);
            return out;
        };
        EXPECT_EQ(readings(inGrid), readings(inSql)) << texts.join(QLatin1Char('|')).toStdString();
        // Numbers ascend by their exact value.
        const QStringList sorted = readings(inSql);
        const qsizetype firstNumber = sorted.lastIndexOf(QStringLiteral("blank")) + 1;
        const qsizetype firstUnreadable = sorted.indexOf(QStringLiteral("unreadable"));
        if (!desc) {
            EXPECT_EQ(firstNumber, 3);
            EXPECT_EQ(firstUnreadable, sorted.size() - 6);
            for (qsizetype i = firstNumber + 1; i < firstUnreadable; ++i)
                EXPECT_LE(Decimal::FromText(std::string_view(sorted.at(i - 1).toStdString()))
                              ->compare(*Decimal::FromText(std::string_view(sorted.at(i).toStdString()))),
                          0)
                    << sorted.at(i - 1).toStdString() << " before " << sorted.at(i).toStdString();
        }
    }
}
