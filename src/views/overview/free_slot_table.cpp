/*
 * Shows, day by day over kGapSearchDays days, the free stretches of every resource that is
 * defined, active and marked, one column per resource. InitGapTable builds those columns and takes
 * the slot length of the first page; Fill_GapTable calls it and then reads each resource's
 * bookings once for the whole search. For each day, skipping at most three days not worked,
 * DayGaps yields the gaps of every column from that day's bookings. The n-th gap of each resource
 * shares one row labelled with the day, rows are added as a column needs more, and each day gets
 * its own seeded random colour.
 */
#include "views/overview/free_slot_table.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QToolButton>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "calendar/calendar_state.h"
#include "calendar/frm_terminliste.h"
#include "core/db_connection.h"
#include "core/program_state.h"
#include "core/query_helpers.h"
#include "core/termine_overlap.h"
#include "core/texts.h"
#include "core/window_utils.h"
#include "platform/db/recordset.h"
#include "platform/ui/grid_model.h"
#include "platform/ui/prompts.h"
#include "platform/vb/date_arithmetic.h"
#include "platform/vb/date_parse.h"
#include "refdata/column_values.h"
#include "refdata/reference_model.h"
#include "views/overview/overview_rows.h"
#include "views/timeslot/cell_styles.h"
#include "views/timeslot/grid_sizing.h"
#include "views/timeslot/week_days.h"

