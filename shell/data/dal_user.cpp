#include "dal_user.h"

#include "BillDirection.h"
#include "DataAccess.h"
#include "ToMd5.h"
#include "m_funCode.h"
#include "sqlHelper.h"

namespace
{

const QString kSelect =
    QStringLiteral("select id,[user],pw,usex,isStart,dictionaryId,department,rowVersion from v_user ");

// An update that reaches no row changed nothing the caller asked for.
void requireChanged(int rows)
{
    if (rows == 0)
        throw DbError(QStringLiteral("当前记录不存在!"));
}

// What a save of the user must hold: the right to add or to change one, and
// for a stored one its change stamp (v_user.rowVersion, raised by every
// change of the fields the user window edits) as the window read it.
WriteGuard saveGuard(const m_user& m)
{
    return WriteGuard::Save(QStringLiteral("v_user"), m.id, m.rowVersion, FunCodeTable.user_save(),
                            FunCodeTable.user_update());
}

} // namespace

m_user dal_user::readOne(const QString& where, const ParamMap& params)
{
    CloseRs();
    const RecordSetPtr rs = ExecuteSql(kSelect + where, params);
    return rs && !rs->isEmpty() ? ReadUserRow(*rs) : m_user();
}

void dal_user::insert(const m_user& obj_Model)
{
    ExecuteParaSql(QStringLiteral("insert into tb_user (id,[user],pw,usex,isStart,dictionaryId) "
                                  " values (@id,@user,@pw,@usex,@isStart,@dictionaryId)"),
                   ParamMap{{QStringLiteral("@id"), obj_Model.id},
                            {QStringLiteral("@user"), obj_Model.user},
                            {QStringLiteral("@pw"), GetMD5(InitialPassword())},
                            {QStringLiteral("@usex"), obj_Model.usex},
                            {QStringLiteral("@isStart"), obj_Model.isStart},
                            {QStringLiteral("@dictionaryId"), obj_Model.dictionaryId}});
}

m_user dal_user::GetModel(qint64 int_Id)
{
    return readOne(QStringLiteral(" where id=@id"), ParamMap{{QStringLiteral("@id"), int_Id}});
}

m_user dal_user::GetModelForUser(qint64 int_Id, const QString& str_user)
{
    return readOne(QStringLiteral(" where id<>@id and [user]=@user order by id"),
                   ParamMap{{QStringLiteral("@id"), int_Id}, {QStringLiteral("@user"), str_user}});
}

m_user dal_user::GetModelForPw(const QString& str_user, const QString& str_pw)
{
    return readOne(QStringLiteral(" where ([user]=@user) and (pw=@pw) order by id"),
                   ParamMap{{QStringLiteral("@user"), str_user}, {QStringLiteral("@pw"), GetMD5(str_pw)}});
}

m_DBresult dal_user::Delete(qint64 int_Id)
{
    const auto uses = [int_Id](const QString& refusal, const QString& table, const char* column) {
        return RefCheck::Uses(refusal, table, QLatin1String(column), int_Id);
    };
    QList<RefCheck> checks;
    for (const BillDirection d : kBillDirections) {
        const BillDirectionFacts& bills = BillDirectionFacts::Of(d);
        checks << RefCheck::BillUses(bills, QStringLiteral("用户"), bills.headTable, QStringLiteral("userId"),
                                     int_Id);
    }
    checks += {
        uses(QStringLiteral("当前用户在往来单位表已经建账,不能删除!"), QStringLiteral("tb_customer"),
             "userId"),
        uses(QStringLiteral("当前用户在日程管理已经建账,不能删除!"), QStringLiteral("tb_events"),
             "createUserId"),
    };
    return DeleteWithRefChecks(WriteGuard::Right(FunCodeTable.user_delete()), checks, [int_Id] {
        ExecuteChangingRow(QStringLiteral("Delete From tb_user where id=@id"),
                           ParamMap{{QStringLiteral("@id"), int_Id}});
    });
}

void dal_user::UpdatePw(const m_user& obj_Model)
{
    // A user whose row is gone is told so; one whose department lost the
    // right since the window checked it has nothing written either.
    try {
        RunGuarded(WriteGuard::Right(FunCodeTable.modifyPW()), [&] {
            requireChanged(ExecuteParaSql(QStringLiteral("update tb_user set [pw]=@pw where id=@id"),
                                          ParamMap{{QStringLiteral("@id"), obj_Model.id},
                                                   {QStringLiteral("@pw"), GetMD5(obj_Model.pw)}}));
        });
    } catch (const DbError& e) {
        // A user gone since (who holds no right any more) is told so.
        if (e.message() == kForbiddenText && StoredVersion(QStringLiteral("v_user"), obj_Model.id) < 0)
            throw DbError(QStringLiteral("当前记录不存在!"));
        throw;
    }
}

// Inside a write whose checks compared the stamp: writes the fields the user
// window edits (which raises the stamp by one).
void dal_user::update(const m_user& obj_Model)
{
    ExecuteChangingRow(QStringLiteral("update tb_user set [user]=@user, usex=@usex, isStart=@isStart,"
                                      " dictionaryId=@dictionaryId where id=@id"),
                       ParamMap{{QStringLiteral("@user"), obj_Model.user},
                                {QStringLiteral("@usex"), obj_Model.usex},
                                {QStringLiteral("@isStart"), obj_Model.isStart},
                                {QStringLiteral("@dictionaryId"), obj_Model.dictionaryId},
                                {QStringLiteral("@id"), obj_Model.id}});
}

QString dal_user::NameTakenText(qint64 int_Id, const QString& str_user)
{
    if (GetModelForUser(int_Id, str_user).id < 1)
        return {};
    return QStringLiteral("用户名[") + str_user + QStringLiteral("]重复!");
}

QString dal_user::Save(m_user& obj_Model)
{
    // A form read before another workstation saved the user (disabled them,
    // moved their department) would put back what that save changed: the
    // guard's stamp refuses it before anything else is judged.
    return SaveChecked(
        saveGuard(obj_Model), QStringLiteral("tb_user"), obj_Model,
        [this](const m_user& m) { return NameTakenText(m.id, m.user); },
        [](m_user& m) {
            update(m);
            ++m.rowVersion;
        },
        [](m_user& m) {
            m.rowVersion = 0;
            insert(m);
        });
}

RecordSetPtr dal_user::List()
{
    return ExecuteSql(QStringLiteral(
        "select id,user,pw,usex,isStart,dictionaryId,department,rowVersion from v_user order by id"));
}
