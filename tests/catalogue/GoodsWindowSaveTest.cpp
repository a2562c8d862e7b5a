/*
 * Tests for the goods window's editing side: creating, copying, updating and deleting items, and
 * saving the unit grid. GoodsSaveTest seeds two types and two items, A1 with one unit and C3 with
 * two. Each test fills boxes and cells through key and paste events, queues the answer to the
 * confirmation, and checks the exact run of messages and the rows stored. Together the tests fix
 * the order of a save's checks: field checks before the question, then the uniqueness of codes and
 * barcodes, then the right. They also require that figures written by other tools survive a save
 * that leaves them untouched, and that ids wider than 32 bits, rows deleted elsewhere, and a write
 * aborted by a trigger are each reported and leave the stored rows unchanged.
 */
#include "GoodsWindowFixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <functional>
#include <utility>
#include <vector>

using namespace ui;

namespace
{

// The question asked before each goods save, and the message after a successful one.
const QString kQuestion = QStringLiteral("确定保存当前货品?");
const QString kSaved = QStringLiteral("保存成功!");

QString dupText(const QStringList& values)
{
    // Each value is followed by a comma, then a CRLF comes before the closing line. For example,
    // {"B7"} gives "有以下条码重复:\r\nB7,\r\n请重新设置!".
    return QStringLiteral("有以下条码重复:\r\n") + values.join(',') + QStringLiteral(",\r\n请重新设置!");
}

class GoodsSaveTest : public GoodsWindowTest
{
  protected:
    void SetUp() override
    {
        GoodsWindowTest::SetUp();
        addType(11, QStringLiteral("五金"));
        addType(12, QStringLiteral("日用"));
        // With the fixture's id scheme, A1's only unit is id 11 with barcode 690001. C3's units
        // are ids 21 (条, default, barcode 111) and 22 (包, barcode 222).
        addGoods(1, 11, QStringLiteral("A1"), QStringLiteral("螺丝"), {QStringLiteral("盒:690001")});
        addGoods(2, 12, QStringLiteral("C3"), QStringLiteral("毛巾"),
                 {QStringLiteral("条:111"), QStringLiteral("包:222")});
    }
    // Pastes text over the whole of a box, as a clerk does.
    void pasteInto(const char* box, const QString& text)
    {
        // Select-all followed by paste replaces the whole text in one edit rather than key by key.
        // This lets a box receive strings such as 1e-20 or NaN, whose letters a number box refuses
        // when they are typed.
        QGuiApplication::clipboard()->setText(text);
        ui::focusOn(window->findChild<QWidget*>(QLatin1String(box)));
        ui::press(Qt::Key_A, Qt::ControlModifier);
        ui::press(Qt::Key_V, Qt::ControlModifier);
    }
};

TEST_F(GoodsSaveTest, ANewItemIsStoredWithItsDefaultUnitAndShown)
{
    open();
    EXPECT_EQ(listedCodes(), (QStringList{"A1", "C3"}));
    EXPECT_EQ(text("txt_goodsCode"), QStringLiteral("A1")) << "the first row fills the form";

    // The code and barcode carry apostrophes to check they are stored as typed. The checks below
    // double the quote only because it sits inside an SQL literal.
    fillNew(QStringLiteral("N'9"), QStringLiteral("扳手"), QStringLiteral("日用"), QStringLiteral("把"),
            QStringLiteral("770'1"));
    typeInto(window.get(), "txt_packQty", QStringLiteral("12a.5"));
    EXPECT_EQ(text("txt_packQty"), QStringLiteral("12.5")) << "a number box takes no letters";
    saveGoods();

    EXPECT_EQ(shown(), (QStringList{kQuestion, kSaved}));
    // The new head takes id 3 after the seeded 1 and 2, the type id 12 of 日用, pinyin BS from 扳手,
    // and creator admin.
    EXPECT_EQ(scalar("select goodsTypeId from tb_goods_head where goodsCode='N''9'").toInt(), 12);
    EXPECT_EQ(scalar("select id from tb_goods_head where goodsCode='N''9'").toInt(), 3);
    EXPECT_EQ(scalar("select pinyin from tb_goods_head where id=3").toString(), QStringLiteral("BS"));
    EXPECT_EQ(scalar("select creator from tb_goods_head where id=3").toString(), QStringLiteral("admin"));
    EXPECT_EQ(unitsOf(3), QStringList{QStringLiteral("把:770'1:1")});
    // The new unit takes id 23, one past the highest seeded unit id 22. It is the default unit and
    // stores packQty 12.5.
    EXPECT_EQ(scalar("select id from tb_goods_detail where headId=3").toInt(), 23);
    EXPECT_EQ(scalar("select packQty from tb_goods_detail where headId=3").toDouble(), 12.5);
    // The list is searched again and the new item is the current row, shown in the form.
    EXPECT_EQ(listedCodes().size(), 3);
    // After the save, the list is searched again and its current row is the new item, which the
    // form and the unit grid then show.
    EXPECT_EQ(list()->TextMatrix(list()->Row(), listCol("goodsCode")), QStringLiteral("N'9"));
    EXPECT_EQ(text("txt_id"), QStringLiteral("3"));
    EXPECT_EQ(units()->TextMatrix(1, unitCol("unit")), QStringLiteral("把"));
}

// Ids past 32 bits: another program's goods type (2^32 + 12, which 32 bits
// would read as 日用) and goods item (2^32 + 1, read as 螺丝): the item shows
// its own units, and a new item is saved under the type chosen.
TEST_F(GoodsSaveTest, TypesAndItemsPast32BitsKeepTheirOwnIds)
{
    // In their low 32 bits these ids equal 12 and 1. An id cut to 32 bits would therefore show
    // 日用's items or 螺丝's units instead of their own.
    constexpr qint64 kWideType = (qint64(1) << 32) + 12;
    constexpr qint64 kWideItem = (qint64(1) << 32) + 1;
    addType(kWideType, QStringLiteral("远货"));
    addGoods(kWideItem, 11, QStringLiteral("W1"), QStringLiteral("远件"), {QStringLiteral("箱:990001")});
    open();
    ASSERT_TRUE(clickGoods(QStringLiteral("W1")));
    EXPECT_EQ(text("txt_id"), QString::number(kWideItem));
    EXPECT_EQ(units()->TextMatrix(1, unitCol("unit")), QStringLiteral("箱"));

    fillNew(QStringLiteral("N1"), QStringLiteral("扳手"), QStringLiteral("远货"), QStringLiteral("把"));
    saveGoods();
    EXPECT_EQ(shown(), (QStringList{kQuestion, kSaved}));
    EXPECT_EQ(scalar("select goodsTypeId from tb_goods_head where goodsCode='N1'").toLongLong(), kWideType);
    // The new item's id follows the wide one, at 2^32 + 2, and its type id is stored in full.
    EXPECT_EQ(scalar("select id from tb_goods_head where goodsCode='N1'").toLongLong(), kWideItem + 1);
}

TEST_F(GoodsSaveTest, EachRefusalStopsWithItsMessageAndWritesNothing)
{
    struct Case {
        const char* what;
        std::function<void()> fill;
        QStringList messages;
        const char* focus;
    };
    const QList<Case> cases = {
        {"blank code",
         [this] {
             fillNew(QStringLiteral("  "), QStringLiteral("x"), QStringLiteral("五金"), QStringLiteral("个"));
         },
         {QStringLiteral("货品编码不能为空!")},
         "txt_goodsCode"},
        {"no name",
         [this] { fillNew(QStringLiteral("Z1"), QString(), QStringLiteral("五金"), QStringLiteral("个")); },
         {QStringLiteral("货品名称不能为空!")},
         "txt_goodsName"},
        {"no unit",
         [this] {
             fillNew(QStringLiteral("Z1"), QStringLiteral("x"), QStringLiteral("五金"), QStringLiteral(" "));
         },
         {QStringLiteral("单位不能为空!")},
         "txt_unit"},
        {"pack below 1",
         [this] {
             fillNew(QStringLiteral("Z1"), QStringLiteral("x"), QStringLiteral("五金"), QStringLiteral("个"));
             typeInto(window.get(), "txt_packQty", QStringLiteral(".5"));
         },
         {QStringLiteral("内装数不能小于1!")},
         "txt_packQty"},
        {"weight pasted beyond the places kept",
         [this] {
             fillNew(QStringLiteral("Z1"), QStringLiteral("x"), QStringLiteral("五金"), QStringLiteral("个"));
             // 1e-20 is refused for having more than 9 decimal places, even though it is a valid
             // number.
             QGuiApplication::clipboard()->setText(QStringLiteral("1e-20"));
             ui::focusOn(window->findChild<QWidget*>(QStringLiteral("txt_weight")));
             ui::press(Qt::Key_A, Qt::ControlModifier);
             ui::press(Qt::Key_V, Qt::ControlModifier);
         },
         {QStringLiteral("重量小数位数过多,最多9位小数!")},
         "txt_weight"},
        {"price pasted beyond what a text holds",
         [this] {
             fillNew(QStringLiteral("Z1"), QStringLiteral("x"), QStringLiteral("五金"), QStringLiteral("个"));
             // 1e1001 parses as a number, but its integer part exceeds the 15 digits allowed.
             QGuiApplication::clipboard()->setText(QStringLiteral("1e1001"));
             ui::focusOn(window->findChild<QWidget*>(QStringLiteral("txt_salePrice")));
             ui::press(Qt::Key_A, Qt::ControlModifier);
             ui::press(Qt::Key_V, Qt::ControlModifier);
         },
         {QStringLiteral("销售价数值过大,整数部分最多15位!")},
         "txt_salePrice"},
        {"a paste is never cut: 20 digits are refused whole",
         [this] {
             fillNew(QStringLiteral("Z1"), QStringLiteral("x"), QStringLiteral("五金"), QStringLiteral("个"));
             pasteInto("txt_packQty", QStringLiteral("12345678901234567890"));
         },
         {QStringLiteral("内装数位数过多,最多15位有效数字!")},
         "txt_packQty"},
        {"price pasted spelling no number",
         [this] {
             fillNew(QStringLiteral("Z1"), QStringLiteral("x"), QStringLiteral("五金"), QStringLiteral("个"));
             pasteInto("txt_inPrice", QStringLiteral("1,5"));
         },
         {QStringLiteral("进货价必须是数字!")},
         "txt_inPrice"},
        {"limit pasted spelling no number",
         [this] {
             fillNew(QStringLiteral("Z1"), QStringLiteral("x"), QStringLiteral("五金"), QStringLiteral("个"));
             pasteInto("txt_upqty", QStringLiteral("NaN"));
         },
         {QStringLiteral("库存上限必须是数字!")},
         "txt_upqty"},
        {"code of another item, other letter case",
         [this] {
             fillNew(QStringLiteral("c3"), QStringLiteral("x"), QStringLiteral("五金"), QStringLiteral("个"));
         },
         {QStringLiteral("货品编码[c3]存在,请重新输入!")},
         "txt_goodsCode"},
        {"answered No",
         [this] {
             fillNew(QStringLiteral("Z1"), QStringLiteral("x"), QStringLiteral("五金"), QStringLiteral("个"));
             answer(MsgAnswer::No);
         },
         {kQuestion},
         nullptr},
    };
    // The window is opened once and the cases run one after another. Each fill begins with
    // fillNew, which presses 新建 before typing.
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MsgBox::ClearShown();
        c.fill();
        // No answer is queued before this click, so every refusal other than the last case must
        // come before the question. Only "answered No" reaches the question.
        click(window.get(), "btn_GoodsSave");
        EXPECT_EQ(shown(), c.messages);
        // The two seeded items remain after every case.
        EXPECT_EQ(count("tb_goods_head"), 2);
        // A refusal puts focus on the box at fault. The No case has no box to check.
        if (c.focus) {
            EXPECT_EQ(window->focusWidget(), child<QWidget>(window.get(), c.focus));
        }
    }
}

