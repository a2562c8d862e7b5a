// The goods window over ids past what a double holds and limits another tool
// stored: each item is saved as itself, and the list sorts the limits as the
// numbers they read as.
#include "GoodsWindowFixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QTest>

namespace
{

class GoodsWideFiguresTest : public GoodsWindowTest
{
  protected:
    void SetUp() override
    {
        GoodsWindowTest::SetUp();
        addType(11, QStringLiteral("五金"));
    }
    void clickHeader(int col)
    {
        QHeaderView* header = list()->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(col) + header->sectionSize(col) / 2,
                                 header->height() / 2));
        QApplication::processEvents();
    }
};

} // namespace

// Items 2^53 and 2^53 + 1 (which a double reads as one number): editing the
// second saves the second, the first stays as it was.
TEST_F(GoodsWideFiguresTest, ItemsPastADoubleAreSavedAsThemselves)
{
    constexpr qint64 kFirst = qint64(1) << 53;
    for (const qint64 edited : {kFirst + 1, kFirst}) {
        SCOPED_TRACE(edited);
        exec(QStringLiteral("delete from tb_goods_detail"));
        exec(QStringLiteral("delete from tb_goods_head"));
        addGoods(kFirst, 11, QStringLiteral("W0"), QStringLiteral("甲"));
        addGoods(kFirst + 1, 11, QStringLiteral("W1"), QStringLiteral("乙"));
        open();
        ASSERT_TRUE(clickGoods(edited == kFirst ? QStringLiteral("W0") : QStringLiteral("W1")));
        EXPECT_EQ(text("txt_id"), QString::number(edited));
        ui::typeInto(window.get(), "txt_goodsName", QStringLiteral("改过"));
        saveGoods();
        EXPECT_EQ(shown().value(1), QStringLiteral("保存成功!"));
        MsgBox::ClearShown();
        for (const qint64 id : {kFirst, kFirst + 1})
            EXPECT_EQ(
                scalar(QStringLiteral("select goodsName from tb_goods_head where id=%1").arg(id)).toString(),
                id == edited ? QStringLiteral("改过")
                             : (id == kFirst ? QStringLiteral("甲") : QStringLiteral("乙")));
        window.reset();
    }
}

// 库存上限 as stored: 'nan', 1e15, 3, 4, '13.75kg', '１２．５' and an empty
// text sort as they read: the empty one first, then 3 < 4 < 12.5 < 13.75 <
// 1e15, then 'nan'; a second click turns it round.
TEST_F(GoodsWideFiguresTest, LimitsSortAsTheNumbersTheyReadAs)
{
    const struct {
        const char* code;
        const char* limit;
    } goods[] = {{"A1", "'nan'"},     {"A2", "1e15"},       {"A3", "3"}, {"A4", "4"},
                 {"A5", "'13.75kg'"}, {"A6", "'１２．５'"}, {"A7", "''"}};
    qint64 id = 0;
    for (const auto& g : goods) {
        addGoods(++id, 11, QString::fromLatin1(g.code), QStringLiteral("品"));
        exec(QStringLiteral("update tb_goods_head set upqty=%1 where id=%2")
                 .arg(QString::fromUtf8(g.limit))
                 .arg(id));
    }
    open();
    clickHeader(frmGoods::lcUpqty);
    EXPECT_EQ(listedCodes(), (QStringList{"A7", "A3", "A4", "A6", "A5", "A2", "A1"}));
    EXPECT_EQ(list()->TextMatrix(7, frmGoods::lcUpqty), QStringLiteral("nan"));
    clickHeader(frmGoods::lcUpqty);
    EXPECT_EQ(listedCodes(), (QStringList{"A1", "A2", "A5", "A6", "A4", "A3", "A7"}));
}
