#pragma once

// The bill window with three lines, and what a test of its moves reads of
// it: the lines, the boxes, a scan typed wherever the keys go.

#include "BillControls.h"
#include "TestEnv.h"

#include "FlexGrid.h"
#include "MsgBox.h"
#include "UiDriver.h"
#include "frmBill.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace bill_moves
{

// A scan: the code and Return, wherever the keys go.
inline void scan(const char* code)
{
    ui::type(QString::fromLatin1(code));
    ui::press(Qt::Key_Return);
}
// Each line's cells that a clerk sees, the ids with them.
inline QStringList lines(frmBill* w)
{
    QStringList out;
    FlexGrid* g = bill::vs_bill(w);
    for (int r = 1; r < g->Rows(); ++r) {
        QStringList cells{QString::number(w->lineIds(r).goodsId)};
        for (int c = 1; c < g->Cols(); ++c)
            cells << g->TextMatrix(r, c);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}
// The head's and the strip's texts, each by its box's name.
inline QStringList boxes(frmBill* w)
{
    QStringList out;
    for (QLineEdit* e : w->findChildren<QLineEdit*>())
        if (!qobject_cast<QAbstractSpinBox*>(e->parentWidget()) && !bill::vs_bill(w)->isAncestorOf(e))
            out << e->objectName() + QLatin1Char('=') + e->text();
    out << QStringLiteral("remark=") + bill::txt_remark(w)->toPlainText();
    out << QStringLiteral("date=") + bill::dt_createDate(w)->date().toString(Qt::ISODate);
    for (QComboBox* c : w->findChildren<QComboBox*>())
        out << c->objectName() + QLatin1Char('=') + c->currentText();
    return out;
}
// Whether the clerk types into the cells of the grid's column col.
inline bool typingColumn(frmBill* w, int col)
{
    static const QStringList typing{QStringLiteral("goodsName"), QStringLiteral("goodsDesc"),
                                    QStringLiteral("inPrice"),   QStringLiteral("salePrice"),
                                    QStringLiteral("qty"),       QStringLiteral("lotNo"),
                                    QStringLiteral("remark")};
    return typing.contains(bill::vs_bill(w)->ColKey(col));
}
// A press and release of button on the grid's cell at row, col.
inline void pressCell(FlexGrid* g, int row, int col, Qt::MouseButton button)
{
    const QModelIndex index = g->model()->index(row - g->FixedRows(), col);
    g->scrollTo(index);
    const QPoint at = g->visualRect(index).center();
    QTest::mousePress(g->viewport(), button, {}, at);
    QTest::mouseRelease(g->viewport(), button, {}, at);
    QApplication::processEvents();
}

// A scan where the keys go now: a new line of 6909 (G009) after the lines
// as they were (in the empty last row, if there is one), no other line
// changed, and the focus in the code box for the next one.
inline void scanIsANewLine(frmBill* w)
{
    const QStringList before = lines(w);
    scan("6909");
    const QStringList after = lines(w);
    const qsizetype kept = before.last().startsWith(QStringLiteral("0|")) ? before.size() - 1 : before.size();
    ASSERT_EQ(after.size(), kept + 1) << "the scan made no line";
    EXPECT_EQ(after.mid(0, kept), before.mid(0, kept));
    EXPECT_TRUE(after.last().startsWith(QStringLiteral("4|")) &&
                after.last().contains(QStringLiteral("|6909|")))
        << after.last().toStdString();
    EXPECT_EQ(ui::focused(), bill::txt_GoodsCode(w));
}

inline void closePopups()
{
    for (int i = 0; i < 3 && QApplication::activePopupWidget(); ++i) {
        ui::press(Qt::Key_Escape);
        QApplication::processEvents();
    }
}

// Goods 6901, 6903, 6905 and 6909 (G009) on a location, a partner, and
// the bill window of the test's direction with three lines.
class BillMovesFixture : public DbTest, public ::testing::WithParamInterface<BillDirection>
{
  protected:
    void SetUp() override
    {
        DbTest::SetUp();
        exec(QStringLiteral(
            "insert into tb_dictionary (id,utype,uname,isstart) values (5,'goodsType','饮料',1)"));
        exec(QStringLiteral("insert into tb_goods_head (id,goodsTypeId,goodsCode,goodsName,goodsDesc,pinyin) "
                            "values (1,5,'G001','可口可乐','330ml','KKKL'),(2,5,'G002','雪碧','500ml','XB'),"
                            "(3,5,'G003','芬达','500ml','FD'),(4,5,'G009','美年达','500ml','MND')"));
        exec(QStringLiteral(
            "insert into tb_goods_detail (id,headId,isDefault,rowNo,goodsDetailCode,unit,packQty,"
            "weight,inPrice,salePrice) values (1,1,1,1,'6901','瓶',1,0.35,2.5,3.5),"
            "(2,2,1,1,'6903','瓶',1,0.5,2,3),(3,3,1,1,'6905','瓶',1,0.5,4,5),(4,4,1,1,'6909','瓶',1,0.5,4,"
            "5)"));
        exec(QStringLiteral(
            "insert into tb_location (id,locationCode,uname,state) values (1,'A-01','一号',1)"));
        exec(QStringLiteral("insert into tb_location_fun (locationId,departmentId) values (1,1)"));
        exec(QStringLiteral("insert into tb_customer (id,utype,customerCode,uname,status) values "
                            "(7,3,'ct-2403-00001','华联超市',1)"));
        loginAs(1);
    }

    // A new bill to the partner with three lines (6901, 6903, 6905), the
    // window standing alone as after a dialog closed with no window active.
    frmBill* threeLines()
    {
        frmBill* w = GetParam() == BillDirection::In ? static_cast<frmBill*>(new frmImport)
                                                     : static_cast<frmBill*>(new frmExport);
        w->resize(1000, 620);
        w->show();
        ui::activate(w);
        w->NewBillFor(7, QStringLiteral("华联超市"));
        for (const char* code : {"6901", "6903", "6905"})
            scan(code);
        return w;
    }
    // threeLines saved: the window then shows the stored bill.
    frmBill* savedThreeLines()
    {
        frmBill* w = threeLines();
        MsgBox::QueueAnswer(MsgAnswer::Yes);
        ui::clickToolbar(w, "save");
        EXPECT_EQ(MsgBox::LastText(), QStringLiteral("保存成功!"));
        return w;
    }
    // The direction's bill table: "head" or "detail".
    QString table(const char* part) const
    {
        return QLatin1String(GetParam() == BillDirection::In ? "tb_rk_" : "tb_ck_") + QLatin1String(part);
    }
};

// The directions a test of moves runs in, by name.
inline std::string directionName(const ::testing::TestParamInfo<BillDirection>& info)
{
    return info.param == BillDirection::In ? "Inbound" : "Outbound";
}

} // namespace bill_moves