TEST_F(GoodsSaveTest, WithoutEnabledTypesTheSaveAsksForOne)
{
    // With every type disabled the type box is empty, so the save stops at the type check before
    // the question.
    exec("update tb_dictionary set isstart=0");
    open();
    fillNew(QStringLiteral("Z1"), QStringLiteral("x"), QString(), QStringLiteral("个"));
    click(window.get(), "btn_GoodsSave");
    EXPECT_EQ(shown(), QStringList{QStringLiteral("货品类别不能为空!")});
    EXPECT_EQ(count("tb_goods_head"), 2);
}

TEST_F(GoodsSaveTest, CodesAndBarcodesStayUniqueAcrossTheCatalogue)
{
    struct Case {
        const char* what;
        std::function<void()> act;
        QString refusal; // empty: the save goes through
    };
    const QList<Case> cases = {
        {"code equal to another item's barcode",
         [this] {
             fillNew(QStringLiteral("690001"), QStringLiteral("x"), QStringLiteral("五金"),
                     QStringLiteral("个"));
             // The new code 690001 equals A1's stored barcode, so codes and barcodes are checked
             // against each other across the whole catalogue.
             saveGoods();
         },
         dupText({QStringLiteral("690001")})},
        {"code equal to its own barcode",
         [this] {
             fillNew(QStringLiteral("B7"), QStringLiteral("x"), QStringLiteral("五金"), QStringLiteral("个"),
                     QStringLiteral("B7"));
             saveGoods();
         },
         dupText({QStringLiteral("B7")})},
        {"barcode equal to a stored code in other letter case",
         [this] {
             fillNew(QStringLiteral("Z1"), QStringLiteral("x"), QStringLiteral("五金"), QStringLiteral("个"),
                     QStringLiteral("c3"));
             // The barcode c3 equals the stored code C3 in a different letter case, so only the
             // value is checked, case-insensitively.
             saveGoods();
         },
         QStringLiteral("c3")},
        {"copy keeps the barcode, which is then taken",
         [this] {
             ASSERT_TRUE(clickGoods(QStringLiteral("A1")));
             // Copy keeps A1's barcode 690001 along with the rest of the form, so saving the copy
             // as A2 collides with A1's unit.
             click(window.get(), "btn_GoodsCopy");
             typeInto(window.get(), "txt_goodsCode", QStringLiteral("A2"));
             saveGoods();
         },
         dupText({QStringLiteral("690001")})},
        {"a stored item saved unchanged in code and barcode",
         [this] {
             ASSERT_TRUE(clickGoods(QStringLiteral("A1")));
             typeInto(window.get(), "txt_goodsName", QStringLiteral("六角螺丝"));
             saveGoods();
         },
         {}},
        {"a stored code changed in letter case only",
         [this] {
             ASSERT_TRUE(clickGoods(QStringLiteral("A1")));
             // Changing A1 to a1 goes through, because an item's own code does not count as a
             // duplicate of itself.
             typeInto(window.get(), "txt_goodsCode", QStringLiteral("a1"));
             saveGoods();
         },
         {}},
        {"an apostrophe is just a character",
         [this] {
             fillNew(QStringLiteral("O'Brien"), QStringLiteral("x"), QStringLiteral("五金"),
                     QStringLiteral("个"), QStringLiteral("O''Brien"));
             saveGoods();
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case opens a fresh window and resets it at the end, so every case starts from the
        // first row. Saves that go through stay in the database for the cases that follow.
        open();
        MsgBox::ClearShown();
        const int before = count("tb_goods_head");
        // The codes and names are concatenated before the act, so a refusal can be checked to have
        // changed nothing.
        const QString stateBefore =
            scalar("select group_concat(goodsCode||goodsName) from tb_goods_head").toString();
        c.act();
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(shown(), (QStringList{kQuestion, kSaved}));
        } else {
            ASSERT_EQ(shown().size(), 2);
            EXPECT_EQ(shown().at(0), kQuestion);
            // A refusal that starts with 有以下 is compared whole. Any other refusal is a value that
            // must appear in the duplicate message in any letter case.
            if (c.refusal.startsWith(QStringLiteral("有以下"))) {
                EXPECT_EQ(shown().at(1), c.refusal);
            } else {
                EXPECT_TRUE(shown().at(1).startsWith(QStringLiteral("有以下条码重复:\r\n")) &&
                            shown().at(1).contains(c.refusal, Qt::CaseInsensitive))
                    << shown().at(1).toStdString();
            }
            EXPECT_EQ(count("tb_goods_head"), before);
            EXPECT_EQ(scalar("select group_concat(goodsCode||goodsName) from tb_goods_head").toString(),
                      stateBefore);
        }
        window.reset();
    }
    // Item 1 keeps the code a1 from the letter-case case, which shows that accepted cases carried
    // over.
    EXPECT_EQ(scalar("select goodsCode from tb_goods_head where id=1").toString(), QStringLiteral("a1"));
    EXPECT_EQ(
        scalar("select goodsDetailCode from tb_goods_detail where goodsDetailCode like 'O%'").toString(),
        QStringLiteral("O''Brien"));
}

TEST_F(GoodsSaveTest, ADuplicateAlreadyStoredBlocksEverySaveThatAddsAValue)
{
    // DUP and dup clash in letter case before the window ever opens. So a new item's save is
    // refused with a message naming DUP, even though the item's own code is new.
    addGoods(5, 11, QStringLiteral("DUP"), QStringLiteral("甲"));
    addGoods(6, 11, QStringLiteral("dup"), QStringLiteral("乙"));
    open();
    fillNew(QStringLiteral("NEW1"), QStringLiteral("x"), QStringLiteral("五金"), QStringLiteral("个"));
    saveGoods();
    ASSERT_EQ(shown().size(), 2);
    EXPECT_TRUE(shown().at(1).contains(QStringLiteral("DUP"), Qt::CaseInsensitive))
        << shown().at(1).toStdString();
    EXPECT_EQ(count("tb_goods_head"), 4);

    // Only the name changes: nothing is added, nothing is checked.
    MsgBox::ClearShown();
    // A rename adds no code or barcode, so the stored clash does not stop it.
    ASSERT_TRUE(clickGoods(QStringLiteral("C3")));
    typeInto(window.get(), "txt_goodsName", QStringLiteral("浴巾"));
    saveGoods();
    EXPECT_EQ(shown(), (QStringList{kQuestion, kSaved}));
}

TEST_F(GoodsSaveTest, TheRightIsCheckedAfterTheQuestionAndTheUniquenessCheck)
{
    // Without goodsInfor_save the duplicate B7 is still reported after the question. Only a unique
    // barcode reaches the rights refusal, and nothing is stored either way.
    takeRight(QStringLiteral("goodsInfor_save"));
    open();
    fillNew(QStringLiteral("B7"), QStringLiteral("x"), QStringLiteral("五金"), QStringLiteral("个"),
            QStringLiteral("B7"));
    saveGoods();
    EXPECT_EQ(shown(), (QStringList{kQuestion, dupText({QStringLiteral("B7")})}));

    MsgBox::ClearShown();
    typeInto(window.get(), "txt_goodsDetailCode", QStringLiteral("B8"));
    saveGoods();
    EXPECT_EQ(shown(), (QStringList{kQuestion, QStringLiteral("功能受限,请与系统管理联系!")}));
    EXPECT_EQ(count("tb_goods_head"), 2);
    EXPECT_EQ(count("tb_goods_detail"), 3);

    // Updating needs its own right.
    MsgBox::ClearShown();
    // Updating an existing item checks goodsInfor_update on its own, so taking that right refuses
    // the rename and keeps 螺丝.
    takeRight(QStringLiteral("goodsInfor_update"));
    ASSERT_TRUE(clickGoods(QStringLiteral("A1")));
    typeInto(window.get(), "txt_goodsName", QStringLiteral("改名"));
    saveGoods();
    EXPECT_EQ(shown(), (QStringList{kQuestion, QStringLiteral("功能受限,请与系统管理联系!")}));
    EXPECT_EQ(scalar("select goodsName from tb_goods_head where id=1").toString(), QStringLiteral("螺丝"));
}

TEST_F(GoodsSaveTest, UpdatingRewritesTheItemAndItsDefaultUnitOnly)
{
    open();
    ASSERT_TRUE(clickGoods(QStringLiteral("C3")));
    EXPECT_EQ(text("txt_unit"), QStringLiteral("条"));
    EXPECT_EQ(combo("cobo_goodsTypeName")->currentText(), QStringLiteral("日用"));
    // The name mixes SQL wildcards, a parameter marker, a pipe and a quote with 251 more
    // characters, to show all of them are stored literally.
    const QString odd = QStringLiteral("%@|'") + QString(251, QChar(u'名'));
    typeInto(window.get(), "txt_goodsName", odd);
    typeInto(window.get(), "txt_goodsDesc", QStringLiteral("@id 'x' |50%|"));
    typeInto(window.get(), "txt_unit", QStringLiteral("卷"));
    typeInto(window.get(), "txt_inPrice", QStringLiteral("3.25"));
    chooseType(QStringLiteral("五金"));
    saveGoods();
    EXPECT_EQ(shown(), (QStringList{kQuestion, kSaved}));
    EXPECT_EQ(scalar("select goodsName from tb_goods_head where id=2").toString(), odd);
    EXPECT_EQ(scalar("select goodsDesc from tb_goods_head where id=2").toString(),
              QStringLiteral("@id 'x' |50%|"));
    EXPECT_EQ(scalar("select goodsTypeId from tb_goods_head where id=2").toInt(), 11);
    // An update keeps the stored createTime.
    EXPECT_EQ(scalar("select createTime from tb_goods_head where id=2").toString(),
              QStringLiteral("2024-01-02 08:00:00"));
    // Only the default unit 21 takes the new unit name 卷 and the price. Unit 22 keeps 包, its
    // barcode 222 and isDefault 0.
    EXPECT_EQ(unitsOf(2), (QStringList{QStringLiteral("卷:111:1"), QStringLiteral("包:222:0")}));
    EXPECT_EQ(scalar("select inPrice from tb_goods_detail where id=21").toDouble(), 3.25);
    EXPECT_EQ(text("txt_inPrice"), QStringLiteral("3.25"));
}

// Figures another tool wrote, of every form a REAL holds, an infinity, and
// texts in the number columns, shown whole or as written and written back
// exactly as stored (kind and value) by a save that changes only a name, and
// by a save of the untouched unit grid.
TEST_F(GoodsSaveTest, UntouchedFiguresAreSavedAsStored)
{
    // Returns the stored type and quoted value of the head's two limits and of each unit's four
    // figures, joined by '|'. Any change in kind or value therefore shows up as a different
    // string.
    const auto rows = [this] {
        return scalar("select group_concat(f, '|') from (select typeof(upqty)||' '||quote(upqty)||' '||"
                      "typeof(downqty)||' '||quote(downqty) as f from tb_goods_head where id=2 union all "
                      "select * from (select rowNo||' '||typeof(packQty)||' '||quote(packQty)||' '||"
                      "typeof(weight)||' '||quote(weight)||' '||typeof(inPrice)||' '||quote(inPrice)||' '||"
                      "typeof(salePrice)||' '||quote(salePrice) from tb_goods_detail where headId=2 order by "
                      "id))")
            .toString();
    };
    // The head's, the default unit's and the second unit's figures; what the
    // boxes and the second unit's cells show (nullptr: not looked at).
    const struct {
        const char* head;
        const char* defaultUnit;
        const char* secondUnit;
        std::vector<std::pair<const char*, const char*>> boxes;
        std::vector<std::pair<const char*, const char*>> cells;
    } cases[] = {
        {"upqty=9e999, downqty='12.5kg'",
         "packQty=9e999, weight=-9e999, inPrice='12.5kg', salePrice=''",
         "packQty='3 箱', weight='inf', inPrice=1, salePrice=x'00ff'",
         {{"txt_upqty", "inf"},
          {"txt_downqty", "12.5kg"},
          {"txt_packQty", "inf"},
          {"txt_weight", "-inf"},
          {"txt_inPrice", "12.5kg"},
          {"txt_salePrice", ""}},
         {{"packQty", "3 箱"}, {"weight", "inf"}, {"inPrice", "1"}}},
        {"upqty=1e-10, downqty=123456789.12345679",
         "packQty=1.0000000000000002, weight=5e-10, inPrice=0.30000000000000004, salePrice=2.0000000001",
         "packQty=12345678901234567, weight=1.5e-300, inPrice=1e20, salePrice=-0.000000001234567",
         {{"txt_upqty", "0.0000000001"},
          {"txt_downqty", "123456789.12345679"},
          {"txt_packQty", "1.0000000000000002"},
          {"txt_weight", "0.0000000005"},
          {"txt_inPrice", "0.30000000000000004"},
          {"txt_salePrice", "2.0000000001"}},
         {{"packQty", "12345678901234568"},
          {"inPrice", "100000000000000000000"},
          {"salePrice", "-0.000000001234567"}}},
    };
    open();
    QString before;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.defaultUnit);
        // Each case's SQL fragments go straight into updates to write another tool's values:
        // infinities through 9e999, texts, a blob, and doubles at the edge of precision.
        exec(QStringLiteral("update tb_goods_head set %1 where id=2").arg(QString::fromUtf8(c.head)));
        exec(QStringLiteral("update tb_goods_detail set %1 where headId=2 and isDefault=1")
                 .arg(QString::fromUtf8(c.defaultUnit)));
        exec(QStringLiteral("update tb_goods_detail set %1 where headId=2 and isDefault=0")
                 .arg(QString::fromUtf8(c.secondUnit)));
        before = rows();
        // Clicking A1 and then C3 reloads C3 from the database after the updates.
        ASSERT_TRUE(clickGoods(QStringLiteral("A1")));
        ASSERT_TRUE(clickGoods(QStringLiteral("C3")));
        for (const auto& [box, shownText] : c.boxes)
            EXPECT_EQ(text(box).toStdString(), shownText) << box;
        for (const auto& [key, shownText] : c.cells)
            EXPECT_EQ(units()->TextMatrix(2, unitCol(key)).toStdString(), shownText) << key;

        const QString name = QStringLiteral("浴巾%1").arg(++n);
        typeInto(window.get(), "txt_goodsName", name);
        MsgBox::ClearShown();
        saveGoods();
        EXPECT_EQ(shown(), (QStringList{kQuestion, kSaved}));
        EXPECT_EQ(scalar("select goodsName from tb_goods_head where id=2").toString(), name);
        // A save that only renames must write every figure back with the same kind and value.
        EXPECT_EQ(rows().toStdString(), before.toStdString());

        MsgBox::ClearShown();
        // Saving the unit grid without editing it must also leave every figure as stored.
        saveUnits();
        EXPECT_EQ(shown(), (QStringList{QStringLiteral("确定保存当前货品包装单位?"), kSaved}));
        EXPECT_EQ(rows().toStdString(), before.toStdString());
    }

    // A figure the clerk types is judged as typed: the same digits typed
    // into a cell are refused, and nothing is written.
    ui::typeCell(units(), 2, unitCol("packQty"), QStringLiteral("12345678901234567"));
    MsgBox::ClearShown();
    saveUnits();
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("确定保存当前货品包装单位?"),
                                    QStringLiteral("第2行内装数位数过多,最多15位有效数字!")}));
    EXPECT_EQ(rows().toStdString(), before.toStdString());

    // Full-width keys (a Chinese input method's) type the number they spell,
    // in a cell and in a box.
    ui::typeCell(units(), 2, unitCol("packQty"), QStringLiteral("２４．５"));
    // The full-width digits and point become the plain 24.5 in the cell, and that value is then
    // stored.
    EXPECT_EQ(units()->TextMatrix(2, unitCol("packQty")), QStringLiteral("24.5"));
    MsgBox::ClearShown();
    saveUnits();
    EXPECT_EQ(shown().last(), kSaved);
    EXPECT_EQ(scalar("select packQty from tb_goods_detail where headId=2 and rowNo=2").toDouble(), 24.5);
    typeInto(window.get(), "txt_weight", QStringLiteral("０．２５"));
    EXPECT_EQ(text("txt_weight"), QStringLiteral("0.25"));
    MsgBox::ClearShown();
    saveGoods();
    EXPECT_EQ(shown().last(), kSaved);
    EXPECT_EQ(scalar("select weight from tb_goods_detail where headId=2 and isDefault=1").toDouble(), 0.25);
}

