/*
 * Reads the calendar program's windows as a user sees them and tests what keys do in them. `read`
 * opens each window from a menu command or a path of menu steps, turns its titles, tabs, buttons,
 * labels, frames, menu entries, tool tips and the keys they name into a ShownWindow, then hides it
 * again. Texts pass through `shownText` and keys through `keyOf`, so a page's words compare with
 * the program's. `windowOfPath` and `prepare` rely on the indexes into `windows_` that `read`
 * keeps in `openers_` and `windowOfPath_`. `press` prepares a window, sends one key, and notes any
 * prompt, close, window change, grid change or change to stored appointments, caching the result
 * per window name and key.
 */
#include "shown_program.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>
#include <algorithm>

#include "calendar/desk_entries.h"
#include "calendar/frm_terminliste.h"
#include "core/db_connection.h"
#include "core/texts.h"
#include "core/try_again_box.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/os/record_text.h"
#include "platform/ui/grid_model.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/prompts.h"

namespace {

// The modifiers in the one order the keys are written in here.
const QStringList& modifierNames() {
    // `keyOf` writes held modifiers in this order, so "Ctrl+Shift+A" and "Shift+Ctrl+A" both
    // become "Shift+Ctrl+A"; `press` matches parts against these exact spellings.
    static const QStringList names{QStringLiteral("Shift"), QStringLiteral("Ctrl"),
                                   QStringLiteral("Alt"), QStringLiteral("Meta")};
    return names;
}

// A key that types nothing, as a page writes it, by its spellings.
QString namedKey(const QString& name) {
    // Keys are the lowercased spellings and values the one name used everywhere else, so "ESC",
    // "esc" and "Escape" all give "Esc"; an unknown name gives an empty string.
    static const QHash<QString, QString> keys{
        {QStringLiteral("enter"), QStringLiteral("Enter")},
        {QStringLiteral("return"), QStringLiteral("Enter")},
        {QStringLiteral("esc"), QStringLiteral("Esc")},
        {QStringLiteral("escape"), QStringLiteral("Esc")},
        {QStringLiteral("insert"), QStringLiteral("Insert")},
        {QStringLiteral("ins"), QStringLiteral("Insert")},
        {QStringLiteral("delete"), QStringLiteral("Delete")},
        {QStringLiteral("del"), QStringLiteral("Delete")},
        {QStringLiteral("tab"), QStringLiteral("Tab")},
        {QStringLiteral("backspace"), QStringLiteral("Backspace")},
        {QStringLiteral("home"), QStringLiteral("Home")},
        {QStringLiteral("end"), QStringLiteral("End")},
        {QStringLiteral("page up"), QStringLiteral("PageUp")},
        {QStringLiteral("pageup"), QStringLiteral("PageUp")},
        {QStringLiteral("page down"), QStringLiteral("PageDown")},
        {QStringLiteral("pagedown"), QStringLiteral("PageDown")},
    };
    // Only F1 to F12 count; "F13" or "F0" fall through to the table and give an empty string, and
    // "f5" becomes "F5".
    static const QRegularExpression function(QStringLiteral("^[fF]([1-9]|1[0-2])$"));
    if (function.match(name).hasMatch())
        return name.toUpper();
    return keys.value(name.toLower());
}

// Turns a name produced by `keyOf` into a Qt key. "F5" gives Key_F1 + 5 - 1, relying on Qt's
// function keys having consecutive values. Any other single character gives its uppercase code
// point, which for Latin letters and digits equals the Qt key ("s" gives 'S', that is Key_S).
Qt::Key qtKey(const QString& name) {
    static const QHash<QString, Qt::Key> keys{
        {QStringLiteral("Enter"), Qt::Key_Return},
        {QStringLiteral("Esc"), Qt::Key_Escape},
        {QStringLiteral("Insert"), Qt::Key_Insert},
        {QStringLiteral("Delete"), Qt::Key_Delete},
        {QStringLiteral("Tab"), Qt::Key_Tab},
        {QStringLiteral("Backspace"), Qt::Key_Backspace},
        {QStringLiteral("Home"), Qt::Key_Home},
        {QStringLiteral("End"), Qt::Key_End},
        {QStringLiteral("PageUp"), Qt::Key_PageUp},
        {QStringLiteral("PageDown"), Qt::Key_PageDown},
        {QStringLiteral("+"), Qt::Key_Plus},
        {QStringLiteral("-"), Qt::Key_Minus},
    };
    if (keys.contains(name))
        return keys.value(name);
    // "F" alone is the letter F, so only longer names are read as function keys.
    if (name.size() > 1 && name.startsWith(u'F'))
        return static_cast<Qt::Key>(Qt::Key_F1 + name.mid(1).toInt() - 1);
    return static_cast<Qt::Key>(name.at(0).toUpper().unicode());
}

// A widget's place among the tabs of its window: the tab control and the index of its page.
void tabPlace(const QWidget* widget, QString& tabs, int& page) {
    // A QTabWidget keeps its pages in an internal QStackedWidget, so the tab widget is found as
    // the grandparent of whichever ancestor is the page. The walk stops at the window and leaves
    // `tabs` and `page` as the caller set them when no tab widget is found.
    for (const QWidget* w = widget; w != nullptr && !w->isWindow(); w = w->parentWidget()) {
        const auto* stack = qobject_cast<const QStackedWidget*>(w->parentWidget());
        const auto* tabWidget =
            stack != nullptr ? qobject_cast<const QTabWidget*>(stack->parentWidget()) : nullptr;
        if (tabWidget != nullptr) {
            tabs = tabWidget->objectName();
            // indexOf takes a non-const widget, hence the cast; it is only read.
            page = tabWidget->indexOf(const_cast<QWidget*>(w));
            return;
        }
    }
}

// The lines of a label's text as shown: rich text as its plain text.
QStringList shownLines(const QLabel* label) {
    QString text = label->text();
    // Rich text is rendered through a document so tags and entities do not end up in the compared
    // lines.
    if (Qt::mightBeRichText(text)) {
        QTextDocument document;
        document.setHtml(text);
        text = document.toPlainText();
    }
    QStringList lines;
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("[\\r\\n]+")))) {
        // Lines that are empty after `shownText`, such as a lone "…" or a bracketed key, are
        // dropped.
        if (!shownText(line).isEmpty())
            lines << shownText(line);
    }
    return lines;
}

