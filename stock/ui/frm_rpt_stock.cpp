/*
 * The stock ledger report window: builds the grid layout (row number, hidden tick and id, status,
 * goods fields, then inbound, outbound and balance columns for pieces, weight and default units)
 * and hands it with a dal_rpt_stock to ReportFrame. The constructor adds the account condition and
 * the goods search before formLoad. setUpHeader turns the two header rows into grouped captions
 * over each triple of figures. fillConditions and listConditions give each search its account tags
 * and goods conditions, and printReport writes the current detail node into a print file and runs
 * it.
 */
#include "frm_rpt_stock.h"

#include "BillSetup.h"
#include "FlexGrid.h"
#include "GetvalueFunction.h"
#include "KeyValue.h"
#include "MsgBox.h"
#include "PrintXml.h"
#include "StockSums.h"
#include "dal_rpt_stock.h"
#include "m_funCode.h"
#include "mod_public.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace
{

const QString kTitle = QStringLiteral("库存总账");

ReportLayout StockLayout()
{
    // Row-number, tick and field-less columns get an empty sortField, so a header click never
    // sorts them; every other column sorts on its own field.
    const auto col = [](const char* piece, const QString& field, int width, double share) {
        ReportColumn c;
        c.piece = QString::fromUtf8(piece);
        c.field = field;
        const bool own = field.isEmpty() || field == ReportColumn::RowNumber || field == ReportColumn::Tick;
        c.sortField = own ? QString() : field;
        c.baseWidth = width;
        c.share = share;
        return c;
    };
    // The figure columns' field names come from each direction's bill setup; the balance names
    // come from Balance().
    const StockSums::SumColumns in = StockSums::SumColumns::Of(BillSetup::Of(BillDirection::In));
    const StockSums::SumColumns out = StockSums::SumColumns::Of(BillSetup::Of(BillDirection::Out));
    const StockSums::SumColumns balance = StockSums::SumColumns::Balance();
    ReportLayout l;
    l.objectName = QStringLiteral("frm_rpt_stock");
    l.title = kTitle;
    // Row 0 later takes the group captions in setUpHeader and row 1 keeps each column's own
    // caption.
    l.headerRows = 2;
    l.columns = {
        col("^序号 ", ReportColumn::RowNumber, 0, 0),
        col("|^选中 ", ReportColumn::Tick, 0, 0),
        col("|^ID   ", QStringLiteral("id"), 0, 0),
        // Wide enough for the status mark and its text.
        col("|^状态    ", QStringLiteral("status"), 900, 0),
        col("|<货品类别     ", QStringLiteral("goodsTypeName"), 1260, 0.05),
        col("|<货品编码     ", QStringLiteral("goodsCode"), 1260, 0.05),
        col("|<货品名称       ", QStringLiteral("goodsName"), 1440, 0.10),
        col("|<描述          ", QStringLiteral("goodsDesc"), 1350, 0.10),
        col("|>上限   ", QStringLiteral("upqty"), 720, 0.05),
        col("|>下限   ", QStringLiteral("downqty"), 720, 0.05),
        col("|^单位 ", QStringLiteral("unit"), 540, 0.05),
        col("|>入库    ", in.qty, 810, 0.05),
        col("|>出库    ", out.qty, 810, 0.10),
        col("|>库存    ", balance.qty, 810, 0.10),
        col("|>入库    ", in.weight, 810, 0.05),
        col("|>出库    ", out.weight, 810, 0.05),
        col("|>库存    ", balance.weight, 810, 0.05),
        col("|>入库    ", in.defaultQty, 810, 0.05),
        col("|>出库    ", out.defaultQty, 810, 0.05),
        col("|>库存    ", balance.defaultQty, 810, 0.05),
    };
    // Indices 1 and 2 are the tick and id columns of the list above; reordering that list must
    // move these.
    l.columns[1].hidden = true;
    l.columns[2].hidden = true;
    l.cursorField = QStringLiteral("goodsCode");
    l.statusField = QStringLiteral("status");
    l.statusIcons = GoodsStatusIcons();
    l.widthThreshold = 16470;
    l.toolbar = {{QStringLiteral("导出"), QStringLiteral("export"), QStyle::SP_DialogSaveButton},
                 {QStringLiteral("-"), QStringLiteral("sp2"), QStyle::SP_CustomBase},
                 {QStringLiteral("打印"), QStringLiteral("print"), QStyle::SP_FileDialogDetailedView},
                 {QStringLiteral("操作"), QStringLiteral("op"), QStyle::SP_FileDialogListView},
                 {QStringLiteral("关闭"), QStringLiteral("close"), QStyle::SP_DialogCloseButton}};
    l.exportRight = FunCodeTable.rpt_kczz_export();
    l.exportTitle = QStringLiteral("货品总账");
    // Seventeen headers, one per export column, in the export's order.
    l.exportHeaders =
        QStringLiteral("状态,货品类别,货品编码,货品名称,描述,上限,下限,单位,小件入库,小件出库,小件库存,"
                       "入库重量,出库重量,库存重量,默认件数入库,默认件数出库,默认件数库存");
    return l;
}

} // namespace

