/*
 * Turns stored values into the text that the print data and the Excel export share, and reads the
 * exact number a value holds. Doubles and floats go through DecimalText; integer types and texts
 * take their own routes.
 */
#include "OutputText.h"

#include "Numbers.h"

#include <QMetaType>
#include <cmath>

// Takes WholeNumber's text and, when asked, drops only the zero before the point. "0.5" gives ".5"
// and "-0.5" gives "-.5", while "0", "10.5" and non-finite values stay as they are.
QString DecimalText(double value, bool leadingZero)
{
    QString text = WholeNumber(value);
    if (!leadingZero && std::isfinite(value)) {
        const qsizetype zero = text.startsWith(QLatin1Char('-')) ? 1 : 0;
        if (text.mid(zero, 2) == QLatin1String("0."))
            text.remove(zero, 1);
    }
    return text;
}

std::optional<Decimal> NumberOf(const QVariant& value)
{
    if (!IsNumberValue(value))
        return Decimal::FromText(QStringView(value.toString()));
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return Decimal::FromDouble(value.toDouble());
    return ReadDecimal(value);
}

bool IsNumberValue(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// An invalid or Null value gives the empty text, so Null and an empty string print the same.
QString ValueText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    const int type = value.metaType().id();
    if (type == QMetaType::Double || type == QMetaType::Float)
        return DecimalText(value.toDouble());
    return value.toString();
}