// A box or cell showing another tool's text or an infinity, once the clerk
// types into it, holds what the clerk typed, judged by the gate as any typed
// figure: the number it spells is stored as a number.
TEST_F(GoodsSaveTest, AnEditedStoredTextOrInfinityIsJudgedAsTyped)
{
    // The default unit 21 stores an infinite weight and a text price. Unit 22 stores the text inf
    // as its weight.
    exec("update tb_goods_detail set weight=-9e999, inPrice='12.5kg' where id=21");
    exec("update tb_goods_detail set weight='inf' where id=22");
    open();
    ASSERT_TRUE(clickGoods(QStringLiteral("C3")));
    const auto stored = [this](const char* where) {
        return scalar(QStringLiteral("select typeof(weight)||' '||quote(weight)||' '||typeof(inPrice)||' '||"
                                     "quote(inPrice) from tb_goods_detail where headId=2 and %1")
                          .arg(QLatin1String(where)))
            .toString()
            .toStdString();
    };

    // A pasted inf stays in the box but fails the number check as typed, with no question asked.
    pasteInto("txt_weight", QStringLiteral("inf"));
    EXPECT_EQ(text("txt_weight"), QStringLiteral("inf"));
    MsgBox::ClearShown();
    ui::click(window.get(), "btn_GoodsSave");
    EXPECT_EQ(shown(), QStringList{QStringLiteral("重量必须是数字!")});
    typeInto(window.get(), "txt_weight", QStringLiteral("2"));
    typeInto(window.get(), "txt_inPrice", QStringLiteral("12.5"));
    MsgBox::ClearShown();
    saveGoods();
    EXPECT_EQ(shown(), (QStringList{kQuestion, kSaved}));
    // The typed 2 and 12.5 replace the stored infinity and text and are stored as REAL.
    EXPECT_EQ(stored("isDefault=1"), "real 2.0 real 12.5");

    ui::typeCell(units(), 2, unitCol("weight"), QStringLiteral("3"));
    MsgBox::ClearShown();
    saveUnits();
    EXPECT_EQ(shown().last(), kSaved);
    // Editing the second unit's weight stores it as real 3.0, and that unit's unseeded price is
    // stored as real 0.0.
    EXPECT_EQ(stored("isDefault=0"), "real 3.0 real 0.0");
}

