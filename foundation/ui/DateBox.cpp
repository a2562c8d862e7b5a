#include "DateBox.h"

namespace
{

// The date edits would step through their parts on Tab first.
class DateBox : public QDateEdit
{
  public:
    using QDateEdit::QDateEdit;

  protected:
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};

class DateTimeBox : public QDateTimeEdit
{
  public:
    using QDateTimeEdit::QDateTimeEdit;

  protected:
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};

} // namespace

QDateEdit* MakeDateBox(QWidget* parent, const QString& name)
{
    auto* box = new DateBox(parent);
    box->setObjectName(name);
    box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    box->setCalendarPopup(true);
    return box;
}

QDateTimeEdit* MakeDateTimeBox(QWidget* parent, const QString& name, const QString& format)
{
    auto* box = new DateTimeBox(parent);
    box->setObjectName(name);
    box->setDisplayFormat(format);
    box->setCalendarPopup(true);
    return box;
}
