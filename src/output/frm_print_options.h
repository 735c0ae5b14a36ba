#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <map>

#include "platform/print/picture_surface.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace calendar {
class FrmTerminliste;
}

// The print dialog of the calendar and appointment windows: the print modes that the view
// offers, the printer with its paper bin and size, orientation, copies, content options, a
// live preview and, in a person's appointment list, the list by mail. Every output goes
// through Print_Parser. Shown without being modal; printing, Cancel, Esc and the close box
// unload it.
namespace output {

class FrmPrintOptions : public QDialog {
    Q_OBJECT
  public:
    explicit FrmPrintOptions(QWidget* parent = nullptr);
    ~FrmPrintOptions() override;

    // Values restored from the preferences (or saved last) while the dialog is loaded.
    QString SavedPrinterName;
    int SavedPaperBin = 0;
    int SavedPaperSize = 0;
    int SavedPrintMode = 0;

    QComboBox* listPrinters;
    QComboBox* listPaperBin;
    QComboBox* listPaperSize;
    std::map<int, QLabel*> Label1;
    QCheckBox* chkWMI;
    QToolButton* cmdSavePrinterOptions;
    std::array<QRadioButton*, 4> optPrintMode{};
    QFrame* frameGrafikTabelleOptions;
    QCheckBox* chkTableWithoutColor;
    std::array<QRadioButton*, 3> optOrientation{};
    QCheckBox* chkPrintGaps;
    QCheckBox* chkPrintHeader;
    QLineEdit* tbCopyCount;
    std::array<QPushButton*, 2> btnCopiesStep{};
    QPushButton* btnPrint;
    QPushButton* btnCancel;
    QFrame* frameMail;
    QLabel* lbMailCaption;
    QLabel* lbMailRecipient;
    QToolButton* btnSendMail;
    QGroupBox* Frame2;
    QLabel* Picture1;

    // The calendar window whose view the dialog prints (the program's one unless set).
    void setCalendarWindow(calendar::FrmTerminliste* window) { calendarWindow_ = window; }
    calendar::FrmTerminliste& calendarWindow();

    // The preview target of Print_Parser.
    print::PictureSurface& previewSurface() { return preview_; }

    void Form_Load();
    // Adapts the dialog to a view mode (-1: the appointment window), shows it and draws the
    // preview.
    void InitPrinterOptions(int TableMode);
    // Hands the dialog's state to Print_Parser (0 printer, 1 preview, 10 mail).
    void Print_Output(int OutputDevice);
    void ShowPrintModeOptions();

    // The printer, bin and size lists.
    void FillPrinterList(const QString& PrinterName);
    void FillPaperBinList(int SelBin);
    void FillPaperSizeList(int SelSize);
    void listPrinters_Click();
    void listPaperBin_Click();
    void listPaperSize_Click();
    void chkWMI_Click();

    void btnPrint_Click();
    void btnSendMail_Click();
    void lbMailRecipient_Click();
    void btnCancel_Click();
    void optPrintMode_Click(int Index);
    void chkPrintGaps_Click();
    void chkPrintHeader_Click();
    void chkTableWithoutColor_Click();
    void btnCopiesStep_Click(int Index);
    void tbCopyCount_Change();
    void cmdSavePrinterOptions_Click();

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  public slots:
    void reject() override;

  private:
    void connectControls();
    void setTexts();
    void unload();
    // The mail goes out only while the view and person of the opening are still shown.
    bool mailStillMatchesView() const;

    print::PictureSurface preview_;
    calendar::FrmTerminliste* calendarWindow_ = nullptr;
    int shownTableMode_ = 0;
    qint32 shownPersonId_ = 0;
};

// The print dialog, created on first use; nullptr-safe check whether it is loaded.
FrmPrintOptions& frmPrintOptions();
bool frmPrintOptionsLoaded();
// Deletes the dialog without its closing rules (tests).
void resetPrintOptions();

}  // namespace output
