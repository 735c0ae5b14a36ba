/*
 * Builds the read-only text window. The constructor makes the edit and three buttons as children,
 * lays them out and connects them. text() reads back what the edit holds, and both the copy and
 * the save handler work from it. Line ends are kept as LF inside the edit and written as CR LF
 * when saved. ShowTextInNotepad makes a window of its own that deletes itself when closed.
 */
#include "core/text_window.h"

#include <QClipboard>
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

#include "core/texts.h"
#include "core/window_utils.h"
#include "platform/ui/prompts.h"

namespace core {

TextWindow::TextWindow(const QString& text, QWidget* parent)
    : QWidget(parent, Qt::Window),
      tbText_(new QPlainTextEdit(this)),
      btnCopy_(new QPushButton(LoadText(135), this)),
      btnSave_(new QPushButton(LoadText(271), this)),
      btnClose_(new QPushButton(LoadText(149), this)) {
    setObjectName(QStringLiteral("frmText"));
    setWindowTitle(gTitle);
    tbText_->setObjectName(QStringLiteral("tbText"));
    btnCopy_->setObjectName(QStringLiteral("btnCopy"));
    btnSave_->setObjectName(QStringLiteral("btnSave"));
    btnClose_->setObjectName(QStringLiteral("btnClose"));

    QString shown = text;
    // The given CR LF pairs become single line feeds in the edit; the save handler turns them
    // back.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    tbText_->setPlainText(shown);
    tbText_->setReadOnly(true);
    tbText_->setLineWrapMode(QPlainTextEdit::NoWrap);
    tbText_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnCopy_);
    buttons->addWidget(btnSave_);
    buttons->addStretch();
    buttons->addWidget(btnClose_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tbText_);
    layout->addLayout(buttons);
    resize(640, 480);

    connect(btnCopy_, &QPushButton::clicked, this, &TextWindow::btnCopy_Click);
    connect(btnSave_, &QPushButton::clicked, this, &TextWindow::btnSave_Click);
    connect(btnClose_, &QPushButton::clicked, this, &QWidget::close);
}

QString TextWindow::text() const {
    return tbText_->toPlainText();
}

void TextWindow::btnCopy_Click() {
    QGuiApplication::clipboard()->setText(text());
}

void TextWindow::btnSave_Click() {
    bool cancelled = false;
    const QString path = ui::GetSaveFileName({.title = LoadText(271),
                                              .filter = QStringLiteral("Text (*.txt)|*.txt"),
                                              .directory = QDir::homePath(),
                                              .defaultSuffix = QStringLiteral("txt")},
                                             &cancelled);
    // A cancelled dialog writes nothing and shows no box.
    if (cancelled) {
        return;
    }
    QString content = text();
    // The edit gives LF line ends; the file gets CR LF, as the header promises.
    content.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    // QSaveFile replaces the target only on commit, so a failed save leaves an existing file as it
    // was.
    QSaveFile file(path);
    // A failure of the open, the write or the commit falls through to the error box with the
    // file's error text.
    if (file.open(QIODevice::WriteOnly) && file.write(content.toUtf8()) >= 0 && file.commit()) {
        return;
    }
    ui::MsgBox(QStringLiteral("Error while saving the file \"%1\"\r\n\r\n%2")
                   .arg(QDir::toNativeSeparators(path), file.errorString()),
               ui::vbExclamation, QStringLiteral("Error #75"));
}

TextWindow* ShowTextInNotepad(const QString& text) {
    auto* window = new TextWindow(text);
    // After the window is closed the returned pointer no longer refers to a live window.
    window->setAttribute(Qt::WA_DeleteOnClose);
    ShowFormRestored(window);
    return window;
}

}  // namespace core
