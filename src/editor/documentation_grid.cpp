/*
 * Shows and edits one record's documentation entries in a grid, with an overlay text editor for
 * date and description cells and a pop-up list for the type. The constructor picks one of two
 * column layouts, draws the cell pictures, builds the controls, wires their signals through
 * ui::guarded and sets the column widths. A click opens the editor or the list over the cell and
 * keeps that cell in DocEditRow and DocEditCol. Closing the editor or choosing a type writes the
 * cell and saves the row at once, and a new entry id goes into the row data. Every write first
 * passes refuseWrite, which shows a refusal and reloads the grid.
 */
#include "editor/documentation_grid.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextDocument>
#include <QToolButton>
#include <exception>

#include "booking/documentation_attachments.h"
#include "core/date_formats.h"
#include "core/db_connection.h"
#include "core/grid_clipboard.h"
#include "core/program_state.h"
#include "core/schema_update_messages.h"
#include "core/shell_open.h"
#include "core/station_registration.h"
#include "core/texts.h"
#include "core/window_utils.h"
#include "editor/appointment_times.h"
#include "output/grid_export.h"
#include "platform/ui/error_boundary.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/prompts.h"
#include "platform/ui/scope_guard.h"
#include "platform/vb/clock.h"
#include "platform/vb/format.h"
#include "platform/vb/val.h"
#include "platform/vb/variant.h"
#include "refdata/reference_model.h"

namespace editor {

namespace {

// Caps the overlay editor's text; the textChanged handler cuts anything longer down to this.
constexpr int kEditorMaxLength = 255;
// Height of the type list in twips; px converts it with the screen's twips per pixel.
constexpr int kTypeListHeightTwips = 2000;
const QString kTabCaption = QStringLiteral("Documentation");

// A 15 x 15 pixel drop-down button: a raised square with a downward triangle.
QPixmap dropDownPicture() {
    QPixmap picture(15, 15);
    picture.fill(QColor(0xF0, 0xF0, 0xF0));
    QPainter painter(&picture);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.drawRect(0, 0, 14, 14);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    const QPoint triangle[] = {QPoint(4, 6), QPoint(11, 6), QPoint(7, 10)};
    painter.drawPolygon(triangle, 3);
    return picture;
}

// An 11 x 13 pixel paper clip.
QPixmap paperClipPicture() {
    QPixmap picture(11, 13);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.2));
    painter.drawLine(QPointF(3, 3), QPointF(3, 10));
    // Qt arc angles are in sixteenths of a degree: 180 * 16 is a half turn, here the clip's lower
    // bend.
    painter.drawArc(QRectF(3, 8, 4, 4), 180 * 16, 180 * 16);
    painter.drawLine(QPointF(7, 10), QPointF(7, 1.5));
    painter.drawArc(QRectF(5, 0, 4, 3), 0, 180 * 16);
    painter.drawLine(QPointF(9, 1.5), QPointF(9, 9));
    return picture;
}

QToolButton* makeIconButton(QWidget* parent, const QString& name, QStyle::StandardPixmap icon,
                            const QString& toolTip) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setAutoRaise(true);
    button->setToolTip(toolTip);
    return button;
}

// Twips to pixels, truncated: 720 twips at 15 twips per pixel gives 48.
int px(int twips, double twipsPerPixel) {
    return static_cast<int>(twips / twipsPerPixel);
}

}  // namespace

DocumentationGrid::DocumentationGrid(booking::DocumentationScope scope, DocumentationHost host,
                                     QWidget* parent)
    : QWidget(parent), scope_(scope), host_(std::move(host)) {
    setObjectName(QStringLiteral("DocumentationGrid"));
    // The person window puts a date column first and an appointment column last; the other layout
    // keeps the column fields as they were initialised.
    if (inPersonWindow()) {
        ColDate = 0;
        ColType = 1;
        ColTypeId = 2;
        ColText = 3;
        ColAttachment = 4;
        ColFile = 5;
        ColAppointment = 6;
    }
    // The pictures must exist before setUpGrid and LoadDocumentation put them into cells.
    imgGrid_DD = dropDownPicture();
    imgAttachment = paperClipPicture();
    // The order matters: the grid and buttons must exist before signals are connected and before
    // setUpGrid sets widths and pictures.
    createControls();
    connectControls();
    setUpGrid();
}

