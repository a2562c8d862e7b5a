#include "dal_goods_detail.h"

#include "DataAccess.h"
#include "DbError.h"
#include "Numbers.h"
#include "ProcessFuntionValues.h"
#include "RecordColumns.h"
#include "RowReader.h"
#include "dal_goods_head.h"
#include "m_funCode.h"
#include "sqlHelper.h"

#include <iterator>
#include <memory>

const QString dal_goods_detail::kNoDefaultUnitText = QStringLiteral("货品必须有且只有一个默认包装单位!");
// keyText holds inputGoodsCode||goodsName||pinyin||goodsDetailCode ready joined.
const QString dal_goods_detail::kInputKeywordField = QStringLiteral("COALESCE(keyText,'')");
const QString dal_goods_detail::kInputKeywordFieldShort =
    QStringLiteral("COALESCE(inputGoodsCode,'')||COALESCE(goodsName,'')||COALESCE(pinyin,'')");
const QString dal_goods_detail::kNoUnitText = QStringLiteral("至少需要保存1个包装单位!");

namespace
{

const QString kInputSelect = QStringLiteral(
    "select "
    "utype,id,headId,rowNo,goodsTypeId,goodsTypeName,goodsCode,goodsDetailCode,inputGoodsCode,isDefault,"
    "goodsName,goodsDesc,pinyin,status,upqty,downqty,unit,packQty,weight,inPrice,salePrice  ");

const QString kDetailSelect = QStringLiteral(
    "select "
    "id,headId,rowNo,goodsTypeId,goodsTypeName,goodsCode,goodsName,goodsDesc,pinyin,status,upqty,downqty,"
    "isDefault,goodsDetailCode,unit,packQty,weight,inPrice,salePrice  ");

// The columns both views share.
void readUnit(const RecordSet& rs, m_goods_detail& m)
{
    m.id = rs.id(0, QStringLiteral("id"));
    m.headId = rs.id(0, QStringLiteral("headId"));
    m.rowNo = rs.integer(0, QStringLiteral("rowNo"));
    m.goodsTypeId = rs.id(0, QStringLiteral("goodsTypeId"));
    m.isDefault = rs.integer(0, QStringLiteral("isDefault"));
    m.status = rs.text(0, QStringLiteral("status"));
    m.upqty = rs.number(0, QStringLiteral("upqty"));
    m.downqty = rs.number(0, QStringLiteral("downqty"));
    // Each figure as stored, of its kind, and the number it holds.
    const auto figure = [&rs](const char* field, Decimal& number, StoredFigure& stored) {
        stored = StoredFigure(rs.value(0, QLatin1String(field)));
        number = stored.number();
    };
    figure("packQty", m.packQty, m.packQtyStored);
    figure("weight", m.weight, m.weightStored);
    figure("inPrice", m.inPrice, m.inPriceStored);
    figure("salePrice", m.salePrice, m.salePriceStored);
    m.goodsTypeName = rs.text(0, QStringLiteral("goodsTypeName"));
    m.goodsCode = rs.text(0, QStringLiteral("goodsCode"));
    m.goodsName = rs.text(0, QStringLiteral("goodsName"));
    m.goodsDesc = rs.text(0, QStringLiteral("goodsDesc"));
    m.pinyin = rs.text(0, QStringLiteral("pinyin"));
    m.goodsDetailCode = rs.text(0, QStringLiteral("goodsDetailCode"));
    m.unit = rs.text(0, QStringLiteral("unit"));
}

// After a single unit's change the item has units, so only the default rule
// can be broken; one text for none and for two.
void requireOneDefaultUnitAfterChange(qint64 headId)
{
    if (ScalarInt(QStringLiteral("select count(*) from tb_goods_detail where headId=@headId and isDefault=1"),
                  ParamMap{{QStringLiteral("@headId"), headId}}) != 1)
        throw DbError(dal_goods_detail::kNoDefaultUnitText);
}

// A change of an item's units is a change of the item: its stamp is raised,
// so a window holding the item as it was is refused when it saves.
void touchGoods(qint64 headId)
{
    ExecuteParaSql(QStringLiteral("update tb_goods_head set rowVersion=rowVersion+1 where id=@id"),
                   ParamMap{{QStringLiteral("@id"), headId}});
}

// A packing unit's columns as the unit statements write them.
const RecordColumns<m_goods_detail>& unitColumns()
{
    using D = m_goods_detail;
    constexpr unsigned written = Inserted | Updated;
    static const RecordColumns<D> all{
        {"id", &D::id, Inserted},
        {"headId", &D::headId, written},
        {"isDefault", &D::isDefault, written},
        {"rowNo", &D::rowNo, written},
        {"goodsDetailCode", &D::goodsDetailCode, written},
        {"unit", &D::unit, written},
        {"packQty", &D::packQty, written, &D::packQtyStored},
        {"weight", &D::weight, written, &D::weightStored},
        {"inPrice", &D::inPrice, written, &D::inPriceStored},
        {"salePrice", &D::salePrice, written, &D::salePriceStored},
    };
    return all;
}

const QString kInsertUnit = unitColumns().insertSql(QStringLiteral("tb_goods_detail"));

// Every write of packing units changes a stored goods item: it needs the
// item's update right, held by the department as stored now.
WriteGuard unitGuard()
{
    return WriteGuard::Right(FunCodeTable.goodsInfor_update());
}

// The same from a window holding goods item headId as it was read with
// version: an item gone answers kGoodsMissingText, one changed since changed.
WriteGuard unitGuard(qint64 headId, int version, const QString& changed = kRecordChangedText)
{
    return unitGuard().stamp(QStringLiteral("tb_goods_head"), headId, version,
                             dal_goods_head::kGoodsMissingText, changed);
}

// Replaces every unit of goods item headId by what writeUnits writes, inside
// one transaction guarded by guard (which holds the item's stamp): check
// (when given) must pass against the units as stored, and the item must be
// left with exactly one default unit; otherwise nothing is written.
m_DBresult replaceUnits(const WriteGuard& guard, qint64 headId, const std::function<void()>& check,
                        const std::function<void()>& writeUnits)
{
    return GuardedTrans(guard, [&] {
        if (check)
            check();
        ExecuteParaSql(QStringLiteral("delete from tb_goods_detail where headId=@headId"),
                       ParamMap{{QStringLiteral("@headId"), headId}});
        writeUnits();
        dal_goods_detail::RequireOneDefaultUnit(headId);
        touchGoods(headId);
    });
}

// The current row's columns read as the record sets read them: a Null text
// as the empty text, a Null or unreadable number as 0 (ReadNumber), an
// integer column as the whole part of its number. The values are read as
// stored, without making Qt values first.
struct InputRow {
    const RowReader& row;

