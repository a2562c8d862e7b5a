// A goods or dictionary write checks, inside its transaction, the right its
// window checked: a right taken from the clerk's department on another
// workstation after the window checked it lets nothing be written.

#include "GoodsRace.h"

#include "DataAccess.h"
#include "dal_dictionary.h"
#include "dal_goods_detail.h"
#include "m_funCode.h"

#include <functional>

namespace
{

class CatalogueRightsTest : public GoodsRace
{
  protected:
    void SetUp() override
    {
        GoodsRace::SetUp();
        loginAs(1);
    }
    QString saveGoods(m_goods_head g)
    {
        m_goods_detail u = unit();
        return dal_goods_head().Save(g, u).str_MsgBox;
    }
    static m_dictionary dictionaryItem(const QString& name)
    {
        m_dictionary d;
        d.utype = QStringLiteral("goodsType");
        d.uname = name;
        d.isstart = 1;
        return d;
    }
};

} // namespace

// Each write with its right taken at the last moment before its transaction:
// refused with the windows' text, the database as it was; with the right held
// again the same write goes through.
TEST_F(CatalogueRightsTest, EachGuardedWriteChecksItsRightInsideItsTransaction)
{
    m_goods_head stored = item(QStringLiteral("G1"));
    m_goods_detail storedUnit = unit();
    ASSERT_TRUE(dal_goods_head().Save(stored, storedUnit).isResult);
    m_dictionary storedItem = dictionaryItem(QStringLiteral("果汁"));
    ASSERT_TRUE(dal_dictionary().Save(storedItem).isEmpty());

    const GuardedWrite cases[] = {
        {"new goods item", FunCodeTable.goodsInfor_save(),
         [&] { return saveGoods(item(QStringLiteral("G2"))); },
         QStringLiteral("select count(*) from tb_goods_head")},
        {"goods item saved again", FunCodeTable.goodsInfor_update(),
         [&] {
             m_goods_head g = dal_goods_head().GetModel(stored.id);
             g.goodsName = QStringLiteral("改过");
             return saveGoods(g);
         },
         QStringLiteral("select goodsName || rowVersion from tb_goods_head where goodsCode = 'G1'")},
        {"goods item deleted", FunCodeTable.goodsInfor_delete(),
         [&] { return dal_goods_head().Delete(stored.id).str_MsgBox; },
         QStringLiteral("select count(*) from tb_goods_head")},
        {"new dictionary item", FunCodeTable.dictionary_save(),
         [&] {
             m_dictionary d = dictionaryItem(QStringLiteral("茶"));
             return dal_dictionary().Save(d);
         },
         QStringLiteral("select count(*) from tb_dictionary")},
        {"dictionary item saved again", FunCodeTable.dictionary_update(),
         [&] {
             m_dictionary d = dal_dictionary().GetModel(storedItem.id);
             d.uname = QStringLiteral("改过");
             return dal_dictionary().Save(d);
         },
         QStringLiteral("select uname || rowVersion from tb_dictionary where id = %1").arg(storedItem.id)},
        {"dictionary item deleted", FunCodeTable.dictionary_delete(),
         [&] { return dal_dictionary().Delete(storedItem.id).str_MsgBox; },
         QStringLiteral("select count(*) from tb_dictionary")},
    };
    for (const GuardedWrite& c : cases)
        ExpectRightCheckedInside(c);
    // The refusal is shown as the goods window's own warning.
    EXPECT_TRUE(dal_goods_head::IsSaveRefusal(kForbiddenText));
}

