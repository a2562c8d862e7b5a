// The packing units of an item open in the goods window, after the clerk was
// disabled at another desk or the department lost the goods rights: 删除,
// 保存 and 默认 each write nothing and say "功能受限,请与系统管理联系!", as the
// item's own 保存 does; the units stay as stored.
#include "GoodsWindowFixture.h"

#include "DataAccess.h"
#include "ScreenShots.h"

namespace
{

class GoodsUnitRightsTest : public GoodsWindowTest
{
  protected:
    void SetUp() override
    {
        GoodsWindowTest::SetUp();
        addColaWithThreeUnits();
        open();
        ASSERT_TRUE(clickGoods(QStringLiteral("G001")));
    }
    QString stored()
    {
        return scalar(QStringLiteral("select group_concat(id||unit||isDefault||rowNo||packQty||"
                                     "coalesce(goodsDetailCode,''), '|') from tb_goods_detail"))
                   .toString() +
               scalar(QStringLiteral("select '#'||rowVersion from tb_goods_head")).toString();
    }

  public:
    // The three unit writes on the 箱 row, as the clerk presses them.
    void deleteBox()
    {
        ui::clickCell(units(), 2, unitCol("unit"));
        ui::click(window.get(), "btn_DetailDelete");
    }
    void saveWithBoxOf24()
    {
        typeCell(2, unitCol("packQty"), QStringLiteral("24"));
        saveUnits();
    }
    void makeBoxDefault()
    {
        ui::clickCell(units(), 2, unitCol("unit"));
        ui::click(window.get(), "btn_setDefault");
    }
};

TEST_F(GoodsUnitRightsTest, UnitWritesOfADisabledClerkOrARightlessDepartmentWriteNothing)
{
    const char* takeAway[] = {
        "update tb_user set isStart=0 where id=1",
        "delete from tb_user_group_fun where departmentId=1 and funCode like 'goodsInfor%'",
    };
    for (const char* change : takeAway) {
        SCOPED_TRACE(change);
        OtherWorkstation other(appDir() + QStringLiteral("wms.db"));
        other.exec(QString::fromUtf8(change));
        const QString before = stored();
        for (const auto& [what, act] : {std::pair{"删除", &GoodsUnitRightsTest::deleteBox},
                                        std::pair{"保存", &GoodsUnitRightsTest::saveWithBoxOf24},
                                        std::pair{"默认", &GoodsUnitRightsTest::makeBoxDefault}}) {
            SCOPED_TRACE(what);
            MsgBox::ClearShown();
            (this->*act)();
            EXPECT_EQ(MsgBox::LastText(), kForbiddenText);
            EXPECT_FALSE(MsgBox::ShownTexts().contains(QStringLiteral("删除成功!")));
            EXPECT_FALSE(MsgBox::ShownTexts().contains(QStringLiteral("设置成功!")));
            EXPECT_EQ(stored(), before);
        }
        exec(QStringLiteral("update tb_user set isStart=1 where id=1"));
        exec(QStringLiteral(
            "insert into tb_user_group_fun (funCode,departmentId) select funCode,1 from tb_sys_fun "
            "where funCode like 'goodsInfor%'"));
        open();
        ASSERT_TRUE(clickGoods(QStringLiteral("G001")));
    }

    // Held again, the same 默认 goes through.
    makeBoxDefault();
    EXPECT_EQ(MsgBox::LastText(), QStringLiteral("设置成功!"));
    EXPECT_EQ(scalar(QStringLiteral("select unit from tb_goods_detail where isDefault=1")).toString(),
              QStringLiteral("箱"));
}

// The refusal as the clerk sees it, for a person to look at.
TEST_F(GoodsUnitRightsTest, Screenshot)
{
    const ScreenShots shots;
    if (!shots.wanted())
        GTEST_SKIP() << "WMS_SCREENSHOT_DIR not set";
    window->resize(1200, 760);
    OtherWorkstation other(appDir() + QStringLiteral("wms.db"));
    other.exec(QStringLiteral("update tb_user set isStart=0 where id=1"));
    deleteBox();
    ASSERT_FALSE(MsgBox::Shown().isEmpty());
    EXPECT_TRUE(shots.takeWithMessage("goods-unit-delete-refused", MsgBox::Shown().last()));
}

} // namespace
