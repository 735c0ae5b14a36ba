#pragma once

#include <QString>
#include <QtGlobal>

#include "views/timeslot/cell_styles.h"
#include "views/timeslot/cell_texts.h"

namespace ui {
class GridModel;
}
namespace calendar {
class CellMap;
class FrmTerminliste;
}  // namespace calendar

// Writing appointments into the cells of the calendar grid. Every time-slot view writes
// each appointment, cell by cell, through PutTerminInCell; the order in which a view
// writes decides what a shared cell shows, since an appointment never moves to another
// cell.
namespace timeslot {

// What a placement writes to: the grid, its cell map and the two view options that
// change how a taken cell is treated. cellTarget(window) takes them from the calendar
// window.
struct CellTarget {
    ui::GridModel* grid = nullptr;
    calendar::CellMap* cells = nullptr;
    bool ShowCollisions = false;  // highlight overlaps: a taken cell keeps what it holds
    bool ShowAvailable = false;   // highlight free times: no presence fonts
};

CellTarget cellTarget(calendar::FrmTerminliste& w);

// Set when two appointments with persons met in one cell; the day plan clears it at the
// start of each fill and reports it at the end.
extern bool IllegalOverlapFound;
// The ids of those appointments as a condition: " OR Termine.Kennummer = 12" for each id
// (an id may stand more than once). Cleared at the start of each day-plan fill.
extern QString OverlapIdList;

// Placement codes of PutTerminInCell.
enum PlacementCode : qint16 {
    kCellWritten = 0,  // the cell was empty, or written without looking (Overwrite)
    kPlaceholderReplaced = 1,
    kIllegalOverlap = 2,  // both appointments have a person: the cell shows both texts
    kCellKept = 3,        // the cell keeps what it holds
};

// Writes one appointment into one cell (Row, Col) of the grid and of the cell map.
// A taken cell (its grid text is not empty) holding an appointment without a person (a
// placeholder) is replaced, unless ShowCollisions keeps it (colour &H00C0FF). A taken
// cell holding a person's appointment is kept, or, when the new one has a person too,
// shows ">< new >< old" and reports an illegal overlap. Overwrite non-zero writes
// without looking. An empty CellText updates the cell map and leaves the grid text.
// CellColor receives the colour the caller should give the cell (-1: leave it), TextStyle
// 0 and Bold -1. A column beyond the grid does nothing and returns 0 with the out values
// as passed.
qint16 PutTerminInCell(const CellTarget& target, int Row, int Col, qint32 Kennummer,
                       qint32 PersonId, qint32 Anwesend, QString CellText, qint32 Overwrite,
                       qint32 DefaultColor, qint32& CellColor, quint8& TextStyle, qint16& Bold);

// Empties the overlap state, as at the start of the program.
void resetPlacementState();

// When the list of appointments with missing resources holds entries: selects the first
// (without opening it), shows the list, the warning icon and the status bar with text
// 528 as tool tip and text, and keeps that text as the window's ResWarningText.
void ShowInconsistentResWarning(calendar::FrmTerminliste& w);

}  // namespace timeslot
