#include "dal_setting.h"

#include "DataAccess.h"
#include "Numbers.h"
#include "sqlHelper.h"

namespace
{

m_setting readModel(const RecordSet& rs)
{
    m_setting m;
    m.id = rs.id(0, QStringLiteral("id"));
    m.setKey = rs.text(0, QStringLiteral("setKey"));
    m.setValue = rs.text(0, QStringLiteral("setValue"));
    return m;
}

} // namespace

m_setting dal_setting::GetModel(const QString& strKey)
{
    ParamMap p;
    p.Add(QStringLiteral("@setKey"), strKey);
    return ReadFirstShared(QStringLiteral("SELECT id,setKey,setValue  from tb_setting  where setKey=@setKey"),
                           p, &readModel);
}

m_DBresult dal_setting::Update(const m_setting& obj_Model)
{
    return GuardedTrans(WriteGuard{}, [&] {
        ParamMap p;
        p.Add(QStringLiteral("@setKey"), obj_Model.setKey);
        p.Add(QStringLiteral("@setValue"), obj_Model.setValue);
        if (ExecuteParaSql(QStringLiteral("update tb_setting  set setValue=@setValue  where setKey=@setKey"),
                           p) > 0)
            return;
        // A database without the row gets it, so the choice is kept: under
        // the id after the largest stored, in 64 bits, never 0 or below. Past
        // another program's row at the top of 64 bits the database picks a
        // free id of its own (a null id) rather than wrap.
        ExecuteParaSql(
            QStringLiteral("insert into tb_setting (id,setKey,setValue)\n"
                           "select case when m < 1 then 1 when m < 9223372036854775807 then m + 1 end,\n"
                           "       @setKey, @setValue\n"
                           "from (select coalesce(max(id), 0) as m from tb_setting)"),
            p);
    });
}
