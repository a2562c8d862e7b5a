/*
 * Checks how GetConditionSql turns search conditions into WHERE clauses with bound values, and how
 * the lookup and delete helpers behave against the test database. The first tests compare the
 * produced SQL text and parameters directly, with kFields as the data class. LookupTest then runs
 * produced clauses against a table of its own, so bound values are seen matching rows.
 * DeleteRefTest checks that reference checks and the delete share one transaction, alone and
 * inside an outer one.
 */
#include "TestEnv.h"

#include "DataAccess.h"
#include "sqlHelper.h"

namespace
{

// The columns of a data class that answers every key these tests name.
const SearchFields kFields{
    {SearchKey::Code, QStringLiteral("goodsCode")},
    {SearchKey::Account, QStringLiteral("accountId")},
    {SearchKey::Type, QStringLiteral("utype")},
    {SearchKey::Audit, QStringLiteral("ispass")},
    {SearchKey::Id, QStringLiteral("id")},
    {SearchKey::Name, QStringLiteral("uname")},
    {SearchKey::Partner, QStringLiteral("remark")},
    {SearchKey::Keyword, QStringLiteral("COALESCE(goodsCode,'')||COALESCE(pinyin,'')")},
    {SearchKey::CreateTime, QStringLiteral("billDate")},
    {SearchKey::Status, QStringLiteral("[user]")},
};

// One condition, the SQL it must produce, and the value it must bind; each case holds a single
// condition, so at most "@c1" is bound.
struct ConditionCase {
    m_condition condition;
    const char* sql;
    QVariant bound; // value of "@c1"; invalid when nothing is bound
};

// Like wraps the value in % on both sides. An NList value is written into the SQL as numbers with
// nothing bound. Any other value, even text such as "5", goes in as the one parameter "@c1".
TEST(GetConditionSqlTest, BuildsOneClausePerConditionWithTheValueBound)
{
    const ConditionCase cases[] = {
        {{SearchKey::Code, LinkOp::Like, QStringLiteral("ab'c")},
         " and (goodsCode like @c1)",
         QStringLiteral("%ab'c%")},
        {{SearchKey::Account, LinkOp::In, NList("12,15,0")}, " and (accountId in (12,15,0))", {}},
        {{SearchKey::Type, LinkOp::Eq, QStringLiteral("goodsType")},
         " and (utype = @c1)",
         QStringLiteral("goodsType")},
        {{SearchKey::Audit, LinkOp::Eq, NList("1")}, " and (ispass = 1)", {}},
        {{SearchKey::Id, LinkOp::NotIn, QStringLiteral("5")}, " and (id not in (@c1))", QStringLiteral("5")},
        // Typed text is compared as typed: no prefix is taken off, "%" stays a wildcard.
        {{SearchKey::Partner, LinkOp::Eq, QStringLiteral("N:5")},
         " and (remark = @c1)",
         QStringLiteral("N:5")},
        {{SearchKey::Partner, LinkOp::Eq, QStringLiteral("C:abc")},
         " and (remark = @c1)",
         QStringLiteral("C:abc")},
        {{SearchKey::Partner, LinkOp::Like, QStringLiteral("N:50%")},
         " and (remark like @c1)",
         QStringLiteral("%N:50%%")},
        // The key reads the data class's own expression.
        {{SearchKey::Keyword, LinkOp::Like, QStringLiteral("张")},
         " and (COALESCE(goodsCode,'')||COALESCE(pinyin,'') like @c1)",
         QStringLiteral("%张%")},
        {{SearchKey::CreateTime, LinkOp::Ge, QStringLiteral("2012-08-01")},
         " and (billDate >= @c1)",
         QStringLiteral("2012-08-01")},
        {{SearchKey::Status, LinkOp::Ne, 3}, " and ([user] <> @c1)", 3},
    };
    // Each case is built alone, so its placeholder is always numbered 1.
    for (const ConditionCase& c : cases) {
        const ConditionSql out = GetConditionSql(m_conditions{c.condition}, kFields);
        EXPECT_EQ(out.sql, QString::fromUtf8(c.sql));
        // An invalid bound value marks the NList cases, which must leave the parameter map empty.
        if (c.bound.isValid()) {
            ASSERT_EQ(out.params.items().size(), 1) << c.sql;
            EXPECT_EQ(out.params.value(QStringLiteral("@c1")), c.bound) << c.sql;
        } else {
            EXPECT_TRUE(out.params.isEmpty()) << c.sql;
        }
    }
}

// Each operator is written by the data layer as its own SQL, whatever the value.
TEST(GetConditionSqlTest, WritesEachOperatorAsItsSql)
{
    // The six comparisons share id and value 5, so only the operator text differs. In and NotIn
    // write literal numbers for an NList, but a bound "(@c1)" for a plain value such as 7 or
    // "a,b".
    const ConditionCase cases[] = {
        {{SearchKey::Id, LinkOp::Eq, 5}, " and (id = @c1)", 5},
        {{SearchKey::Id, LinkOp::Ne, 5}, " and (id <> @c1)", 5},
        {{SearchKey::Id, LinkOp::Lt, 5}, " and (id < @c1)", 5},
        {{SearchKey::Id, LinkOp::Gt, 5}, " and (id > @c1)", 5},
        {{SearchKey::Id, LinkOp::Le, 5}, " and (id <= @c1)", 5},
        {{SearchKey::Id, LinkOp::Ge, 5}, " and (id >= @c1)", 5},
        {{SearchKey::Name, LinkOp::Like, QStringLiteral("x")},
         " and (uname like @c1)",
         QStringLiteral("%x%")},
        {{SearchKey::Name, LinkOp::NotLike, QStringLiteral("x")},
         " and (uname not like @c1)",
         QStringLiteral("%x%")},
        {{SearchKey::Id, LinkOp::In, NList("1, 2")}, " and (id in (1, 2))", {}},
        {{SearchKey::Id, LinkOp::NotIn, NList("-3")}, " and (id not in (-3))", {}},
        {{SearchKey::Id, LinkOp::In, 7}, " and (id in (@c1))", 7},
        {{SearchKey::Name, LinkOp::NotIn, QStringLiteral("a,b")},
         " and (uname not in (@c1))",
         QStringLiteral("a,b")},
    };
    for (const ConditionCase& c : cases) {
        const ConditionSql out = GetConditionSql(m_conditions{c.condition}, kFields);
        EXPECT_EQ(out.sql, QString::fromUtf8(c.sql));
        // Reading "@c1" from an empty map must give an invalid QVariant, which is what the NList
        // cases hold.
        EXPECT_EQ(out.params.value(QStringLiteral("@c1")), c.bound) << c.sql;
        EXPECT_EQ(out.params.items().size(), c.bound.isValid() ? 1 : 0) << c.sql;
    }
}

// Placeholders are numbered by the condition's position, not by how many were bound. The second
// condition binds nothing, yet the third still gets "@w3" from the given prefix "@w".
TEST(GetConditionSqlTest, NumbersItsPlaceholdersAndIsEmptyForNoCondition)
{
    // No conditions give an empty result, so a caller appends nothing to its WHERE.
    EXPECT_TRUE(GetConditionSql({}, kFields).isEmpty());
    const ConditionSql out = GetConditionSql({{SearchKey::Code, LinkOp::Eq, QStringLiteral("x")},
                                              {SearchKey::Id, LinkOp::In, NList("1,2")},
                                              {SearchKey::Name, LinkOp::Like, QStringLiteral("y")}},
                                             kFields, QStringLiteral("@w"));
    EXPECT_EQ(out.sql, QStringLiteral(" and (goodsCode = @w1) and (id in (1,2)) and (uname like @w3)"));
    // "y" under Like is bound as "%y%".
    EXPECT_EQ(out.params.value(QStringLiteral("@w3")), QVariant(QStringLiteral("%y%")));
}

// Out-of-range operator values, NList text that is not plain numbers, and keys kFields does not
// hold (Balance, ParentId) each throw DbError instead of producing SQL.
TEST(GetConditionSqlTest, RefusesProgramPiecesThatHoldMoreAndKeysTheClassDoesNotAnswer)
{
    // NList text is written into the SQL as it stands, so text such as "1) or (1=1", "1 or 1" or
    // "id" must be refused.
    const m_condition bad[] = {
        {SearchKey::Id, static_cast<LinkOp>(10), 1},
        {SearchKey::Id, static_cast<LinkOp>(-1), 1},
        {SearchKey::Id, LinkOp::In, NList("1) or (1=1")},
        {SearchKey::Id, LinkOp::NotIn, NList("1 or 1")},
        {SearchKey::Id, LinkOp::Eq, NList("id")},
        {SearchKey::Balance, LinkOp::Eq, 1},
        {SearchKey::ParentId, LinkOp::Like, QStringLiteral("x")},
    };
    // The stream output names a failing case by the numbers of its key and operator.
    for (const m_condition& c : bad)
        EXPECT_THROW(GetConditionSql(m_conditions{c}, kFields), DbError)
            << int(c.uField) << " " << int(c.uLinkType);
}

// Adds a table t of its own to the database DbTest prepares, so rows with chosen ids and text can
// be written.
class LookupTest : public DbTest
{
  protected:
    void SetUp() override
    {
        // The base SetUp runs first so the database exists before t is created.
        DbTest::SetUp();
        exec(QStringLiteral(
            "CREATE TABLE t (id INTEGER PRIMARY KEY, txt TEXT, parentId INTEGER NOT NULL DEFAULT 0)"));
    }
};

// Typed values found by conditions match exactly what was typed.
TEST_F(LookupTest, ConditionsFindRowsByTheirBoundValues)
{
    // The rows hold text that looks like a prefix ('N:5'), a quote, a comma list ('1,2') and a
    // literal percent sign ('a50%b'), each of which would match differently if written into the
    // SQL.
    exec(QStringLiteral(
        "INSERT INTO t (id, txt) VALUES (1, 'N:5'), (2, '5'), (3, 'O''Brien 仓库'), (4, '1,2'),"
        " (5, '1'), (6, 'a50%b'), (7, 'a50b')"));
    // Like "50%" is bound as "%50%%", whose last % is still a wildcard, so both 'a50%b' and 'a50b'
    // match. In "1,2" binds one text and finds only row 4. Eq "@c2" finds nothing because the
    // placeholder text is compared as a value.
    struct Case {
        m_conditions conditions;
        QList<int> ids;
    } cases[] = {
        {{{SearchKey::Name, LinkOp::Eq, QStringLiteral("N:5")}}, {1}},
        {{{SearchKey::Name, LinkOp::In, QStringLiteral("1,2")}}, {4}},
        {{{SearchKey::Id, LinkOp::In, NList("2,5,0")}}, {2, 5}},
        {{{SearchKey::Name, LinkOp::Like, QStringLiteral("'Brien 仓")}}, {3}},
        {{{SearchKey::Name, LinkOp::Like, QStringLiteral("50%")}}, {6, 7}},
        {{{SearchKey::Name, LinkOp::NotLike, QStringLiteral("5")}, {SearchKey::Id, LinkOp::Lt, 6}},
         {3, 4, 5}},
        {{{SearchKey::Id, LinkOp::NotIn, NList("1,3,5")}, {SearchKey::Id, LinkOp::Gt, 2}}, {4, 6, 7}},
        {{{SearchKey::Id, LinkOp::NotIn, NList("1,2,3,4,5")}, {SearchKey::Id, LinkOp::Ne, 6}}, {7}},
        {{{SearchKey::Id, LinkOp::Ge, 3}, {SearchKey::Id, LinkOp::Le, QStringLiteral("4")}}, {3, 4}},
        {{{SearchKey::Name, LinkOp::Eq, QStringLiteral("@c2")}, {SearchKey::Id, LinkOp::Eq, 1}}, {}},
    };
    // Only Id and Name are answered here, with Name read from txt.
    const SearchFields fields{{SearchKey::Id, QStringLiteral("id")},
                              {SearchKey::Name, QStringLiteral("txt")}};
    for (const Case& c : cases) {
        const ConditionSql where = GetConditionSql(c.conditions, fields);
        // Every clause starts with " and", so "WHERE 1=1" gives it something to follow. ORDER BY
        // id makes the id lists comparable.
        const RecordSetPtr rs = ExecuteSql(
            QStringLiteral("SELECT id FROM t WHERE 1=1") + where.sql + " ORDER BY id", where.params);
        QList<int> ids;
        for (int r = 0; r < rs->RecordCount(); ++r)
            ids << rs->value(r, 0).toInt();
        EXPECT_EQ(ids, c.ids) << where.sql.toStdString();
    }
}

// On an empty table the max and field lookups give empty text rather than null, and counts give
// 0.0. tb_customer and tb_rk_head come from the schema and start empty here.
TEST_F(LookupTest, LookupsOnEmptyTablesGiveEmptyTextAndZero)
{
    const QVariant max = GetMaxValue(QStringLiteral("id"), QStringLiteral("t"));
    EXPECT_EQ(max, QVariant(QStringLiteral("")));
    // The empty text reads as 0 by toInt, so max plus one gives 1 as the first new id.
    EXPECT_EQ(max.toInt() + 1, 1);
    EXPECT_EQ(GetMaxValue(QStringLiteral("txt"), QStringLiteral("t")).toString(), QString());
    EXPECT_EQ(GetCountValue(QStringLiteral("id"), QStringLiteral("t")), 0.0);
    EXPECT_EQ(GetFieldValue(QStringLiteral("txt"), QStringLiteral("t")), QVariant(QStringLiteral("")));
    EXPECT_EQ(GetCountValue(QStringLiteral("id"), QStringLiteral("tb_customer")), 0.0);
    EXPECT_EQ(GetMaxValue(QStringLiteral("id"), QStringLiteral("tb_rk_head")).toInt(), 0);
}

TEST_F(LookupTest, LookupsReadTheMatchingRows)
{
    // Row 9's txt is NULL and row 10's is blanks, and the ids are not inserted in order, so the
    // max must compare values rather than take the last row.
    exec(QStringLiteral("INSERT INTO t (id, txt) VALUES (1, 'b'), (9, NULL), (10, '   '), (3, 'a')"));
    EXPECT_EQ(GetMaxValue(QStringLiteral("id"), QStringLiteral("t")).toInt(), 10);
    // On text, the largest text by the collation, not the largest number.
    EXPECT_EQ(GetMaxValue(QStringLiteral("txt"), QStringLiteral("t")).toString(), QStringLiteral("b"));
    // Three of the four rows are counted; only row 9 holds a NULL txt.
    EXPECT_EQ(GetCountValue(QStringLiteral("txt"), QStringLiteral("t")), 3.0);
    // The extra clause and its map are passed through: ids 1 and 3 are below 9, giving 2.0.
    EXPECT_EQ(GetCountValue(QStringLiteral("id"), QStringLiteral("t"), QStringLiteral(" and id<@id"),
                            ParamMap{{QStringLiteral("@id"), 9}}),
              2.0);
    EXPECT_EQ(GetFieldValue(QStringLiteral("txt"), QStringLiteral("t"), QStringLiteral(" and id=@id"),
                            ParamMap{{QStringLiteral("@id"), 3}}),
              QVariant(QStringLiteral("a")));
    // Null and blank read as the empty text.
    for (int id : {9, 10, 99})
        EXPECT_EQ(GetFieldValue(QStringLiteral("txt"), QStringLiteral("t"),
                                GetConditionSql({{SearchKey::Id, LinkOp::Eq, id}}, kFields)),
                  QVariant(QStringLiteral("")));
    // A ConditionSql can be passed as the clause; Name "a" on txt finds row 3.
    EXPECT_EQ(GetMaxValue(QStringLiteral("id"), QStringLiteral("t"),
                          GetConditionSql({{SearchKey::Name, LinkOp::Eq, "a"}},
                                          {{SearchKey::Name, QStringLiteral("txt")}}))
                  .toInt(),
              3);
    // Table and column names are written into the SQL, so a name with ";" or a dot, or an unknown
    // column, makes the lookup throw DbError.
    EXPECT_THROW(GetMaxValue(QStringLiteral("id"), QStringLiteral("t; DELETE FROM t")), DbError);
    EXPECT_THROW(GetCountValue(QStringLiteral("t.id"), QStringLiteral("t")), DbError);
    EXPECT_THROW(GetFieldValue(QStringLiteral("nosuchcolumn"), QStringLiteral("t")), DbError);
}

// A new id taken inside the write transaction sees the rows written before it there.
TEST_F(LookupTest, NewIdsCanBeTakenInsideTheWriteTransaction)
{
    // Each pass reads the max inside the transaction: 0 gives id 1, then 1 gives 2, then 2 gives
    // 3. A read that missed the rows written earlier in the transaction would take id 1 again and
    // clash on the primary key.
    const m_DBresult r = RunTrans([] {
        for (int k = 0; k < 3; ++k) {
            const int id = GetMaxValue(QStringLiteral("id"), QStringLiteral("t")).toInt() + 1;
            ExecuteParaSql(QStringLiteral("INSERT INTO t (id) VALUES (@id)"),
                           ParamMap{{QStringLiteral("@id"), id}});
        }
    });
    ASSERT_TRUE(r.isResult) << r.str_MsgBox.toStdString();
    // After the commit the three rows are there, with max 3.
    EXPECT_EQ(GetMaxValue(QStringLiteral("id"), QStringLiteral("t")).toInt(), 3);
}

class DeleteRefTest : public DbTest
{
  protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // userId 7 appears in one tb_rk_head row and two tb_ck_head rows. The one customer has
        // userId 8.
        exec(QStringLiteral("INSERT INTO tb_rk_head (id, userId) VALUES (1, 7)"));
        exec(QStringLiteral("INSERT INTO tb_ck_head (id, userId) VALUES (1, 7), (2, 7)"));
        exec(QStringLiteral("INSERT INTO tb_customer (id, userId) VALUES (1, 8)"));
    }
};

