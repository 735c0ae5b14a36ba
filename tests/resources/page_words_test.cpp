// The words the pages set in bold against the English program on the example practice, as
// page_words.h tells: each is a key, a menu path or a word the program shows in the place the
// page sets it, so that a wrong button, key, tab or menu fails; and the check itself, on broken
// copies of the real pages.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <algorithm>

#include "app/running_program.h"
#include "page_markup.h"
#include "page_words.h"
#include "shown_program.h"

namespace {

QList<Page> readUserPages() {
    QList<Page> pages;
    for (const QString& name : userPages())
        pages << readPage(name, pageText(name));
    return pages;
}

QList<QStringList> pathsOf(const QList<Page>& pages) {
    QList<QStringList> paths;
    for (const Page& page : pages) {
        for (const PageBlock& block : page.blocks) {
            for (const PageSpan& span : block.spans) {
                if (const QStringList path = pathOf(span); !path.isEmpty())
                    paths << path;
            }
        }
    }
    return paths;
}

// Whether a fault of the list is at that line of that page.
bool faultAt(const QStringList& faults, const QString& page, int line) {
    const QString where = QStringLiteral("%1:%2:").arg(page).arg(line);
    return std::any_of(faults.begin(), faults.end(),
                       [&](const QString& fault) { return fault.startsWith(where); });
}

class PageWords : public RunningProgram {
  protected:
    bool shownIn(const QList<const ShownWindow*>& windows, const QString& text) const {
        return std::any_of(windows.begin(), windows.end(), [&](const ShownWindow* window) {
            return std::any_of(window->words.begin(), window->words.end(),
                               [&](const ShownWord& word) { return word.text == shownText(text); });
        });
    }
    // Each broken copy of the page with the span written as one of `wrong` has a fault at
    // the span's line; gives the number of copies.
    int expectFoundAtItsLine(const Page& page, const QString& text, const PageSpan& span,
                             const QStringList& wrong) {
        for (const QString& replacement : wrong) {
            const Page copy = readPage(page.name, withSpanReplaced(text, span, replacement));
            EXPECT_TRUE(faultAt(words_->faultsOf(copy), page.name, span.line))
                << page.name.toStdString() << ":" << span.line << ": **" << span.text.toStdString()
                << "** written **" << replacement.toStdString() << "** passes";
        }
        return static_cast<int>(wrong.size());
    }
    // The place of a sentence as the test reads it by itself, for the broken copies that put a
    // control or key of another window there: the one window the sentence names by a bold path
    // that opens it or by its title, or, where neither the sentence nor its section names a
    // window, none; with the calendar window and the boxes. Empty where the test can't tell (a
    // window named otherwise, as "the person window", or several).
    QList<const ShownWindow*> expectedPlace(const Page& page, const PageBlock& block,
                                            int sentence) const {
        static const QRegularExpression noun(
            QStringLiteral("\\b(?!(?:the|a|its|this|that|calendar|same|new|every|each|file) "
                           "window)\\w+ window"),
            QRegularExpression::CaseInsensitiveOption);
        const auto named = [&](const PageBlock& b, int s, QList<const ShownWindow*>& windows) {
            const QString text = b.sentences.value(s);
            if (noun.match(text).hasMatch())
                return false;
            for (const PageSpan& span : b.spans) {
                const QStringList path = pathOf(span);
                if (span.sentence != s || path.isEmpty())
                    continue;
                if (const ShownWindow* window = program_->windowOfPath(path);
                    window != nullptr && !windows.contains(window))
                    windows << window;
            }
            for (const ShownWindow& window : program_->windows()) {
                for (const QString& title : window.titles) {
                    if (text.contains(title) && !windows.contains(&window))
                        windows << &window;
                }
            }
            return true;
        };
        QList<const ShownWindow*> windows;
        if (!named(block, sentence, windows) || windows.size() > 1)
            return {};
        if (windows.isEmpty()) {
            // Nothing named in the sentence: only where nothing is named in its section.
            PageBlock heading;
            heading.sentences << page.sections.value(block.section);
            if (!named(heading, 0, windows))
                return {};
            for (const PageBlock& other : page.blocks) {
                for (int s = 0; other.section == block.section && s < other.sentences.size(); ++s) {
                    if (!named(other, s, windows))
                        return {};
                }
            }
            if (!windows.isEmpty())
                return {};
        }
        windows << &program_->calendar() << &program_->boxes();
        return windows;
    }
    static const ShownWord* wordOf(const ShownWindow& window, const QString& text,
                                   ShownWord::Kind kind) {
        for (const ShownWord& word : window.words) {
            if (word.kind == kind && word.text == shownText(text))
                return &word;
        }
        return nullptr;
    }
    QList<const ShownWindow*> allWindows() const {
        QList<const ShownWindow*> all;
        for (const ShownWindow& window : program_->windows())
            all << &window;
        return all;
    }

    void SetUp() override {
        RunningProgram::SetUp();
        pages_ = readUserPages();
        program_ = std::make_unique<ShownProgram>([this] { start(QStringLiteral("EN"), true); },
                                                  pathsOf(pages_));
        words_ = std::make_unique<BoldWords>(*program_, pages_);
    }
    void TearDown() override {
        words_.reset();
        program_.reset();
        RunningProgram::TearDown();
    }

