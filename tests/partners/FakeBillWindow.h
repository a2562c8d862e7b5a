#pragma once

#include "BillDirection.h"
#include "BillWindow.h"

#include <QList>
#include <QStringList>
#include <QWidget>

// Stands in for a bill window: records which partner each new bill was started for.
class FakeBillWindow : public QWidget, public BillWindow
{
  public:
    explicit FakeBillWindow(BillDirection direction) : m_direction(direction) {}
    void NewBillFor(qint64 partnerId, const QString& name) override
    {
        // The partners here have small ids.
        (m_direction == BillDirection::In ? imports : exports).append(int(partnerId));
        names.append(name);
    }
    void LoadBill(qint64) override {}
    static inline QList<int> imports;
    static inline QList<int> exports;
    static inline QStringList names;

  private:
    BillDirection m_direction;
};
