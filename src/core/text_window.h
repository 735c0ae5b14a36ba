#pragma once

#include <QString>
#include <QWidget>

class QPlainTextEdit;
class QPushButton;

namespace core {

// A window that shows a text read-only, with buttons to copy it to the clipboard, to
// save it to a file and to close the window.
class TextWindow : public QWidget {
    Q_OBJECT
  public:
    explicit TextWindow(const QString& text, QWidget* parent = nullptr);

    QString text() const;

    // Puts the whole text on the clipboard.
    void btnCopy_Click();
    // Asks for a file name and writes the text there (UTF-8, lines ending in CR LF).
    void btnSave_Click();

  private:
    QPlainTextEdit* tbText_;
    QPushButton* btnCopy_;
    QPushButton* btnSave_;
    QPushButton* btnClose_;
};

// Shows text in a new text window of its own and gives that window; it deletes itself
// when closed.
TextWindow* ShowTextInNotepad(const QString& text);

}  // namespace core
