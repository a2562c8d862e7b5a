#pragma once

#include <QApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QString>
#include <QTest>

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

  private:
    QString m_dir;
};
