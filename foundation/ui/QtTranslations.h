#pragma once

// Makes every text Qt writes for the clerk Chinese: the default locale is
// zh_CN (the drop-down calendar's month and day names, the date boxes) and
// Qt's own translations are loaded from its translations folder (the
// buttons and captions of standard dialogs, the edit boxes' right-click
// menus, the print dialog). Without the translations file the texts Qt
// translates stay English and the program runs as before; the answer says
// whether it was loaded. Every program with windows calls it once at
// start, after the application object exists and before its first window.
bool InstallQtTranslations();
