/*
 * Checks and holds statement values. NumberList checks its text as a comma list of whole numbers.
 * ParamMap keeps one entry per placeholder name and refuses a merge that would give a name two
 * values. KeyValue keeps its keys unique by refusing a repeated key. Every lookup walks the list
 * in insertion order, so each one scans all the entries.
 */
#include "KeyValue.h"

#include "DbError.h"

#include <QRegularExpression>

bool NumberList::isValid() const
{
    // Allows spaces around each number and comma and a leading minus: " 12, -3 ,0" matches, while
    // an empty text or "12," does not.
    static const QRegularExpression numberList(QStringLiteral(R"(^\s*-?\d+(\s*,\s*-?\d+)*\s*$)"));
    return numberList.match(m_text).hasMatch();
}

QVariant NList(const QString& list)
{
    return QVariant::fromValue(NumberList(list));
}

ParamMap::ParamMap(std::initializer_list<std::pair<QString, QVariant>> items)
{
    for (const auto& item : items)
        Add(item.first, item.second);
}

ParamMap& ParamMap::Add(const QString& name, const QVariant& value)
{
    for (auto& item : m_items) {
        if (item.first == name) {
            item.second = value;
            return *this;
        }
    }
    m_items.append({name, value});
    return *this;
}

namespace
{
bool sameValue(const QVariant& a, const QVariant& b)
{
    const int list = qMetaTypeId<NumberList>();
    // A NumberList on either side is compared by its text, and only ever equals another
    // NumberList.
    if (a.typeId() == list || b.typeId() == list)
        return a.typeId() == b.typeId() && a.value<NumberList>() == b.value<NumberList>();
    return a.typeId() == b.typeId() && a == b;
}
} // namespace

ParamMap& ParamMap::Merge(const ParamMap& other)
{
    for (const auto& [name, value] : other.m_items) {
        if (contains(name) && !sameValue(this->value(name), value))
            throw DbError(QStringLiteral("参数 %1 有两个不同的值").arg(name));
        Add(name, value);
    }
    return *this;
}

bool ParamMap::contains(const QString& name) const
{
    for (const auto& item : m_items) {
        if (item.first == name)
            return true;
    }
    return false;
}

QVariant ParamMap::value(const QString& name) const
{
    for (const auto& item : m_items) {
        if (item.first == name)
            return item.second;
    }
    return {};
}

void KeyValue::AddItem(const QString& strKey, const QVariant& objValue)
{
    if (Exists(strKey))
        throw DbError(QStringLiteral("关键字重复: ") + strKey);
    m_items.append({strKey, objValue});
}

bool KeyValue::Exists(const QString& key) const
{
    for (const auto& item : m_items) {
        if (item.first == key)
            return true;
    }
    return false;
}