namespace overview {

namespace {

constexpr qint32 kGapBackColor = 0x808080;
// Up to this many days in a row that are not worked are passed over.
constexpr int kSkippedDays = 3;
// The seed of the day colours: every table shows the same sequence of colours.
constexpr quint32 kColorSeed = 1;
// Days read past the 90 for the days passed over.
constexpr int kSpareDays = kSkippedDays + 1;

// Whole minutes from from to to; negative when to comes first.
qint64 minutesBetween(vb::OleDate from, vb::OleDate to) {
    return vb::DateDiff(QStringLiteral("n"), from, to);
}

// A resource gets a column only if defined, active and marked.
bool gapColumn(const refdata::ResourceRec& res) {
    return res.Defined != refdata::kFalse && res.Active != refdata::kFalse &&
           res.Marked != refdata::kFalse;
}

// The bookings of one resource over the whole search, in start order: appointments with
// a person or of a type above 1.
QList<Gap> readBookings(int resourceId, vb::OleDate first, vb::OleDate end) {
    // Bookings ending on or after first and beginning before end, so those begun earlier that
    // reach into the search count. They come in start order, which bookingsOfDay and DayGaps rely
    // on.
    const QString sql =
        QStringLiteral(
            "SELECT Datum_Beginn, Datum_Ende, Kennummer, Status_Id FROM Termine WHERE "
            "Datum_Ende >= ") +
        core::SQLDate(first) + QStringLiteral(" AND Datum_Beginn < ") + core::SQLDate(end) +
        QStringLiteral(" AND ") + core::TermineOverlapFilter(first, end) +
        QStringLiteral(" AND (Resources LIKE '*D") + QString::number(resourceId) +
        QStringLiteral(";*') AND (Patient_Id > 0 OR Status_Id > 1) ORDER BY Datum_Beginn ASC;");
    QList<Gap> bookings;
    db::Recordset rs = core::gDB.openRecordset(sql, db::RecordsetType::ForwardOnly);
    for (; !rs.eof(); rs.moveNext()) {
        bookings.append({refdata::columnNumber(rs.value(QStringLiteral("Datum_Beginn"))),
                         refdata::columnNumber(rs.value(QStringLiteral("Datum_Ende")))});
    }
    return bookings;
}

// Stops at the first booking starting at or after the next midnight, since the list is in start
// order. It keeps those ending at or after this midnight, so a booking from 22:00 of the day
// before to 02:00 is kept.
QList<Gap> bookingsOfDay(const QList<Gap>& all, vb::OleDate day) {
    QList<Gap> result;
    for (const Gap& b : all) {
        if (b.from >= day + 1) {
            break;
        }
        if (b.to >= day) {
            result.append(b);
        }
    }
    return result;
}

// Each part lies between 127 and 254, giving light colours; red takes the low byte, then green and
// blue: 200, 150, 130 gives 200 | 150 << 8 | 130 << 16.
qint32 dayColor(QRandomGenerator& random) {
    const auto part = [&random] {
        return static_cast<qint32>(std::nearbyint(random.generateDouble() * 127 + 127));
    };
    const qint32 red = part();
    const qint32 green = part();
    const qint32 blue = part();
    return red | (green << 8) | (blue << 16);
}

}  // namespace

// Walks the bookings keeping freeFrom, the end of the busy time so far: with a day from 8:00 to
// 17:00 and bookings 9:00–10:00 and 9:30–9:45, it yields 8:00–9:00, skips the second booking and
// keeps 10:00–17:00.
QList<Gap> DayGaps(vb::OleDate day, vb::OleDate dayStart, vb::OleDate dayEnd,
                   const QList<Gap>& bookings) {
    QList<Gap> gaps;
    const vb::OleDate end = day + dayEnd;
    vb::OleDate freeFrom = day + dayStart;
    for (const Gap& b : bookings) {
        const vb::OleDate to = std::min(b.from, end);
        if (minutesBetween(freeFrom, to) > 2) {
            gaps.append({freeFrom, to});
        }
        // max keeps a booking lying inside an earlier one from moving freeFrom back; a booking
        // past end leaves no final gap.
        freeFrom = std::max(freeFrom, b.to);
    }
    if (minutesBetween(freeFrom, end) > 2) {
        gaps.append({freeFrom, end});
    }
    return gaps;
}

void InitGapTable(calendar::FrmTerminliste& w) {
    w.PrintTitle = core::LoadText(399) + QStringLiteral(" : ") + core::LoadText(400);
    w.SetFormCaption(w.PrintTitle);
    w.PrintTitle2 = w.PrintTitle + QStringLiteral("\r\n\r\n");
    // The table writes no lines of its own: a print or mail holds its title alone.
    w.PrintLines.recreate(1);
    w.PrintLines.set(0, w.PrintTitle);
    w.SelRow = 0;
    w.SelCol = 0;
    calendar::gTableMode = calendar::kGapTableMode;
    w.HasTimeRows = false;
    ShowListViewControls(w, false);
    w.frameViewOptions->hide();
    w.listResources->hide();
    ClearResourceChoice(w);
    w.PageStatusFilter = QStringLiteral("-1");

    // c is the next free column; it stays 1 when no resource is marked, which prompts the message
    // after the scope closes.
    int c = 1;
    {
        OverviewScope scope(w);
        ui::GridModel& g = w.grid();
        g.setBackColor(kGapBackColor);
        g.setGridColor(0xFFFFFF);
        g.setMergeCells(ui::flexMergeNever);
        w.LayoutFixedRows = 1;
        w.LayoutFixedCols = 1;
        g.setFixedCols(0);
        // Room for every resource plus the day column; trimmed to c after the loop.
        g.setCols(refdata::gResourceMax + 6);
        g.setTextMatrix(0, 0, core::LoadText(283));
        w.ClearPageResourceColumns();
        for (int id = 0; id <= refdata::gResourceMax; ++id) {
            refdata::ResourceRec& res = refdata::gResources[id];
            if (!gapColumn(res)) {
                continue;
            }
            // GridCol and the column data tie resource and column to each other.
            res.GridCol = static_cast<qint16>(c);
            g.setColData(c, id);
            g.setColWidth(c, DataColumnWidth(w));
            g.setTextMatrix(0, c, res.Name);
            ++c;
        }
        g.setCols(c);
        // Without any resource column the table keeps no fixed layout and the fill stops at its
        // column check.
        if (c > 1) {
            g.setFixedCols(1);
            g.setRows(2);
            g.setFixedRows(1);
            w.GridFixedCols = static_cast<quint8>(g.fixedCols());
            timeslot::SetTableMergeMode(w, false);
            TakeSlotsOfFirstPage(w);
            timeslot::FitTableToForm(w);
            w.TableCells.recreate(g.rows(), g.cols());
        }
    }
    if (c == 1) {
        ui::MsgBox(core::LoadText(402), ui::vbInformation, core::LoadText(401));
    }
}

void Fill_GapTable(calendar::FrmTerminliste& w, const QString& StartDate) {
    core::ShowFormRestored(&w);
    InitGapTable(w);
    ui::GridModel& g = w.grid();
    if (g.cols() < 2) {
        return;
    }
    bool found = false;
    {
        OverviewScope scope(w);
        // Layer 1 of the header row keeps each column's resource id.
        w.TableCells.recreate(g.rows(), g.cols());
        for (int c = 1; c < g.cols(); ++c) {
            w.TableCells.at(0, c, 1) = g.colData(c);
        }
        // A search shows a new table: one that can't read the file shows nothing read.
        if (!core::gDB_Open_Temp()) {
            w.ViewNotRead(false);
            return;
        }
        // Only the header row stays; day rows are added as gaps are found.
        g.setRows(1);
        scope.showHourglass();
        // The start date is cut to midnight.
        vb::OleDate d = static_cast<vb::OleDate>(DayOf(vb::CDate(vb::Variant(StartDate))));
        const vb::OleDate end = d + kGapSearchDays;
        std::vector<QList<Gap>> bookings;
        try {
            for (int c = 1; c < g.cols(); ++c) {
                // Read past the end by the days a skip can add, so a day moved beyond end still
                // has its bookings; bookings[c - 1] belongs to column c.
                bookings.push_back(readBookings(g.colData(c), d, end + kSpareDays + 1));
            }
        } catch (...) {
            w.ViewNotRead(false);
            throw;
        }
        QRandomGenerator random(kColorSeed);
        while (true) {
            // A fourth day not worked in a row is shown anyway.
            for (int skipped = 0; skipped < kSkippedDays && !timeslot::IsWorkedWeekday(d);
                 ++skipped) {
                d += 1;
            }
            const qint32 color = dayColor(random);
            // Every column fills rows from baseRow + 1: a column with 3 gaps adds 3 rows and a
            // next with 2 reuses the first two. A day without any gap adds no row.
            const int baseRow = g.rows() - 1;
            for (int c = 1; c < g.cols(); ++c) {
                const QList<Gap> gaps =
                    DayGaps(d, refdata::gDayStart, refdata::gDayEnd + w.SlotLength,
                            bookingsOfDay(bookings[static_cast<size_t>(c - 1)], d));
                int r = baseRow;
                for (const Gap& gap : gaps) {
                    ++r;
                    if (r >= g.rows()) {
                        g.addItem(DayLabel(d));
                        w.TableCells.grow(g.rows(), g.cols());
                        // Column 0 keeps the day number of each new row.
                        w.TableCells.at(r, 0, 0) = static_cast<qint32>(DayOf(d));
                    }
                    g.setTextMatrix(r, c, TimeText(gap.from) + QLatin1Char('-') + TimeText(gap.to));
                    timeslot::SetCellColors(g, r, c, color, -1, 0);
                    found = true;
                }
            }
            d += 1;
            // Checked only after a whole day, so a day's rows are never cut and the count can pass
            // kGapTableRowStop.
            if (g.rows() > kGapTableRowStop || d >= end) {
                break;
            }
        }
        w.ResetCellAlignment(0);
        // The day labels show whole: the day column widens to the widest of them.
        timeslot::FitTableToForm(w);
    }
    w.ViewRead(QStringLiteral("free slots from ") + StartDate);
    if (!found) {
        ui::MsgBox(core::LoadText(403), ui::vbOKOnly);
    }
}

}  // namespace overview
