#pragma once

#include "TestEnv.h"
#include "dal_rpt_stock.h"

#include <QString>
#include <QStringList>

// Goods and bills written straight into the tables, as the bill windows would
// have stored them: a line carries the pieces and weight of its own unit.
class StockTest : public DbTest
{
  protected:
    struct Line {
        int goodsId;
        double qty;
        double packQty;
        double weight;
    };

    // A goods item with its default unit (and optionally a second, smaller one).
    void addGoods(int id, const QString& code, const QString& name, double defaultPack = 12,
                  const QString& typeName = QStringLiteral("饮料"), bool withDefault = true)
    {
        int typeId =
            scalar(QStringLiteral("select id from tb_dictionary where utype='goodsType' and uname='%1'")
                       .arg(typeName))
                .toInt();
        if (typeId == 0 && !typeName.isEmpty()) {
            typeId = scalar(QStringLiteral("select max(id)+1 from tb_dictionary")).toInt();
            exec(QStringLiteral("insert into tb_dictionary(id,utype,uname) values(%1,'goodsType','%2')")
                     .arg(typeId)
                     .arg(typeName));
        }
        exec(QStringLiteral(
                 "insert into tb_goods_head(id,goodsTypeId,goodsCode,goodsName,pinyin,upqty,downqty)"
                 " values(%1,%2,'%3','%4','py%1',100,5)")
                 .arg(id)
                 .arg(typeId)
                 .arg(code, name));
        const int unitId = id * 10;
        exec(QStringLiteral("insert into tb_goods_detail(id,headId,isDefault,unit,packQty,weight)"
                            " values(%1,%2,%3,'箱',%4,2.5)")
                 .arg(unitId)
                 .arg(id)
                 .arg(withDefault ? 1 : 0)
                 .arg(defaultPack));
        exec(QStringLiteral("insert into tb_goods_detail(id,headId,isDefault,unit,packQty,weight)"
                            " values(%1,%2,0,'个',1,0.2)")
                 .arg(unitId + 1)
                 .arg(id));
    }

    // A bill of either direction ("rk" inbound, "ck" outbound) with its lines.
    void addBill(const QString& dir, int id, int accountId, bool audited, const QList<Line>& lines)
    {
        // The account tag is stored, as a bill's tag always is.
        exec(QStringLiteral(
                 "insert or ignore into tb_dictionary(id,utype,uname) values(%1,'accountType','账目%1')")
                 .arg(accountId));
        exec(QStringLiteral("insert into tb_%1_head(id,accountId,billNo,ispass) values(%2,%3,'%1-%2',%4)")
                 .arg(dir)
                 .arg(id)
                 .arg(accountId)
                 .arg(audited ? 1 : 0));
        for (const Line& l : lines) {
            const int lineId =
                scalar(QStringLiteral("select coalesce(max(id),0)+1 from tb_%1_detail").arg(dir)).toInt();
            exec(QStringLiteral(
                     "insert into tb_%1_detail(id,headId,goodsId,goodsCode,goodsName,qty,packQty,weight)"
                     " values(%2,%3,%4,'c','n',%5,%6,%7)")
                     .arg(dir)
                     .arg(lineId)
                     .arg(id)
                     .arg(l.goodsId)
                     .arg(l.qty, 0, 'g', 17)
                     .arg(l.packQty, 0, 'g', 17)
                     .arg(l.weight, 0, 'g', 17));
        }
    }

    // Searches every row of the account list that the conditions keep, all
    // on one page in the report's own order, for totals() and cell(); the
    // result's message when it fails (the rows of the last search stay).
    m_DBresult search(dal_rpt_stock& dal, const QString& accounts, const m_conditions& conds = {})
    {
        m_PageInfor page;
        page.sortKey = dal.DefaultSort();
        page.int_PageSize = 1 << 20;
        page.int_currentPageIndex = 1;
        const m_recordSet r = dal.GetListForCondition(conds, accounts, page);
        m_DBresult out;
        out.isResult = r.str_MsgBox.isEmpty();
        out.str_MsgBox = r.str_MsgBox;
        out.str_Details = r.str_Details;
        if (out.isResult) {
            m_searched = r.recordSet;
            m_searchedCount = r.recordCount;
        }
        return out;
    }
    // The number of rows of the last search.
    int searchedCount() const { return m_searchedCount; }
    // A cell of a goods item's first row in the last search; "<none>" without a row.
    QString cell(int goodsId, const QString& field) const
    {
        for (int r = 0; m_searched && r < m_searched->RecordCount(); ++r) {
            if (m_searched->integer(r, QStringLiteral("id")) == goodsId)
                return m_searched->text(r, field);
        }
        return QStringLiteral("<none>");
    }

    // The stored texts of one goods item's row in the last search: the six
    // sums and three balances; none without a row.
    QStringList totals(int goodsId) const
    {
        if (cell(goodsId, QStringLiteral("id")) == QLatin1String("<none>"))
            return {};
        QStringList out;
        for (const char* f : {"totalImportQty", "totalImportDefaultQty", "totalImportWeight",
                              "totalExportQty", "totalExportDefaultQty", "totalExportWeight",
                              "totalBlanceQty", "totalBlanceDefaultQty", "totalBlanceWeight"})
            out << cell(goodsId, QString::fromLatin1(f));
        return out;
    }

  private:
    RecordSetPtr m_searched;
    int m_searchedCount = 0;
};

// The live balance of a goods item as the nearest double.
inline std::optional<double> LiveQty(dal_rpt_stock& dal, const QString& accounts, int goodsId)
{
    const std::optional<Decimal> stock = dal.GetLiveStock(accounts, goodsId);
    if (!stock)
        return std::nullopt;
    return stock->toDouble() + 0.0;
}

// The first page of 50 rows of a report, ordered by key.
inline m_PageInfor Page(const SortKey& key, bool desc)
{
    m_PageInfor page;
    page.sortKey = key;
    page.isDesc = desc;
    page.int_PageSize = 50;
    page.int_currentPageIndex = 1;
    return page;
}
