// Two clerks have the same stored bill open, each in a bill window of their
// own. The later save finds the bill changed since its window loaded it and
// is refused in the window's words, with nothing written: the earlier save's
// values stay, and the refused window, opened anew, saves.
#include "BillControls.h"
#include "TestEnv.h"

#include "BillStore.h"
#include "DataAccess.h"
#include "FlexGrid.h"
#include "GridDriver.h"
#include "Launcher.h"
#include "ScreenShots.h"
#include "UiDriver.h"
#include "frmBill.h"
#include "sqlHelper.h"

#include <QComboBox>
#include <QRegularExpression>
#include <memory>

namespace
{

class TwoClerksTest : public DbTest, public ::testing::WithParamInterface<BillDirection>
{
  protected:
    void SetUp() override
    {
        DbTest::SetUp();
        exec(QStringLiteral(
            "insert into tb_dictionary (id,utype,uname,isstart) values (5,'goodsType','饮料',1)"));
        exec(QStringLiteral("insert into tb_goods_head (id,goodsTypeId,goodsCode,goodsName) values "
                            "(1,5,'G001','可口可乐')"));
        exec(QStringLiteral("insert into tb_goods_detail (id,headId,isDefault,rowNo,goodsDetailCode,unit,"
                            "packQty) values (1,1,1,1,'6901','瓶',1)"));
        exec(QStringLiteral(
            "insert into tb_location (id,locationCode,uname,state) values (1,'A-01','一号',1)"));
        exec(QStringLiteral("insert into tb_location_fun (locationId,departmentId) values (1,1)"));
        exec(QStringLiteral(
            "insert into tb_location (id,locationCode,uname,state) values (21,'B-02','二号',1)"));
        exec(QStringLiteral("insert into tb_location_fun (locationId,departmentId) values (21,1)"));
        exec(QStringLiteral("insert into tb_customer (id,utype,customerCode,uname,status) values "
                            "(7,2,'ct-2403-00001','华联超市',1)"));
        loginAs(1);
        frmBill::SetStockProbe([](int) { return std::optional<Decimal>(); });
        // One stored, unaudited bill: one line, 数量 1, price 7.8.
        BillHead h;
        h.accountId = 2;
        h.utypeId = dir().direction == BillDirection::In ? 3 : 4;
        h.partnerId = 7;
        h.partnerName = QStringLiteral("华联超市");
        h.creator = QStringLiteral("admin");
        h.createTime = QStringLiteral("2024-03-15");
        h.userId = 1;
        BillLine l;
        l.rowNo = 1;
        l.goodsId = 1;
        l.goodsTypeId = 5;
        l.goodsTypeName = QStringLiteral("饮料");
        l.goodsCode = QStringLiteral("G001");
        l.goodsName = QStringLiteral("可口可乐");
        l.unit = QStringLiteral("瓶");
        l.packQty = Decimal(1);
        l.qty = Decimal(1);
        l.inPrice = Decimal::FromText("7.8").value();
        l.salePrice = Decimal::FromText("7.8").value();
        l.locationId = 1;
        QList<BillLine> ls = {l};
        ASSERT_TRUE(store.Add(h, ls).isResult);
        billId = h.id;
        lineId = ls.at(0).id;
    }
    void TearDown() override
    {
        frmBill::SetStockProbe({});
        DbTest::TearDown();
    }

    const BillSetup& dir() const { return BillSetup::Of(GetParam()); }
    QString priceKey() const { return QString::fromLatin1(dir().hasSalePrice ? "salePrice" : "inPrice"); }
    frmBill* openBill()
    {
        frmBill* w = GetParam() == BillDirection::In ? static_cast<frmBill*>(new frmImport)
                                                     : static_cast<frmBill*>(new frmExport);
        w->show();
        ui::activate(w);
        w->LoadBill(billId);
        return w;
    }
    // Types into the bill's one line and saves with the toolbar's 保存, as a clerk does.
    static void editAndSave(frmBill* w, const QString& key, const QString& value)
    {
        ui::activate(w);
        ui::typeCell(bill::vs_bill(w), 1, bill::vs_bill(w)->ColIndex(key), value);
        MsgBox::QueueAnswer(MsgAnswer::Yes);
        ui::clickToolbar(w, "save");
    }
    double stored(const QString& column)
    {
        return scalar(
                   QStringLiteral("select %1 from %2 where id=%3").arg(column, dir().lineTable).arg(lineId))
            .toDouble();
    }

