/*
 * Builds and fills the two appointment lists of the calendar window, which share one grid layout.
 * ShowSQL stores the condition and title, builds the layout through InitPatientenTermineTable
 * unless a person's list already built it, and then calls Fill_SQLTable.
 * Fill_PatientenTermineTable fills the same layout for one person. Each fill builds a query and
 * runs it through ReadFirstFill. It writes each appointment's date columns, puts its text into the
 * column of every resource it books, keeps the printable lines in PrintLines, and lists
 * appointments that show in no column. TableCells holds, for each cell, the appointment id, person
 * id and attendance; in row 0 it holds the resource id and whether the column received an
 * appointment.
 */
#include "views/overview/appointment_list.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QToolButton>
#include <initializer_list>
#include <limits>

#include "calendar/calendar_state.h"
#include "calendar/frm_terminliste.h"
#include "core/db_connection.h"
#include "core/person_helpers.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/station_registration.h"
#include "core/text_utils.h"
#include "core/texts.h"
#include "core/window_utils.h"
#include "platform/db/recordset.h"
#include "platform/ui/grid_model.h"
#include "platform/ui/prompts.h"
#include "platform/vb/format.h"
#include "refdata/colors.h"
#include "refdata/column_values.h"
#include "refdata/reference_model.h"
#include "refdata/resource_list.h"
#include "views/overview/overview_rows.h"
#include "views/timeslot/cell_placement.h"
#include "views/timeslot/cell_styles.h"
#include "views/timeslot/cell_texts.h"
#include "views/timeslot/grid_sizing.h"
#include "views/timeslot/week_cell_text.h"
#include "views/timeslot/week_days.h"
#include "views/timeslot/week_fill_steps.h"
#include "views/timeslot/week_query.h"

