// The sequences of record ids (tb_sequence) against hand edits and other
// programs: no id is given twice, none is 0 or negative, ids run on past
// 2,147,483,647, and the clerk can always go on saving.

#include "WriteRace.h"

#include "DataAccess.h"
#include "DbError.h"
#include "OlderDatabase.h"
#include "SchemaVersion.h"

#include <limits>

namespace
{

class SequenceTest : public RaceTest
{
  protected:
    QString file() const { return appDir() + QStringLiteral("wms.db"); }
    // What the sequence row of table holds, as "value|type"; empty when there is none.
    QString row(const QString& table)
    {
        return scalar(QStringLiteral(
                          "select lastId || '|' || typeof(lastId) from tb_sequence where tableName = '%1'")
                          .arg(table))
            .toString();
    }
    // Takes count ids of table in a write of its own: the first, or 0 when refused.
    qint64 take(const QString& table, int count = 1, QString* refusal = nullptr)
    {
        qint64 first = 0;
        const m_DBresult r = RunTrans([&] { first = TakeIds(table, count); });
        if (refusal)
            *refusal = r.str_MsgBox;
        return r.isResult ? first : 0;
    }
    // Runs statements on the file with the program's connection closed, as
    // another tool would; the program opens it again at its next statement.
    void onClosedFile(const QStringList& statements)
    {
        CloseConn();
        other.reset();
        ASSERT_EQ(RunOnFile(file(), statements), QString());
        other = std::make_unique<OtherWorkstation>(file());
    }
};

} // namespace

// Every hand edit the guards know is left undone: the row keeps its name and
// its whole number, and the next id follows the last one given.
TEST_F(SequenceTest, HandEditsOfASequenceAreLeftUndone)
{
    const QString t = QStringLiteral("tb_location");
    const struct {
        const char* what;
        QString sql;
    } cases[] = {
        {"renamed",
         QStringLiteral("update tb_sequence set tableName = 'tb_gone' where tableName = 'tb_location'")},
        {"renamed in other letters",
         QStringLiteral("update tb_sequence set tableName = 'TB_LOCATION' where tableName = 'tb_location'")},
        {"text", QStringLiteral("update tb_sequence set lastId = 'abc' where tableName = 'tb_location'")},
        {"1e300", QStringLiteral("update tb_sequence set lastId = 1e300 where tableName = 'tb_location'")},
        {"a real", QStringLiteral("update tb_sequence set lastId = 5000.5 where tableName = 'tb_location'")},
        {"beyond 64 bits",
         QStringLiteral(
             "update tb_sequence set lastId = 9223372036854775808 where tableName = 'tb_location'")},
        {"overflowing",
         QStringLiteral("update tb_sequence set lastId = 9223372036854775807 + 1 where tableName = "
                        "'tb_location'")},
        {"lowered", QStringLiteral("update tb_sequence set lastId = 0 where tableName = 'tb_location'")},
        {"deleted", QStringLiteral("delete from tb_sequence where tableName = 'tb_location'")},
        {"replaced by a text",
         QStringLiteral(
             "insert or replace into tb_sequence (tableName, lastId) values ('tb_location', 'abc')")},
        {"replaced by 1e300",
         QStringLiteral(
             "insert or replace into tb_sequence (tableName, lastId) values ('tb_location', 1e300)")},
        {"another row renamed onto it",
         QStringLiteral(
             "update or replace tb_sequence set tableName = 'tb_location' where tableName = 'tb_events'")},
    };
    qint64 last = take(t);
    ASSERT_GT(last, 0);
    const QString names =
        scalar(QStringLiteral("select group_concat(tableName) from tb_sequence")).toString();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        other->exec(c.sql);
        EXPECT_EQ(row(t), QStringLiteral("%1|integer").arg(last));
        EXPECT_EQ(scalar(QStringLiteral("select group_concat(tableName) from tb_sequence")).toString(),
                  names);
        const qint64 next = take(t);
        EXPECT_EQ(next, last + 1);
        last = next;
    }
    // A new row for another name holds a whole number too.
    other->exec(QStringLiteral("insert into tb_sequence (tableName, lastId) values ('tb_new', 'abc')"));
    EXPECT_EQ(count(QStringLiteral("tb_sequence"), QStringLiteral("tableName = 'tb_new'")), 0);
}

