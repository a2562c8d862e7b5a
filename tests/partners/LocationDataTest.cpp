/*
 * Tests the location data layer against the test database. Each test adds rows through the layer,
 * or with raw SQL through the fixture's exec, scalar and count helpers, then reads them back with
 * GetModel, GetList, GetListForCondition or GetModelForLocationCode. The fixture's builder fills
 * every column, so a test overrides only the fields it checks. The checks cover column round trips
 * and derived display names, code lookup with an excluded id, listing by parent, keeping an
 * untouched capacity on update, and a delete that takes its tb_location_fun rights in the same
 * transaction.
 */
#include "TestEnv.h"

#include "dal_location.h"
#include "sqlHelper.h"

namespace
{

class LocationDataTest : public DbTest
{
  protected:
    // The name is a prefix plus the code, so location(1, "A") is named 库位A, which later tests
    // expect as the child's parent name. The default parentId 0 puts the location at the top
    // level. The remark holds a CRLF line break so the round trip covers embedded line ends.
    static m_location location(int id, const QString& code, int parentId = 0)
    {
        m_location m;
        m.id = id;
        m.locationCode = code;
        m.uname = QStringLiteral("库位") + code;
        m.capacity = Decimal::FromText("12.5").value();
        m.parentId = parentId;
        m.orderby = 3;
        m.isLock = 0;
        m.isVirtual = 0;
        m.state = 1;
        m.remark = QStringLiteral("第一行\r\n第二行");
        return m;
    }