    BillStore store{BillSetup::Of(GetParam())};
    int billId = 0;
    int lineId = 0;
};

TEST_P(TwoClerksTest, TheLaterSaveOfTheSameBillIsRefused)
{
    frmBill* a = openBill();
    frmBill* b = openBill();

    editAndSave(b, QStringLiteral("qty"), QStringLiteral("5"));
    EXPECT_EQ(MsgBox::LastText(), QStringLiteral("保存成功!"));

    editAndSave(a, priceKey(), QStringLiteral("3"));
    EXPECT_EQ(MsgBox::LastText(), kRecordChangedText);
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("qty")), 5);
    EXPECT_DOUBLE_EQ(stored(dir().priceCol), 7.8);
    EXPECT_EQ(count(dir().lineTable), 1);

    // B's window holds what it saved: a second save of it goes through and
    // keeps the line (its id) in place.
    editAndSave(b, QStringLiteral("qty"), QStringLiteral("6"));
    EXPECT_EQ(MsgBox::LastText(), QStringLiteral("保存成功!"));
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("qty")), 6);

    // A opens the bill anew, letting its refused change go, and saves its
    // price over B's quantity.
    MsgBox::QueueAnswer(MsgAnswer::Yes);
    a->LoadBill(billId);
    EXPECT_EQ(bill::vs_bill(a)->TextMatrix(1, bill::vs_bill(a)->ColIndex(QStringLiteral("qty"))),
              QStringLiteral("6"));
    editAndSave(a, priceKey(), QStringLiteral("3"));
    EXPECT_EQ(MsgBox::LastText(), QStringLiteral("保存成功!"));
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("qty")), 6);
    EXPECT_DOUBLE_EQ(stored(dir().priceCol), 3);
    EXPECT_EQ(count(dir().lineTable), 1);
}

// A bill type or a location deleted at another desk leaves the window's
// list when the save is refused for it: the box stands empty, the other
// lists keep what was chosen, and a location's refusal names the line that
// holds it. The next save with the bill type gone stops at the window's own
// check instead of meeting the same refusal again. Nothing is written.
TEST_P(TwoClerksTest, AnEntryDeletedElsewhereLeavesTheListAtItsRefusal)
{
    exec(QStringLiteral("insert into tb_dictionary (id,utype,uname,isstart) values (21,'%1','调拨',1)")
             .arg(dir().window.billTypeKind));
    const struct {
        const char* name;
        QComboBox* (*box)(const frmBill*);
        QString entry;
        QString otherDeletes;
        QString refusal;
    } entries[] = {
        {"bill type", &bill::cobo_billType, QStringLiteral("调拨"),
         QStringLiteral("delete from tb_dictionary where id=21"), dir().window.billTypeMissing},
        {"location", &bill::cobo_location, QStringLiteral("B-02"),
         QStringLiteral("delete from tb_location where id=21"), QStringLiteral("第2行:当前库位信息不存在!")},
    };
    for (const auto& e : entries) {
        SCOPED_TRACE(e.name);
        std::unique_ptr<frmBill> a(openBill());
        QComboBox* box = e.box(a.get());
        const int at = box->findText(e.entry);
        ASSERT_GE(at, 0);
        box->setCurrentIndex(at);
        if (box == bill::cobo_location(a.get())) {
            // A second line scanned at the location.
            ui::focusOn(bill::txt_GoodsCode(a.get()));
            ui::type(QStringLiteral("6901"));
            ui::press(Qt::Key_Return);
            ASSERT_EQ(a->lineIds(2).locationId, 21);
        }
        {
            OtherWorkstation other(appDir() + QStringLiteral("wms.db"));
            other.exec(e.otherDeletes);
        }
        MsgBox::ClearShown();
        editAndSave(a.get(), QStringLiteral("qty"), QStringLiteral("5"));
        EXPECT_EQ(MsgBox::LastText(), e.refusal);
        EXPECT_EQ(box->findText(e.entry), -1);
        EXPECT_EQ(box->currentText(), QString());
        for (QComboBox* kept :
             {bill::cobo_accountType(a.get()), bill::cobo_billType(a.get()), bill::cobo_location(a.get())}) {
            if (kept != box) {
                EXPECT_NE(kept->currentText(), QString()) << kept->objectName().toStdString();
            }
        }
        if (box == bill::cobo_billType(a.get())) {
            // Refused by the window before its question.
            MsgBox::ClearShown();
            ui::clickToolbar(a.get(), "save");
            EXPECT_EQ(MsgBox::ShownTexts(), QStringList{dir().window.billTypeMissing});
        }
        EXPECT_DOUBLE_EQ(stored(QStringLiteral("qty")), 1);
        EXPECT_EQ(count(dir().lineTable), 1);
    }
}

