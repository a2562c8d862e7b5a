#include "TestEnv.h"

#include "DataAccess.h"
#include "RecordColumns.h"
#include "sqlHelper.h"

namespace
{

struct Sample {
    qint64 id = 0;
    int count = 0;
    QString name;
    Decimal figure;
    StoredFigure figureStored;
    Decimal amount;
    QString shown; // the view's only
};

const RecordColumns<Sample>& sampleColumns()
{
    using S = Sample;
    static const RecordColumns<S> all{
        {"id", &S::id, Listed | Inserted},
        {"count", &S::count, Listed | Inserted | Updated},
        {"name", &S::name, Listed | Inserted | Updated},
        {"figure", &S::figure, Listed | Inserted | Updated, &S::figureStored},
        {"amount", &S::amount, Listed | Inserted | Updated},
        {"shown", &S::shown, Listed},
    };
    return all;
}

class RecordColumnsTest : public DbTest
{
  protected:
    void SetUp() override
    {
        DbTest::SetUp();
        exec(QStringLiteral("create table sample (id INTEGER PRIMARY KEY, count INTEGER, name TEXT, figure, "
                            "amount TEXT, shown TEXT)"));
    }
    Sample read(qint64 id)
    {
        const RecordSetPtr rs = ExecuteSql(QStringLiteral("select ") + sampleColumns().names(Listed) +
                                               QStringLiteral(" from sample where id=@id"),
                                           ParamMap{{QStringLiteral("@id"), id}});
        return sampleColumns().read(*rs);
    }
    void update(const Sample& s)
    {
        ExecuteParaSql(QStringLiteral("update sample set ") + sampleColumns().assignments() +
                           QStringLiteral(" where id=@id"),
                       sampleColumns().params(s));
    }
    QString stored(qint64 id)
    {
        return scalar(QStringLiteral("select typeof(figure)||':'||quote(figure) from sample where id=%1")
                          .arg(id))
            .toString();
    }
};

// Every kind of member goes in and comes back as itself, and a stored figure
// is written back as it was read, of its kind, until the figure is changed.
TEST_F(RecordColumnsTest, EveryMemberRoundTripsAndAStoredFigureStaysAsStored)
{
    const qint64 wide = (qint64(1) << 53) + 1;
    Sample s;
    s.id = wide;
    s.count = -7;
    s.name = QStringLiteral("O'Brien @id N:1");
    s.figure = *Decimal::FromText("0.1");
    s.amount = *Decimal::FromText(QStringView(u"98765431311725.05"));
    ExecuteParaSql(sampleColumns().insertSql(QStringLiteral("sample")), sampleColumns().params(s));
    exec(QStringLiteral("update sample set shown='view' where id=%1").arg(wide));

    const Sample back = read(wide);
    EXPECT_EQ(back.id, wide);
    EXPECT_EQ(back.count, -7);
    EXPECT_EQ(back.name, s.name);
    EXPECT_EQ(back.figure.toString(), QStringLiteral("0.1"));
    EXPECT_EQ(back.amount.toString(), QStringLiteral("98765431311725.05"));
    EXPECT_EQ(back.shown, QStringLiteral("view"));

    const struct {
        const char* stored; // as another tool left it (the column keeps each kind)
        const char* kept;   // what a save without a change leaves
    } cases[] = {
        {"0.1", "real:0.1"},         {"123456789012345", "integer:123456789012345"},
        {"'1e+05'", "text:'1e+05'"}, {"'12.5kg'", "text:'12.5kg'"},
        {"null", "null:NULL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        exec(
            QStringLiteral("update sample set figure=%1 where id=%2").arg(QLatin1String(c.stored)).arg(wide));
        Sample kept = read(wide);
        kept.name = QStringLiteral("renamed");
        update(kept);
        EXPECT_EQ(stored(wide), QLatin1String(c.kept));
        kept.figure = *Decimal::FromText("2.5");
        update(kept);
        EXPECT_EQ(stored(wide), QStringLiteral("real:2.5"));
    }
}

// The figure a record holds of a stored value is the one every SQL function
// reads (qty_sum, as the reports and the stock sum), of whatever kind and
// size another tool left it: never a double's nearest, never 0 for a number
// a double cannot carry. A save without a change writes it back as it was.
TEST_F(RecordColumnsTest, ARecordHoldsAStoredFigureAsSqlReadsIt)
{
    const struct {
        const char* stored;
        const char* holds;
    } cases[] = {
        {"'1e-400'", "0.$399$1"},
        {"'2e308'", "2$308$"},
        {"'1e400'", "1$400$"},
        {"9007199254740993", "9007199254740993"},
        {"'9007199254740993'", "9007199254740993"},
        {"'12.5kg'", "12.5"},
        {"'2e308 吨'", "2$308$"},
        {"0.1 + 0.2", "0.30000000000000004"},
        {"null", "0"},
        {"''", "0"},
        {"'abc'", "0"},
        {"9e999", "0"},
    };
    // "$n$" stands for n zeros.
    const auto spelt = [](const char* pattern) {
        QString out = QString::fromUtf8(pattern);
        const qsizetype first = out.indexOf(QLatin1Char('$'));
        if (first < 0)
            return out;
        const qsizetype last = out.indexOf(QLatin1Char('$'), first + 1);
        const int zeros = out.mid(first + 1, last - first - 1).toInt();
        return out.left(first) + QString(zeros, QLatin1Char('0')) + out.mid(last + 1);
    };
    Sample s;
    s.id = 1;
    ExecuteParaSql(sampleColumns().insertSql(QStringLiteral("sample")), sampleColumns().params(s));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        exec(QStringLiteral("update sample set figure=%1 where id=1").arg(QString::fromUtf8(c.stored)));
        const QString before = stored(1);
        const Sample back = read(1);
        const QString sql =
            scalar(QStringLiteral("select coalesce(qty_sum(figure), '0') from sample where id=1")).toString();
        EXPECT_EQ(back.figure.toString(), spelt(c.holds));
        EXPECT_EQ(back.figure.toString(), sql);
        update(back);
        EXPECT_EQ(stored(1), before);
    }
}

} // namespace
