#pragma once

#include <QString>
#include <QtGlobal>

#include "platform/vb/ole_date.h"

namespace ui {
class GridModel;
}

namespace calendar {

class CellMap;

// What the calendar grid shows, as the counts of changes of its cells' texts, rows and
// columns and of the cell map. Two equal pictures of one grid: nothing was written into it
// between them, so it shows what it showed. Taken after every fill, it costs no more than
// reading two numbers, however many cells the view has.
struct GridPicture {
    quint64 texts = 0;
    quint64 cells = 0;
    bool operator==(const GridPicture&) const = default;
};
GridPicture PictureOf(const ui::GridModel& grid, const CellMap& cells);

// What the calendar grid shows of the database: the view a fill read whole last (its mode
// and its query), when, and the picture the fill left. A fill that cannot read the file
// keeps the grid's picture where that picture is still the one of the last whole read of
// the same view; the status line then says how old it is. A picture of another view (an
// earlier day, another person) is not kept: it would show appointments that the view asked
// for does not have.
class ViewReading {
  public:
    // A fill read `view` whole at `at` and left `picture`.
    void read(const QString& view, vb::OleDate at, GridPicture picture);
    // A fill read one part of the view again (one appointment, one column): the grid shows
    // `picture` now, the rest of it as read before.
    void partRead(GridPicture picture);
    // The grid was fitted to the window, which changes no more than the headers' forms: where
    // it showed the picture of the last read (`before`), it shows that read as `after`.
    void refitted(GridPicture before, GridPicture after);
    // Whether the grid, showing `picture`, shows what the last whole read of `view` left.
    bool shows(const QString& view, GridPicture picture) const;
    // A fill could not read the file: `kept`, the grid keeps what it showed, the picture of the
    // last whole read or, after a fill that read nothing, nothing read; otherwise it shows the
    // view without anything read.
    void failed(bool kept);
    // The status line's word on what the grid shows: empty while the last fill read the
    // file; text 4100 with the time of the last whole read while the grid keeps that
    // picture; text 4101 while it shows nothing read.
    QString notice() const;

  private:
    QString view_;
    vb::OleDate at_ = 0;
    GridPicture picture_;
    enum class State { Read, Kept, NothingRead } state_ = State::Read;
};

}  // namespace calendar