    QList<Page> pages_;
    std::unique_ptr<ShownProgram> program_;
    std::unique_ptr<BoldWords> words_;
};

TEST_F(PageWords, EveryWordInBoldIsOneTheProgramShowsWhereThePageSetsIt) {
    for (const Page& page : pages_) {
        const QStringList faults = words_->faultsOf(page);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    }
}

// Broken copies of the real pages, each with one word in bold made wrong: a word the program
// shows nowhere, and a control of a window that is not where the page sets it (a button of
// Program preferences in a step of the appointment window), are each found at their line.
TEST_F(PageWords, AWrongControlIsFound) {
    int broken = 0;
    int elsewhere = 0;
    for (const Page& page : pages_) {
        const QString text = pageText(page.name);
        for (const PageBlock& block : page.blocks) {
            for (const PageSpan& span : block.spans) {
                if (span.kind != PageSpan::Bold || !pathOf(span).isEmpty() ||
                    !keyOfSpan(span).isEmpty())
                    continue;
                const QList<const ShownWindow*> place = words_->placeOf(page, span);
                if (!shownIn(place, span.text))
                    continue;  // a lead-in
                QStringList wrong;
                // Shown nowhere: one letter more (or more, until it is no word of the program).
                QString nowhere = span.text + QStringLiteral("e");
                while (shownIn(allWindows(), nowhere))
                    nowhere += QStringLiteral("e");
                if (!(span.opensBlock && span.text.contains(u' ')))
                    wrong << nowhere;
                // A control of another window, of the same kind where the page names the kind,
                // where the test reads by itself which window the sentence names.
                const QList<const ShownWindow*> expected =
                    expectedPlace(page, block, span.sentence);
                const bool tab = QRegularExpression(QStringLiteral("^ tab\\b(?!s)"))
                                     .match(span.after)
                                     .hasMatch();
                const bool known = !expected.isEmpty() && shownIn(expected, span.text);
                for (const ShownWindow& window : program_->windows()) {
                    if (!known)
                        break;
                    if (expected.contains(&window))
                        continue;
                    for (const ShownWord& word : window.words) {
                        const bool fits =
                            tab ? word.kind == ShownWord::Tab : word.kind == ShownWord::Button;
                        if (fits && !shownIn(expected, word.text) && !word.text.contains(u'*') &&
                            word.text.size() > 2) {
                            wrong << word.text;
                            ++elsewhere;
                            break;
                        }
                    }
                    if (wrong.size() > 1)
                        break;
                }
                broken += expectFoundAtItsLine(page, text, span, wrong);
            }
        }
    }
    RecordProperty("broken copies", broken);
    RecordProperty("with a control of another window", elsewhere);
    EXPECT_GT(broken, 100);
    EXPECT_GE(elsewhere, 5);
}

// Broken copies of the real pages, each with the one tab a sentence names made another tab of
// the same window ("tick **Keep database closed ...** on its **Workstation** tab", or a path
// that ends in another tab): each is found at the line of a control that lies on the tab the
// page named before.
TEST_F(PageWords, AWrongTabIsFound) {
    int broken = 0;
    for (const Page& page : pages_) {
        const QString text = pageText(page.name);
        for (const PageBlock& block : page.blocks) {
            for (const PageSpan& span : block.spans) {
                if (span.kind != PageSpan::Bold)
                    continue;
                // The tab the span names: "**T** tab" or the last step of a path.
                const QStringList path = pathOf(span);
                const bool tabHint = QRegularExpression(QStringLiteral("^ tab\\b(?!s)"))
                                         .match(span.after)
                                         .hasMatch();
                if (path.isEmpty() && !tabHint)
                    continue;
                QList<const ShownWindow*> windows;
                if (!path.isEmpty()) {
                    if (const ShownWindow* window = program_->windowOfPath(path))
                        windows << window;
                } else {
                    windows = words_->placeOf(page, span);
                }
                const QString name = path.isEmpty() ? span.text : path.last();
                for (const ShownWindow* window : windows) {
                    const ShownWord* tab = wordOf(*window, name, ShownWord::Tab);
                    if (window->main || tab == nullptr)
                        continue;
                    // The other controls of the sentence that lie on that tab only.
                    QList<int> onIt;
                    for (const PageSpan& other : block.spans) {
                        if (&other == &span || other.sentence != span.sentence ||
                            other.kind != PageSpan::Bold || !pathOf(other).isEmpty() ||
                            !keyOfSpan(other).isEmpty())
                            continue;
                        bool on = false;
                        bool elsewhere = false;
                        for (const ShownWord& word : window->words) {
                            if (word.text != shownText(other.text))
                                continue;
                            if (word.tabs == tab->tabs && word.page == tab->page)
                                on = true;
                            else
                                elsewhere = true;
                        }
                        if (on && !elsewhere)
                            onIt << other.line;
                    }
                    if (onIt.isEmpty())
                        continue;
                    for (const ShownWord& another : window->words) {
                        if (another.kind != ShownWord::Tab || another.tabs != tab->tabs ||
                            another.page == tab->page)
                            continue;
                        QString replacement = another.text;
                        if (!path.isEmpty()) {
                            QStringList steps = path;
                            steps.last() = another.text;
                            replacement = steps.join(kMenuStep);
                        }
                        const Page copy =
                            readPage(page.name, withSpanReplaced(text, span, replacement));
                        const QStringList faults = words_->faultsOf(copy);
                        EXPECT_TRUE(
                            std::any_of(onIt.begin(), onIt.end(),
                                        [&](int line) { return faultAt(faults, page.name, line); }))
                            << page.name.toStdString() << ":" << span.line << ": **"
                            << span.text.toStdString() << "** written **"
                            << replacement.toStdString() << "** passes";
                        ++broken;
                    }
                }
            }
        }
    }
    RecordProperty("broken copies", broken);
    EXPECT_GT(broken, 10);
}

// Broken copies of the real pages, each with one key in bold made wrong: a key that no window
// of the program names or acts on, one that only another window acts on (Ctrl+S of the
// appointment window given in the calendar), one that the same window acts on in another way
// where the sentence gives it beside a menu entry that names its own key (Alt+5 beside
// "Edit › Mark as › cancelled"), and another modifier for a drag: each is found at its line.
TEST_F(PageWords, AWrongKeyIsFound) {
    int elsewhere = 0;
    // The keys the pages give, and those the program names; which windows take each.
    QStringList candidates;
    for (const Page& page : pages_) {
        for (const PageBlock& block : page.blocks) {
            for (const PageSpan& span : block.spans)
                candidates << keyOfSpan(span);
        }
    }
    for (const ShownWindow& window : program_->windows()) {
        for (const ShownWord& word : window.words)
            candidates << word.keys;
    }
    candidates.removeAll(QString());
    candidates.removeDuplicates();
    const auto takenIn = [&](const QList<const ShownWindow*>& windows, const QString& key) {
        return std::any_of(windows.begin(), windows.end(), [&](const ShownWindow* window) {
            const bool named =
                std::any_of(window->words.begin(), window->words.end(),
                            [&](const ShownWord& word) { return word.keys.contains(key); });
            return named || (!window->boxes && program_->press(*window, key).taken);
        });
    };
    QString takenNowhere;
    for (const QString& key :
         {QStringLiteral("F11"), QStringLiteral("Ctrl+F12"), QStringLiteral("Alt+F11")}) {
        if (!takenIn(allWindows(), key)) {
            takenNowhere = key;
            break;
        }
    }
    ASSERT_FALSE(takenNowhere.isEmpty()) << "every key tried is one the program takes";

    int broken = 0;
    for (const Page& page : pages_) {
        const QString text = pageText(page.name);
        for (const PageBlock& block : page.blocks) {
            for (const PageSpan& span : block.spans) {
                const QString key = keyOfSpan(span);
                if (key.isEmpty())
                    continue;
                const QList<const ShownWindow*> place = words_->placeOf(page, span);
                if (shownIn(place, span.text))
                    continue;  // a control of that name ("Delete" on the Delete tab) as well
                QStringList wrong;
                const QStringList parts = key.split(u'+');
                if (keyOf(parts.last()) == parts.last() && parts.last().size() > 2 &&
                    QStringList{QStringLiteral("Shift"), QStringLiteral("Ctrl"),
                                QStringLiteral("Alt")}
                        .contains(parts.last())) {
                    wrong << QStringLiteral("Meta");  // a modifier held during a drag
                } else {
                    wrong << takenNowhere;
                    const QList<const ShownWindow*> expected =
                        expectedPlace(page, block, span.sentence);
                    for (const QString& other : candidates) {
                        if (expected.isEmpty())
                            break;
                        if (!takenIn(expected, other) && takenIn(allWindows(), other)) {
                            wrong << other;
                            ++elsewhere;
                            break;
                        }
                    }
                    // Beside a menu entry that names its key: another key of the same window.
                    bool paired = false;
                    for (const PageSpan& other : block.spans) {
                        const QStringList path = pathOf(other);
                        if (other.sentence != span.sentence || path.size() < 2)
                            continue;
                        for (const ShownWord& word : program_->calendar().words) {
                            if (word.kind == ShownWord::MenuEntry &&
                                word.text == shownText(path.last()) && !word.keys.isEmpty())
                                paired = true;
                        }
                    }
                    if (paired) {
                        for (const QString& other : candidates) {
                            if (other != key &&
                                other.section(u'+', 0, -2) == key.section(u'+', 0, -2) &&
                                takenIn({&program_->calendar()}, other)) {
                                wrong << other;
                                break;
                            }
                        }
                    }
                }
                broken += expectFoundAtItsLine(page, text, span, wrong);
            }
        }
    }
    RecordProperty("broken copies", broken);
    RecordProperty("with a key of another window", elsewhere);
    EXPECT_GT(broken, 30);
    EXPECT_GE(elsewhere, 5);
}

}  // namespace
