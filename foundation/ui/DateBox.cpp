#include "DateBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalBlocker>

namespace
{

bool isSeparator(QChar c)
{
    return c == QLatin1Char('-') || c == QLatin1Char('/') || c == QLatin1Char('.');
}

// A key pressed alone to change the next one (Shift for ":", Ctrl, Alt...):
// it types nothing and ends nothing.
bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_Mode_switch:
        return true;
    default:
        return false;
    }
}

// The drop-down calendar of a date box: Esc closes it with the box's date
// as it was when it opened, whatever day the arrow keys moved to (each move
// shows at once in the box); Return or a click picks the day.
class CalendarEscape : public QObject
{
  public:
    // Watches popup, open now with the box's date as it was before.
    CalendarEscape(QDateTimeEdit* box, QWidget* popup, const QDateTime& opened)
        : QObject(box), m_box(box), m_opened(opened)
    {
        popup->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            m_opened = m_box->dateTime();
        } else if (event->type() == QEvent::KeyPress &&
                   static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel)) {
            m_box->setDateTime(m_opened);
            static_cast<QWidget*>(watched)->close();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QDateTimeEdit* m_box;
    QDateTime m_opened;
};

int sectionOf(QDateTimeEdit::Section section, const QString& digits, bool& ok)
{
    // A year takes four digits, every other part one or two.
    const int most = section == QDateTimeEdit::YearSection ? 4 : 2;
    ok = digits.size() >= (section == QDateTimeEdit::YearSection ? 4 : 1) && digits.size() <= most;
    return ok ? digits.toInt() : 0;
}

// The part typed alone, into the part the typing began in.
std::optional<QDateTime> typedPart(const QString& text, const QDateTime& was, QDateTimeEdit::Section section)
{
    static const QRegularExpression digitsOnly(QStringLiteral("^\\d+$"));
    if (!digitsOnly.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int n = sectionOf(section, text, ok);
    if (!ok)
        return std::nullopt;
    QDate d = was.date();
    QTime t = was.time();
    switch (section) {
    case QDateTimeEdit::YearSection:
        d = QDate(n, d.month(), d.day());
        break;
    case QDateTimeEdit::MonthSection:
        d = QDate(d.year(), n, d.day());
        break;
    case QDateTimeEdit::DaySection:
        d = QDate(d.year(), d.month(), n);
        break;
    case QDateTimeEdit::HourSection:
        t = QTime(n, t.minute());
        break;
    case QDateTimeEdit::MinuteSection:
        t = QTime(t.hour(), n);
        break;
    default:
        return std::nullopt;
    }
    if (!d.isValid() || !t.isValid())
        return std::nullopt;
    return QDateTime(d, t);
}

} // namespace

std::optional<QDateTime> TypedDateTime(const QString& typed, const QDateTime& was,
                                       QDateTimeEdit::Section section)
{
    const QString text = typed.trimmed();
    // A whole date, with its separators or as eight digits, and a time of
    // day after it where the box has one.
    static const QRegularExpression written(
        QStringLiteral("^(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})(?:\\s+(\\d{1,2}):(\\d{2}))?$"));
    static const QRegularExpression digits(
        QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})(?:\\s*(\\d{2}):?(\\d{2}))?$"));
    QRegularExpressionMatch m = written.match(text);
    if (!m.hasMatch())
        m = digits.match(text);
    if (!m.hasMatch())
        return typedPart(text, was, section);
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    QTime t = was.time();
    if (m.hasCaptured(4) && !m.captured(4).isEmpty())
        t = QTime(m.captured(4).toInt(), m.captured(5).toInt());
    if (!d.isValid() || !t.isValid())
        return std::nullopt;
    return QDateTime(d, t);
}