void DocumentationGrid::createControls() {
    const double tppX = core::TwipsPerPixelX(this);
    const double tppY = core::TwipsPerPixelY(this);
    GridDocumentation = new ui::GridView(this);
    GridDocumentation->setObjectName(QStringLiteral("GridDocumentation"));
    // Grid size in twips per layout. The minimum size adds a 120-twip margin on both sides, the
    // 720-twip band above and 120 below: in the person window 120 + 7005 + 120 = 7245 twips wide.
    const int width = inPersonWindow() ? 7005 : 6045;
    const int height = inPersonWindow() ? 3900 : 7140;
    GridDocumentation->setGeometry(px(120, tppX), px(720, tppY), px(width, tppX), px(height, tppY));
    setMinimumSize(px(120 + width + 120, tppX), px(720 + height + 120, tppY));

    tbDataEntry = new QPlainTextEdit(this);
    tbDataEntry->setObjectName(QStringLiteral("tbDataEntry"));
    tbDataEntry->setStyleSheet(QStringLiteral("QPlainTextEdit { background-color: #00FFFF; }"));
    tbDataEntry->viewport()->setCursor(Qt::IBeamCursor);
    // Frameless and with a narrow margin, so that one line fits the cell's height.
    tbDataEntry->setFrameShape(QFrame::NoFrame);
    tbDataEntry->document()->setDocumentMargin(1);
    tbDataEntry->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tbDataEntry->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab leaves the editor (and so commits it) instead of typing a TAB; a pasted TAB
    // stays part of the text.
    tbDataEntry->setTabChangesFocus(true);
    tbDataEntry->hide();

    listDocumentationType = new QListWidget(this);
    listDocumentationType->setObjectName(QStringLiteral("listDocumentationType"));
    listDocumentationType->hide();

    // The command images in a row above the grid, right-aligned with it.
    const int right = px(120 + width, tppX);
    const int top = px(240, tppY);
    // Only slot 1 of btnAddSicknessRow is created here.
    btnAddSicknessRow[1] =
        makeIconButton(this, QStringLiteral("btnAddSicknessRow(1)"), QStyle::SP_FileDialogNewFolder,
                       QStringLiteral("Add new row"));
    cmdDeleteDocumentation =
        inPersonWindow()
            ? makeIconButton(this, QStringLiteral("cmdDeleteDocumentationRow"),
                             QStyle::SP_TrashIcon, QStringLiteral("Delete documentation row"))
            : makeIconButton(this, QStringLiteral("cmdDeleteDocumentation"), QStyle::SP_TrashIcon,
                             QStringLiteral("Delete row"));
    QList<QToolButton*> row{btnAddSicknessRow[1], cmdDeleteDocumentation};
    if (inPersonWindow()) {
        cmdExportDocumentation =
            makeIconButton(this, QStringLiteral("cmdExportDocumentation"), QStyle::SP_FileIcon,
                           QStringLiteral("Export documentation to clipboard"));
        cmdExportDocumentation2Excel = makeIconButton(
            this, QStringLiteral("cmdExportDocumentation2Excel"), QStyle::SP_DialogSaveButton,
            QStringLiteral("Export documentation to MS Excel "));
        row = {cmdExportDocumentation, cmdExportDocumentation2Excel, btnAddSicknessRow[1],
               cmdDeleteDocumentation};
    } else {
        cmdRefreshDocumentation =
            makeIconButton(this, QStringLiteral("cmdRefreshDocumentation"),
                           QStyle::SP_BrowserReload, QStringLiteral("Refresh list"));
        row.prepend(cmdRefreshDocumentation);
    }
    // Buttons are placed right to left from the grid's right edge with 2 pixels before each, so
    // the last one in row ends 2 pixels short of that edge.
    int x = right;
    for (auto it = row.crbegin(); it != row.crend(); ++it) {
        (*it)->adjustSize();
        x -= (*it)->width() + 2;
        (*it)->move(x, top);
    }
}

