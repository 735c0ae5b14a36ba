/*
 * Writes appointments, cell by cell, into the calendar grid and its cell map, and decides what a
 * taken cell shows. PutTerminInCell reads the cell's grid text and the person in map layer 1 to
 * choose between writing, keeping and marking an overlap. It records overlaps in
 * IllegalOverlapFound and OverlapIdList until resetPlacementState clears them.
 */
#include "views/timeslot/cell_placement.h"

#include <QLabel>
#include <QListWidget>
#include <QStatusBar>

#include "calendar/calendar_state.h"
#include "calendar/frm_terminliste.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/texts.h"
#include "platform/ui/grid_model.h"
#include "platform/ui/grid_view.h"

namespace timeslot {

bool IllegalOverlapFound = false;
QString OverlapIdList;

namespace {

// The colour of a placeholder kept under an appointment while overlaps are shown, and of
// a person's appointment that another one overlaps.
constexpr qint32 kKeptPlaceholderColor = 0x00C0FF;
constexpr qint32 kOverlapColor = 0x3050FF;
// Characters of each text in the overlap text.
constexpr int kOverlapTextLength = 20;

// The text without blanks at either end; other white space (line breaks, the merge
// separator) stays.
QString trimBlanks(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == u' ')
        ++first;
    while (last > first && text.at(last - 1) == u' ')
        --last;
    return text.mid(first, last - first);
}

}  // namespace

// The options are copied when the target is made, so later changes to the window's options don't
// reach it; grid and cells point into the window.
CellTarget cellTarget(calendar::FrmTerminliste& w) {
    CellTarget target;
    target.grid = &w.MSFlexGrid1->model();
    target.cells = &w.TableCells;
    target.ShowCollisions = w.ShowCollisions;
    target.ShowAvailable = w.ShowAvailable;
    return target;
}

qint16 PutTerminInCell(const CellTarget& target, int Row, int Col, qint32 Kennummer,
                       qint32 PersonId, qint32 Anwesend, QString CellText, qint32 Overwrite,
                       qint32 DefaultColor, qint32& CellColor, quint8& TextStyle, qint16& Bold) {
    ui::GridModel& grid = *target.grid;
    calendar::CellMap& cells = *target.cells;
    if (Col > grid.cols() - 1)
        return kCellWritten;

    // Set before the branches so that each return past the column check gives defined out values,
    // which the branches below may change.
    CellColor = DefaultColor;
    TextStyle = 0;
    Bold = -1;
    // A text of blanks only becomes empty, so it updates the cell map but leaves the grid text.
    CellText = trimBlanks(CellText);

    qint16 code = kCellWritten;
    const QString oldText = grid.textMatrix(Row, Col);
    if (!oldText.isEmpty() && Overwrite == 0) {
        // Layer 1 holds the person id written below, so a value under 1 marks an appointment
        // without a person.
        if (cells.value(Row, Col, 1) < 1) {
            // A placeholder: replaced, unless overlaps are shown.
            code = kPlaceholderReplaced;
            if (target.ShowCollisions) {
                CellColor = kKeptPlaceholderColor;
                code = kCellKept;
            }
        } else {
            // A person's appointment: kept, or both shown when the new one has a person.
            if (target.ShowCollisions)
                CellColor = kOverlapColor;
            else if (!(PersonId > 0 && core::gAllowCollisions))
                CellColor = -1;
            code = kCellKept;
            if (PersonId > 0) {
                IllegalOverlapFound = true;
                // Old id 12 and new id 34 add " OR Termine.Kennummer = 12 OR Termine.Kennummer =
                // 34".
                OverlapIdList += QStringLiteral(" OR Termine.Kennummer = ") +
                                 QString::number(cells.value(Row, Col, 0));
                OverlapIdList +=
                    QStringLiteral(" OR Termine.Kennummer = ") + QString::number(Kennummer);
                code = kIllegalOverlap;
            }
        }
    }

    switch (code) {
        case kIllegalOverlap:
            grid.setTextMatrix(Row, Col,
                               QStringLiteral(">< ") + CellText.left(kOverlapTextLength) +
                                   QStringLiteral(" >< ") + oldText.left(kOverlapTextLength));
            break;
        case kCellKept:
            // A kept cell returns before the cell map is touched, so map and grid still name the
            // old appointment.
            return kCellKept;
        default:
            if (!CellText.isEmpty())
                grid.setTextMatrix(Row, Col, CellText);
            break;
    }

    // After an overlap, the map names the new appointment while the grid shows both texts.
    cells.at(Row, Col, 0) = Kennummer;
    cells.at(Row, Col, 1) = PersonId;
    cells.at(Row, Col, 2) = Anwesend;

    if (!target.ShowCollisions && !target.ShowAvailable)
        SetCellFontStyle(grid, Row, Col, static_cast<qint16>(Anwesend), CellColor);
    return code;
}

void resetPlacementState() {
    IllegalOverlapFound = false;
    OverlapIdList.clear();
}

void ShowInconsistentResWarning(calendar::FrmTerminliste& w) {
    QListWidget* list = w.listInkonsistenteTermine;
    if (list == nullptr || list->count() == 0)
        return;
    // The flag is raised around the selection so that event handlers which check it ignore it;
    // nothing in between returns early before it is lowered.
    core::gIgnoreEvents = true;
    w.ResWarningText = core::LoadText(528);
    list->setCurrentRow(0);
    // The window makes room for it below the grid.
    list->setVisible(true);
    list->setToolTip(w.ResWarningText);
    if (w.imgAttention != nullptr) {
        w.imgAttention->setToolTip(w.ResWarningText);
        w.imgAttention->setVisible(true);
    }
    if (w.StatusBar1 != nullptr)
        w.StatusBar1->showMessage(w.ResWarningText);
    core::gIgnoreEvents = false;
}

}  // namespace timeslot
