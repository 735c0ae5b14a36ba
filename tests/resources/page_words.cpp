/*
 * Checks each word a page sets in bold against the windows of a ShownProgram and returns one
 * report line per mismatch. The constructor reads every page once, keeping the nouns the pages use
 * for windows ("person window") in nouns_. faultsOf then goes through each block sentence by
 * sentence. For each sentence it works out the place with placeOf, which calls namedIn at
 * sentence, block and section level and then adds the calendar window and the boxes. Each bold
 * span is then treated as a menu path, a key or a shown word, and the small hint helpers narrow
 * the kind of control from the text around it.
 */
#include "page_words.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace {

// The text after the span must start with " tab" as a whole word, so "**Book** tab" matches and
// "**Book** tabs" does not; otherwise the text before must end in "tab ".
bool tabHint(const PageSpan& span) {
    static const QRegularExpression after(QStringLiteral("^ tab\\b(?!s)"));
    static const QRegularExpression before(QStringLiteral("\\btab $"));
    return after.match(span.after).hasMatch() || before.match(span.before).hasMatch();
}

// Only the text after counts: " menu" as a whole word, so " menus" does not match.
bool menuHint(const PageSpan& span) {
    static const QRegularExpression after(QStringLiteral("^ menu\\b"));
    return after.match(span.after).hasMatch();
}

// Matches "tick ", "ticks ", "untick " or "unticks " just before the span, or " ticked", "
// unticked", " left ticked" or " left unticked" just after it.
bool tickHint(const PageSpan& span) {
    static const QRegularExpression before(QStringLiteral("\\b(?:un)?ticks? $"));
    static const QRegularExpression after(QStringLiteral("^ (?:left )?(?:un)?ticked\\b"));
    return before.match(span.before).hasMatch() || after.match(span.after).hasMatch();
}

// Matches "click ", "clicks ", "double-click " or "double-clicks " right before the span.
bool clickHint(const PageSpan& span) {
    static const QRegularExpression before(QStringLiteral("\\b(?:double-)?clicks? $"));
    return before.match(span.before).hasMatch();
}

// Gives the phrase used in the "(the program shows it as ...)" part of a report; Button and
// IconButton read the same.
QString kindName(ShownWord::Kind kind) {
    switch (kind) {
        case ShownWord::Title:
            return QStringLiteral("the window's title");
        case ShownWord::Menu:
            return QStringLiteral("a menu");
        case ShownWord::MenuEntry:
            return QStringLiteral("a menu entry");
        case ShownWord::Tab:
            return QStringLiteral("a tab");
        case ShownWord::Button:
        case ShownWord::IconButton:
            return QStringLiteral("a button");
        case ShownWord::CheckBox:
            return QStringLiteral("a check box");
        case ShownWord::Option:
            return QStringLiteral("an option");
        case ShownWord::Label:
            return QStringLiteral("a label");
        case ShownWord::Frame:
            return QStringLiteral("a frame's title");
    }
    // Reached only for a value outside the enumerators handled above.
    return QString();
}

// Used for clickHint: labels, frame titles and the window's title are the kinds that do not take a
// click.
bool clickable(ShownWord::Kind kind) {
    return kind != ShownWord::Label && kind != ShownWord::Frame && kind != ShownWord::Title;
}

// A lead-in: the heading of its paragraph or list item, not a word of the program.
bool leadIn(const PageSpan& span) {
    // A bold span counts as a lead-in only at the head of its block, and then when it ends with a
    // full stop ("**Open a file.**"), is followed by a colon ("**Backups**: ..."), or has two
    // words or more ("**Daily backups**").
    if (!span.opensBlock)
        return false;
    return span.text.endsWith(u'.') || span.after.startsWith(u':') ||
           span.text.split(u' ', Qt::SkipEmptyParts).size() >= 2;
}

// The window names in the order of the place, as they appear in reports.
QStringList names(const QList<const ShownWindow*>& windows) {
    QStringList list;
    for (const ShownWindow* window : windows)
        list << window->name;
    return list;
}