// Adds every entry of a menu and, depth first, of its submenus, so a submenu's title comes before
// its own entries. An entry's keys are those named in brackets in its text plus its shortcut, read
// in portable form ("Ctrl+S"), whose modifier spellings match `modifierNames`.
void addMenu(ShownWindow& window, const QMenu* menu) {
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator() || shownText(action->text()).isEmpty())
            continue;
        ShownWord word{
            shownText(action->text()), ShownWord::MenuEntry, {}, -1, keysNamedIn(action->text())};
        if (!action->shortcut().isEmpty())
            word.keys << keyOf(action->shortcut().toString(QKeySequence::PortableText));
        window.words << word;
        if (action->menu() != nullptr)
            addMenu(window, action->menu());
    }
}

// The entry of a menu that reads `step`. Entries the program shows only for some cells (the
// person's commands on an appointment, "Create new appointment" on an empty cell) count
// whether they show at the moment or not.
QAction* entryOf(const QList<QAction*>& actions, const QString& step) {
    // Both sides go through `shownText`, so "&Save..." matches "Save"; the first matching entry
    // wins.
    for (QAction* action : actions) {
        if (!action->isSeparator() && shownText(action->text()) == shownText(step))
            return action;
    }
    return nullptr;
}

// The names listed in `walkMenuPath`'s messages when a step is not found.
QStringList entriesOf(const QList<QAction*>& actions) {
    QStringList names;
    for (QAction* action : actions) {
        if (!action->isSeparator())
            names << shownText(action->text());
    }
    return names;
}

// Popup menus are top-level widgets too; leaving them out means the difference of two calls names
// only the windows a command opened.
QSet<QWidget*> shownWindows() {
    QSet<QWidget*> windows;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && qobject_cast<QMenu*>(window) == nullptr)
            windows.insert(window);
    }
    return windows;
}

