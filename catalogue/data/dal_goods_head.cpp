/*
 * Stores, reads, searches and removes goods items in tb_goods_head together with their default
 * packing unit in tb_goods_detail. Each write runs inside GuardedTrans or DeleteWithRefChecks
 * behind a WriteGuard. The private insert and update issue the statements inside that transaction
 * and end with dal_goods_detail::RequireOneDefaultUnit, so a write that leaves the item with other
 * than one default unit throws. Save runs its type, code and barcode checks inside the same
 * transaction before it takes new ids, and hands the written records back to the caller only when
 * the transaction succeeded. Reads go over v_goods_head, with searchFields mapping search keys to
 * its columns.
 */
#include "dal_goods_head.h"

#include "BillDirection.h"
#include "DataAccess.h"
#include "DbError.h"
#include "ProcessFuntionValues.h"
#include "RecordColumns.h"
#include "check_GoodsCode.h"
#include "dal_dictionary.h"
#include "dal_goods_detail.h"
#include "m_funCode.h"
#include "sqlHelper.h"

namespace
{
// What a goods search may name, in v_goods_head: the keyword looks into code,
// name and pinyin initials joined (a missing one counts as empty).
const SearchFields& searchFields()
{
    // In SQL, || with a NULL operand yields NULL. Without COALESCE, an item lacking pinyin, for
    // example, would have a NULL keyword and no like condition could find it.
    static const SearchFields fields{
        {SearchKey::Id, QStringLiteral("id")},
        {SearchKey::Code, QStringLiteral("goodsCode")},
        {SearchKey::GoodsType, QStringLiteral("goodsTypeId")},
        {SearchKey::Keyword,
         QStringLiteral("COALESCE(goodsCode,'')||COALESCE(goodsName,'')||COALESCE(pinyin,'')")}};
    return fields;
}
} // namespace

const QString dal_goods_head::kGoodsMissingText = QStringLiteral("当前货品信息不存在!");
const QString dal_goods_head::kGoodsTypeMissingText = QStringLiteral("货品类别不能为空!");

namespace
{

// The goods item's columns in the view's order.
const RecordColumns<m_goods_head>& headColumns()
{
    using H = m_goods_head;
    // Each entry names a column, the member it maps to and the statements that use it. id, creator
    // and createTime are Inserted but not Updated, so an update leaves them as stored.
    // goodsTypeName is Listed only, since it comes from the view, and rowVersion is the Stamp
    // rather than a written column.
    static const RecordColumns<H> all{
        {"id", &H::id, Listed | Inserted},
        {"goodsTypeId", &H::goodsTypeId, Listed | Inserted | Updated},
        {"goodsTypeName", &H::goodsTypeName, Listed},
        {"goodsCode", &H::goodsCode, Listed | Inserted | Updated},
        {"goodsName", &H::goodsName, Listed | Inserted | Updated},
        {"goodsDesc", &H::goodsDesc, Listed | Inserted | Updated},
        {"pinyin", &H::pinyin, Listed | Inserted | Updated},
        {"upqty", &H::upqty, Listed | Inserted | Updated, &H::upqtyStored},
        {"downqty", &H::downqty, Listed | Inserted | Updated, &H::downqtyStored},
        {"status", &H::status, Listed | Inserted | Updated},
        {"imageUrl", &H::imageUrl, Listed | Inserted | Updated},
        {"creator", &H::creator, Listed | Inserted},
        {"createTime", &H::createTime, Listed | Inserted},
        {"updateLastUser", &H::updateLastUser, Listed | Inserted | Updated},
        {"updateLastTime", &H::updateLastTime, Listed | Inserted | Updated},
        {"rowVersion", &H::rowVersion, Stamp},
    };
    return all;
}

// The unit written with its item leaves the row number alone (the unit list
// sets it): the statements do not name @rowNo.
const QString kInsertUnit =
    QStringLiteral("insert into tb_goods_detail "
                   "(id,headId,isDefault,goodsDetailCode,unit,packQty,weight,inPrice,salePrice ) "
                   " values ("
                   "@id,@headId,@isDefault,@goodsDetailCode,@unit,@packQty,@weight,@inPrice,@salePrice "
                   ") ");

// Matches by id alone, so a caller must first make sure the unit belongs to the item; update
// checks that before using this statement.
const QString kUpdateUnit = QStringLiteral("update tb_goods_detail "
                                           " set headId=@headId,"
                                           " isDefault=@isDefault,"
                                           " goodsDetailCode=@goodsDetailCode,"
                                           " unit=@unit,"
                                           " packQty=@packQty,"
                                           " weight=@weight,"
                                           " inPrice=@inPrice,"
                                           " salePrice=@salePrice"
                                           " where id=@id");

} // namespace

