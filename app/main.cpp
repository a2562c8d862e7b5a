#include "ButtonKeys.h"
#include "DbError.h"
#include "Guarded.h"
#include "MessageBoxes.h"
#include "MsgBox.h"
#include "QtTranslations.h"
#include "RegisterWindows.h"
#include "ToolbarIcons.h"
#include "frm_Main.h"
#include "mod_public.h"
#include "sqlHelper.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    InstallQtTranslations();
    InstallMessageBoxes();
    InstallButtonKeys();
    InstallBusySigns();
    app.setWindowIcon(ToolbarIcon(QStringLiteral("house")));

    RegisterWindows();
    frm_Main frame;
    // Only a running copy refuses the start, and it does before any wait for
    // the database: a wait for another workstation shows its own window.
    if (!frame.ClaimProgram())
        return 0;

    // A missing database ends the program here, before the frame shows.
    SetEndProgramOnMissingDb(true);
    try {
        init_SysVar();
    } catch (const DbError& e) {
        MsgBox::SystemError(e.message(), nullptr, e.details());
        return 1;
    } catch (const std::exception& e) {
        MsgBox::SystemError(ExceptionSentence(e));
        return 1;
    }
    SetEndProgramOnMissingDb(false);

    if (!frame.Start())
        return 0;
    return app.exec();
}