    QString text(int col) const
    {
        const StoredValue v = row.stored(col);
        switch (v.type) {
        case StoredValue::Type::Null:
            return {};
        case StoredValue::Type::Integer:
            return QString::number(v.integer);
        case StoredValue::Type::Real:
            return QVariant(v.real).toString();
        default:
            return QString::fromUtf8(v.bytes.data(), qsizetype(v.bytes.size()));
        }
    }
    double number(int col) const
    {
        const StoredValue v = row.stored(col);
        switch (v.type) {
        case StoredValue::Type::Null:
            return 0.0;
        case StoredValue::Type::Integer:
            return double(v.integer);
        case StoredValue::Type::Real:
            return v.real;
        default:
            return ReadNumber(text(col));
        }
    }
    // A figure exact, as every stored figure is read (ReadStored): Null, a
    // blank or unreadable figure and an infinity are 0.
    Decimal figure(int col) const
    {
        const StoredValue v = row.stored(col);
        switch (v.type) {
        case StoredValue::Type::Null:
            return Decimal();
        case StoredValue::Type::Integer:
            return Decimal(v.integer);
        case StoredValue::Type::Real:
            return Decimal::FromDouble(v.real).value_or(Decimal());
        default:
            return ReadStoredText(NumberAscii(v.bytes)).value;
        }
    }
    int integer(int col) const { return int(number(col)); }
    // An id whole in 64 bits; anything but a stored whole number names none.
    qint64 id(int col) const
    {
        const StoredValue v = row.stored(col);
        return v.type == StoredValue::Type::Integer ? v.integer : 0;
    }
};

// What bill entry's lookup fills from a matching unit: each column by name,
// with the member it fills.
struct InputField {
    const char* column;
    void (*read)(const InputRow& row, int col, m_goods_detail& m);
};

const InputField kInputFields[] = {
    {"utype", [](const InputRow& r, int c, m_goods_detail& m) { m.utype = r.text(c); }},
    {"id", [](const InputRow& r, int c, m_goods_detail& m) { m.id = r.id(c); }},
    {"headId", [](const InputRow& r, int c, m_goods_detail& m) { m.headId = r.id(c); }},
    {"rowNo", [](const InputRow& r, int c, m_goods_detail& m) { m.rowNo = r.integer(c); }},
    {"goodsTypeId", [](const InputRow& r, int c, m_goods_detail& m) { m.goodsTypeId = r.id(c); }},
    {"goodsTypeName", [](const InputRow& r, int c, m_goods_detail& m) { m.goodsTypeName = r.text(c); }},
    {"goodsCode", [](const InputRow& r, int c, m_goods_detail& m) { m.goodsCode = r.text(c); }},
    {"goodsDetailCode", [](const InputRow& r, int c, m_goods_detail& m) { m.goodsDetailCode = r.text(c); }},
    {"isDefault", [](const InputRow& r, int c, m_goods_detail& m) { m.isDefault = r.integer(c); }},
    {"goodsName", [](const InputRow& r, int c, m_goods_detail& m) { m.goodsName = r.text(c); }},
    {"goodsDesc", [](const InputRow& r, int c, m_goods_detail& m) { m.goodsDesc = r.text(c); }},
    {"pinyin", [](const InputRow& r, int c, m_goods_detail& m) { m.pinyin = r.text(c); }},
    {"status", [](const InputRow& r, int c, m_goods_detail& m) { m.status = r.text(c); }},
    {"upqty", [](const InputRow& r, int c, m_goods_detail& m) { m.upqty = r.number(c); }},
    {"downqty", [](const InputRow& r, int c, m_goods_detail& m) { m.downqty = r.number(c); }},
    {"unit", [](const InputRow& r, int c, m_goods_detail& m) { m.unit = r.text(c); }},
    {"packQty", [](const InputRow& r, int c, m_goods_detail& m) { m.packQty = r.figure(c); }},
    {"weight", [](const InputRow& r, int c, m_goods_detail& m) { m.weight = r.figure(c); }},
    {"inPrice", [](const InputRow& r, int c, m_goods_detail& m) { m.inPrice = r.figure(c); }},
    {"salePrice", [](const InputRow& r, int c, m_goods_detail& m) { m.salePrice = r.figure(c); }},
};

// Where each of kInputFields stands in the columns of a lookup's result
// (found by name; -1 for one it lacks). The result's names are those kept
// with the statement, so they are looked up once.
const QList<int>& InputPositions(const QStringList& columns)
{
    static QStringList known;
    static QList<int> positions;
    if (columns != known) {
        positions.clear();
        for (const InputField& f : kInputFields) {
            int found = -1;
            for (int c = 0; c < columns.size() && found < 0; ++c) {
                if (columns.at(c).compare(QLatin1String(f.column), Qt::CaseInsensitive) == 0)
                    found = c;
            }
            if (found < 0)
                throw DbError(QStringLiteral("货品查询没有列 ") + QLatin1String(f.column));
            positions.append(found);
        }
        known = columns;
    }
    return positions;
}

} // namespace

