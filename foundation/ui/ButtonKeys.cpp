/*
 * Turns Enter or Return on a focused, enabled push button into a click, in every window:
 * InstallButtonKeys puts one EnterPressesButton filter on the application, at most once, and the
 * filter asks PressesFocusedButton before taking the key, which the button then never gets itself.
 */
#include "ButtonKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace
{

class EnterPressesButton : public QObject
{
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!PressesFocusedButton(watched, event))
            return false;
        // A held key is still taken but clicks only on its first press, so holding Enter presses
        // the button once.
        if (!static_cast<QKeyEvent*>(event)->isAutoRepeat())
            static_cast<QPushButton*>(watched)->click();
        return true;
    }
};

} // namespace

bool PressesFocusedButton(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* e = static_cast<QKeyEvent*>(event);
    if ((e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) || (e->modifiers() & ~Qt::KeypadModifier))
        return false;
    auto* button = qobject_cast<QPushButton*>(watched);
    return button && button->hasFocus() && button->isEnabled();
}

void InstallButtonKeys()
{
    static EnterPressesButton* filter = nullptr;
    if (filter)
        return;
    filter = new EnterPressesButton(qApp);
    qApp->installEventFilter(filter);
}
