/*
 * Builds and runs the bill list report, one row per bill, for one bill direction. HeadLayout turns
 * the direction's BillSetup texts into columns, toolbar, export headers and a row menu with audit
 * entries, and the constructor passes it to BillReportWindow with a dal_rpt_Report for
 * BillListSetup. The constructor adds the condition controls in two rows and calls formLoad after
 * all of them exist. The overrides then read the boxes into conditions, open a new bill from the
 * toolbar and map menu entries to openBill, deleteBill and passBill with the direction's list
 * rights.
 */
#include "frm_rpt_Head.h"

#include "BillSetup.h"

#include "FormHelpers.h"
#include "GetvalueFunction.h"
#include "sqlHelper.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace
{

ReportLayout HeadLayout(BillDirection dir)
{
    const BillSetup& t = BillSetup::Of(dir);
    const BillSetup::Reports& words = BillSetup::Of(dir).reports;
    const QString title = words.listTitle;
    ReportLayout l;
    l.objectName = QStringLiteral("frm_rpt_") + t.numberKind + QStringLiteral("Head");
    l.title = title;
    // Unlike the detail layout, the row number column here has an empty field name.
    l.columns = {
        {QStringLiteral("^序号  "), ReportColumn::RowNumber, {}},
        {QStringLiteral("|^选中  "), ReportColumn::Tick, {}, true},
        {QStringLiteral("|^ID   "), QStringLiteral("id"), QStringLiteral("id"), true},
        {QStringLiteral("|^状态     "), QStringLiteral("passName"), QStringLiteral("passName")},
        {QStringLiteral("|<账目标识    "), QStringLiteral("accountName"), QStringLiteral("accountName"),
         false, 1170, 0.1},
        {QStringLiteral("|<单据号码      "), QStringLiteral("billNo"), QStringLiteral("billNo"), false, 1350,
         0.1},
        {QStringLiteral("|<自定义单号    "), QStringLiteral("ubillNo"), QStringLiteral("ubillNo"), false,
         1350, 0.1},
        {QStringLiteral("|<%1  ").arg(words.billTypeWord), QStringLiteral("utype"), QStringLiteral("utype"),
         false, 990, 0.05},
        {QStringLiteral("|<%1         ").arg(words.partnerWord), t.partnerNameCol, t.partnerNameCol, false,
         1800, 0.3},
        {QStringLiteral("|^单据项目 "), QStringLiteral("totalItemRow"), QStringLiteral("totalItemRow"), false,
         900, 0.05},
        {QStringLiteral("|>单据金额  "), QStringLiteral("totalAmount"), QStringLiteral("totalAmount"), false,
         990, 0.1},
        {QStringLiteral("|<备注        "), QStringLiteral("remark"), QStringLiteral("remark"), false, 1170,
         0.1},
        {QStringLiteral("|<建单人  "), QStringLiteral("creator"), QStringLiteral("creator"), false, 810,
         0.05},
        {QStringLiteral("|<建单日期   "), QStringLiteral("createTime"), QStringLiteral("createTime"), false,
         1080, 0.05},
        // The bill's change stamp as the page read it, for the audit and the delete.
        {QStringLiteral("|<rowVersion"), QStringLiteral("rowVersion"), {}, true},
    };
    l.cursorField = QStringLiteral("accountName");
    l.statusField = QStringLiteral("passName");
    l.statusIcons = {{QStringLiteral("已审核"), QStringLiteral("ok_01.gif")},
                     {QStringLiteral("未审核"), QStringLiteral("flg3.ico")}};
    l.widthThreshold = 13650;
    l.toolbar = {{QStringLiteral("导出"), QStringLiteral("export"), QStyle::SP_DialogSaveButton},
                 {QStringLiteral("新增"), QStringLiteral("addNew"), QStyle::SP_FileIcon},
                 {QStringLiteral("-"), QStringLiteral("sp1"), QStyle::SP_CustomBase},
                 {QStringLiteral("打印"), QStringLiteral("print"), QStyle::SP_FileDialogDetailedView},
                 {QStringLiteral("操作"), QStringLiteral("op"), QStyle::SP_FileDialogListView},
                 {QStringLiteral("关闭"), QStringLiteral("close"), QStyle::SP_DialogCloseButton}};
    l.exportRight = t.reportRights.listExport;
    l.exportTitle = title;
    l.exportHeaders =
        QStringLiteral("账目标识,状态,单据号码,自定义单号,%1,%2,单据项目,单据金额,备注,建单人,建单日期")
            .arg(words.billTypeWord, words.partnerWord);
    // The empty entry sits between the browse and delete pair and the two audit entries, and it
    // has no name that menuClicked could match.
    l.menu = {{QStringLiteral("查看单据"), QStringLiteral("menu_BrowseBill")},
              {QStringLiteral("删除单据"), QStringLiteral("menu_DeleteBill")},
              {{}, {}},
              {QStringLiteral("反审单据"), QStringLiteral("menu_nopass")},
              {QStringLiteral("审核单据"), QStringLiteral("menu_pass")}};
    return l;
}

} // namespace