// A save that waits in vain for another desk's write asks whether to try
// again; given up, it says so in Chinese, in its message and in the details
// the box shows on request; nothing is written, and once the other desk is
// done the same save goes through.
TEST_P(TwoClerksTest, ASaveTimedOutOnAnotherDesksLockSaysSoInChinese)
{
    frmBill* a = openBill();
    {
        OtherWorkstation other(appDir() + QStringLiteral("wms.db"));
        other.exec(QStringLiteral("begin exclusive"));
        const int wait = BusyTimeout();
        SetBusyTimeout(200);
        ui::activate(a);
        ui::typeCell(bill::vs_bill(a), 1, bill::vs_bill(a)->ColIndex(QStringLiteral("qty")),
                     QStringLiteral("5"));
        MsgBox::QueueAnswer(MsgAnswer::Yes);
        MsgBox::QueueAnswer(MsgAnswer::No); // not again
        ui::clickToolbar(a, "save");
        SetBusyTimeout(wait);
        other.exec(QStringLiteral("rollback"));
    }
    ASSERT_GE(MsgBox::Shown().size(), 2);
    EXPECT_EQ(MsgBox::Shown().at(MsgBox::Shown().size() - 2).text,
              QStringLiteral("数据库正被其他用户使用,暂时不能读取数据库。是否重试?"
                             "选择\"否\"将放弃这次操作,数据不会写入,已输入的内容仍然保留。"));
    const ShownMessage& shown = MsgBox::Shown().last();
    EXPECT_EQ(shown.text, QStringLiteral("数据库正被其他用户使用,请稍后再试!"));
    const QString details = shown.details.section(QLatin1Char('('), 0, 0);
    EXPECT_FALSE(details.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2,}"))))
        << shown.details.toStdString();
    EXPECT_TRUE(shown.details.contains(QStringLiteral("另一个工作站正在写入数据库")))
        << shown.details.toStdString();
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("qty")), 1);
    MsgBox::QueueAnswer(MsgAnswer::Yes);
    ui::clickToolbar(a, "save");
    EXPECT_EQ(MsgBox::LastText(), QStringLiteral("保存成功!"));
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("qty")), 5);
}

// The department is given tag 二账 at another desk while a bill window is
// open: the window opens a bill of 二账 at once. Taken again, the window
// refuses it in the words of a newly opened window.
TEST_P(TwoClerksTest, AnOpenWindowJudgesABillsTagByTheDepartmentNow)
{
    exec(QStringLiteral(
        "insert into tb_dictionary (id,utype,uname,isstart) values (70,'accountType','二账',1)"));
    exec(QStringLiteral("insert into tb_account_fun (accountId,departmentId) values (70,1)"));
    BillHead h = store.GetModel(billId);
    h.id = 0;
    h.accountId = 70;
    h.billNo.clear();
    QList<BillLine> ls;
    BillLine l;
    l.rowNo = 1;
    l.goodsId = 1;
    l.goodsCode = QStringLiteral("G001");
    l.unit = QStringLiteral("瓶");
    l.packQty = Decimal(1);
    l.qty = Decimal(2);
    l.locationId = 1;
    ls.append(l);
    ASSERT_TRUE(store.Add(h, ls).isResult);
    exec(QStringLiteral("delete from tb_account_fun where accountId=70"));

    frmBill* w = openBill();
    const QString refused = QStringLiteral("账目标识[二账]不在可用的账目标识中!");
    w->LoadBill(h.id);
    EXPECT_EQ(MsgBox::LastText(), refused);
    EXPECT_NE(bill::txt_billNo(w)->text(), h.billNo);

    exec(QStringLiteral("insert into tb_account_fun (accountId,departmentId) values (70,1)"));
    w->LoadBill(h.id);
    EXPECT_EQ(bill::txt_billNo(w)->text(), h.billNo);
    EXPECT_EQ(bill::cobo_accountType(w)->currentText(), QStringLiteral("二账"));
    delete w;
}

