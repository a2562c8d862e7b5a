#pragma once

#include "BillSetup.h"
#include "BillStore.h"

#include <QString>

// The bill actions of the list and detail reports: audit, un-audit and
// delete. Each write checks the stored audit state in the same statement or
// transaction, so a bill changed since the last search is never audited a
// second time, and an audited bill is never deleted.
class ReportBillStore
{
  public:
    using Outcome = BillStore::PassOutcome;

    // The report whose acts the store runs, each with rights of its own.
    enum class Place { BillList, LineDetail };

    ReportBillStore(BillDirection dir, Place place) : m_store(BillSetup::Of(dir), ActRights(dir, place)) {}

    // Sets ispass to 1 (pass) or 0, stamping the user and the time, only when
    // the bill is stored in the other state, unchanged since the clerk's page
    // read it (seen.rowVersion), and the user's department holds the
    // direction's audit or un-audit right, the bill's account tag and its
    // lines' locations (BillStore::SetPass). Database errors are thrown as
    // DbError.
    Outcome SetPass(qint64 id, bool pass, const QString& user, const QString& time, const BillSeen& seen)
    {
        return m_store.SetPass(id, pass, user, time, seen);
    }
    // The bill store's delete: lines and head of an unaudited bill in one
    // transaction; an audited, missing or changed bill, or one the user may
    // not act on, is refused with its text.
    m_DBresult Delete(qint64 id, const BillSeen& seen) { return m_store.Delete(id, seen); }
    // The refusal a list shows for an outcome other than Done, naming the
    // account tag of a TagForbidden one and the line of a LocationForbidden one
    // (BillStore::Refusal).
    QString Refusal(Outcome outcome) const { return m_store.Refusal(outcome); }

  private:
    // The list's audit, un-audit and delete rights, or the detail's delete
    // right (the detail offers no audit: its audits would be the list's).
    static BillActRights ActRights(BillDirection dir, Place place)
    {
        const BillSetup::ReportRights& r = BillSetup::Of(dir).reportRights;
        return {r.listPass, r.listNopass, place == Place::BillList ? r.listDelete : r.detailDelete};
    }

    BillStore m_store;
};
