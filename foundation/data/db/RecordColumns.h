#pragma once

#include "Decimal.h"
#include "KeyValue.h"
#include "RecordSet.h"
#include "StoredFigure.h"

#include <QLatin1Char>
#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <type_traits>
#include <variant>

// Where a column of a master-data record takes part.
enum ColumnUse : unsigned {
    Listed = 1,   // in the select list of the record's view
    Inserted = 2, // stored by the insert
    Updated = 4,  // rewritten by the update
    Stamp = 8,    // the change stamp: read and bound, selected and raised by the statements themselves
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
inline void ReadColumn(const RecordSet& rs, const QString& name, Decimal& to)
{
    to = ReadDecimal(rs.value(0, name));
}

// One column, named as in the table and the view, with the record's member
// that holds it and where it takes part (a use of the data class's own).
// A figure (a Decimal) may name the member that keeps it as stored: the
// row's value is read into it, the figure is its exact reading, and a write
// binds it while the figure is unchanged.
template <class Record> struct RecordColumn {
    using Member =
        std::variant<int Record::*, qint64 Record::*, double Record::*, QString Record::*, Decimal Record::*>;

    const char* name;
    Member member;
    unsigned use;
    StoredFigure Record::*stored = nullptr;

    // Calls bind with the value a write binds for the column of r: a figure
    // kept as stored its stored form while unchanged (as a QVariant), a
    // Decimal its text, any other member itself.
    template <class Bind> void withValue(const Record& r, Bind&& bind) const
    {
        const auto* figure = std::get_if<Decimal Record::*>(&member);
        if (figure && stored) {
            bind((r.*stored).bind(r.*(*figure)));
            return;
        }
        std::visit(
            [&](auto m) {
                if constexpr (std::is_same_v<std::remove_cvref_t<decltype(r.*m)>, Decimal>)
                    bind((r.*m).toString());
                else
                    bind(r.*m);
            },
            member);
    }
    QVariant value(const Record& r) const
    {
        QVariant out;
        withValue(r, [&out](const auto& v) { out = QVariant(v); });
        return out;
    }
    // Reads the column of the first row, under the name given, into r.
    void read(const RecordSet& rs, const QString& column, Record& r) const
    {
        const auto* figure = std::get_if<Decimal Record::*>(&member);
        if (figure && stored) {
            r.*stored = StoredFigure(rs.value(0, column));
            r.*(*figure) = (r.*stored).number();
        } else {
            std::visit([&](auto m) { ReadColumn(rs, column, r.*m); }, member);
        }
    }
};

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
        for (const RecordColumn<Record>& c : m_columns)
            if (c.use & (Inserted | Updated | Stamp))
                out.Add(QLatin1Char('@') + QString::fromUtf8(c.name), c.value(r));
        return out;
    }
    // The record of the first row: every listed column and the stamp (a
    // column the row lacks reads as empty).
    Record read(const RecordSet& rs) const
    {
        Record r;
        for (const RecordColumn<Record>& c : m_columns)
            if (c.use & (Listed | Stamp))
                c.read(rs, QString::fromUtf8(c.name), r);
        return r;
    }

  private:
    QList<RecordColumn<Record>> m_columns;
};