TEST_F(GoodsSaveTest, AnItemDeletedElsewhereIsNeverSavedAsSuccess)
{
    open();
    ASSERT_TRUE(clickGoods(QStringLiteral("C3")));
    exec("delete from tb_goods_detail where headId=2");
    exec("delete from tb_goods_head where id=2");
    typeInto(window.get(), "txt_goodsName", QStringLiteral("浴巾"));
    saveGoods();
    // The rename finds no row for id 2 and reports 当前货品信息不存在! instead of success. One head and its
    // one unit remain.
    EXPECT_EQ(shown(), (QStringList{kQuestion, QStringLiteral("当前货品信息不存在!")}));
    EXPECT_EQ(count("tb_goods_head"), 1);
    EXPECT_EQ(count("tb_goods_detail"), 1);

    // A click on its stale row says so and leaves the form empty.
    MsgBox::ClearShown();
    // The list still shows C3 until it is searched again, so its row can still be clicked.
    ASSERT_TRUE(clickGoods(QStringLiteral("C3")));
    EXPECT_EQ(shown(), QStringList{QStringLiteral("当前货品信息不存在!")});
    EXPECT_TRUE(text("txt_goodsCode").isEmpty());
}

TEST_F(GoodsSaveTest, AnItemOfADisabledTypeKeepsItsType)
{
    exec("update tb_dictionary set isstart=0 where id=12");
    open();
    // The type box holds only enabled types, so disabling 12 leaves one entry. Even so, C3 shows
    // 日用 and a save keeps goodsTypeId 12.
    EXPECT_EQ(combo("cobo_goodsTypeName")->count(), 1);
    ASSERT_TRUE(clickGoods(QStringLiteral("C3")));
    EXPECT_EQ(combo("cobo_goodsTypeName")->currentText(), QStringLiteral("日用"));
    typeInto(window.get(), "txt_goodsName", QStringLiteral("浴巾"));
    saveGoods();
    EXPECT_EQ(shown(), (QStringList{kQuestion, kSaved}));
    EXPECT_EQ(scalar("select goodsTypeId from tb_goods_head where id=2").toInt(), 12);

    // Another item brings the box back to the enabled types.
    ASSERT_TRUE(clickGoods(QStringLiteral("A1")));
    EXPECT_EQ(combo("cobo_goodsTypeName")->count(), 1);
    EXPECT_EQ(combo("cobo_goodsTypeName")->currentText(), QStringLiteral("五金"));

    // A type deleted outright leaves the box empty: the save asks for a type.
    // The database now refuses that delete; a file of the older layout may
    // still hold such an item.
    exec("drop trigger tr_dictionary_refs_delete");
    exec("delete from tb_dictionary where id=12");
    ASSERT_TRUE(clickGoods(QStringLiteral("C3")));
    EXPECT_TRUE(combo("cobo_goodsTypeName")->currentText().isEmpty());
    MsgBox::ClearShown();
    click(window.get(), "btn_GoodsSave");
    EXPECT_EQ(shown(), QStringList{QStringLiteral("货品类别不能为空!")});
}

