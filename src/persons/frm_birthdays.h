#pragma once

#include <QWidget>
#include <array>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace persons {

// The birthday list: the persons whose birthday falls today or in the following days,
// soonest first. A double-click opens a person in the person window; the take-over button
// lists all shown persons there. Closing releases the window.
class FrmBirthdays : public QWidget {
    Q_OBJECT

  public:
    explicit FrmBirthdays(QWidget* parent = nullptr);

    std::array<QLabel*, 3> Label1{};
    QLineEdit* tbDays = nullptr;
    std::array<QPushButton*, 2> btnDaysStep{};
    QListWidget* listGeburtstage = nullptr;
    QPushButton* cmdPassData = nullptr;
    QPushButton* cmdOK = nullptr;

    // Fills the list with the birthdays of today and the following `Days` days (0 to 365).
    void ShowBirthdays(int Days);
    void btnDaysStep_Click(int Index);
    void tbDays_Enter();
    void listGeburtstage_DblClick();
    void cmdPassData_Click();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    int shownDays_ = 0;
};

// The program's birthday window, created on first use and released when closed.
FrmBirthdays& frmBirthdays();

// Shows the birthday window (not modal) filled for today and the following `days` days.
void ShowBirthdayList(int days);

}  // namespace persons
