/*
 * Tracks which view the grid shows as read, and when it was read. A GridPicture joins the change
 * counts of the grid texts and the cell map. A reading counts as still shown only while the view
 * name matches and neither count has moved since the last read, part read or matching refit. After
 * a failed read, notice gives the text for the state.
 */
#include "calendar/view_reading.h"

#include "calendar/calendar_state.h"
#include "core/date_formats.h"
#include "core/texts.h"
#include "platform/ui/grid_model.h"
#include "platform/vb/format.h"
#include "platform/vb/variant.h"

namespace calendar {

namespace {

constexpr int kTextPictureKept = 4100;
constexpr int kTextNothingRead = 4101;

}  // namespace

GridPicture PictureOf(const ui::GridModel& grid, const CellMap& cells) {
    return GridPicture{grid.textChanges(), cells.changes()};
}

void ViewReading::read(const QString& view, vb::OleDate at, GridPicture picture) {
    view_ = view;
    at_ = at;
    picture_ = picture;
    state_ = State::Read;
}

// Keeps the view name and read time, and only takes the new picture after a partial refill.
void ViewReading::partRead(GridPicture picture) {
    picture_ = picture;
}

void ViewReading::refitted(GridPicture before, GridPicture after) {
    // Only a refit of the grid that was last read moves the picture along. A refit of a grid
    // already changed elsewhere leaves the reading no longer shown.
    if (before == picture_) {
        picture_ = after;
    }
}

bool ViewReading::shows(const QString& view, GridPicture picture) const {
    // An empty view name never matches, so nothing counts as shown before the first read or after
    // a failure that kept nothing.
    return !view_.isEmpty() && view == view_ && picture == picture_;
}

void ViewReading::failed(bool kept) {
    // A grid that shows nothing read keeps nothing read: the time of an earlier read belongs
    // to a view it no longer shows.
    if (kept && !view_.isEmpty()) {
        state_ = State::Kept;
        return;
    }
    state_ = State::NothingRead;
    view_.clear();
}

QString ViewReading::notice() const {
    switch (state_) {
        case State::Kept:
            // Text 4100, with %s replaced by the time of the last read in the date-time-seconds
            // format.
            return core::LoadText(kTextPictureKept,
                                  {QStringLiteral("%s"), vb::Format(vb::Variant::fromDate(at_),
                                                                    core::gDateTimeSecFormat)});
        case State::NothingRead:
            return core::LoadText(kTextNothingRead);
        case State::Read:
            break;
    }
    return QString();
}

}  // namespace calendar
