/*
 * Reads a stored figure through ReadStored and chooses what a save binds. While the record's
 * number still equals that reading, the stored value goes back as read; otherwise FigureValue
 * binds a double when it reads back as the same Decimal, and plain text when it does not.
 */
#include "StoredFigure.h"

#include "Numbers.h"

#include <cmath>

Decimal StoredFigure::number() const
{
    return exact().value_or(Decimal());
}

std::optional<Decimal> StoredFigure::exact() const
{
    const StoredReading reading = ReadStored(m_stored);
    if (reading.kind != StoredReading::Number)
        return std::nullopt;
    return reading.value;
}

bool StoredFigure::notFinite() const
{
    return m_stored.typeId() == QMetaType::Double && !std::isfinite(m_stored.toDouble());
}

QString StoredFigure::text() const
{
    if (m_stored.isNull())
        return {};
    if (m_stored.typeId() == QMetaType::Double)
        return WholeNumber(m_stored.toDouble());
    return m_stored.toString();
}

QVariant StoredFigure::bind(const Decimal& number) const
{
    if (!isRead() || number != this->number())
        return FigureValue(number);
    // A Null is bound as one: a null text would be written as the empty text.
    return m_stored.isNull() ? QVariant() : m_stored;
}

QVariant FigureValue(const Decimal& number)
{
    const double nearest = number.toDouble();
    const std::optional<Decimal> back = Decimal::FromDouble(nearest);
    // Adding 0.0 turns a -0 into 0 before it is bound.
    if (back && *back == number)
        return nearest + 0.0; // never -0
    return number.toString();
}
