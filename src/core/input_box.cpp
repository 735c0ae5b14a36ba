/*
 * Asks for one line of text in a modal dialog and tells whether it was confirmed. AskInputBox
 * builds a new FrmInputBox for each question, waits through exec or an installed runner, and then
 * reads the answer from the controls. Only the OK button's tag, which cmdOK_Click alone sets,
 * decides the outcome. Cancel, Esc and the close box all go through cmdCancel_Click, which empties
 * the text.
 */
#include "core/input_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "core/texts.h"
#include "platform/ui/before_prompt.h"
#include "platform/ui/prompts.h"

namespace core {

namespace {

// The dynamic property that records a pressed button.
const char* const kTag = "Tag";
const QString kPressed = QStringLiteral("X");

// A function-local static holding the runner for the whole process; when it is empty, AskInputBox
// uses exec.
std::function<void(FrmInputBox&)>& inputBoxRunner() {
    static std::function<void(FrmInputBox&)> runner;
    return runner;
}

}  // namespace

FrmInputBox::FrmInputBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmInputBox"));
    setModal(true);
    lbMsg = new QLabel(this);
    lbMsg->setObjectName(QStringLiteral("lbMsg"));
    lbMsg->setWordWrap(true);
    lbMsg->setMinimumWidth(320);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setEchoMode(QLineEdit::Password);
    cmdOK = new QPushButton(LoadText(320), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(LoadText(270), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbMsg);
    layout->addWidget(Text1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdOK, &QPushButton::clicked, this, &FrmInputBox::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &FrmInputBox::cmdCancel_Click);
}

void FrmInputBox::cmdOK_Click() {
    // AskInputBox checks the tag rather than the dialog result, so a runner that clicks the button
    // gets the same outcome as exec.
    cmdOK->setProperty(kTag, kPressed);
    QDialog::accept();
}

void FrmInputBox::cmdCancel_Click() {
    cmdCancel->setProperty(kTag, kPressed);
    // Emptying the text here means a cancelled box never hands out what was typed.
    Text1->clear();
    QDialog::reject();
}

void FrmInputBox::reject() {
    cmdCancel_Click();
}

QString FrmInputBox::tagOf(const QPushButton* button) {
    return button ? button->property(kTag).toString() : QString();
}

QString AskInputBox(const QString& question, const QString& title, bool masked, bool* okPressed,
                    QWidget* parent) {
    // Held while the box waits; per the header, it keeps gModalPromptOpen set.
    ui::ModalPromptScope prompt;
    ui::runBeforePrompt();
    auto box = std::make_unique<FrmInputBox>(parent);
    box->lbMsg->setText(question);
    box->setWindowTitle(title);
    if (!masked)
        box->Text1->setEchoMode(QLineEdit::Normal);
    if (inputBoxRunner())
        inputBoxRunner()(*box);
    else
        box->exec();
    // OK was pressed only if its tag is non-empty, so a runner that presses nothing counts as
    // Cancel.
    const bool ok = !FrmInputBox::tagOf(box->cmdOK).isEmpty();
    if (okPressed)
        *okPressed = ok;
    // A cancelled or closed box gives an empty string.
    return ok ? box->Text1->text() : QString();
}

void setInputBoxRunner(std::function<void(FrmInputBox& box)> runner) {
    inputBoxRunner() = std::move(runner);
}

}  // namespace core