// The clerk is moved to a department without the bill's tag while the bill
// window holds the bill, and the bill is changed after the move: 刷新 does not
// show the change and 打印 prints nothing, as the list and a new window refuse.
TEST_P(TwoClerksTest, ABillOfATagTakenIsNeitherReloadedNorPrinted)
{
    ASSERT_TRUE(installPrintTemplates());
    exec(QStringLiteral(
        "insert into tb_dictionary (id,utype,uname,isstart) values (41,'department','仓库',1)"));
    exec(QStringLiteral("insert into tb_user_group_fun (funCode,departmentId) select funCode,41 from "
                        "tb_user_group_fun where departmentId=1"));
    frmBill* w = openBill();
    const QString billNo = bill::txt_billNo(w)->text();
    ASSERT_FALSE(billNo.isEmpty());

    exec(QStringLiteral("update tb_user set dictionaryId=41 where id=1"));
    exec(QStringLiteral("update %1 set remark='移后改过', rowVersion=rowVersion+1 where id=%2")
             .arg(dir().headTable)
             .arg(billId));
    const QString refused = QStringLiteral("账目标识[默认账套]不在可用的账目标识中!");

    const qsizetype launches = Launcher::Launches().size();
    ui::activate(w);
    ui::clickToolbar(w, "print");
    EXPECT_EQ(MsgBox::LastText(), refused);
    EXPECT_EQ(Launcher::Launches().size(), launches);

    ui::activate(w);
    ui::clickToolbar(w, "refresh");
    EXPECT_EQ(MsgBox::LastText(), refused);
    if (const ScreenShots shots; shots.wanted()) {
        EXPECT_TRUE(shots.takeWithMessage(GetParam() == BillDirection::In ? "bill-in-refresh-tag-refused"
                                                                          : "bill-out-refresh-tag-refused",
                                          MsgBox::Shown().last()));
    }
    EXPECT_NE(bill::txt_remark(w)->toPlainText(), QStringLiteral("移后改过"));
    EXPECT_NE(bill::txt_billNo(w)->text(), billNo);

    // Moved back, the same window shows and prints the bill again.
    exec(QStringLiteral("update tb_user set dictionaryId=1 where id=1"));
    w->LoadBill(billId);
    EXPECT_EQ(bill::txt_remark(w)->toPlainText(), QStringLiteral("移后改过"));
    ui::activate(w);
    ui::clickToolbar(w, "print");
    EXPECT_EQ(Launcher::Launches().size(), launches + 1);
    delete w;
}

// The department loses the location of the bill's line at another desk
// while the bill window holds the bill: the save is refused naming the line
// and the location, nothing is written.
TEST_P(TwoClerksTest, ALineAtALostLocationIsRefusedNamingIt)
{
    frmBill* w = openBill();
    exec(QStringLiteral("delete from tb_location_fun where locationId=1"));
    editAndSave(w, QStringLiteral("qty"), QStringLiteral("5"));
    EXPECT_EQ(MsgBox::LastText(), QStringLiteral("第1行:本部门已没有库位[一号]的权限,请与系统管理联系!"));
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("qty")), 1);
    if (const ScreenShots shots; shots.wanted()) {
        EXPECT_TRUE(shots.takeWithMessage(GetParam() == BillDirection::In ? "bill-in-lost-location-refused"
                                                                          : "bill-out-lost-location-refused",
                                          MsgBox::Shown().last()));
    }
    delete w;
}

// The 库位 box offers the locations of the department as stored now: one
// taken at another desk is gone after 新增, one given is there.
TEST_P(TwoClerksTest, TheLocationBoxFollowsTheDepartmentAfterNew)
{
    exec(QStringLiteral("insert into tb_location (id,locationCode,uname,state) values (31,'C-03','三号',1)"));
    frmBill* w = openBill();
    auto* box = w->findChild<QComboBox*>(QStringLiteral("cobo_location"));
    ASSERT_NE(box, nullptr);
    ASSERT_GE(box->findText(QStringLiteral("B-02")), 0);
    ASSERT_LT(box->findText(QStringLiteral("C-03")), 0);

    exec(QStringLiteral("delete from tb_location_fun where locationId=21"));
    exec(QStringLiteral("insert into tb_location_fun (locationId,departmentId) values (31,1)"));
    ui::activate(w);
    ui::clickToolbar(w, "add");
    EXPECT_LT(box->findText(QStringLiteral("B-02")), 0);
    EXPECT_GE(box->findText(QStringLiteral("C-03")), 0);
    delete w;
}

INSTANTIATE_TEST_SUITE_P(BothDirections, TwoClerksTest, ::testing::ValuesIn(kBillDirections),
                         [](const auto& info) {
                             return std::string(info.param == BillDirection::In ? "Inbound" : "Outbound");
                         });

} // namespace