ParamMap dal_goods_detail::UnitParams(const m_goods_detail& m)
{
    return unitColumns().params(m);
}

void dal_goods_detail::RequireOneDefaultUnit(qint64 headId)
{
    const ParamMap p{{QStringLiteral("@headId"), headId}};
    if (ScalarInt(QStringLiteral("select count(*) from tb_goods_detail where headId=@headId"), p) == 0)
        throw DbError(kNoUnitText);
    if (ScalarInt(QStringLiteral("select count(*) from tb_goods_detail where headId=@headId and isDefault=1"),
                  p) != 1)
        throw DbError(kNoDefaultUnitText);
}

qint64 dal_goods_detail::Add(const m_goods_detail& obj_Model)
{
    m_goods_detail added = obj_Model;
    RunGuarded(unitGuard(), [&] {
        // A unit handed without an id takes the next one; id 0 names no row.
        if (added.id < 1)
            added.id = TakeIds(QStringLiteral("tb_goods_detail"));
        ExecuteParaSql(kInsertUnit, UnitParams(added));
        requireOneDefaultUnitAfterChange(added.headId);
        touchGoods(added.headId);
    });
    return added.id;
}

m_goods_detail dal_goods_detail::GetModelForInput(const QString& inputGoodsCode, qint64 goodsId)
{
    // A scanner looks up every item it reads: the statements are prepared
    // once and their rows read as stored.
    static const QString byCode = kInputSelect + QStringLiteral(" from v_goods_detail_input ") +
                                  QStringLiteral(" where status='启用' ") +
                                  QStringLiteral(" and (inputGoodsCode=@code) ");
    static KeptQuery anyUnit(byCode);
    static KeptQuery oneUnit(byCode + QStringLiteral(" and id=@id"));
    RowReader& found = goodsId > 0 ? oneUnit.Run({inputGoodsCode, goodsId}) : anyUnit.Run({inputGoodsCode});

    m_goods_detail m;
    if (!found.next())
        return m;
    const QList<int>& positions = InputPositions(found.fields());
    const InputRow row{found};
    for (qsizetype k = 0; k < qsizetype(std::size(kInputFields)); ++k)
        kInputFields[k].read(row, positions.at(k), m);
    int rows = 1;
    while (found.next())
        ++rows;
    m.irowsCount = rows;
    m.inputGoodsCode = inputGoodsCode;
    return m;
}

