#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;

// The memo window: edits one of the installation's free texts of the table Memos (type 3:
// the company name and address that printouts put at their head). Modeless; closing it
// saves a changed text and only hides the window.
namespace settings {

inline constexpr int kMemoCompanyHeader = 3;
inline constexpr int kMemoMaxLength = 512;

class FrmMemo : public QDialog {
    Q_OBJECT
  public:
    explicit FrmMemo(QWidget* parent = nullptr);
    ~FrmMemo() override;

    QPlainTextEdit* tbMemo;
    QPushButton* btnClose;
    QPushButton* btnPrint;

    void Form_Load();
    // Shows the window with the text of Memos row MemoType.
    void ShowMemo(int MemoType);
    void btnClose_Click();
    void btnPrint_Click();
    // The closing: saves the text when it changed (the row is added when missing). False
    // when the database can't be used: the window then stays open.
    bool Form_Unload();

    int memoType() const { return memoType_; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  public slots:
    void reject() override;

  private:
    void limitLength();

    int memoType_ = 0;
    QString loadedText_;
};

// The memo window, created on first use and kept until the program ends.
FrmMemo& frmMemo();
// Deletes the window (tests).
void resetMemoWindow();

}  // namespace settings
