// A record loaded at this desk, and then, at the other desk, the record
// saved or deleted, the right of the save taken from the department, or the
// clerk disabled: the save of each record kind is refused with one text, the
// one its window shows as a warning, and writes nothing. The same save of the
// record read again, with the right and the clerk as they were, goes through.

#include "WriteRace.h"

#include "DataAccess.h"
#include "DbError.h"
#include "dal_customer.h"
#include "dal_dictionary.h"
#include "dal_goods_detail.h"
#include "dal_goods_head.h"
#include "dal_location.h"
#include "m_funCode.h"

#include <functional>

namespace
{

// One record kind as its window saves it.
struct RecordKind {
    const char* name;
    QString right;                 // the right of saving a stored record
    QStringList gone;              // the other desk's delete
    QString changed;               // the other desk's save (its stamp raised)
    QString missingText;           // the refusal of a record gone
    std::function<void()> load;    // reads the record as the window does
    std::function<QString()> save; // changes a field and saves; the refusal, empty when saved
    QString saved;                 // counts 1 once this desk's save is stored
};

class OtherDeskRefusalTest : public RaceTest
{
  protected:
    void SetUp() override
    {
        RaceTest::SetUp();
        exec(QStringLiteral("insert into tb_dictionary (id,utype,uname) values (30,'customerType','批发'),"
                            "(31,'goodsType','饮料'),(33,'customerType','零售')"));
        exec(QStringLiteral("insert into tb_location (id,locationCode,uname) values (1,'A-01','一号')"));
        exec(QStringLiteral("insert into tb_customer (id,customType,customerCode,uname) values "
                            "(7,30,'ct-2405-00001','华联')"));
        exec(QStringLiteral("insert into tb_goods_head (id,goodsTypeId,goodsCode,goodsName,status) values "
                            "(11,31,'G011','可乐','启用'),(12,31,'G012','雪碧','启用')"));
        exec(QStringLiteral("insert into tb_goods_detail (id,headId,isDefault,rowNo,goodsDetailCode,unit,"
                            "packQty,inPrice) values (111,11,1,1,'6901','瓶',1,7.8),(112,11,0,2,'6902','箱',"
                            "12,90),(121,12,1,1,'6921','瓶',1,7.8),(122,12,0,2,'6922','箱',12,90)"));
        loginAs(1);
    }

    QList<RecordKind> kinds()
    {
        // The goods form and the unit grid each hold an item of their own.
        const auto goodsGone = [](int id) {
            return QStringList{QStringLiteral("delete from tb_goods_detail where headId=%1").arg(id),
                               QStringLiteral("delete from tb_goods_head where id=%1").arg(id)};
        };
        const auto goodsChanged = [](int id) {
            return QStringLiteral(
                       "update tb_goods_head set goodsName='百事', rowVersion=rowVersion+1 where id=%1")
                .arg(id);
        };
        return {
            {"location",
             FunCodeTable.locationInfor_update(),
             {QStringLiteral("delete from tb_location where id=1")},
             QStringLiteral("update tb_location set uname='一号库', rowVersion=rowVersion+1 where id=1"),
             QStringLiteral("当前记录不存在!"),
             [this] { location = dal_location().GetModel(1); },
             [this] {
                 location.remark = QStringLiteral("靠窗");
                 return dal_location().Save(location);
             },
             QStringLiteral("select count(*) from tb_location where remark='靠窗'")},
            {"partner",
             FunCodeTable.customer_update(),
             {QStringLiteral("delete from tb_customer where id=7")},
             QStringLiteral("update tb_customer set tel='021-9', rowVersion=rowVersion+1 where id=7"),
             dal_customer::kMissingText,
             [this] { partner = dal_customer().GetModel(7); },
             [this] {
                 partner.address = QStringLiteral("南京路1号");
                 try {
                     dal_customer().Save(partner, false);
                 } catch (const DbError& e) {
                     return e.message();
                 }
                 return QString();
             },
             QStringLiteral("select count(*) from tb_customer where address='南京路1号'")},
            {"dictionary item",
             FunCodeTable.dictionary_update(),
             {QStringLiteral("delete from tb_dictionary where id=33")},
             QStringLiteral("update tb_dictionary set remark='散客', rowVersion=rowVersion+1 where id=33"),
             QStringLiteral("当前记录不存在!"),
             [this] { item = dal_dictionary().GetModel(33); },
             [this] {
                 item.uname = QStringLiteral("零售客户");
                 return dal_dictionary().Save(item);
             },
             QStringLiteral("select count(*) from tb_dictionary where uname='零售客户'")},
            {"goods item", FunCodeTable.goodsInfor_update(), goodsGone(11), goodsChanged(11),
             dal_goods_head::kGoodsMissingText,
             [this] {
                 goods = dal_goods_head().GetModel(11);
                 unit = dal_goods_detail().GetModelForDefault(11);
             },
             [this] {
                 goods.goodsDesc = QStringLiteral("330ml");
                 return windowRefusal(dal_goods_head().Save(goods, unit));
             },
             QStringLiteral("select count(*) from tb_goods_head where goodsDesc='330ml'")},
            {"goods units", FunCodeTable.goodsInfor_update(), goodsGone(12), goodsChanged(12),
             dal_goods_head::kGoodsMissingText,
             [this] {
                 version = dal_goods_head().GetModel(12).rowVersion;
                 units = {dal_goods_detail().GetModel(121), dal_goods_detail().GetModel(122)};
             },
             [this] {
                 units[1].packQty = Decimal(24);
                 return windowRefusal(dal_goods_detail().SaveUnits(
                     12, version, units, {}, {{121, QStringLiteral("6921")}, {122, QStringLiteral("6922")}}));
             },
             QStringLiteral("select count(*) from tb_goods_detail where headId=12 and packQty=24")},
        };
    }

