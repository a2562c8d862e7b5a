/*
 * Holds the month calendar's arithmetic and its reads of tb_events, apart from any window.
 * MonthLayout places day numbers in a six-by-seven grid using uGetDays and IsLeapYearB, and
 * CheckedYearText clamps a typed year to the calendar's range. MonthDayMarks counts a month's
 * events per day and, for each marked day, calls GetJoinFlgType to collect its labels joined by
 * "^". That joined text is what MarkLayout splits into coloured box positions. GetStrSql builds
 * the filtered list query and its bound values for dal_events::ListPage.
 */
#include "CalendarMonth.h"

#include "Numbers.h"
#include "sqlHelper.h"

#include <algorithm>

bool IsLeapYearB(int uyear)
{
    // Relies on QDate rejecting 29 February in common years, so 1900 gives false and 2000 gives
    // true.
    return QDate(uyear, 2, 29).isValid();
}

int uGetDays(const QString& uDateStr)
{
    // The zero-padded form is tried first and the unpadded form second; only the year and month of
    // the parsed date are used.
    QDate d = QDate::fromString(uDateStr.trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        d = QDate::fromString(uDateStr.trimmed(), QStringLiteral("yyyy-M-d"));
    if (!d.isValid())
        return 0;
    switch (d.month()) {
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    case 2:
        return IsLeapYearB(d.year()) ? 29 : 28;
    default:
        return 31;
    }
}

MonthCells MonthLayout(int year, int month)
{
    MonthCells cells(6, QStringList(7, QString()));
    const QDate first(year, month, 1);
    // An invalid month such as 13 returns the six empty rows unchanged.
    if (!first.isValid())
        return cells;
    const int days = uGetDays(first.toString(QStringLiteral("yyyy-MM-dd")));
    // With Sunday in column 0, a 31-day month that starts on a Saturday begins at column 6, and
    // its day 31 lands in row 5, column 1, inside the six rows.
    int col = first.dayOfWeek() % 7; // Qt: Monday 1 .. Sunday 7
    int row = 0;
    for (int day = 1; day <= days; ++day) {
        cells[row][col] = QString::number(day);
        if (++col == 7) {
            col = 0;
            ++row;
        }
    }
    return cells;
}

QString CheckedYearText(const QString& text)
{
    const double lead = ReadNumber(text);
    // The clamp runs on the double and int() then drops any fraction, so 2012.7 gives "2012".
    const int year = int(std::clamp(lead, double(CalendarMinYear), double(CalendarMaxYear)));
    return QString::number(year);
}

QList<DayMark> MonthDayMarks(const QString& monthKey)
{
    ParamMap p;
    p.Add(QStringLiteral("@month"), monthKey);
    // createTime is compared as text, so its first 7 characters must read "yyyy-MM" and its first
    // 10 "yyyy-MM-dd" for rows to be grouped here.
    const RecordSetPtr rs =
        ExecuteSql(QStringLiteral("SELECT substr(a.createTime,1,10) as iDate,count(*) as iCount "
                                  " from tb_events a where substr(a.createTime,1,7)=@month "
                                  " group by substr(a.createTime,1,10) order by iDate"),
                   p);
    QList<DayMark> marks;
    if (!rs)
        return marks;
    for (int r = 0; r < rs->RecordCount(); ++r) {
        const QString date = rs->text(r, QStringLiteral("iDate"));
        const QDate d = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
        // Groups whose day text does not parse are skipped rather than added with day 0.
        if (!d.isValid())
            continue;
        // Each marked day runs one more query through GetJoinFlgType, so a month with 20 marked
        // days runs 21 queries.
        marks << DayMark{d.day(), rs->integer(r, QStringLiteral("iCount")), GetJoinFlgType(date)};
    }
    return marks;
}

QString GetJoinFlgType(const QString& strDate)
{
    ParamMap p;
    p.Add(QStringLiteral("@day"), strDate);
    const RecordSetPtr rs =
        ExecuteSql(QStringLiteral("select flgType  from tb_events  where substr(createTime,1,10)=@day "
                                  " order by createTime asc, id asc"),
                   p);
    QStringList labels;
    if (rs)
        for (int r = 0; r < rs->RecordCount(); ++r)
            labels << rs->text(r, QStringLiteral("flgType"));
    // No rows, or a null record set, give an empty string, which MarkLayout turns into no boxes.
    return labels.join(QLatin1Char('^'));
}

QList<MarkBox> MarkLayout(const QString& joinFlgType)
{
    QList<MarkBox> boxes;
    if (joinFlgType.isEmpty())
        return boxes;
    const QStringList labels = joinFlgType.split(QLatin1Char('^'));
    const int n = int(labels.size());
    int color = 0;
    for (int i = 1; i <= n; ++i) {
        // Places fill columns of seven downward: label 9 gives column 1, row 1 and a box from
        // (160,135) to (240,205).
        const int c = (i - 1) / 7;
        const int r = (i - 1) % 7;
        const int x1 = 40 + 120 * c;
        const int y1 = 35 + 100 * r;
        // With more than 56 labels, place 56 (column 7, row 6, at x 880 and y 635) gets four
        // columns of three small boxes, 12 in all, and the loop stops; with exactly 56 labels,
        // place 56 is drawn as a normal box.
        if (i == 56 && n > 56) {
            constexpr int more = 0x40C0;
            for (int k = 0; k < 4; ++k) {
                const int x = x1 + 30 * k;
                boxes.append({QRect(QPoint(x, y1 + 9), QPoint(x + 10, y1 + 17)), more});
                boxes.append({QRect(QPoint(x, y1 + 35), QPoint(x + 10, y1 + 40)), more});
                boxes.append({QRect(QPoint(x, y1 + 70), QPoint(x + 10, y1 + 78)), more});
            }
            break;
        }
        const QString label = labels.at(i - 1).trimmed();
        // A label matching none of the three texts keeps the colour of the label before it, or 0
        // when it is the first one.
        if (label == QStringLiteral("一般"))
            color = 0x8000;
        else if (label == QStringLiteral("重要"))
            color = 0xC00000;
        else if (label == QStringLiteral("非常重要"))
            color = 0xC0;
        boxes.append({QRect(QPoint(x1, y1), QPoint(x1 + 80, y1 + 70)), color});
    }
    return boxes;
}

EventListQuery GetStrSql(bool byDate, const QDate& date, const QString& keyword)
{
    EventListQuery q;
    q.sql = QStringLiteral(
        "SELECT id,eventContent,createTime,createUserId,flgType,isStart  FROM tb_events where 1=1 ");
    if (byDate) {
        q.sql += QStringLiteral(" and substr(createTime,1,10)=@day");
        q.params.Add(QStringLiteral("@day"), date.toString(QStringLiteral("yyyy-MM-dd")));
    }
    if (!keyword.trimmed().isEmpty()) {
        // The keyword is matched as typed: % and _ in it are ordinary characters.
        QString escaped = keyword;
        // The backslash is doubled before % and _ are escaped, so the escapes added next are not
        // doubled; "50%_off" becomes "%50\%\_off%".
        escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('%'), QStringLiteral("\\%"))
            .replace(QLatin1Char('_'), QStringLiteral("\\_"));
        q.sql += QStringLiteral(" and eventContent like @keyword escape '\\'");
        q.params.Add(QStringLiteral("@keyword"), QLatin1Char('%') + escaped + QLatin1Char('%'));
    }
    return q;
}
