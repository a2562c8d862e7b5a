/*
 * Reads and writes the trading partners: one static column table drives the listed columns, the
 * insert, the update assignments and the row reader, so a column's flags decide which of these
 * name it. Reads go through the view v_customer and writes through tb_customer. Each write runs
 * inside RunGuarded with a WriteGuard that carries the function right and, for saves, the stamp
 * read with the record. Save checks the category, then the name, then updates or adds through
 * AddNew, which numbers the code from the creation date. Delete first builds one bill-reference
 * check per bill direction, then deletes under the delete right.
 */
#include "dal_customer.h"

#include "BillDirection.h"
#include "DataAccess.h"
#include "DbError.h"
#include "ProcessFuntion.h"
#include "ProcessFuntionValues.h"
#include "RecordColumns.h"
#include "mod_public.h"
#include "sqlHelper.h"

namespace
{

// The partner's columns in the view's order.
const RecordColumns<m_customer>& customerColumns()
{
    using C = m_customer;
    // Listed columns form the select list, Inserted ones the insert and Updated ones the update
    // assignments. The *Name columns are only Listed, because the view supplies them. rowVersion
    // is only the Stamp, so GetModel has to select it separately.
    static const RecordColumns<C> all{
        {"id", &C::id, Listed | Inserted},
        {"utype", &C::utype, Listed | Inserted | Updated},
        {"utypeName", &C::utypeName, Listed},
        {"customType", &C::customType, Listed | Inserted | Updated},
        {"customTypeName", &C::customTypeName, Listed},
        {"customerCode", &C::customerCode, Listed | Inserted},
        {"uname", &C::uname, Listed | Inserted | Updated},
        {"pinyin", &C::pinyin, Listed | Inserted | Updated},
        {"contact", &C::contact, Listed | Inserted | Updated},
        {"companyName", &C::companyName, Listed | Inserted | Updated},
        {"taxNumber", &C::taxNumber, Listed | Inserted | Updated},
        {"bankName", &C::bankName, Listed | Inserted | Updated},
        {"bankAccount", &C::bankAccount, Listed | Inserted | Updated},
        {"address", &C::address, Listed | Inserted | Updated},
        {"tel", &C::tel, Listed | Inserted | Updated},
        {"email", &C::email, Listed | Inserted | Updated},
        {"fax", &C::fax, Listed | Inserted | Updated},
        {"status", &C::status, Listed | Inserted | Updated},
        {"statusName", &C::statusName, Listed},
        {"imageUrl", &C::imageUrl, Listed | Inserted | Updated},
        {"creator", &C::creator, Listed | Inserted},
        {"createTime", &C::createTime, Listed | Inserted},
        {"updateLastUser", &C::updateLastUser, Listed | Inserted | Updated},
        {"updateLastTime", &C::updateLastTime, Listed | Inserted | Updated},
        {"userId", &C::userId, Listed | Inserted},
        {"rowVersion", &C::rowVersion, Stamp},
    };
    return all;
}

// The blank on each side lets GetSqlSearch("f") go straight after "select" and before " from". The
// table is reached through its function, so it already exists when this constant is built.
const QString kColumns = QLatin1Char(' ') + customerColumns().names(Listed) + QLatin1Char(' ');

// Whether id names a customer category (a tb_dictionary item of that type,
// enabled or not). 0 names none: a partner always has a category.
bool categoryExists(qint64 id)
{
    // The id > 0 test short-circuits, so 0 or a negative id never reaches the database.
    return id > 0 &&
           ScalarInt(QStringLiteral("select count(*) from tb_dictionary where id=@id and utype=@utype"),
                     ParamMap{{QStringLiteral("@id"), id},
                              {QStringLiteral("@utype"), QStringLiteral("customerType")}}) > 0;
}

} // namespace

// Shared by saveGuard and update, so a stored partner that has gone reports the same text on both
// paths.
const QString dal_customer::kMissingText = QStringLiteral("当前往业单位信息不存在!");

namespace
{
// What a save of the partner must hold: the right to add or to change one,
// and for a stored one its change stamp as the window read it.
WriteGuard saveGuard(const m_customer& m)
{
    // Both right codes are passed, the one for adding and the one for changing; the guard picks
    // between them using m.id.
    return WriteGuard::Save(QStringLiteral("tb_customer"), m.id, m.rowVersion, FunCodeTable.customer_save(),
                            FunCodeTable.customer_update(), dal_customer::kMissingText);
}
} // namespace
const QString dal_customer::kCategoryMissingText = QStringLiteral("自定义类别不能为空!");