// The checks and the delete share one transaction: a refusal leaves every
// row, a failing delete takes back what it already removed.
TEST_F(DeleteRefTest, DeleteWithRefChecksRefusesOrDeletesInOneTransaction)
{
    const auto rows = [] { return GetCountValue(QStringLiteral("id"), QStringLiteral("tb_customer")); };
    // Returns a delete step for the given id. ExecuteChangingRow fails when no row changes, as the
    // id 99 case shows.
    const auto deleteCustomer = [](int id) {
        return [id] {
            ExecuteChangingRow(QStringLiteral("delete from tb_customer where id=@id"),
                               ParamMap{{QStringLiteral("@id"), id}});
        };
    };
    const QList<RefCheck> userChecks = {
        RefCheck::Uses(QStringLiteral("在入库表已经建账"), QStringLiteral("tb_rk_head"),
                       QStringLiteral("userId"), 7),
        RefCheck::Uses(QStringLiteral("在出库表已经建账"), QStringLiteral("tb_ck_head"),
                       QStringLiteral("userId"), 7),
    };

    // The checks run in order, and the first that finds rows refuses. Its text becomes the
    // message, and int_Count holds how many rows it found (one in tb_rk_head).
    m_DBresult r = DeleteWithRefChecks(WriteGuard{}, userChecks, deleteCustomer(1));
    EXPECT_FALSE(r.isResult);
    EXPECT_EQ(r.str_MsgBox, QStringLiteral("在入库表已经建账"));
    EXPECT_EQ(r.int_Count, 1);
    EXPECT_EQ(rows(), 1);

    // With only the tb_ck_head check, the count is 2, for its two rows.
    r = DeleteWithRefChecks(WriteGuard{}, {userChecks[1]}, deleteCustomer(1));
    EXPECT_EQ(r.str_MsgBox, QStringLiteral("在出库表已经建账"));
    EXPECT_EQ(r.int_Count, 2);

    // A gone record is a failure, and what the delete did before it is undone.
    r = DeleteWithRefChecks(WriteGuard{}, {}, [&] {
        // This delete succeeds, then deleting customer 99 changes no row and fails, so the whole
        // transaction rolls back and tb_rk_head keeps its row.
        exec(QStringLiteral("delete from tb_rk_head"));
        deleteCustomer(99)();
    });
    EXPECT_FALSE(r.isResult);
    EXPECT_EQ(r.str_MsgBox, QStringLiteral("当前记录不存在!"));
    EXPECT_EQ(r.int_Count, 0);
    EXPECT_EQ(GetCountValue(QStringLiteral("id"), QStringLiteral("tb_rk_head")), 1);

    // A value with quotes or a placeholder stays a bound value.
    r = DeleteWithRefChecks(WriteGuard{},
                            {RefCheck::Uses(QStringLiteral("x"), QStringLiteral("tb_customer"),
                                            QStringLiteral("userId"), QStringLiteral("8' or '1'='1"))},
                            deleteCustomer(1));
    // The bound text matches no userId, so no check refuses and customer 1 is deleted.
    EXPECT_TRUE(r.isResult) << r.str_MsgBox.toStdString();
    EXPECT_EQ(rows(), 0);

    // The table name is checked when the RefCheck is built, before any SQL runs.
    EXPECT_THROW(RefCheck::Uses(QStringLiteral("x"), QStringLiteral("tb_customer; drop table t"),
                                QStringLiteral("userId"), 1),
                 DbError);
}

// Inside RunTrans, a refusal fails the outer transaction with the inner message, even though the
// inner result is dropped.
TEST_F(DeleteRefTest, ARefusalInsideAnOuterTransactionFailsItAsAWhole)
{
    const m_DBresult outer = RunTrans([] {
        ExecuteParaSql(QStringLiteral("delete from tb_ck_head"), {});
        DeleteWithRefChecks(WriteGuard{},
                            {RefCheck::Uses(QStringLiteral("在入库表已经建账"), QStringLiteral("tb_rk_head"),
                                            QStringLiteral("userId"), 7)},
                            [] {});
    });
    EXPECT_FALSE(outer.isResult);
    EXPECT_EQ(outer.str_MsgBox, QStringLiteral("在入库表已经建账"));
    // The earlier delete of both tb_ck_head rows is rolled back with it.
    EXPECT_EQ(GetCountValue(QStringLiteral("id"), QStringLiteral("tb_ck_head")), 2);
}

} // namespace
