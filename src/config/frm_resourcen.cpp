/*
 * Shows one database table in an editable grid. ShowRessources opens the named table into the
 * DynasetModel, applies that table's settings (hint text, add/delete, locked and hidden columns,
 * widths) and looks for a color column. The lock box decides whether editing, adding and deleting
 * are possible. A grid click runs through a 50 ms timer, which opens the color selector on a color
 * cell or the color dialog on a Farben Name cell. Any write sets mDataChanged. Closing first saves
 * the pending edit, and if data changed it unloads the listed windows and reloads the resource
 * arrays before the window deletes itself.
 */
#include "config/frm_resourcen.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "config/editor_support.h"
#include "core/db_connection.h"
#include "core/help_topics.h"
#include "core/pending_events.h"
#include "core/program_end.h"
#include "core/station_registration.h"
#include "core/table_checks.h"
#include "core/texts.h"
#include "core/window_utils.h"
#include "platform/ui/error_boundary.h"
#include "platform/ui/form_registry.h"
#include "platform/ui/prompts.h"
#include "platform/ui/single_window.h"
#include "refdata/colors.h"
#include "refdata/reference_loader.h"

namespace config {

namespace {

using core::LoadText;

// The grid: a table view that can hand the cell being edited to the model on demand.
class DataGrid : public QTableView {
  public:
    using QTableView::QTableView;
    // Open cell editors are direct children of the viewport. Each one is written to the model with
    // commitData and then closed without moving to another cell, so a value still being typed
    // reaches the model before a save.
    void commitPendingEdit() {
        for (QWidget* editor : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
};

// Per-table grid settings. hint is a LoadText id shown above the grid, locked and hidden are
// column indexes, and widths pairs a column with a width in twips that ShowRessources converts to
// pixels.
struct TableSettings {
    int hint = 0;  // 0: none
    bool addDelete = true;
    QSet<int> locked;
    QSet<int> hidden;
    QList<std::pair<int, int>> widths;  // column, twips
};

// Every name is compared exactly except the changelog, which matches any name containing it in any
// case. An unknown table gets the defaults: no hint, add/delete allowed, nothing locked or hidden.
// Example: Wochentage gives hint 1684, no add/delete, columns 0 and 1 locked and column 0 hidden.
TableSettings settingsOf(const QString& table) {
    if (table.contains(QStringLiteral("tbl_termin_changelog"), Qt::CaseInsensitive))
        return {0, false, {0, 1, 2, 3}, {}, {{1, 1800}, {3, 4000}}};
    if (table == QLatin1String("DocRooms"))
        return {1680, true, {}, {}, {}};
    if (table == QLatin1String("Pages"))
        return {1681, true, {}, {}, {}};
    if (table == QLatin1String("Status_Termin"))
        return {1682, true, {}, {}, {}};
    if (table == QLatin1String("Farben"))
        return {1683, true, {}, {}, {}};
    if (table == QLatin1String("Wochentage"))
        return {1684, false, {0, 1}, {0}, {}};
    if (table == QLatin1String("GUI_Terms"))
        return {1685, false, {0, 1}, {0}, {}};
    if (table == QLatin1String("AdrCategories"))
        return {1686, true, {}, {}, {}};
    if (table == QLatin1String("Bearbeiter"))
        return {0, true, {}, {2}, {}};
    if (table == QLatin1String("Stations"))
        return {0, true, {0}, {0}, {}};
    return {};
}

}  // namespace

FrmResourcen::FrmResourcen(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmResourcen"));
    setModal(false);
    setWindowFlags(Qt::Window);
    resize(760, 520);
    auto* main = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    const auto tool = [this](const char* name, const QString& text) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(name));
        button->setText(text);
        return button;
    };
    chkLock = new QCheckBox(this);
    chkLock->setObjectName(QStringLiteral("chkLock"));
    // The window starts locked; Form_Load's call to chkLock_Click applies this to the grid and
    // buttons.
    chkLock->setChecked(true);
    btnNeu = tool("btnNeu", QStringLiteral("+"));
    btnDelete = tool("btnDelete", QStringLiteral("x"));
    btnSave = tool("btnSave", QStringLiteral("\u2713"));
    cmdHelp = tool("cmdHelp", QStringLiteral("?"));
    top->addWidget(chkLock);
    top->addStretch();
    for (QToolButton* b : {btnNeu, btnDelete, btnSave, cmdHelp})
        top->addWidget(b);
    main->addLayout(top);
    lbHints = new QLabel(this);
    lbHints->setObjectName(QStringLiteral("lbHints"));
    lbHints->setWordWrap(true);
    lbHints->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
    main->addWidget(lbHints);
    auto* navigation = new QHBoxLayout;
    const std::array<const char*, 4> arrows{"|<", "<", ">", ">|"};
    for (size_t i = 0; i < datButtons.size(); ++i) {
        datButtons[i] = tool("datPrimaryRS", QString::fromLatin1(arrows[i]));
        navigation->addWidget(datButtons[i]);
    }
    datCaption = new QLabel(this);
    datCaption->setObjectName(QStringLiteral("datPrimaryRS"));
    navigation->addWidget(datCaption, 1);
    main->addLayout(navigation);
    datPrimaryRS = new DynasetModel(this);
    grdDataGrid = new DataGrid(this);
    grdDataGrid->setObjectName(QStringLiteral("grdDataGrid"));
    grdDataGrid->setModel(datPrimaryRS);
    grdDataGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    main->addWidget(grdDataGrid, 1);
    cmdNeulesen = new QPushButton(this);
    cmdNeulesen->setObjectName(QStringLiteral("cmdNeulesen"));
    // Never shown, but its click (below) reopens the current table.
    cmdNeulesen->setVisible(false);
    cmdSchliessen = new QPushButton(this);
    cmdSchliessen->setObjectName(QStringLiteral("cmdSchließen"));
    cmdSchliessen->setAutoDefault(false);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(cmdSchliessen);
    main->addLayout(bottom);