// With "a" this returns "select  id,utype,… ,userId  from v_customer"; with "f" it returns the
// padded list alone.
QString dal_customer::GetSqlSearch(const QString& utype) const
{
    if (utype == QLatin1String("a"))
        return QStringLiteral("select ") + kColumns + QStringLiteral(" from v_customer");
    if (utype == QLatin1String("f"))
        return kColumns;
    return {};
}

void dal_customer::Add(const m_customer& obj_Model)
{
    // The insert takes every Inserted column as the model holds it, id and code included. Nothing
    // is assigned here.
    RunGuarded(WriteGuard::Right(FunCodeTable.customer_save()), [&] {
        ExecuteParaSql(customerColumns().insertSql(QStringLiteral("tb_customer")),
                       customerColumns().params(obj_Model));
    });
}

void dal_customer::AddNew(m_customer& obj_Model)
{
    RunGuarded(WriteGuard::Right(FunCodeTable.customer_save()), [&] {
        // The callback runs with the id already chosen. A fresh record starts at stamp 0.
        InsertWithNextId(QStringLiteral("tb_customer"), obj_Model, [this](m_customer& m) {
            m.rowVersion = 0;
            // The code follows the creation date; a record without one is numbered today.
            const QString date =
                IsNullOrEmpty(m.createTime) ? GetNowStr(QStringLiteral("yyyy-MM-dd")) : m.createTime;
            // The "ct" numbering is keyed to the creation day worked out on the line above.
            m.customerCode = GetNewBillNo(QStringLiteral("ct"), date);
            Add(m);
        });
    });
}

m_customer dal_customer::readModel(const RecordSet& rs)
{
    // Every column is read Null-tolerantly: a damaged row still loads.
    return customerColumns().read(rs);
}

m_customer dal_customer::readFirst(const QString& sql, const ParamMap& params)
{
    // The first row is converted by readModel; the header describes the result when there is no
    // row.
    return ReadFirstShared(sql, params, &readModel);
}

m_customer dal_customer::GetModel(qint64 int_Id)
{
    // The stamp is read in the same statement as the record, so the two agree.
    return readFirst(
        QStringLiteral("select ") + kColumns +
            QStringLiteral(",(select t.rowVersion from tb_customer t where t.id=v_customer.id) as "
                           "rowVersion from v_customer where id=@id"),
        ParamMap{{QStringLiteral("@id"), int_Id}});
}

RecordSetPtr dal_customer::GetDataTable(const m_conditions& ilstPara, bool isExportExcel)
{
    // The export list has 16 presentation columns, with the *Name texts in place of the ids.
    // Otherwise every Listed column is selected.
    QString sql =
        isExportExcel
            ? QStringLiteral("select utypeName,customTypeName,customerCode,uname,contact,companyName,"
                             "taxNumber,bankName,bankAccount,address,tel,email,fax,statusName,creator,"
                             "createTime  from v_customer")
            : GetSqlSearch(QStringLiteral("a"));
    const ConditionSql where = GetConditionSql(ilstPara, searchFields());
    // "1=1" keeps the statement valid when the condition text is empty.
    sql += QStringLiteral(" where 1=1 ") + where.sql;
    return ExecuteSql(sql, where.params);
}

m_recordSet dal_customer::GetListForCondition(const m_conditions& ilstPara)
{
    // An empty select list falls back to every Listed column.
    return GetListForCondition(ilstPara, SelectListOf({}));
}

m_recordSet dal_customer::GetListForCondition(const m_conditions& ilstPara, const SelectList& columns)
{
    const QString& str_sql = columns.text();
    // A blank list gives "select " + " id,… " + " from v_customer ". A caller's text is used as it
    // stands and must start with its own "select".
    const QString select =
        IsNullOrEmpty(str_sql) ? QStringLiteral("select ") + GetSqlSearch(QStringLiteral("f")) : str_sql;
    return SelectForConditions(select + QStringLiteral(" from v_customer "), ilstPara, searchFields());
}