namespace overview {

namespace {

// The four date columns that come before the resource columns: start day, start time, end date and
// end time.
constexpr int kListFixedCols = 4;
constexpr qint32 kListBackColor = 0x808080;
constexpr qint32 kPrintMarkColor = 0x00FF00;
constexpr qint32 kOverflowColor = 0x00FFFF;
// From this many rows on, the condition list shows a hint in the status bar.
constexpr int kManyRowsHint = 100;
// The number of print lines allocated for each list when it is recreated before a fill.
constexpr int kListPrintCapacity = 5000;
constexpr int kPersonPrintCapacity = 2000;

// Asks for one row more than the limit. For example, 150 gives "SELECT TOP 151 ", and the trailing
// space separates it from the columns that follow. In a person's list that extra row is what sets
// overflow.
QString topOf(int rows) {
    return QStringLiteral("SELECT TOP ") + QString::number(rows + 1) + QLatin1Char(' ');
}

// A time span of 1 adds the caller's future condition, 2 keeps appointments that began before now,
// and any other value adds nothing.
QString timeSpanClause(int timeSpan, const QString& future) {
    if (timeSpan == 1) {
        return future;
    }
    if (timeSpan == 2) {
        return QStringLiteral(" AND Datum_Beginn < Now()");
    }
    return QString();
}

// Leaves out appointments that have the day-note status.
QString dayNoteClause() {
    return QStringLiteral(" AND Status_Id <> ") + QString::number(refdata::gDayNoteStatusId);
}

// The id is the second sort key, so rows with the same start always come in the same order.
QString orderClause(bool ascending) {
    return ascending ? QStringLiteral(" ORDER BY Datum_Beginn ASC, Termine.Kennummer ASC;")
                     : QStringLiteral(" ORDER BY Datum_Beginn DESC, Termine.Kennummer DESC;");
}

// The start day, start time, end date (on another day only) and end time of a row.
void writeDateColumns(ui::GridModel& g, int r, const db::Recordset& row) {
    const vb::Variant begin = row.value(QStringLiteral("Datum_Beginn"));
    const vb::Variant end = row.value(QStringLiteral("Datum_Ende"));
    if (!begin.isNull()) {
        g.setTextMatrix(r, 0, DayLabel(begin.toDouble()));
        g.setTextMatrix(r, 1, TimeText(begin.toDouble()));
    }
    if (!end.isNull()) {
        const QString endDate = DateText(end.toDouble());
        // The end date is written only when it falls on another day than the start, or when there
        // is no start. An appointment from 10:00 to 11:00 on one day leaves column 2 empty.
        if (begin.isNull() || endDate != DateText(begin.toDouble())) {
            g.setTextMatrix(r, 2, endDate);
        }
        g.setTextMatrix(r, 3, TimeText(end.toDouble()));
    }
}

// The list's resource columns back at their width and their resource ids in the cell map.
void restoreResourceColumns(calendar::FrmTerminliste& w) {
    // TableCells has just been recreated, so row 0 gets each resource id back from the column
    // data. The width is restored in case finishList set it to 0 during the last fill.
    ui::GridModel& g = w.grid();
    for (int c = w.LayoutFixedCols; c < g.cols(); ++c) {
        w.TableCells.at(0, c, 1) = g.colData(c);
        g.setColWidth(c, DataColumnWidth(w));
    }
    w.imgAttention->hide();
    w.listInkonsistenteTermine->hide();
    w.listInkonsistenteTermine->clear();
}

// Hides the resource columns into which no appointment was written and fits the grid.
void finishList(calendar::FrmTerminliste& w) {
    ui::GridModel& g = w.grid();
    // A column whose row-0 flag is still 0 received no appointment in this fill, because
    // writeResourceColumns sets the flag to -1.
    w.ResetCellAlignment(0);
    for (int c = g.fixedCols(); c < g.cols(); ++c) {
        if (w.TableCells.value(0, c, 2) == 0) {
            g.setColWidth(c, 0);
        }
    }
    timeslot::FitTableToForm(w);
    // Rows are sized to their text only when the gTableAutosizeRows preference is set.
    if (core::gTableAutosizeRows) {
        w.AutosizeTableRows(w.LayoutFixedRows, g.rows() - 1);
    }
}

void addInconsistent(calendar::FrmTerminliste& w, const QString& text, qint32 id) {
    // Line breaks are replaced so the text fits on one list line. The appointment id goes into the
    // item's data role, which ties the item to its appointment.
    auto* item = new QListWidgetItem(core::ReplaceLineBreaks(text));
    item->setData(core::kItemDataRole, id);
    w.listInkonsistenteTermine->addItem(item);
}

// Writes the cell text into every resource column of the appointment; gives the names
// of those columns, each followed by `separator`, for the print line (rooms left out
// when `withoutRooms`), and whether it books any resource.
struct ColumnsWritten {
    bool anyResource = false;
    QString names;
};

ColumnsWritten writeResourceColumns(calendar::FrmTerminliste& w, int r, qint16 last,
                                    const QString& text, const timeslot::WeekAppointment& a,
                                    qint32 personId, qint32 color, bool colorsFirst,
                                    bool personList) {
    ui::GridModel& g = w.grid();
    ColumnsWritten written;
    for (int i = 0; i <= last; ++i) {
        const refdata::ResListEntry& entry = refdata::gResList[static_cast<size_t>(i)];
        const qint16 kind = entry[refdata::kResKind];
        // Entries whose kind is outside 0 to 3, or that are marked invalid, are skipped and do not
        // count as booked.
        if (kind < 0 || kind > 3 || entry[refdata::kResMark] == refdata::kInvalidEntry) {
            continue;
        }
        // The entry counts as booked before its id and column are checked. So a resource without a
        // valid column still keeps the appointment out of the inconsistent list.
        written.anyResource = true;
        const qint16 id = entry[refdata::kResId];
        if (id < 0 || id >= refdata::gResources.size()) {
            continue;
        }
        const int c = refdata::gResources[id].GridCol;
        // Only resources placed in a column between 1 and the grid's last column are written.
        if (c <= 0 || c >= g.cols()) {
            continue;
        }
        // Marks the column as used, so finishList keeps it visible.
        w.TableCells.at(0, c, 2) = -1;
        g.setTextMatrix(r, c, text);
        w.TableCells.at(r, c, 0) = a.Kennummer;
        w.TableCells.at(r, c, 1) = personId;
        w.TableCells.at(r, c, 2) = a.Anwesend;
        // The flag only chooses the order of the colour and font-style calls; the person list sets
        // the colours first.
        if (colorsFirst) {
            timeslot::SetCellColors(g, r, c, color, -1, 0);
            timeslot::SetCellFontStyle(g, r, c, static_cast<qint16>(a.Anwesend), color);
        } else {
            timeslot::SetCellFontStyle(g, r, c, static_cast<qint16>(a.Anwesend), color);
            timeslot::SetCellColors(g, r, c, color, -1, 0);
        }
        if (personList) {
            // When gPatTerminDruckOhneRaum is set, resources of kind 1 are left out of a person's
            // print line. The other names are each written as "> name ".
            if (!(core::gPatTerminDruckOhneRaum && kind == 1)) {
                written.names +=
                    QStringLiteral("> ") + refdata::gResources[id].Name + QLatin1Char(' ');
            }
        } else {
            // The condition list uses the column's header text, so two resources A and B give "A,
            // B, ".
            written.names += g.textMatrix(0, c) + QStringLiteral(", ");
        }
    }
    return written;
}

}  // namespace

QString ConditionListQuery(const QString& where, int timeSpan) {
    QString sql = timeslot::WeekAppointmentSelect();
    // Replaces the first seven characters (the length of "SELECT ") with the TOP clause, for
    // example "SELECT TOP 151 ".
    sql.replace(0, 7, topOf(kConditionListRows));
    // The parentheses stop an OR inside the condition from escaping the AND clauses that are
    // appended after it.
    sql += QStringLiteral(" (") + where + QLatin1Char(')');
    // Int(Now()) is the start of today, so an appointment that ended earlier today still counts as
    // future.
    sql += timeSpanClause(timeSpan, QStringLiteral(" AND Datum_Ende >= Int(Now())"));
    sql += dayNoteClause();
    if (timeSpan == 1) {
        // The future's rows are found through the index of the end dates and then sorted
        // ("+"): a walk along the start dates in order would pass every appointment of the
        // file when few of them match, as with a typed surname.
        return sql + QStringLiteral(" ORDER BY +Datum_Beginn ASC, Termine.Kennummer ASC;");
    }
    // The all and past spans are listed newest first.
    return sql + orderClause(false);
}

QString PersonListQuery(qint32 personId, int timeSpan, bool descending) {
    QString sql = topOf(kPersonListRows) +
                  QStringLiteral(
                      "Kennummer, Name as TName, Info, Status_Id, Anwesend, Datum_Beginn, "
                      "Datum_Ende, Resources, Patient_Id, Farb_Id, Basic");
    // Bearbeiter_id is read only when gBearbeiter_im_Tagesplan is set; the operator text relies on
    // it.
    if (core::gBearbeiter_im_Tagesplan) {
        sql += QStringLiteral(", Bearbeiter_id");
    }
    sql += QStringLiteral(" FROM Termine WHERE Termine.Patient_Id = ") + QString::number(personId);
    // In this list the future starts now, not at the start of today as in the condition list.
    sql += timeSpanClause(timeSpan, QStringLiteral(" AND Datum_Beginn > Now()"));
    sql += dayNoteClause();
    // The list is ascending unless descending is asked for.
    return sql + orderClause(!descending);
}

void ShowSQL(calendar::FrmTerminliste& w, const core::SqlCondition& WhereClause, qint16 TimeSpan,
             const QString& myCaption) {
    // gGridBusy stays true until ShowSQL returns; then the guard restores its earlier value.
    ui::ValueGuard<bool> busy(core::gGridBusy, true);
    core::ShowFormRestored(&w);
    w.CurrentTimeSpan = TimeSpan;
    // A person's list already has the shared layout, so the grid is rebuilt only when coming from
    // another view.
    if (calendar::gTableMode != calendar::kPersonListMode) {
        InitPatientenTermineTable(w);
    }
    // Set after InitPatientenTermineTable, because that function switches to person-list mode
    // itself.
    calendar::gTableMode = calendar::kConditionListMode;
    w.ListWhereClause = WhereClause;
    w.PrintTitle = myCaption;
    w.SetFormCaption(myCaption);
    // The title label that a person's list shows names this list once it replaces it.
    w.lbKalenderwoche->setText(myCaption);
    Fill_SQLTable(w);
}

void InitPatientenTermineTable(calendar::FrmTerminliste& w) {
    w.SelRow = 0;
    w.SelCol = 0;
    w.MarkedTerminIds.clear();
    calendar::gTableMode = calendar::kPersonListMode;
    w.PageStatusFilter = QStringLiteral("-1");
    w.HasTimeRows = false;
    ShowListViewControls(w, false);
    w.frameViewOptions->show();
    w.listResources->hide();
    ClearResourceChoice(w);

    OverviewScope scope(w);
    // A negative span means future (1).
    if (w.CurrentTimeSpan < 0) {
        w.CurrentTimeSpan = 1;
    }
    // Only spans 0 to 2 have a radio button; a larger value leaves the buttons as they are.
    if (w.CurrentTimeSpan <= 2) {
        w.optTimeSpan[static_cast<size_t>(w.CurrentTimeSpan)]->setChecked(true);
    }
    ui::GridModel& g = w.grid();
    g.setBackColor(kListBackColor);
    g.setGridColor(0x000000);
    g.setMergeCells(ui::flexMergeNever);
    w.ClearPageResourceColumns();
    w.ResetTableCells();
    w.LayoutFixedRows = 1;
    g.setFixedCols(0);
    w.LayoutFixedCols = kListFixedCols;
    // Makes room for every resource id plus spare columns; setCols(c) later trims the grid to the
    // defined resources.
    g.setCols(kListFixedCols + refdata::gResourceMax + 5);
    const int headers[] = {283, 282, 298, 282};
    for (int c = 0; c < kListFixedCols; ++c) {
        g.setTextMatrix(0, c, core::LoadText(headers[c]));
    }
    int c = kListFixedCols;
    for (int id = 0; id <= refdata::gResourceMax; ++id) {
        refdata::ResourceRec& res = refdata::gResources[id];
        if (res.Defined == refdata::kFalse) {
            continue;
        }
        // writeResourceColumns finds the column through GridCol, and restoreResourceColumns reads
        // the id back from colData.
        res.GridCol = static_cast<qint16>(c);
        g.setColData(c, id);
        g.setColWidth(c, DataColumnWidth(w));
        g.setTextMatrix(0, c, res.Name);
        g.setRow(0);
        g.setCol(c);
        // The header cell takes the resource's colour, or 0 when the colour id is not valid.
        g.setCellBackColor(
            refdata::IsValidColorID(res.ColorId) ? refdata::GetColorValue(res.ColorId) : 0);
        ++c;
    }
    // Without any defined resource the list keeps its four date columns.
    g.setCols(c);
    g.setFixedCols(w.LayoutFixedCols);
    // Adds one empty body row below the header.
    g.setRows(w.LayoutFixedRows + 1);
    g.setFixedRows(w.LayoutFixedRows);
    w.GridFixedCols = static_cast<quint8>(g.fixedCols());
    timeslot::SetTableMergeMode(w, false);
    TakeSlotsOfFirstPage(w);
    timeslot::FitTableToForm(w);
}

void Fill_SQLTable(calendar::FrmTerminliste& w) {
    ui::GridModel& g = w.grid();
    const int timeSpan = ChosenTimeSpan(w);
    const QString sql = ConditionListQuery(w.ListWhereClause.where, timeSpan);
    // The values bound to the condition belong to what the list shows.
    QString view = sql;
    for (const vb::Variant& value : w.ListWhereClause.params) {
        view += QLatin1Char('\n') + refdata::columnText(value);
    }
    int line = 0;
    {
        OverviewScope scope(w);
        db::Recordset rs;
        ReadFirstFill fill(
            w, scope,
            {.view = view,
             .begin =
                 [&] {
                     // The table is cleared here in begin. readThenBegin calls read first, and
                     // failed learns through begun whether begin had run.
                     w.PrintLines.recreate(kListPrintCapacity);
                     g.setRows(w.LayoutFixedRows);
                     w.TableCells.recreate(g.rows(), g.cols());
                     w.ClearTableBody();
                     restoreResourceColumns(w);
                     w.PrintLines.set(0, w.PrintTitle);
                 },
             .read =
                 [&] {
                     rs = core::gDB.openRecordset(sql, db::RecordsetType::ForwardOnly,
                                                  w.ListWhereClause.params);
                 },
             .failed =
                 [&](const std::exception& error, bool begun) {
                     ShowFillReadError(error, begun);
                     if (begun) {
                         // A "?" row marks the failure in the table, and TableCells grows to match
                         // it.
                         g.addItem(QStringLiteral(" ? "));
                         w.TableCells.grow(g.rows(), g.cols());
                         finishList(w);
                     }
                     w.StatusBar1->showMessage(QStringLiteral("Error filling the table"));
                 },
             .finish = [&] { w.PrintLines.cut(line); }});
        // On false the function returns without filling rows or warning about inconsistent
        // appointments.
        if (!fill.readThenBegin()) {
            return;
        }
        int rows = 0;
        bool failed = false;
        try {
            // The empty-result message also tells whether only the future was searched.
            if (rs.eof()) {
                g.setRedraw(true);
                ShowNoAppointments(timeSpan == 1, core::LoadText(399));
            }
            // Starts below every possible day, so the first row always writes a day heading.
            qint64 headingDay = std::numeric_limits<qint64>::min();
            // Stops at the limit, so the extra row that TOP read is never shown.
            for (; !rs.eof() && rows < kConditionListRows; rs.moveNext()) {
                const int r = g.rows();
                g.addItem(QStringLiteral(" ? "));
                ++rows;
                writeDateColumns(g, r, rs);
                w.TableCells.grow(g.rows(), g.cols());
                const timeslot::WeekAppointment a = timeslot::ReadWeekAppointment(rs);

                QString text = timeslot::JoinCellText(TypeAndPersonText(a, rs, 0), a.Info);
                const qint16 last =
                    refdata::GetResFromString(vb::Variant(a.Resources), a.Kennummer);
                // Read right after GetResFromString, because it reports on that last parse.
                const bool unreadable = refdata::LastResListUnreadable();
                timeslot::AppendResourcesAndServices(text, last);

                // Rows arrive sorted by start, so each day gets one heading line in the print
                // lines, in either sort direction.
                if (DayOf(a.Begin) != headingDay) {
                    headingDay = DayOf(a.Begin);
                    w.PrintLines.set(++line, ListDayHeading(a.Begin));
                }
                // The print line takes the text before the operator is appended, so the operator
                // appears only in the grid.
                const QString printStart = PrintTimes(a.Begin, a.End) + QStringLiteral("    ") +
                                           text + QStringLiteral(" >   ");
                text += timeslot::OperatorText(a.BearbeiterId);
                // An empty text becomes "X" so that the booked cells are not blank.
                if (text.trimmed().isEmpty()) {
                    text = QStringLiteral("          X");
                }
                // Uses the appointment's colour, or the normal appointment colour when its colour
                // id is not valid.
                const qint32 color = refdata::IsValidColorID(a.FarbId)
                                         ? refdata::GetColorValue(a.FarbId)
                                         : core::gNormalTerminColor;
                const ColumnsWritten written =
                    writeResourceColumns(w, r, last, text, a, a.PersonId, color, false, false);
                w.PrintLines.set(++line, printStart + written.names);
                // An appointment with no booked resource, or whose resource list could not be
                // read, shows in no column, so it goes to the inconsistent list.
                if (!written.anyResource || unreadable) {
                    addInconsistent(w, text, a.Kennummer);
                }
            }
        } catch (const std::exception&) {
            failed = true;
        }
        if (failed) {
            // The table gets a "?" row only when the error came before any row was written.
            if (rows == 0) {
                g.addItem(QStringLiteral(" ? "));
                w.TableCells.grow(g.rows(), g.cols());
            }
            w.StatusBar1->showMessage(QStringLiteral("Error filling the table"));
        } else if (rows >= kManyRowsHint) {
            w.StatusBar1->showMessage(core::LoadText(406));
        }
        // Runs on success and on failure alike, so columns left empty are hidden either way.
        finishList(w);
    }
    // Runs after the scope closes.
    timeslot::ShowInconsistentResWarning(w);
}

void Fill_PatientenTermineTable(calendar::FrmTerminliste& w, qint32 Patient_Id) {
    ui::GridModel& g = w.grid();
    // A negative id, or a grid with fewer than two columns, returns with nothing changed.
    if (Patient_Id < 0 || g.cols() < 2) {
        return;
    }
    const QString name = core::GetPatName(Patient_Id);
    const int timeSpan = ChosenTimeSpan(w);
    const QString sql = PersonListQuery(Patient_Id, timeSpan, w.SortDescending);
    int line = 0;
    {
        OverviewScope scope(w);
        db::Recordset rs;
        ReadFirstFill fill(
            w, scope,
            {.view = sql,
             .begin =
                 [&] {
                     w.PrintLines.recreate(kPersonPrintCapacity);
                     // Marks made in one person's list never select lines of another's.
                     if (Patient_Id != w.MarkedTerminPerson) {
                         w.MarkedTerminIds.clear();
                         w.MarkedTerminPerson = Patient_Id;
                     }
                     w.PrintTitle = core::LoadText(399) + QLatin1Char(' ') + core::LoadText(294) +
                                    QLatin1Char(' ') + name;
                     w.SetFormCaption(w.PrintTitle);
                     w.lbKalenderwoche->setText(w.PrintTitle);
                     w.PrintLines.set(0, name + QStringLiteral("\r\n"));
                     w.LayoutFixedRows = 1;
                     g.setRows(1);
                     w.TableCells.recreate(g.rows(), g.cols());
                     restoreResourceColumns(w);
                 },
             .read = [&] { rs = core::gDB.openRecordset(sql, db::RecordsetType::ForwardOnly); },
             .failed =
                 [&](const std::exception& error, bool begun) {
                     ShowFillReadError(error, begun);
                     if (begun) {
                         w.TableCells.grow(g.rows(), g.cols());
                         finishList(w);
                     }
                 },
             .finish = [&] { w.PrintLines.cut(line); }});
        if (!fill.readThenBegin()) {
            return;
        }
        // Prices and their sum go into the grid's last column.
        const int priceCol = g.cols() - 1;
        qint64 total = 0;
        bool overflow = false;
        try {
            if (rs.eof()) {
                g.setRedraw(true);
                ShowNoAppointments(timeSpan == 1,
                                   core::LoadText(399) + QStringLiteral(" : ") + name);
            }
            int rows = 0;
            for (; !rs.eof(); rs.moveNext()) {
                // The row past the limit that TOP read sets overflow instead of being shown.
                if (rows == kPersonListRows) {
                    overflow = true;
                    break;
                }
                const int r = g.rows();
                g.addItem(QString::number(r));
                ++rows;
                const timeslot::WeekAppointment a = timeslot::ReadWeekAppointment(rs);
                // The row data keeps the appointment id.
                g.setRowData(r, a.Kennummer);
                writeDateColumns(g, r, rs);
                QString printLine;
                // Weekday, date and time begin the print line only when the appointment has a
                // start.
                if (!rs.value(QStringLiteral("Datum_Beginn")).isNull()) {
                    printLine = timeslot::WeekdayShortText(a.Begin) + QLatin1Char('\t') +
                                DateText(a.Begin) + QStringLiteral("  ") + TimeText(a.Begin);
                }
                printLine += QStringLiteral("    ");
                w.TableCells.grow(g.rows(), g.cols());

                QString text = timeslot::JoinCellText(timeslot::TypeText(a.Type), a.Info);
                const qint16 last =
                    refdata::GetResFromString(vb::Variant(a.Resources), a.Kennummer);
                const bool unreadable = refdata::LastResListUnreadable();
                qint16 resColor = -1, methodId = -1, methodColor = -1;
                QString methodText;
                qint64 price = 0;
                timeslot::GetResMethodText(text, last, resColor, methodId, methodText, methodColor,
                                           price);
                // Only positive prices are shown and added to the sum.
                if (price > 0) {
                    g.setTextMatrix(r, priceCol,
                                    vb::Format(vb::Variant::fromCurrencyScaled(price),
                                               QStringLiteral("Currency")));
                    total += price;
                }
                printLine += text;
                if (text.trimmed().isEmpty()) {
                    // An empty text becomes " ( )" so that the booked cells are not blank.
                    text = QStringLiteral(" ( )");
                }
                const ColumnsWritten written = writeResourceColumns(
                    w, r, last, text, a, Patient_Id, core::gNormalTerminColor, true, true);
                printLine += written.names;
                if (!written.anyResource || unreadable) {
                    addInconsistent(w, text, a.Kennummer);
                }
                const bool selecting = !w.MarkedTerminIds.isEmpty();
                // Marks are a comma-separated list of ids. A comma is put before the list and
                // around the id so that 12 matches neither 112 nor 123. With marks "5,12,", the
                // text ",5,12," contains ",12,".
                const bool marked =
                    selecting && (QLatin1Char(',') + w.MarkedTerminIds)
                                     .contains(QLatin1Char(',') + QString::number(a.Kennummer) +
                                               QLatin1Char(','));
                if (marked) {
                    timeslot::SetCellColors(g, r, 0, kPrintMarkColor, 0, 0);
                }
                // While marks exist, only the marked lines are printed; with no marks, every line
                // is printed.
                if (!selecting || marked) {
                    w.PrintLines.set(++line, printLine);
                }
            }
        } catch (const std::exception& e) {
            // The rows written before the error stay in the table.
            timeslot::ShowFillScheduleError(QString::fromUtf8(e.what()));
        }
        // A sum row is added only when some price was found. Row 0's flag for the price column
        // keeps that column visible even when no resource wrote into it.
        if (total > 0) {
            w.TableCells.at(0, priceCol, 2) = -1;
            const int r = g.rows();
            g.addItem(QString::number(r));
            g.setTextMatrix(r, 0, QStringLiteral("Summe"));
            g.setTextMatrix(
                r, priceCol,
                vb::Format(vb::Variant::fromCurrencyScaled(total), QStringLiteral("Currency")));
        }
        if (overflow) {
            const int r = g.rows();
            g.addItem(QString());
            // The overflow row's text names 2000, the value of kPersonListRows.
            g.setTextMatrix(r, w.LayoutFixedCols, QStringLiteral("> 2000 rows overflow"));
            timeslot::ColorTableRow(g, r, kOverflowColor, -1);
        }
        // Grows TableCells over the sum and overflow rows before finishList reads it.
        w.TableCells.grow(g.rows(), g.cols());
        finishList(w);
    }
    timeslot::ShowInconsistentResWarning(w);
}

}  // namespace overview