void DocumentationGrid::connectControls() {
    // Every handler runs inside ui::guarded; body is captured by value so it outlives the call of
    // on.
    const auto on = [this](auto* sender, auto signal, std::function<void()> body) {
        connect(sender, signal, this, [body] { ui::guarded(body); });
    };
    on(btnAddSicknessRow[1], &QToolButton::clicked, [this] { btnAddSicknessRow_Click(); });
    on(cmdDeleteDocumentation, &QToolButton::clicked, [this] { cmdDeleteDocumentation_Click(); });
    if (cmdRefreshDocumentation)
        on(cmdRefreshDocumentation, &QToolButton::clicked,
           [this] { cmdRefreshDocumentation_Click(); });
    if (cmdExportDocumentation) {
        on(cmdExportDocumentation, &QToolButton::clicked,
           [this] { cmdExportDocumentation_Click(); });
        on(cmdExportDocumentation2Excel, &QToolButton::clicked,
           [this] { cmdExportDocumentation2Excel_Click(); });
    }
    // Only the button is passed on from the grid's mouse-up signal; the other arguments are
    // dropped.
    connect(GridDocumentation, &ui::GridView::mouseUp, this,
            [this](int button, int, const QPoint&) {
                ui::guarded([this, button] { GridDocumentation_MouseUp(button); });
            });
    connect(GridDocumentation, &ui::GridView::mouseMove, this,
            [this] { ui::guarded([this] { GridDocumentation_MouseMove(); }); });
    on(GridDocumentation, &ui::GridView::dblClick, [this] { GridDocumentation_DblClick(); });
    // The editor holds at most 255 characters; typing or pasting counts as a change.
    connect(tbDataEntry, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = tbDataEntry->toPlainText();
        if (text.size() > kEditorMaxLength) {
            // Signals are blocked while trimming, so setPlainText does not enter this handler
            // again.
            const QSignalBlocker quiet(tbDataEntry);
            tbDataEntry->setPlainText(text.left(kEditorMaxLength));
            // setPlainText leaves the cursor at the start; it goes back to the end, where typing
            // continues.
            tbDataEntry->moveCursor(QTextCursor::End);
        }
        // Only changes made while the editor is open count; ShowDocumentationCellEditor loads its
        // text with signals blocked before it marks the editor open.
        if (editorOpen_)
            DocEntryChanged = true;
    });
    tbDataEntry->installEventFilter(this);
    listDocumentationType->installEventFilter(this);
    // Mouse releases reach the list's viewport, not the list itself, so the viewport needs its own
    // filter.
    listDocumentationType->viewport()->installEventFilter(this);
}

bool DocumentationGrid::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == tbDataEntry) {
        if (type == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Enter never breaks the line, and Esc is the editor's, not the window's.
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)
                return true;
        } else if (type == QEvent::KeyRelease) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Enter and Esc are handled on release, since their presses were swallowed above; the
            // release still goes on to the editor.
            ui::guarded([this, key] { tbDataEntry_KeyUp(key); });
        } else if (type == QEvent::FocusOut) {
            ui::guarded([this] { tbDataEntry_LostFocus(); });
        }
    } else if (watched == listDocumentationType && type == QEvent::FocusOut) {
        ui::guarded([this] { listDocumentationType_LostFocus(); });
    } else if (watched == listDocumentationType->viewport() && type == QEvent::MouseButtonRelease) {
        // The press has selected the entry: the release chooses it.
        ui::guarded([this] { listDocumentationType_MouseUp(); });
    }
    // Only the swallowed key presses are stopped; every other event continues after its handler
    // ran.
    return QWidget::eventFilter(watched, event);
}

ui::GridModel& DocumentationGrid::grid() const {
    return GridDocumentation->model();
}

// True when the grid holds at least one row below the fixed header rows.
bool DocumentationGrid::hasDataRows() const {
    return grid().rows() > grid().fixedRows();
}