// With the guards dropped, an edit lands (a text, a real, a whole number set
// low, a lost row); the next save mends the row above
// every id the table stores and every id another row still names (here a
// department's grant of a deleted location), and the guards are back.
TEST_F(SequenceTest, ARowLostOrUnreadableIsMendedAboveEveryNamedId)
{
    const QString t = QStringLiteral("tb_location");
    const QStringList dropGuards{QStringLiteral("drop trigger tr_sequence_keep_update"),
                                 QStringLiteral("drop trigger tr_sequence_keep_delete"),
                                 QStringLiteral("drop trigger tr_sequence_keep_insert")};
    const struct {
        const char* what;
        QString sql;
    } cases[] = {
        {"text", QStringLiteral("update tb_sequence set lastId = 'abc' where tableName = 'tb_location'")},
        {"1e300", QStringLiteral("update tb_sequence set lastId = 1e300 where tableName = 'tb_location'")},
        {"beyond 64 bits",
         QStringLiteral("update tb_sequence set lastId = 1e19 where tableName = 'tb_location'")},
        {"deleted", QStringLiteral("delete from tb_sequence where tableName = 'tb_location'")},
        {"renamed",
         QStringLiteral("update tb_sequence set tableName = 'tb_gone' where tableName = 'tb_location'")},
        {"a whole number set low",
         QStringLiteral("update tb_sequence set lastId = 1 where tableName = 'tb_location'")},
    };
    qint64 named = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Location named + 1 is stored, named + 50 was given, is deleted and
        // still named by a grant.
        named += 100;
        other->exec(
            QStringLiteral("insert into tb_location (id, locationCode) values (%1, 'L%1')").arg(named + 1));
        other->exec(
            QStringLiteral("insert into tb_location (id, locationCode) values (%1, 'M%1')").arg(named + 50));
        other->exec(QStringLiteral("insert into tb_location_fun (locationId, departmentId) values (%1, 1)")
                        .arg(named + 50));
        other->exec(QStringLiteral("delete from tb_location where id = %1").arg(named + 50));

        onClosedFile(dropGuards + QStringList{c.sql});
        EXPECT_NE(row(t), QStringLiteral("%1|integer").arg(named + 50));
        EXPECT_EQ(count(QStringLiteral("sqlite_master"), QStringLiteral("name like 'tr_sequence_keep_%'")),
                  3);

        const qint64 next = take(t);
        EXPECT_EQ(next, named + 51);
        EXPECT_EQ(row(t), QStringLiteral("%1|integer").arg(next));
        EXPECT_EQ(take(t), next + 1);
    }
}

// A bill's head is gone while a line still names it (777), and its sequence
// is set by hand to the whole number just below (776): the next bill passes
// 777, so it never shows the stray line as its own.
TEST_F(SequenceTest, ASequenceSetBelowANamedIdPassesIt)
{
    const QStringList dropGuards{QStringLiteral("drop trigger tr_sequence_keep_update"),
                                 QStringLiteral("drop trigger tr_sequence_keep_delete"),
                                 QStringLiteral("drop trigger tr_sequence_keep_insert")};
    other->exec(QStringLiteral("insert into tb_rk_head (id, billNo) values (776, 'RK-776')"));
    // Another tool, which knows none of the guards, leaves the stray line.
    onClosedFile(
        dropGuards +
        QStringList{QStringLiteral("drop trigger tr_rk_detail_refs_insert"),
                    QStringLiteral("insert into tb_rk_detail (id, headId, qty) values (9, 777, 1)"),
                    QStringLiteral("update tb_sequence set lastId = 776 where tableName = 'tb_rk_head'"),
                    QStringLiteral("update tb_sequence set lastId = 1 where tableName = 'tb_rk_detail'")});
    EXPECT_EQ(row(QStringLiteral("tb_rk_head")), QStringLiteral("776|integer"));
    EXPECT_EQ(take(QStringLiteral("tb_rk_head")), 778);
    EXPECT_EQ(take(QStringLiteral("tb_rk_detail"), 3), 10);
}

