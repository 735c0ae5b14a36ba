// The menu paths of the pages (README.md and docs/*.md) against the program: each path,
// written in bold ("**File › Program preferences › General**"), is walked in the English
// program on the example practice. Its first step is a menu of the calendar window, each
// next step an entry of the menu before it; after a command that opens a window, the steps
// are that window's tabs, then a control (button, box, label) on the tab. A "›" outside bold
// text and code is a path the check can't read (a bold path broken over two lines, one not in
// bold), and fails as well.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <optional>

#include "app/running_program.h"
#include "support/prompt_script.h"

namespace {

const QString kStep = QStringLiteral(" \u203A ");

struct PagePath {
    QString page;
    int line = 0;
    QStringList steps;
};

// The paths of the pages, and the places where a "›" stands outside bold text.
void readPages(QList<PagePath>& paths, QStringList& unreadable) {
    QStringList pages{QStringLiteral(VESK_SOURCE_DIR "/README.md")};
    const QDir docs(QStringLiteral(VESK_SOURCE_DIR "/docs"));
    for (const QString& name : docs.entryList({QStringLiteral("*.md")}, QDir::Files))
        pages << docs.filePath(name);
    static const QRegularExpression bold(QStringLiteral("\\*\\*(.+?)\\*\\*"));
    for (const QString& page : pages) {
        QFile file(page);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << page.toStdString();
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        const QString name = QDir(QStringLiteral(VESK_SOURCE_DIR)).relativeFilePath(page);
        for (int i = 0; i < lines.size(); ++i) {
            QString rest = lines[i];
            for (const auto& match : bold.globalMatch(lines[i])) {
                if (match.captured(1).contains(kStep))
                    paths.append({name, i + 1, match.captured(1).split(kStep)});
                rest.replace(match.captured(0), QString());
            }
            static const QRegularExpression code(QStringLiteral("`[^`]*`"));
            rest.remove(code);
            if (rest.contains(QChar(0x203A)))
                unreadable << QStringLiteral("%1:%2: %3").arg(name).arg(i + 1).arg(lines[i]);
        }
    }
}

// A text as the program shows it, as a page writes it: without the accelerator's "&", the
// keys the program adds after a tab or in brackets, and the dots, colons and blanks at its
// end ("Export...", "Mark as... [Alt][1]", "Browse network path :").
QString shownText(QString text) {
    text = text.section(QLatin1Char('\t'), 0, 0);
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    static const QRegularExpression trailer(QStringLiteral("(\\s*\\[[^\\]]*\\])+\\s*$"));
    text.remove(trailer);
    static const QRegularExpression end(QStringLiteral("[\\s.:\u2026]+$"));
    text.remove(end);
    return text.trimmed();
}

// The entry of a menu that reads `step`. Entries the program shows only for some cells (the
// person's commands on an appointment, "Create new appointment" on an empty cell) count
// whether they show at the moment or not.
QAction* entryOf(const QList<QAction*>& actions, const QString& step) {
    for (QAction* action : actions) {
        if (!action->isSeparator() && shownText(action->text()) == shownText(step))
            return action;
    }
    return nullptr;
}

QStringList entriesOf(const QList<QAction*>& actions) {
    QStringList names;
    for (QAction* action : actions) {
        if (!action->isSeparator())
            names << shownText(action->text());
    }
    return names;
}

QSet<QWidget*> shownWindows() {
    QSet<QWidget*> windows;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            windows.insert(window);
    }
    return windows;
}

// The tab page of `inside` whose tab reads `step`.
QWidget* tabPage(QWidget* inside, const QString& step) {
    for (QTabWidget* tabs : inside->findChildren<QTabWidget*>()) {
        for (int i = 0; i < tabs->count(); ++i) {
            if (shownText(tabs->tabText(i)) == shownText(step))
                return tabs->widget(i);
        }
    }
    return nullptr;
}

// A control of `inside` that shows `step`: a button, a check box, a label or a box's title.
QWidget* control(QWidget* inside, const QString& step) {
    const QString text = shownText(step);
    for (QAbstractButton* button : inside->findChildren<QAbstractButton*>()) {
        if (shownText(button->text()) == text)
            return button;
    }
    for (QLabel* label : inside->findChildren<QLabel*>()) {
        if (shownText(label->text()) == text)
            return label;
    }
    for (QGroupBox* box : inside->findChildren<QGroupBox*>()) {
        if (shownText(box->title()) == text)
            return box;
    }
    return nullptr;
}

class MenuPaths : public RunningProgram {
  protected:
    // Walks the path in the program; empty when it has every step, else what is missing.
    QString walk(const QStringList& steps) {
        QMenuBar* bar = calendarWindow().menuBar();
        QAction* title = entryOf(bar->actions(), steps.first());
        if (title == nullptr || title->menu() == nullptr)
            return QStringLiteral("the calendar window has no menu \"%1\"; its menus: %2")
                .arg(steps.first(), entriesOf(bar->actions()).join(QStringLiteral(", ")));
        QMenu* menu = title->menu();
        QWidget* inside = nullptr;
        for (int i = 1; i < steps.size(); ++i) {
            const QString& step = steps[i];
            if (menu != nullptr) {
                QAction* entry = entryOf(menu->actions(), step);
                if (entry == nullptr)
                    return QStringLiteral("the menu \"%1\" has no entry \"%2\"; its entries: %3")
                        .arg(steps[i - 1], step, entriesOf(menu->actions()).join(", "));
                menu = entry->menu();
                if (menu == nullptr && i + 1 < steps.size()) {
                    // A command with steps after it: the window it opens.
                    const QSet<QWidget*> before = shownWindows();
                    entry->trigger();
                    QApplication::processEvents();
                    const QSet<QWidget*> opened = shownWindows() - before;
                    if (opened.size() != 1)
                        return QStringLiteral("\"%1\" opens no window").arg(step);
                    inside = *opened.begin();
                    opened_.insert(inside);
                }
                continue;
            }
            if (inside == nullptr)
                return QStringLiteral("nothing follows \"%1\"").arg(steps[i - 1]);
            if (QWidget* page = tabPage(inside, step)) {
                inside = page;
            } else if (QWidget* shown = control(inside, step)) {
                inside = qobject_cast<QGroupBox*>(shown) != nullptr ? shown : nullptr;
            } else {
                return QStringLiteral("\"%1\" shows no tab or control \"%2\"")
                    .arg(steps[i - 1], step);
            }
        }
        return QString();
    }
    void closeOpened() {
        for (QWidget* window : opened_)
            window->close();
        opened_.clear();
        QApplication::processEvents();
    }

    QSet<QWidget*> opened_;
};

TEST_F(MenuPaths, EveryMenuPathOfThePagesIsOneTheProgramHas) {
    QList<PagePath> paths;
    QStringList unreadable;
    readPages(paths, unreadable);
    EXPECT_TRUE(unreadable.isEmpty()) << "menu paths outside bold text:\n"
                                      << unreadable.join(u'\n').toStdString();
    ASSERT_FALSE(paths.isEmpty());
    start(QStringLiteral("EN"), true);
    PromptScript prompts;  // a path through a command that asks fails with its question
    for (const PagePath& path : paths) {
        const QString missing = walk(path.steps);
        EXPECT_TRUE(missing.isEmpty())
            << path.page.toStdString() << ":" << path.line << ": "
            << path.steps.join(kStep).toStdString() << ": " << missing.toStdString();
        closeOpened();
    }
}

}  // namespace
