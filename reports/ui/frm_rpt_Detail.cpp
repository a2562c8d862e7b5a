/*
 * Builds and runs the line-by-line bill detail report for one bill direction. DetailLayout turns
 * the direction's BillSetup texts into the grid columns, toolbar, export headers and row menu, and
 * the constructor hands that layout to BillReportWindow together with a dal_rpt_Report for
 * BillDetailSetup. The constructor then adds the condition controls in two rows and calls formLoad
 * last, once every box exists. Afterwards the base window calls back into fillLoadControls,
 * listConditions, toolbarClicked, openCurrent and menuClicked, which read the boxes and route row
 * actions to openBill and deleteBill with the direction's detail rights.
 */
#include "frm_rpt_Detail.h"

#include "BillSetup.h"

#include "FormHelpers.h"
#include "GetvalueFunction.h"
#include "WindowChrome.h"
#include "sqlHelper.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>

namespace
{

ReportLayout DetailLayout(BillDirection dir)
{
    const BillSetup& t = BillSetup::Of(dir);
    const BillSetup::Reports& words = BillSetup::Of(dir).reports;
    const QString title = words.detailTitle;
    // The field name fills both the second and third members of ReportColumn, and columns are
    // visible unless hidden is passed as true.
    const auto col = [](const char* piece, const QString& field, bool hidden = false) {
        return ReportColumn{QString::fromUtf8(piece), field, field, hidden};
    };
    ReportLayout l;
    // A numberKind of "Abc" gives the object name "frm_rpt_AbcDetail", so each direction's window
    // gets its own name.
    l.objectName = QStringLiteral("frm_rpt_") + t.numberKind + QStringLiteral("Detail");
    l.title = title;
    l.columns = {
        {QStringLiteral("^序号 "), ReportColumn::RowNumber, QStringLiteral("rowNo")},
        {QStringLiteral("|^选中 "), ReportColumn::Tick, {}, true},
        col("|^ID   ", QStringLiteral("id"), true),
        col("|^状态     ", QStringLiteral("passName")),
        col("|<headId     ", QStringLiteral("headId"), true),
        col("|<账目标识      ", QStringLiteral("accountName")),
        col("|<单据号码      ", QStringLiteral("billNo")),
        col("|<自定义单号  ", QStringLiteral("ubillNo")),
        ReportColumn{QStringLiteral("|<%1 ").arg(words.billTypeWord), QStringLiteral("utype"),
                     QStringLiteral("utype")},
        ReportColumn{QStringLiteral("|<%1     ").arg(words.partnerWord), t.partnerNameCol, t.partnerNameCol},
        col("|^货品类别 ", QStringLiteral("goodsTypeName")),
        col("|<货品编码        ", QStringLiteral("goodsCode")),
        col("|<goodsDetailCode", QStringLiteral("goodsDetailCode"), true),
        col("|<货品名称       ", QStringLiteral("goodsName")),
        col("|<描述      ", QStringLiteral("goodsDesc")),
        col("|^单位 ", QStringLiteral("unit")),
        col("|>内装数", QStringLiteral("packQty")),
        col("|>重量  ", QStringLiteral("weight")),
    };
    // With a sale price the layout gets two price columns instead of one, so every column after
    // this point sits one place further right in that direction.
    if (!BillSetup::Of(dir).hasSalePrice) {
        l.columns.append(col("|>价格    ", QStringLiteral("inPrice")));
    } else {
        // The purchase price travels along hidden; the sale price is the one shown.
        l.columns.append(col("|>进价    ", QStringLiteral("inPrice"), true));
        l.columns.append(col("|>售价    ", QStringLiteral("salePrice")));
    }
    l.columns += {
        col("|>数量    ", QStringLiteral("qty")),
        col("|>金额    ", QStringLiteral("totalAmount")),
        col("|>小件数量", QStringLiteral("totalQty"), true),
        col("|>默认件数", QStringLiteral("totalDefaultQty"), true),
        col("|>重量小计", QStringLiteral("totalWeight")),
        col("|>存放库位 ", QStringLiteral("locationCode")),
        col("|>批次号    ", QStringLiteral("lotNo")),
        col("|<备注     ", QStringLiteral("remark")),
        col("|<建单人  ", QStringLiteral("creator")),
        col("|<建单日期    ", QStringLiteral("createTime")),
        // The line's bill's change stamp as the page read it, for the delete.
        {QStringLiteral("|<rowVersion"), QStringLiteral("rowVersion"), {}, true},
    };
    // The status column's text picks the row icon from statusIcons; a status text not in the list
    // has no icon entry.
    l.cursorField = QStringLiteral("accountName");
    l.statusField = QStringLiteral("passName");
    l.statusIcons = {{QStringLiteral("已审核"), QStringLiteral("ok_01.gif")},
                     {QStringLiteral("未审核"), QStringLiteral("flg3.ico")}};
    l.gridFullWidth = true;
    l.toolbar = {{QStringLiteral("导出"), QStringLiteral("export"), QStyle::SP_DialogSaveButton},
                 {QStringLiteral("新增"), QStringLiteral("addNew"), QStyle::SP_FileIcon},
                 {QStringLiteral("操作"), QStringLiteral("operation"), QStyle::SP_FileDialogListView},
                 {QStringLiteral("-"), QStringLiteral("sp2"), QStyle::SP_CustomBase},
                 {QStringLiteral("打印"), QStringLiteral("print"), QStyle::SP_FileDialogDetailedView},
                 {QStringLiteral("操作"), QStringLiteral("op"), QStyle::SP_FileDialogListView},
                 {QStringLiteral("关闭"), QStringLiteral("close"), QStyle::SP_DialogCloseButton}};
    l.exportRight = t.reportRights.detailExport;
    l.exportTitle = title;
    // The three arg values replace %1, %2 and %3 in order; hidden fields such as id, headId,
    // goodsDetailCode and rowVersion have no export header.
    l.exportHeaders =
        QStringLiteral("账目标识,状态,单据号码,自定义单号,%1,%2,货品类别,货品编码,货品名称,描述,单位,内装数,"
                       "重量,%3,数量,金额,小件数量,默认件数,重量小计,存放库位,批次号,备注,建单人,建单日期")
            .arg(words.billTypeWord, words.partnerWord, words.priceWord);
    // The second string of each entry is the name that menuClicked compares against.
    l.menu = {{QStringLiteral("查看单据"), QStringLiteral("menu_BrowseBill")},
              {QStringLiteral("删除单据"), QStringLiteral("menu_DeleteBill")}};
    return l;
}

} // namespace

