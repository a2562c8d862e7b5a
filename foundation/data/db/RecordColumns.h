#pragma once

#include "KeyValue.h"
#include "RecordSet.h"
#include "StoredFigure.h"

#include <QLatin1Char>
#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <variant>

// Where a column of a master-data record takes part.
enum ColumnUse : unsigned {
    Listed = 1,   // in the select list of the record's view
    Inserted = 2, // stored by the insert
    Updated = 4,  // rewritten by the update
    Stamp = 8,    // the change stamp: read and bound, selected and raised by the statements themselves
};

// One column, named as in the table and the view, with the record's member that holds it.
// A figure may name the member that keeps it as stored: the row's value is read
// into it, and the statements write it back while the figure is unchanged.
template <class Record> struct RecordColumn {
    const char* name;
    std::variant<int Record::*, qint64 Record::*, double Record::*, QString Record::*> member;
    unsigned use;
    StoredFigure Record::*stored = nullptr;
};

// A row's value into a record's member, Null-tolerantly (RecordSet's reads).
inline void ReadColumn(const RecordSet& rs, const QString& name, int& to)
{
    to = rs.integer(0, name);
}
inline void ReadColumn(const RecordSet& rs, const QString& name, qint64& to)
{
    to = rs.id(0, name);
}
inline void ReadColumn(const RecordSet& rs, const QString& name, double& to)
{
    to = rs.number(0, name);
}
inline void ReadColumn(const RecordSet& rs, const QString& name, QString& to)
{
    to = rs.text(0, name);
}

// The columns of one record, described once: the data class builds its select
// list, its insert, its update's assignments, its parameters and its reading
// of a row from them.
template <class Record> class RecordColumns
{
  public:
    RecordColumns(std::initializer_list<RecordColumn<Record>> columns) : m_columns(columns) {}

    // The names of the columns that take part in use, joined by commas.
    QString names(unsigned use) const
    {
        QStringList out;
        for (const RecordColumn<Record>& c : m_columns)
            if (c.use & use)
                out << QString::fromUtf8(c.name);
        return out.join(QLatin1Char(','));
    }
    // "insert into table (a,b) values (@a,@b)" of the inserted columns.
    QString insertSql(const QString& table) const
    {
        const QString columns = names(Inserted);
        QString placeholders = columns;
        placeholders.replace(QLatin1Char(','), QStringLiteral(",@"));
        return QStringLiteral("insert into ") + table + QStringLiteral(" (") + columns +
               QStringLiteral(") values (@") + placeholders + QStringLiteral(")");
    }
    // "a=@a,b=@b" of the updated columns.
    QString assignments() const
    {
        QStringList out;
        for (const RecordColumn<Record>& c : m_columns)
            if (c.use & Updated)
                out << QString::fromUtf8(c.name) + QStringLiteral("=@") + QString::fromUtf8(c.name);
        return out.join(QLatin1Char(','));
    }
    // The record's values under "@" + name: every column a statement writes or compares.
    ParamMap params(const Record& r) const
    {
        ParamMap out;
        for (const RecordColumn<Record>& c : m_columns) {
            if (!(c.use & (Inserted | Updated | Stamp)))
                continue;
            const QString name = QLatin1Char('@') + QString::fromUtf8(c.name);
            const auto* figure = std::get_if<double Record::*>(&c.member);
            if (figure && c.stored)
                out.Add(name, (r.*c.stored).bind(r.*(*figure)));
            else
                std::visit([&](auto m) { out.Add(name, r.*m); }, c.member);
        }
        return out;
    }
    // The record of the first row: every listed column and the stamp (a
    // column the row lacks reads as empty).
    Record read(const RecordSet& rs) const
    {
        Record r;
        for (const RecordColumn<Record>& c : m_columns) {
            if (!(c.use & (Listed | Stamp)))
                continue;
            const QString name = QString::fromUtf8(c.name);
            const auto* figure = std::get_if<double Record::*>(&c.member);
            if (figure && c.stored) {
                r.*c.stored = StoredFigure(rs.value(0, name));
                r.*(*figure) = (r.*c.stored).number();
            } else {
                std::visit([&](auto m) { ReadColumn(rs, name, r.*m); }, c.member);
            }
        }
        return r;
    }

  private:
    QList<RecordColumn<Record>> m_columns;
};
