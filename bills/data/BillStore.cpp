#include "BillStore.h"

#include "DataAccess.h"
#include "DbError.h"
#include "Numbers.h"
#include "PrintXml.h"
#include "ProcessFuntion.h"
#include "ProcessFuntionValues.h"
#include "RecordColumns.h"
#include "dal_customer.h"
#include "dal_goods_head.h"
#include "dal_location.h"
#include "mod_public.h"
#include "sqlHelper.h"

#include <QHash>
#include <QSet>

#include <cmath>
#include <optional>
#include <type_traits>
#include <variant>

const QString BillStore::kAuditedSaveText = QStringLiteral("当前单据已审核,不能保存!");
const QString BillStore::kAuditedDeleteText = QStringLiteral("当前单据已审核,不能删除!");
const QString BillStore::kMissingText = QStringLiteral("当前记录不存在!");
const QString BillStore::kAccountMissingText = QStringLiteral("请选择账目标识!");
const QString BillStore::kListChangedText = QStringLiteral("当前单据已被其他用户修改,请重新查询后再操作!");
const QString BillStore::kChangedText = QStringLiteral("当前单据已被其他用户修改,请重新打开后再操作!");

namespace
{
QString Q(const char* text)
{
    return QString::fromUtf8(text);
}

// Where a field of a bill record takes part.
enum Use : unsigned {
    Shown = 1,    // read from the view (the select, the print work tables)
    Written = 2,  // stored by the insert
    Changed = 4,  // rewritten by the update
    Grid = 8,     // in the bill grid's line list
    SaleOnly = 16 // only in a direction that keeps a sale price
};
constexpr unsigned Stored = Shown | Written | Changed;

// A field of a bill record: a record column (the name it is bound under in
// a write, and its column unless the direction names the column; the
// record's member; where it takes part; the member keeping a figure as
// stored) read and written by direction.
template <class Record> struct Field : RecordColumn<Record> {
    QString BillDirectionFacts::*directionColumn = nullptr;

    Field(const char* bound, typename RecordColumn<Record>::Member member, unsigned use,
          QString BillDirectionFacts::*directionColumn = nullptr, StoredFigure Record::*stored = nullptr)
        : RecordColumn<Record>{bound, member, use, stored}, directionColumn(directionColumn)
    {
    }

    QString bound() const { return Q(this->name); }
    QString column(const BillSetup& dir) const { return directionColumn ? dir.*directionColumn : bound(); }
    bool in(const BillSetup& dir, unsigned what) const
    {
        return (this->use & what) != 0 && ((this->use & SaleOnly) == 0 || dir.hasSalePrice);
    }
    // Binds the field's value of r at position of a write.
    void bind(RepeatedWrite& write, int position, const Record& r) const
    {
        this->withValue(r, [&](const auto& v) { write.Bind(position, v); });
    }
    void read(const RecordSet& rs, Record& r, const BillSetup& dir) const
    {
        RecordColumn<Record>::read(rs, column(dir), r);
    }
};

// A head's fields in the order of the view's column list.
const QList<Field<BillHead>>& headFields()
{
    using H = BillHead;
    static const QList<Field<H>> fields{
        {"id", &H::id, Shown | Written},
        {"accountId", &H::accountId, Stored},
        {"accountName", &H::accountName, Shown},
        {"billNo", &H::billNo, Shown | Written},
        {"ubillNo", &H::ubillNo, Stored},
        {"utypeId", &H::utypeId, Stored},
        {"utype", &H::utype, Shown},
        {"partnerId", &H::partnerId, Stored, &BillDirectionFacts::partnerIdCol},
        {"ispass", &H::ispass, Shown | Written},
        {"passName", &H::passName, Shown},
        {"partnerName", &H::partnerName, Stored, &BillDirectionFacts::partnerNameCol},
        {"remark", &H::remark, Stored},
        {"creator", &H::creator, Shown | Written},
        {"createTime", &H::createTime, Shown | Written},
        {"updateLastUser", &H::updateLastUser, Stored},
        {"updateLastTime", &H::updateLastTime, Stored},
        {"userId", &H::userId, Shown | Written},
        {"totalItemRow", &H::totalItemRow, Shown},
        {"rowsCount", &H::rowsCount, Shown},
        {"totalQty", &H::totalQty, Shown},
        {"totalAmount", &H::totalAmount, Shown},
    };
    return fields;
}

// A line's fields in the order of the view's column list.
const QList<Field<BillLine>>& lineFields()
{
    using L = BillLine;
    static const QList<Field<L>> fields{
        {"id", &L::id, Shown | Written | Grid},
        {"headId", &L::headId, Stored},
        {"accountId", &L::accountId, Shown},
        {"accountName", &L::accountName, Shown},
        {"ispass", &L::ispass, Shown},
        {"passName", &L::passName, Shown},
        {"billNo", &L::billNo, Shown},
        {"ubillNo", &L::ubillNo, Shown},
        {"utypeId", &L::utypeId, Shown},
        {"utype", &L::utype, Shown},
        {"partnerId", &L::partnerId, Shown, &BillDirectionFacts::partnerIdCol},
        {"partnerName", &L::partnerName, Shown, &BillDirectionFacts::partnerNameCol},
        {"userId", &L::userId, Shown},
        {"rowNo", &L::rowNo, Stored},
        {"goodsTypeId", &L::goodsTypeId, Stored | Grid},
        {"goodsTypeName", &L::goodsTypeName, Stored | Grid},
        {"goodsId", &L::goodsId, Stored | Grid},
        {"goodsCode", &L::goodsCode, Stored | Grid},
        {"goodsDetailCode", &L::goodsDetailCode, Stored | Grid},
        {"goodsName", &L::goodsName, Stored | Grid},
        {"goodsDesc", &L::goodsDesc, Stored | Grid},
        {"unit", &L::unit, Stored | Grid},
        {"inPrice", &L::inPrice, Stored | Grid, nullptr, &L::inPriceStored},
        {"salePrice", &L::salePrice, Stored | Grid | SaleOnly, nullptr, &L::salePriceStored},
        {"packQty", &L::packQty, Stored | Grid, nullptr, &L::packQtyStored},
        {"weight", &L::weight, Stored | Grid, nullptr, &L::weightStored},
        {"qty", &L::qty, Stored | Grid, nullptr, &L::qtyStored},
        {"totalQty", &L::totalQty, Shown},
        {"totalDefaultQty", &L::totalDefaultQty, Shown},
        {"totalWeight", &L::totalWeight, Shown},
        {"totalAmount", &L::totalAmount, Shown | Grid},
        {"locationId", &L::locationId, Stored | Grid},
        {"locationCode", &L::locationCode, Shown | Grid},
        {"lotNo", &L::lotNo, Stored | Grid},
        {"remark", &L::remark, Stored | Grid},
    };
    return fields;
}

template <class Record>
QList<const Field<Record>*> fieldsIn(const QList<Field<Record>>& all, const BillSetup& dir, unsigned what)
{
    QList<const Field<Record>*> out;
    for (const Field<Record>& f : all)
        if (f.in(dir, what))
            out.append(&f);
    return out;
}

// The columns of the fields that take part in what, joined by commas.
template <class Record>
QString columnList(const QList<Field<Record>>& all, const BillSetup& dir, unsigned what)
{
    QStringList names;
    for (const Field<Record>* f : fieldsIn(all, dir, what))
        names.append(f->column(dir));
    return names.join(QLatin1Char(','));
}

// "insert into table (columns) values (@bound...)" of the fields stored by the insert.
template <class Record>
QString insertSql(const QList<Field<Record>>& all, const BillSetup& dir, const QString& table)
{
    QStringList bound;
    for (const Field<Record>* f : fieldsIn(all, dir, Written))
        bound.append(QLatin1Char('@') + f->bound());
    return Q("insert into ") + table + Q(" (") + columnList(all, dir, Written) + Q(") values (") +
           bound.join(QLatin1Char(',')) + Q(")");
}

// "update table set column=@bound,..." of the fields the update rewrites, then extra.
template <class Record> QString assignments(const QList<Field<Record>>& all, const BillSetup& dir)
{
    QStringList sets;
    for (const Field<Record>* f : fieldsIn(all, dir, Changed))
        sets.append(f->column(dir) + Q("=@") + f->bound());
    return sets.join(QLatin1Char(','));
}

template <class Record>
ParamMap paramsOf(const QList<Field<Record>>& all, const BillSetup& dir, unsigned what, const Record& r)
{
    ParamMap p;
    for (const Field<Record>* f : fieldsIn(all, dir, what))
        p.Add(QLatin1Char('@') + f->bound(), f->value(r));
    return p;
}
} // namespace

