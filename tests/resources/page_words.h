#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "page_markup.h"
#include "shown_program.h"

// The words a page sets in bold, held against the running program: each is a menu path (read
// by the walk of the paths), a key, or a word the program shows (a window's title, a menu, an
// entry of it, a tab, a button, a check box, an option, a label, a frame's title, a button of a
// box) in a window of the place where the page sets it. A word in bold at the very start of a
// paragraph or list item that the program does not show is the item's heading (a lead-in): it
// has two words or more, or ends with "." or is followed by ":". Emphasis is set in italics.
//
// The place of a word is the sentence it stands in: the windows the sentence names (by a menu
// path that opens one, by a window's title, by a name the pages give a window, as in "the
// person window (**Window › Search for Clients / details**)", or as "the calendar window");
// where the sentence names none, those its paragraph or list item names; where that names
// none, those of its section. The calendar window, whose menus every path starts from, and the
// boxes are always in place.
//
// What stands around a word says more: "**Book** tab" is a tab of its window, and in a
// sentence that names one tab (so, or as the last step of a path), the other words it names
// in that window lie on that tab; "the **Extras** menu" is a menu; "tick **X**" and
// "**X** ticked" a check box or option; "click **X**" something that takes a click. A key
// ("Alt+4", "F5", "Enter") is one that the program names in that place (a menu entry's or
// tool tip's "[Alt][4]") or that it acts on there, pressed as the user meets the window; a
// modifier held during a drag ("Alt", "Shift+Ctrl") is one each of whose keys the program
// names there. A sentence that gives a key beside a menu entry or control that names its own
// key gives that one.
class BoldWords {
  public:
    // The names the pages give windows are read from `pages`.
    BoldWords(ShownProgram& program, const QList<Page>& pages);

    // What is wrong with the page's words in bold, one line each: "page:line: **word** ...".
    QStringList faultsOf(const Page& page);

    // The windows of the place where the page sets a word (the calendar window and the boxes
    // included).
    QList<const ShownWindow*> placeOf(const Page& page, const PageSpan& span) const;

  private:
    struct Found {
        const ShownWindow* window;
        const ShownWord* word;
    };
    QList<const ShownWindow*> namedIn(const PageBlock& block, int sentence) const;
    QList<const ShownWindow*> placeOf(const Page& page, const PageBlock& block, int sentence) const;
    QList<Found> find(const QString& text, const QList<const ShownWindow*>& place) const;
    QString keyFault(const PageSpan& span, const QString& key,
                     const QList<const ShownWindow*>& place);
    const ShownWindow* windowTitled(const QString& title) const;

    ShownProgram& program_;
    QHash<QString, const ShownWindow*> nouns_;  // "person window" to its window
};

// The menu path a word in bold is, split into its steps; empty for another word.
QStringList pathOf(const PageSpan& span);

// Whether a word in bold is a key rather than the name of a control ("**Delete** tab" is the
// tab).
QString keyOfSpan(const PageSpan& span);