    // gtest builds a new fixture for each test, so every test gets its own layer object.
    dal_location dal;
};

TEST_F(LocationDataTest, EveryColumnRoundTripsAsTyped)
{
    dal.Add(location(1, QStringLiteral("A")));
    // The code, name and remark carry quotes, @, colon, pipe and percent signs, all of which have
    // meaning in SQL text or format patterns; each must read back unchanged.
    m_location in = location(2, QStringLiteral("A-'01'@remark"), 1);
    in.uname = QStringLiteral("N:5");
    in.remark = QStringLiteral("K:x|100%");
    in.isLock = 1;
    in.isVirtual = 1;
    in.state = 0;
    in.capacity = Decimal::FromText("0.25").value();
    dal.Add(in);

    const m_location out = dal.GetModel(2);
    EXPECT_EQ(out.id, 2);
    EXPECT_EQ(out.locationCode, in.locationCode);
    EXPECT_EQ(out.uname, in.uname);
    EXPECT_DOUBLE_EQ(out.capacity.toDouble(), 0.25);
    EXPECT_EQ(out.parentId, 1);
    EXPECT_EQ(out.orderby, 3);
    EXPECT_EQ(out.isLock, 1);
    EXPECT_EQ(out.isVirtual, 1);
    EXPECT_EQ(out.state, 0);
    EXPECT_EQ(out.remark, in.remark);
    // The parent fields are filled from row 1, and the three names follow the flags set above:
    // locked 1, virtual 1, state 0.
    EXPECT_EQ(out.parentlocationCode, QStringLiteral("A"));
    EXPECT_EQ(out.parentName, QStringLiteral("库位A"));
    EXPECT_EQ(out.lockName, QStringLiteral("锁定"));
    EXPECT_EQ(out.VirtualName, QStringLiteral("虚拟库位"));
    EXPECT_EQ(out.stateName, QStringLiteral("禁用"));
    // iCount counts direct children: row 2 has none, while row 1 counts row 2 and gets 1.
    EXPECT_EQ(out.iCount, 0);

    const m_location top = dal.GetModel(1);
    EXPECT_EQ(top.parentId, 0);
    EXPECT_TRUE(top.parentlocationCode.isEmpty());
    EXPECT_TRUE(top.parentName.isEmpty());
    EXPECT_EQ(top.iCount, 1);
    EXPECT_EQ(top.lockName, QStringLiteral("未锁定"));
    EXPECT_EQ(top.VirtualName, QStringLiteral("实体库位"));
    EXPECT_EQ(top.stateName, QStringLiteral("启用"));
}

TEST_F(LocationDataTest, MissingRowAndNullRemarkReadAsEmpty)
{
    // A missing id gives a default model with id 0 and an empty code, not an exception.
    const m_location none = dal.GetModel(5);
    EXPECT_EQ(none.id, 0);
    EXPECT_TRUE(none.locationCode.isEmpty());
    // The raw insert leaves remark NULL, which must read back as an empty string.
    exec(QStringLiteral("insert into tb_location (id,locationCode,uname) values (5,'B','b')"));
    const m_location m = dal.GetModel(5);
    EXPECT_EQ(m.id, 5);
    EXPECT_TRUE(m.remark.isEmpty());
}

// How a code typed into a bill (id 0) or checked for duplicates (own id) resolves.
TEST_F(LocationDataTest, TypedCodeResolves)
{
    m_location disabled = location(1, QStringLiteral("A-01"));
    disabled.state = 0;
    disabled.isLock = 1;
    dal.Add(disabled);
    dal.Add(location(2, QStringLiteral("O'Neil")));

    struct Case {
        int exceptId;
        const char* typed;
        int found;
    };
    // exceptId is the id left out of the search; 0 leaves none out because stored ids here start
    // at 1. found 0 means no match is expected.
    const Case cases[] = {
        {0, "A-01", 1},   // disabled and locked locations resolve too
        {0, "a-01", 1},   // codes compare without letter case
        {0, " A-01", 0},  // blanks are part of the code
        {0, "A-01 ", 0},  //
        {0, "O'Neil", 2}, // an apostrophe is just a character
        {0, "A-%", 0},    // no pattern matching
        {0, "Z-99", 0},   // unknown code
        {1, "A-01", 0},   // a location is no duplicate of itself
        {2, "A-01", 1},   // another location with that code is
    };
    for (const Case& c : cases) {
        const m_location m = dal.GetModelForLocationCode(c.exceptId, QString::fromUtf8(c.typed));
        EXPECT_EQ(m.id, c.found) << c.typed << " except " << c.exceptId;
        if (c.found > 0) {
            // Matches may differ only in letter case: typed "a-01" returns the stored "A-01".
            EXPECT_EQ(m.locationCode.toUpper(), QString::fromUtf8(c.typed).toUpper());
        }
    }
}

TEST_F(LocationDataTest, TreeLevelsAndLists)
{
    dal.Add(location(1, QStringLiteral("A")));
    dal.Add(location(2, QStringLiteral("B")));
    dal.Add(location(3, QStringLiteral("A-1"), 1));

    // GetList takes a parent id: 0 lists the top-level A and B, 1 lists A-1, and 3 has no
    // children.
    const RecordSetPtr top = dal.GetList(0);
    ASSERT_EQ(top->RecordCount(), 2);
    EXPECT_EQ(top->fieldCount(), 16);
    EXPECT_EQ(dal.GetList(1)->RecordCount(), 1);
    EXPECT_EQ(dal.GetList(3)->RecordCount(), 0);

    // Empty and blank select text both mean no filter: all three rows come back and the condition
    // string stays empty.
    for (const QString& sql : {QString(), QStringLiteral("  ")}) {
        const m_recordSet all = dal.GetListForCondition({}, SelectListOf(sql));
        EXPECT_EQ(all.recordCount, 3);
        EXPECT_EQ(all.recordSet->fieldCount(), 16);
        EXPECT_TRUE(all.str_condition.isEmpty());
    }
    const m_recordSet some = dal.GetListForCondition({m_condition(SearchKey::ParentId, LinkOp::Eq, 1)});
    ASSERT_EQ(some.recordCount, 1);
    EXPECT_EQ(some.recordSet->text(0, QStringLiteral("locationCode")), QStringLiteral("A-1"));
}

// A record read and written back keeps its capacity as stored, of its kind
// (another tool's text, an infinity); one whose capacity was changed writes
// the number it holds.
TEST_F(LocationDataTest, AnUnchangedCapacityIsWrittenBackAsStored)
{
    dal.Add(location(1, QStringLiteral("A")));
    // The query reads the SQLite storage class along with the quoted value, so a comparison
    // catches a change of kind as well as a change of value.
    const auto stored = [this] {
        return scalar(QStringLiteral(
                          "select typeof(capacity)||' '||quote(capacity) from tb_location where id=1"))
            .toString()
            .toStdString();
    };
    // The values are non-numeric text, both infinities, empty text, and a real that needs 17
    // significant digits.
    for (const char* value : {"'12.5kg'", "9e999", "-9e999", "''", "1.0000000000000002"}) {
        SCOPED_TRACE(value);
        exec(QStringLiteral("update tb_location set capacity=%1 where id=1").arg(QLatin1String(value)));
        const std::string before = stored();
        m_location m = dal.GetModel(1);
        m.uname = QStringLiteral("改名");
        dal.Update(m);
        EXPECT_EQ(stored(), before);
        m = dal.GetModel(1);
        // Once the capacity is changed, the written value is the number held: 3 is stored as real
        // 3.0, whatever was there before.
        m.capacity = Decimal(3);
        dal.Update(m);
        EXPECT_EQ(stored(), "real 3.0");
    }
}

TEST_F(LocationDataTest, UpdateKeepsOrderAndFailsForAMissingLocation)
{
    dal.Add(location(1, QStringLiteral("A")));
    m_location m = location(1, QStringLiteral("A2"));
    m.orderby = 99;
    m.uname = QStringLiteral("改名");
    m.capacity = Decimal(7);
    m.state = 0;
    dal.Update(m);
    const m_location out = dal.GetModel(1);
    EXPECT_EQ(out.locationCode, QStringLiteral("A2"));
    EXPECT_EQ(out.uname, QStringLiteral("改名"));
    EXPECT_DOUBLE_EQ(out.capacity.toDouble(), 7);
    EXPECT_EQ(out.state, 0);
    // Update writes the code, name, capacity and state, but not orderby: 99 was set and 3 remains.
    EXPECT_EQ(out.orderby, 3);

    // No row 8 exists, so Update throws DbError instead of inserting, and the table still holds
    // one row.
    m.id = 8;
    try {
        dal.Update(m);
        FAIL() << "update of a missing location succeeded";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("当前记录不存在!"));
    }
    EXPECT_EQ(count(QStringLiteral("tb_location")), 1);
}