// ---------------------------------------------------------------- texts

QString BillStore::headColumns() const
{
    return QLatin1Char(' ') + columnList(headFields(), m_dir, Shown) + QLatin1Char(' ');
}

QString BillStore::headSelect() const
{
    // The quantity total is summed exactly from the lines: the view's sum
    // of REALs overflows to an infinity past 1.8e308 (two lines of 1e308).
    QStringList columns;
    for (const Field<BillHead>* f : fieldsIn(headFields(), m_dir, Shown)) {
        const QString column = f->column(m_dir);
        columns.append(column == QLatin1String("totalQty")
                           ? Q("(select qty_sum(q.qty) from ") + m_dir.lineTable + Q(" q where q.headId=") +
                                 m_dir.headView + Q(".id) as totalQty")
                           : column);
    }
    return QLatin1Char(' ') + columns.join(QLatin1Char(',')) + QLatin1Char(' ');
}

QString BillStore::lineColumns() const
{
    return QLatin1Char(' ') + columnList(lineFields(), m_dir, Shown) + QLatin1Char(' ');
}

QString BillStore::lineInsertSql() const
{
    return insertSql(lineFields(), m_dir, m_dir.lineTable);
}

// The update's placeholders: those of the insert without the id, then the id.
QString BillStore::lineUpdateSql() const
{
    return Q("update ") + m_dir.lineTable + Q(" set ") + assignments(lineFields(), m_dir) +
           Q(" where id=@id");
}

