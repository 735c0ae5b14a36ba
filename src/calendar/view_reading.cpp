#include "calendar/view_reading.h"

#include <QHash>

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

quint64 GridPicture(const ui::GridModel& grid, const CellMap& cells) {
    size_t seed = qHashMulti(0, grid.rows(), grid.cols());
    for (int r = 0; r < grid.rows(); ++r) {
        for (int c = 0; c < grid.cols(); ++c) {
            const qint32 id =
                r < cells.rowCount() && c < cells.colCount() ? cells.value(r, c, 0) : 0;
            seed = qHashMulti(seed, grid.textMatrix(r, c), id);
        }
    }
    return seed;
}

void ViewReading::read(const QString& view, vb::OleDate at, quint64 picture) {
    view_ = view;
    at_ = at;
    picture_ = picture;
    state_ = State::Read;
}

void ViewReading::partRead(quint64 picture) {
    picture_ = picture;
}

void ViewReading::refitted(quint64 before, quint64 after) {
    if (before == picture_) {
        picture_ = after;
    }
}

bool ViewReading::shows(const QString& view, quint64 picture) const {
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
