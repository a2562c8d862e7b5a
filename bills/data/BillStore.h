#pragma once

#include "BillRecords.h"
#include "BillSetup.h"
#include "Decimal.h"
#include "RecordSet.h"
#include "m_DBresult.h"
#include "m_condition.h"
#include "m_recordSet.h"

#include <QDomElement>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>
#include <utility>

// What a clerk acts on when auditing or deleting a bill: the change stamp of
// the bill as the clerk's window read it. A window that read none (-1) is
// refused as one that saw another bill.
struct BillSeen {
    int rowVersion = -1;
};

// The rights a bill store's audits, un-audits and deletes check: those of
// the window whose acts it runs.
struct BillActRights {
    QString pass;
    QString nopass;
    QString remove;
};

// The one store of bills, heads and lines, for both directions.
//
// A bill is written only as a whole: head and lines in one transaction. The
// head id, the bill number and the line ids are taken inside that
// transaction from the tables' sequences, so no two rows ever share an id,
// not even a row and one deleted before it. A stored bill that is audited,
// gone, or changed elsewhere since it was read by the time a save or delete
// reaches it is refused with the window's own text and nothing is written.
// So is a bill whose partner, account tag or bill type, or a line whose goods
// item or location, is no longer stored: those are checked inside the same
// transaction. Every write names to its guarded write what it must still
// hold: the act's right, the account tag and the lines' locations, the
// department holding them as stored now, and the bill's stamp. Reads let
// database errors pass (DbError); writes answer an m_DBresult.
class BillStore
{
  public:
    // A store whose audits, un-audits and deletes are the bill window's
    // (the direction's pass, nopass and remove rights).
    explicit BillStore(const BillSetup& direction)
        : BillStore(direction, {direction.rights.pass, direction.rights.nopass, direction.rights.remove})
    {
    }
    // A store whose audits, un-audits and deletes check acts.
    BillStore(const BillSetup& direction, BillActRights acts) : m_dir(direction), m_acts(std::move(acts)) {}
    const BillSetup& direction() const { return m_dir; }

    // ---- heads ----

    // Stores a new bill, refused ("功能受限,请与系统管理联系!") unless the user's
    // department holds the direction's save right when the write runs, and
    // refused naming them when it no longer holds the bill's account tag or
    // the location of a line (LineRefusal of LocationRefusal). head.id, head.billNo (from the bill date
    // createTime) and every line's id and headId are taken inside the transaction and written back on
    // success; ispass and the change stamp are stored as 0. Refused with the window's texts when the partner
    // ("供应商不能为空!" / "客户不能为空!"; one deleted since: "当前供应商信息不存在!" /
    // "当前客户信息不存在!"), the account tag (kAccountMissingText), the bill
    // type (the window's bill type refusal), a line's goods item
    // (GoodsMissingText) or its location (LineRefusal of the window's
    // location refusal; one deleted since: of "当前库位信息不存在!") is not
    // stored.
    m_DBresult Add(BillHead& head, QList<BillLine>& lines);
    // Rewrites a stored, unaudited bill: the head's changeable columns, and its
    // lines made those of lines. A line whose id is one of the bill's stored
    // lines keeps its id and is rewritten in place; the others are stored
    // under new ids (written back on success); stored lines not among them are
    // deleted. The number, audit flag, creator, bill date and creating user
    // stay as stored. Checked in this order: the direction's update right;
    // the partner, account tag and bill type; the bill's state (gone or
    // audited); the lines' references; the account tag stored and the tag
    // saved, and the lines' locations, held by the department; the bill
    // unchanged since it was read with head.rowVersion (kRecordChangedText).
    // On success head.rowVersion is the new stamp.
    m_DBresult Update_All(BillHead& head, QList<BillLine>& lines);
    using Seen = BillSeen;
    // Audits (pass) or un-audits a bill only when it is stored in the other
    // state, stamping the user and the time, so a bill changed elsewhere is
    // never audited twice. Inside the same transaction, with a user logged in
    // (CurrentUser), the user's department must still hold the store's
    // audit (or un-audit) right (Forbidden), the bill's account tag as stored
    // (TagForbidden) and the locations of its lines as stored
    // (LocationForbidden, naming the line as a save does); the bill must be
    // the one the clerk saw (seen.rowVersion: Changed). Database errors are
    // thrown.
    enum class PassOutcome {
        Done,
        Audited,
        Unaudited,
        Missing,
        Changed,
        Forbidden,
        TagForbidden,
        LocationForbidden
    };
    PassOutcome SetPass(qint64 id, bool pass, const QString& user, const QString& time, const Seen& seen);
    // The refusal a window shows for an outcome other than Done; a bill
    // changed since the window read it is opened again before the act
    // (kChangedText: an audit, un-audit or delete saves nothing).
    static QString PassRefusal(PassOutcome outcome);
    // The same, naming the account tag of the last TagForbidden outcome and
    // the line and location of the last LocationForbidden one.
    QString Refusal(PassOutcome outcome) const;
    static const QString kChangedText;
    // The refusal a bill list shows for an audit, un-audit or delete refused
    // with refusal (PassRefusal's text, or Delete's): a bill changed since
    // the list was searched is found by searching again (kListChangedText).
    static QString ListRefusal(const QString& refusal);
    static const QString kListChangedText;
    // A save's refusal for one of its lines, naming the line by its 序号
    // rowNo: "第" + rowNo + "行:" + refusal.
    static QString LineRefusal(int rowNo, const QString& refusal);
    // The refusal of a save whose line rowNo names a goods item no longer
    // stored: "第" + rowNo + "行:当前货品信息不存在!".
    static QString GoodsMissingText(int rowNo);
    // Deletes an unaudited bill, lines and head, checked for the store's
    // delete right, the bill's account tag, its lines' locations and its
    // stamp as SetPass checks them (refusals with PassRefusal's texts, a
    // tag's or a location's naming it), then for its audit state
    // (kAuditedDeleteText).
    m_DBresult Delete(qint64 id, const Seen& seen);
    // The bill as the view shows it, with its change stamp; an empty record
    // (id 0) when there is none.
    BillHead GetModel(qint64 id);
    // The bills (every view column) that meet the conditions (by Id).
    m_recordSet GetListForCondition(const m_conditions& ilstPara);