TEST_F(GoodsSaveTest, EnterMovesThroughTheFormAndTheStatusColoursItsLabel)
{
    open();
    focusOn(child<QWidget>(window.get(), "txt_goodsCode"));
    press(Qt::Key_Return);
    // Return on the code box moves to the status box. Down there picks 替代, and the status label is
    // drawn in blue (0,0,192).
    EXPECT_EQ(focused(), child<QWidget>(window.get(), "cobo_status"));
    press(Qt::Key_Down);
    EXPECT_EQ(combo("cobo_status")->currentText(), QStringLiteral("替代"));
    EXPECT_EQ(child<QLabel>(window.get(), "lab_status")->palette().color(QPalette::WindowText),
              QColor(0, 0, 192));
    press(Qt::Key_Return);
    EXPECT_EQ(focused(), child<QWidget>(window.get(), "txt_goodsName"));
    // Once focus has moved on, the code box's background is (255,224,192).
    EXPECT_EQ(child<QLineEdit>(window.get(), "txt_goodsCode")->palette().color(QPalette::Base),
              QColor(255, 224, 192));

    clickToolbar(window.get(), "print");
    EXPECT_EQ(MsgBox::LastText(), QStringLiteral("请连接条码打印机!"));
}

TEST_F(GoodsSaveTest, DeleteIsRefusedWhileBillLinesUseTheItem)
{
    // Bill lines point at item 1 in the inbound table and item 2 in the outbound table. Each
    // delete is refused after the question, with a message naming the table the item was found in.
    exec("insert into tb_rk_head (id) values (1)");
    exec("insert into tb_ck_head (id) values (1)");
    exec("insert into tb_rk_detail (id, headId, goodsId) values (1, 1, 1)");
    exec("insert into tb_ck_detail (id, headId, goodsId) values (1, 1, 2)");
    addGoods(3, 11, QStringLiteral("D4"), QStringLiteral("锤子"));
    open();
    struct Case {
        QString code;
        QString refusal;
    };
    for (const Case& c : {Case{QStringLiteral("A1"), QStringLiteral("当前货品在入库表已经建账,不能删除!")},
                          Case{QStringLiteral("C3"), QStringLiteral("当前货品在出库表已经建账,不能删除!")}}) {
        MsgBox::ClearShown();
        ASSERT_TRUE(clickGoods(c.code));
        answer(MsgAnswer::Yes);
        click(window.get(), "btn_GoodsDelete");
        EXPECT_EQ(shown(), (QStringList{QStringLiteral("删除后将不能恢复,确定删除当前货品?"), c.refusal}));
    }
    EXPECT_EQ(count("tb_goods_head"), 3);
    EXPECT_EQ(count("tb_goods_detail"), 4);

    MsgBox::ClearShown();
    ASSERT_TRUE(clickGoods(QStringLiteral("D4")));
    answer(MsgAnswer::Yes);
    // The list's delete button removes D4 together with its unit, and the list is searched again
    // without it.
    click(window.get(), "btn_GoodsDeleteList");
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("删除后将不能恢复,确定删除当前货品?"),
                                    QStringLiteral("删除成功!")}));
    EXPECT_EQ(count("tb_goods_head", "id=3"), 0);
    EXPECT_EQ(count("tb_goods_detail", "headId=3"), 0);
    EXPECT_EQ(listedCodes(), (QStringList{"A1", "C3"}));

    // Without an item in the form nothing happens; without the right it is refused.
    MsgBox::ClearShown();
    // After 新建 the form holds no item, so delete shows nothing, not even its question.
    click(window.get(), "btn_GoodsAdd");
    click(window.get(), "btn_GoodsDelete");
    EXPECT_TRUE(shown().isEmpty());
    takeRight(QStringLiteral("goodsInfor_delete"));
    ASSERT_TRUE(clickGoods(QStringLiteral("A1")));
    clickToolbar(window.get(), "delete");
    EXPECT_EQ(shown(), QStringList{QStringLiteral("功能受限,请与系统管理联系!")});
}

} // namespace

