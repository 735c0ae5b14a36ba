#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <optional>

#include "core/sql_condition.h"
#include "editor/editor_services.h"
#include "persons/person_record.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QTreeView;

namespace editor {
class DocumentationGrid;
}

namespace persons {

class PersonListModel;

// The person window: finds persons (search box, register letters, category filter and
// result list), shows one person's record in six tabs, saves, deletes and undoes it, and
// hands the chosen person back to the window that opened it. Closing only hides it; it
// keeps its record, unsaved edits, list and history for the next opening.
class FrmAdressen : public QWidget, public editor::PersonWindow {
    Q_OBJECT

  public:
    explicit FrmAdressen(QWidget* parent = nullptr);

    // --- Button row ---------------------------------------------------------------------
    QPushButton *btnNeu = nullptr, *cmdSave = nullptr, *btnDelete = nullptr,
                *btnCopyToClipboard = nullptr, *cmdExport2Excel = nullptr, *btnUndo = nullptr,
                *btnBackHistory = nullptr, *btnTerminliste = nullptr, *btnPatWeek = nullptr,
                *btnTerminsuche = nullptr, *cmdBirthdays = nullptr, *cmdRechnung = nullptr,
                *btnHelp = nullptr;
    QFrame* FocusDummy = nullptr;
    std::array<QPushButton*, 1> btnPassData{};

    // --- Search and result list -----------------------------------------------------------
    QLineEdit* tbSuche = nullptr;
    QPushButton* btnSearch = nullptr;
    std::array<QLabel*, 13> Label{};  // 0 and 12 used
    std::array<QPushButton*, 26> cmdAlphabeticRegister{};
    QComboBox* listCategoriesFilter = nullptr;
    QTreeView* ListView1 = nullptr;
    PersonListModel* ListModel = nullptr;  // the rows ListView1 shows
    QLabel* lbListCount = nullptr;
    QCheckBox* chkKeepAdrList = nullptr;
    QPushButton* btnListView = nullptr;

    // --- Tabs ---------------------------------------------------------------------------------
    QTabWidget* SSTab1 = nullptr;
    QLabel* IndexDisplay = nullptr;
    QLabel* lbPat_id = nullptr;
    QFrame* frameAnrede = nullptr;
    QLabel* labelAnrede1 = nullptr;
    std::array<QRadioButton*, 4> optAnrede{};
    std::array<QLabel*, 22> lblAdr{};
    // The record boxes; index 9, the notes, is the several-line box tbNotes.
    std::array<QLineEdit*, 18> tbEntry{};
    QPlainTextEdit* tbNotes = nullptr;
    QCheckBox* chkSMS_Reminder = nullptr;
    QCheckBox* chkEmail_Reminder = nullptr;
    QPushButton* cmdSendMail = nullptr;
    QTableWidget* GridCustomerData = nullptr;
    QPushButton* cmdEditCategories = nullptr;
    QComboBox* listCategories = nullptr;
    QCheckBox* chkDisabled = nullptr;
    std::array<QCheckBox*, 5> checkTyp{};  // 4 used: ATTENTION
    QPushButton* imgLoadImage = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* imgNoPic = nullptr;
    // The person's treatment documentation entries, across all appointments.
    editor::DocumentationGrid* Documentation = nullptr;

    // --- Record state ---------------------------------------------------------------------------
    qint32 CurrentAdrId = -1;
    int CurrentGeschlecht = 0;
    bool IsNewAdresse = false;
    bool DuplicateWarned = false;
    bool AdrChanged = false;
    QString LoadedFullName;
    QString LoadedNameCode;
    std::array<qint32, 10> AdrHistory{};
    int AdrHistoryPos = 0;
    core::SqlCondition LastSearchWhere;
    int ListClickedIndex = 0;
    int LastSortColumn = 0;  // 0 while the list is not sorted
    Qt::SortOrder LastSortOrder = Qt::AscendingOrder;
    int PictureMaxWidth = 0, PictureMaxHeight = 0;
    QString LastPictureFolder;

    // --- Public entries
    // ---------------------------------------------------------------------------
    void ShowAdresse(qint32 AdrId) override;
    int ShowSimilarRecordsX(const core::SqlCondition& Where, qint32 SelectAdressId,
                            bool ActivateListEntry) override;