void DocumentationGrid::setUpGrid() {
    ui::GridModel& g = grid();
    if (inPersonWindow()) {
        // Captions separated by |; the drop-down, attachment, file and appointment columns have
        // empty captions.
        g.setFormatString(QStringLiteral("Date|Type||Description|||"));
        // Width 0 hides the file and appointment columns, which only carry data.
        const int widths[] = {900, 1200, 240, 4260, 240, 0, 0};
        for (int col = 0; col < 7; ++col)
            g.setColWidth(col, widths[col]);
        // The date column shows a whole date also in a larger font than the usual one; the
        // description gives up the room.
        const int dateTwips = static_cast<int>(
            (QFontMetrics(g.font()).horizontalAdvance(QStringLiteral("88.88.8888")) +
             2 * ui::kGridTextMarginX + 2) *
            g.twipsPerPixelX());
        // If the date needs 1100 twips, extra is 200: the date column becomes 1100 and the
        // description 4060, so the total width stays 5160; extra never exceeds 2000.
        const int extra = std::clamp(dateTwips - 900, 0, 2000);
        g.setColWidth(ColDate, 900 + extra);
        g.setColWidth(ColText, 4260 - extra);
    } else {
        g.setFormatString(QStringLiteral("Type||Description||"));
        const int widths[] = {1200, 240, 4000, 240, 0};
        for (int col = 0; col < 5; ++col)
            g.setColWidth(col, widths[col]);
    }
    // The attachment column's cell in row 0 gets the paper clip as its heading.
    g.setRow(0);
    g.setCol(ColAttachment);
    g.setCellPicture(imgAttachment);
}

void DocumentationGrid::FillTypeList() {
    listDocumentationType->clear();
    // The type is stored as a byte: ids beyond it are not offered.
    const int last = std::min<int>(static_cast<int>(refdata::gDocTypeNames.size()) - 1, 255);
    for (int id = 0; id <= last; ++id) {
        auto* item = new QListWidgetItem(refdata::gDocTypeNames.at(id), listDocumentationType);
        // The id goes into item data, so a chosen entry maps back to its type regardless of its
        // position.
        item->setData(core::kItemDataRole, id);
    }
}

void DocumentationGrid::LoadDocumentation(qint32 Id) {
    ui::GridModel& g = grid();
    // The grid is emptied first, so an id below 1 or a closed database leaves only the header
    // rows, without the blank row added at the end.
    g.setRows(g.fixedRows());
    if (Id < 1 || !core::gDB_Open_Temp())
        return;
    {
        // Events are ignored and redraw is off during the fill; ScopeExit turns redraw back on
        // even when reading throws.
        const core::IgnoreEventsGuard quiet;
        g.setRedraw(false);
        const ui::ScopeExit redraw([&g] { g.setRedraw(true); });
        try {
            const std::vector<booking::DocumentationEntry> entries =
                booking::ReadDocumentationEntries(core::gDB, scope_, Id);
            for (const booking::DocumentationEntry& entry : entries) {
                QStringList cells;
                if (inPersonWindow()) {
                    // A date of zero or less shows as an empty cell.
                    cells << (entry.date > 0
                                  ? vb::Format(vb::Variant::fromDate(entry.date), core::gDateFormat)
                                  : QString());
                }
                cells << booking::DocumentationTypeName(entry.typeId)
                      << booking::DocumentationTypeCellText(entry.typeId) << entry.text << QString()
                      << entry.fileName;
                if (inPersonWindow())
                    cells << QString::number(entry.appointmentId);
                // Cell by cell: a description or file name may hold a TAB.
                g.addRow(cells);
                const int row = g.rows() - 1;
                // Row data carries the entry's database id, which SaveDocumentationRow sends back
                // so the entry is updated rather than added.
                g.setRowData(row, entry.id);
                g.setRow(row);
                g.setCol(ColTypeId);
                // Every filled row gets the drop-down picture in its type-id column.
                g.setCellPicture(imgGrid_DD);
                if (booking::ShowsAttachment(entry.fileName)) {
                    g.setCol(ColAttachment);
                    g.setCellPicture(imgAttachment);
                }
            }
        } catch (const std::exception&) {
            // Read errors are reported only in the person window; elsewhere the grid keeps the
            // rows filled before the error.
            if (inPersonWindow()) {
                ui::MsgBox(QStringLiteral("Error while showing documentation\n") +
                               core::currentErrorText(),
                           ui::vbCritical);
            }
        }
    }
    // After a fill, the other layout always ends with a blank row for a new entry.
    if (!inPersonWindow())
        AddDocumentationRow();
}