bool dal_goods_detail::IsBarcode(const QString& text)
{
    // Asked at the end of what a clerk types in a bill: one prepared lookup in the entry keys.
    static KeptQuery barcode(
        QStringLiteral("select 1 from tb_goods_input_key where kind=1 and inputCode=@code limit 1"));
    return barcode.Run({text}).next();
}

const SearchFields& dal_goods_detail::searchFields()
{
    static const SearchFields fields{{SearchKey::Id, QStringLiteral("id")},
                                     {SearchKey::HeadId, QStringLiteral("headId")},
                                     {SearchKey::Status, QStringLiteral("status")},
                                     {SearchKey::Keyword, kInputKeywordField},
                                     {SearchKey::ShortKeyword, kInputKeywordFieldShort}};
    return fields;
}

m_recordSet dal_goods_detail::GetListForInputAndCondition(const m_conditions& ilstPara)
{
    return GetListForInputAndCondition(ilstPara, SelectListOf({}));
}

m_recordSet dal_goods_detail::GetListForInputAndCondition(const m_conditions& ilstPara,
                                                          const SelectList& columns)
{
    const QString& str_sql = columns.text();
    return SelectForConditions((IsNullOrEmpty(str_sql) ? kInputSelect : str_sql) +
                                   QStringLiteral(" from v_goods_detail_input "),
                               ilstPara, searchFields());
}

m_recordSet dal_goods_detail::GetListForCondition(const m_conditions& ilstPara)
{
    return GetListForCondition(ilstPara, SelectListOf({}));
}

m_recordSet dal_goods_detail::GetListForCondition(const m_conditions& ilstPara, const SelectList& columns)
{
    const QString& str_sql = columns.text();
    return SelectForConditions(
        (IsNullOrEmpty(str_sql) ? kDetailSelect : str_sql) + QStringLiteral(" from v_goods_detail "),
        ilstPara, searchFields(), QStringLiteral(" order by isDefault desc,rowNo asc,id"));
}

m_goods_detail dal_goods_detail::GetModel(qint64 int_Id)
{
    const RecordSetPtr rs =
        ExecuteSql(kDetailSelect + QStringLiteral(" from v_goods_detail ") + QStringLiteral(" where id=@id"),
                   ParamMap{{QStringLiteral("@id"), int_Id}});
    m_goods_detail m;
    if (!rs->isEmpty())
        readUnit(*rs, m);
    return m;
}

m_goods_detail dal_goods_detail::GetModelForDefault(qint64 int_headId)
{
    const RecordSetPtr rs = ExecuteSql(kDetailSelect + QStringLiteral(" from v_goods_detail ") +
                                           QStringLiteral(" where isDefault=1 ") +
                                           QStringLiteral(" and headId=@headId order by rowNo,id limit 1"),
                                       ParamMap{{QStringLiteral("@headId"), int_headId}});
    m_goods_detail m;
    if (!rs->isEmpty())
        readUnit(*rs, m);
    return m;
}

m_DBresult dal_goods_detail::Delete(qint64 int_Id)
{
    return deleteUnit(int_Id, nullptr);
}

m_DBresult dal_goods_detail::Delete(qint64 int_Id, int& goodsVersion)
{
    return deleteUnit(int_Id, &goodsVersion);
}

m_DBresult dal_goods_detail::deleteUnit(qint64 int_Id, int* goodsVersion)
{
    int version = goodsVersion ? *goodsVersion : 0;
    const ParamMap p{{QStringLiteral("@id"), int_Id}};
    // The unit's item as read before the write: any change of its units
    // since (this one moved or deleted too) raises that item's stamp, which
    // the guard compares inside the write.
    const qint64 readHeadId = ScalarId(QStringLiteral("select headId from tb_goods_detail where id=@id"), p);
    const WriteGuard guard =
        goodsVersion && readHeadId > 0 ? unitGuard(readHeadId, version, kRecordChangedActText) : unitGuard();
    const m_DBresult result = GuardedTrans(guard, [&] {
        const RecordSetPtr rs =
            ExecuteSql(QStringLiteral("select isDefault,headId from tb_goods_detail where id=@id"), p);
        // A delete saves nothing: a unit or item changed elsewhere is opened again first.
        if (rs->isEmpty())
            throw DbError(goodsVersion ? kRecordChangedActText : QStringLiteral("当前记录不存在!"));
        const qint64 headId = rs->id(0, QStringLiteral("headId"));
        if (rs->integer(0, QStringLiteral("isDefault")) == 1)
            throw DbError(QStringLiteral("默认包装单位,不能删除!"));
        ExecuteParaSql(QStringLiteral("Delete From tb_goods_detail where id=@id"), p);
        touchGoods(headId);
        ++version;
    });
    if (result.isResult && goodsVersion)
        *goodsVersion = version;
    return result;
}

