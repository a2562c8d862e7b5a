/*
 * Tests the dictionary data-access class against a test database. The tests cover reading one item
 * with its derived parent name, child count and state text, finding an item by type and name,
 * listing the children of one parent within a type, updating an item, and deleting one. Each test
 * seeds rows with add, which writes straight into tb_dictionary under an id the test picks, and
 * then checks both dal's results and the tables. DictionaryDeleteTest also gives a new department
 * and a new account tag rows in the three rights tables, next to rights of department 1. It counts
 * department 1's rights first so each delete can be shown to leave them alone.
 */
#include "TestEnv.h"

#include "dal_dictionary.h"
#include "sqlHelper.h"

namespace
{

class DictionaryTest : public DbTest
{
  protected:
    // Builds an enabled item (isstart 1) that is top-level unless parentId is given. orderby,
    // remark and isSystemSet keep whatever a default-constructed m_dictionary holds.
    static m_dictionary item(int id, const QString& type, const QString& name, int parentId = 0)
    {
        m_dictionary m;
        m.id = id;
        m.utype = type;
        m.uname = name;
        m.parentId = parentId;
        m.isstart = 1;
        return m;
    }
    // Stores the item as it stands, its id included, as another program
    // (or an older version of the database) left it.
    void add(const m_dictionary& m)
    {
        // Writes with plain SQL rather than through dal, so the test chooses the id. Named
        // parameters carry the text, so names containing a quote, such as "饮料's", are stored
        // unchanged.
        ExecuteSql(QStringLiteral("insert into tb_dictionary (id,utype,uname,parentId,orderBy,remark,isstart,"
                                  "isSystemSet) values (@id,@utype,@uname,@parentId,@orderBy,@remark,"
                                  "@isstart,@isSystemSet)"),
                   ParamMap{{QStringLiteral("@id"), m.id},
                            {QStringLiteral("@utype"), m.utype},
                            {QStringLiteral("@uname"), m.uname},
                            {QStringLiteral("@parentId"), m.parentId},
                            {QStringLiteral("@orderBy"), m.orderby},
                            {QStringLiteral("@remark"), m.remark},
                            {QStringLiteral("@isstart"), m.isstart},
                            {QStringLiteral("@isSystemSet"), m.isSystemSet}});
    }
    dal_dictionary dal;
};

TEST_F(DictionaryTest, AddAndReadBack)
{
    // The apostrophe in the name checks that reads and parent-name lookups do not break on quotes.
    m_dictionary m = item(10, DictionaryType::goodsType, QStringLiteral("饮料's"));
    m.remark = QStringLiteral("备注");
    m.orderby = 3;
    add(m);
    add(item(11, DictionaryType::goodsType, QStringLiteral("可乐"), 10));
    add(item(40000, DictionaryType::goodsType, QStringLiteral("大编号")));
    add(item(40001, DictionaryType::goodsType, QStringLiteral("子项"), 40000));

    const m_dictionary top = dal.GetModel(10);
    EXPECT_EQ(top.uname, QStringLiteral("饮料's"));
    EXPECT_EQ(top.remark, QStringLiteral("备注"));
    EXPECT_EQ(top.orderby, 3);
    // Item 10 is top-level (parent 0), so it has no parent name to show.
    EXPECT_EQ(top.parentName, QString());
    // iCount counts direct children. Only item 11 names 10 as its parent, so the count is 1.
    EXPECT_EQ(top.iCount, 1);
    // isstart 1 reads back as "启用". The update test shows that 0 reads as "停用".
    EXPECT_EQ(top.startName, QStringLiteral("启用"));

    const m_dictionary child = dal.GetModel(11);
    EXPECT_EQ(child.parentId, 10);
    EXPECT_EQ(child.parentName, QStringLiteral("饮料's"));
    // Item 11 has no children of its own, so the count is 0 even though it sits under a parent.
    EXPECT_EQ(child.iCount, 0);
    // Items above 32767 can be parents.
    EXPECT_EQ(dal.GetModel(40001).parentName, QStringLiteral("大编号"));

    // Both id 0 and an id with no row give back an item whose id is 0, and callers test that id
    // for "not found".
    EXPECT_EQ(dal.GetModel(0).id, 0);
    EXPECT_EQ(dal.GetModel(999).id, 0);
}

TEST_F(DictionaryTest, FindByName)
{
    add(item(10, DictionaryType::goodsType, QStringLiteral("O'Brien")));
    add(item(11, DictionaryType::customerType, QStringLiteral("批发")));
    // The type is given as the text stored in utype. Item 1 "系统管理" under "department" comes from
    // the database's own rows, not from this test.
    const struct {
        const char* type;
        const char* name;
        int expectedId;
    } cases[] = {
        {"goodsType", "O'Brien", 10}, {"goodsType", "o'brien", 10}, // names compare without letter case
        {"goodsType", "批发", 0},                                   // exists only under another type
        {"customerType", "批发", 11}, {"department", "系统管理", 1}, {"goodsType", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dal.GetModelForName(QString::fromUtf8(c.type), QString::fromUtf8(c.name)).id, c.expectedId);
    }
}

TEST_F(DictionaryTest, ListChildrenOfOneParentWithinOneType)
{
    add(item(10, DictionaryType::goodsType, QStringLiteral("B")));
    add(item(12, DictionaryType::goodsType, QStringLiteral("A")));
    add(item(11, DictionaryType::goodsType, QStringLiteral("B1"), 10));
    add(item(13, DictionaryType::customerType, QStringLiteral("C")));
    // Collects the id column in the record set's row order, so comparing lists checks order as
    // well as membership.
    auto ids = [](const RecordSetPtr& rs) {
        QList<int> out;
        for (int r = 0; r < rs->RecordCount(); ++r)
            out << rs->value(r, QStringLiteral("id")).toInt();
        return out;
    };
    // Parent 0 lists only the top-level items of the asked type: 11 is a child and 13 is a
    // customer type.
    EXPECT_EQ(ids(dal.GetList(DictionaryType::goodsType, 0)), (QList<int>{10, 12}));
    EXPECT_EQ(ids(dal.GetList(DictionaryType::goodsType, 10)), (QList<int>{11}));
    EXPECT_TRUE(ids(dal.GetList(DictionaryType::goodsType, 11)).isEmpty());
    EXPECT_EQ(ids(dal.GetList(DictionaryType::customerType, 0)), (QList<int>{13}));
}

TEST_F(DictionaryTest, UpdateNeverTouchesOrderOrSystemMark)
{
    // Gives system item 2 a known orderBy directly in the table, so the test can see whether
    // Update overwrites it.
    exec(QStringLiteral("update tb_dictionary set orderBy=5 where id=2"));
    m_dictionary m = dal.GetModel(2); // a system item
    m.uname = QStringLiteral("新名");
    m.remark = QStringLiteral("r");
    m.isstart = 0;
    m.orderby = 9;
    m.isSystemSet = 0;
    // Update writes name, remark and isstart, but it leaves orderBy at 5 (not 9) and isSystemSet
    // at 1 (not 0).
    dal.Update(m);
    const m_dictionary back = dal.GetModel(2);
    EXPECT_EQ(back.uname, QStringLiteral("新名"));
    EXPECT_EQ(back.isstart, 0);
    EXPECT_EQ(back.startName, QStringLiteral("停用"));
    EXPECT_EQ(back.orderby, 5);
    EXPECT_EQ(back.isSystemSet, 1);

    // An item deleted meanwhile is not "saved".
    m.id = 999;
    // For an id with no row, Update throws DbError with the "not found" text rather than quietly
    // changing nothing.
    try {
        dal.Update(m);
        ADD_FAILURE() << "no error";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("当前记录不存在!"));
    }
}