    // A grid click starts this single-shot timer, and a second click within 50 ms restarts it, so
    // several quick clicks lead to one run of TableClickTimer_Timer. That handler reads the
    // position kept by grdDataGrid_RowColChange.
    TableClickTimer.setSingleShot(true);
    TableClickTimer.setInterval(50);
    connect(&TableClickTimer, &QTimer::timeout, this,
            [this] { ui::guarded([this] { TableClickTimer_Timer(); }); });
    connect(grdDataGrid, &QTableView::clicked, this, [this] { TableClickTimer.start(); });
    connect(grdDataGrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                grdDataGrid_RowColChange(current.row(), current.column());
            });
    connect(datPrimaryRS, &DynasetModel::dataWritten, this, [this] { mDataChanged = true; });
    // This is the normal handler for model write errors. SaveGridChanges swaps it out for a while
    // and then puts this same handler back.
    datPrimaryRS->setErrorHandler(
        [this](std::exception_ptr) { ui::MsgBox(LoadText(1698), ui::vbCritical, windowTitle()); });
    datPrimaryRS->setValueFilter([this](int column, const vb::Variant& value) {
        // Bearbeiter.Name holds at most 24 characters.
        if (mTableName == QLatin1String("Bearbeiter") &&
            datPrimaryRS->fieldName(column) == QLatin1String("Name") && !value.isNull())
            return vb::Variant(value.toString().left(24));
        return value;
    });
    onClick(chkLock, [this] { chkLock_Click(); });
    onClick(cmdSchliessen, [this] { cmdSchliessen_Click(); });
    onClick(btnSave, [this] { btnSave_Click(); });
    onClick(btnNeu, [this] { btnNeu_Click(); });
    onClick(btnDelete, [this] { btnDelete_Click(); });
    onClick(cmdHelp, [this] { cmdHelp_Click(); });
    onClick(cmdNeulesen, [this] {
        if (datPrimaryRS->isOpen())
            ShowRessources(mTableName, windowTitle());
    });
    // Does nothing on an empty table; otherwise keeps the row within the records and uses column 0
    // while no column is current. Example: on row 0 the "<" button asks for row -1, which is
    // clamped to 0.
    const auto moveTo = [this](int row) {
        if (datPrimaryRS->recordCount() == 0)
            return;
        row = std::clamp(row, 0, datPrimaryRS->recordCount() - 1);
        grdDataGrid->setCurrentIndex(datPrimaryRS->index(row, std::max(mCurrentCol, 0)));
    };
    onClick(datButtons[0], [moveTo] { moveTo(0); });
    onClick(datButtons[1], [this, moveTo] { moveTo(mCurrentRow - 1); });
    onClick(datButtons[2], [this, moveTo] { moveTo(mCurrentRow + 1); });
    onClick(datButtons[3], [this, moveTo] { moveTo(datPrimaryRS->recordCount() - 1); });
    Form_Load();
}

