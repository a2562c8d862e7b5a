/*
 * Reads and writes the dictionary items of tb_dictionary, reading through the view v_dictionary
 * and writing the table. Every write goes through a WriteGuard that carries the needed right and,
 * for a stored item, the change stamp read with it. The checks on a save or add run as closures
 * inside that guarded write, ahead of the insert or update. Delete gathers reference checks (bills
 * of each direction, goods, users, partners) before removing the item and the rights rows that use
 * its id.
 */
#include "dal_dictionary.h"

#include "BillDirection.h"
#include "DataAccess.h"
#include "ProcessFuntionValues.h"
#include "m_funCode.h"
#include "sqlHelper.h"

namespace
{

// This select has no rowVersion column; only GetModel adds one to its statement.
const QString kSelect = QStringLiteral(
    "SELECT id,utype,uname,parentId,parentName,orderBy,remark,isSystemSet,isstart,startName,iCount "
    " from v_dictionary ");

// What a save rewrites: the order and the system mark stay as stored.
const QString kAssignments =
    QStringLiteral("utype=@utype,uname=@uname,parentId=@parentId,remark=@remark,isstart=@isstart");

// One map serves both insert and the update, so it carries every column either statement writes
// plus the read stamp.
ParamMap recordParams(const m_dictionary& m)
{
    return ParamMap{{QStringLiteral("@id"), m.id},
                    {QStringLiteral("@utype"), m.utype},
                    {QStringLiteral("@uname"), m.uname},
                    {QStringLiteral("@parentId"), m.parentId},
                    {QStringLiteral("@orderBy"), m.orderby},
                    {QStringLiteral("@remark"), m.remark},
                    {QStringLiteral("@isstart"), m.isstart},
                    {QStringLiteral("@isSystemSet"), m.isSystemSet},
                    {QStringLiteral("@rowVersion"), m.rowVersion}};
}

// What a save of the item must hold: the right to add or to change one, and
// for a stored one its change stamp as the window read it.
WriteGuard saveGuard(const m_dictionary& m)
{
    // Both rights and the read stamp are handed over; which right applies to the item is decided
    // inside WriteGuard::Save.
    return WriteGuard::Save(QStringLiteral("tb_dictionary"), m.id, m.rowVersion,
                            FunCodeTable.dictionary_save(), FunCodeTable.dictionary_update());
}

// Rewrites a stored item inside a write whose guard compared its stamp.
void update(const m_dictionary& m)
{
    // The stamp in m is not raised here; Save's updater raises it after this call.
    UpdateStamped(QStringLiteral("tb_dictionary"), kAssignments, recordParams(m));
}

} // namespace

void dal_dictionary::insert(const m_dictionary& obj_Model)
{
    ExecuteParaSql(QStringLiteral("insert into tb_dictionary "
                                  "(id,utype,uname,parentId,orderBy,remark,isstart,isSystemSet) "
                                  " values ("
                                  "@id,@utype,@uname,@parentId,@orderBy,@remark,@isstart,@isSystemSet"
                                  ") "),
                   recordParams(obj_Model));
}

// Only the first row is read; an empty set gives a default record whose id 0 callers test for
// "missing".
m_dictionary dal_dictionary::readModel(const RecordSet& rs)
{
    m_dictionary m;
    if (rs.isEmpty())
        return m;
    m.id = rs.id(0, QStringLiteral("id"));
    m.utype = rs.text(0, QStringLiteral("utype"));
    m.uname = rs.text(0, QStringLiteral("uname"));
    m.parentId = rs.id(0, QStringLiteral("parentId"));
    m.parentName = rs.text(0, QStringLiteral("parentName"));
    m.orderby = rs.integer(0, QStringLiteral("orderBy"));
    m.remark = rs.text(0, QStringLiteral("remark"));
    m.isSystemSet = rs.integer(0, QStringLiteral("isSystemSet"));
    m.isstart = rs.integer(0, QStringLiteral("isstart"));
    m.startName = rs.text(0, QStringLiteral("startName"));
    m.iCount = rs.integer(0, QStringLiteral("iCount"));
    m.rowVersion = rs.integer(0, QStringLiteral("rowVersion"));
    return m;
}

