/*
 * Lists a page's appointments one per row in start order, in a table with seven columns of which
 * the first five stay fixed. InitTerminsequenzTable lays out the grid, the header row and the view
 * controls for the kind, and unties the resources from grid columns. Fill_TerminsequenzTable must
 * follow it, since it returns on fewer than two columns: it builds one query capped at
 * kSequenceRows rows and runs it through ReadFirstFill. It writes each appointment's times,
 * resources and text, and the day only on the day's first row, together with matching print lines.
 * A final ">>>" row closes the table.
 */
#include "views/overview/appointment_sequence.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <initializer_list>
#include <limits>

#include "calendar/calendar_state.h"
#include "calendar/frm_terminliste.h"
#include "core/db_connection.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/texts.h"
#include "platform/db/recordset.h"
#include "platform/ui/grid_model.h"
#include "platform/ui/prompts.h"
#include "platform/vb/date_parse.h"
#include "refdata/reference_model.h"
#include "refdata/resource_list.h"
#include "views/overview/overview_rows.h"
#include "views/timeslot/cell_styles.h"
#include "views/timeslot/cell_texts.h"
#include "views/timeslot/grid_sizing.h"
#include "views/timeslot/resource_picker.h"
#include "views/timeslot/week_cell_text.h"
#include "views/timeslot/week_days.h"
#include "views/timeslot/week_query.h"

