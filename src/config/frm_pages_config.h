#pragma once

#include <QDialog>
#include <QList>
#include <QSet>
#include <QtGlobal>
#include <array>

#include "config/definition_ids.h"
#include "refdata/reference_model.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabBar;
class QToolButton;

namespace ui {
class GridView;
class GridModel;
}  // namespace ui

namespace config {

class LostFocusHandlers;

// The page editor: edits a working copy of the calendar pages (their properties, their
// resource columns and which of them this workstation shows). Save writes the pages and
// this workstation's page list in one transaction and reopens the calendar window; Test
// puts the copy into the reference model without writing.
class FrmPagesConfig : public QDialog {
    Q_OBJECT

  public:
    explicit FrmPagesConfig(QWidget* parent = nullptr);

    // --- Window state ------------------------------------------------------------------
    QList<refdata::PageRec> mPages;
    int mCurrentPage = 0;
    int mCurrentResId = 0;
    bool mColumnRemovalConfirmed = false;
    bool mDragging = false;
    int mDragOffset = 0;
    double mDragStartTime = 0;

    // --- Controls ------------------------------------------------------------------------
    QGroupBox* Frame1 = nullptr;
    QTabBar* TabStrip1 = nullptr;
    std::array<QLabel*, 13> Label1{};
    QLineEdit* tbPageName = nullptr;
    QComboBox* listPageType = nullptr;
    QLineEdit* tbPagePosition = nullptr;
    std::array<QToolButton*, 2> btnPagePositionStep{};
    std::array<QLineEdit*, 2> tbPageZeit{};
    QLineEdit* tbPageIntervall = nullptr;
    QLabel* lblDisplayDays = nullptr;
    QLineEdit* tbDisplayDays = nullptr;
    QToolButton* btnNewPage = nullptr;
    QToolButton* btnCopy = nullptr;
    QToolButton* btnDeletePage = nullptr;
    QLabel* lbHints = nullptr;
    QLabel* lbResourcesHint = nullptr;
    ui::GridView* MSFlexGrid1 = nullptr;
    QLabel* picDrag = nullptr;
    QToolButton* btnDeleteSelectedPageResource = nullptr;
    std::array<QToolButton*, 2> btnMovePageResourcePosition{};
    QGroupBox* frameResources = nullptr;
    QListWidget* listResources = nullptr;
    QToolButton* btnAddPageResource = nullptr;
    QLabel* lbAddPageRes_Hint = nullptr;
    QGroupBox* Frame3 = nullptr;
    QListWidget* listStationPages = nullptr;
    QToolButton* btnAddPage_to_StationPages = nullptr;
    QToolButton* btnDeletePageFromStation = nullptr;
    QPushButton* btnShowPageTableDB = nullptr;
    QPushButton* btnShowStationsTableDB = nullptr;
    QPushButton* btnShowResourceTableDB = nullptr;
    QPushButton* btnTest = nullptr;
    QPushButton* btnHelp = nullptr;
    QPushButton* btnClose = nullptr;
    QPushButton* btnSave = nullptr;
    QWidget* FocusDummy = nullptr;

    ui::GridModel& grid();

    // --- Pages and properties ------------------------------------------------------------
    void ShowResource(int Res_id, int Page_id);
    void StorePageArray();
    int GetMaxPageOrder() const;
    void ShowPageTabs();
    void ShowPageProperties();
    void NewPage(bool Clone);
    void TabStrip1_Click();
    void tbPageName_Change();
    void tbPageName_LostFocus();
    void listPageType_Click();
    void tbPageZeit_LostFocus(int Index);
    void tbPageIntervall_LostFocus();
    void tbDisplayDays_LostFocus();
    void btnPagePositionStep_Click(int Index);
    void btnDeletePage_Click();
    void btnSave_Click();
    void btnTest_Click();
    void btnClose_Click();
    void btnHelp_Click();
    void btnShowPageTableDB_Click();
    void btnShowStationsTableDB_Click();
    void btnShowResourceTableDB_Click();

    // --- Resource columns ----------------------------------------------------------------
    void FillResourceListByType();
    void ShowPageResourceColumns();
    void StorePageResources();
    void AddResourceToPage(int ResId);
    void SetEqualColWidths();
    void MovePageResourceColumn(int FromCol, int ToCol);
    void DropPageResourceColumn(int FromCol, int ToCol);
    void listResources_Click();
    void btnAddPageResource_Click();
    void btnDeleteSelectedPageResource_Click();
    void btnMovePageResourcePosition_MouseDown(int Index);
    void MSFlexGrid1_MouseDown(int X);
    void MSFlexGrid1_MouseMove(int Button, int X);
    void MSFlexGrid1_MouseUp();

    // --- Pages shown on this workstation -------------------------------------------------
    void FillStationPagesList();
    void btnAddPage_to_StationPages_Click();
    void btnDeletePageFromStation_Click();

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void createControls();
    void connectControls();
    void Form_Load();
    bool validPage() const;
    // Stores the edit of the box being typed in into the page it was typed for.
    void commitPendingEdit();
    QString selectedTabCaption() const;
    void setColumn(int col, const QString& text, qint32 color, qint32 data, bool bold);

    LostFocusHandlers* lostFocus_ = nullptr;
    QByteArray pagesStamp_;
    // The ids that new pages must not take (see definition_ids.h).
    TakenIds takenPages_;
};

// The program's page editor, created on first use.
FrmPagesConfig& frmPagesConfig();
bool frmPagesConfigLoaded();

// The most characters a page name holds (Pages.Name).
inline constexpr int kPageNameSize = 50;

}  // namespace config