namespace
{
// What a save of the item must hold: the right to add or to change one, and
// for a stored one its change stamp as the window read it.
WriteGuard saveGuard(const m_goods_head& h)
{
    // The item's id decides which right is needed: goodsInfor_save for id 0, goodsInfor_update for
    // a stored item. For a stored item, rowVersion is also compared, and kGoodsMissingText is the
    // refusal when the item is gone.
    return WriteGuard::Save(QStringLiteral("tb_goods_head"), h.id, h.rowVersion,
                            FunCodeTable.goodsInfor_save(), FunCodeTable.goodsInfor_update(),
                            dal_goods_head::kGoodsMissingText);
}
} // namespace

// The order matters: the check counts the units just written, so it must come last. A unit handed
// in with isDefault 0 leaves the new item without a default, the check throws and the transaction
// fails.
void dal_goods_head::insert(const m_goods_head& obj_Model, const m_goods_detail& obj_ModelDetail)
{
    // The item's id comes from obj_Model as given; insert takes none itself, so Save takes it with
    // TakeIds first.
    ExecuteParaSql(headColumns().insertSql(QStringLiteral("tb_goods_head")), headColumns().params(obj_Model));
    ExecuteParaSql(kInsertUnit, dal_goods_detail::UnitParams(obj_ModelDetail));
    dal_goods_detail::RequireOneDefaultUnit(obj_Model.id);
}

// A new item has no stamp to compare, so only the save right is guarded.
m_DBresult dal_goods_head::Add(const m_goods_head& obj_Model, const m_goods_detail& obj_ModelDetail)
{
    return GuardedTrans(WriteGuard::Right(FunCodeTable.goodsInfor_save()),
                        [&] { insert(obj_Model, obj_ModelDetail); });
}

// names(Listed) leaves out the Stamp column; the subquery reads rowVersion from the table the view
// is built on.
m_goods_head dal_goods_head::GetModel(qint64 int_Id)
{
    // The stamp is read in the same statement as the record, so the two agree.
    const RecordSetPtr rs = ExecuteSql(
        QStringLiteral("SELECT ") + headColumns().names(Listed) +
            QStringLiteral(
                ",(select t.rowVersion from tb_goods_head t where t.id=v_goods_head.id) as rowVersion "
                " from v_goods_head "
                " where id=@id"),
        ParamMap{{QStringLiteral("@id"), int_Id}});
    // The caller sees a missing item as id 0.
    if (rs->isEmpty())
        return m_goods_head();
    return headColumns().read(*rs);
}

RecordSetPtr dal_goods_head::GetDataTable(const m_conditions& ilstPara, bool isExportExcel)
{
    // The export columns carry no ids, only what the sheet shows.
    const QString select =
        isExportExcel
            ? QStringLiteral(
                  "select "
                  "goodsTypeName,goodsCode,goodsName,goodsDesc,upqty,downqty,status,creator,createTime")
            : QStringLiteral(
                  "select id,goodsTypeId,goodsTypeName,goodsCode,goodsName,goodsDesc,pinyin,upqty,downqty,"
                  "status,creator,createTime,updateLastUser,updateLastTime ");
    // With no conditions, where.sql adds nothing and every item is listed.
    const ConditionSql where = GetConditionSql(ilstPara, searchFields());
    return ExecuteSql(select + QStringLiteral(" from v_goods_head ") + QStringLiteral(" where 1=1 ") +
                          where.sql,
                      where.params);
}

m_recordSet dal_goods_head::GetListForCondition(const m_conditions& ilstPara)
{
    return GetListForCondition(ilstPara, SelectListOf({}));
}

m_recordSet dal_goods_head::GetListForCondition(const m_conditions& ilstPara, const SelectList& columns)
{
    // A blank select list falls back to the full column set, here including imageUrl.
    const QString& str_sql = columns.text();
    const QString select =
        IsNullOrEmpty(str_sql)
            ? QStringLiteral(
                  "select id,goodsTypeId,goodsTypeName,goodsCode,goodsName,goodsDesc,pinyin,upqty,downqty,"
                  "status,imageUrl,creator,createTime,updateLastUser,updateLastTime ")
            : str_sql;
    return SelectForConditions(select + QStringLiteral(" from v_goods_head "), ilstPara, searchFields());
}