void FrmResourcen::Form_Load() {
    chkLock->setText(LoadText(1672));
    btnNeu->setToolTip(LoadText(1671));
    btnDelete->setToolTip(LoadText(1670));
    btnSave->setToolTip(LoadText(271));
    cmdHelp->setToolTip(LoadText(269));
    cmdNeulesen->setText(LoadText(1307));
    cmdSchliessen->setText(LoadText(149));
    // Applies the checked lock box to the new controls.
    chkLock_Click();
}

void FrmResourcen::ShowRessources(const QString& TableName, const QString& myCaption) {
    // In read-only mode nothing opens. An already visible window stays open showing its table, and
    // only a hidden window is closed.
    if (core::gReadOnly) {
        ui::MsgBox(LoadText(390), ui::vbCritical);
        if (!isVisible())
            close();
        return;
    }
    // Only the first word of TableName is checked for existence; the whole TableName goes into the
    // SELECT and into settingsOf.
    const QString table = TableName.section(QLatin1Char(' '), 0, 0);
    if (!core::TableExists(table)) {
        ui::MsgBox(QStringLiteral("The table \"") + TableName +
                       QStringLiteral("\" could not be found in the database."),
                   ui::vbCritical, myCaption);
        if (!isVisible())
            close();
        return;
    }
    // The window is shown and pending events run before the query starts.
    core::ShowFormRestored(this);
    core::RunPendingEvents();
    setWindowTitle(myCaption);
    mTableName = TableName;
    try {
        // If opening fails, the message is shown and setup goes on with whatever the model then
        // holds.
        datPrimaryRS->open(core::gDB, QStringLiteral("SELECT * FROM ") + TableName);
    } catch (const std::exception&) {
        ui::MsgBox(QStringLiteral("Data error event hit err:") +
                       ui::errorDetails(std::current_exception()).text,
                   ui::vbOKOnly);
    }
    // -2 means the table has no color column. The first column named exactly Color, or containing
    // "farb" in any case, is taken.
    mColorCol = -2;
    for (int col = 0; col < datPrimaryRS->columnCount(); ++col) {
        const QString caption = datPrimaryRS->fieldName(col);
        if (caption == QLatin1String("Color") ||
            caption.contains(QStringLiteral("farb"), Qt::CaseInsensitive)) {
            mColorCol = col;
            break;
        }
    }
    const TableSettings settings = settingsOf(TableName);
    if (settings.hint != 0)
        lbHints->setText(LoadText(settings.hint));
    mAllowAddDelete = settings.addDelete;
    datPrimaryRS->setLockedColumns(settings.locked);
    for (int col = 0; col < datPrimaryRS->columnCount(); ++col)
        grdDataGrid->setColumnHidden(col, settings.hidden.contains(col));
    for (const auto& [col, twips] : settings.widths)
        grdDataGrid->setColumnWidth(col, qRound(twips / core::TwipsPerPixelX(this)));
    datPrimaryRS->setAllowAddNew(mAllowAddDelete);
    // Runs again so the add and delete buttons follow this table's mAllowAddDelete.
    chkLock_Click();
    showPosition();
}