m_DBresult dal_customer::Delete(qint64 int_Id)
{
    // There is one check per bill direction, each looking at that direction's head table and
    // partner column. The first that finds a bill refuses the delete.
    QList<RefCheck> checks;
    for (const BillDirection d : kBillDirections) {
        const BillDirectionFacts& bills = BillDirectionFacts::Of(d);
        checks << RefCheck::BillUses(bills, QStringLiteral("往来单位"), bills.headTable, bills.partnerIdCol,
                                     int_Id);
    }
    return DeleteWithRefChecks(WriteGuard::Right(FunCodeTable.customer_delete()), checks, [int_Id] {
        // The delete itself runs only after all the checks have passed, under the delete right.
        ExecuteChangingRow(QStringLiteral("Delete From tb_customer where id=@id"),
                           ParamMap{{QStringLiteral("@id"), int_Id}});
    });
}

void dal_customer::update(const m_customer& obj_Model)
{
    // The code, the creator and the user stay as stored: the statement does not name them.
    UpdateStamped(QStringLiteral("tb_customer"), customerColumns().assignments(),
                  customerColumns().params(obj_Model), kMissingText);
}

void dal_customer::Update(const m_customer& obj_Model)
{
    // saveGuard compares the stamp the window read before update writes anything.
    RunGuarded(saveGuard(obj_Model), [&] { update(obj_Model); });
}

bool dal_customer::Exists(qint64 int_Id)
{
    // As in categoryExists, an id of 0 or less answers false without a query.
    return int_Id > 0 && ScalarInt(QStringLiteral("select count(*) from tb_customer where id=@id"),
                                   ParamMap{{QStringLiteral("@id"), int_Id}}) > 0;
}

bool dal_customer::NameTaken(qint64 int_Id, const QString& str_customerName)
{
    // For a new partner (id 0), "Ne 0" leaves every stored partner in play. For id 5, partner 5's
    // own name is not counted.
    const m_conditions sameName = {m_condition(SearchKey::Name, LinkOp::Eq, str_customerName),
                                   m_condition(SearchKey::Id, LinkOp::Ne, int_Id)};
    return GetListForCondition(sameName).recordCount >= 1;
}

dal_customer::SaveOutcome dal_customer::Save(m_customer& obj_Model, bool sameNameAgreed)
{
    // The method works on a copy. If anything is thrown, or the name is taken, obj_Model stays
    // exactly as the caller passed it.
    m_customer m = obj_Model;
    bool taken = false;
    RunGuarded(saveGuard(m), [&] {
        // The category first, then the name, as the window asks them.
        if (!categoryExists(m.customType))
            throw DbError(kCategoryMissingText);
        // When the user has already agreed to the duplicate name, the name query is skipped.
        if (!sameNameAgreed && NameTaken(m.id, m.uname)) {
            taken = true;
        } else if (m.id > 0) {
            update(m);
            // The update raises the stored stamp, so the copy's stamp is raised to match. That
            // lets the next save pass the guard.
            ++m.rowVersion;
        } else {
            // AddNew fills in m's id, code and stamp; the copy-back below hands them to the
            // caller.
            AddNew(m);
        }
    });
    // This return comes before the copy-back, so on NameTaken the caller's model is untouched.
    if (taken)
        return SaveOutcome::NameTaken;
    obj_Model = m;
    return SaveOutcome::Saved;
}

// Each search key maps to one view column. The keyword maps to several columns joined into one
// text.
const SearchFields& dal_customer::searchFields()
{
    // The keyword looks into code, name, pinyin, contact and company joined, a
    // missing value counting as empty.
    static const SearchFields fields{
        {SearchKey::Id, QStringLiteral("id")},
        {SearchKey::Name, QStringLiteral("uname")},
        {SearchKey::Type, QStringLiteral("utype")},
        {SearchKey::Category, QStringLiteral("customType")},
        {SearchKey::Status, QStringLiteral("status")},
        {SearchKey::Keyword,
         JoinedText({QStringLiteral("customerCode"), QStringLiteral("uname"), QStringLiteral("pinyin"),
                     QStringLiteral("contact"), QStringLiteral("companyName")})}};
    return fields;
}

m_recordSet dal_customer::GetListRows(const m_conditions& ilstPara)
{
    // The leading 0 fills the list's mark column. substr(createTime,1,10) keeps only the day part
    // of a "yyyy-MM-dd …" time.
    return GetListForCondition(
        ilstPara,
        SelectListOf(QStringLiteral("select 0,id,statusName,utypeName,customTypeName,customerCode,uname,"
                                    "contact,tel,fax,address,companyName,creator,substr(createTime,1,10) ")));
}
