/*
 * Acts on the bill of the grid's current row for the bill report windows: opens it in the bill
 * window of the window's direction, deletes it, or audits or un-audits it through m_store. Each
 * act reads the bill id and the hidden rowVersion stamp from the current row, checks a right with
 * check_FunRight, asks the user, and then hands the stamp to the store. A delete, and an audit the
 * store refuses, end with a new search so the grid shows the bills as stored. A done audit only
 * rewrites that row's status cell.
 */
#include "BillReportWindow.h"

#include "FlexGrid.h"
#include "GetvalueFunction.h"
#include "MsgBox.h"
#include "Numbers.h"
#include "mod_public.h"

BillReportWindow::BillReportWindow(BillDirection dir, ReportBillStore::Place place, ReportLayout layout,
                                   std::unique_ptr<dal_rpt_Report> data, QWidget* parent)
    : ReportFrame(std::move(layout), std::move(data), parent), m_dir(dir), m_store(dir, place)
{
}

qint64 BillReportWindow::currentBillId() const
{
    // cellText gives empty text when no data row is current or the id column is missing; every
    // caller treats an id of 0 or less as no bill and returns without a message.
    return ReadId(cellText(m_billIdField));
}

BillSeen BillReportWindow::currentBillSeen() const
{
    // The hidden stamp column; a row without one saw no stamp.
    const QString stamp = cellText(QStringLiteral("rowVersion")).trimmed();
    // Example: a cell " 7 " gives 7, and an empty cell gives -1.
    return BillSeen{stamp.isEmpty() ? -1 : int(ReadNumber(stamp))};
}

void BillReportWindow::openBill(const QString& right, bool rightFirst)
{
    // rightFirst checks the right before the row is looked at; without it, a click on an empty row
    // returns before any right check.
    if (rightFirst && !check_FunRight(right, true))
        return;
    const qint64 id = currentBillId();
    if (id <= 0)
        return;
    if (!rightFirst && !check_FunRight(right, true))
        return;
    OpenBillWindow(m_dir, id);
}

void BillReportWindow::deleteBill(const QString& right)
{
    const qint64 id = currentBillId();
    if (id <= 0 || !check_FunRight(right, true))
        return;
    const QString title = windowTitle();
    // The status cell as shown decides: an audited bill is refused here, before the question and
    // without calling the store.
    if (cellText(layout().statusField).trimmed() == QStringLiteral("已审核")) {
        MsgBox::Show(QStringLiteral("当前单据已审核,不能删除!"), MsgIcon::Exclamation, title, MsgButtons::Ok,
                     this);
        return;
    }
    // The question names the bill it deletes: the one of the row the menu was opened on.
    const QString billNo = cellText(QStringLiteral("billNo")).trimmed();
    const QString question = billNo.isEmpty()
                                 ? QStringLiteral("是否删除当前单据?")
                                 : QStringLiteral("是否删除当前单据[") + billNo + QStringLiteral("]?");
    if (MsgBox::Show(question, MsgIcon::Question, title, MsgButtons::YesNo, this) == MsgAnswer::No)
        return;
    const m_DBresult result = m_store.Delete(id, currentBillSeen());
    if (!result.isResult)
        MsgBox::ShowWithDetails(BillStore::ListRefusal(result.str_MsgBox), result.str_Details,
                                MsgIcon::Exclamation, title, this);
    // Also runs after a failed delete, so the grid drops a deleted row or shows the bill as it is
    // now stored; search clears the grid and the kept count first.
    search();
}

void BillReportWindow::passBill(const QString& right, bool pass)
{
    const qint64 id = currentBillId();
    if (id <= 0 || !check_FunRight(right, true))
        return;
    const QString title = windowTitle();
    const QString shown = cellText(layout().statusField).trimmed();
    // A pass of a row shown audited, or an un-pass of a row shown unaudited, is refused from the
    // shown text alone; any other status text goes on to the store.
    if (pass && shown == QStringLiteral("已审核")) {
        refuse(ReportBillStore::Outcome::Audited);
        return;
    }
    if (!pass && shown == QStringLiteral("未审核")) {
        refuse(ReportBillStore::Outcome::Unaudited);
        return;
    }
    // The question names the bill, as the delete question does.
    const QString billNo = cellText(QStringLiteral("billNo")).trimmed();
    const QString act =
        pass ? QStringLiteral("是否 [审核] 当前单据") : QStringLiteral("是否 [反审] 当前单据");
    const QString question = billNo.isEmpty() ? act + QStringLiteral("?")
                                              : act + QStringLiteral("[") + billNo + QStringLiteral("]?");
    if (MsgBox::Show(question, MsgIcon::Question, title, MsgButtons::YesNo, this) == MsgAnswer::No)
        return;
    // Taken before the store call so that a done act rewrites only this row's status cell, keeping
    // the page and its order without a new search.
    const int row = currentDataRow();
    const ReportBillStore::Outcome outcome = m_store.SetPass(
        id, pass, CurrentUser.user, GetNowStr(QStringLiteral("yyyy-MM-dd HH:mm:ss")), currentBillSeen());
    if (outcome != ReportBillStore::Outcome::Done) {
        // Changed or deleted since the last search: say so and show the stored state.
        refuse(outcome);
        search();
        return;
    }
    setStatusCell(row, pass ? QStringLiteral("已审核") : QStringLiteral("未审核"));
    MsgBox::Show(pass ? QStringLiteral("审核成功!") : QStringLiteral("反审成功!"), MsgIcon::Information,
                 title, MsgButtons::Ok, this);
}

void BillReportWindow::refuse(ReportBillStore::Outcome outcome)
{
    MsgBox::Show(BillStore::ListRefusal(m_store.Refusal(outcome)), MsgIcon::Exclamation, windowTitle(),
                 MsgButtons::Ok, this);
}