void FrmResourcen::chkLock_Click() {
    const bool locked = chkLock->isChecked();
    grdDataGrid->setEnabled(!locked);
    datPrimaryRS->setEditable(!locked);
    btnSave->setEnabled(!locked);
    cmdNeulesen->setEnabled(!locked);
    // Adding and deleting need both an unlocked window and a table that allows them.
    btnNeu->setEnabled(!locked && mAllowAddDelete);
    btnDelete->setEnabled(!locked && mAllowAddDelete);
}

void FrmResourcen::grdDataGrid_RowColChange(int row, int col) {
    mCurrentRow = row;
    mCurrentCol = col;
    showPosition();
}

// Shows a 1-based record number. A row outside the records, such as the row after the last one
// that btnNeu moves to, leaves the caption unchanged.
void FrmResourcen::showPosition() {
    if (mCurrentRow >= 0 && mCurrentRow < datPrimaryRS->recordCount())
        datCaption->setText(QStringLiteral("Datensatz: ") + QString::number(mCurrentRow + 1));
}

void FrmResourcen::TableClickTimer_Timer() {
    TableClickTimer.stop();
    // The color selector opens at the top-left corner of the clicked cell, converted to screen
    // twips, and is skipped while it is already visible. Its choice comes back through
    // Receive_SelectedColor.
    if (mColorCol > 0 && mColorCol == mCurrentCol &&
        !(frmColorSelectorLoaded() && frmColorSelector().isVisible())) {
        const QRect cell = grdDataGrid->visualRect(datPrimaryRS->index(mCurrentRow, mCurrentCol));
        const QPoint corner = grdDataGrid->viewport()->mapToGlobal(cell.topLeft());
        frmColorSelector().ShowColor(this, qRound(corner.x() * core::TwipsPerPixelX(this)),
                                     qRound(corner.y() * core::TwipsPerPixelY(this)));
    }
    if (mTableName == QLatin1String("Farben") &&
        datPrimaryRS->fieldName(mCurrentCol) == QLatin1String("Name")) {
        const vb::Variant stored = datPrimaryRS->value(mCurrentRow, mCurrentCol);
        bool ok = false;
        // The Name cell holds the color as hex text. Example: "FF8000" gives a preset of 16744448;
        // text that does not parse gives 0. A chosen color above 0 is written back as uppercase
        // hex, e.g. 255 becomes "FF".
        const qint32 preset =
            stored.isNull() ? 0 : static_cast<qint32>(stored.toString().trimmed().toUInt(&ok, 16));
        const qint32 chosen = refdata::SelectColorDialog(ok ? preset : 0);
        if (chosen > 0 &&
            datPrimaryRS->writeValue(mCurrentRow, mCurrentCol,
                                     vb::Variant(QString::number(chosen, 16).toUpper())))
            mDataChanged = true;
    }
}

void FrmResourcen::Receive_SelectedColor(int myColor_Id) {
    // With no color column (-2) the chosen id is dropped; otherwise it goes into the current row's
    // color cell.
    if (mColorCol < 0)
        return;
    if (datPrimaryRS->writeValue(mCurrentRow, mColorCol, vb::Variant(myColor_Id)))
        mDataChanged = true;
}

void FrmResourcen::reportSaveFailure(const QString& error) {
    ui::MsgBox(LoadText(1675, {QStringLiteral("%s"), error}), ui::vbExclamation, windowTitle());
}