// ---------------------------------------------------------------- writes

// The lines without an id (0) take new ids from the line table's sequence,
// all at once, and are stored under headId.
void BillStore::insertLines(qint64 headId, QList<BillLine>& lines)
{
    int fresh = 0;
    for (const BillLine& l : lines)
        fresh += l.id > 0 ? 0 : 1;
    if (fresh == 0)
        return;
    qint64 next = TakeIds(m_dir.lineTable, fresh);
    RepeatedWrite insert(lineInsertSql());
    const QList<const Field<BillLine>*> fields = fieldsIn(lineFields(), m_dir, Written);
    for (BillLine& l : lines) {
        if (l.id > 0)
            continue;
        l.id = next++;
        l.headId = headId;
        for (int k = 0; k < fields.size(); ++k)
            fields.at(k)->bind(insert, k, l);
        insert.Run();
    }
}

// Makes the stored lines of bill headId those of lines. A line keeps its id
// (it is the line's identity for the reports) when that id is one of the
// bill's stored lines, given once: it is rewritten in place. Any other line
// is new. The stored lines that lines no longer hold are deleted.
void BillStore::writeLines(qint64 headId, QList<BillLine>& lines)
{
    QSet<qint64> stored;
    const RecordSetPtr rs = ExecuteSql(Q("select id from ") + m_dir.lineTable + Q(" where headId=@headId"),
                                       ParamMap{{Q("@headId"), headId}});
    for (int r = 0; rs && r < rs->RecordCount(); ++r)
        stored.insert(rs->value(r, 0).toLongLong());
    QSet<qint64> kept;
    for (BillLine& l : lines) {
        l.headId = headId;
        if (l.id > 0 && stored.contains(l.id) && !kept.contains(l.id))
            kept.insert(l.id);
        else
            l.id = 0;
    }
    if (kept.size() < stored.size()) {
        RepeatedWrite drop(Q("delete from ") + m_dir.lineTable + Q(" where id=@id"));
        for (const qint64 id : stored)
            if (!kept.contains(id))
                drop.Run({id});
    }
    if (!kept.isEmpty()) {
        RepeatedWrite update(lineUpdateSql());
        const QList<const Field<BillLine>*> fields = fieldsIn(lineFields(), m_dir, Changed);
        for (const BillLine& l : lines) {
            if (l.id < 1)
                continue;
            for (int k = 0; k < fields.size(); ++k)
                fields.at(k)->bind(update, k, l);
            update.Bind(int(fields.size()), l.id);
            update.Run();
        }
    }
    insertLines(headId, lines);
}