void DocumentationGrid::AddDocumentationRow() {
    ui::GridModel& g = grid();
    // Adds an empty row with the drop-down picture in its type-id cell and scrolls it to the top
    // of the view.
    g.addRow({});
    const int row = g.rows() - 1;
    g.setRow(row);
    g.setCol(ColTypeId);
    g.setCellPicture(imgGrid_DD);
    g.setTopRow(row);
}

void DocumentationGrid::ResetForNewRecord() {
    ui::GridModel& g = grid();
    // Leaves exactly one blank data row for a record that has no entries yet.
    g.setRows(g.fixedRows());
    AddDocumentationRow();
}

void DocumentationGrid::btnAddSicknessRow_Click() {
    // A refused write has already reloaded the grid, so no row is added.
    if (refuseWrite())
        return;
    AddDocumentationRow();
}

bool DocumentationGrid::refuseWrite() {
    const qint32 id = host_.recordId();
    // An empty refusal means writing is allowed; otherwise the message is shown and the grid
    // reloaded from the database, which drops the edit that was not saved.
    const QString refusal = booking::DocumentationWriteRefusal(scope_, id);
    if (refusal.isEmpty())
        return false;
    ui::MsgBox(refusal, ui::vbCritical);
    LoadDocumentation(id);
    return true;
}

void DocumentationGrid::storeRowData(int row, qint32 newId) {
    // An id of 0 (a refused or failed save) leaves the row data alone, and a row lost by a reload
    // during the save is skipped.
    if (newId > 0 && row < grid().rows())
        grid().setRowData(row, newId);
}

void DocumentationGrid::GridDocumentation_MouseUp(int Button) {
    ui::GridModel& g = grid();
    const int row = g.mouseRow();
    const int col = g.mouseCol();
    // Clicks on header rows, outside the rows or on an empty grid do nothing.
    if (row < g.fixedRows() || row >= g.rows() || col < 0 || !hasDataRows())
        return;
    // The clicked cell is kept for the list and editor handlers, which run later on other events.
    DocEditRow = row;
    DocEditCol = col;
    // Both the type name and its drop-down picture open the type list.
    if (col == ColType || col == ColTypeId) {
        openTypeList(row);
    } else if (col == ColText || col == ColDate) {
        // The editor opens over the clicked cell, also after a click with another button.
        g.setRow(row);
        g.setCol(col);
        ShowDocumentationCellEditor();
    } else if (col == ColAttachment) {
        attachmentClick(Button, row);
    }
}

void DocumentationGrid::openTypeList(int row) {
    // An open editor is closed and committed first, before the list takes focus.
    tbDataEntry_LostFocus();
    // A second click on the type while the list shows only closes it.
    if (listDocumentationType->isVisible()) {
        listDocumentationType->hide();
        return;
    }
    ui::GridModel& g = grid();
    if (row >= g.rows())
        return;  // the grid was filled again meanwhile
    g.setRow(row);
    g.setCol(ColType);
    // The grid's position plus its viewport's offset gives the cells' origin in this widget. The
    // list opens one pixel above the cell's bottom edge, as wide as the type column plus the
    // drop-down picture.
    const QPoint origin = GridDocumentation->geometry().topLeft() +
                          GridDocumentation->viewport()->geometry().topLeft();
    const double tppY = core::TwipsPerPixelY(this);
    listDocumentationType->setGeometry(
        origin.x() + g.colPosPx(ColType), origin.y() + g.rowPosPx(row) + g.rowHeightPx(row) - 1,
        g.colWidthPx(ColType) + imgGrid_DD.width(), px(kTypeListHeightTwips, tppY));
    const QString name = g.textMatrix(row, ColType);
    // The current type is preselected by exact name; an empty or unknown name leaves the list's
    // current entry as it was.
    if (!name.isEmpty()) {
        const QList<QListWidgetItem*> found =
            listDocumentationType->findItems(name, Qt::MatchExactly);
        if (!found.isEmpty())
            listDocumentationType->setCurrentItem(found.first());
    }
    listDocumentationType->show();
    listDocumentationType->raise();
    // With focus on the list, a click elsewhere closes it through its FocusOut filter.
    listDocumentationType->setFocus();
}

