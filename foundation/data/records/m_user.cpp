/*
 * Builds a user record from one row of a record set, reading each column by its name.
 */
#include "m_user.h"

#include "RecordSet.h"

m_user ReadUserRow(const RecordSet& rs, int row)
{
    m_user u;
    u.id = rs.id(row, QStringLiteral("id"));
    u.user = rs.text(row, QStringLiteral("user"));
    u.pw = rs.text(row, QStringLiteral("pw"));
    u.usex = rs.text(row, QStringLiteral("usex"));
    // Any nonzero stored isStart counts as enabled.
    u.isStart = rs.integer(row, QStringLiteral("isStart")) != 0;
    u.dictionaryId = rs.id(row, QStringLiteral("dictionaryId"));
    u.department = rs.text(row, QStringLiteral("department"));
    // rowVersion is read only when the result has that column; a query without it leaves the stamp
    // at 0.
    if (rs.fieldIndex(QStringLiteral("rowVersion")) >= 0)
        u.rowVersion = rs.integer(row, QStringLiteral("rowVersion"));
    return u;
}