void BillStore::requireEditable(qint64 id, const QString& auditedText)
{
    const RecordSetPtr rs =
        ExecuteSql(Q("select ispass from ") + m_dir.headTable + Q(" where id=@id"), ParamMap{{Q("@id"), id}});
    if (!rs || rs->isEmpty())
        throw DbError(kMissingText);
    if (rs->value(0, 0).toInt() != 0)
        throw DbError(auditedText);
}

// The partner must still be stored when the bill is written: a bill without
// one is refused with the window's text for it, one deleted on another
// workstation since the window took it with the text that says so.
void BillStore::requirePartner(const BillHead& head) const
{
    if (head.partnerId < 1)
        throw DbError(m_dir.window.partnerMissing);
    if (!dal_customer::Exists(head.partnerId))
        throw DbError(m_dir.window.partnerDeleted);
}

// The account tag and the bill type must still be stored when the bill is
// written: one deleted on another workstation since the window took it
// refuses the save with the window's text for a bill without one.
void BillStore::requireAccountAndType(const BillHead& head) const
{
    const auto stored = [](qint64 id) {
        return id > 0 &&
               ScalarInt(Q("select count(*) from tb_dictionary where id=@id"), ParamMap{{Q("@id"), id}}) > 0;
    };
    if (!stored(head.accountId))
        throw DbError(kAccountMissingText);
    if (!stored(head.utypeId))
        throw DbError(m_dir.window.billTypeMissing);
}

// Every line's goods item and location must still be stored. The lines are
// walked as the window walks them before the save, from the last up, the
// goods item of a line before its location; each id is looked up once. When
// every goods item and every location is stored, as they nearly always are,
// two statements say so for the whole bill.
void BillStore::requireFigures(const QList<BillLine>& lines) const
{
    // A figure a line keeps is exact; only a stored infinity (another
    // tool's) that the write would put back unchanged is no number a save takes.
    for (const BillLine& l : lines) {
        const struct {
            const Decimal& figure;
            StoredFigure stored;
            QString word;
        } figures[] = {
            {l.qty, l.qtyStored, Q("数量")},
            {l.inPrice, l.inPriceStored, m_dir.hasSalePrice ? Q("进价") : m_dir.reports.priceWord},
            {l.salePrice, m_dir.hasSalePrice ? l.salePriceStored : StoredFigure(), m_dir.reports.priceWord},
            {l.packQty, l.packQtyStored, Q("内装数")},
            {l.weight, l.weightStored, Q("重量")},
        };
        for (const auto& f : figures) {
            if (f.stored.notFinite() && f.figure == f.stored.number())
                throw DbError(NumberRefusal(f.word, NumberFit::NotFinite, 0));
        }
    }
}

