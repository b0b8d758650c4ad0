// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

// Qt's own texts in the program's windows are Russian whatever the system's language: the context
// menus of the change history and of the day list's scroll bar, opened by a right click. CTest
// runs this once for each of several system languages (tests/CMakeLists.txt).

#include "lunartest.h"

#include <QLocale>
#include <QMenu>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTranslator>
#include <QWindow>

#include <algorithm>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// An item's text as the user reads it: no '&' marks, and without the key name after the tab
// ("Ctrl+Z"), which keeps its Latin letters in every language.
QString shownText(const QString &text)
{
    return text.section(u'\t', 0, 0).remove(u'&').trimmed();
}

bool hasLetters(const QString &text, bool cyrillic)
{
    return std::any_of(text.cbegin(), text.cend(), [cyrillic](QChar c) {
        return c.isLetter() && (c.script() == QChar::Script_Cyrillic) == cyrillic;
    });
}

bool isRussian(const QString &text)
{
    return hasLetters(text, true) && !hasLetters(text, false);
}
bool isEnglish(const QString &text)
{
    return hasLetters(text, false) && !hasLetters(text, true);
}

} // namespace

class TestQtTexts : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Forms> m_forms;
    QTranslator *m_removed = nullptr;

    // Right-clicks the middle of 'target' as a user would and collects the texts of the menu that
    // opens. The menu is closed as soon as it has been read, before any check.
    static void rightClick(QWidget *target, QStringList *items)
    {
        bool opened = false;
        QTimer poll;
        poll.setInterval(10);
        // Some menus run their own event loop until closed (the scroll bar's): the timer reads
        // and closes them from inside it.
        poll.callOnTimeout(target, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            opened = true;
            poll.stop();
            for (const QAction *action : menu->actions()) {
                if (!action->isSeparator())
                    items->append(action->text());
            }
            menu->close();
        });
        poll.start();
        QWindow *window = target->window()->windowHandle();
        const QPoint middle = target->mapTo(target->window(), target->rect().center());
        QTest::mousePress(window, Qt::RightButton, {}, middle);
        // The button comes up whatever happens, so that the next click starts afresh.
        const auto release = qScopeGuard([&] { QTest::mouseRelease(window, Qt::RightButton, {}, middle); });
        QVERIFY2(QTest::qWaitFor([&] { return opened; }, 2000), "a right click opened no context menu");
    }

private Q_SLOTS:
    // The run's system language is the one CTest set, read by Qt itself from the environment.
    void systemLanguage()
    {
        const QString expected = qEnvironmentVariable("LUNAR_SYSTEM_LANGUAGE");
        if (expected.isEmpty())
            QSKIP("LUNAR_SYSTEM_LANGUAGE names the system language this run is meant for");
        QCOMPARE(QLocale::system().name(), expected);
    }

    void init()
    {
        m_forms = std::make_unique<Forms>();
        QVERIFY(lunartest::shown(FrmMain));
        // Without its modal loop, so that the test goes on while it is up.
        QVERIFY(lunartest::shown(FrmAbout));
    }

    void cleanup()
    {
        while (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        if (m_removed)
            QCoreApplication::installTranslator(std::exchange(m_removed, nullptr));
        m_forms.reset();
    }

    void contextMenus_data()
    {
        QTest::addColumn<QString>("component");
        QTest::addColumn<bool>("translated");
        QTest::addColumn<int>("items");

        // Undo, Redo, Cut, Copy, Paste, Delete, Select All.
        QTest::newRow("history") << "Memo1" << true << 7;
        // Scroll here, Top, Bottom, Page up, Page down, Scroll up, Scroll down.
        QTest::newRow("day list's scroll bar") << "ListBoxLeft" << true << 7;
        // Without Qt's translation the same menus are English here: the system's language does
        // not give Russian by itself.
        QTest::newRow("history, translation removed") << "Memo1" << false << 7;
        QTest::newRow("day list's scroll bar, translation removed") << "ListBoxLeft" << false << 7;
    }

    void contextMenus()
    {
        QFETCH(QString, component);
        QFETCH(bool, translated);
        QFETCH(int, items);

        QWidget *target = nullptr;
        if (component == u"ListBoxLeft") {
            target = lunartest::dayList()->verticalScrollBar();
            QVERIFY2(target->isVisible(), "the day list shows no scroll bar");
        } else {
            target = lunartest::component(FrmAbout, qPrintable(component));
            QVERIFY2(target->isVisible(), qPrintable(component + u" is not on the screen"_s));
        }

        if (!translated) {
            m_removed = QCoreApplication::instance()->findChild<QTranslator *>(QString(), Qt::FindDirectChildrenOnly);
            QVERIFY2(m_removed, "Qt's translation was not installed at start-up");
            QVERIFY(QCoreApplication::removeTranslator(m_removed));
        }

        QStringList texts;
        rightClick(target, &texts);
        if (QTest::currentTestFailed())
            return;

        const QString menu = texts.join(u" | ");
        qInfo("%s", qPrintable(menu));
        QStringList wrong;
        for (const QString &text : std::as_const(texts)) {
            if (!(translated ? isRussian(shownText(text)) : isEnglish(shownText(text))))
                wrong.append(text);
        }
        QVERIFY2(wrong.isEmpty(),
                 qPrintable((translated ? u"not Russian: "_s : u"not English: "_s) + wrong.join(u" | ")));
        QVERIFY2(texts.size() == items, qPrintable(u"%1 items, not %2: "_s.arg(texts.size()).arg(items) + menu));
    }
};

LUNAR_TEST_MAIN(TestQtTexts)
#include "tst_qttexts.moc"