TEST_F(LocationDataTest, DeleteTakesTheRightsAlongInOneTransaction)
{
    dal.Add(location(1, QStringLiteral("A")));
    dal.Add(location(2, QStringLiteral("B")));
    // Location 1 gets one rights row and location 2 gets two.
    exec(QStringLiteral("insert into tb_location_fun (locationId, departmentId) values (1,1),(2,1),(2,7)"));

    // A location that is gone already is no success.
    const m_DBresult gone = dal.Delete(99);
    EXPECT_FALSE(gone.isResult);
    EXPECT_EQ(gone.str_MsgBox, QStringLiteral("当前记录不存在!"));
    EXPECT_EQ(count(QStringLiteral("tb_location")), 2);
    EXPECT_EQ(count(QStringLiteral("tb_location_fun")), 3);

    // A refused delete keeps the location and its rights.
    exec(QStringLiteral("CREATE TRIGGER keep_location BEFORE DELETE ON tb_location "
                        "BEGIN SELECT RAISE(ABORT, 'location is kept'); END"));
    // The trigger aborts the location delete. Both rights rows for 2 remain, which shows the
    // rights delete was rolled back together with it, and the trigger's text reaches the message.
    const m_DBresult refused = dal.Delete(2);
    EXPECT_FALSE(refused.isResult);
    EXPECT_TRUE(refused.str_MsgBox.contains(QStringLiteral("location is kept")));
    EXPECT_EQ(count(QStringLiteral("tb_location_fun"), QStringLiteral("locationId=2")), 2);
    exec(QStringLiteral("DROP TRIGGER keep_location"));

    ASSERT_TRUE(dal.Delete(2).isResult);
    EXPECT_EQ(count(QStringLiteral("tb_location"), QStringLiteral("id=2")), 0);
    EXPECT_EQ(count(QStringLiteral("tb_location_fun"), QStringLiteral("locationId=2")), 0);
    EXPECT_EQ(count(QStringLiteral("tb_location_fun"), QStringLiteral("locationId=1")), 1);

    // The next location never takes the freed id, and comes without rights.
    m_location next = location(0, QStringLiteral("C"));
    // AddNew writes the assigned id back into next: here 3, even though id 2 was freed.
    dal.AddNew(next);
    EXPECT_EQ(next.id, 3);
    EXPECT_EQ(dal.GetModel(3).locationCode, QStringLiteral("C"));
    EXPECT_EQ(dal.GetModel(2).id, 0);
    EXPECT_EQ(count(QStringLiteral("tb_location_fun"), QStringLiteral("locationId=3")), 0);
}

} // namespace
