#pragma once

#include <QString>
#include <QtGlobal>

// What the other windows ask of a bill window (frmImport, frmExport): the
// partner list starts a bill for the partner on its row, the bill reports show
// the bill of theirs. A caller finds the window under its direction's name
// (BillDirectionFacts::billWindow) in the WindowRegistry and casts it to this.
class BillWindow
{
  public:
    virtual ~BillWindow() = default;

    // Empties the window for a new bill to this partner (0 and an empty name:
    // no partner), asking first when unsaved changes would be lost.
    virtual void NewBillFor(qint64 partnerId, const QString& partnerName) = 0;
    // Shows the stored bill with this id, asking first as NewBillFor.
    virtual void LoadBill(qint64 billId) = 0;
};
