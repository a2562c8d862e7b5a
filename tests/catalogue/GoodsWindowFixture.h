/*
 * Test fixture that writes goods types and goods items straight into tb_dictionary, tb_goods_head
 * and tb_goods_detail, then opens a frmGoods window and works it through the ui helpers, as a user
 * would. Tests seed their rows first and call open() afterwards, because the window's list and
 * combo boxes are expected to show those rows as soon as it opens. The helpers find widgets by
 * object name, click list rows by goods code, fill the new-item form, and press the save buttons
 * after queueing the answer to the confirmation box. unitsOf reads back what a save stored.
 * takeRight strips a function code from the session's rights string so that tests can check
 * refusals.
 */
#pragma once

#include "FlexGrid.h"
#include "GoodsTypeTree.h"
#include "GridDriver.h"
#include "InputBox.h"
#include "TestEnv.h"
#include "UiDriver.h"
#include "frmGoods.h"
#include "mod_public.h"
#include "sqlHelper.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <memory>

// The goods window over a small catalogue written straight into the tables,
// worked as a user works it.
class GoodsWindowTest : public DbTest
{
  protected:
    void SetUp() override
    {
        // The base fixture runs first, so the database exists before user 1 is logged in and
        // before any window is built.
        DbTest::SetUp();
        loginAs(1);
    }
    void TearDown() override
    {
        // The window is destroyed before the base teardown, so it never outlives the database it
        // was built over.
        window.reset();
        DbTest::TearDown();
    }

    // parentId 0 makes a top-level type. enabled is written into isstart, so passing 0 stores a
    // disabled type that the window's type box is expected to leave out.
    void addType(qint64 id, const QString& name, qint64 parentId = 0, int enabled = 1)
    {
        ExecuteParaSql(
            QStringLiteral("insert into tb_dictionary (id,utype,uname,parentId,orderBy,remark,isstart,"
                           "isSystemSet) values (@id,'goodsType',@name,@parent,0,'',@on,0)"),
            ParamMap{{QStringLiteral("@id"), id},
                     {QStringLiteral("@name"), name},
                     {QStringLiteral("@parent"), parentId},
                     {QStringLiteral("@on"), enabled}});
    }

    // A goods item with one unit per entry of units ("unit:barcode"); the
    // first is the default. Unit ids are id*10 + n.
    void addGoods(qint64 id, qint64 typeId, const QString& code, const QString& name,
                  const QStringList& units = {QStringLiteral("个")}, const QString& pinyin = {})
    {
        // Every head gets the same description, status, creator and createTime, so tests that
        // check those columns compare against these fixed values.
        ExecuteParaSql(
            QStringLiteral("insert into tb_goods_head (id,goodsTypeId,goodsCode,goodsName,goodsDesc,"
                           "pinyin,status,creator,createTime) values (@id,@type,@code,@name,'规格',"
                           "@py,'启用','admin','2024-01-02 08:00:00')"),
            ParamMap{{QStringLiteral("@id"), id},
                     {QStringLiteral("@type"), typeId},
                     {QStringLiteral("@code"), code},
                     {QStringLiteral("@name"), name},
                     {QStringLiteral("@py"), pinyin}});
        // n counts the units from 1. The first unit is the default and has packQty 1; each later
        // unit gets packQty n*6. For item 1, the third unit gets id 13, rowNo 3 and packQty 18.
        int n = 0;
        for (const QString& u : units) {
            ++n;
            // An entry with no colon gets an empty barcode, because QStringList::value returns an
            // empty string for an index past the end.
            const QStringList parts = u.split(QLatin1Char(':'));
            ExecuteParaSql(
                QStringLiteral("insert into tb_goods_detail (id,headId,isDefault,rowNo,goodsDetailCode,"
                               "unit,packQty) values (@id,@head,@def,@row,@code,@unit,@pack)"),
                ParamMap{{QStringLiteral("@id"), id * 10 + n},
                         {QStringLiteral("@head"), id},
                         {QStringLiteral("@def"), n == 1 ? 1 : 0},
                         {QStringLiteral("@row"), n},
                         {QStringLiteral("@code"), parts.value(1)},
                         {QStringLiteral("@unit"), parts.value(0)},
                         {QStringLiteral("@pack"), n == 1 ? 1 : n * 6}});
        }
    }

    // Item 1, G001 可乐 of type 5 饮料, with the units 瓶 6901 (default), 箱
    // 6902 and 托 6903.
    void addColaWithThreeUnits()
    {
        addType(5, QStringLiteral("饮料"));
        addGoods(1, 5, QStringLiteral("G001"), QStringLiteral("可乐"),
                 {QStringLiteral("瓶:6901"), QStringLiteral("箱:6902"), QStringLiteral("托:6903")});
    }

    void open()
    {
        // A fresh window is built on each call. The tests that reopen it per case rely on this to
        // start from the first row, with nothing left in the form.
        window = std::make_unique<frmGoods>();
        ui::activate(window.get());
    }

