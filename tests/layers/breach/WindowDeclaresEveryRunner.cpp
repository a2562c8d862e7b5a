// A window source that declares each statement runner itself, as the data
// libraries' headers declare it, and calls it.
#include "KeyValue.h"
#include "Paging.h"
#include "RecordSet.h"
#include "RefCheckResult.h"
#include "RowReader.h"
#include "m_DBresult.h"
#include "m_condition.h"
#include "m_recordSet.h"

#include <QSet>
#include <functional>
#include <memory>

// Each runner is declared with the parameter list the data libraries' headers give it. Its
// references then carry the same linker names as the real ones, so the probe program can find each
// of them.
RecordSetPtr ExecuteSql(const QString& sql);
RecordSetPtr ExecuteSql(const QString& sql, const ParamMap& params);
int ExecuteParaSql(const QString& sql, const ParamMap& params);
m_DBresult ExecuteTrans(const KeyValue& batch);
m_DBresult RunTrans(const std::function<void()>& body);
m_DBresult RunWorkTableTrans(const std::function<void()>& body);
bool InTransaction();
// Only the constructor, destructor and commit are used below. The enum and the two fields are
// there to match the shape the headers give the class.
class TransactionGuard
{
  public:
    enum class Kind { Writes, WorkTables };
    explicit TransactionGuard(Kind kind = Kind::Writes);
    ~TransactionGuard();
    void commit();

  private:
    int m_depth = 0;
    bool m_done = false;
};
class RepeatedWrite
{
  public:
    explicit RepeatedWrite(const QString& sql);
    ~RepeatedWrite();
    int Run(const QVariantList& values);
};
std::unique_ptr<RowReader> OpenRowReader(const QString& sql, const ParamMap& params);
// (A handle by another type: the return type is no part of the linker name.)
void* SqliteHandle();
// A variable and not a function: reading it below references a data symbol as well as the
// functions.
extern RecordSetPtr SharedRs;
QVariant GetFieldValue(const QString& field, const QString& table, const QString& where,
                       const ParamMap& params);
QVariant GetMaxValue(const QString& field, const QString& table, const QString& where,
                     const ParamMap& params);
double GetCountValue(const QString& field, const QString& table, const QString& where,
                     const ParamMap& params);
QString GetChildIds(qint64 id, const QString& table, const QString& field);
m_recordSet GetRecordSetInfo(const QString& sql, const QString& countSql, const ParamMap& params);
int GetRecordCount(const QString& sql, const ParamMap& params);
QString GetOrderBySql(const QString& orderField, bool isDesc, const QString& tieBreak);
QString GetPageSql(const QString& sql, PageRequest& page, const ParamMap& params);
int ScalarInt(const QString& sql, const ParamMap& params);
qint64 ScalarId(const QString& sql, const ParamMap& params);
bool AllStored(const QString& table, const QSet<qint64>& ids);
RecordSetPtr ReadTreeLevel(const QString& source, qint64 parentId);
bool MayWrite(const QString& right);
void ExecuteChangingRow(const QString& sql, const ParamMap& params, const QString& missingText);
qint64 TakeIds(const QString& table, int count);
int StoredVersion(const QString& table, qint64 id);
void UpdateStamped(const QString& table, const QString& assignments, const ParamMap& params,
                   const QString& missingText);

// Calls every declared runner once and adds each result into n. Every declaration above thus gets
// a reference, and no result goes unused. The values passed carry no meaning.
int RunEveryRunner()
{
    // One text serves as statement, table, field, where clause, tie-break and right alike, since
    // only the references matter.
    const QString text = QStringLiteral("update tb_goods_head set goodsName = 'x'");
    const ParamMap none;
    int n = ExecuteSql(text) ? 1 : 0;
    n += ExecuteSql(text, none) ? 1 : 0;
    n += ExecuteParaSql(text, none);
    n += ExecuteTrans(KeyValue()).isResult;
    n += RunTrans([] {}).isResult;
    n += RunWorkTableTrans([] {}).isResult;
    n += InTransaction();
    {
        TransactionGuard guard;
        RepeatedWrite write(text);
        n += write.Run({});
        guard.commit();
    }
    n += OpenRowReader(text, none)->next();
    n += SqliteHandle() != nullptr;
    n += SharedRs != nullptr;
    n += GetFieldValue(text, text, text, none).toInt();
    n += GetMaxValue(text, text, text, none).toInt();
    n += int(GetCountValue(text, text, text, none));
    n += int(GetChildIds(1, text, text).size());
    n += GetRecordSetInfo(text, text, none).recordCount;
    n += GetRecordCount(text, none);
    n += int(GetOrderBySql(text, false, text).size());
    // GetPageSql takes the page by non-const reference, so it needs a named object rather than a
    // temporary.
    PageRequest page;
    n += int(GetPageSql(text, page, none).size());
    n += ScalarInt(text, none);
    n += int(ScalarId(text, none));
    n += AllStored(text, {});
    n += ReadTreeLevel(text, 0) != nullptr;
    n += MayWrite(text);
    // ExecuteChangingRow and UpdateStamped return nothing, so they are called as plain statements.
    ExecuteChangingRow(text, none, text);
    n += int(TakeIds(text, 1));
    n += StoredVersion(text, 1);
    UpdateStamped(text, text, none, text);
    return n;
}