// An older file whose sequence rows a hand edit spoilt is brought up with
// them mended, and user groups get a sequence of their own.
TEST_F(SequenceTest, TheUpgradeMendsSpoiltRows)
{
    exec(QStringLiteral("insert into tb_location (id, locationCode) values (30, 'A')"));
    exec(QStringLiteral("insert into tb_location_fun (locationId, departmentId) values (70, 1)"));
    exec(QStringLiteral("insert into tb_Usergrp (id, uname) values (4, '仓管')"));
    exec(QStringLiteral("insert into tb_sysuserfun (nodecode, usergrpid) values ('a', 9)"));
    QStringList older{QStringLiteral("drop trigger tr_sequence_keep_update"),
                      QStringLiteral("drop trigger tr_sequence_keep_delete"),
                      QStringLiteral("drop trigger tr_sequence_keep_insert"),
                      QStringLiteral("update tb_sequence set lastId = 'abc' where tableName = 'tb_location'"),
                      QStringLiteral("update tb_sequence set lastId = 1e300 where tableName = 'tb_customer'"),
                      QStringLiteral("delete from tb_sequence where tableName = 'tb_Usergrp'"),
                      QStringLiteral("PRAGMA user_version = 5")};
    for (const QString& statement : SchemaStepStatements(5))
        if (statement.contains(QLatin1String("tr_sequence_keep")))
            older << statement;
    onClosedFile(older);
    EXPECT_EQ(scalar(QStringLiteral("PRAGMA user_version")).toInt(), kSchemaVersion);
    EXPECT_EQ(row(QStringLiteral("tb_location")), QStringLiteral("70|integer"));
    EXPECT_EQ(row(QStringLiteral("tb_customer")), QStringLiteral("0|integer"));
    EXPECT_EQ(row(QStringLiteral("tb_Usergrp")), QStringLiteral("9|integer"));
    EXPECT_EQ(take(QStringLiteral("tb_Usergrp")), 10);
}

// Ids run on past 2,147,483,647 in 64 bits; at the end of 64 bits the save is
// refused, never given 0, a negative id or one given before.
TEST_F(SequenceTest, IdsRunPast32BitsAndStopAtTheEndOf64)
{
    const QString t = QStringLiteral("tb_location");
    other->exec(QStringLiteral("insert into tb_location (id, locationCode) values (2147483647, 'A')"));
    EXPECT_EQ(take(t), Q_INT64_C(2147483648));
    EXPECT_EQ(take(t, 2), Q_INT64_C(2147483649));
    EXPECT_EQ(row(t), QStringLiteral("2147483650|integer"));

    const qint64 top = std::numeric_limits<qint64>::max();
    other->exec(QStringLiteral("insert into tb_location (id, locationCode) values (%1, 'B')").arg(top - 2));
    EXPECT_EQ(take(t, 2), top - 1);
    QString refusal;
    EXPECT_EQ(take(t, 1, &refusal), 0);
    EXPECT_FALSE(refusal.isEmpty());
    EXPECT_EQ(row(t), QStringLiteral("%1|integer").arg(top));
}

// Another program stores a row above the sequence, with the sequence's
// follower in place or in a file without it, or moves a row's id up: the next
// id of every sequenced table is above it.
TEST_F(SequenceTest, ANewIdPassesEveryHigherIdAnotherProgramStored)
{
    for (const QString& table : SequencedTableNames()) {
        SCOPED_TRACE(table.toStdString());
        const qint64 first = take(table);
        ASSERT_GT(first, 0);
        other->exec(QStringLiteral("insert into %1 (id) values (%2)").arg(table).arg(first + 100));
        EXPECT_GT(take(table), first + 100);

        const QString follower = QStringLiteral("tr_%1_sequence").arg(table.mid(3));
        other->exec(QStringLiteral("drop trigger if exists %1").arg(follower));
        other->exec(QStringLiteral("drop trigger if exists %1_update").arg(follower));
        other->exec(QStringLiteral("insert into %1 (id) values (%2)").arg(table).arg(first + 200));
        EXPECT_GT(take(table), first + 200);
        other->exec(QStringLiteral("update %1 set id = %2 where id = %3")
                        .arg(table)
                        .arg(first + 300)
                        .arg(first + 100));
        EXPECT_GT(take(table), first + 300);
    }
}
