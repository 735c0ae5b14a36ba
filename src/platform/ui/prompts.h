#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QMessageBox;

// The program's prompts: message boxes with the language's style constants and
// results, one-line input boxes (plain and masked) and the file and folder choices.
// Every prompt goes through one replaceable backend, so tests can script the answers
// and see what was asked.
namespace ui {

// Buttons, icon and default button of a message box; add one of each group.
enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton1 = 0,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
};

// The button that closed a message box.
enum MsgBoxResult : int {
    vbOK = 1,
    vbCancel = 2,
    vbAbort = 3,
    vbRetry = 4,
    vbIgnore = 5,
    vbYes = 6,
    vbNo = 7,
};

inline constexpr int kButtonsMask = 0x7;
inline constexpr int kIconMask = 0x70;
inline constexpr int kDefaultButtonMask = 0x300;

// Set while a prompt of the program waits for the user. The prompt service sets it
// around every prompt; windows of the program that ask modally set it themselves
// (ModalPromptScope). Timers that must keep still during a prompt test it.
extern bool gModalPromptOpen;

// Sets gModalPromptOpen for its lifetime and restores the previous value afterwards,
// on every exit path (a prompt opened while another is open leaves the flag set).
class ModalPromptScope {
  public:
    ModalPromptScope() : previous_(gModalPromptOpen) { gModalPromptOpen = true; }
    ~ModalPromptScope() { gModalPromptOpen = previous_; }
    ModalPromptScope(const ModalPromptScope&) = delete;
    ModalPromptScope& operator=(const ModalPromptScope&) = delete;

  private:
    bool previous_;
};

// The title of message and input boxes shown without a title of their own.
void setDefaultTitle(const QString& title);
QString defaultTitle();

enum class PromptKind { Message, Input, Password, OpenFile, SaveFile, Folder };

// One prompt as the backend receives it. The title is already resolved (a missing
// title is replaced by the default title).
struct PromptRequest {
    PromptKind kind = PromptKind::Message;
    QString text;  // the message or the input prompt; empty for file and folder choices
    QString title;
    int style = 0;    // message boxes: the style as given
    int icon = 0;     // message boxes: 0, vbCritical, vbQuestion, vbExclamation or vbInformation
    int buttons = 0;  // message boxes: vbOKOnly .. vbRetryCancel
    int defaultButton = 0;    // message boxes: the result code of the default button
    QStringList buttonTexts;  // message boxes: the buttons' own texts in their order, where a
                              // box names what its buttons do ("" keeps a standard text)
    QString defaultText;      // input boxes: the text the field starts with
    QString filter;           // file choices: "Name|*.a;*.b|Name|*.c" or Qt's "Name (*.a *.b);;..."
    QString fileName;         // file choices: the file proposed; folder choice: the start folder
    QString directory;        // file choices: the start folder
    QString defaultSuffix;    // save choice: the extension added to a name typed without one
};

// How a prompt was answered: the button of a message box, the typed text of an input
// box, the chosen path of a file or folder choice; cancelled for Cancel or closing.
struct PromptAnswer {
    int button = 0;
    QString text;
    bool cancelled = false;
};

class PromptBackend {
  public:
    virtual ~PromptBackend() = default;
    virtual PromptAnswer show(const PromptRequest& request) = 0;
};

// Replaces the backend that shows prompts; nullptr restores the Qt dialogs.
void setPromptBackend(PromptBackend* backend);
PromptBackend* promptBackend();

// The buttons of a style in their order on the box, as result codes.
QList<int> buttonsOfStyle(int style);
// The result code of the default button of a style (the first button when the style
// names a default button the box does not have).
int defaultButtonOfStyle(int style);
// The result of closing a box without choosing: Cancel, No, Abort or OK by its buttons.
int cancelResultOfStyle(int style);

// Shows a message box and gives the result code of the button pressed.
int MsgBox(const QString& prompt, int style = vbOKOnly, const QString& title = QString());
// The same with the buttons' own texts, in the order of the style's buttons.
int MsgBox(const QString& prompt, int style, const QString& title, const QStringList& buttonTexts);

// Sets a message box up as the request asks: title, text, icon, buttons and their texts, and
// the default button.
void setUpMessageBox(QMessageBox& box, const PromptRequest& request);

// A one-line input box; gives the typed text, "" when cancelled (then *cancelled is set).
QString InputBox(const QString& prompt, const QString& title = {}, const QString& defaultText = {},
                 bool* cancelled = nullptr);
// The same with the typed characters masked, for passwords.
QString PasswordBox(const QString& prompt, const QString& title = {},
                    const QString& defaultText = {}, bool* cancelled = nullptr);

// What a file choice shows: its title, the filter, the proposed file (a bare name or a
// full path), the start folder and, for saving, the extension added to a bare name.
// Stored paths may use "\" as separator.
struct FileDialogOptions {
    QString title = {};
    QString filter = {};
    QString fileName = {};
    QString directory = {};
    QString defaultSuffix = {};
};

// The full path chosen, "" when cancelled (then *cancelled is set).
QString GetOpenFileName(const FileDialogOptions& options, bool* cancelled = nullptr);
QString GetSaveFileName(const FileDialogOptions& options, bool* cancelled = nullptr);
// The folder chosen, "" when cancelled.
QString GetFolder(const QString& title, const QString& startFolder = {}, bool* cancelled = nullptr);

// Converts a filter of the form "Name|*.a;*.b|Other|*.c" into Qt's
// "Name (*.a *.b);;Other (*.c)"; a filter without "|" is returned unchanged.
QString toQtNameFilter(const QString& filter);

}  // namespace ui