// This list has no goods type or goods code box, so fillLoadControls fills only the bill type
// combo.
frm_rpt_Head::frm_rpt_Head(BillDirection dir, QWidget* parent)
    : BillReportWindow(dir, ReportBillStore::Place::BillList, HeadLayout(dir),
                       std::make_unique<dal_rpt_Report>(BillListSetup, dir), parent)
{
    addAccountCondition();
    addDateCondition();
    cobo_type = new QComboBox(this);
    cobo_type->setObjectName(QStringLiteral("cobo_%1Type").arg(BillSetup::Of(dir).window.word));
    cobo_type->setEditable(true);
    cobo_type->setMinimumWidth(120);
    // The object that addCondition returns gets the name "Label3".
    addCondition(BillSetup::Of(dir).window.billTypeCaption, cobo_type)
        ->setObjectName(QStringLiteral("Label3"));
    newConditionRow();
    addPartnerCondition(dir);
    addAuditCondition();
    addKeywordCondition();
    addSearchButton();
    formLoad();
}

void frm_rpt_Head::fillLoadControls()
{
    FillDictionaryCombo(cobo_type, BillSetup::Of(direction()).window.billTypeKind);
}

m_conditions frm_rpt_Head::listConditions()
{
    // Bill type must match exactly, while partner and keyword use Like; blank boxes add nothing.
    m_conditions list;
    if (!IsBlank(cobo_type->currentText()))
        list.append(m_condition(SearchKey::Type, LinkOp::Eq, cobo_type->currentText()));
    if (!IsBlank(partnerText()))
        list.append(m_condition(SearchKey::Partner, LinkOp::Like, partnerText()));
    if (!IsBlank(keywordText()))
        list.append(m_condition(SearchKey::Keyword, LinkOp::Like, keywordText()));
    return list;
}

void frm_rpt_Head::toolbarClicked(const QString& key)
{
    // The new bill window opens with 0 as its second argument only after check_FunRight accepts
    // the listAdd right.
    if (key == QLatin1String("addNew")) {
        if (check_FunRight(rights().listAdd, true))
            OpenBillWindow(direction(), 0);
        // Returning here keeps ReportFrame from also handling "addNew", whether or not the right
        // was granted.
        return;
    }
    ReportFrame::toolbarClicked(key);
}

void frm_rpt_Head::openCurrent()
{
    // The second argument is false here, while the detail report passes true for the outbound
    // direction.
    openBill(rights().listBrowse, false);
}

void frm_rpt_Head::menuClicked(const QString& name)
{
    // Audit and reverse audit both go to passBill, with true for audit, false for reverse and a
    // separate right for each.
    if (name == QLatin1String("menu_BrowseBill"))
        openCurrent();
    else if (name == QLatin1String("menu_DeleteBill"))
        deleteBill(rights().listDelete);
    else if (name == QLatin1String("menu_pass"))
        passBill(rights().listPass, true);
    else if (name == QLatin1String("menu_nopass"))
        passBill(rights().listNopass, false);
}