namespace
{

// A date box that takes a date typed as a clerk writes it. Typed text is
// gathered and shown as typed; Tab, Shift+Tab, Return, a click or leaving the
// box makes it the box's date, or brings the date back as it was when the text
// is no date. A separator typed before any digit steps to the next part. Only
// Tab and Shift+Tab (one press) leave the box; Return goes on to the window.
template <class Base> class DateBox : public Base
{
  public:
    explicit DateBox(QWidget* parent) : Base(parent) { Base::setKeyboardTracking(false); }

  protected:
    bool focusNextPrevChild(bool next) override
    {
        commitTyped();
        return QWidget::focusNextPrevChild(next);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        const QString text = event->text();
        const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        // A space only between a date and its time.
        const bool typed =
            plain && text.size() == 1 && text.at(0).isPrint() && (m_typing || text != QLatin1String(" "));
        if (typed && !m_typing && isSeparator(text.at(0))) {
            stepToNextPart();
            event->accept();
            return;
        }
        if (typed) {
            if (!m_typing) {
                m_typing = true;
                m_typed.clear();
                m_section = Base::currentSection();
            }
            m_typed += text;
            showTyped();
            event->accept();
            return;
        }
        // Shift (for ":"), Ctrl or Alt alone: the next key types, nothing ends.
        if (m_typing && text.isEmpty() && isModifierKey(event->key())) {
            event->accept();
            return;
        }
        if (m_typing) {
            switch (event->key()) {
            case Qt::Key_Backspace:
                m_typed.chop(1);
                showTyped();
                event->accept();
                return;
            case Qt::Key_Escape:
                m_typing = false;
                showValue();
                event->accept();
                return;
            default:
                commitTyped();
                break;
            }
        }
        const QDateTime before = Base::dateTime();
        Base::keyPressEvent(event);
        watchCalendar(before);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        commitTyped();
        const QDateTime before = Base::dateTime();
        Base::mousePressEvent(event);
        watchCalendar(before);
    }

    void focusInEvent(QFocusEvent* event) override
    {
        m_typing = false;
        Base::focusInEvent(event);
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        commitTyped();
        Base::focusOutEvent(event);
    }

  private:
    // The calendar the box dropped down, once it first opens, gets its Esc.
    void watchCalendar(const QDateTime& before)
    {
        QWidget* popup = QApplication::activePopupWidget();
        if (m_calendarWatched || !popup || popup->parentWidget() != this)
            return;
        m_calendarWatched = true;
        new CalendarEscape(this, popup, before);
    }
    void stepToNextPart()
    {
        const int next = Base::currentSectionIndex() + 1;
        if (next < Base::sectionCount()) {
            Base::setCurrentSectionIndex(next);
            Base::setSelectedSection(Base::currentSection());
        }
    }
    // The typed text stands in the box as typed until Tab, Return or leaving
    // makes it the date: neither the box's check of its text (it would pad
    // or mend a part) nor the box itself (it would read the part the cursor
    // stands in and put its own date back) is told of it.
    void showTyped()
    {
        QLineEdit* edit = Base::lineEdit();
        const QSignalBlocker quiet(edit);
        const QValidator* check = edit->validator();
        edit->setValidator(nullptr);
        edit->setText(m_typed);
        edit->setCursorPosition(int(m_typed.size()));
        edit->setValidator(check);
    }
    void showValue() { Base::lineEdit()->setText(Base::textFromDateTime(Base::dateTime())); }
    void commitTyped()
    {
        if (!m_typing)
            return;
        m_typing = false;
        const std::optional<QDateTime> typed = TypedDateTime(m_typed, Base::dateTime(), m_section);
        if (typed && *typed >= Base::minimumDateTime() && *typed <= Base::maximumDateTime())
            Base::setDateTime(*typed);
        else
            QApplication::beep();
        showValue();
    }

    bool m_typing = false;
    bool m_calendarWatched = false;
    QString m_typed;
    QDateTimeEdit::Section m_section = QDateTimeEdit::NoSection;
};

} // namespace

QDateEdit* MakeDateBox(QWidget* parent, const QString& name)
{
    auto* box = new DateBox<QDateEdit>(parent);
    box->setObjectName(name);
    box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    box->setCalendarPopup(true);
    return box;
}

QDateTimeEdit* MakeDateTimeBox(QWidget* parent, const QString& name, const QString& format)
{
    auto* box = new DateBox<QDateTimeEdit>(parent);
    box->setObjectName(name);
    box->setDisplayFormat(format);
    box->setCalendarPopup(true);
    return box;
}
