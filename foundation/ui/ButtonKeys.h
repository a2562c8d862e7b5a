#pragma once

class QEvent;
class QObject;

// Enter or Return on a focused push button presses it, in every window, as
// users of the program's platform expect (Qt leaves Enter to a button only
// inside dialogs). Boxes where Enter moves on, and a dialog's default button
// pressed from a box, keep their own handling. Every program with windows
// calls it once at start.
void InstallButtonKeys();

// Whether event is that key on watched: Enter or Return, without other
// modifiers, on a focused and enabled push button. A window's own key map
// that sees the keys of the whole program (an application event filter
// installed later runs before the one of InstallButtonKeys) leaves such a
// key alone, so the button is pressed there too.
bool PressesFocusedButton(QObject* watched, QEvent* event);
