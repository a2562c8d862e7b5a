#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <utility>

// A program-made list of whole numbers, such as a right list "12,15,0", for
// an in-list: the one value written into a statement's text rather than
// bound, and only after the runner has checked that it holds whole numbers
// and commas alone. Every other value is bound. NList makes one.
class NumberList
{
  public:
    NumberList() = default;
    const QString& text() const { return m_text; }
    bool isValid() const;
    bool operator==(const NumberList& other) const { return m_text == other.m_text; }

  private:
    explicit NumberList(QString text) : m_text(std::move(text)) {}
    friend QVariant NList(const QString& list);
    QString m_text;
};
Q_DECLARE_METATYPE(NumberList)

#ifdef WMS_WINDOW_LAYER
// A window hands a list through NList only. Poisoned here rather than in
// cmake/WindowLayer.h: the class above names it.
#pragma GCC poison NumberList
#endif

// A comma list of whole numbers ("12,15,0") for an in-list.
QVariant NList(const QString& list);

// Parameters of one statement: placeholder names ("@id", "@user") with their
// values, in insertion order. Names compare case-sensitively.
class ParamMap
{
  public:
    ParamMap() = default;
    ParamMap(std::initializer_list<std::pair<QString, QVariant>> items);

    // Adds or replaces a parameter.
    ParamMap& Add(const QString& name, const QVariant& value);
    // Adds every parameter of other (a condition's values to a statement's
    // own). A name already present with another value is refused with a
    // DbError: one placeholder cannot stand for two values.
    ParamMap& Merge(const ParamMap& other);
    bool contains(const QString& name) const;
    QVariant value(const QString& name) const;
    const QList<std::pair<QString, QVariant>>& items() const { return m_items; }
    bool isEmpty() const { return m_items.isEmpty(); }

  private:
    QList<std::pair<QString, QVariant>> m_items;
};
Q_DECLARE_METATYPE(ParamMap)

// An ordered map from a text key to a value. Statement batches are keyed by
// the SQL text, or by a unique prefix, "|" and the SQL text; their values are
// ParamMaps (or nothing). Print data uses it for XML node replacements.
class KeyValue
{
  public:
    // Refuses (throws DbError) a key that is already present; the map is unchanged.
    void AddItem(const QString& strKey, const QVariant& objValue = {});
    void Clear() { m_items.clear(); }
    const QList<std::pair<QString, QVariant>>& Items() const { return m_items; }
    int Count() const { return int(m_items.size()); }
    bool Exists(const QString& key) const;

  private:
    QList<std::pair<QString, QVariant>> m_items;
};