// The tab page of `inside` whose tab reads `step`.
QWidget* tabPage(QWidget* inside, const QString& step) {
    // `findChildren` searches recursively, so tabs of nested tab widgets count; the first match in
    // the order returned wins.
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
    // Buttons are searched before labels and labels before group boxes, so where a button and a
    // label read alike the button is found.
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

// The menu command at the end of a path, without triggering anything; nullptr where the path
// is no path of the calendar's menus.
QAction* commandOfPath(const QStringList& steps) {
    // A command reached before the last step is returned at once, because the remaining steps lie
    // in the window it opens. For {"File", "Print", "Preview"}, where "Print" is a command,
    // "Print" is returned. A path ending on a submenu, or with any step not found, gives nullptr.
    QMenu* menu = nullptr;
    QAction* entry = entryOf(calendar::frmTerminliste().menuBar()->actions(), steps.first());
    for (qsizetype i = 1; entry != nullptr && i < steps.size(); ++i) {
        menu = entry->menu();
        if (menu == nullptr)
            return entry;
        entry = entryOf(menu->actions(), steps[i]);
    }
    return entry != nullptr && entry->menu() == nullptr ? entry : nullptr;
}

// Answers every prompt with Cancel and counts them.
class CancellingPrompts : public ui::PromptBackend {
  public:
    // Installs itself as the prompt backend for its lifetime and puts the previous one back on
    // destruction, so instances nest and the innermost one answers; copying is deleted because two
    // copies would restore the backend twice.
    CancellingPrompts() : previous_(ui::promptBackend()) { ui::setPromptBackend(this); }
    ~CancellingPrompts() override { ui::setPromptBackend(previous_); }
    CancellingPrompts(const CancellingPrompts&) = delete;
    CancellingPrompts& operator=(const CancellingPrompts&) = delete;

    ui::PromptAnswer show(const ui::PromptRequest& request) override {
        shown.push_back(request);
        // Answers with the cancel result that belongs to the request's style, and keeps the
        // request for the caller to inspect.
        return {ui::cancelResultOfStyle(request.style), {}, true};
    }
    std::vector<ui::PromptRequest> shown;

  private:
    ui::PromptBackend* previous_;
};

// Keeps every window open: a close asked for is noted instead.
class CloseCatcher : public QObject {
  public:
    // An application-wide event filter: each window's close is swallowed and noted, so a key that
    // would close a window leaves it available for the next press.
    CloseCatcher() { qApp->installEventFilter(this); }
    ~CloseCatcher() override { qApp->removeEventFilter(this); }
    CloseCatcher(const CloseCatcher&) = delete;
    CloseCatcher& operator=(const CloseCatcher&) = delete;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow()) {
            closed = true;
            event->ignore();
            return true;
        }
        return false;
    }
    bool closed = false;
};

// What the calendar's grid shows: its cells' texts and the selection.
QString gridPicture() {
    // The current cell and selection end come first, then every cell's text, each followed by the
    // unit separator \x1f so neighbouring texts cannot run together. Any change of selection or
    // text changes the string.
    const ui::GridModel& g = calendar::frmTerminliste().grid();
    QString picture =
        QStringLiteral("%1,%2,%3,%4;").arg(g.row()).arg(g.col()).arg(g.rowSel()).arg(g.colSel());
    for (int row = 0; row < g.rows(); ++row) {
        for (int col = 0; col < g.cols(); ++col)
            picture += g.textMatrix(row, col) + QLatin1Char('\x1f');
    }
    return picture;
}

// The appointments as stored, in short.
QString storedAppointments() {
    // Count, a weighted sum over id, patient and presence (Nz turns null into 0), and the latest
    // change time; comparing the string before and after a key tells whether the key changed the
    // stored appointments.
    db::Recordset rs = core::gDB.openRecordset(QStringLiteral(
        "SELECT Count(*) AS n, Sum(Kennummer + Nz(Patient_Id, 0) * 3 + Nz(Anwesend, 0) * 7) AS s, "
        "Max(Datum_Bearbeitung) AS m FROM Termine"));
    return rs.value(QStringLiteral("n")).toString() + QLatin1Char('/') +
           rs.value(QStringLiteral("s")).toString() + QLatin1Char('/') +
           rs.value(QStringLiteral("m")).toString();
}

}  // namespace

// "&Save &&Close...\tCtrl+S" keeps the part before the tab, protects "&&" as \x01, drops the
// mnemonic "&", restores "&", and loses the trailing "...", giving "Save &Close". "Print [F5]:"
// loses its bracketed key and colon and gives "Print".
QString shownText(QString text) {
    text = text.section(QLatin1Char('\t'), 0, 0);
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    static const QRegularExpression trailer(QStringLiteral("(\\s*\\[[^\\]]*\\])+\\s*$"));
    text.remove(trailer);
    static const QRegularExpression end(QStringLiteral("[\\s.:\u2026]+$"));
    text.remove(end);
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.replace(blanks, QStringLiteral(" ")).trimmed();
}