namespace overview {

namespace {

// Columns 0 to 4 hold weekday, date, begin time, end date and end time and stay fixed; column 5
// holds the resources and column 6 the appointment text.
constexpr int kSequenceFixedCols = 5;

// The extra condition of page types 18 and 19, appended after the "(1=1)" of the query. Type 18
// keeps appointments overlapping the current date (first to first + 1). Type 19 with span 1 keeps
// those ending today or later, since Int(Now()) is today's midnight. Type 19 with span 2 keeps
// those begun before now. Any other case adds nothing.
QString periodClause(int pageType, int timeSpan) {
    const vb::OleDate first = core::gCurrentDate;
    switch (pageType) {
        case 18:
            return QStringLiteral(" AND") + timeslot::WeekOverlapCondition(first, first + 1);
        case 19:
            if (timeSpan == 1) {
                return QStringLiteral(" AND Datum_Ende >= Int(Now())");
            }
            if (timeSpan == 2) {
                return QStringLiteral(" AND Datum_Beginn < Now()");
            }
            return QString();
        default:
            return QString();
    }
}

}  // namespace

void InitTerminsequenzTable(calendar::FrmTerminliste& w, qint16 Kind) {
    // Without any resource there is nothing to lay out.
    if (refdata::gResourceMax < 0) {
        return;
    }
    calendar::gTableMode = calendar::kSequenceMode;
    w.SelectPageTab(QString::number(w.CurrentPageId));
    OverviewScope scope(w);
    w.HasTimeRows = false;
    ui::GridModel& g = w.grid();
    g.setBackColor(0xFFFFFF);
    g.setGridColor(0xC0C0C0);
    g.setMergeCells(ui::flexMergeNever);
    w.ClearPageResourceColumns();
    const refdata::PageRec page = refdata::gPages.value(w.CurrentPageId);
    // A page of several resources preselects the first of them (-1 if none is valid) and unties
    // only those; otherwise every defined resource gets GridCol -1, since no column of this table
    // belongs to one resource.
    if (page.Resources.size() > 1) {
        const QList<int> ids = PageResourceIds(page.Resources);
        w.SelectedResource = ids.isEmpty() ? -1 : static_cast<qint16>(ids.first());
        for (int id : ids) {
            refdata::gResources[id].GridCol = -1;
        }
    } else {
        for (int id = 0; id <= refdata::gResourceMax; ++id) {
            if (refdata::gResources[id].Defined != refdata::kFalse) {
                refdata::gResources[id].GridCol = -1;
            }
        }
    }
    w.ResetTableCells();
    w.LayoutFixedRows = 1;
    w.LayoutFixedCols = kSequenceFixedCols;
    g.setFixedCols(0);
    g.setCols(7);
    // Column 0's header is empty; column 6 names the person term and a second text.
    const QString headers[] = {QString(),
                               core::LoadText(283),
                               core::LoadText(282),
                               core::LoadText(298),
                               core::LoadText(282),
                               core::LoadText(218),
                               refdata::gTermPerson + QStringLiteral(" / ") + core::LoadText(178)};
    for (int c = 0; c < 7; ++c) {
        g.setTextMatrix(0, c, headers[c]);
    }
    // A header row plus one body row, so the single fixed row leaves a scrollable row.
    g.setRows(2);
    g.setFixedRows(1);
    g.setFixedCols(kSequenceFixedCols);
    w.GridFixedCols = kSequenceFixedCols;
    timeslot::SetTableMergeMode(w, false);
    // Kind 1 uses the calendar controls without the week label; kinds 2 and 3 use the list
    // controls, with date controls and day-count buttons only for kind 2, and kind 3 drops any
    // chosen resource.
    if (Kind == 1) {
        w.ShowCalendarViewControls();
        w.lbKalenderwoche->hide();
    } else {
        ShowListViewControls(w, Kind == 2);
        w.btnDateCount[0]->setVisible(Kind == 2);
        w.btnDateCount[1]->setVisible(Kind == 2);
        w.frameViewOptions->show();
        w.listResources->setVisible(Kind == 2);
        if (Kind == 3) {
            ClearResourceChoice(w);
        }
    }
    timeslot::Fill_ListResources(w, -1, true, w.CurrentPageId, false);
    w.listResources->show();
    w.btnShowAvailable->hide();
    g.setMergeRow(0, false);
    timeslot::FitTableToForm(w);
}

void Fill_TerminsequenzTable(calendar::FrmTerminliste& w) {
    ui::GridModel& g = w.grid();
    // Fewer than two columns means the table was not laid out by InitTerminsequenzTable.
    if (refdata::gResourceMax < 0 || g.cols() < 2) {
        return;
    }
    if (!vb::IsDate(vb::Variant(w.FormDateText()))) {
        ui::MsgBox(QStringLiteral("Please enter the start date of the sequence."),
                   ui::vbInformation, core::LoadText(146));
        return;
    }
    const refdata::PageRec page = refdata::gPages.value(w.CurrentPageId);
    // The "(1=1)" lets every following condition start with " AND".
    QString sql = timeslot::WeekAppointmentSelect() + QStringLiteral(" (1=1)");
    const vb::OleDate first = core::gCurrentDate;
    // Type 17 covers DisplayDays days from the current date, a negative count taken as 0: with 7
    // days from day D the overlap window is D to D + 7.
    if (page.PageType == 17) {
        sql += QStringLiteral(" AND") +
               timeslot::WeekOverlapCondition(first, first + std::max<int>(0, page.DisplayDays));
    } else {
        sql += periodClause(page.PageType, w.CurrentTimeSpan);
    }
    // A selected resource equal to the negated day-note status id lists only day notes: with id 4,
    // SelectedResource -4 gives "Status_id = 4". The type filter applies only to the other branch.
    if (w.SelectedResource == -refdata::gDayNoteStatusId && refdata::gDayNoteStatusId != 0) {
        sql += QStringLiteral(" AND Status_id = ") + QString::number(refdata::gDayNoteStatusId);
    } else {
        // Any other negative choice lists all page resources but no day notes; a resource id
        // matches the "*D<id>;*" pattern in the Resources text.
        if (w.SelectedResource < 0) {
            sql += QStringLiteral(" AND Status_id <> ") +
                   QString::number(refdata::gDayNoteStatusId) + timeslot::GetPageResourcesFilter();
        } else {
            sql += QStringLiteral(" AND (Resources LIKE '*D") +
                   QString::number(w.SelectedResource) + QStringLiteral(";*')");
        }
        sql += TypeFilterClause(page.pg_apptype_filter);
    }
    sql += QStringLiteral(" ORDER BY Datum_Beginn ASC, Termine.Kennummer ASC;");
    // Replaces the query's first seven characters with "SELECT TOP 500 ", so at most kSequenceRows
    // appointments are read; this relies on the select text opening with "SELECT ".
    sql.replace(0, 7,
                QStringLiteral("SELECT TOP ") + QString::number(kSequenceRows) + QLatin1Char(' '));
    // Index of the last print line written; the finish step cuts PrintLines there.
    int line = 0;
    OverviewScope scope(w);
    db::Recordset rs;
    // ReadFirstFill runs begin either before the read or only after it succeeds. It runs finish in
    // its destructor at the end of this function, after the loop and the ">>>" row, so line holds
    // the final count then.
    ReadFirstFill fill(
        w, scope,
        {.view = sql,
         .begin =
             [&] {
                 w.PrintLines.recreate(kPrintCapacity);
                 w.PrintTitle =
                     w.AddViewOptionsCaption(w.TabStrip1->tabText(w.TabStrip1->currentIndex()) +
                                             QStringLiteral(" > ") + w.FormDateText());
                 w.SetFormCaption(w.PrintTitle);
                 w.PrintLines.set(0, w.PrintTitle);
                 // Back to the header row alone, so each appointment row is appended after it.
                 g.setRows(w.LayoutFixedRows);
                 w.TableCells.recreate(g.rows(), g.cols());
                 w.PageStatusFilter = page.pg_apptype_filter;
                 w.SelectListResource(w.SelectedResource);
                 w.PrintTitle2 = w.PrintTitle + QStringLiteral("\r\n\r\n");
             },
         .read = [&] { rs = core::gDB.openRecordset(sql, db::RecordsetType::ForwardOnly); },
         .finish =
             [&] {
                 w.PrintLines.cut(line);
                 w.ResetCellAlignment(0);
                 w.AutosizeTableRows(w.LayoutFixedRows, g.rows() - 1);
                 timeslot::FitTableToForm(w);
             }});
    // False when the temporary database won't open, the read throws or the day note can't be read;
    // the table is then marked as not read.
    if (!fill.readThenBegin()) {
        return;
    }
    // The smallest value never matches a real day, so the first row always shows its day.
    qint64 previousDay = std::numeric_limits<qint64>::min();
    for (; !rs.eof(); rs.moveNext()) {
        // r is the index the appended row gets; TableCells grows to match the grid.
        const int r = g.rows();
        g.addItem(QString());
        w.TableCells.grow(g.rows(), g.cols());
        try {
            const timeslot::WeekAppointment a = timeslot::ReadWeekAppointment(rs);
            // Days not worked take the closed-day colour, worked weekend days the weekend colour.
            if (!timeslot::IsWorkedWeekday(a.Begin)) {
                timeslot::ColorTableRow(g, r, kClosedDayColor, 0);
            } else if (timeslot::IsWeekend(a.Begin)) {
                timeslot::ColorTableRow(g, r, kWeekendColor, 0);
            }
            const qint16 last = refdata::GetResFromString(vb::Variant(a.Resources), a.Kennummer);
            QString resText;
            qint16 resColor = -1, methodId = -1, methodColor = -1;
            QString methodText;
            qint64 price = 0;
            timeslot::GetResMethodText(resText, last, resColor, methodId, methodText, methodColor,
                                       price);
            // The column names the resources alone, without the services.
            resText.chop(methodText.size());
            // After the services are cut off, a left-over " : " separator goes too: "Room 1 :
            // Massage" with service "Massage" becomes "Room 1 : " and then "Room 1".
            if (!methodText.isEmpty() && resText.endsWith(QStringLiteral(" : "))) {
                resText.chop(3);
            }
            g.setTextMatrix(r, 5, resText.trimmed());
            QString text = TypeAndPersonText(a, rs, 0);
            // With a person, the text becomes the type text, or the merge separator when that is
            // empty, followed by the trimmed person text.
            if (a.PersonId >= 1) {
                text = (timeslot::TypeText(a.Type).isEmpty() ? QString(timeslot::kMergeSeparator)
                                                             : timeslot::TypeText(a.Type)) +
                       timeslot::GetPersCellText(rs, 0).trimmed();
            }
            text = timeslot::JoinCellText(text, a.Info);
            g.setTextMatrix(r, 2, TimeText(a.Begin));
            // The end date column is filled only for appointments ending on another day.
            if (DateText(a.Begin) != DateText(a.End)) {
                g.setTextMatrix(r, 3, DateText(a.End));
            }
            g.setTextMatrix(r, 4, TimeText(a.End));
            // Weekday and date show on the first row of each day only, and the print list gets a
            // day heading there.
            if (DayOf(a.Begin) != previousDay) {
                previousDay = DayOf(a.Begin);
                g.setTextMatrix(r, 0, timeslot::WeekdayShortText(a.Begin));
                g.setTextMatrix(r, 1, DateText(a.Begin));
                w.PrintLines.set(++line, ListDayHeading(a.Begin));
            }
            // The print line takes the text before the operator text is added; only the grid shows
            // it.
            w.PrintLines.set(++line, PrintTimes(a.Begin, a.End) + QStringLiteral("    ") + text +
                                         QStringLiteral(" >   "));
            text += timeslot::OperatorText(a.BearbeiterId);
            g.setTextMatrix(r, 6, text);
            // The first valid of appointment, type, service and resource colour.
            const qint32 color = timeslot::FirstValidColor(
                {a.FarbId, timeslot::TypeColorId(a.Type), methodColor, resColor});
            // Column 0 keeps the day number; columns 5 and 6 keep id, person and presence in
            // layers 0 to 2.
            w.TableCells.at(r, 0, 0) = static_cast<qint32>(DayOf(a.Begin));
            for (int c = 5; c <= 6; ++c) {
                w.TableCells.at(r, c, 0) = a.Kennummer;
                w.TableCells.at(r, c, 1) = a.PersonId;
                w.TableCells.at(r, c, 2) = a.Anwesend;
                timeslot::SetCellColors(g, r, c, color, -1, 0);
                timeslot::SetCellFontStyle(g, r, c, static_cast<qint16>(a.Anwesend), color);
            }
        } catch (const std::exception&) {
            // A row that can't be read keeps what was written of it.
        }
    }
    // The closing ">>>" row follows the last appointment, and follows the header alone when none
    // was read.
    const int r = g.rows();
    g.addItem(QString());
    w.TableCells.grow(g.rows(), g.cols());
    for (int c = 0; c <= 5; ++c) {
        g.setTextMatrix(r, c, QStringLiteral(">>>"));
    }
    g.setTextMatrix(r, 6, core::LoadText(307));
}

}  // namespace overview
