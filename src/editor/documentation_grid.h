#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>
#include <QtGlobal>
#include <array>
#include <functional>

#include "booking/documentation_rows.h"
#include "platform/vb/ole_date.h"

class QListWidget;
class QPlainTextEdit;
class QToolButton;

namespace ui {
class GridView;
class GridModel;
}  // namespace ui

namespace editor {

// What the window hosting a documentation grid tells it.
struct DocumentationHost {
    // The record shown: the appointment (TerminId) or the person (CurrentAdrId); below 1
    // while it is not saved.
    std::function<qint32()> recordId;
    // Appointment window: the person the entries belong to.
    std::function<qint32()> customerId;
    // Appointment window: the date and start time the entries get; false while the first
    // date or time field holds none (then nothing is saved).
    std::function<bool(vb::OleDate&)> entryDate;
    // Person window: surname and first name as typed, for the export title.
    std::function<QString()> exportName;
    // Person window: shows an appointment on the appointment window's documentation tab.
    std::function<void(qint32)> openAppointment;
};

// The treatment documentation grid of the appointment window (the entries of one
// appointment) and of the person window (all entries of one person, with their dates):
// short typed notes, each with an optional attached file. There is no save button: every
// change of a row (type chosen, text or date committed, file attached or cleared) saves
// that row at once. The person window's grid also exports to the clipboard and to a
// spreadsheet.
class DocumentationGrid : public QWidget {
    Q_OBJECT

  public:
    DocumentationGrid(booking::DocumentationScope scope, DocumentationHost host,
                      QWidget* parent = nullptr);

    booking::DocumentationScope scope() const { return scope_; }
    bool inPersonWindow() const { return scope_ == booking::DocumentationScope::Person; }

    // --- Controls --------------------------------------------------------------------------
    ui::GridView* GridDocumentation = nullptr;
    QPlainTextEdit* tbDataEntry = nullptr;  // the cell editor, hidden until used
    QListWidget* listDocumentationType = nullptr;
    std::array<QToolButton*, 2> btnAddSicknessRow{};  // index 1
    // cmdDeleteDocumentation in the appointment window, cmdDeleteDocumentationRow in the
    // person window.
    QToolButton* cmdDeleteDocumentation = nullptr;
    QToolButton* cmdRefreshDocumentation = nullptr;  // appointment window only
    QToolButton* cmdExportDocumentation = nullptr;   // person window only
    QToolButton* cmdExportDocumentation2Excel = nullptr;
    QPixmap imgGrid_DD;
    QPixmap imgAttachment;

    // --- Columns (-1: not in this window) ------------------------------------------------------
    int ColDate = -1, ColType = 0, ColTypeId = 1, ColText = 2, ColAttachment = 3, ColFile = 4,
        ColAppointment = -1;

    // --- State -------------------------------------------------------------------------------
    int DocEditRow = 0;
    int DocEditCol = 0;
    bool DocEntryChanged = false;

    // --- Procedures -----------------------------------------------------------------------------
    // Fills the type list from the documentation types (once per window load).
    void FillTypeList();
    void LoadDocumentation(qint32 Id);
    void AddDocumentationRow();
    // The grid of a new appointment: the header row and one empty row.
    void ResetForNewRecord();
    void ShowDocumentationCellEditor();
    void CommitDocumentationCell();
    // Saves one grid row; the new trd_id when a row was added, else 0.
    qint32 SaveDocumentationRow(int Row);
    // Shows the file choice and gives the value to store for the chosen file, "" for none.
    QString AttachDocumentationFile();

    // --- Event handlers
    // --------------------------------------------------------------------------- Button: 1 left, 2
    // right, 4 middle; the cell is the grid's MouseRow and MouseCol.
    void GridDocumentation_MouseUp(int Button);
    void GridDocumentation_MouseMove();
    void GridDocumentation_DblClick();
    void tbDataEntry_KeyUp(int KeyCode);  // Qt key codes
    void tbDataEntry_LostFocus();
    void listDocumentationType_MouseUp();
    void listDocumentationType_LostFocus();
    void btnAddSicknessRow_Click();
    void cmdDeleteDocumentation_Click();
    void cmdRefreshDocumentation_Click();
    void cmdExportDocumentation_Click();
    void cmdExportDocumentation2Excel_Click();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void createControls();
    void connectControls();
    void setUpGrid();
    ui::GridModel& grid() const;
    bool hasDataRows() const;
    void openTypeList(int row);
    void attachmentClick(int Button, int row);
    // The export title: program, tab caption and the person's name as typed.
    QString exportTitle() const;
    // Shows why a change may not be written now and gives true; a record not saved yet
    // also gets its grid filled again, so it shows what is stored.
    bool refuseWrite();
    void storeRowData(int row, qint32 newId);

    booking::DocumentationScope scope_;
    DocumentationHost host_;
    bool editorOpen_ = false;
};

}  // namespace editor
