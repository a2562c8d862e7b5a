#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QString>
#include <QTest>

#include "MsgBox.h"

// Pictures of the whole screen the tests run on (an X display under xvfb-run
// at the size to be seen), for a person to look at. WMS_SCREENSHOT_DIR names
// the folder; without it a test takes none.
class ScreenShots
{
  public:
    ScreenShots() : m_dir(qEnvironmentVariable("WMS_SCREENSHOT_DIR")) {}

    bool wanted() const { return !m_dir.isEmpty(); }

    // Saves the screen, once what is pending is drawn, as
    // <name>-<width>x<height>.png in the folder.
    bool take(const char* name) const
    {
        QApplication::processEvents();
        QTest::qWait(200);
        QScreen* screen = QGuiApplication::primaryScreen();
        const QString size = QStringLiteral("%1x%2").arg(screen->size().width()).arg(screen->size().height());
        return screen->grabWindow(0).save(m_dir + QLatin1Char('/') + QLatin1String(name) + QLatin1Char('-') +
                                          size + QStringLiteral(".png"));
    }

    // Saves the screen with a message the program showed (a test records it
    // instead of showing it) in a message box over its window, as the clerk
    // sees it, as take(name) does.
    bool takeWithMessage(const char* name, const ShownMessage& message) const
    {
        const QMessageBox::Icon icon = message.icon == MsgIcon::Information   ? QMessageBox::Information
                                       : message.icon == MsgIcon::Exclamation ? QMessageBox::Warning
                                       : message.icon == MsgIcon::Critical    ? QMessageBox::Critical
                                       : message.icon == MsgIcon::Question    ? QMessageBox::Question
                                                                              : QMessageBox::NoIcon;
        QMessageBox box(icon, message.title, message.text, QMessageBox::Ok, message.parent);
        box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
        box.show();
        const bool taken = take(name);
        box.close();
        return taken;
    }

  private:
    QString m_dir;
};