m_dictionary dal_dictionary::GetModel(qint64 int_Id)
{
    // The stamp is read in the same statement as the item, so the two agree.
    const RecordSetPtr rs = ExecuteSql(
        QStringLiteral(
            "SELECT id,utype,uname,parentId,parentName,orderBy,remark,isSystemSet,isstart,startName,"
            "iCount,(select t.rowVersion from tb_dictionary t where t.id=v_dictionary.id) as "
            "rowVersion from v_dictionary where id=@id"),
        ParamMap{{QStringLiteral("@id"), int_Id}});
    return readModel(*rs);
}

m_dictionary dal_dictionary::GetModelForName(const QString& str_Type, const QString& str_Name)
{
    // With several items of the same type and name, ordering by id makes the oldest one win.
    const RecordSetPtr rs =
        ExecuteSql(kSelect + QStringLiteral(" where utype=@utype and uname=@uname order by id"),
                   ParamMap{{QStringLiteral("@utype"), str_Type}, {QStringLiteral("@uname"), str_Name}});
    return readModel(*rs);
}

RecordSetPtr dal_dictionary::GetList(const QString& str_Type, qint64 parentId)
{
    // Every writer stores orderBy 0, so the trees show items in the order they were made.
    return ExecuteSql(
        kSelect + QStringLiteral(" where 1=1  and utype=@utype and parentId=@parentId order by orderBy,id"),
        ParamMap{{QStringLiteral("@utype"), str_Type}, {QStringLiteral("@parentId"), parentId}});
}

namespace
{
// What a dictionary search may name, in v_dictionary.
const SearchFields& searchFields()
{
    static const SearchFields fields{{SearchKey::Id, QStringLiteral("id")},
                                     {SearchKey::Name, QStringLiteral("uname")},
                                     {SearchKey::Type, QStringLiteral("utype")},
                                     {SearchKey::Started, QStringLiteral("isstart")}};
    return fields;
}
} // namespace

m_recordSet dal_dictionary::GetListForCondition(const m_conditions& ilstPara)
{
    // An empty select list makes the other overload fall back to kSelect.
    return GetListForCondition(ilstPara, SelectListOf({}));
}

m_recordSet dal_dictionary::GetListForCondition(const m_conditions& ilstPara, const SelectList& columns)
{
    const QString& str_sql = columns.text();
    // A caller's columns get " from v_dictionary " appended, so they must form a whole select
    // clause without its from part.
    return SelectForConditions(IsNullOrEmpty(str_sql) ? kSelect
                                                      : str_sql + QStringLiteral(" from v_dictionary "),
                               ilstPara, searchFields());
}