// "Ctrl+Shift+s" holds Ctrl and Shift, reads "s" as S because a modifier is held, and returns
// "Shift+Ctrl+S". An empty result means the text is no key: a repeated modifier, a part after the
// key, an unknown name or a bare letter without a modifier. Modifiers alone ("Ctrl") are returned
// as they are.
QString keyOf(const QString& text) {
    QString rest = text.trimmed();
    QStringList held;
    QString key;
    while (!rest.isEmpty()) {
        // The search for '+' starts at 1, so a part that begins with "+" is the plus key: "Ctrl++"
        // splits into "Ctrl" and "+" and returns "Ctrl++".
        const qsizetype plus = rest.indexOf(u'+', 1);
        const QString part = plus < 0 ? rest : rest.left(plus);
        rest = plus < 0 ? QString() : rest.mid(plus + 1);
        const auto modifier = std::find_if(
            modifierNames().begin(), modifierNames().end(),
            [&](const QString& name) { return name.compare(part, Qt::CaseInsensitive) == 0; });
        if (modifier != modifierNames().end() && key.isEmpty()) {
            if (held.contains(*modifier))
                return QString();
            held << *modifier;
            continue;
        }
        // The key must be the last part: "A+Ctrl" has more after a non-modifier and gives an empty
        // string.
        if (!key.isEmpty() || !rest.isEmpty())
            return QString();
        key = namedKey(part);
        if (key.isEmpty() && !held.isEmpty() && part.size() == 1 &&
            (part.at(0).isLetterOrNumber() || part == QLatin1String("+") ||
             part == QLatin1String("-")))
            key = part.toUpper();
        if (key.isEmpty())
            return QString();
    }
    QStringList combination;
    for (const QString& modifier : modifierNames()) {
        if (held.contains(modifier))
            combination << modifier;
    }
    if (!key.isEmpty())
        combination << key;
    return combination.join(u'+');
}

// Each run of adjacent bracketed names, each of 1 to 12 characters, is one key: "Save [Ctrl][S]"
// gives "Ctrl+S", and "[Ctrl+S]" gives the same. A bracketed run that is no key, such as "[Dr.
// Adler]", is dropped by `keyOf`.
QStringList keysNamedIn(const QString& text) {
    static const QRegularExpression run(QStringLiteral("(?:\\[[^\\[\\]]{1,12}\\])+"));
    static const QRegularExpression one(QStringLiteral("\\[([^\\[\\]]{1,12})\\]"));
    QStringList keys;
    for (const QRegularExpressionMatch& match : run.globalMatch(text)) {
        QStringList parts;
        for (const QRegularExpressionMatch& part : one.globalMatch(match.captured(0)))
            parts << part.captured(1).trimmed();
        const QString key = keyOf(parts.join(u'+'));
        if (!key.isEmpty())
            keys << key;
    }
    return keys;
}

