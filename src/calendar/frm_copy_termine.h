#pragma once

#include <QString>
#include <QWidget>
#include <array>

#include "booking/pattern_copy.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace calendar {

// The window "Copy appointments": copies the appointments of a pattern week or day onto a
// target week or day and the following ones (booking::RunPatternCopy). Not modal; closing it only
// hides it, so its fields keep their contents between uses.
class FrmCopyTermine : public QWidget {
    Q_OBJECT

  public:
    explicit FrmCopyTermine(QWidget* parent = nullptr);

    std::array<QRadioButton*, 2> optCopyMode{};  // 0 week, 1 day
    QCheckBox* chkCopyBasic = nullptr;
    std::array<QLabel*, 3> Label1{};  // indexes 8, 9 and 10 of the window's labels
    QLineEdit* tbCopyMusterDatum = nullptr;
    QLabel* lbTagCopyMuster = nullptr;
    std::array<QPushButton*, 2> btnMusterDatumStep{};
    QPushButton* btnMusterwoche = nullptr;
    QPushButton* cmdCalendarCopyMusterDatum = nullptr;
    QLineEdit* tbCopyTargetDatum = nullptr;
    QLabel* lbTagCopyTarget = nullptr;
    std::array<QPushButton*, 2> btnTargetDatumStep{};
    QPushButton* cmdCalendarCopyTargetDatum = nullptr;
    QLineEdit* tbCopyCount = nullptr;
    QLabel* lbWeeks_Days = nullptr;
    std::array<QPushButton*, 2> btnCopyWeeksStep{};
    std::array<QLabel*, 2> lbOmitWeeks{};
    QLineEdit* tbOmitWeeks = nullptr;
    QCheckBox* chkCopyEraseTargetArea = nullptr;
    QCheckBox* chkEraseBasicOnly = nullptr;
    QCheckBox* chkDeletePatLess = nullptr;
    QPushButton* btnKopieren = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* cmdHelp = nullptr;
    QPushButton* btnHelp = nullptr;

    void Form_Load();
    void Form_Activate();
    void btnCancel_Click();
    void cmdHelp_Click();
    void optCopyMode_Click(int Index);
    void tbCopyCount_Change();
    void btnCopyWeeksStep_Click(int Index);
    void chkCopyEraseTargetArea_Click();
    void btnMusterwoche_Click();
    void btnMusterDatumStep_Click(int Index);
    void btnTargetDatumStep_Click(int Index);
    void cmdCalendarCopyMusterDatum_Click();
    void cmdCalendarCopyTargetDatum_Click();
    void tbCopyMusterDatum_Change();
    void tbCopyTargetDatum_Change();
    void tbCopyMusterDatum_GotFocus();
    void tbCopyTargetDatum_GotFocus();
    void tbCopyMusterDatum_LostFocus();
    void tbCopyTargetDatum_LostFocus();
    void btnKopieren_Click();

    // The request the fields describe (count and distance as the copy reads them).
    booking::PatternCopyRequest Request() const;
    // The question asked before the copy.
    QString Question() const;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void createControls();
    void connectControls();
    void stepDate(QLineEdit* field, int Index);
    void openCalendar(QLineEdit* field, vb::OleDate fallback);
    bool weekMode() const;
};

// The program's copy window, created on first use.
FrmCopyTermine& frmCopyTermine();
// Forgets the window (tests).
void releaseFrmCopyTermine();

}  // namespace calendar
