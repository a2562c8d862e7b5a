#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <functional>

class FlexGrid;
class QKeyEvent;
class QLineEdit;
class QWidget;

// Where a bill window's focus goes. A scan must land in the goods code box
// whatever the clerk did before: the focus goes home (the code box) when the
// window is shown or comes back (by its title, the frame's menu or another
// window closing), after a click on a part that takes no keys, a toolbar
// command and a dialog of the window's own. Keys that reach a control where
// no key of a scan belongs go on to the code box; the keys that reach the
// window's own focus control go to the window's key map.
//
// It watches the whole application's events (a key or a press may arrive at
// the window's holder, or with no active window after a dialog) and knows of
// the window only what Parts gives.
class BillFocus : public QObject
{
    Q_OBJECT
  public:
    struct Parts {
        QWidget* window = nullptr; // the bill window
        FlexGrid* grid = nullptr;
        QLineEdit* codeBox = nullptr;
        // The window's key map; true when the key is used up there.
        std::function<bool(int key, Qt::KeyboardModifiers mods)> keyMap;
        // The code box got the focus other than by a click.
        std::function<void()> codeBoxBack;
    };
    explicit BillFocus(Parts parts);
    ~BillFocus() override;

    // The control of the window that the keys reach: the window's own focus
    // control, whether or not the system calls the window active.
    QWidget* control() const;
    // Puts the focus into control and activates the window, as after a dialog.
    void back(QWidget* control);
    // Where a scan goes: an open cell editor is committed and the focus goes
    // to the goods code box.
    void home();
    // home once the events under way are done, unless the clerk clicks into
    // a control meanwhile.
    void homeLater();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // A press on the window or its holder: counted once, and home when it
    // fell on a part that takes no keys.
    void pressed(QWidget* w, const QEvent* event);
    // The key judged where it arrives: true when it is used up.
    bool keyPressed(QObject* watched, QWidget* w, QKeyEvent* event);
    // Watches the sub-window that holds the window, so its coming back
    // brings the focus home.
    void watchHolder();
    // The key hint lines show while the window is the frame's active one.
    void showKeyHints(bool shown);
    // Whether a mouse press on w at pos (w's own coordinates), inside the
    // window or on its holder, falls on a part that takes no keys: inside the
    // grid everything but a cell and its open editor (the area below the
    // rows and right of the columns, the grey row numbers, the header, the
    // scroll bars and their corner).
    bool isBlankPart(QWidget* w, QPointF pos) const;
    // A key that reached a control where no key of a scan belongs (the
    // window itself, its holder, a push button) goes on to the code box.
    bool redirectScanKey(QWidget* w, QKeyEvent* event);

    Parts m_parts;
    bool m_homePending = false;
    // The mouse presses on the window (and its holder) so far, at the last
    // homeLater, and whether the last one fell on a part that takes no keys.
    int m_presses = 0;
    int m_pressesAsked = 0;
    bool m_lastPressBlank = true;
    quint64 m_lastPressTime = 0;
    QPointer<QWidget> m_holder;
};
