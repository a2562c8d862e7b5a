/*
 * Reads and writes the storage locations, which form a tree through parentId. A static column
 * table feeds the select list, the insert, the update assignments and the row reader. Reads go
 * through v_location and writes through tb_location, each under RunGuarded with the right for the
 * operation. Save hands SaveChecked a validator (duplicate code, parent cycle, missing parent), an
 * update step and an add step. Delete refuses while child locations or bill lines name the
 * location. Otherwise it removes the location's tb_location_fun rows and then the location itself.
 */
#include "dal_location.h"

#include "BillDirection.h"
#include "DataAccess.h"
#include "ProcessFuntionValues.h"
#include "RecordColumns.h"
#include "m_funCode.h"
#include "sqlHelper.h"

// Shared by saveGuard and update as the text for a location that has gone.
const QString dal_location::kMissingText = QStringLiteral("当前记录不存在!");
// Also returned when the chosen parent no longer exists.
const QString dal_location::kParentCycleText = QStringLiteral("不能设置该项目为父节点,请重新选择!");

namespace
{

// The location's columns in the view's order.
const RecordColumns<m_location>& locationColumns()
{
    using L = m_location;
    // Flags as in the partner table: orderby is Inserted but not Updated, and rowVersion is only
    // the Stamp. capacity also passes capacityStored to its column.
    static const RecordColumns<L> all{
        {"id", &L::id, Listed | Inserted},
        {"locationCode", &L::locationCode, Listed | Inserted | Updated},
        {"uname", &L::uname, Listed | Inserted | Updated},
        {"capacity", &L::capacity, Listed | Inserted | Updated, &L::capacityStored},
        {"parentId", &L::parentId, Listed | Inserted | Updated},
        {"parentlocationCode", &L::parentlocationCode, Listed},
        {"parentName", &L::parentName, Listed},
        {"orderby", &L::orderby, Listed | Inserted},
        {"isLock", &L::isLock, Listed | Inserted | Updated},
        {"lockName", &L::lockName, Listed},
        {"isVirtual", &L::isVirtual, Listed | Inserted | Updated},
        {"VirtualName", &L::VirtualName, Listed},
        {"state", &L::state, Listed | Inserted | Updated},
        {"stateName", &L::stateName, Listed},
        {"remark", &L::remark, Listed | Inserted | Updated},
        {"iCount", &L::iCount, Listed},
        {"rowVersion", &L::rowVersion, Stamp},
    };
    return all;
}

// What a save of the location must hold: the right to add or to change one,
// and for a stored one its change stamp as the window read it.
WriteGuard saveGuard(const m_location& m)
{
    return WriteGuard::Save(QStringLiteral("tb_location"), m.id, m.rowVersion,
                            FunCodeTable.locationInfor_save(), FunCodeTable.locationInfor_update(),
                            dal_location::kMissingText);
}

} // namespace

// Unlike the partner list, this constant already starts with "select ", so callers append only a
// tail.
const QString dal_location::kColumns =
    QStringLiteral("select ") + locationColumns().names(Listed) + QLatin1Char(' ');

void dal_location::Add(const m_location& obj_Model)
{
    RunGuarded(WriteGuard::Right(FunCodeTable.locationInfor_save()), [&] {
        ExecuteParaSql(locationColumns().insertSql(QStringLiteral("tb_location")),
                       locationColumns().params(obj_Model));
    });
}

void dal_location::AddNew(m_location& obj_Model)
{
    RunGuarded(WriteGuard::Right(FunCodeTable.locationInfor_save()), [&] {
        // No code is generated here: locationCode is inserted as the window typed it. The stamp
        // starts at 0.
        InsertWithNextId(QStringLiteral("tb_location"), obj_Model, [this](m_location& m) {
            m.rowVersion = 0;
            Add(m);
        });
    });
}

m_location dal_location::readModel(const RecordSet& rs)
{
    // Every column is read Null-tolerantly: a damaged row still loads.
    return locationColumns().read(rs);
}

m_location dal_location::readFirst(const QString& sql, const ParamMap& params)
{
    return ReadFirstShared(sql, params, &readModel);
}

m_location dal_location::GetModel(qint64 int_Id)
{
    // The stamp is read in the same statement as the record, so the two agree.
    return readFirst(kColumns +
                         QStringLiteral(",(select t.rowVersion from tb_location t where t.id=v_location.id) "
                                        "as rowVersion from v_location where id=@id"),
                     ParamMap{{QStringLiteral("@id"), int_Id}});
}

// Finds another location (id<>@id) with the same code. Passing the location's own id keeps it from
// matching itself.
m_location dal_location::GetModelForLocationCode(qint64 int_Id, const QString& str_locationCode)
{
    return readFirst(
        kColumns + QStringLiteral(" from v_location  where id<>@id and locationCode=@locationCode"),
        ParamMap{{QStringLiteral("@id"), int_Id}, {QStringLiteral("@locationCode"), str_locationCode}});
}

RecordSetPtr dal_location::GetList(qint64 parentId)
{
    // Returns only the direct children of parentId, not the whole subtree.
    return ExecuteSql(kColumns + QStringLiteral(" from v_location  where 1=1  and parentId=@parentId"),
                      ParamMap{{QStringLiteral("@parentId"), parentId}});
}

