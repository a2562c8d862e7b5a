/*
 * Builds the values to test from the caller's new values plus those unit barcodes that differ from
 * what is stored, then asks one grouped query which of them, counted together with every stored
 * goods code and non-empty barcode, occur more than once regardless of letter case.
 * changedBarcodes runs its own query before the main one. The result stays OK unless the grouped
 * query returns rows.
 */
#include "check_GoodsCode.h"

#include "KeyValue.h"
#include "sqlHelper.h"

namespace
{

bool sameBarcode(const QString& a, const QString& b)
{
    // Trimming applies only to this comparison: " ab1" and "AB1" count as unchanged, but a changed
    // barcode is added as entered, untrimmed.
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// The entered barcodes of the listed units that differ from what is stored.
QStringList changedBarcodes(const QList<GoodsBarcode>& units)
{
    QStringList ids;
    for (const GoodsBarcode& u : units)
        ids << QString::number(u.id);
    if (ids.isEmpty())
        return {};
    ids << QStringLiteral("0");
    const RecordSetPtr rs = ExecuteSql(
        QStringLiteral("SELECT id,goodsDetailCode from tb_goods_detail where id in(%1)").arg(ids.join(',')));
    QStringList out;
    for (const GoodsBarcode& u : units) {
        bool unchanged = false;
        // A unit whose id is not in the result, or every unit when no record set came back, never
        // counts as unchanged, so its barcode is added.
        for (int r = 0; rs && r < rs->RecordCount() && !unchanged; ++r)
            unchanged = rs->value(r, QStringLiteral("id")).toLongLong() == u.id &&
                        sameBarcode(rs->text(r, QStringLiteral("goodsDetailCode")), u.barcode);
        if (!unchanged)
            out << u.barcode;
    }
    return out;
}

} // namespace

m_DBresult check_GoodsCode(const QStringList& newValues, const QList<GoodsBarcode>& units)
{
    // A value listed twice, in newValues and again as a changed barcode, is counted twice and so
    // is reported as a duplicate of itself.
    const QStringList values = newValues + changedBarcodes(units);
    m_DBresult result;
    result.isResult = true;
    if (values.isEmpty())
        return result;

    QString pieces;
    ParamMap params;
    // Each value is bound as a parameter named @v1, @v2 and so on, never spliced into the text;
    // two values give two union branches.
    for (int i = 0; i < values.size(); ++i) {
        const QString name = QStringLiteral("@v%1").arg(i + 1);
        pieces += QStringLiteral(" union all select %1 as goodsCode from v_sys_goodsCode ").arg(name);
        params.Add(name, values.at(i));
    }
    // Codes and barcodes are compared as the goods columns compare them: without letter case.
    const RecordSetPtr rs =
        ExecuteSql(QStringLiteral("SELECT goodsCode, count(*) AS iCount FROM ( "
                                  " SELECT goodsCode from tb_goods_head "
                                  " union all SELECT goodsDetailCode as goodsCode from tb_goods_detail "
                                  " where COALESCE(goodsDetailCode,'')<>'' ") +
                       pieces +
                       QStringLiteral(" )  as temp_z group by goodsCode COLLATE NOCASE having count(*)>1 "
                                      " order by min(goodsCode) COLLATE NOCASE"),
                   params);
    // No group counted above 1 leaves the OK result set above.
    if (!rs || rs->isEmpty())
        return result;
    QString codes;
    for (int r = 0; r < rs->RecordCount(); ++r)
        codes += rs->text(r, QStringLiteral("goodsCode")) + QLatin1Char(',');
    result.isResult = false;
    result.int_Count = rs->RecordCount();
    // Every value in codes is followed by a comma, the last one included.
    result.str_MsgBox = QStringLiteral("有以下条码重复:\r\n") + codes + QStringLiteral("\r\n请重新设置!");
    return result;
}