void BillStore::requireLineReferences(const QList<BillLine>& lines) const
{
    // Every write of lines checks their references here, and their figures.
    requireFigures(lines);
    QSet<qint64> goodsIds;
    QSet<qint64> locationIds;
    for (const BillLine& l : lines) {
        goodsIds.insert(l.goodsId);
        locationIds.insert(l.locationId);
    }
    if (dal_goods_head::AllExist(goodsIds) && dal_location::AllExist(locationIds))
        return;
    QHash<qint64, bool> goods;
    QHash<qint64, bool> locations;
    const auto stored = [](QHash<qint64, bool>& seen, qint64 id, bool (*exists)(qint64)) {
        auto it = seen.constFind(id);
        if (it == seen.constEnd())
            it = seen.insert(id, exists(id));
        return it.value();
    };
    for (qsizetype k = lines.size() - 1; k >= 0; --k) {
        const BillLine& l = lines.at(k);
        if (!stored(goods, l.goodsId, &dal_goods_head::Exists))
            throw DbError(GoodsMissingText(l.rowNo));
        if (l.locationId < 1)
            throw DbError(LineRefusal(l.rowNo, m_dir.window.locationMissing));
        if (!stored(locations, l.locationId, &dal_location::Exists))
            throw DbError(LineRefusal(l.rowNo, m_dir.window.locationDeleted));
    }
}

namespace
{
// The locations of a bill's lines as the window walks them, from the last
// line up, each once, with the line a refusal of each names: the last line
// at it. So the first location the guard finds lost is that of the last line
// at a lost location, and its refusal names that line.
struct LineLocations {
    QList<qint64> ids;
    QHash<qint64, int> rowNo;

    void walkUp(qint64 locationId, int row)
    {
        if (locationId < 1 || rowNo.contains(locationId))
            return;
        ids.append(locationId);
        rowNo.insert(locationId, row);
    }
    // The words a location's refusal starts with: the line's "第N行:".
    std::function<QString(qint64)> label() const
    {
        return [this](qint64 id) { return BillStore::LineRefusal(rowNo.value(id), {}); };
    }
};

// The guard of an act on the stored bill id of dir (an audit, un-audit or
// delete): the act's right, the bill's account tag and the locations of its
// lines as stored (read inside the write into lines: a refusal names the
// last line at the location, as a save's does), and the bill as the clerk
// saw it (a bill saved elsewhere since: kChangedText).
WriteGuard ActGuard(const BillSetup& dir, const QString& right, qint64 id, const BillSeen& seen,
                    LineLocations& lines)
{
    return WriteGuard::Right(right)
        .storedTag(dir.headTable, id)
        .storedLocations(
            [&dir, id, &lines] {
                lines = {};
                const RecordSetPtr rs = ExecuteSql(Q("select locationId, rowNo from ") + dir.lineTable +
                                                       Q(" where headId=@id order by rowNo desc, id desc"),
                                                   ParamMap{{Q("@id"), id}});
                for (int k = 0; rs && k < rs->RecordCount(); ++k)
                    lines.walkUp(rs->id(k, Q("locationId")), rs->integer(k, Q("rowNo")));
                return lines.ids;
            },
            lines.label())
        .stamp(dir.headTable, id, seen.rowVersion, BillStore::kMissingText, BillStore::kChangedText);
}

LineLocations LocationsOf(const QList<BillLine>& lines)
{
    LineLocations out;
    for (qsizetype k = lines.size() - 1; k >= 0; --k)
        out.walkUp(lines.at(k).locationId, lines.at(k).rowNo);
    return out;
}
} // namespace