namespace
{
// What a location search may name, in v_location: the keyword looks into the
// code and the name as one text, so a keyword may span both.
const SearchFields& searchFields()
{
    // The keyword searches code and name as one joined text, so "A01 Shelf" can match across both.
    static const SearchFields fields{
        {SearchKey::Id, QStringLiteral("id")},
        {SearchKey::ParentId, QStringLiteral("parentId")},
        {SearchKey::State, QStringLiteral("state")},
        {SearchKey::Keyword, JoinedText({QStringLiteral("locationCode"), QStringLiteral("uname")})}};
    return fields;
}
} // namespace

m_recordSet dal_location::GetListForCondition(const m_conditions& ilstPara)
{
    return GetListForCondition(ilstPara, SelectListOf({}));
}

m_recordSet dal_location::GetListForCondition(const m_conditions& ilstPara, const SelectList& columns)
{
    const QString& str_sql = columns.text();
    // A blank select list falls back to all Listed columns.
    const QString select = IsNullOrEmpty(str_sql) ? kColumns : str_sql;
    return SelectForConditions(select + QStringLiteral(" from v_location "), ilstPara, searchFields());
}

m_DBresult dal_location::Delete(qint64 int_Id)
{
    // The child check comes first. A location that is someone's parentId cannot be deleted until
    // its children move or go.
    QList<RefCheck> checks = {
        RefCheck::Uses(QStringLiteral("当前库位存在子项目,不能删除!"), QStringLiteral("tb_location"),
                       QStringLiteral("parentId"), int_Id),
    };
    for (const BillDirection d : kBillDirections) {
        const BillDirectionFacts& bills = BillDirectionFacts::Of(d);
        // Bills name locations on their lines, not their heads, so each direction's line table is
        // checked by locationId.
        checks << RefCheck::BillUses(bills, QStringLiteral("库位"), bills.lineTable,
                                     QStringLiteral("locationId"), int_Id);
    }
    return DeleteWithRefChecks(WriteGuard::Right(FunCodeTable.locationInfor_delete()), checks, [int_Id] {
        const ParamMap id{{QStringLiteral("@id"), int_Id}};
        // The location's tb_location_fun rows are deleted first, in the same callback, so none are
        // left naming a removed location.
        ExecuteParaSql(QStringLiteral("Delete From tb_location_fun where locationId=@id"), id);
        ExecuteChangingRow(QStringLiteral("Delete From tb_location where id=@id"), id);
    });
}

void dal_location::update(const m_location& obj_Model)
{
    // The order stays as stored: the statement does not name it.
    UpdateStamped(QStringLiteral("tb_location"), locationColumns().assignments(),
                  locationColumns().params(obj_Model), kMissingText);
}

void dal_location::Update(const m_location& obj_Model)
{
    RunGuarded(saveGuard(obj_Model), [&] { update(obj_Model); });
}

RecordSetPtr dal_location::PermittedLocations(const QString& idList)
{
    // Only enabled locations (state=1) among the listed ids are returned, ordered by id and then
    // orderby.
    return ExecuteSql(
        QStringLiteral("select id,locationCode from tb_location where (state=1) and (id in (@ids)) "
                       "order by id,orderby"),
        ParamMap{{QStringLiteral("@ids"), NList(idList)}});
}

bool dal_location::Exists(qint64 int_Id)
{
    return int_Id > 0 && ScalarInt(QStringLiteral("select count(*) from tb_location where id=@id"),
                                   ParamMap{{QStringLiteral("@id"), int_Id}}) > 0;
}

bool dal_location::AllExist(const QSet<qint64>& ids)
{
    // True only when every id in the set is stored in tb_location.
    return AllStored(QStringLiteral("tb_location"), ids);
}

QString dal_location::CodeTakenText(qint64 int_Id, const QString& str_locationCode)
{
    // An empty record (id below 1) means no other location has the code. Otherwise the answer
    // reads "库位编号[A01]重复!" for code A01.
    if (GetModelForLocationCode(int_Id, str_locationCode).id < 1)
        return {};
    return QStringLiteral("库位编号[") + str_locationCode + QStringLiteral("]重复!");
}

QString dal_location::Save(m_location& obj_Model)
{
    // A location changed elsewhere since it was loaded is refused for that
    // first (the guard's stamp): its code or parent may clash only with what
    // the other save changed.
    return SaveChecked(
        saveGuard(obj_Model), QStringLiteral("tb_location"), obj_Model,
        [this](const m_location& m) -> QString {
            // An empty text means no clash; any other text is the reason SaveChecked reports.
            const QString taken = CodeTakenText(m.id, m.locationCode);
            if (!taken.isEmpty())
                return taken;
            // Only a stored location can already have descendants that would close a loop. The
            // cycle test walks up the parents by reading each one with GetModel.
            if (m.id > 0 &&
                IsParentCycle(m.id, m.parentId, [this](qint64 id) { return GetModel(id).parentId; }))
                return kParentCycleText;
            // A parent deleted elsewhere would hide the location from the tree for good.
            if (m.parentId != 0 && !Exists(m.parentId))
                return kParentCycleText;
            return {};
        },
        [](m_location& m) {
            // After the update the in-memory stamp follows the stored one, so a second save from
            // the same model passes the guard.
            update(m);
            ++m.rowVersion;
        },
        [this](m_location& m) {
            // A new location starts at stamp 0 and is inserted through Add under the save right.
            m.rowVersion = 0;
            Add(m);
        });
}
