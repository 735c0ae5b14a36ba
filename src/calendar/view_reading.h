#pragma once

#include <QString>
#include <QtGlobal>

#include "platform/vb/ole_date.h"

namespace ui {
class GridModel;
}

namespace calendar {

class CellMap;

// A fingerprint of what the calendar grid shows: its rows and columns, every cell's text and
// the appointment of every cell of the cell map.
quint64 GridPicture(const ui::GridModel& grid, const CellMap& cells);

// What the calendar grid shows of the database: the view a fill read whole last (its mode
// and its query), when, and the picture the fill left. A fill that cannot read the file
// keeps the grid's picture where that picture is still the one of the last whole read of
// the same view; the status line then says how old it is. A picture of another view (an
// earlier day, another person) is not kept: it would show appointments that the view asked
// for does not have.
class ViewReading {
  public:
    // A fill read `view` whole at `at` and left `picture`.
    void read(const QString& view, vb::OleDate at, quint64 picture);
    // A fill read one part of the view again (one appointment, one column): the grid shows
    // `picture` now, the rest of it as read before.
    void partRead(quint64 picture);
    // The grid was fitted to the window, which changes no more than the headers' forms: where
    // it showed the picture of the last read (`before`), it shows that read as `after`.
    void refitted(quint64 before, quint64 after);
    // Whether the grid, showing `picture`, shows what the last whole read of `view` left.
    bool shows(const QString& view, quint64 picture) const;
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
    quint64 picture_ = 0;
    enum class State { Read, Kept, NothingRead } state_ = State::Read;
};

}  // namespace calendar
