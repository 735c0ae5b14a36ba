#pragma once

#include <QDialog>
#include <QString>
#include <QTimer>

#include "config/color_selector.h"
#include "config/dynaset_model.h"

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QTableView;
class QToolButton;

namespace config {

// The table editor: one table (or the rows of one query) in an editable grid whose cells
// are written to the table as they are changed. Closing it after a change reloads the
// reference data and the program's windows.
class FrmResourcen : public QDialog, public ColorReceiver {
    Q_OBJECT

  public:
    explicit FrmResourcen(QWidget* parent = nullptr);

    // --- Window state ------------------------------------------------------------------
    QString mTableName;
    bool mDataChanged = false;
    int mColorCol = -2;
    int mCurrentRow = 0;
    int mCurrentCol = 0;
    bool mAllowAddDelete = true;

    // --- Controls ------------------------------------------------------------------------
    DynasetModel* datPrimaryRS = nullptr;
    QTableView* grdDataGrid = nullptr;
    QLabel* datCaption = nullptr;              // the record position
    std::array<QToolButton*, 4> datButtons{};  // first, previous, next, last
    QLabel* lbHints = nullptr;
    QCheckBox* chkLock = nullptr;
    QToolButton* btnNeu = nullptr;
    QToolButton* btnDelete = nullptr;
    QToolButton* btnSave = nullptr;
    QToolButton* cmdHelp = nullptr;
    QPushButton* cmdNeulesen = nullptr;
    QPushButton* cmdSchliessen = nullptr;
    QTimer TableClickTimer;

    void ShowRessources(const QString& TableName, const QString& myCaption);
    void Receive_SelectedColor(int myColor_Id) override;
    void chkLock_Click();
    bool SaveGridChanges();
    void cmdSchliessen_Click();
    void btnSave_Click();
    void btnNeu_Click();
    void btnDelete_Click();
    void cmdHelp_Click();
    void TableClickTimer_Timer();
    // The grid's current cell changed.
    void grdDataGrid_RowColChange(int row, int col);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void Form_Load();
    void Form_Unload();
    void showPosition();
    void reportSaveFailure(const QString& error);
    bool unloaded_ = false;
};

// The program's table editor, created on first use; unloading discards it.
FrmResourcen& frmResourcen();
bool frmResourcenLoaded();

}  // namespace config