// Collects the words of one window with their kinds, their tab places and the keys named in their
// tool tips, plus every tool tip as a text of its own.
ShownWindow wordsOfWindow(QWidget* window) {
    ShownWindow shown;
    shown.widget = window;
    QString title = window->windowTitle();
    if (!core::gTitle.isEmpty()) {
        // The program's title after a space is cut off; `program > 0` leaves a title that begins
        // with it untouched.
        const qsizetype program = title.indexOf(QLatin1Char(' ') + core::gTitle);
        if (program > 0)
            title.truncate(program);
    }
    shown.name = title.trimmed();
    if (!shown.name.isEmpty()) {
        shown.titles << shown.name;
        shown.words << ShownWord{shown.name, ShownWord::Title, {}, -1, {}};
    }
    // Tabs of tab widgets keep the control's name and the tab's index, so a word on a page can be
    // tied to the tab that shows it.
    for (const QTabWidget* tabs : window->findChildren<const QTabWidget*>()) {
        for (int i = 0; i < tabs->count(); ++i)
            shown.words << ShownWord{shownText(tabs->tabText(i)), ShownWord::Tab,
                                     tabs->objectName(), i, keysNamedIn(tabs->tabToolTip(i))};
    }
    for (const QTabBar* bar : window->findChildren<const QTabBar*>()) {
        // Tab bars owned by a tab widget were read above; only stand-alone bars are read here.
        if (qobject_cast<const QTabWidget*>(bar->parentWidget()) != nullptr)
            continue;
        for (int i = 0; i < bar->count(); ++i)
            shown.words << ShownWord{shownText(bar->tabText(i)),
                                     ShownWord::Tab,
                                     {},
                                     -1,
                                     keysNamedIn(bar->tabToolTip(i))};
    }
    // An empty text is still placed but never added. A text with a trailing parenthesised part is
    // added twice: whole, and without that part.
    const auto add = [&](const QWidget* widget, const QString& text, ShownWord::Kind kind) {
        ShownWord word{text, kind, {}, -1, keysNamedIn(widget->toolTip())};
        tabPlace(widget, word.tabs, word.page);
        if (text.isEmpty())
            return;
        shown.words << word;
        // What a control adds in brackets after its text names what it acts on at the moment
        // ("current column as list (Dr. Adler)"): a page may leave it out.
        static const QRegularExpression added(QStringLiteral("^(.+?) \\([^()]*\\)$"));
        if (const auto match = added.match(text); match.hasMatch()) {
            word.text = match.captured(1);
            shown.words << word;
        }
    };
    for (const QAbstractButton* button : window->findChildren<const QAbstractButton*>()) {
        // Qt's internal buttons carry names starting with "qt_", and buttons on tab bars belong to
        // the tabs, so neither is a word of the program.
        if (button->objectName().startsWith(QLatin1String("qt_")) ||
            qobject_cast<const QTabBar*>(button->parentWidget()) != nullptr)
            continue;
        const QString text = shownText(button->text());
        const ShownWord::Kind kind =
            qobject_cast<const QCheckBox*>(button) != nullptr      ? ShownWord::CheckBox
            : qobject_cast<const QRadioButton*>(button) != nullptr ? ShownWord::Option
                                                                   : ShownWord::Button;
        add(button, text, kind);
        // A button that shows a sign or a letter is known by its tool tip.
        if (text.size() <= 2)
            add(button, shownText(button->toolTip()), ShownWord::IconButton);
    }
    for (const QLabel* label : window->findChildren<const QLabel*>()) {
        for (const QString& line : shownLines(label))
            add(label, line, ShownWord::Label);
        // A label's tool tip adds only its keys, as a word with no text.
        if (!label->toolTip().isEmpty())
            shown.words << ShownWord{
                QString(), ShownWord::Label, {}, -1, keysNamedIn(label->toolTip())};
    }
    for (const QGroupBox* box : window->findChildren<const QGroupBox*>())
        add(box, shownText(box->title()), ShownWord::Frame);
    for (const QWidget* widget : window->findChildren<const QWidget*>()) {
        if (!widget->toolTip().isEmpty())
            shown.tips << widget->toolTip();
        for (const QAction* action : widget->actions()) {
            // Qt gives an action without its own tool tip its text as tool tip, so only tool tips
            // that differ from the shown text are kept.
            if (action->toolTip() != shownText(action->text()) && !action->toolTip().isEmpty())
                shown.tips << action->toolTip();
        }
    }
    for (const QTabWidget* tabs : window->findChildren<const QTabWidget*>()) {
        for (int i = 0; i < tabs->count(); ++i)
            shown.tips << tabs->tabToolTip(i);
    }
    shown.tips.removeAll(QString());
    shown.tips.removeDuplicates();
    if (const auto* main = qobject_cast<const QMainWindow*>(window); main != nullptr) {
        // Only bar entries that open a menu are read; each menu's title becomes a word before its
        // entries.
        for (const QAction* action : main->menuBar()->actions()) {
            if (action->menu() == nullptr)
                continue;
            shown.words << ShownWord{shownText(action->text()), ShownWord::Menu, {}, -1, {}};
            addMenu(shown, action->menu());
        }
    }
    return shown;
}