// A save asks its guard for the right, the partner, account tag, bill type
// and the lines' goods items and locations still stored, the account tag and
// the lines' locations held, in that order; a stored bill also for itself
// unaudited, the tag it is stored under held, and its stamp.
m_DBresult BillStore::Add(BillHead& head, QList<BillLine>& lines)
{
    BillHead h = head;
    QList<BillLine> ls = lines;
    const LineLocations locations = LocationsOf(ls);
    const WriteGuard guard = WriteGuard::Right(m_dir.rights.save)
                                 .references([&] {
                                     requirePartner(h);
                                     requireAccountAndType(h);
                                     requireLineReferences(ls);
                                 })
                                 .tag(h.accountId)
                                 .locations(locations.ids, locations.label());
    const m_DBresult r = GuardedTrans(guard, [&] {
        h.id = TakeIds(m_dir.headTable);
        h.billNo = GetNewBillNo(m_dir.numberKind, h.createTime);
        h.ispass = 0;
        h.rowVersion = 0;
        ExecuteParaSql(insertSql(headFields(), m_dir, m_dir.headTable),
                       paramsOf(headFields(), m_dir, Written, h));
        for (BillLine& l : ls)
            l.id = 0;
        insertLines(h.id, ls);
    });
    if (r.isResult) {
        head = h;
        lines = ls;
    }
    return r;
}

m_DBresult BillStore::Update_All(BillHead& head, QList<BillLine>& lines)
{
    BillHead h = head;
    QList<BillLine> ls = lines;
    const LineLocations locations = LocationsOf(ls);
    const WriteGuard guard =
        WriteGuard::Right(m_dir.rights.update)
            .references([&] {
                requirePartner(h);
                requireAccountAndType(h);
                requireEditable(h.id, kAuditedSaveText);
                requireLineReferences(ls);
            })
            .storedTag(m_dir.headTable, h.id)
            .tag(h.accountId)
            .locations(locations.ids, locations.label())
            .stamp(m_dir.headTable, h.id, h.rowVersion, kMissingText, kRecordChangedText);
    const m_DBresult r = GuardedTrans(guard, [&] {
        ParamMap params = paramsOf(headFields(), m_dir, Changed, h);
        params.Add(Q("@id"), h.id);
        UpdateStamped(m_dir.headTable, assignments(headFields(), m_dir), params, kMissingText);
        ++h.rowVersion;
        writeLines(h.id, ls);
    });
    if (r.isResult) {
        head.rowVersion = h.rowVersion;
        lines = ls;
    }
    return r;
}

QString BillStore::Refusal(PassOutcome outcome) const
{
    const bool named = outcome == PassOutcome::TagForbidden || outcome == PassOutcome::LocationForbidden;
    return named && !m_refusal.isEmpty() ? m_refusal : PassRefusal(outcome);
}

BillStore::PassOutcome BillStore::SetPass(qint64 id, bool pass, const QString& user, const QString& time,
                                          const Seen& seen)
{
    // A bill at a location the department lost is no more audited (nor
    // un-audited) than it is saved.
    LineLocations stored;
    const WriteGuard guard = ActGuard(m_dir, pass ? m_acts.pass : m_acts.nopass, id, seen, stored);
    PassOutcome outcome = PassOutcome::Done;
    m_refusal.clear();
    // A refusal reads and writes nothing: the write it ends has nothing to keep.
    try {
        RunGuarded(guard, [&] {
            const int changed =
                ExecuteParaSql(Q("update ") + m_dir.headTable +
                                   Q(" set ispass=@ispass, updateLastUser=@updateLastUser,"
                                     " updateLastTime=@updateLastTime where id=@id and ispass=@was"),
                               ParamMap{{Q("@ispass"), pass ? 1 : 0},
                                        {Q("@updateLastUser"), user},
                                        {Q("@updateLastTime"), time},
                                        {Q("@id"), id},
                                        {Q("@was"), pass ? 0 : 1}});
            if (changed > 0)
                return;
            const QVariant state =
                GetFieldValue(Q("ispass"), m_dir.headTable, Q(" and id=@id"), ParamMap{{Q("@id"), id}});
            if (state.toString().isEmpty())
                outcome = PassOutcome::Missing;
            else
                outcome = state.toInt() != 0 ? PassOutcome::Audited : PassOutcome::Unaudited;
        });
    } catch (const GuardRefused& e) {
        switch (e.check()) {
        case GuardCheck::Right:
            return PassOutcome::Forbidden;
        case GuardCheck::Tag:
            m_refusal = e.message();
            return PassOutcome::TagForbidden;
        case GuardCheck::Location:
            m_refusal = e.message();
            return PassOutcome::LocationForbidden;
        case GuardCheck::Missing:
            return PassOutcome::Missing;
        case GuardCheck::Changed:
            return PassOutcome::Changed;
        default:
            throw;
        }
    }
    return outcome;
}

