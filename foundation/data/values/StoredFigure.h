#pragma once

#include "Decimal.h"

#include <QString>
#include <QVariant>
#include <optional>

// A figure as its row stored it, kept beside the number a record holds, so
// that a save writes back what nobody changed exactly as it was read: a REAL
// of any value (an infinity too), a whole number, Null, or a text another
// tool wrote into the number column ('12.5kg'), each of its kind.
class StoredFigure
{
  public:
    // No stored figure: a save writes the record's number.
    StoredFigure() = default;
    // The value a row holds (a Null of the row too); an invalid value is none.
    explicit StoredFigure(QVariant stored) : m_stored(std::move(stored)) {}

    bool isRead() const { return m_stored.isValid(); }
    const QVariant& value() const { return m_stored; }

    // The number a record holds of it: the exact reading (exact()) of every
    // window, SQL function and sort ('1e-400' is 10^-400, 9007199254740993
    // itself); Null, a blank or unreadable figure and an infinity hold 0.
    Decimal number() const;
    // The exact number it holds, as every stored figure is read (ReadStored):
    // none for Null, a blank or unreadable figure and an infinity. What a
    // window formats, once.
    std::optional<Decimal> exact() const;
    // Whether it is a REAL that is no finite number (an infinity or NaN
    // another tool wrote): a line of it has no amount, and no save takes it.
    bool notFinite() const;
    // As a window shows it: a REAL whole ("0.0000001", "inf", "-inf"), a
    // whole number in its digits, Null as nothing, a text as it is.
    QString text() const;
    // What a save binds for a record's number: the stored value while the
    // number is still the one it holds, else the number (FigureValue).
    QVariant bind(const Decimal& number) const;

  private:
    QVariant m_stored;
};

// What a write binds for a figure: a REAL of the value where a double carries
// it exactly (every number a box keeps), else its plain text, exact.
QVariant FigureValue(const Decimal& number);