// Returns an empty string on success, otherwise a message naming the missing step and what is
// there instead. `steps` must not be empty. Menu steps are followed entry by entry; a command
// followed by further steps is triggered, and the one window it opens takes the remaining steps as
// tabs or controls. A group box can be stepped into; after any other control nothing may follow.
QString walkMenuPath(const QStringList& steps, QWidget** opened) {
    if (opened != nullptr)
        *opened = nullptr;
    QMenuBar* bar = calendar::frmTerminliste().menuBar();
    QAction* title = entryOf(bar->actions(), steps.first());
    if (title == nullptr || title->menu() == nullptr)
        return QStringLiteral("the calendar window has no menu \"%1\"; its menus: %2")
            .arg(steps.first(), entriesOf(bar->actions()).join(QStringLiteral(", ")));
    QMenu* menu = title->menu();
    QWidget* inside = nullptr;
    for (qsizetype i = 1; i < steps.size(); ++i) {
        const QString& step = steps[i];
        if (menu != nullptr) {
            QAction* entry = entryOf(menu->actions(), step);
            if (entry == nullptr)
                return QStringLiteral("the menu \"%1\" has no entry \"%2\"; its entries: %3")
                    .arg(steps[i - 1], step, entriesOf(menu->actions()).join(QStringLiteral(", ")));
            menu = entry->menu();
            // A command as the last step is not triggered, so a path naming only a command
            // succeeds without opening anything.
            if (menu == nullptr && i + 1 < steps.size()) {
                // A command with steps after it: the window it opens.
                const QSet<QWidget*> before = shownWindows();
                entry->trigger();
                QApplication::processEvents();
                const QSet<QWidget*> shown = shownWindows() - before;
                // The trigger must open exactly one new window; none, or several, fails.
                if (shown.size() != 1)
                    return QStringLiteral("\"%1\" opens no window").arg(step);
                inside = *shown.begin();
                if (opened != nullptr)
                    *opened = inside;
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
            return QStringLiteral("\"%1\" shows no tab or control \"%2\"").arg(steps[i - 1], step);
        }
    }
    return QString();
}

// The program is started before it is read; reading opens its windows.
ShownProgram::ShownProgram(std::function<void()> start, const QList<QStringList>& paths)
    : start_(std::move(start)) {
    start_();
    read(paths);
}

void ShownProgram::read(const QList<QStringList>& paths) {
    // Every prompt shown while reading is cancelled; the requests are kept so their button texts
    // can be collected below.
    CancellingPrompts prompts;
    // The buttons of the boxes: the standard ones as a box shows them, and those a box of the
    // program names itself.
    ShownWindow boxes;
    boxes.name = QStringLiteral("a box");
    boxes.boxes = true;
    // This prompt goes to the cancelling backend, and its buttons are read from `prompts.shown`
    // below.
    core::AskTryAgainOrQuit(QString());
    for (const int style :
         {ui::vbOKCancel, ui::vbYesNoCancel, ui::vbAbortRetryIgnore, ui::vbRetryCancel}) {
        ui::PromptRequest request;
        request.style = style;
        QMessageBox box;
        ui::setUpMessageBox(box, request);
        for (const QAbstractButton* button : box.buttons())
            boxes.words << ShownWord{shownText(button->text()), ShownWord::Button, {}, -1, {}};
    }
    for (const ui::PromptRequest& request : prompts.shown) {
        for (const QString& text : request.buttonTexts)
            boxes.words << ShownWord{shownText(text), ShownWord::Button, {}, -1, {}};
    }
    // The boxes take index 0 and the calendar window index 1, which `known` starts with.
    windows_ << boxes;

    calendar::FrmTerminliste& main = calendar::frmTerminliste();
    // Its title names the day shown, not the window.
    windows_ << wordsOfWindow(&main);
    windows_.last().main = true;
    windows_.last().name = QStringLiteral("the calendar window");
    windows_.last().titles.clear();
    windows_.last().words.removeIf(
        [](const ShownWord& word) { return word.kind == ShownWord::Title; });

    // The windows a receptionist and an administrator work in, opened from the menus, and
    // those the paths of the pages go into.
    QHash<QWidget*, int> known{{&main, 1}};
    // Each window is read once and keeps its first index; a path, where given, maps to that index
    // so `prepare` can open the window again.
    const auto keep = [&](QWidget* window, const QString& path) {
        if (window == nullptr)
            return;
        if (!known.contains(window)) {
            known.insert(window, static_cast<int>(windows_.size()));
            windows_ << wordsOfWindow(window);
        }
        if (!path.isEmpty())
            windowOfPath_.insert(path, known.value(window));
    };
    // Selects the first cell below the fixed rows in column 1 before the commands are triggered,
    // as `prepare` does before opening such a window.
    QTest::mouseClick(
        main.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier,
        QPoint(main.grid().colPosPx(1) + 3, main.grid().rowPosPx(main.grid().fixedRows()) + 3));
    for (QAction* opener : {main.menuTermindetails, main.menuTerminsuche, main.menuPat,
                            main.menuPreferences, main.menuPrint1}) {
        const QSet<QWidget*> before = shownWindows();
        opener->trigger();
        QApplication::processEvents();
        const QSet<QWidget*> opened = shownWindows() - before;
        for (QWidget* window : opened)
            keep(window, QString());
        // Only a command that opened exactly one window is kept as that window's opener.
        if (opened.size() == 1)
            openers_.insert(opener, known.value(*opened.begin()));
        // Hiding each opened window keeps it out of the next command's difference of
        // `shownWindows`.
        for (QWidget* window : opened)
            window->hide();
    }
    // The desk of hand-overs, asked about a record whose letters read as two persons (a DOS
    // program's "SCHÄFER"), then let go of it.
    main.HandOverRecord(os::ReadRecordText(QByteArrayLiteral("NACHNAME=SCH\x8e"
                                                             "FER\r\nVORNAME=URSULA\r\n"
                                                             "STRASSE=Hauptstr. 5\r\nORT=Berlin"
                                                             "\r\n"))
                            .text,
                        [](const QString&) {});
    // Lets the desk appear before it is looked up by its object name.
    QApplication::processEvents();
    if (auto* desk = main.findChild<QDialog*>(QStringLiteral("HandOverDesk"))) {
        keep(desk, QString());
        desk->hide();
    }
    calendar::ForgetDeskEntries();
    for (const QStringList& steps : paths) {
        QWidget* opened = nullptr;
        // Only a path that succeeded and opened a window records it; every path's windows are
        // hidden so the next path starts from the calendar window.
        if (walkMenuPath(steps, &opened).isEmpty() && opened != nullptr) {
            keep(opened, steps.join(kMenuStep));
            opened->hide();
        }
        QApplication::processEvents();
    }
}

// The exact path is looked up first; otherwise the command the path names, which for a path into
// tabs of a window is the command that opens it.
const ShownWindow* ShownProgram::windowOfPath(const QStringList& steps) const {
    if (windowOfPath_.contains(steps.join(kMenuStep)))
        return &windows_.at(windowOfPath_.value(steps.join(kMenuStep)));
    QAction* command = commandOfPath(steps);
    if (command != nullptr && openers_.contains(command))
        return &windows_.at(openers_.value(command));
    return nullptr;
}

// Hides every window but the calendar window and activates it, then opens `window` as `read` did
// and returns it if it is visible. `window` must be an element of `windows_`, since its index is
// found by pointer arithmetic. The boxes window has neither an opener nor a path and gives
// nullptr.
QWidget* ShownProgram::prepare(const ShownWindow& window) {
    calendar::FrmTerminliste& main = calendar::frmTerminliste();
    for (QWidget* shown : shownWindows()) {
        if (shown != &main)
            shown->hide();
    }
    QApplication::processEvents();
    main.raise();
    QApplication::setActiveWindow(&main);
    QApplication::processEvents();
    const ui::GridModel& g = main.grid();
    if (window.main) {
        // An appointment of the day selected, as the keys of the calendar window act on it.
        for (int row = g.fixedRows(); row < g.rows(); ++row) {
            for (int col = g.fixedCols(); col < g.cols(); ++col) {
                // The first cell, row by row, of a visible column that holds an appointment is
                // clicked; with none, the grid just gets the focus.
                if (g.colWidthPx(col) > 0 && main.TableCells.value(row, col, 0) > 0) {
                    QTest::mouseClick(main.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier,
                                      QPoint(g.colPosPx(col) + 3, g.rowPosPx(row) + 3));
                    main.MSFlexGrid1->setFocus();
                    return &main;
                }
            }
        }
        main.MSFlexGrid1->setFocus();
        return &main;
    }
    const int index = static_cast<int>(&window - windows_.constData());
    QTest::mouseClick(main.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(g.colPosPx(1) + 3, g.rowPosPx(g.fixedRows()) + 3));
    for (auto opener = openers_.begin(); opener != openers_.end(); ++opener) {
        if (opener.value() == index) {
            opener.key()->trigger();
            QApplication::processEvents();
            return window.widget != nullptr && window.widget->isVisible() ? window.widget.data()
                                                                          : nullptr;
        }
    }
    for (auto path = windowOfPath_.begin(); path != windowOfPath_.end(); ++path) {
        if (path.value() == index) {
            walkMenuPath(path.key().split(kMenuStep));
            QApplication::processEvents();
            return window.widget != nullptr && window.widget->isVisible() ? window.widget.data()
                                                                          : nullptr;
        }
    }
    return nullptr;
}

KeyEffect ShownProgram::press(const ShownWindow& window, const QString& key) {
    // Results are cached by window name and key, so each pair is pressed at most once, failures
    // included.
    const QString id = window.name + QLatin1Char('\x1f') + key;
    if (pressed_.contains(id))
        return pressed_.value(id);
    KeyEffect effect;
    QStringList parts = key.split(u'+');
    // "Ctrl++" splits into "Ctrl", "", ""; dropping the last part and naming the new last one "+"
    // gives "Ctrl", "+".
    if (key.endsWith(QLatin1String("++"))) {
        parts.removeLast();
        parts.last() = QStringLiteral("+");
    }
    Qt::KeyboardModifiers modifiers;
    // A key ending on a modifier has no name and is not pressed. Parts other than Shift, Ctrl and
    // Alt are taken as Meta.
    const QString name = modifierNames().contains(parts.last()) ? QString() : parts.takeLast();
    for (const QString& part : parts) {
        modifiers |= part == QLatin1String("Shift")  ? Qt::ShiftModifier
                     : part == QLatin1String("Ctrl") ? Qt::ControlModifier
                     : part == QLatin1String("Alt")  ? Qt::AltModifier
                                                     : Qt::MetaModifier;
    }
    QWidget* target = nullptr;
    if (name.isEmpty()) {
        effect.what = QStringLiteral("a modifier alone does nothing by itself");
    } else {
        // Prompts shown while the window opens are cancelled here and do not count as the key's
        // effect.
        CancellingPrompts opening;
        target = prepare(window);
        if (target == nullptr)
            effect.what = QStringLiteral("the window could not be opened to press it there");
    }
    if (target != nullptr) {
        // The key goes to the focused widget if it lies in the target window, else to the window;
        // the guarded pointer lets the release be skipped if the press deleted that widget.
        QPointer<QWidget> focus = QApplication::focusWidget();
        if (focus == nullptr || focus->window() != target)
            focus = target;
        const QString focusName = focus->objectName();
        // Snapshots taken before the key, to compare with after.
        const QString grid = gridPicture();
        const QString stored = storedAppointments();
        const QSet<QWidget*> before = shownWindows();
        QStringList what;
        {
            // Prompts and close requests are caught only during the key and its events; both
            // objects end before the windows are compared.
            CancellingPrompts prompts;
            CloseCatcher closes;
            QKeyEvent press(QEvent::KeyPress, qtKey(name), modifiers);
            QApplication::sendEvent(focus, &press);
            if (press.isAccepted())
                what << QStringLiteral("took it at %1").arg(focusName);
            if (focus != nullptr) {
                QKeyEvent release(QEvent::KeyRelease, qtKey(name), modifiers);
                QApplication::sendEvent(focus, &release);
            }
            QApplication::processEvents();
            if (!prompts.shown.empty())
                what << QStringLiteral("asked \"%1\"")
                            .arg(prompts.shown.front().text.section(u'\n', 0, 0));
            if (closes.closed)
                what << QStringLiteral("closed a window");
        }
        if (shownWindows() != before)
            what << QStringLiteral("opened or hid a window");
        if (gridPicture() != grid)
            what << QStringLiteral("changed what the grid shows");
        if (storedAppointments() != stored)
            what << QStringLiteral("changed the appointments");
        // A key counts as taken when anything at all was noted.
        effect.taken = !what.isEmpty();
        effect.what = effect.taken ? what.join(QStringLiteral(", "))
                                   : QStringLiteral("nothing, pressed at %1").arg(focusName);
        // Windows hidden after the press may prompt; those prompts are cancelled too, leaving only
        // the calendar window for the next press.
        CancellingPrompts closing;
        for (QWidget* shown : shownWindows()) {
            if (shown != &calendar::frmTerminliste())
                shown->hide();
        }
        QApplication::processEvents();
    }
    pressed_.insert(id, effect);
    return effect;
}