void DocumentationGrid::listDocumentationType_MouseUp() {
    QListWidgetItem* item = listDocumentationType->currentItem();
    // A release where no entry is selected chooses nothing.
    if (item == nullptr || !item->isSelected())
        return;
    ui::GridModel& g = grid();
    // The grid may have been reloaded since the click, so the kept row is checked again.
    if (DocEditRow < g.fixedRows() || DocEditRow >= g.rows())
        return;
    g.setTextMatrix(DocEditRow, ColType, item->text());
    // The type-id column gets the cell text of the type id, from which SaveDocumentationRow reads
    // the id back.
    g.setTextMatrix(DocEditRow, ColTypeId,
                    booking::DocumentationTypeCellText(item->data(core::kItemDataRole).toInt()));
    listDocumentationType->hide();
    const int row = DocEditRow;
    storeRowData(row, SaveDocumentationRow(row));
}

void DocumentationGrid::listDocumentationType_LostFocus() {
    listDocumentationType->hide();
}

void DocumentationGrid::ShowDocumentationCellEditor() {
    ui::GridModel& g = grid();
    const QPoint origin = GridDocumentation->geometry().topLeft() +
                          GridDocumentation->viewport()->geometry().topLeft();
    // The editor is one pixel taller than the cell and moved up by (1) / 2 = 0 pixels, so it also
    // covers the cell's bottom line.
    const int cellHeight = g.rowHeightPx(g.row());
    const int height = cellHeight + 1;
    tbDataEntry->setGeometry(origin.x() + g.colPosPx(g.col()),
                             origin.y() + g.rowPosPx(g.row()) - (height - cellHeight) / 2,
                             g.colWidthPx(g.col()), height);
    {
        // Loading the text with signals blocked keeps textChanged from marking a change.
        const QSignalBlocker quiet(tbDataEntry);
        tbDataEntry->setPlainText(g.text());
    }
    tbDataEntry->show();
    tbDataEntry->raise();
    tbDataEntry->selectAll();
    tbDataEntry->setFocus();
    // Reset after the text is loaded, so only typing counts as a change.
    DocEntryChanged = false;
    editorOpen_ = true;
}

void DocumentationGrid::tbDataEntry_KeyUp(int KeyCode) {
    // Enter commits and Esc discards; both close the editor and give focus back to the grid.
    if (KeyCode == Qt::Key_Return || KeyCode == Qt::Key_Enter) {
        tbDataEntry_LostFocus();
        GridDocumentation->setFocus();
    } else if (KeyCode == Qt::Key_Escape) {
        DocEntryChanged = false;
        tbDataEntry_LostFocus();
        GridDocumentation->setFocus();
    } else {
        // Any other released key counts as a change, arrows and Shift included.
        DocEntryChanged = true;
    }
}

void DocumentationGrid::tbDataEntry_LostFocus() {
    // Reached once per opening: by Enter, Esc, or the focus going elsewhere.
    if (!editorOpen_)
        return;
    // The flag is cleared before hiding, since hiding the focused editor sends FocusOut, which
    // would otherwise enter here again and commit twice.
    editorOpen_ = false;
    tbDataEntry->hide();
    CommitDocumentationCell();
}