frm_rpt_Detail::frm_rpt_Detail(BillDirection dir, QWidget* parent)
    : BillReportWindow(dir, ReportBillStore::Place::LineDetail, DetailLayout(dir),
                       std::make_unique<dal_rpt_Report>(BillDetailSetup, dir), parent)
{
    m_billIdField = QStringLiteral("headId"); // the line's bill
    addAccountCondition();
    addDateCondition();
    addGoodsTypeCondition();
    // The combo is editable, and listConditions reads currentText, so typed text that is not in
    // the list still filters.
    cobo_type = new QComboBox(this);
    cobo_type->setObjectName(QStringLiteral("cobo_%1Type").arg(BillSetup::Of(dir).window.word));
    cobo_type->setEditable(true);
    cobo_type->setMinimumWidth(110);
    addCondition(BillSetup::Of(dir).window.billTypeCaption, cobo_type);
    // Controls added before this call go on the first condition row, those added after it on the
    // second.
    newConditionRow();
    addPartnerCondition(dir);
    addAuditCondition();
    txt_goodsCode = new QLineEdit(this);
    txt_goodsCode->setObjectName(QStringLiteral("txt_goodsCode"));
    addCondition(QStringLiteral("货品编码:"), txt_goodsCode);
    addKeywordCondition();
    addSearchButton();
    formLoad();
}

void frm_rpt_Detail::fillLoadControls()
{
    // The goods type combo is filled from the "goodsType" dictionary and the type combo from the
    // direction's own bill type kind.
    FillDictionaryCombo(goodsTypeCombo(), QStringLiteral("goodsType"));
    FillDictionaryCombo(cobo_type, BillSetup::Of(direction()).window.billTypeKind);
}

m_conditions frm_rpt_Detail::listConditions()
{
    // Each non-blank box adds one condition: goods type and bill type must match exactly, while
    // partner, goods code and keyword use Like; the account, date and audit controls add nothing
    // here.
    m_conditions list;
    if (!IsBlank(goodsTypeCombo()->currentText()))
        list.append(m_condition(SearchKey::GoodsTypeName, LinkOp::Eq, goodsTypeCombo()->currentText()));
    if (!IsBlank(cobo_type->currentText()))
        list.append(m_condition(SearchKey::Type, LinkOp::Eq, cobo_type->currentText()));
    if (!IsBlank(partnerText()))
        list.append(m_condition(SearchKey::Partner, LinkOp::Like, partnerText()));
    if (!IsBlank(txt_goodsCode->text()))
        list.append(m_condition(SearchKey::Code, LinkOp::Like, txt_goodsCode->text()));
    if (!IsBlank(keywordText()))
        list.append(m_condition(SearchKey::Keyword, LinkOp::Like, keywordText()));
    return list;
}

void frm_rpt_Detail::toolbarClicked(const QString& key)
{
    // Only the "operation" button, which only this layout has, is handled here; every other key,
    // "op" included, goes to ReportFrame.
    if (key == QLatin1String("operation")) {
        // The row menu drops down under its button.
        dropMenuUnder(key);
    } else
        ReportFrame::toolbarClicked(key);
}

void frm_rpt_Detail::openCurrent()
{
    // The outbound detail tests the right before it reads the grid.
    openBill(rights().detailBrowse, direction() == BillDirection::Out);
}

void frm_rpt_Detail::menuClicked(const QString& name)
{
    // Names not listed here are ignored.
    if (name == QLatin1String("menu_BrowseBill"))
        openCurrent();
    else if (name == QLatin1String("menu_DeleteBill"))
        deleteBill(rights().detailDelete);
}
