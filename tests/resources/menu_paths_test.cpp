// The menu paths of the pages (README.md and docs/*.md) against the program: each path,
// written in bold ("**File › Program preferences › General**"), is walked in the English
// program on the example practice. Its first step is a menu of the calendar window, each
// next step an entry of the menu before it; after a command that opens a window, the steps
// are that window's tabs, then a control (button, box, label) on the tab. A "›" outside bold
// text and code is a path the check can't read (a bold path broken over two lines, one not in
// bold), and fails as well.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include "app/running_program.h"
#include "shown_program.h"
#include "support/prompt_script.h"

namespace {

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
                if (match.captured(1).contains(kMenuStep))
                    paths.append({name, i + 1, match.captured(1).split(kMenuStep)});
                rest.replace(match.captured(0), QString());
            }
            static const QRegularExpression code(QStringLiteral("`[^`]*`"));
            rest.remove(code);
            if (rest.contains(QChar(0x203A)))
                unreadable << QStringLiteral("%1:%2: %3").arg(name).arg(i + 1).arg(lines[i]);
        }
    }
}

class MenuPaths : public RunningProgram {
  protected:
    // Walks the path in the program; empty when it has every step, else what is missing.
    QString walk(const QStringList& steps) {
        QWidget* opened = nullptr;
        const QString missing = walkMenuPath(steps, &opened);
        if (opened != nullptr)
            opened_.insert(opened);
        return missing;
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
            << path.steps.join(kMenuStep).toStdString() << ": " << missing.toStdString();
        closeOpened();
    }
}

}  // namespace