void DocumentationGrid::CommitDocumentationCell() {
    // Nothing is written when nothing changed or Esc cleared the flag.
    if (!DocEntryChanged)
        return;
    DocEntryChanged = false;
    ui::GridModel& g = grid();
    // A reload while the editor was open may have removed the row.
    if (DocEditRow < g.fixedRows() || DocEditRow >= g.rows())
        return;
    const QString typed = tbDataEntry->toPlainText();
    if (DocEditCol == ColDate) {
        // Text that holds no date is dropped and the cell keeps its old value.
        if (!textHoldsDate(typed))
            return;
    } else if (DocEditCol == ColText) {
        // The description is saved only when booking::DocumentationTextChanged reports a
        // difference from the cell.
        if (!booking::DocumentationTextChanged(g.textMatrix(DocEditRow, ColText), typed))
            return;
    } else {
        // No other column is edited through the editor.
        return;
    }
    // The text is stored as typed, also in the date column; SaveDocumentationRow parses it again.
    g.setTextMatrix(DocEditRow, DocEditCol, typed);
    const int row = DocEditRow;
    storeRowData(row, SaveDocumentationRow(row));
}

qint32 DocumentationGrid::SaveDocumentationRow(int Row) {
    // Returns 0 on refusal or when the host gives no entry date, otherwise the result of
    // SaveDocumentationEntry; callers take only ids above 0 as new row data.
    if (refuseWrite())
        return 0;
    const ui::GridModel& g = grid();
    booking::DocumentationEntry entry;
    if (inPersonWindow()) {
        // vb::Val reads the leading number of the text, so an empty appointment cell gives 0.
        entry.appointmentId = static_cast<qint32>(vb::Val(g.textMatrix(Row, ColAppointment)));
        entry.customerId = host_.recordId();
        const QString date = g.textMatrix(Row, ColDate);
        // An empty or unreadable date cell is saved as date 0.
        entry.date = textHoldsDate(date) ? dateOfText(date) : 0;
    } else {
        // Outside the person window the date comes from the host, and without one the row is not
        // saved.
        if (!host_.entryDate(entry.date))
            return 0;
        entry.appointmentId = host_.recordId();
        entry.customerId = host_.customerId();
    }
    // The row's stored id tells the save which entry to update.
    entry.id = g.rowData(Row);
    entry.typeId = booking::DocumentationTypeOfCell(g.textMatrix(Row, ColTypeId));
    entry.text = g.textMatrix(Row, ColText);
    entry.fileName = g.textMatrix(Row, ColFile);
    return booking::SaveDocumentationEntry(entry);
}

void DocumentationGrid::cmdDeleteDocumentation_Click() {
    ui::GridModel& g = grid();
    if (!hasDataRows() || g.row() < g.fixedRows())
        return;
    const int row = g.row();
    const qint32 id = g.rowData(row);
    // A row that was never saved leaves the grid alone and may go anywhere.
    if ((id > 0 || core::gReadOnly) && refuseWrite())
        return;
    if (ui::MsgBox(QStringLiteral("Do you want to delete this documentation row?"),
                   ui::vbQuestion + ui::vbOKCancel) != ui::vbOK)
        return;
    // Removing the last data row resets the grid to its headers, plus a fresh blank row outside
    // the person window.
    if (g.rows() - g.fixedRows() == 1) {
        g.setRows(g.fixedRows());
        if (!inPersonWindow())
            AddDocumentationRow();
    } else {
        g.removeItem(row);
    }
    // The grid row is removed before the database delete; a row without an id, or a closed
    // database, stops here.
    if (id <= 0 || !core::gDB_Open_Temp())
        return;
    try {
        booking::DeleteDocumentationEntry(core::gDB, id);
    } catch (const std::exception&) {
        ui::MsgBox(
            QStringLiteral("Error deleting the documentation entry\n") + core::currentErrorText(),
            ui::vbCritical);
        // After a failed delete the grid is reloaded, so the row shows again.
        LoadDocumentation(host_.recordId());
    }
}

void DocumentationGrid::cmdRefreshDocumentation_Click() {
    LoadDocumentation(host_.recordId());
}

void DocumentationGrid::GridDocumentation_DblClick() {
    if (!inPersonWindow())
        return;
    const ui::GridModel& g = grid();
    const int row = g.mouseRow();
    if (row < g.fixedRows() || row >= g.rows())
        return;
    // The appointment is opened only when the cell holds an id above 0 and the host provides an
    // opener.
    const auto appointment = static_cast<qint32>(vb::Val(g.textMatrix(row, ColAppointment)));
    if (appointment > 0 && host_.openAppointment)
        host_.openAppointment(appointment);
}