m_DBresult dal_goods_head::Delete(qint64 int_Id)
{
    // The checks and the delete share one transaction, so no bill line can
    // come in between.
    QList<RefCheck> checks;
    // One check per bill direction: its line table must hold no row whose goodsId is int_Id.
    for (const BillDirection d : kBillDirections) {
        const BillDirectionFacts& bills = BillDirectionFacts::Of(d);
        checks << RefCheck::BillUses(bills, QStringLiteral("货品"), bills.lineTable,
                                     QStringLiteral("goodsId"), int_Id);
    }
    // The units go before the item. The item's delete fails with kGoodsMissingText when it changes
    // no row, that is, when the item is already gone.
    return DeleteWithRefChecks(WriteGuard::Right(FunCodeTable.goodsInfor_delete()), checks, [int_Id] {
        ExecuteParaSql(QStringLiteral("Delete From tb_goods_detail where headId=@headId"),
                       ParamMap{{QStringLiteral("@headId"), int_Id}});
        ExecuteChangingRow(QStringLiteral("Delete From tb_goods_head where id=@id"),
                           ParamMap{{QStringLiteral("@id"), int_Id}}, kGoodsMissingText);
    });
}

m_DBresult dal_goods_head::Update(const m_goods_head& obj_Model, const m_goods_detail& obj_ModelDetail)
{
    return GuardedTrans(saveGuard(obj_Model), [&] { update(obj_Model, obj_ModelDetail); });
}

void dal_goods_head::update(const m_goods_head& obj_Model, const m_goods_detail& obj_ModelDetail)
{
    // Fails with kGoodsMissingText when the item row is not found, before any unit is touched.
    UpdateStamped(QStringLiteral("tb_goods_head"), headColumns().assignments(),
                  headColumns().params(obj_Model), kGoodsMissingText);

    // The unit being rewritten must belong to this item; when it is gone
    // (the unit list was saved meanwhile) the item's default unit takes the
    // typed values, and an item without one gets it written.
    m_goods_detail unit = obj_ModelDetail;
    unit.headId = obj_Model.id;
    const ParamMap owner{{QStringLiteral("@id"), unit.id}, {QStringLiteral("@headId"), unit.headId}};
    // Zero means the unit id is not a unit of this item, for example because the unit list was
    // saved and renumbered meanwhile.
    if (ScalarInt(QStringLiteral("select count(*) from tb_goods_detail where id=@id and headId=@headId"),
                  owner) == 0) {
        // If several defaults exist, ordering by id makes the lowest one the target.
        const RecordSetPtr def = ExecuteSql(
            QStringLiteral("select id from tb_goods_detail where headId=@headId and isDefault=1 order by id"),
            ParamMap{{QStringLiteral("@headId"), unit.headId}});
        if (!def->isEmpty()) {
            // The typed values then overwrite that default unit through the update below.
            unit.id = def->value(0, 0).toLongLong();
        } else {
            // An item without a default gets the typed unit as a new default row; the return skips
            // the update meant for an existing row.
            unit.id = TakeIds(QStringLiteral("tb_goods_detail"));
            unit.isDefault = 1;
            ExecuteParaSql(kInsertUnit, dal_goods_detail::UnitParams(unit));
            dal_goods_detail::RequireOneDefaultUnit(unit.headId);
            return;
        }
    }
    ExecuteParaSql(kUpdateUnit, dal_goods_detail::UnitParams(unit));
    dal_goods_detail::RequireOneDefaultUnit(unit.headId);
}

bool dal_goods_head::Exists(qint64 int_Id)
{
    // Ids of 0 or below answer false without a query.
    return int_Id > 0 && ScalarInt(QStringLiteral("select count(*) from tb_goods_head where id=@id"),
                                   ParamMap{{QStringLiteral("@id"), int_Id}}) > 0;
}

bool dal_goods_head::AllExist(const QSet<qint64>& ids)
{
    return AllStored(QStringLiteral("tb_goods_head"), ids);
}

QString dal_goods_head::CodeTakenText(qint64 id, const QString& code)
{
    // Same code on another id. For a new item, id 0 excludes nothing; item 5 keeping its own code
    // "A1" does not count as taken.
    m_conditions taken;
    taken.append(m_condition(SearchKey::Code, LinkOp::Eq, code));
    taken.append(m_condition(SearchKey::Id, LinkOp::Ne, id));
    if (dal_goods_head().GetListForCondition(taken).recordCount > 0)
        return QStringLiteral("货品编码[") + code + QStringLiteral("]存在,请重新输入!");
    return {};
}