namespace
{

// A stored item with three packing units, 瓶 the default.
class UnitRightsTest : public CatalogueRightsTest
{
  protected:
    void SetUp() override
    {
        CatalogueRightsTest::SetUp();
        m_goods_head g = item(QStringLiteral("G1"));
        m_goods_detail u = unit(QStringLiteral("6901"));
        ASSERT_TRUE(dal_goods_head().Save(g, u).isResult);
        headId = g.id;
        resetUnits();
    }
    // 瓶 (the default), 箱 and 托 as stored units of the item.
    void resetUnits()
    {
        exec(QStringLiteral("delete from tb_goods_detail"));
        exec(QStringLiteral(
                 "insert into tb_goods_detail (id,headId,isDefault,rowNo,goodsDetailCode,unit,packQty,"
                 "weight,inPrice,salePrice) values (101,%1,1,1,'6901','瓶',1,0.5,2.5,3),"
                 "(102,%1,0,2,'6902','箱',12,6,30,36),(103,%1,0,3,'6903','托',480,240,1200,'1440')")
                 .arg(headId));
    }
    int version() const { return dal_goods_head().GetModel(headId).rowVersion; }
    // Every stored unit's columns as stored, with their kinds, and the item's stamp.
    QString units()
    {
        return scalar(QStringLiteral("select (select group_concat(r, '|') from (select id||':'||headId||':'||"
                                     "isDefault||':'||rowNo||':'||quote(goodsDetailCode)||':'||unit||':'||"
                                     "quote(packQty)||':'||quote(weight)||':'||quote(inPrice)||':'||"
                                     "quote(salePrice) as r from tb_goods_detail order by id))") +
                      QStringLiteral(" || '#' || (select rowVersion from tb_goods_head)"))
            .toString();
    }
    // The three unit writes of the goods window, each as the window hands it over.
    struct UnitWrite {
        const char* what;
        std::function<QString()> write;
    };
    QList<UnitWrite> unitWrites()
    {
        return {
            {"unit deleted",
             [this] {
                 int v = version();
                 return dal_goods_detail().Delete(boxId, v).str_MsgBox;
             }},
            {"units saved",
             [this] {
                 int v = version();
                 QList<m_goods_detail> rows{unit(QStringLiteral("6901"))};
                 rows[0].headId = headId;
                 return dal_goods_detail()
                     .SaveUnits(headId, v, rows, {}, {{101, QStringLiteral("6901")}})
                     .str_MsgBox;
             }},
            {"default unit set",
             [this] {
                 int v = version();
                 return dal_goods_detail().Update_Default(boxId, headId, v).str_MsgBox;
             }},
        };
    }
    qint64 headId = 0;
    const qint64 boxId = 102;
};

} // namespace

// A packing unit's delete, the unit grid's save and the default mark change
// the stored item: each needs its update right inside its write.
TEST_F(UnitRightsTest, EachUnitWriteChecksTheGoodsRightInsideItsTransaction)
{
    for (const auto& [what, write] : unitWrites()) {
        ExpectRightCheckedInside({what, FunCodeTable.goodsInfor_update(), write,
                                  QStringLiteral("select group_concat(id||unit||isDefault) from "
                                                 "tb_goods_detail")});
        resetUnits();
    }
}

// A clerk disabled at another desk (whatever right the department holds) or
// a department without the goods rights writes no unit: the units stay byte
// for byte as they were, the item's stamp too.
TEST_F(UnitRightsTest, UnitWritesOfADisabledClerkOrARightlessDepartmentWriteNothing)
{
    const QStringList takeAway[] = {
        {QStringLiteral("update tb_user set isStart=0 where id=1")},
        {QStringLiteral("delete from tb_user_group_fun where departmentId=1 and funCode like 'goodsInfor%'")},
    };
    for (const QStringList& statements : takeAway) {
        SCOPED_TRACE(statements.join(';').toStdString());
        for (const auto& [what, write] : unitWrites()) {
            SCOPED_TRACE(what);
            const QString before = units();
            {
                WriteBeforeTransaction race(*other, statements, 1);
                EXPECT_EQ(write(), kForbiddenText);
            }
            EXPECT_EQ(units(), before);
            exec(QStringLiteral("update tb_user set isStart=1 where id=1"));
            exec(QStringLiteral("insert into tb_user_group_fun (funCode, departmentId) values "
                                "('goodsInfor_update', 1)"));
        }
    }
    // Stored units and ones handed without an id alike.
    m_goods_detail lone = unit(QStringLiteral("6909"));
    lone.headId = headId;
    lone.isDefault = 0;
    other->exec(QStringLiteral("update tb_user set isStart=0 where id=1"));
    EXPECT_THROW(dal_goods_detail().Add(lone), DbError);
    m_goods_detail box = dal_goods_detail().GetModel(boxId);
    box.packQty = Decimal(48);
    EXPECT_THROW(dal_goods_detail().Update(box), DbError);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from tb_goods_detail where goodsDetailCode='6909' or "
                                    "packQty=48"))
                  .toInt(),
              0);
}

// A unit handed without an id is stored under a new one, never under id 0.
TEST_F(UnitRightsTest, AUnitAddedWithoutAnIdTakesANewOne)
{
    m_goods_detail lone = unit(QStringLiteral("6909"));
    lone.headId = headId;
    lone.isDefault = 0;
    lone.id = dal_goods_detail().Add(lone);
    EXPECT_GT(lone.id, boxId);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from tb_goods_detail where id<1")).toInt(), 0);
    EXPECT_EQ(
        scalar(QStringLiteral("select id from tb_goods_detail where goodsDetailCode='6909'")).toLongLong(),
        lone.id);
}
