// A goods or dictionary write checks, inside its transaction, the right its
// window checked: a right taken from the clerk's department on another
// workstation after the window checked it lets nothing be written.

#include "GoodsRace.h"

#include "DataAccess.h"
#include "dal_dictionary.h"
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
