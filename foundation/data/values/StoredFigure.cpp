#include "StoredFigure.h"

#include "Numbers.h"

namespace
{

bool isWhole(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

} // namespace

double StoredFigure::number() const
{
    if (m_stored.isNull())
        return 0.0;
    if (m_stored.typeId() == QMetaType::Double || isWhole(m_stored))
        return m_stored.toDouble();
    return ReadNumber(m_stored.toString());
}

std::optional<Decimal> StoredFigure::exact() const
{
    const StoredReading reading = ReadStored(m_stored);
    if (reading.kind != StoredReading::Number)
        return std::nullopt;
    return reading.value;
}

QString StoredFigure::text() const
{
    if (m_stored.isNull())
        return {};
    if (m_stored.typeId() == QMetaType::Double)
        return WholeNumber(m_stored.toDouble());
    return m_stored.toString();
}

QVariant StoredFigure::bind(double number) const
{
    if (!isRead() || number != this->number())
        return number;
    // A Null is bound as one: a null text would be written as the empty text.
    return m_stored.isNull() ? QVariant() : m_stored;
}
