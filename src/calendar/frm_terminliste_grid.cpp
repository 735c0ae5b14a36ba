// The grid procedures that every layout and fill of the calendar window uses.
#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "calendar/calendar_services.h"
#include "calendar/frm_terminliste.h"
#include "core/program_state.h"
#include "core/station_registration.h"
#include "core/texts.h"
#include "core/window_utils.h"
#include "platform/ui/grid_view.h"
#include "refdata/reference_model.h"

namespace calendar {

namespace {

// Clears the attributes of the selection: back and fore colour, text, fonts, text style
// and, when asked, the picture.
void clearSelectionCells(ui::GridModel& g, bool pictures) {
    g.setCellBackColor(0);
    g.setText(QString());
    g.setCellForeColor(0);
    g.setCellFontBold(false);
    g.setCellFontStrikeThrough(false);
    g.setCellTextStyle(ui::flexTextFlat);
    g.setCellFontUnderline(false);
    if (pictures) {
        g.setCellPicture(QPixmap());
    }
}

// Selects a range with fill style repeat, runs the formatting, collapses the selection
// to (collapseRow, collapseCol) and sets the fill style back to single.
template <typename F>
void formatRange(ui::GridModel& g, int top, int left, int bottom, int right, int collapseRow,
                 int collapseCol, F format) {
    g.setFillStyle(ui::flexFillRepeat);
    g.setRow(top);
    g.setCol(left);
    g.setRowSel(bottom);
    g.setColSel(right);
    format();
    g.setRow(collapseRow);
    g.setCol(collapseCol);
    g.setFillStyle(ui::flexFillSingle);
}

}  // namespace

// Sets every row, fixed ones included, to the standard height.
void FrmTerminliste::SetStandardRowHeights() {
    ui::GridModel& g = grid();
    for (int r = 0; r < g.rows(); ++r) {
        g.setRowHeight(r, StdRowHeight);
    }
}

// Does nothing unless automatic row sizing is on. A bound of -1 stands for the first data row or
// the last row.
void FrmTerminliste::AutosizeTableRows(int FirstRow, int LastRow) {
    if (!core::gTableAutosizeRows) {
        return;
    }
    ui::GridModel& g = grid();
    g.setWordWrap(true);
    if (FirstRow == -1) {
        FirstRow = g.fixedRows();
    }
    if (LastRow == -1) {
        LastRow = g.rows() - 1;
    }
    const double twipsPerPixel = g.twipsPerPixelY();
    for (int r = FirstRow; r <= LastRow; ++r) {
        // Data rows first fall back to the standard height, so they can also shrink. Fixed rows
        // can only grow.
        if (r >= g.fixedRows()) {
            g.setRowHeight(r, StdRowHeight);
        }
        int need = 0;
        for (int c = g.fixedCols(); c < g.cols(); ++c) {
            // Columns of 150 twips or less are too narrow to size by.
            if (g.colWidth(c) <= 150) {
                continue;
            }
            const QString text = g.textMatrix(r, c);
            if (text.isEmpty()) {
                continue;
            }
            // The text is measured on a hidden label 8 pixels narrower than the column, and one
            // pixel is added to the height. The result is converted back to twips.
            const int widthPx = static_cast<int>(g.colWidth(c) / g.twipsPerPixelX()) - 8;
            lbCellHeight->setFixedWidth(std::max(widthPx, 1));
            lbCellHeight->setText(text);
            const int labelHeight = lbCellHeight->heightForWidth(std::max(widthPx, 1));
            const int h = static_cast<int>((std::max(labelHeight, 0) + 1) * twipsPerPixel);
            bool merged = false;
            // Neighbouring rows with the same text form one merged cell, and only its shortfall is
            // added to this row. For example, 900 twips needed over three 240-twip rows (720)
            // gives this row 240 + 180 = 420.
            if (core::gTableMergeRows) {
                int run = g.rowHeight(r);
                for (int below = r + 1; below <= LastRow && g.textMatrix(below, c) == text;
                     ++below) {
                    run += g.rowHeight(below);
                    merged = true;
                }
                for (int above = r - 1; above >= FirstRow && g.textMatrix(above, c) == text;
                     --above) {
                    run += g.rowHeight(above);
                    merged = true;
                }
                if (merged && h > run) {
                    need = g.rowHeight(r) + (h - run);
                }
            }
            if (!merged && h > need) {
                need = h;
            }
        }
        // Rows only grow here, never below what they already are.
        if (need > g.rowHeight(r)) {
            g.setRowHeight(r, need);
        }
    }
}

void FrmTerminliste::ClearTableBody() {
    ui::GridModel& g = grid();
    if (g.fixedRows() >= g.rows()) {
        return;
    }
    // The body starts after the layout's fixed rows and columns, clamped to the last row and
    // column. Pictures stay.
    const int top = std::min<int>(LayoutFixedRows, g.rows() - 1);
    const int left = std::min<int>(LayoutFixedCols, g.cols() - 1);
    formatRange(g, top, left, g.rows() - 1, g.cols() - 1, top, left,
                [&] { clearSelectionCells(g, false); });
}

// Clears the heading rows from the first data column onward, pictures included. With no fixed
// rows, row 0 is cleared.
void FrmTerminliste::ResetTableCells() {
    ui::GridModel& g = grid();
    try {
        g.setRowHeight(0, StdRowHeight);
        const int lastFixed = std::max(g.fixedRows() - 1, 0);
        formatRange(g, 0, g.fixedCols(), lastFixed, g.cols() - 1, 0, g.fixedCols(),
                    [&] { clearSelectionCells(g, true); });
    } catch (const std::exception&) {
        // An empty grid has nothing to reset.
        g.setFillStyle(ui::flexFillSingle);
    }
}

void FrmTerminliste::ClearTableWithPictures() {
    ui::GridModel& g = grid();
    // Clears every cell of the grid, headings and pictures included.
    formatRange(g, 0, 0, g.rows() - 1, g.cols() - 1, 0, 0, [&] { clearSelectionCells(g, true); });
}

void FrmTerminliste::ResetCellAlignment(int FromCol) {
    ui::GridModel& g = grid();
    // A grid of one row or none is left as it is.
    if (g.rows() <= 1) {
        return;
    }
    formatRange(g, 0, FromCol, g.rows() - 1, g.cols() - 1, 0, FromCol,
                [&] { g.setCellAlignment(ui::flexAlignLeftTop); });
}

void FrmTerminliste::ClearPageResourceColumns() {
    // Resets the grid column of every resource up to gResourceMax, bounded by the list's size.
    for (int id = 0; id <= refdata::gResourceMax && id < refdata::gResources.size(); ++id) {
        refdata::gResources[id].GridCol = 0;
    }
}

void FrmTerminliste::SetTableInterval() {
    // A missing or nonpositive slot length falls back to 15 minutes. SlotLength is then a fraction
    // of a day: 15/1440 is about 0.0104, giving 96 slots per day.
    if (refdata::gSlotMinutes <= 0) {
        refdata::gSlotMinutes = 15;
    }
    SlotLength = refdata::gSlotMinutes / 1440.0;
    refdata::gSlotsPerDay = static_cast<float>(1.0 / SlotLength);
}

void FrmTerminliste::SelectPageTab(const QString& PageIndexText) {
    // gIgnoreEvents is set and is not cleared here on any path, including text that is not a
    // number.
    core::gIgnoreEvents = true;
    bool ok = false;
    const double wanted = PageIndexText.trimmed().toDouble(&ok);
    if (!ok) {
        return;
    }
    for (int t = 0; t < TabStrip1->count(); ++t) {
        // The tab's integer data is compared with the parsed number, so a fractional text such as
        // "2.5" selects no tab.
        if (TabStrip1->tabData(t).toInt() == wanted) {
            TabStrip1->setCurrentIndex(t);
            return;
        }
    }
}

void FrmTerminliste::SelectListResource(int ResId) {
    // -1 changes nothing. -2 picks the first entry without setting gIgnoreEvents, so that change
    // reaches the handlers.
    if (ResId == -1) {
        return;
    }
    if (ResId == -2) {
        if (listResources->count() > 0) {
            listResources->setCurrentIndex(0);
        }
        return;
    }
    core::gIgnoreEvents = true;
    // If no entry carries ResId, the selection is left unchanged, and gIgnoreEvents stays set.
    for (int i = 0; i < listResources->count(); ++i) {
        if (listResources->itemData(i, core::kItemDataRole).toInt() == ResId) {
            listResources->setCurrentIndex(i);
            return;
        }
    }
}

void FrmTerminliste::ShowCalendarViewControls() {
    // Resets the selected cell and swaps the day-view controls for the calendar-view controls and
    // menus.
    SelRow = 0;
    SelCol = 0;
    lblDayDateBig->hide();
    frameViewOptions->hide();
    lblTagesnotiz->hide();
    lbTagesnotizCaption->hide();
    listResources->hide();
    listInkonsistenteTermine->hide();
    imgAttention->hide();
    frameDate->show();
    btnDateCount[0]->show();
    btnDateCount[1]->show();
    btnPrint->show();
    btnShowAvailable->show();
    ShowPatCommands(true);
    menuView->menuAction()->setVisible(true);
    menuMoveTo->menuAction()->setVisible(true);
    menuTagesansicht->setVisible(true);
    menuCreateTermin->setVisible(true);
}

void FrmTerminliste::ShowPatCommands(bool Show) {
    // The patient commands appear only when asked for and when the selected cell belongs to a
    // patient.
    const bool visible = Show && SelCellPatId > 0;
    btnShowPatientenTermine->setVisible(visible);
    btnPatWeek->setVisible(visible);
    for (QAction* item : {menuPatient, menuPatiententermine, menuPatientenwoche,
                          menuHighlightPatTermine, menuPatiententermineDeleteDay, menuLine6}) {
        item->setVisible(visible);
    }
}

void FrmTerminliste::MSFlexGrid1_DblClick() {
    const ui::GridModel& g = grid();
    const int row = g.row();
    const int col = g.col();
    // The bounds are checked against the filled cell table as well as the grid, since the two can
    // differ in size.
    if (row < g.fixedRows() || col < g.fixedCols() || row >= TableCells.rowCount() ||
        col >= TableCells.colCount()) {
        return;
    }
    const qint32 id = TableCells.value(row, col, 0);
    if (id > 0) {
        OpenTermin(id, 0);
    }
}

// Each prefix goes in front of the previous result, so with all three options on, the order is
// text 276, then 299, then 261, then Text.
QString FrmTerminliste::AddViewOptionsCaption(const QString& Text) const {
    QString result = Text;
    if (ShowBasicOnly) {
        result = core::LoadText(261) + QLatin1Char(' ') + result;
    }
    if (ShowCollisions) {
        result = core::LoadText(299) + QLatin1Char(' ') + result;
    }
    if (ShowAvailable) {
        result = core::LoadText(276) + QLatin1Char(' ') + result;
    }
    return result;
}

}  // namespace calendar