QStringList dal_goods_head::AddedCodes(qint64 id, const QString& code, const QString& barcode, bool* missing)
{
    // " ab" and "AB" compare equal, so a change of spacing or letter case adds no value to check.
    const auto differs = [](const QString& a, const QString& b) {
        return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) != 0;
    };
    if (missing)
        *missing = false;
    QStringList values;
    if (id > 0) {
        const m_goods_head before = dal_goods_head().GetModel(id);
        // A stored item that is gone sets *missing and answers no values.
        if (before.id < 1) {
            if (missing)
                *missing = true;
            return {};
        }
        // Only a changed code or default barcode is listed, so an unchanged one is not reported as
        // its own duplicate.
        if (differs(code, before.goodsCode))
            values << code;
        if (differs(barcode, dal_goods_detail().GetModelForDefault(id).goodsDetailCode))
            values << barcode;
    } else {
        // A new item always adds its code; a blank barcode is left out.
        values << code;
        if (!barcode.trimmed().isEmpty())
            values << barcode;
    }
    return values;
}

m_DBresult dal_goods_head::Save(m_goods_head& goods, m_goods_detail& defaultUnit)
{
    // Works on copies, so a failed save leaves the caller's records as they were.
    m_goods_head g = goods;
    m_goods_detail unit = defaultUnit;
    const bool stored = g.id > 0;
    // A form loaded before another workstation's save would put back what that
    // save changed: the guard's stamp refuses it before anything else is judged.
    const m_DBresult result = GuardedTrans(saveGuard(g), [&] {
        // Read inside the transaction, so the comparison uses the values stored now.
        const QStringList added = AddedCodes(g.id, g.goodsCode, unit.goodsDetailCode);
        if (!dal_dictionary::Exists(g.goodsTypeId, DictionaryType::goodsType))
            throw DbError(kGoodsTypeMissingText);
        const QString taken = CodeTakenText(g.id, g.goodsCode);
        if (!taken.isEmpty())
            throw DbError(taken);
        const m_DBresult unique = check_GoodsCode(added);
        if (!unique.isResult)
            throw DbError(unique.str_MsgBox);
        if (!stored) {
            // A new item starts at stamp 0.
            g.id = TakeIds(QStringLiteral("tb_goods_head"));
            g.rowVersion = 0;
        }
        unit.headId = g.id;
        // A stored item reuses its default unit's id. If it has none, a new id is taken, and
        // update then writes that unit anew because no such row exists.
        unit.id = stored ? dal_goods_detail().GetModelForDefault(g.id).id : 0;
        if (unit.id < 1)
            unit.id = TakeIds(QStringLiteral("tb_goods_detail"));
        if (stored) {
            update(g, unit);
            // The handed-back record carries the stamp raised by one, the value the next save's
            // guard compares against.
            ++g.rowVersion;
        } else {
            insert(g, unit);
        }
    });
    // Only a committed save writes the ids and stamp back to the caller.
    if (result.isResult) {
        goods = g;
        defaultUnit = unit;
    }
    return result;
}

bool dal_goods_head::IsSaveRefusal(const QString& text)
{
    // Exact texts cover the fixed refusals. The prefix tests cover check_GoodsCode's duplicate
    // list and CodeTakenText's message built around whatever code was typed.
    return text == kGoodsMissingText || text == kGoodsTypeMissingText || text == kRecordChangedText ||
           text == kRecordChangedActText || text == kForbiddenText ||
           text.startsWith(QStringLiteral("有以下条码重复:")) ||
           (text.startsWith(QStringLiteral("货品编码[")) &&
            text.endsWith(QStringLiteral("]存在,请重新输入!")));
}

std::unique_ptr<RowReader> dal_goods_head::OpenListRows(const m_conditions& ilstPara)
{
    const ConditionSql where = GetConditionSql(ilstPara, searchFields());
    // The leading 0 fills the mark column; substr keeps the first ten characters of createTime,
    // the day part.
    return OpenRowReader(QStringLiteral("select 0,id,status,goodsCode,goodsName,goodsDesc,goodsTypeName,"
                                        "upqty,downqty,creator,substr(createTime,1,10) from v_goods_head "
                                        "where 1=1 ") +
                             where.sql,
                         where.params);
}
