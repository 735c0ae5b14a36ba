#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class QMenu;
class QWidget;

// What the running program shows, window by window, read from the windows as built: their
// titles, menus, tabs and controls, the keys their texts name, the buttons of its boxes, and
// what a key pressed in a window makes the program do. The program runs in one language, so
// every text is the text of that language.

// What stands between two steps of a menu path on a page ("File › Print").
inline const QString kMenuStep = QStringLiteral(" \u203A ");

// A text as the program shows it, as a page writes it: without the accelerator's "&", the
// keys the program adds after a tab or in brackets, and the dots, colons and blanks at its
// end ("Export...", "Mark as... [Alt][1]", "Browse network path :").
QString shownText(QString text);

// A key or a combination as a page writes it ("Alt+4", "Shift+Ctrl", "F5"), in one spelling
// whatever the order of its modifiers; "" for a text that is no key. A text without a
// modifier is a key only where it names one that types nothing (F1 to F12, Enter, Esc,
// Insert, Delete, Tab, Backspace, Home, End, Page Up, Page Down) or is a modifier alone.
QString keyOf(const QString& text);

// The keys a text of the program names: each run of bracketed keys ("[Alt][1]", "[F5]",
// "[Ctrl][-]") as one combination.
QStringList keysNamedIn(const QString& text);

struct ShownWord {
    enum Kind { Title, Menu, MenuEntry, Tab, Button, IconButton, CheckBox, Option, Label, Frame };
    QString text;
    Kind kind = Label;
    QString tabs;      // the tab control it lies on ("" outside any)
    int page = -1;     // the index of its tab page there
    QStringList keys;  // the keys its text or tool tip names
};

struct ShownWindow {
    QString name;        // its title, for the reports
    QStringList titles;  // the titles a page may call it by
    QList<ShownWord> words;
    QStringList tips;  // the tool tips of its controls, tabs and commands
    QPointer<QWidget> widget;
    bool boxes = false;  // the buttons of the program's boxes, not a window
    bool main = false;   // the calendar window
};

// The words of a window (with every tab and control, also those shown only at times) and of
// its menus.
ShownWindow wordsOfWindow(QWidget* window);

// A menu path of a page walked in the running program's calendar window ("File › Program
// preferences › General"): its first step is a menu of the calendar window, each next step
// an entry of the menu before it; after a command that opens a window, the steps are that
// window's tabs, then a control on the tab. Empty when the program has every step, else what
// it misses; `opened` gets the window that a command of the path opened.
QString walkMenuPath(const QStringList& steps, QWidget** opened = nullptr);

// What a key pressed in a window made the program do.
struct KeyEffect {
    bool taken = false;  // the program acted on it
    QString what;        // what it did, for the reports
};

// The running program, its windows read once. `start` starts it anew (after a key that ended
// it); the windows a receptionist works in are opened as the user opens them, together with
// every window that a menu path of `paths` goes into.
class ShownProgram {
  public:
    ShownProgram(std::function<void()> start, const QList<QStringList>& paths);

    const QList<ShownWindow>& windows() const { return windows_; }
    const ShownWindow& boxes() const { return windows_.first(); }
    const ShownWindow& calendar() const { return windows_.at(1); }

    // The window a menu path leads to: the one its command opens, where that is one of the
    // windows read; nullptr for another command (one that acts in the calendar window, or
    // opens a window not read) and for a path that is not one of the program's.
    const ShownWindow* windowOfPath(const QStringList& steps) const;

    // Presses the key in the window (as the user meets it: the calendar window with an
    // appointment selected in its grid, another window just opened), answering every box with
    // Cancel, and tells what the program did: took the key at the control that has the focus,
    // asked, closed a window or opened one, changed what the grid shows or the appointments.
    KeyEffect press(const ShownWindow& window, const QString& key);

  private:
    void read(const QList<QStringList>& paths);
    QWidget* prepare(const ShownWindow& window);

    std::function<void()> start_;
    QList<ShownWindow> windows_;
    QHash<QString, int> windowOfPath_;  // "File › Program preferences › General" to its window
    QHash<QAction*, int> openers_;      // the commands that open the windows read at the start
    QHash<QString, KeyEffect> pressed_;
};
