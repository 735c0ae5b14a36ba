#pragma once

#include <QDialog>
#include <QList>
#include <QSet>
#include <QtGlobal>
#include <array>

#include "config/color_selector.h"
#include "config/definition_ids.h"
#include "config/definition_save.h"
#include "refdata/reference_model.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace config {

class LostFocusHandlers;

// The resource and service editor: edits working copies of the resources (DocRooms) and
// services (Untersuchungen) of the reference model. Save writes both tables in one
// transaction and reloads the program's windows; Test puts the copies into the model
// without writing; Cancel hides the window and the next opening starts from the model.
class FrmResourceConfig : public QDialog, public ColorReceiver {
    Q_OBJECT

  public:
    explicit FrmResourceConfig(QWidget* parent = nullptr);

    // --- Window state ------------------------------------------------------------------
    QList<refdata::ResourceRec> mResources;
    QList<refdata::MethodRec> mMethods;
    int mResIndex = 1;
    int mMethodIndex = 1;
    int mColorFieldIndex = 0;

    // --- Controls ------------------------------------------------------------------------
    QGroupBox* frameResources = nullptr;
    QListWidget* listResources = nullptr;
    QToolButton* btnNeu = nullptr;
    QToolButton* btnDelete = nullptr;
    std::array<QToolButton*, 2> btnMoveResourceRowOrder{};
    std::array<QLabel*, 17> Label1{};
    QLineEdit* tbResourceName = nullptr;
    QComboBox* listResTypes = nullptr;
    std::array<QLineEdit*, 2> lbColor{};
    QPushButton* btnShowResourceTableDB = nullptr;
    QGroupBox* frameUntersuchungen = nullptr;
    QListWidget* listUntersuchungen = nullptr;
    QToolButton* btnNeueUntersuchung = nullptr;
    QToolButton* btnDeleteUntersuchung = nullptr;
    std::array<QToolButton*, 2> btnMoveUntersuchungRowOrder{};
    QLineEdit* tbUntersuchungName = nullptr;
    QLineEdit* tbUntersuchungKurz = nullptr;
    QPushButton* cmdMethodShort_equal_MethodLong = nullptr;
    QLabel* lbU_RoomDefault = nullptr;
    QComboBox* listUntersuchungRooms = nullptr;
    QLabel* lbU_DocDefault = nullptr;
    QComboBox* listUntersuchungDocs = nullptr;
    QLineEdit* tbUntersuchungDauer = nullptr;
    std::array<QPushButton*, 2> btnDauerStep{};
    QLineEdit* tbUntersuchungPreis = nullptr;
    QLineEdit* tbUntersuchungNotiz = nullptr;
    QPushButton* btnShowUntersuchungenTableDB = nullptr;
    QPushButton* btnHelp = nullptr;
    QPushButton* btnTest = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnClose = nullptr;
    QWidget* FocusDummy = nullptr;

    // --- Opening, saving, testing --------------------------------------------------------
    void ShowResource(int Res_id);
    void Receive_SelectedColor(int myColor_Id) override;
    void StoreResourceArrays();
    void btnSave_Click();
    void btnTest_Click();
    void btnClose_Click();
    void btnHelp_Click();
    void btnShowResourceTableDB_Click();
    void btnShowUntersuchungenTableDB_Click();

    // --- Resources -----------------------------------------------------------------------
    void FillResourceConfigLists();
    void ShowResourceProperties();
    bool IsResourceOfType(int ResIndex, int Kind) const;
    void btnNeu_Click();
    void btnDelete_Click();
    void btnMoveResourceRowOrder_Click(int Index);
    void listResources_Click();
    void listResTypes_Click();
    void tbResourceName_Change();
    void lbColor_MouseDown(int Index);

    // --- Services ------------------------------------------------------------------------
    void FillUntersuchungList();
    void ShowUntersuchung();
    void btnNeueUntersuchung_Click();
    void btnDeleteUntersuchung_Click();
    void btnMoveUntersuchungRowOrder_Click(int Index);
    void listUntersuchungen_Click();
    void tbUntersuchungName_Change();
    void tbUntersuchungName_LostFocus();
    void tbUntersuchungKurz_LostFocus();
    void cmdMethodShort_equal_MethodLong_Click();
    void listUntersuchungRooms_Click();
    void listUntersuchungDocs_Click();
    void tbUntersuchungDauer_LostFocus();
    void btnDauerStep_Click(int Index);
    void tbUntersuchungPreis_LostFocus();
    void tbUntersuchungNotiz_LostFocus();

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void createControls();
    void connectControls();
    void Form_Load();
    bool validResource() const;
    bool validMethod() const;
    // Stores the edit of the box being typed in into the entry it was typed for.
    void commitPendingEdit();

    LostFocusHandlers* lostFocus_ = nullptr;
    // The model's services when the window opened, and their fingerprints.
    QList<refdata::MethodRec> openedMethods_;
    QByteArray resourcesStamp_, methodsStamp_;
    QList<DeletedService> deletedServices_;
    // The ids that new resources and services must not take (see definition_ids.h).
    TakenIds takenResources_, takenMethods_;
};

// The program's editor, created on first use.
FrmResourceConfig& frmResourceConfig();
bool frmResourceConfigLoaded();

// The most characters a service's short name holds (Untersuchungen.kurz).
inline constexpr int kShortNameSize = 30;

}  // namespace config