// Keeps first-seen order and drops nulls, since windowTitled and windowOfPath return null for a
// text they cannot place.
void addOnce(QList<const ShownWindow*>& list, const ShownWindow* window) {
    if (window != nullptr && !list.contains(window))
        list << window;
}

}  // namespace

QStringList pathOf(const PageSpan& span) {
    // Only bold spans that hold the step separator are paths; a path of two steps splits into two
    // entries.
    if (span.kind != PageSpan::Bold || !span.text.contains(kMenuStep))
        return {};
    return span.text.split(kMenuStep);
}

QString keyOfSpan(const PageSpan& span) {
    // A span marked as a tab or a menu by its neighbours is the control, even where keyOf reads
    // its text as a key ("**Delete** tab").
    if (span.kind != PageSpan::Bold || tabHint(span) || menuHint(span))
        return QString();
    return keyOf(span.text);
}

// Only bold spans directly preceded by "<word> window (" give a noun. The noun is stored
// lower-cased for the case-insensitive match in namedIn. A later page naming the same noun
// replaces the earlier entry. Main windows are never stored.
BoldWords::BoldWords(ShownProgram& program, const QList<Page>& pages) : program_(program) {
    // "The person window (**Window › Search for Clients / details**)": the name a page gives
    // the window that the title or path in brackets opens.
    static const QRegularExpression naming(QStringLiteral("\\b(\\w+ window) \\($"));
    for (const Page& page : pages) {
        for (const PageBlock& block : page.blocks) {
            for (const PageSpan& span : block.spans) {
                const auto match = naming.match(span.before);
                if (span.kind != PageSpan::Bold || !match.hasMatch())
                    continue;
                const QStringList path = pathOf(span);
                // A bold span that is not a path is looked up as a window title.
                const ShownWindow* window =
                    path.isEmpty() ? windowTitled(span.text) : program_.windowOfPath(path);
                if (window != nullptr && !window->main)
                    nouns_.insert(match.captured(1).toLower(), window);
            }
        }
    }
    // Inserted last, so "calendar window" always maps to the calendar, whatever a page wrote.
    nouns_.insert(QStringLiteral("calendar window"), &program_.calendar());
}

// Gives the first window whose titles hold exactly this text, or null when none does.
const ShownWindow* BoldWords::windowTitled(const QString& title) const {
    for (const ShownWindow& window : program_.windows()) {
        if (window.titles.contains(title))
            return &window;
    }
    return nullptr;
}

// A window is named in three ways: by a bold span of the sentence (path or exact title); by a
// title of two words or more anywhere in the sentence's plain text, which keeps one-word titles
// from matching ordinary words; or by a stored noun, matched regardless of case.
QList<const ShownWindow*> BoldWords::namedIn(const PageBlock& block, int sentence) const {
    QList<const ShownWindow*> named;
    for (const PageSpan& span : block.spans) {
        if (span.sentence != sentence || span.kind != PageSpan::Bold)
            continue;
        const QStringList path = pathOf(span);
        addOnce(named, path.isEmpty() ? windowTitled(span.text) : program_.windowOfPath(path));
    }
    // value() gives an empty text for a sentence index out of range, so only the bold spans can
    // then name windows.
    const QString text = block.sentences.value(sentence);
    for (const ShownWindow& window : program_.windows()) {
        for (const QString& title : window.titles) {
            if (title.contains(u' ') && text.contains(title))
                addOnce(named, &window);
        }
    }
    for (auto noun = nouns_.begin(); noun != nouns_.end(); ++noun) {
        if (text.contains(noun.key(), Qt::CaseInsensitive))
            addOnce(named, noun.value());
    }
    return named;
}

