#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace core {

// The program's one-line modal question. The window only collects the text and tells
// whether OK was pressed: OK sets the tag of cmdOK to "X", Cancel, Esc and the close box
// set the tag of cmdCancel and empty the text. The entry is masked unless the caller
// switches the masking off. Each question uses a new window (AskInputBox).
class FrmInputBox : public QDialog {
    Q_OBJECT

  public:
    explicit FrmInputBox(QWidget* parent = nullptr);

    QLabel* lbMsg;           // the question, set by the caller
    QLineEdit* Text1;        // the answer
    QPushButton* cmdOK;      // the default button (Enter)
    QPushButton* cmdCancel;  // the cancel button (Esc)

    void cmdOK_Click();
    void cmdCancel_Click();

    // The tag of a button: "X" once it was pressed, else empty.
    static QString tagOf(const QPushButton* button);

  public slots:
    // Esc and the close box count as Cancel.
    void reject() override;
};

// Asks `question` in a new input box titled `title` over `parent`, masked unless `masked`
// is false, with gModalPromptOpen set while it waits. Gives the typed text when OK was
// pressed and "" otherwise (then *okPressed is false).
QString AskInputBox(const QString& question, const QString& title, bool masked,
                    bool* okPressed = nullptr, QWidget* parent = nullptr);

// How AskInputBox waits for the user: the window's modal exec unless a test installs
// another runner, which answers through the window's controls; nullptr restores exec.
void setInputBoxRunner(std::function<void(FrmInputBox& box)> runner);

}  // namespace core