QString BillStore::PassRefusal(PassOutcome outcome)
{
    switch (outcome) {
    case PassOutcome::Audited:
        return QStringLiteral("当前单据已经审核,不能再审核!");
    case PassOutcome::Unaudited:
        return QStringLiteral("当前单据未审核,不能再反审!");
    case PassOutcome::Changed:
        return kChangedText;
    case PassOutcome::Forbidden:
        return QStringLiteral("功能受限,请与系统管理联系!");
    case PassOutcome::TagForbidden:
        return QStringLiteral("本部门已没有当前单据账目标识的权限,请与系统管理联系!");
    case PassOutcome::LocationForbidden:
        return QStringLiteral("本部门已没有当前单据库位的权限,请与系统管理联系!");
    default:
        return kMissingText;
    }
}

QString BillStore::LineRefusal(int rowNo, const QString& refusal)
{
    return Q("第") + QString::number(rowNo) + Q("行:") + refusal;
}

QString BillStore::GoodsMissingText(int rowNo)
{
    return LineRefusal(rowNo, dal_goods_head::kGoodsMissingText);
}

QString BillStore::ListRefusal(const QString& refusal)
{
    return refusal == PassRefusal(PassOutcome::Changed) ? kListChangedText : refusal;
}

m_DBresult BillStore::Delete(qint64 id, const Seen& seen)
{
    LineLocations stored;
    return GuardedTrans(ActGuard(m_dir, m_acts.remove, id, seen, stored), [&] {
        requireEditable(id, kAuditedDeleteText);
        ExecuteParaSql(Q("Delete From ") + m_dir.lineTable + Q(" where headId=@headId"),
                       ParamMap{{Q("@headId"), id}});
        ExecuteChangingRow(Q("Delete From ") + m_dir.headTable + Q(" where id=@id"), ParamMap{{Q("@id"), id}},
                           kMissingText);
    });
}

// ---------------------------------------------------------------- reads

BillHead BillStore::readHead(const RecordSet& rs) const
{
    BillHead h;
    for (const Field<BillHead>* f : fieldsIn(headFields(), m_dir, Shown))
        f->read(rs, h, m_dir);
    return h;
}

BillHead BillStore::GetModel(qint64 id)
{
    // The stamp is read in the same statement as the bill, so the two agree.
    return ReadFirstShared(Q("select ") + headSelect() + Q(",(select t.rowVersion from ") + m_dir.headTable +
                               Q(" t where t.id=") + m_dir.headView + Q(".id) as rowVersion from ") +
                               m_dir.headView + Q(" where id=@id"),
                           ParamMap{{Q("@id"), id}}, [this](const RecordSet& rs) {
                               BillHead h = readHead(rs);
                               h.rowVersion = rs.integer(0, Q("rowVersion"));
                               return h;
                           });
}

// What a bill search may name: a head or a line by its id, the lines of a head.
const SearchFields& BillStore::searchFields()
{
    static const SearchFields fields{{SearchKey::Id, Q("id")}, {SearchKey::HeadId, Q("headId")}};
    return fields;
}

m_recordSet BillStore::GetListForCondition(const m_conditions& ilstPara)
{
    return SelectForConditions(Q("select ") + headSelect() + Q(" from ") + m_dir.headView + Q(" "), ilstPara,
                               searchFields());
}

m_recordSet BillStore::GetBillLines(qint64 headId)
{
    return SelectForConditions(Q("select 0 as selected,") + columnList(lineFields(), m_dir, Grid) +
                                   Q(" from ") + m_dir.lineView + Q(" "),
                               {m_condition(SearchKey::HeadId, LinkOp::Eq, headId)}, searchFields(),
                               Q(" order by rowNo,id"));
}