m_DBresult dal_dictionary::Delete(qint64 int_Id)
{
    const auto uses = [int_Id](const QString& refusal, const QString& table, const char* column) {
        return RefCheck::Uses(refusal, table, QLatin1String(column), int_Id);
    };
    // The system mark and the children are checked first; the bill, goods, user and partner checks
    // are appended after them in this order.
    QList<RefCheck> checks = {
        {QStringLiteral("当前项目为系统默认项目,不能删除!"),
         QStringLiteral("select count(*) from tb_dictionary where isSystemSet=1 and id=@id"),
         ParamMap{{QStringLiteral("@id"), int_Id}}},
        uses(QStringLiteral("当前项目存在子项目,不能删除!"), QStringLiteral("tb_dictionary"), "parentId"),
    };
    // Each bill direction adds two checks on its head table: the id used as an account tag and the
    // id used as that direction's bill category.
    for (const BillDirection d : kBillDirections) {
        const BillDirectionFacts& bills = BillDirectionFacts::Of(d);
        checks << RefCheck::BillUses(bills, QStringLiteral("账目标识"), bills.headTable,
                                     QStringLiteral("accountId"), int_Id)
               << RefCheck::BillUses(bills, bills.billWord + QStringLiteral("类别"), bills.headTable,
                                     QStringLiteral("utypeId"), int_Id);
    }
    checks += {
        uses(QStringLiteral("当前货品类别在货品信息表已经建账,不能删除!"), QStringLiteral("tb_goods_head"),
             "goodsTypeId"),
        uses(QStringLiteral("当前部门在用户信息表已经建账,不能删除!"), QStringLiteral("tb_user"),
             "dictionaryId"),
        // Partners keep their category by id: a category in use stays.
        uses(QStringLiteral("当前往来单位分类在往来单位表已经建账,不能删除!"), QStringLiteral("tb_customer"),
             "customType"),
    };
    // The removals below run only once every check has passed, inside the guarded write; the item
    // row goes last.
    return DeleteWithRefChecks(WriteGuard::Right(FunCodeTable.dictionary_delete()), checks, [int_Id] {
        const ParamMap id{{QStringLiteral("@id"), int_Id}};
        // These grants are keyed by department id, since the same id may name a department.
        ExecuteParaSql(QStringLiteral("Delete From tb_user_group_fun where departmentId=@id"), id);
        ExecuteParaSql(QStringLiteral("Delete From tb_location_fun where departmentId=@id"), id);
        ExecuteParaSql(QStringLiteral("Delete From tb_account_fun where departmentId=@id"), id);
        // An account tag's grants go with it: a later item taking over the id must not inherit them.
        ExecuteParaSql(QStringLiteral("Delete From tb_account_fun where accountId=@id"), id);
        ExecuteChangingRow(QStringLiteral("Delete From tb_dictionary where id=@id"), id);
    });
}

void dal_dictionary::Update(const m_dictionary& obj_Model)
{
    RunGuarded(saveGuard(obj_Model), [&] { update(obj_Model); });
}

RecordSetPtr dal_dictionary::OfType(const QString& str_Type)
{
    // Disabled items are included as well, ordered by id alone.
    return ExecuteSql(QStringLiteral("select id,uname from tb_dictionary where utype=@type order by id"),
                      ParamMap{{QStringLiteral("@type"), str_Type}});
}

RecordSetPtr dal_dictionary::EnabledOfType(const QString& str_Type)
{
    return ExecuteSql(QStringLiteral("select id,uname from tb_dictionary where (utype=@type) and (isstart=1) "
                                     "order by id,orderby"),
                      ParamMap{{QStringLiteral("@type"), str_Type}});
}

RecordSetPtr dal_dictionary::PermittedAccountTags(const QString& idList)
{
    // The type is fixed to account tags, and only enabled ones are returned.
    return ExecuteSql(QStringLiteral("select id,uname from tb_dictionary where (utype='accountType') "
                                     "and (isstart=1) and (id in (@ids)) order by id,orderby"),
                      ParamMap{{QStringLiteral("@ids"), NList(idList)}});
}

const QString dal_dictionary::kParentCycleText = QStringLiteral("不能设置该项目为父节点,请重新选择!");

// Walks upward through parentId until an id of 0 or below, prepending each id so the top comes
// first. For example, item 7 under 3, with 3 at the top level, gives [3, 7]. If 7 and 3 name each
// other as parents, the walk reaches 7 again and answers empty. Each step reads one item with
// GetModel.
QList<qint64> dal_dictionary::PathTo(qint64 int_Id)
{
    QList<qint64> path;
    for (qint64 id = int_Id; id > 0;) {
        if (path.contains(id))
            return {};
        const m_dictionary item = GetModel(id);
        if (item.id < 1)
            return {};
        path.prepend(id);
        id = item.parentId;
    }
    return path;
}

