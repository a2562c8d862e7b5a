/*
 * Runs the whole suite in one QApplication, offscreen unless QT_QPA_PLATFORM says otherwise, with
 * the write door open before the first test.
 */
#include "ButtonKeys.h"
#include "MessageBoxes.h"
#include "QtTranslations.h"
#include "TestEnv.h"
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallQtTranslations();
    InstallMessageBoxes();
    InstallButtonKeys();
    ::testing::InitGoogleTest(&argc, argv);
    OpenFixtureWrites();
    return RUN_ALL_TESTS();
}