std::optional<Decimal> BillStore::GetLastPrice(qint64 partnerId, const LastPriceUnit& unit)
{
    // Straight from the tables: the newest line of this partner with this
    // packing unit (its goods item, barcode and unit name; a goods code
    // covers every unit of the item), whichever bill date, account tag or
    // audit state it has.
    const RecordSetPtr rs = ExecuteSql(
        Q("select l.") + m_dir.priceCol + Q(" from ") + m_dir.lineTable + Q(" l inner join ") +
            m_dir.headTable + Q(" h on h.id=l.headId ") + Q(" where h.") + m_dir.partnerIdCol +
            Q("=@partnerId and l.goodsId=@goodsId ") +
            Q(" and coalesce(l.goodsDetailCode,'')=@barcode collate nocase and coalesce(l.unit,'')=@unit ") +
            Q(" order by l.headId desc,l.id desc limit 1"),
        ParamMap{{Q("@partnerId"), partnerId},
                 {Q("@goodsId"), unit.goodsId},
                 {Q("@barcode"), unit.barcode},
                 {Q("@unit"), unit.unit}});
    if (!rs || rs->isEmpty())
        return std::nullopt;
    return ReadDecimal(rs->value(0, 0));
}

// ---------------------------------------------------------------- printing

// The print work tables belong to this connection (TEMP), so two copies of
// the program never print each other's rows.
m_DBresult BillStore::refill(const QString& temp, const QString& view, const QString& columns,
                             const m_conditions& ilstPara)
{
    const ConditionSql cond = GetConditionSql(ilstPara, searchFields());
    return RunWorkTableTrans([&] {
        ExecuteSql(Q("create temp table if not exists ") + temp + Q(" as select ") + columns + Q(" from ") +
                   view + Q(" where 0"));
        ExecuteSql(Q("Delete From ") + temp);
        ExecuteParaSql(Q("insert into ") + temp + Q("( ") + columns + Q(") ") + Q("select ") + columns +
                           Q(" from ") + view + Q(" where 1=1 ") + cond.sql,
                       cond.params);
    });
}

m_DBresult BillStore::insert_Temp_head(const m_conditions& ilstPara)
{
    return refill(m_dir.headTemp, m_dir.headView, headColumns(), ilstPara);
}

m_DBresult BillStore::insert_Temp_detail(const m_conditions& ilstPara)
{
    return refill(m_dir.lineTemp, m_dir.lineView, lineColumns(), ilstPara);
}

QDomElement BillStore::GetGroupHeadRowNode(const m_conditions& ilstPara, const QString& str_templeteName)
{
    const m_DBresult r = insert_Temp_head(ilstPara);
    if (!r.isResult)
        throw DbError(r.str_MsgBox);
    const ConditionSql cond = GetConditionSql(ilstPara, searchFields());
    CloseRs();
    SharedRs = ExecuteSql(
        Q("select * from ") + m_dir.headTemp + Q(" where 1=1 ") + cond.sql + Q(" order by id"), cond.params);
    const QDomElement node =
        BuildDataRecordNode(SharedRs, str_templeteName, Q("Content/DataGroupHead/DataCols"));
    CloseRs();
    return node;
}

QDomElement BillStore::GetDetailRowNode(const m_conditions& ilstPara, const QString& str_templeteName)
{
    const m_DBresult r = insert_Temp_detail(ilstPara);
    if (!r.isResult)
        throw DbError(r.str_MsgBox);
    const ConditionSql cond = GetConditionSql(ilstPara, searchFields());
    CloseRs();
    SharedRs = ExecuteSql(Q("select * from ") + m_dir.lineTemp + Q(" where 1=1 ") + cond.sql +
                              Q(" order by headId,rowNo"),
                          cond.params);
    const QDomElement node =
        BuildDataRecordNode(SharedRs, str_templeteName, Q("Content/DataDetail/DataCols"));
    CloseRs();
    return node;
}