    // --- Record (frm_adressen_record.cpp)
    // ---------------------------------------------------------
    void LoadAdresse(qint32 AdrId);
    // False when the save was cancelled, refused or failed: the edits stay in the fields.
    // A delete that was tried leaves its result in *deleted.
    bool SaveAdresse(bool Delete, std::optional<DeleteResult>* deleted = nullptr);
    void NewAdresse();
    void ClearAdresse();
    bool IsEmptyAdresse() const;
    QString GetNameCode() const;
    void AskSaveChanges();
    void btnDelete_Click();
    void btnUndo_Click();
    void btnBackHistory_Click();
    // The values the fields show, by column.
    PersonValues FieldValues() const;
    QString EntryText(int Index) const;
    void SetEntryText(int Index, const QString& text);

    // --- Fields (frm_adressen.cpp)
    // -------------------------------------------------------------------
    void Form_Load();
    void Form_Deactivate();
    void tbEntry_Change(int Index);
    void tbEntry_GotFocus(int Index);
    void tbEntry_LostFocus(int Index);
    void optAnrede_Click(int Index);
    void chkDisabled_Click();
    void checkTyp_Click(int Index);
    void chkSMS_Reminder_Click();
    void chkEmail_Reminder_Click();
    void listCategories_Click();
    void imgLoadImage_Click();
    void SSTab1_Click();
    void CheckDuplicatePat(const QString& Nachname, const QString& Vorname);
    QString GetOrtByPLZ(const QString& PLZ);
    void NormalizeBirthDate(QLineEdit* box);
    void SetAnrede(int code);
    void SetWarningColor();
    void ShowNameMissing();

    // --- Search and list (frm_adressen_list.cpp)
    // ------------------------------------------------------
    void SearchAdressen(const QString& Term, bool SurnameOnly);
    void FillCategoryLists();
    void SelectListEntry(qint32 AdrId);
    // A person just added is selected in the result list shown, joining it when the
    // search did not find it.
    void ListNewPerson(qint32 AdrId);
    void SwitchToAdresse(qint32 AdrId);
    void btnSearch_Click();
    void cmdAlphabeticRegister_Click(int Index);
    void listCategoriesFilter_Click();
    // Row: the clicked row of the list, -1 for none.
    void ListView1_ItemClick(int Row);
    void ListView1_DblClick();
    void ListView1_ColumnClick(int Column);
    void chkKeepAdrList_Click();
    void btnListView_Click();

    // --- Commands and hand-back (frm_adressen_commands.cpp)
    // ----------------------------------------
    void btnNeu_Click();
    void cmdSave_Click();
    void btnCopyToClipboard_Click();
    void btnTerminliste_Click();
    void btnPatWeek_Click();
    void btnTerminsuche_Click();
    void cmdBirthdays_Click();
    void cmdEditCategories_Click();
    void cmdRechnung_Click();
    void cmdSendMail_Click();
    void btnHelp_Click();
    void btnPassData_Click();

    // --- Person list export (frm_adressen_export.cpp) -------------------------------------
    void cmdExport2Excel_Click();

  protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void createControls();
    void connectControls();
    void setTexts();
    // The sizes of the buttons of the top row, once their texts are set.
    void sizeButtonRow();
    void rememberCaller();
    void showPicture(const QString& path);
    bool refuseReadOnly();
    // Says why the delete command deleted nothing.
    void showDeleteRefusal(const DeleteResult& result, const QString& title);

    PersonValues loaded_;       // the stored values as loaded or saved
    QPointer<QWidget> caller_;  // the window the person goes back to
};

// The program's person window, created on first use.
FrmAdressen& frmAdressen();
// True once the window exists.
bool frmAdressenLoaded();

// The person window as the appointment window reaches it: the window is created when it
// is first asked for.
editor::PersonWindow& PersonWindowService();

// The largest picture file the window draws, in bytes.
inline constexpr qint64 kMaxPictureBytes = 20 * 1024 * 1024;
// True for a regular file no larger than kMaxPictureBytes.
bool PictureFileUsable(const QString& path);

}  // namespace persons
