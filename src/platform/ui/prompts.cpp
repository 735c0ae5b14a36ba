/*
 * Shows the program's prompts (message boxes, text and password input, open and save file dialogs,
 * folder choice) by building a PromptRequest and passing it to ask. ask marks a modal prompt open
 * for its whole run, runs the before-prompt hooks, then hands the request to an installed backend,
 * answers it as cancelled when there is no display, or shows the Qt dialogs. A title falls back
 * from the given one to the default title, then to the application name. A message style is split
 * into its buttons, icon and default button, and a box closed without a matching button answers
 * with the style's cancel result.
 */
#include "platform/ui/prompts.h"

#include "platform/ui/before_prompt.h"
#include "platform/ui/window_manager_frame.h"
#include "platform/ui/window_placement.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace ui {

// GuardedTimer reads this to skip ticks while a prompt is open.
bool gModalPromptOpen = false;

namespace {

// The store is built on first call, so it exists even when used from other static initialisers.
QString& defaultTitleStore() {
    static QString title;
    return title;
}

PromptBackend*& installedBackend() {
    // Null means no backend is installed, and ask falls back to the headless check and the Qt
    // dialogs.
    static PromptBackend* backend = nullptr;
    return backend;
}

QString resolveTitle(const QString& title) {
    if (!title.isEmpty()) {
        return title;
    }
    if (!defaultTitleStore().isEmpty()) {
        return defaultTitleStore();
    }
    return QCoreApplication::applicationName();
}

// Turns every backslash into a forward slash; for example "C:\data\a.txt" becomes "C:/data/a.txt".
QString toNativeSlashes(const QString& path) {
    QString result = path;
    result.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return result;
}

// The proposed file and start folder joined into one start path for the dialog.
QString startPath(const QString& fileName, const QString& directory) {
    const QString file = toNativeSlashes(fileName);
    const QString dir = toNativeSlashes(directory);
    if (file.isEmpty()) {
        return dir;
    }
    // For example, file "a.txt" and folder "C:/x" give "C:/x/a.txt"; an absolute file name is used
    // as it is, and an empty file name gives the folder alone.
    if (QDir::isAbsolutePath(file) || dir.isEmpty()) {
        return file;
    }
    return QDir(dir).filePath(file);
}

// A result that is not listed maps to NoButton, which matches no added button.
QMessageBox::StandardButton standardButtonFor(int result) {
    switch (result) {
        case vbOK:
            return QMessageBox::Ok;
        case vbCancel:
            return QMessageBox::Cancel;
        case vbAbort:
            return QMessageBox::Abort;
        case vbRetry:
            return QMessageBox::Retry;
        case vbIgnore:
            return QMessageBox::Ignore;
        case vbYes:
            return QMessageBox::Yes;
        case vbNo:
            return QMessageBox::No;
        default:
            return QMessageBox::NoButton;
    }
}

QMessageBox::Icon iconFor(int icon) {
    switch (icon) {
        case vbCritical:
            return QMessageBox::Critical;
        case vbQuestion:
            return QMessageBox::Question;
        case vbExclamation:
            // vbExclamation is shown with Qt's warning icon.
            return QMessageBox::Warning;
        case vbInformation:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

// Shows a prompt with the arrow cursor even while the program shows the wait cursor,
// so that the user sees the box can be answered.
class ArrowCursorScope {
  public:
    // The arrow is pushed onto Qt's override cursor stack only when a cursor is already
    // overridden, and the destructor pops it, so the earlier cursor comes back; copying is
    // forbidden so that the pop happens once.
    ArrowCursorScope() : active_(QGuiApplication::overrideCursor() != nullptr) {
        if (active_) {
            QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
        }
    }
    ~ArrowCursorScope() {
        if (active_) {
            QGuiApplication::restoreOverrideCursor();
        }
    }
    ArrowCursorScope(const ArrowCursorScope&) = delete;
    ArrowCursorScope& operator=(const ArrowCursorScope&) = delete;

  private:
    bool active_;
};

// A message box centred on the window it belongs to once it has its size, which it takes
// when it is shown, after the program's windows are placed. A box of fixed size has a
// frame without grip: the window manager is asked for the borders again.
class CentredMessageBox : public QMessageBox {
  public:
    explicit CentredMessageBox(QWidget* parent) : QMessageBox(parent) { setPlacesItself(this); }

  protected:
    void showEvent(QShowEvent* event) override {
        // The base showEvent runs first so the box has its size before frame margins are asked for
        // and it is centred.
        QMessageBox::showEvent(event);
        askWindowManagerFrameMargins(this);
        centreWindowOnOwner(this);
    }
};

// The Qt dialogs.
class QtPromptBackend : public PromptBackend {
  public:
    PromptAnswer show(const PromptRequest& request) override {
        // The cursor scope lasts until the dialog returns.
        ArrowCursorScope cursor;
        switch (request.kind) {
            case PromptKind::Message:
                return showMessage(request);
            case PromptKind::Input:
            case PromptKind::Password:
                return showInput(request);
            case PromptKind::OpenFile:
            case PromptKind::SaveFile:
                return showFile(request);
            case PromptKind::Folder:
                return showFolder(request);
        }
        // Reached only by a kind outside the listed ones: button 0, flagged as cancelled.
        return PromptAnswer{0, {}, true};
    }

  private:
    static PromptAnswer showMessage(const PromptRequest& request) {
        CentredMessageBox box(promptOwner());
        setUpMessageBox(box, request);
        box.exec();
        // The pressed standard button is matched back to the style's results; when none matches,
        // the answer is the style's cancel result, flagged as cancelled.
        const QMessageBox::StandardButton pressed = box.standardButton(box.clickedButton());
        for (int result : buttonsOfStyle(request.style)) {
            if (standardButtonFor(result) == pressed) {
                return PromptAnswer{result, {}, false};
            }
        }
        return PromptAnswer{cancelResultOfStyle(request.style), {}, true};
    }

    static PromptAnswer showInput(const PromptRequest& request) {
        bool ok = false;
        const QString text = QInputDialog::getText(
            promptOwner(), request.title, request.text,
            request.kind == PromptKind::Password ? QLineEdit::Password : QLineEdit::Normal,
            request.defaultText, &ok);
        // A cancelled input answers vbCancel with empty text.
        return ok ? PromptAnswer{vbOK, text, false} : PromptAnswer{vbCancel, {}, true};
    }

    static PromptAnswer showFile(const PromptRequest& request) {
        QFileDialog dialog(promptOwner(), request.title);
        const bool saving = request.kind == PromptKind::SaveFile;
        dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // Opening accepts only an existing file; saving accepts any name.
        dialog.setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        if (!request.filter.isEmpty()) {
            // The filter is first turned into Qt's form, then split into its ";;" separated
            // entries.
            dialog.setNameFilters(toQtNameFilter(request.filter).split(QStringLiteral(";;")));
        }
        if (saving && !request.defaultSuffix.isEmpty()) {
            dialog.setDefaultSuffix(request.defaultSuffix);
        }
        const QString start = startPath(request.fileName, request.directory);
        const QFileInfo info(start);
        // An existing folder opens as it is; otherwise the dialog opens in the file's folder with
        // the file preselected, for example "C:/x/a.txt" gives folder "C:/x" and file "a.txt".
        if (info.isDir()) {
            dialog.setDirectory(start);
        } else if (!start.isEmpty()) {
            dialog.setDirectory(info.absolutePath());
            dialog.selectFile(info.fileName());
        }
        // A dialog not accepted, or accepted with no file, counts as cancelled; otherwise the
        // first selected file is the answer.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return PromptAnswer{vbCancel, {}, true};
        }
        return PromptAnswer{vbOK, dialog.selectedFiles().constFirst(), false};
    }

    static PromptAnswer showFolder(const PromptRequest& request) {
        const QString folder = QFileDialog::getExistingDirectory(promptOwner(), request.title,
                                                                 toNativeSlashes(request.fileName));
        return folder.isEmpty() ? PromptAnswer{vbCancel, {}, true}
                                : PromptAnswer{vbOK, folder, false};
    }
};

// A prompt that nobody can answer (no screen to show it on) is answered as cancelled,
// so that a program run without a display never waits for ever.
bool headless() {
    // The Qt platforms "offscreen" and "minimal" count as having no display.
    return QGuiApplication::platformName() == QLatin1String("offscreen") ||
           QGuiApplication::platformName() == QLatin1String("minimal");
}

PromptAnswer ask(const PromptRequest& request) {
    // The scope covers the whole prompt, including the before-prompt hooks and the backend.
    ModalPromptScope promptOpen;
    runBeforePrompt();
    // An installed backend answers even without a display.
    if (PromptBackend* backend = installedBackend()) {
        return backend->show(request);
    }
    if (headless()) {
        qCritical("Prompt without a display answered as cancelled: %s %s",
                  qUtf8Printable(request.title), qUtf8Printable(request.text));
        // The answer is the cancel result of the style, for example vbNo for a Yes/No box.
        return PromptAnswer{cancelResultOfStyle(request.style), {}, true};
    }
    QtPromptBackend qt;
    return qt.show(request);
}

QString askText(PromptKind kind, const QString& prompt, const QString& title,
                const QString& defaultText, bool* cancelled) {
    PromptRequest request;
    request.kind = kind;
    request.text = prompt;
    request.title = resolveTitle(title);
    request.defaultText = defaultText;
    const PromptAnswer answer = ask(request);
    if (cancelled) {
        *cancelled = answer.cancelled;
    }
    // The cancelled flag is optional, and a cancelled prompt always returns empty text.
    return answer.cancelled ? QString() : answer.text;
}

QString askFile(PromptKind kind, const FileDialogOptions& options, bool* cancelled) {
    PromptRequest request;
    request.kind = kind;
    request.title = options.title;
    request.filter = options.filter;
    request.fileName = options.fileName;
    request.directory = options.directory;
    request.defaultSuffix = options.defaultSuffix;
    const PromptAnswer answer = ask(request);
    // An empty file name counts as cancelled too.
    const bool none = answer.cancelled || answer.text.isEmpty();
    if (cancelled) {
        *cancelled = none;
    }
    return none ? QString() : answer.text;
}

}  // namespace

void setDefaultTitle(const QString& title) {
    defaultTitleStore() = title;
}

QString defaultTitle() {
    return defaultTitleStore();
}

void setPromptBackend(PromptBackend* backend) {
    installedBackend() = backend;
}

PromptBackend* promptBackend() {
    return installedBackend();
}

QList<int> buttonsOfStyle(int style) {
    // Only the button bits of the style count; any other value gives a lone OK button.
    switch (style & kButtonsMask) {
        case vbOKCancel:
            return {vbOK, vbCancel};
        case vbAbortRetryIgnore:
            return {vbAbort, vbRetry, vbIgnore};
        case vbYesNoCancel:
            return {vbYes, vbNo, vbCancel};
        case vbYesNo:
            return {vbYes, vbNo};
        case vbRetryCancel:
            return {vbRetry, vbCancel};
        default:
            return {vbOK};
    }
}

int defaultButtonOfStyle(int style) {
    const QList<int> buttons = buttonsOfStyle(style);
    // The masked default-button bits divided by vbDefaultButton2 give the button's index
    // (vbDefaultButton2 itself gives 1, no bits give 0); an index past the end of the list falls
    // back to the first button.
    const int index = (style & kDefaultButtonMask) / vbDefaultButton2;
    return index < buttons.size() ? buttons.at(index) : buttons.constFirst();
}

int cancelResultOfStyle(int style) {
    // Styles with a Cancel button give Cancel, Abort/Retry/Ignore gives Abort, Yes/No gives No,
    // and OK alone gives OK.
    switch (style & kButtonsMask) {
        case vbOKCancel:
        case vbYesNoCancel:
        case vbRetryCancel:
            return vbCancel;
        case vbAbortRetryIgnore:
            return vbAbort;
        case vbYesNo:
            return vbNo;
        default:
            return vbOK;
    }
}

void setUpMessageBox(QMessageBox& box, const PromptRequest& request) {
    box.setWindowTitle(request.title);
    QString text = request.text;
    // CR LF pairs are replaced before lone CRs, so each pair becomes one line break, not two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Plain text keeps text that looks like markup from being rendered as rich text.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setIcon(iconFor(request.icon));
    const QList<int> buttons = buttonsOfStyle(request.style);
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        QPushButton* button = box.addButton(standardButtonFor(buttons[i]));
        // Button texts apply by position; an empty or missing text keeps the standard label.
        if (i < request.buttonTexts.size() && !request.buttonTexts[i].isEmpty()) {
            button->setText(request.buttonTexts[i]);
        }
        if (buttons[i] == request.defaultButton) {
            box.setDefaultButton(button);
        }
    }
}