namespace
{

TEST_F(GoodsSaveTest, AFailedWriteIsShownAndTheWindowStaysUsable)
{
    // The trigger aborts every unit insert with 磁盘已满.
    exec(
        "CREATE TRIGGER tr_full BEFORE INSERT ON tb_goods_detail BEGIN SELECT RAISE(ABORT, '磁盘已满'); END");
    open();
    fillNew(QStringLiteral("Z1"), QStringLiteral("x"), QStringLiteral("五金"), QStringLiteral("个"));
    saveGoods();
    ASSERT_EQ(shown().size(), 2);
    EXPECT_TRUE(shown().at(1).contains(QStringLiteral("磁盘已满"))) << shown().at(1).toStdString();
    // The database's message is shown under the title System.
    EXPECT_EQ(MsgBox::Shown().at(1).title, QStringLiteral("System"));
    // The head insert must be undone together with the failed unit insert, so the count stays at
    // 2.
    EXPECT_EQ(count("tb_goods_head"), 2) << "the item is not left without its unit";
    EXPECT_EQ(text("txt_goodsCode"), QStringLiteral("Z1")) << "the form keeps what was typed";

    MsgBox::ClearShown();
    // With the trigger dropped, the same form saves without being filled again, so the failure
    // left the window usable.
    exec("DROP TRIGGER tr_full");
    saveGoods();
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("确定保存当前货品?"), QStringLiteral("保存成功!")}));
    EXPECT_EQ(count("tb_goods_head"), 3);
}

} // namespace