frm_rpt_stock::frm_rpt_stock(QWidget* parent)
    : ReportFrame(StockLayout(), std::make_unique<dal_rpt_stock>(), parent)
{
    // The conditions exist before formLoad runs.
    addAccountCondition();
    addGoodsSearch(QStringLiteral("包括库存为0的货品"));
    formLoad();
}

// Out-of-range columns, the row number and the tick give an empty name; for example column 2 gives
// "id".
QString frm_rpt_stock::GetColName(int int_Col) const
{
    if (int_Col < 0 || int_Col >= layout().columns.size())
        return {};
    const QString field = layout().columns.at(int_Col).field;
    return field == ReportColumn::RowNumber || field == ReportColumn::Tick ? QString() : field;
}

void frm_rpt_stock::setUpHeader()
{
    FlexGrid* g = grid();
    const int cols = g->Cols();
    // Row 0 is copied into row 1 before row 0 is overwritten with group captions, so ungrouped
    // columns show the same text in both rows and merge vertically.
    for (int c = 0; c < cols; ++c)
        g->setTextMatrix(1, c, g->TextMatrix(0, c));
    // Each figure's inbound, outbound and balance columns stand side by side
    // under the figure's caption.
    const StockSums::SumColumns in = StockSums::SumColumns::Of(BillSetup::Of(BillDirection::In));
    const StockSums::SumColumns balance = StockSums::SumColumns::Balance();
    // Each group runs from its inbound column to its balance column inclusive, which relies on the
    // inbound, outbound and balance columns standing next to each other in the layout.
    const struct {
        QString caption;
        int first;
        int last;
    } groups[] = {
        {QStringLiteral("小件汇总"), layout().column(in.qty), layout().column(balance.qty)},
        {QStringLiteral("重量汇总"), layout().column(in.weight), layout().column(balance.weight)},
        {QStringLiteral("默认件数"), layout().column(in.defaultQty), layout().column(balance.defaultQty)},
    };
    for (const auto& group : groups)
        for (int c = group.first; c <= group.last; ++c)
            g->setTextMatrix(0, c, group.caption);
    // Merging row 0 joins each group's repeated caption across its three columns; merging every
    // column joins the equal texts of rows 0 and 1.
    g->setMergeCells(FlexGrid::flexMergeFree);
    g->setMergeRow(0, true);
    for (int c = 0; c < cols; ++c)
        g->setMergeCol(c, true);
    g->setCellAlignment(0, 0, 1, cols - 1, FlexGrid::flexAlignCenterCenter);
    // Colours as 0xBBGGRR: RGB(255, 224, 192) for the pieces, RGB(0, 128, 128) for the default units.
    const auto& pieces = groups[0];
    const auto& units = groups[2];
    g->setCellBackColor(0, pieces.first, 1, pieces.last, 0xC0E0FF);
    g->setCellForeColor(0, pieces.first, 1, pieces.last, 0x000000);
    g->setCellBackColor(0, units.first, 1, units.last, 0x808000);
    g->setCellForeColor(0, units.first, 1, units.last, 0xFFFFFF);
}

void frm_rpt_stock::fillLoadControls()
{
    FillDictionaryCombo(goodsTypeCombo(), QStringLiteral("goodsType"));
}

ReportFill frm_rpt_stock::fillConditions()
{
    // Every audited bill of the picked tags counts, whatever its date.
    ReportFill fill;
    // A '0' is appended to the text of the picked tags; no date range is set.
    fill.accountList = accountTags() + QLatin1Char('0');
    return fill;
}

m_conditions frm_rpt_stock::listConditions()
{
    return goodsConditions();
}

void frm_rpt_stock::printReport()
{
    // Without the print right nothing is built or run.
    if (!check_FunRight(FunCodeTable.rpt_kczz_print(), true))
        return;
    // A null node means there is no current row to print, so a message is shown and no file is
    // written.
    const QDomElement node = data()->GetDetailRowNode(kStockPrintTemplate);
    if (node.isNull()) {
        MsgBox::Show(QStringLiteral("当前库存表信息不存在!"), MsgIcon::Exclamation, kTitle, MsgButtons::Ok,
                     this);
        return;
    }
    KeyValue nodes;
    nodes.AddItem(QStringLiteral("Content/DataDetail/DataRecord"), QVariant::fromValue(node));
    // The node goes into the template at the DataRecord path, and the returned file name is joined
    // to the stock bill folder for the print run.
    const QString file = CreatePrintXml(kStockPrintTemplate, nodes);
    RunPrint(SysVar.Sys_stockBill + file);
}
