/*
 * Works out the 2-pixel separator rectangles for the calendar grid from its time labels in column
 * 0, its header texts in row 0 and its pixel positions. HourLineRows and DayLineCols pick the rows
 * and columns, and SeparatorLineRects turns them into rectangles.
 */
#include "calendar/separator_lines.h"

#include <QRegularExpression>

#include "platform/ui/grid_model.h"

namespace calendar {

namespace {
constexpr int kLineWidth = 2;
constexpr int kFarAway = 1 << 20;
}  // namespace

int LabelMinutes(const QString& label) {
    // Only the minutes group is used. The first match in the label counts, so "7:45 P" gives 45
    // and a label without h:mm or h.mm gives -1.
    static const QRegularExpression time(QStringLiteral("(\\d{1,2})[:.](\\d{2})"));
    const QRegularExpressionMatch match = time.match(label);
    return match.hasMatch() ? match.captured(2).toInt() : -1;
}

QList<int> HourLineRows(const ui::GridModel& model) {
    QList<int> rows;
    const int height = model.viewportSize().height();
    // The top visible row serves only as the row above the first row compared. The first row that
    // can get a line is the one below it.
    int previous = LabelMinutes(model.textMatrix(model.topRow(), 0));
    for (int r = model.topRow() + 1; r < model.rows(); ++r) {
        const int minutes = LabelMinutes(model.textMatrix(r, 0));
        // A drop in minutes marks a new hour: 7:45 followed by 8:00 gives 0 < 45. A row without a
        // time sets previous to -1, so the row after it gets no line.
        if (minutes >= 0 && previous >= 0 && minutes < previous) {
            // A viewport height of 0 switches the cut-off off, and every row is checked.
            if (height > 0 && model.rowPosPx(r) > height) {
                break;
            }
            rows.append(r);
        }
        previous = minutes;
    }
    return rows;
}

QList<int> DayLineCols(const ui::GridModel& model) {
    QList<int> cols;
    const int width = model.viewportSize().width();
    bool drawn = false;
    QString lastHeader;
    for (int c = model.fixedCols(); c < model.cols(); ++c) {
        const QString header = model.textMatrix(0, c);
        // The first scrolling column always gets a line. With headers "Mo", "Mo", "Tu" the list
        // holds the first and the third column.
        if (!drawn || header != lastHeader) {
            if (width > 0 && model.colPosPx(c) > width) {
                break;
            }
            cols.append(c);
            lastHeader = header;
            drawn = true;
        }
    }
    return cols;
}

QList<QRect> SeparatorLineRects(const ui::GridModel& model, bool hourLines, bool hasTimeRows,
                                int tableMode) {
    QList<QRect> lines;
    if (model.rows() <= model.fixedRows()) {
        return lines;
    }
    if (hourLines) {
        lines.append(
            QRect(0, model.rowPosPx(model.fixedRows()) - kLineWidth, kFarAway, kLineWidth));
        if (hasTimeRows) {
            for (int r : HourLineRows(model)) {
                // Hour and day lines start 1 pixel before the boundary, so they straddle it.
                lines.append(QRect(0, model.rowPosPx(r) - 1, kFarAway, kLineWidth));
            }
        }
    }
    if (tableMode == 8 || tableMode == 9) {
        for (int c : DayLineCols(model)) {
            lines.append(QRect(model.colPosPx(c) - 1, 0, kLineWidth, kFarAway));
        }
    }
    return lines;
}

}  // namespace calendar
