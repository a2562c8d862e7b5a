/*
 * Checks that once InstallQtTranslations has succeeded (twice in a row), the texts Qt itself
 * produces come out Chinese: the right-click menu captions of both edit box kinds, the standard
 * dialog buttons, and the calendar of a date box built by MakeDateBox. Each caption goes through
 * readable and then hasLatinWord, so any run of Latin letters left in it counts as untranslated.
 */
#include "DateBox.h"
#include "QtTranslations.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>

namespace
{

// A caption as the clerk reads it: without its mnemonic "(&X)" and its
// shortcut after the tab.
QString readable(QString text)
{
    text = text.section(QLatin1Char('\t'), 0, 0);
    text.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
    return text.remove(QLatin1Char('&'));
}

bool hasLatinWord(const QString& text)
{
    // Needs two or more letters in a row, so a lone letter such as a leftover mnemonic does not
    // count, while "Undo" does.
    return QRegularExpression(QStringLiteral("[A-Za-z]{2,}")).match(text).hasMatch();
}

// The texts Qt writes itself for the clerk, once the program made them
// Chinese as it starts: the edit boxes' right-click menus, the standard
// buttons, the drop-down calendar's month and day names.
TEST(QtTexts, TheTextsQtMakesForTheClerkAreChinese)
{
    ASSERT_TRUE(InstallQtTranslations());
    ASSERT_TRUE(InstallQtTranslations()) << "a second call keeps what the first installed";
    for (const bool plain : {false, true}) {
        SCOPED_TRACE(plain ? "multi-line box" : "line box");
        std::unique_ptr<QWidget> box;
        // Declared after box, so the menu is destroyed before the edit it was made from.
        std::unique_ptr<QMenu> menu;
        if (plain) {
            auto* edit = new QPlainTextEdit;
            box.reset(edit);
            edit->setPlainText(QStringLiteral("6901"));
            menu.reset(edit->createStandardContextMenu());
        } else {
            auto* edit = new QLineEdit(QStringLiteral("6901"));
            box.reset(edit);
            menu.reset(edit->createStandardContextMenu());
        }
        ASSERT_NE(menu, nullptr);
        int captions = 0;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator())
                continue;
            ++captions;
            EXPECT_FALSE(hasLatinWord(readable(a->text()))) << a->text().toStdString();
        }
        // At least five real captions are required, so an empty menu cannot pass the loop above.
        EXPECT_GE(captions, 5);
    }
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Close |
                             QDialogButtonBox::Save);
    for (QAbstractButton* b : buttons.buttons())
        EXPECT_FALSE(hasLatinWord(readable(b->text()))) << b->text().toStdString();
    EXPECT_EQ(readable(buttons.button(QDialogButtonBox::Ok)->text()), QStringLiteral("确定"));

    std::unique_ptr<QWidget> holder(new QWidget);
    QDateEdit* date = MakeDateBox(holder.get(), QStringLiteral("dt"));
    date->setDate(QDate(2026, 12, 12));
    QCalendarWidget* calendar = date->calendarWidget();
    ASSERT_NE(calendar, nullptr);
    // The month and day names come from the calendar's own locale.
    EXPECT_EQ(calendar->locale().monthName(12), QStringLiteral("十二月"));
    EXPECT_EQ(calendar->locale().dayName(1, QLocale::ShortFormat), QStringLiteral("周一"));
    EXPECT_EQ(date->text(), QStringLiteral("2026-12-12"));
}

} // namespace