QList<const ShownWindow*> BoldWords::placeOf(const Page& page, const PageBlock& block,
                                             int sentence) const {
    QList<const ShownWindow*> place = namedIn(block, sentence);
    // Fallbacks widen step by step: the sentence, then every sentence of the block, then the
    // section's heading and all its blocks.
    if (place.isEmpty()) {
        for (int s = 0; s < block.sentences.size(); ++s) {
            for (const ShownWindow* window : namedIn(block, s))
                addOnce(place, window);
        }
    }
    if (place.isEmpty()) {
        // A block made of the heading alone, with no spans, so only multi-word titles and nouns in
        // the heading count.
        PageBlock heading;
        heading.sentences << page.sections.value(block.section);
        place = namedIn(heading, 0);
        for (const PageBlock& other : page.blocks) {
            if (other.section != block.section)
                continue;
            for (int s = 0; s < other.sentences.size(); ++s) {
                for (const ShownWindow* window : namedIn(other, s))
                    addOnce(place, window);
            }
        }
    }
    // The calendar and the boxes are appended last, so the place is never empty and the named
    // windows come first.
    addOnce(place, &program_.calendar());
    addOnce(place, &program_.boxes());
    return place;
}

// The span is found by its address, so it must be a reference into this page's blocks; a copy
// gives an empty place.
QList<const ShownWindow*> BoldWords::placeOf(const Page& page, const PageSpan& span) const {
    for (const PageBlock& block : page.blocks) {
        for (const PageSpan& candidate : block.spans) {
            if (&candidate == &span)
                return placeOf(page, block, span.sentence);
        }
    }
    return {};
}

// Matches exactly on shownText of the page's text and gives one entry per matching word, so a text
// a window shows twice is found twice.
QList<BoldWords::Found> BoldWords::find(const QString& text,
                                        const QList<const ShownWindow*>& place) const {
    QList<Found> found;
    const QString shown = shownText(text);
    for (const ShownWindow* window : place) {
        for (const ShownWord& word : window->words) {
            if (word.text == shown)
                found << Found{window, &word};
        }
    }
    return found;
}

QString BoldWords::keyFault(const PageSpan& span, const QString& key,
                            const QList<const ShownWindow*>& place) {
    // held splits the key on '+'. It is a modifier-only key when its last part is Shift, Ctrl, Alt
    // or Meta and keyOf leaves that part unchanged; for example "Shift+Ctrl" gives held
    // ["Shift","Ctrl"].
    QStringList held = key.split(u'+');
    const bool modifiersOnly = keyOf(held.last()) == held.last() &&
                               QStringList{QStringLiteral("Shift"), QStringLiteral("Ctrl"),
                                           QStringLiteral("Alt"), QStringLiteral("Meta")}
                                   .contains(held.last());
    QStringList named;
    for (const ShownWindow* window : place) {
        for (const ShownWord& word : window->words)
            named << word.keys;
    }
    // A key the place names word for word passes without being pressed.
    if (named.contains(key))
        return QString();
    if (modifiersOnly) {
        // Each modifier is one the program names in that place.
        const bool all = std::all_of(held.begin(), held.end(), [&](const QString& modifier) {
            // "Alt" passes where any window of the place names "Alt+4", because Alt is one of that
            // key's parts.
            return std::any_of(named.begin(), named.end(), [&](const QString& shown) {
                return shown.split(u'+').contains(modifier);
            });
        });
        return all ? QString()
                   : QStringLiteral("**%1** names a key the program does not name in %2")
                         .arg(span.text, names(place).join(QStringLiteral(", ")));
    }
    QStringList did;
    for (const ShownWindow* window : place) {
        // Box windows are not pressed. Each other window is pressed in turn, and the first that
        // takes the key ends the check.
        if (window->boxes)
            continue;
        const KeyEffect effect = program_.press(*window, key);
        if (effect.taken)
            return QString();
        did << QStringLiteral("in %1: %2").arg(window->name, effect.what);
    }
    return QStringLiteral(
               "**%1** is a key the program neither names nor acts on where the page "
               "says it (pressed %2)")
        .arg(span.text, did.join(QStringLiteral("; ")));
}

