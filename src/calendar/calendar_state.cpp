/*
 * Keeps the calendar's shared view state, namely the current table mode and whether a person's
 * appointments are shown, and maps page types to view modes. CellMap is a rows × columns × kValues
 * grid of qint32 with a change counter, bounds checks that raise the subscript-out-of-range error,
 * and a stamp lookup. PrintBuffer is a list of lines that grows when it is written past its end.
 */
#include "calendar/calendar_state.h"

#include <algorithm>

#include "calendar/day_note.h"
#include "calendar/desk_entries.h"
#include "platform/vb/vb_error.h"

namespace calendar {

int gTableMode = kNoTableMode;
bool gPatientenTermineShown = false;

// The named page types map to themselves, and types 17 to 19 share the sequence mode; any other
// type gives no table mode.
int PageTypeViewMode(int pageType) {
    switch (pageType) {
        case kDayPlanMode:
        case kRoughListMode:
        case kResourceWeekMode:
        case kWeekPlanMode:
        case kRoughOverviewMode:
        case kYearWeeksMode:
        case kYearMonthsMode:
            return pageType;
        case 17:
        case 18:
        case 19:
            return kSequenceMode;
        default:
            return kNoTableMode;
    }
}

// Unsaved day notes are dropped here, not saved.
void resetCalendarState() {
    gTableMode = kNoTableMode;
    gPatientenTermineShown = false;
    DiscardUnsavedDayNotes();
    ForgetDeskEntries();
}

// A new map already holds one row and one column.
CellMap::CellMap() {
    recreate(0, 0);
}

void CellMap::recreate(int rows, int cols) {
    ++changes_;
    // The +1 makes the given numbers usable as upper bounds: recreate(3, 2) gives 4 rows and 3
    // columns, indices 0–3 and 0–2, each with kValues values. A negative count is treated as 0.
    rows_ = std::max(rows, 0) + 1;
    cols_ = std::max(cols, 0) + 1;
    values_.assign(static_cast<size_t>(rows_) * static_cast<size_t>(cols_) * kValues, 0);
    // recreate drops the shown stamps, while grow keeps them.
    stamps_.clear();
}

void CellMap::grow(int rows, int cols) {
    ++changes_;
    const int newRows = std::max(rows, 0) + 1;
    const int newCols = std::max(cols, 0) + 1;
    std::vector<qint32> grown(static_cast<size_t>(newRows) * static_cast<size_t>(newCols) * kValues,
                              0);
    // The overlap keeps its values and new cells start at 0. Growing from 3×3 to 5×5 keeps the old
    // 3×3 block, and shrinking drops the rows and columns outside the new size.
    const int keepRows = std::min(rows_, newRows);
    const int keepCols = std::min(cols_, newCols);
    for (int r = 0; r < keepRows; ++r) {
        for (int c = 0; c < keepCols; ++c) {
            for (int v = 0; v < kValues; ++v) {
                // The target index is computed by hand because index() still uses the old cols_.
                grown[(static_cast<size_t>(r) * newCols + c) * kValues + v] =
                    values_[index(r, c, v)];
            }
        }
    }
    rows_ = newRows;
    cols_ = newCols;
    values_ = std::move(grown);
}

size_t CellMap::index(int row, int col, int value) const {
    // Any index outside the grid raises the VB error instead of reading past the vector.
    if (row < 0 || row >= rows_ || col < 0 || col >= cols_ || value < 0 || value >= kValues) {
        throw vb::VbError(vb::kErrSubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    }
    return (static_cast<size_t>(row) * cols_ + col) * kValues + value;
}

qint32& CellMap::at(int row, int col, int value) {
    // Every call counts as a change, even a pure read through the reference, and the count rises
    // before the bounds check fails. value() reads without counting.
    ++changes_;
    return values_[index(row, col, value)];
}

qint32 CellMap::value(int row, int col, int value) const {
    return values_[index(row, col, value)];
}

// When the id has no stamp, `stamp` is left as it was.
bool CellMap::shownStamp(qint32 id, vb::OleDate& stamp) const {
    const auto found = stamps_.constFind(id);
    if (found == stamps_.constEnd())
        return false;
    stamp = *found;
    return true;
}

void PrintBuffer::recreate(int capacity) {
    lines_.clear();
    // After recreate every line is empty; a negative capacity gives none.
    lines_.resize(std::max(capacity, 0));
}

// This goes through operator[], so it gets the same growth and the same negative-index error.
void PrintBuffer::set(int index, const QString& line) {
    (*this)[index] = line;
}

// Writing past the end grows the list: with 10 lines, index 12 resizes to max(13, 20) = 20.
QString& PrintBuffer::operator[](int index) {
    if (index < 0) {
        throw vb::VbError(vb::kErrSubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    }
    if (index >= lines_.size()) {
        // Doubling keeps a long fill linear in the lines it writes.
        lines_.resize(std::max<qsizetype>(index + 1, lines_.size() * 2));
    }
    return lines_[index];
}

// Reading outside the list gives an empty string rather than an error.
QString PrintBuffer::at(int index) const {
    return index >= 0 && index < lines_.size() ? lines_[index] : QString();
}

void PrintBuffer::cut(int lastIndex) {
    lines_.resize(std::max(lastIndex + 1, 0));
}

}  // namespace calendar