    FlexGrid* list() const { return ui::child<FlexGrid>(window.get(), "vsGoodsList"); }
    // The goods list's column of a key ("goodsCode").
    int listCol(const char* key) const { return list()->ColIndex(QString::fromLatin1(key)); }
    // The unit grid's column of a key ("goodsDetailCode").
    int unitCol(const char* key) const { return units()->ColIndex(QString::fromLatin1(key)); }
    FlexGrid* units() const { return ui::child<FlexGrid>(window.get(), "vsflg_Detail"); }
    QString text(const char* name) const { return ui::child<QLineEdit>(window.get(), name)->text(); }
    QComboBox* combo(const char* name) const { return ui::child<QComboBox>(window.get(), name); }

    // The codes the list shows, in its order.
    QStringList listedCodes() const
    {
        QStringList codes;
        // Row 0 is the header, so data starts at row 1. A search with no result still leaves one
        // blank row, which the list tests read as a single empty code.
        for (int r = 1; r < list()->Rows(); ++r)
            codes << list()->TextMatrix(r, listCol("goodsCode"));
        return codes;
    }

    // Clicks the list row of a goods code; false when the list has none.
    bool clickGoods(const QString& code)
    {
        // The search starts at row 1 in the goods code column. Any row below 1 is taken to mean
        // that no row holds the code.
        const int row = list()->FindRow(code, 1, listCol("goodsCode"));
        if (row < 1)
            return false;
        // A cell in the name column of the found row is clicked, and the tests rely on that click
        // to load the item into the form.
        ui::clickCell(list(), row, listCol("goodsName"));
        return true;
    }

    // Replaces a unit cell's text as a user does.
    void typeCell(int row, int col, const QString& value) { ui::typeCell(units(), row, col, value); }

    void chooseType(const QString& name)
    {
        // The entry is reached by pressing Down or Up one step at a time from the current index,
        // so the window sees the same key-driven index changes a user makes.
        QComboBox* box = combo("cobo_goodsTypeName");
        ui::focusOn(box);
        const int target = box->findText(name);
        // ASSERT_GE returns only from this helper, so the calling test keeps running after a
        // failed lookup, with the failure recorded.
        ASSERT_GE(target, 0) << name.toStdString();
        while (box->currentIndex() < target)
            ui::press(Qt::Key_Down);
        while (box->currentIndex() > target)
            ui::press(Qt::Key_Up);
    }

    // Fills the form for a new goods item, starting with 新建.
    void fillNew(const QString& code, const QString& name, const QString& type, const QString& unit,
                 const QString& barcode = {})
    {
        // 新建 is pressed first so the form is set for a new item. An empty type or barcode leaves
        // that field as 新建 left it.
        ui::click(window.get(), "btn_GoodsAdd");
        ui::typeInto(window.get(), "txt_goodsCode", code);
        ui::typeInto(window.get(), "txt_goodsName", name);
        if (!type.isEmpty())
            chooseType(type);
        ui::typeInto(window.get(), "txt_unit", unit);
        if (!barcode.isEmpty())
            ui::typeInto(window.get(), "txt_goodsDetailCode", barcode);
    }

    void saveGoods(MsgAnswer a = MsgAnswer::Yes)
    {
        // The answer is queued before the click because the save asks its question first. Passing
        // No lets a test see the save stop right after the question.
        answer(a);
        ui::click(window.get(), "btn_GoodsSave");
    }

    void saveUnits(MsgAnswer a = MsgAnswer::Yes)
    {
        // The unit grid's save asks its own question, so it needs a queued answer in the same way.
        answer(a);
        ui::click(window.get(), "btn_DetailSave");
    }

    // The units of an item as "unit:barcode:isDefault" by row number.
    QStringList unitsOf(int headId)
    {
        QStringList out;
        // COALESCE turns a missing barcode into an empty string, so an entry reads as "unit::0"
        // rather than with a null. Sorting by rowNo and then id gives the order the grid shows.
        const RecordSetPtr rs =
            ExecuteSql(QStringLiteral("select unit,COALESCE(goodsDetailCode,''),isDefault from "
                                      "tb_goods_detail where headId=@h order by rowNo,id"),
                       ParamMap{{QStringLiteral("@h"), headId}});
        for (int r = 0; r < rs->RecordCount(); ++r)
            out << rs->value(r, 0).toString() + ":" + rs->value(r, 1).toString() + ":" +
                       rs->value(r, 2).toString();
        return out;
    }

    void takeRight(const QString& code)
    {
        // An inner ",code," is replaced by a single comma, and a code at the very start is cut
        // together with its comma. For example, "a,goodsInfor_save,b" becomes "a,b".
        SysVar.Sys_funJoinCode.replace(QLatin1Char(',') + code + QLatin1Char(','), QStringLiteral(","));
        if (SysVar.Sys_funJoinCode.startsWith(code + QLatin1Char(',')))
            SysVar.Sys_funJoinCode.remove(0, code.size() + 1);
    }

    // Owned here and reset by TearDown, or by a test that reopens the window for each case.
    std::unique_ptr<frmGoods> window;
};
