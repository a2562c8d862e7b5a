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
    double figure = 0;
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
    s.figure = 0.1;
    s.amount = *Decimal::FromText(QStringView(u"98765431311725.05"));
    ExecuteParaSql(sampleColumns().insertSql(QStringLiteral("sample")), sampleColumns().params(s));
    exec(QStringLiteral("update sample set shown='view' where id=%1").arg(wide));

    const Sample back = read(wide);
    EXPECT_EQ(back.id, wide);
    EXPECT_EQ(back.count, -7);
    EXPECT_EQ(back.name, s.name);
    EXPECT_EQ(back.figure, 0.1);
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
        kept.figure = 2.5;
        update(kept);
        EXPECT_EQ(stored(wide), QStringLiteral("real:2.5"));
    }
}

} // namespace
