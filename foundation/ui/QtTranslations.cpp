/*
 * Sets the default locale to Chinese (China) and installs Qt's own qtbase translations for that
 * locale, returning whether they are installed.
 */
#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool InstallQtTranslations()
{
    static bool installed = false;
    // After one successful install, later calls return true without loading again. After a failed
    // load, a later call tries again.
    if (installed)
        return true;
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    // The default locale is set even when the translation file cannot be loaded.
    QLocale::setDefault(chinese);
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    installed = QCoreApplication::installTranslator(translator);
    return installed;
}