// Each report line has the form "name:line: text", using the line of the span it concerns.
QStringList BoldWords::faultsOf(const Page& page) {
    QStringList faults;
    const auto fault = [&](const PageSpan& span, const QString& what) {
        faults << QStringLiteral("%1:%2: %3").arg(page.name).arg(span.line).arg(what);
    };
    for (const PageBlock& block : page.blocks) {
        for (int sentence = 0; sentence < block.sentences.size(); ++sentence) {
            // The place is computed once per sentence and shared by all of that sentence's bold
            // spans.
            const QList<const ShownWindow*> place = placeOf(page, block, sentence);
            QList<const PageSpan*> spans;
            for (const PageSpan& span : block.spans) {
                if (span.sentence == sentence && span.kind == PageSpan::Bold)
                    spans << &span;
            }
            // The keys the sentence gives, and the one tab it names, if any.
            QStringList keys;
            for (const PageSpan* span : spans) {
                if (const QString key = keyOfSpan(*span); !key.isEmpty())
                    keys << key;
            }
            // tabs and page locate the tab within its window; a control lies on it when it has the
            // same tabs and page.
            struct NamedTab {
                const ShownWindow* window = nullptr;
                QString tabs;
                int page = -1;
                QString text;
            };
            QList<NamedTab> tabs;
            QList<QPair<const PageSpan*, QStringList>> keysShown;  // a word and the keys it names
            // First pass: collect the tabs the sentence names and the named keys of its menu
            // entries. Path spans are handled here only and skipped by the second pass.
            for (const PageSpan* span : spans) {
                const QStringList path = pathOf(*span);
                if (!path.isEmpty()) {
                    const ShownWindow* window = program_.windowOfPath(path);
                    if (window != nullptr && !window->main) {
                        for (const ShownWord& word : window->words) {
                            if (word.kind == ShownWord::Tab && word.text == shownText(path.last()))
                                tabs << NamedTab{window, word.tabs, word.page, path.last()};
                        }
                    }
                    // A path of two or more steps whose last step is a calendar menu entry with
                    // its own key records that key.
                    if (path.size() >= 2) {
                        for (const Found& found : find(path.last(), {&program_.calendar()})) {
                            if (found.word->kind == ShownWord::MenuEntry &&
                                !found.word->keys.isEmpty())
                                keysShown << qMakePair(span, found.word->keys);
                        }
                    }
                    continue;
                }
                if (!keyOfSpan(*span).isEmpty())
                    continue;
                // A tab-hinted span names a tab of each non-main window of the place that has a
                // tab of that text.
                if (tabHint(*span)) {
                    for (const Found& found : find(span->text, place)) {
                        if (found.word->kind == ShownWord::Tab && !found.window->main)
                            tabs << NamedTab{found.window, found.word->tabs, found.word->page,
                                             span->text};
                    }
                }
            }
            // Second pass: report keys and shown words that do not fit.
            for (const PageSpan* span : spans) {
                if (!pathOf(*span).isEmpty())
                    continue;
                const QString key = keyOfSpan(*span);
                const QList<Found> found = find(span->text, place);
                // A key reports its problem only when no word of that text is shown in the place,
                // since "Delete" can be both a key and a button.
                if (!key.isEmpty()) {
                    const QString wrong = keyFault(*span, key, place);
                    if (!wrong.isEmpty() && found.isEmpty())
                        fault(*span, wrong);
                    continue;
                }
                // Each hint drops the found words of the wrong kind; with no hint, every found
                // word fits.
                QList<Found> fitting;
                for (const Found& f : found) {
                    const ShownWord::Kind kind = f.word->kind;
                    if (tabHint(*span) && kind != ShownWord::Tab)
                        continue;
                    if (menuHint(*span) && kind != ShownWord::Menu)
                        continue;
                    if (tickHint(*span) && kind != ShownWord::CheckBox && kind != ShownWord::Option)
                        continue;
                    if (clickHint(*span) && !clickable(kind))
                        continue;
                    fitting << f;
                }
                if (fitting.isEmpty()) {
                    // A lead-in is skipped only when the place shows its text nowhere; shown there
                    // as the wrong kind, it is still reported.
                    if (found.isEmpty() && leadIn(*span))
                        continue;
                    // Lists every window showing the text, with its kind, to point at where the
                    // word really is.
                    QStringList elsewhere;
                    for (const ShownWindow& window : program_.windows()) {
                        for (const ShownWord& word : window.words) {
                            if (word.text == shownText(span->text))
                                elsewhere << QStringLiteral("%1 of %2")
                                                 .arg(kindName(word.kind), window.name);
                        }
                    }
                    elsewhere.removeDuplicates();
                    fault(*span,
                          QStringLiteral("**%1** is %2 in %3%4")
                              .arg(span->text,
                                   found.isEmpty() ? QStringLiteral("shown nowhere")
                                                   : QStringLiteral("not what the page calls it"),
                                   names(place).join(QStringLiteral(", ")),
                                   elsewhere.isEmpty()
                                       ? QString()
                                       : QStringLiteral(" (the program shows it as %1)")
                                             .arg(elsewhere.join(QStringLiteral(", ")))));
                    continue;
                }
                for (const Found& f : fitting) {
                    if (!f.word->keys.isEmpty())
                        keysShown << qMakePair(span, f.word->keys);
                }
                // On the one tab the sentence names, where it lies in that tab's window (in one
                // of them, where windows have a tab of that name).
                QSet<QString> tabNames;
                for (const NamedTab& tab : tabs)
                    tabNames.insert(tab.text);
                // Checked only when the sentence names exactly one tab text, and not for the tab
                // span itself.
                if (tabNames.size() != 1 || tabHint(*span))
                    continue;
                bool inThoseWindows = false;
                bool onTheTab = false;
                QStringList onOthers;
                for (const NamedTab& tab : tabs) {
                    for (const Found& f : fitting) {
                        if (f.window != tab.window)
                            continue;
                        inThoseWindows = true;
                        // A control in another tab set than the named tab, or on that tab's page,
                        // counts as on the tab. Only a control on a sibling page of the same set
                        // is wrong, and its page's tab is recorded.
                        if (f.word->tabs != tab.tabs || f.word->page == tab.page) {
                            onTheTab = true;
                            continue;
                        }
                        for (const ShownWord& other : f.window->words) {
                            if (other.kind == ShownWord::Tab && other.tabs == f.word->tabs &&
                                other.page == f.word->page)
                                onOthers
                                    << QStringLiteral("%1 of %2").arg(other.text, f.window->name);
                        }
                    }
                }
                // Reported only when some fitting word lies in a named tab's window and none lies
                // on the tab; all named tabs share one text, so the first one names it.
                if (inThoseWindows && !onTheTab)
                    fault(*span, QStringLiteral("**%1** lies on the tab %2, not on %3")
                                     .arg(span->text, onOthers.join(QStringLiteral(", ")),
                                          tabs.first().text));
            }
            // A key given beside a menu entry or control that names its own.
            const PageSpan* firstKey = nullptr;
            // Any mismatch below is reported at the first key span of the sentence; a sentence
            // without a key gives no such report.
            for (const PageSpan* span : spans) {
                if (firstKey == nullptr && !keyOfSpan(*span).isEmpty())
                    firstKey = span;
            }
            if (firstKey != nullptr) {
                // Alt+5 beside a menu entry that names Alt+4 is reported, because none of that
                // entry's keys is among the sentence's keys.
                for (const auto& [span, shown] : keysShown) {
                    const bool given =
                        std::any_of(shown.begin(), shown.end(),
                                    [&](const QString& key) { return keys.contains(key); });
                    if (!given)
                        fault(*firstKey,
                              QStringLiteral("**%1** is not the key that **%2** names (%3)")
                                  .arg(keys.join(QStringLiteral("**, **")), span->text,
                                       shown.join(QStringLiteral(", "))));
                }
            }
        }
    }
    // Reports come in page order: by block, then by sentence, then by span.
    return faults;
}