class DictionaryDeleteTest : public DictionaryTest
{
  protected:
    void SetUp() override
    {
        DictionaryTest::SetUp();
        add(item(20, DictionaryType::department, QStringLiteral("仓储部")));
        add(item(21, DictionaryType::accountType, QStringLiteral("二账")));
        // Department 20 gets two function rows, one location row and two account rows (accounts 2
        // and 21), 5 in all, the count the failure tests check. Department 1 gets one row in each
        // table, and its account row grants tag 21.
        exec(QStringLiteral(
            "insert into tb_user_group_fun (funCode,departmentId) values ('a',20),('b',20),('a',1)"));
        exec(QStringLiteral("insert into tb_location_fun (locationId,departmentId) values (5,20),(5,1)"));
        exec(QStringLiteral(
            "insert into tb_account_fun (accountId,departmentId) values (2,20),(21,1),(21,20)"));
        // Taken after seeding, so department 1's count (3) includes its row for account tag 21.
        systemRights = rightsOf(1);
    }
    int systemRights = 0;
    // Sums the rows naming the department across the three rights tables.
    int rightsOf(int department)
    {
        const QString where = QStringLiteral("departmentId=%1").arg(department);
        return count(QStringLiteral("tb_user_group_fun"), where) +
               count(QStringLiteral("tb_location_fun"), where) +
               count(QStringLiteral("tb_account_fun"), where);
    }
};