bool FrmResourcen::SaveGridChanges() {
    QString failure;
    // While the edit is handed over, write errors are collected as text instead of shown. The
    // normal handler is restored before any return, because this one captures a local by
    // reference.
    datPrimaryRS->setErrorHandler(
        [&failure](std::exception_ptr error) { failure = ui::errorDetails(error).text; });
    if (datPrimaryRS->rowCount() > 0)
        static_cast<DataGrid*>(grdDataGrid)->commitPendingEdit();
    // Lets the model process the committed value before the result is checked.
    core::RunPendingEvents();
    datPrimaryRS->setErrorHandler(
        [this](std::exception_ptr) { ui::MsgBox(LoadText(1698), ui::vbCritical, windowTitle()); });
    if (!failure.isEmpty()) {
        reportSaveFailure(failure);
        return false;
    }
    // After a save the grid moves to the last row the model changed.
    if (datPrimaryRS->lastModifiedRow() >= 0)
        grdDataGrid->setCurrentIndex(
            datPrimaryRS->index(datPrimaryRS->lastModifiedRow(), std::max(mCurrentCol, 0)));
    return true;
}

void FrmResourcen::cmdSchliessen_Click() {
    close();
}

void FrmResourcen::btnSave_Click() {
    SaveGridChanges();
}

void FrmResourcen::btnNeu_Click() {
    if (chkLock->isChecked() || !mAllowAddDelete)
        return;
    grdDataGrid->setFocus();
    // Moves to the row after the last record, where a new record is entered.
    grdDataGrid->setCurrentIndex(datPrimaryRS->index(datPrimaryRS->recordCount(), 0));
}

void FrmResourcen::btnDelete_Click() {
    if (chkLock->isChecked() || !mAllowAddDelete)
        return;
    const int row = mCurrentRow;
    if (!datPrimaryRS->removeRecord(row))
        return;
    mDataChanged = true;
    // Stays at the same row index, or the new last row. Example: deleting row 4 of five rows moves
    // to row 3; deleting the only row selects nothing.
    const int last = datPrimaryRS->recordCount() - 1;
    if (last >= 0)
        grdDataGrid->setCurrentIndex(
            datPrimaryRS->index(std::min(row, last), std::max(mCurrentCol, 0)));
}

void FrmResourcen::cmdHelp_Click() {
    core::ShowHelpTopic(mTableName + QStringLiteral(".htm"));
}

void FrmResourcen::closeEvent(QCloseEvent* event) {
    // unloaded_ makes Form_Unload run only once, even if close is asked for again.
    if (unloaded_) {
        event->accept();
        return;
    }
    // The close box saves a pending edit as the Close button does; a failed save keeps
    // the window open with the edit.
    if (!ui::gUnloadingAll && isVisible() && !SaveGridChanges()) {
        event->ignore();
        return;
    }
    event->accept();
    unloaded_ = true;
    Form_Unload();
}

void FrmResourcen::Form_Unload() {
    ui::gLastFormName = QStringLiteral("FRMRESOURCEN");
    // Once forgotten, the next frmResourcen() call starts from a new window.
    if (ui::SingleWindow<FrmResourcen>::current() == this)
        ui::SingleWindow<FrmResourcen>::forget();
    hide();
    // After a change the user is told, and windows listed here are unloaded before the resource
    // arrays reload and the start view shows. While all windows unload, this whole step is
    // skipped.
    if (mDataChanged && !ui::gUnloadingAll) {
        ui::MsgBox(LoadText(1699), ui::vbInformation, windowTitle());
        unloadWindows({QStringLiteral("frmTerminliste"), QStringLiteral("frmTerminsuche"),
                       QStringLiteral("frmAdressen"), QStringLiteral("frmColorSelector"),
                       QStringLiteral("frmResourceConfig"), QStringLiteral("frmPagesConfig"),
                       QStringLiteral("frmVorgaben")});
        refdata::FillResourceArrays();
        core::ShowStartView();
    }
    // Released once the close has returned: the reload above lets events run.
    deleteLater();
}

// Goes through ui::SingleWindow, so every caller reaches the same open window.
FrmResourcen& frmResourcen() {
    return ui::SingleWindow<FrmResourcen>::get(ui::WindowStart::Registered);
}

bool frmResourcenLoaded() {
    return ui::SingleWindow<FrmResourcen>::loaded();
}

}  // namespace config