    // The goods window shows the refusals of its checks as its own warning
    // and everything else as an error: a refusal must be one of them.
    static QString windowRefusal(const m_DBresult& r)
    {
        if (r.isResult)
            return {};
        EXPECT_TRUE(dal_goods_head::IsSaveRefusal(r.str_MsgBox)) << r.str_MsgBox.toStdString();
        return r.str_MsgBox;
    }

    m_location location;
    m_customer partner;
    m_dictionary item;
    m_goods_head goods;
    m_goods_detail unit;
    int version = 0;
    QList<m_goods_detail> units;
};

TEST_F(OtherDeskRefusalTest, EachRecordKindRefusesWhatTheOtherDeskChanged)
{
    for (const RecordKind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        const struct {
            const char* what;
            QStringList otherDesk;
            QStringList undo; // what puts the right or the clerk back
            QString refusal;
        } cases[] = {
            {"saved there", {kind.changed}, {}, kRecordChangedText},
            {"right taken",
             {QStringLiteral("delete from tb_user_group_fun where departmentId=1 and funCode='%1'")
                  .arg(kind.right)},
             {QStringLiteral("insert into tb_user_group_fun (funCode,departmentId) values ('%1',1)")
                  .arg(kind.right)},
             kForbiddenText},
            {"clerk disabled",
             {QStringLiteral("update tb_user set isStart=0 where id=1")},
             {QStringLiteral("update tb_user set isStart=1 where id=1")},
             kForbiddenText},
            {"deleted there", kind.gone, {}, kind.missingText},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            kind.load();
            for (const QString& sql : c.otherDesk)
                other->exec(sql);
            EXPECT_EQ(kind.save(), c.refusal);
            EXPECT_EQ(scalar(kind.saved).toInt(), 0);
            for (const QString& sql : c.undo)
                other->exec(sql);
        }
    }
}

// Read again, with the right and the clerk as they were, each save holds:
// the refusals above came from what the other desk did, not from the saves.
TEST_F(OtherDeskRefusalTest, EachRecordKindReadAgainIsSaved)
{
    for (const RecordKind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        kind.load();
        other->exec(kind.changed);
        ASSERT_EQ(kind.save(), kRecordChangedText);
        kind.load();
        EXPECT_EQ(kind.save(), QString());
        EXPECT_EQ(scalar(kind.saved).toInt(), 1);
    }
}

} // namespace