TEST_F(DictionaryDeleteTest, DepartmentGoesWithItsRights)
{
    // Delete reports through m_DBresult instead of throwing: isResult is false when it fails, and
    // str_MsgBox holds the reason.
    const m_DBresult r = dal.Delete(20);
    ASSERT_TRUE(r.isResult) << r.str_MsgBox.toStdString();
    EXPECT_EQ(dal.GetModel(20).id, 0);
    EXPECT_EQ(rightsOf(20), 0);
    // Deleting department 20 removes only rows whose departmentId is 20, so department 1 keeps all
    // 3 rows.
    EXPECT_EQ(rightsOf(1), systemRights); // 系统管理 keeps its own, also its grant of account tag 21
}

TEST_F(DictionaryDeleteTest, AccountTagGoesWithItsGrants)
{
    // Deleting account tag 21 removes its rows for every department, including department 1's
    // grant, but keeps department 20's grant of account 2.
    ASSERT_TRUE(dal.Delete(21).isResult);
    EXPECT_EQ(count(QStringLiteral("tb_account_fun"), QStringLiteral("accountId=21")), 0);
    EXPECT_EQ(count(QStringLiteral("tb_account_fun"), QStringLiteral("accountId=2 and departmentId=20")), 1);
}

TEST_F(DictionaryDeleteTest, FailureKeepsTheRightsToo)
{
    // An SQLite trigger that aborts any delete on tb_dictionary. The test then requires that the
    // failed delete also leaves all 5 rights rows of department 20 in place.
    exec(QStringLiteral(
        "create trigger refuse before delete on tb_dictionary begin select raise(abort,'refused'); end"));
    const m_DBresult r = dal.Delete(20);
    EXPECT_FALSE(r.isResult);
    // The database's own error text reaches str_MsgBox.
    EXPECT_TRUE(r.str_MsgBox.contains(QStringLiteral("refused"))) << r.str_MsgBox.toStdString();
    EXPECT_EQ(dal.GetModel(20).id, 20);
    EXPECT_EQ(rightsOf(20), 5);
}

TEST_F(DictionaryDeleteTest, ItemGoneMeanwhileIsReported)
{
    // A missing id gives the "not found" text, and no rights rows are removed on the way.
    const m_DBresult r = dal.Delete(999);
    EXPECT_FALSE(r.isResult);
    EXPECT_EQ(r.str_MsgBox, QStringLiteral("当前记录不存在!"));
    EXPECT_EQ(rightsOf(20), 5);
}

} // namespace