int MsgBox(const QString& prompt, int style, const QString& title) {
    return MsgBox(prompt, style, title, {});
}

int MsgBox(const QString& prompt, int style, const QString& title, const QStringList& buttonTexts) {
    PromptRequest request;
    request.kind = PromptKind::Message;
    request.text = prompt;
    request.title = resolveTitle(title);
    request.style = style;
    request.icon = style & kIconMask;
    request.buttons = style & kButtonsMask;
    request.defaultButton = defaultButtonOfStyle(style);
    request.buttonTexts = buttonTexts;
    return ask(request).button;
}

QString InputBox(const QString& prompt, const QString& title, const QString& defaultText,
                 bool* cancelled) {
    return askText(PromptKind::Input, prompt, title, defaultText, cancelled);
}

QString PasswordBox(const QString& prompt, const QString& title, const QString& defaultText,
                    bool* cancelled) {
    return askText(PromptKind::Password, prompt, title, defaultText, cancelled);
}

QString GetOpenFileName(const FileDialogOptions& options, bool* cancelled) {
    return askFile(PromptKind::OpenFile, options, cancelled);
}

QString GetSaveFileName(const FileDialogOptions& options, bool* cancelled) {
    return askFile(PromptKind::SaveFile, options, cancelled);
}

QString GetFolder(const QString& title, const QString& startFolder, bool* cancelled) {
    PromptRequest request;
    request.kind = PromptKind::Folder;
    request.title = title;
    request.fileName = startFolder;
    const PromptAnswer answer = ask(request);
    const bool none = answer.cancelled || answer.text.isEmpty();
    if (cancelled) {
        *cancelled = none;
    }
    return none ? QString() : answer.text;
}

QString toQtNameFilter(const QString& filter) {
    // Text without "|" is taken to be in Qt's form already and returned unchanged.
    if (!filter.contains(QLatin1Char('|'))) {
        return filter;
    }
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Parts are read as name and pattern pairs; an unpaired last part is dropped; for example
    // "Text (*.txt)|*.txt|All|*.*" gives "Text (*.txt);;All (*.*)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // "Pictures (*.jpg;*.gif)|*.jpg;*.gif" names its patterns twice; Qt shows them once.
        QString name = parts.at(i).trimmed();
        const qsizetype open = name.lastIndexOf(QLatin1Char('('));
        // A trailing parenthesised list is cut from the name only when "(" is not its first
        // character.
        if (open > 0 && name.endsWith(QLatin1Char(')'))) {
            name = name.left(open).trimmed();
        }
        // simplified() collapses the spaces left by the replaced semicolons, for example "*.jpg
        // *.gif".
        filters << name + QStringLiteral(" (") + patterns.simplified() + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

}  // namespace ui