void dal_goods_detail::Update(const m_goods_detail& obj_Model)
{
    RunGuarded(unitGuard(), [&] { update(obj_Model); });
}

void dal_goods_detail::update(const m_goods_detail& obj_Model)
{
    // A unit moved to another item leaves its old item to be checked too.
    const qint64 oldHeadId = ScalarId(QStringLiteral("select headId from tb_goods_detail where id=@id"),
                                      ParamMap{{QStringLiteral("@id"), obj_Model.id}});
    ExecuteChangingRow(QStringLiteral("update tb_goods_detail set ") + unitColumns().assignments() +
                           QStringLiteral(" where id=@id"),
                       UnitParams(obj_Model));
    requireOneDefaultUnitAfterChange(obj_Model.headId);
    touchGoods(obj_Model.headId);
    if (oldHeadId != obj_Model.headId) {
        requireOneDefaultUnitAfterChange(oldHeadId);
        touchGoods(oldHeadId);
    }
}

m_DBresult dal_goods_detail::Update_Default(qint64 int_Id, qint64 int_headId)
{
    return setDefault(int_Id, int_headId, nullptr);
}

m_DBresult dal_goods_detail::Update_Default(qint64 int_Id, qint64 int_headId, int& goodsVersion)
{
    return setDefault(int_Id, int_headId, &goodsVersion);
}

m_DBresult dal_goods_detail::setDefault(qint64 int_Id, qint64 int_headId, int* goodsVersion)
{
    int version = goodsVersion ? *goodsVersion : 0;
    const WriteGuard guard = goodsVersion ? unitGuard(int_headId, version) : unitGuard();
    const m_DBresult result = GuardedTrans(guard, [&] {
        const ParamMap params{{QStringLiteral("@headId"), int_headId}, {QStringLiteral("@id"), int_Id}};
        // The mark must land on a unit of this very item before the others lose theirs.
        ExecuteChangingRow(
            QStringLiteral("update tb_goods_detail  set isDefault=1 where headId=@headId and id=@id"),
            params);
        ExecuteParaSql(
            QStringLiteral("update tb_goods_detail  set isDefault=0 where headId=@headId  and id<>@id"),
            params);
        touchGoods(int_headId);
        ++version;
    });
    if (result.isResult && goodsVersion)
        *goodsVersion = version;
    return result;
}

m_DBresult dal_goods_detail::SaveUnits(qint64 headId, int& goodsVersion, QList<m_goods_detail>& units,
                                       const QStringList& newBarcodes,
                                       const QList<GoodsBarcode>& storedBarcodes)
{
    QList<m_goods_detail> written = units;
    // A grid loaded before another workstation's save names units that are
    // gone: the item's stamp (the guard's) tells so before its barcodes are judged.
    const auto free = [&] {
        const m_DBresult unique = check_GoodsCode(newBarcodes, storedBarcodes);
        if (!unique.isResult)
            throw DbError(unique.str_MsgBox);
    };
    const m_DBresult result = replaceUnits(unitGuard(headId, goodsVersion), headId, free, [&] {
        qint64 nextId = TakeIds(QStringLiteral("tb_goods_detail"), int(written.size()));
        for (m_goods_detail& m : written) {
            m.id = nextId++;
            m.headId = headId;
            ExecuteParaSql(kInsertUnit, UnitParams(m));
        }
    });
    if (result.isResult) {
        units = written;
        ++goodsVersion;
    }
    return result;
}

m_recordSet dal_goods_detail::GetUnitRows(qint64 headId)
{
    return GetListForCondition(
        {m_condition(SearchKey::HeadId, LinkOp::Eq, headId)},
        SelectListOf(QStringLiteral("select 0,id,isDefault,isDefault as "
                                    "flgIco,goodsDetailCode,unit,packQty,weight,inPrice,salePrice  ")));
}