bool dal_dictionary::Exists(qint64 int_Id, const QString& str_Type)
{
    // An id of 0 or below answers false without a query.
    return int_Id > 0 &&
           ScalarInt(QStringLiteral("select count(*) from tb_dictionary where id=@id and utype=@utype"),
                     ParamMap{{QStringLiteral("@id"), int_Id}, {QStringLiteral("@utype"), str_Type}}) > 0;
}

QString dal_dictionary::SystemItemText(qint64 int_Id)
{
    const int count =
        ScalarInt(QStringLiteral("select Count(*) from tb_dictionary where isSystemSet=1 and id=@Id"),
                  ParamMap{{QStringLiteral("@Id"), int_Id}});
    return count > 0 ? QStringLiteral("当前项目为系统默认项目,不能修改!") : QString();
}

QString dal_dictionary::NameTakenText(qint64 int_Id, const QString& str_Type, const QString& str_Name)
{
    // The Id condition leaves out the item itself; AddNamed passes 0, so every item with any other
    // id is compared.
    const m_conditions sameName = {m_condition(SearchKey::Id, LinkOp::Ne, int_Id),
                                   m_condition(SearchKey::Name, LinkOp::Eq, str_Name),
                                   m_condition(SearchKey::Type, LinkOp::Eq, str_Type)};
    if (GetListForCondition(sameName).recordCount < 1)
        return {};
    return QStringLiteral("名称[") + str_Name + QStringLiteral("]重复,请重新输入!");
}

dal_dictionary::AddOutcome dal_dictionary::AddNamed(m_dictionary& obj_Model)
{
    // The work is done on a copy, so a refusal leaves obj_Model as the caller gave it; only Added
    // copies back the written id.
    m_dictionary m = obj_Model;
    AddOutcome outcome = AddOutcome::Added;
    RunGuarded(WriteGuard{}, [&] {
        // These checks and the insert run inside the one guarded write, so the checks judge the
        // same stored state the insert lands in.
        if (!NameTakenText(0, m.utype, m.uname).isEmpty()) {
            outcome = AddOutcome::NameTaken;
            return;
        }
        if (m.parentId != 0 && !Exists(m.parentId, m.utype)) {
            outcome = AddOutcome::ParentMissing;
            return;
        }
        // InsertWithNextId assigns the id before this callback stores the item with a fresh stamp
        // of 0.
        InsertWithNextId(QStringLiteral("tb_dictionary"), m, [](m_dictionary& item) {
            item.rowVersion = 0;
            insert(item);
        });
    });
    if (outcome == AddOutcome::Added)
        obj_Model = m;
    return outcome;
}

QString dal_dictionary::Save(m_dictionary& obj_Model)
{
    // An item deleted or changed elsewhere since it was read is refused by the
    // guard's stamp before anything else is judged.
    return SaveChecked(
        saveGuard(obj_Model), QStringLiteral("tb_dictionary"), obj_Model,
        [this](const m_dictionary& m) {
            // The first refusal wins, in this order: system item, name, cycle, then parent type.
            // For example, a system item whose name is also taken reports only the system text.
            QString text = SystemItemText(m.id);
            if (text.isEmpty())
                text = NameTakenText(m.id, m.utype, m.uname);
            // Only a stored item can have items below it, so the cycle test is skipped for a new
            // one; each parent on the way is read with GetModel.
            if (text.isEmpty() && m.id > 0 &&
                IsParentCycle(m.id, m.parentId, [this](qint64 id) { return GetModel(id).parentId; }))
                text = kParentCycleText;
            // The tree shows an item under a parent of its own type only.
            if (text.isEmpty() && m.parentId != 0 && !Exists(m.parentId, m.utype))
                text = kParentCycleText;
            return text;
        },
        [](m_dictionary& m) {
            update(m);
            // Raising the stamp here keeps obj_Model in step with the stored row, so the same
            // record can be saved again without being refused as changed.
            ++m.rowVersion;
        },
        [](m_dictionary& m) {
            // A new item starts at stamp 0, whatever stamp the window held.
            m.rowVersion = 0;
            insert(m);
        });
}