void DocumentationGrid::GridDocumentation_MouseMove() {
    const ui::GridModel& g = grid();
    const int row = g.mouseRow();
    const int col = g.mouseCol();
    // The person window shows tooltips even when only the header rows exist; the other layout
    // needs data rows.
    if ((!inPersonWindow() && !hasDataRows()) || row < 0 || row >= g.rows() || col < 0 ||
        col >= g.cols())
        return;
    // Over the attachment column the tooltip is the file name from the hidden file column.
    GridDocumentation->setToolTip(col == ColAttachment ? g.textMatrix(row, ColFile)
                                                       : g.textMatrix(row, col));
}

void DocumentationGrid::attachmentClick(int Button, int row) {
    ui::GridModel& g = grid();
    const QString file = g.textMatrix(row, ColFile);
    // Button 1 opens a row's file, or attaches one when the row has none; any other button clears
    // an existing file.
    if (Button == 1 && !file.isEmpty()) {
        core::OpenDocument(file);
        return;
    }
    if (Button != 1 && file.isEmpty())
        return;  // nothing to clear
    // Attaching copies a file, clearing writes: both only where the row may be saved.
    if (refuseWrite())
        return;
    // value stays empty when clearing, which also removes the paper clip below.
    QString value;
    if (Button == 1) {
        value = AttachDocumentationFile();
        if (value.isEmpty())
            return;
    }
    g.setTextMatrix(row, ColFile, value);
    g.setRow(row);
    g.setCol(ColAttachment);
    g.setCellPicture(value.isEmpty() ? QPixmap() : imgAttachment);
    storeRowData(row, SaveDocumentationRow(row));
}

QString DocumentationGrid::AttachDocumentationFile() {
    try {
        bool cancelled = false;
        const QString chosen = ui::GetOpenFileName(
            {QStringLiteral("Pfad zur Hyperlink-Datei"), QStringLiteral("Dokumente/Bilder|*.*"),
             QString(), core::gDocumentsFolder, QStringLiteral("*")},
            &cancelled);
        // A cancelled dialog or an empty choice attaches nothing.
        if (cancelled || chosen.isEmpty())
            return QString();
        // AttachFile gets the documents folder and the current time. After a failed copy the error
        // is shown, and result.value is still returned; the caller stores it only when it is not
        // empty.
        const booking::AttachmentResult result =
            booking::AttachFile(chosen, core::gDocumentsFolder, vb::Now());
        if (result.kind == booking::AttachmentResult::Kind::CopyFailed) {
            ui::MsgBox(QStringLiteral("Error creating file\n") + result.newName +
                           QStringLiteral("\n\n") + result.errorText,
                       ui::vbCritical);
        }
        return result.value;
    } catch (const std::exception&) {
        // Any other error is shown with its number in the title, and nothing is attached.
        const ui::ErrorDetails error = ui::errorDetails(std::current_exception());
        ui::MsgBox(error.text, ui::vbInformation,
                   QStringLiteral("Fehler #") + QString::number(error.number));
        return QString();
    }
}

QString DocumentationGrid::exportTitle() const {
    // The host's export name is optional; without it the title ends in "for ".
    return core::gTitle + QLatin1Char(' ') + kTabCaption + QStringLiteral(" for ") +
           (host_.exportName ? host_.exportName() : QString());
}

void DocumentationGrid::cmdExportDocumentation_Click() {
    // Exports need data rows and a current row below the headers.
    if (!hasDataRows() || grid().row() < grid().fixedRows())
        return;
    core::CopyGridToClipboard(core::GridModelTexts(grid()), exportTitle(), true);
}

void DocumentationGrid::cmdExportDocumentation2Excel_Click() {
    // Same checks as the clipboard export, before writing to Excel.
    if (!hasDataRows() || grid().row() < grid().fixedRows())
        return;
    output::ExportGridToExcel(grid(), exportTitle(), true);
}

}  // namespace editor