    // ---- lines ----

    // The lines of a bill by row number, each field named as the bill grid's
    // column keys name them ("selected" always 0).
    m_recordSet GetBillLines(qint64 headId);
    // A packing unit as a bill line names it: its goods item, its barcode
    // (empty for none) and its unit name.
    struct LastPriceUnit {
        qint64 goodsId = 0;
        QString barcode;
        QString unit;
    };
    // The price of the newest line (highest bill id, then highest line id) that
    // the partner had of exactly this packing unit, audited or not, exactly as
    // stored (a figure without a number reads 0); none when there is none.
    std::optional<Decimal> GetLastPrice(qint64 partnerId, const LastPriceUnit& unit);

    // ---- printing ----

    // Refill the print work tables with the rows that meet the conditions.
    m_DBresult insert_Temp_head(const m_conditions& ilstPara);
    m_DBresult insert_Temp_detail(const m_conditions& ilstPara);
    // The print nodes of the template's head and line sections; a null element
    // when no row meets the conditions. A failed refill throws its text.
    QDomElement GetGroupHeadRowNode(const m_conditions& ilstPara, const QString& str_templeteName);
    QDomElement GetDetailRowNode(const m_conditions& ilstPara, const QString& str_templeteName);

    // The text of a refused save of an audited bill.
    static const QString kAuditedSaveText;
    static const QString kAuditedDeleteText;
    static const QString kMissingText;
    // The refusal of a bill without a stored account tag: the window's own.
    static const QString kAccountMissingText;

  private:
    // The keys a bill search answers, with their columns in the head and line views.
    static const SearchFields& searchFields();
    QString headColumns() const;
    // The head's columns as a read selects them from the view.
    QString headSelect() const;
    QString lineColumns() const;
    QString lineInsertSql() const;
    QString lineUpdateSql() const;
    void insertLines(qint64 headId, QList<BillLine>& lines);
    void writeLines(qint64 headId, QList<BillLine>& lines);
    void requireEditable(qint64 id, const QString& auditedText);
    // The refusal naming the account tag, or the line and location, that the
    // last act found the department no longer holds.
    QString m_refusal;
    void requirePartner(const BillHead& head) const;
    void requireAccountAndType(const BillHead& head) const;
    void requireLineReferences(const QList<BillLine>& lines) const;
    // Refuses a line whose figure is no number a REAL gives back (±Inf, NaN).
    void requireFigures(const QList<BillLine>& lines) const;
    BillHead readHead(const RecordSet& rs) const;
    m_DBresult refill(const QString& temp, const QString& view, const QString& columns,
                      const m_conditions& ilstPara);

    const BillSetup& m_dir;
    const BillActRights m_acts;
};
