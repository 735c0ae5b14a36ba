#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace ui {
class GridModel;
}

// A header cell of a grid as the grid's painter draws it into the view: the lines of text
// it draws there (the pieces on one baseline joined left to right, the lines from top to
// bottom, joined with "\n"), and whether that is the cell's whole text, every piece of it
// inside the room the painter left it (none reaches out of the painter's clip, where the
// text is cut off).
struct ShownCell {
    int row = 0;
    int col = 0;
    QString text;
    bool whole = true;
    bool reachesOut = false;  // some of it is drawn past the painter's room and not shown
};

// Paints the grid's view as the grid does and reads back the texts drawn into the cells of
// its fixed rows and fixed columns that lie wholly in view (a cell half scrolled out of
// view is cut by the view, not by its room), one entry per shown cell or merged block that
// holds a text.
QList<ShownCell> ShownHeaderCells(const ui::GridModel& grid);

// The header cells of ShownHeaderCells that do not show their whole text. One entry per
// cell, with the text it holds and what it shows.
QStringList CutHeaderCells(const ui::GridModel& grid);
