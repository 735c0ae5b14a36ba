#include "views/timeslot/day_plan_fill.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QListWidgetItem>
#include <QSet>
#include <QStringList>
#include <QTabBar>
#include <cmath>

#include "calendar/calendar_state.h"
#include "calendar/day_note.h"
#include "calendar/frm_terminliste.h"
#include "core/date_formats.h"
#include "core/db_connection.h"
#include "core/pending_events.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/query_helpers.h"
#include "core/refresh_failures.h"
#include "core/station_registration.h"
#include "core/termine_overlap.h"
#include "core/text_utils.h"
#include "core/texts.h"
#include "core/window_utils.h"
#include "platform/db/base/db_error.h"
#include "platform/db/recordset.h"
#include "platform/db/shared_read.h"
#include "platform/ui/grid_model.h"
#include "platform/ui/prompts.h"
#include "platform/ui/scope_guard.h"
#include "platform/vb/clock.h"
#include "platform/vb/conversions.h"
#include "platform/vb/date_arithmetic.h"
#include "platform/vb/date_parse.h"
#include "platform/vb/format.h"
#include "platform/vb/variant.h"
#include "platform/vb/vb_error.h"
#include "refdata/colors.h"
#include "refdata/column_values.h"
#include "refdata/reference_model.h"
#include "refdata/resource_list.h"
#include "views/timeslot/appointment_selection.h"
#include "views/timeslot/cell_placement.h"
#include "views/timeslot/cell_styles.h"
#include "views/timeslot/cell_texts.h"
#include "views/timeslot/grid_sizing.h"
#include "views/timeslot/person_cell_cache.h"
#include "views/timeslot/week_cell_text.h"

namespace timeslot {

namespace {

constexpr int kDayPrintCapacity = 5001;
constexpr qint32 kCollisionsBackColor = 0xD0D0D0;
constexpr qint32 kCollisionsLineColor = 0xB0B0B0;

double numberOr(const vb::Variant& value, double otherwise) {
    if (value.isNull() || value.isEmpty())
        return otherwise;
    try {
        return value.toDouble();
    } catch (const vb::VbError&) {
        return otherwise;
    }
}

QString timeText(vb::OleDate value) {
    return vb::Format(vb::Variant::fromDate(value), core::gTimeFormat);
}

// The follow-up text of the rows after an appointment's first, by the preference
// FillSubsequentCelldetails; its leading blanks go when the cell is written.
QString followUpText(const QString& methodText, const QString& personText,
                     const QString& fullText) {
    switch (core::gFillSubsequentCelldetails) {
        case 0:
            return QStringLiteral("    ||");
        case 1: {
            const QString details = (methodText + QStringLiteral("  ") + personText).trimmed();
            return QStringLiteral("   = ") + (details.isEmpty() ? fullText : details);
        }
        case 2: {
            const QString service = methodText.trimmed();
            return service.isEmpty() ? QStringLiteral("    ||") : QStringLiteral("   = ") + service;
        }
        default:
            return QString();
    }
}

bool isNoPersonsType(int type) {
    return type >= 0 && type < refdata::gStatuses.size() && refdata::gStatuses[type].No_Pats != 0;
}

qint32 colorOf(int colorId) {
    return refdata::GetColorValue(colorId);
}

// The grid's colours for the view options: white with light lines, green with white lines
// while free times are shown, grey while overlaps are, dark grey for the searched
// resources.
void setGridColours(calendar::FrmTerminliste& w, ui::GridModel& grid) {
    grid.setBackColor(kGridBackColor);
    grid.setGridColor(kGridLineColor);
    if (w.ShowAvailable) {
        grid.setBackColor(w.ColorHighlight);
        grid.setGridColor(kWhite);
    }
    if (w.ShowCollisions) {
        grid.setBackColor(kCollisionsBackColor);
        grid.setGridColor(kCollisionsLineColor);
    }
    if (w.ShowSearchedResources) {
        grid.setBackColor(w.ColorGrey);
        grid.setGridColor(kWhite);
    }
}

void clearCell(ui::GridModel& grid, int row, int col) {
    grid.setRow(row);
    grid.setCol(col);
    grid.setCellBackColor(0);
    grid.setTextMatrix(row, col, QString());
}

// Blanks what the fill is about to write again: one appointment's cells, one column, or
// (a full rebuild) the whole data area with a new cell map and its header row.
void clearForMode(calendar::FrmTerminliste& w, ui::GridModel& grid, qint32 Kennummer) {
    const int firstRow = w.LayoutFixedRows;
    if (Kennummer > 0) {
        const int rows = std::min(grid.rows(), w.TableCells.rowCount());
        const int cols = std::min(grid.cols(), w.TableCells.colCount());
        for (int r = firstRow; r < rows; ++r) {
            for (int c = w.LayoutFixedCols; c < cols; ++c) {
                if (w.TableCells.value(r, c, 0) == Kennummer)
                    clearCell(grid, r, c);
            }
        }
    } else if (Kennummer < 0) {
        const int col = -Kennummer;
        if (col < grid.cols()) {
            for (int r = firstRow; r < grid.rows(); ++r)
                clearCell(grid, r, col);
        }
    } else {
        w.ClearTableBody();
        w.TableCells.recreate(grid.rows(), grid.cols());
        const qint32 day = static_cast<qint32>(std::floor(core::gCurrentDate));
        for (int c = w.LayoutFixedCols; c < grid.cols(); ++c) {
            w.TableCells.at(0, c, 0) = day;
            w.TableCells.at(0, c, 1) = grid.colData(c);
        }
    }
}

// Paints the columns of the resources ticked in the appointment window, while the day
// plan shows where the appointment being edited could go.
void highlightSearchedColumns(calendar::FrmTerminliste& w, ui::GridModel& grid) {
    if (!w.ShowSearchedResources || gMarkedMethodCount != 0 || gCurrentTerminType > 1)
        return;
    for (const refdata::ResourceRec& resource : refdata::gResources) {
        if (resource.Marked == 0 || resource.Active == 0 || resource.GridCol <= 0 ||
            resource.GridCol >= grid.cols())
            continue;
        for (int r = w.LayoutFixedRows; r < grid.rows(); ++r) {
            grid.setRow(r);
            grid.setCol(resource.GridCol);
            grid.setCellBackColor(w.ColorHighlight);
        }
    }
}

// The texts of one appointment row of the plan's query; its resource list is left parsed
// in gResList.
struct RowTexts {
    int type = 0;
    qint32 personId = 0;
    QString personText;
    QString text;  // the full text of its first cell
    QString printLine;
    QString methodText;
    qint16 lastEntry = -1;
    qint16 resColorId = -1;
    qint16 methodId = -1;
    qint16 methodColorId = -1;
    bool unreadable = false;  // its resource list could not be read whole
};

RowTexts readRowTexts(const db::Recordset& rs, qint32 id, vb::OleDate begin, vb::OleDate end) {
    RowTexts row;
    row.type = static_cast<int>(numberOr(rs.value(QStringLiteral("Status_Id")), 0));
    if (row.type > refdata::gStatusMax || row.type < 0 || row.type >= refdata::gStatuses.size())
        row.type = 0;
    const refdata::StatusRec& status = refdata::gStatuses[row.type];

    QString& text = row.text;
    if (row.type > 1)
        text = status.Bezeichnung + kMergeSeparator;
    row.personId = static_cast<qint32>(numberOr(rs.value(QStringLiteral("Patient_Id")), 0));
    if (row.personId >= 1) {
        const qint32 personId = row.personId;
        row.personText = GetPersCellText(
            [&rs, personId](PersonField field) {
                if (field == PersonField::TName || field == PersonField::Patient_id)
                    return rs.value(personFieldName(field));
                return gPersonCellCache.field(personId, field);
            },
            0);
        text += row.personText;
    } else if (status.No_Pats == 0) {
        text = QLatin1Char('*') + text;
    }
    if (numberOr(rs.value(QStringLiteral("Basic")), 0) != 0)
        text = QLatin1Char('.') + text;

    row.lastEntry = refdata::GetResFromString(rs.value(QStringLiteral("Resources")), id);
    row.unreadable = refdata::LastResListUnreadable();
    row.printLine = timeText(begin) + QStringLiteral(" - ") + timeText(end) +
                    QStringLiteral("    ") + GetTerminResNames(row.lastEntry) + QLatin1Char(' ') +
                    text;
    qint64 priceSum = 0;
    GetResMethodText(text, row.lastEntry, row.resColorId, row.methodId, row.methodText,
                     row.methodColorId, priceSum);
    const QString info = refdata::columnText(rs.value(QStringLiteral("Info")));
    if (core::gAppointmentinfo_im_Tagesplan && !info.isEmpty()) {
        text = JoinCellText(text, info);
        row.printLine += QStringLiteral("; ") + info;
    }
    if (core::gBearbeiter_im_Tagesplan) {
        const qint32 operatorId =
            static_cast<qint32>(numberOr(rs.value(QStringLiteral("Bearbeiter_id")), 0));
        if (operatorId > 0 && operatorId <= refdata::gOperators.size() - 1)
            text +=
                QStringLiteral(" [::") + refdata::gOperators[operatorId].Name + QLatin1Char(']');
    }
    return row;
}

// Adds an appointment to the list of appointments with missing resources.
void listAsInconsistent(calendar::FrmTerminliste& w, const QString& text, qint32 id) {
    if (w.listInkonsistenteTermine == nullptr)
        return;
    auto* item = new QListWidgetItem(core::ReplaceLineBreaks(text));
    item->setData(core::kItemDataRole, id);
    w.listInkonsistenteTermine->addItem(item);
}

// Ends a fill that could not read its appointments: drawing, pointer and events again.
struct FillEnd {
    ui::GridModel& grid;
    ~FillEnd() {
        grid.setRedraw(true);
        core::gIgnoreEvents = false;
    }
};

// The plan's order: pattern slots first unless printing as text, then by start, longer
// first, older edit first.
QString dayPlanOrder(bool PrintAsText) {
    QString order = QStringLiteral(" ORDER BY");
    if (!PrintAsText)
        order += QStringLiteral(" BasicFirst DESC, ");
    return order + QStringLiteral(
                       " Datum_Beginn ASC, Datum_Ende DESC, Datum_Bearbeitung ASC, Kennummer ASC;");
}

}  // namespace

CoveredRows slotRowsOf(vb::OleDate DayStart, int SlotMinutes, int FirstDataRow, vb::OleDate Begin,
                       vb::OleDate End) {
    const double slot = SlotMinutes > 0 ? SlotMinutes : 15;
    CoveredRows rows;
    rows.first = FirstDataRow +
                 static_cast<int>(
                     std::floor(vb::DateDiff(QStringLiteral("n"), DayStart, Begin) / slot + 0.001));
    rows.last = FirstDataRow +
                static_cast<int>(
                    std::floor(vb::DateDiff(QStringLiteral("n"), DayStart, End) / slot - 0.001));
    if (rows.last < rows.first)
        rows.last = rows.first;
    return rows;
}

namespace {

QString dayPlanSelect() {
    return QStringLiteral(
        "SELECT Termine.Kennummer AS Kennummer, Patient_Id, Termine.Name AS TName, Termine.Info "
        "AS Info, Status_Id, Anwesend, Farb_Id, Datum_Beginn, Datum_Ende, Datum_Bearbeitung, "
        "Resources, Basic, Bearbeiter_id, ABS(Basic) AS BasicFirst FROM Termine WHERE");
}

// The condition on Resources that keeps the plan to its columns; "" where it reads every
// resource's appointments (a page of more than 10 column resources).
QString resourceCondition(qint16 ResId, qint32 ColumnResId) {
    if (ResId >= 0)
        return QStringLiteral("(Resources LIKE '*D%1;*')").arg(ResId);
    if (ColumnResId >= 0)
        return QStringLiteral("(Resources LIKE '*D%1;*')").arg(ColumnResId);
    const QString pageFilter = GetPageResourcesFilter();
    return pageFilter.isEmpty() ? QString() : pageFilter.mid(QStringLiteral(" AND ").size());
}

// `select` over the appointments of the day's time window that meet `resources` (a
// condition with its leading " AND ", or ""), day notes left out, read through the overlap
// index, and `order`.
QString dayRowsQuery(const QString& select, vb::OleDate Day, const QString& resources,
                     bool ShowBasicOnly, const QString& order) {
    const vb::OleDate start = Day + refdata::gDayStart;
    const vb::OleDate end = Day + refdata::gDayEnd;
    QString conditions = QStringLiteral(" Datum_Beginn <= ") + core::SQLDate(end) +
                         QStringLiteral(" AND Datum_Ende > ") + core::SQLDate(start) + resources +
                         QStringLiteral(" AND Status_id <> ") +
                         QString::number(refdata::gDayNoteStatusId);
    if (ShowBasicOnly)
        conditions += QStringLiteral(" AND Termine.Basic = -1");
    // The appointments of up to a day come from the index that holds all the columns read
    // here, the few longer ones through their own indexes.
    const core::TermineOverlapBranches branches = core::TermineOverlapSplit(start, end);
    return select + conditions + QStringLiteral(" AND ") + branches.shortRows +
           QStringLiteral(" UNION ALL ") + select + conditions + QStringLiteral(" AND ") +
           branches.longRows + order;
}

}  // namespace

QString DayPlanQuery(vb::OleDate Day, qint32 Kennummer, qint16 ResId, qint32 ColumnResId,
                     bool ShowBasicOnly, bool PrintAsText) {
    if (Kennummer > 0) {
        return dayPlanSelect() + QStringLiteral(" Termine.Kennummer = ") +
               QString::number(Kennummer) + dayPlanOrder(PrintAsText);
    }
    const QString resources = resourceCondition(ResId, ColumnResId);
    return dayRowsQuery(dayPlanSelect(), Day,
                        resources.isEmpty() ? QString() : QStringLiteral(" AND ") + resources,
                        ShowBasicOnly, dayPlanOrder(PrintAsText));
}

QString DayListsQuery(vb::OleDate Day, qint16 ResId, bool ShowBasicOnly) {
    if (resourceCondition(ResId, -1).isEmpty())
        return QString();
    return dayRowsQuery(
        QStringLiteral("SELECT Termine.Kennummer AS Kennummer, Resources FROM Termine WHERE"), Day,
        QString(), ShowBasicOnly, QStringLiteral(";"));
}

namespace {

// What a fill of the day plan reads before it changes the grid: the day's note, the
// appointments of the plan and those of the day outside it whose lists can't be read.
struct DayReads {
    calendar::DayNote note;
    bool noteRead = false;
    db::Recordset rs;
    db::Recordset others;
};

// Reads the day note, the plan's query `sql` and, with `listsSql`, the day's appointments
// outside the plan whose resource lists can't be read, and the persons of all of them into
// the person cache, in one read transaction (on a network share each read is a round trip
// for the lock and the file's state). False when the plan could not be read: each failure
// has been told (a lost connection once per refresh). A note that can't be read because the
// file is out of reach ends the reads: on a share that dropped, each further read would wait
// out its own retries. Another failure of the note's read (another workstation's write that
// held the file too long, a damaged file) has been told and lets the plan's reads go on: the
// plan read is shown, without a note (`noteRead` false).
bool readDay(calendar::FrmTerminliste& w, const QString& sql, const QString& listsSql,
             DayReads& reads) {
    db::SharedRead shared(core::gDB);
    bool noteUnreachable = false;
    reads.noteRead = w.ReadTagesnotiz(core::gCurrentDate, reads.note, &noteUnreachable);
    if (noteUnreachable || !core::gDB_Open_Temp())
        return false;
    try {
        reads.rs = core::gDB.openRecordset(sql, db::RecordsetType::ForwardOnly);
        db::Recordset& rs = reads.rs;
        // The person fields come from the names kept in memory while no person has changed.
        std::vector<qint32> personIds;
        QSet<qint32> planIds;
        for (; !rs.eof(); rs.moveNext()) {
            personIds.push_back(
                static_cast<qint32>(numberOr(rs.value(QStringLiteral("Patient_Id")), 0)));
            planIds.insert(static_cast<qint32>(numberOr(rs.value(QStringLiteral("Kennummer")), 0)));
        }
        if (!personIds.empty())
            rs.moveFirst();
        if (!listsSql.isEmpty()) {
            QStringList unreadable;
            db::Recordset lists = core::gDB.openRecordset(listsSql, db::RecordsetType::ForwardOnly);
            for (; !lists.eof(); lists.moveNext()) {
                const qint32 id =
                    static_cast<qint32>(numberOr(lists.value(QStringLiteral("Kennummer")), 0));
                if (!planIds.contains(id) &&
                    !refdata::UnreadableListError(
                         refdata::columnText(lists.value(QStringLiteral("Resources"))))
                         .isEmpty())
                    unreadable << QString::number(id);
            }
            if (!unreadable.isEmpty()) {
                db::Recordset& others = reads.others;
                others = core::gDB.openRecordset(
                    dayPlanSelect() + QStringLiteral(" Termine.Kennummer IN (") +
                        unreadable.join(QLatin1Char(',')) + QStringLiteral(");"),
                    db::RecordsetType::ForwardOnly);
                if (!others.eof()) {
                    for (; !others.eof(); others.moveNext())
                        personIds.push_back(static_cast<qint32>(
                            numberOr(others.value(QStringLiteral("Patient_Id")), 0)));
                    others.moveFirst();
                }
            }
        }
        gPersonCellCache.load(core::gDB, personIds);
        shared.end();
        return true;
    } catch (const db::DbError& error) {
        shared.end();
        if (core::ShowInRefresh(std::current_exception())) {
            // Repairing the file would not bring a lost network back.
            ui::MsgBox(error.isUnreachable()
                           ? error.text()
                           : error.text() + QStringLiteral("\r\n\r\n") + core::LoadText(529),
                       ui::vbCritical);
        }
        return false;
    }
}

}  // namespace

void Fill_DayTable(calendar::FrmTerminliste& w, qint32 Kennummer, qint16 ResId) {
    ui::GridModel& grid = w.grid();
    const QString dateText = w.FormDateText();
    if (!vb::IsDate(vb::Variant(dateText)) || calendar::gTableMode != 0 || grid.cols() < 2)
        return;
    if (ResId > refdata::gResources.size() - 1)
        ResId = -1;

    const qint32 columnResId =
        Kennummer < 0 && -Kennummer < grid.cols() ? grid.colData(-Kennummer) : -1;
    const QString sql = DayPlanQuery(core::gCurrentDate, Kennummer, ResId, columnResId,
                                     w.ShowBasicOnly, w.PrintAsText);
    const QString listsSql =
        Kennummer == 0 ? DayListsQuery(core::gCurrentDate, ResId, w.ShowBasicOnly) : QString();
    // What a full rebuild shows: the day in the page's columns. A refill of one appointment
    // or one column that can't read leaves the rest of the plan as it is.
    const QString view = DayPlanQuery(core::gCurrentDate, 0, -1, -1, w.ShowBasicOnly, false);
    const bool keepsPicture = Kennummer != 0 || w.ShowsReadView(view);

    int line = 1;           // the next print line
    bool printing = false;  // the print lines of this fill were begun
    // The print lines end at the last line written, also when the fill ends early.
    ui::ScopeExit cutPrintLines([&w, &line, &printing] {
        if (printing)
            w.PrintLines.cut(line - 1);
    });
    core::gIgnoreEvents = true;
    ui::ScopeExit eventsAgain([] { core::gIgnoreEvents = false; });  // also when ending early
    FillEnd fillEnd{grid};
    // A lost connection fails the day note and the appointments alike: it is told once.
    core::RefreshScope refresh;

    // The title, the warnings and the data area as the fill begins them: before the reads
    // where the grid shows another view, after them where it shows what it shows.
    const auto startFill = [&] {
        w.PrintLines.recreate(kDayPrintCapacity);
        printing = true;
        const QString tabCaption = w.TabStrip1 != nullptr && w.TabStrip1->currentIndex() >= 0
                                       ? w.TabStrip1->tabText(w.TabStrip1->currentIndex())
                                       : QString();
        w.PrintTitle = tabCaption + QStringLiteral(" : ") + w.FormDateWeekday() +
                       QStringLiteral(", ") + dateText + QLatin1Char(' ') + w.TitleSuffix;
        w.PrintTitle = w.AddViewOptionsCaption(w.PrintTitle);
        w.SetFormCaption(w.PrintTitle);
        w.PrintLines.set(0, w.PrintTitle + QStringLiteral("\r\n"));
        const bool pageExists = w.CurrentPageId >= 0 && w.CurrentPageId < refdata::gPages.size();
        w.PageStatusFilter =
            pageExists ? refdata::gPages[w.CurrentPageId].pg_apptype_filter : QString();
        resetPlacementState();
        if (w.imgAttention != nullptr) {
            w.imgAttention->setVisible(false);
            w.imgAttention->setProperty("Tag", QString());
        }
        if (w.listInkonsistenteTermine != nullptr) {
            w.listInkonsistenteTermine->setVisible(false);
            w.listInkonsistenteTermine->clear();
        }
        w.CellDate = core::gCurrentDate;
        w.SelectListResource(ResId);

        grid.setRedraw(false);
        SetTableMergeMode(w, false);
        setGridColours(w, grid);
        w.LayoutFixedRows = static_cast<quint8>(grid.fixedRows());
        clearForMode(w, grid, Kennummer);
        highlightSearchedColumns(w, grid);
    };

    const int rememberedCol = grid.col();
    if (!keepsPicture)
        startFill();
    DayReads reads;
    ui::WaitCursor wait;
    if (!readDay(w, sql, listsSql, reads)) {
        w.ViewNotRead(keepsPicture);
        return;
    }
    if (keepsPicture)
        startFill();
    if (reads.noteRead)
        w.ShowTagesnotiz(core::gCurrentDate, reads.note);
    db::Recordset& rs = reads.rs;
    db::Recordset& others = reads.others;

    const CellTarget target = cellTarget(w);
    const vb::OleDate dayStart = core::gCurrentDate + refdata::gDayStart;
    const int lastGridRow = grid.rows() - 1;
    for (; !rs.eof(); rs.moveNext()) {
        const qint32 id = static_cast<qint32>(numberOr(rs.value(QStringLiteral("Kennummer")), 0));
        w.TableCells.keepStamp(id, ReadEditStamp(rs));
        const vb::OleDate begin = numberOr(rs.value(QStringLiteral("Datum_Beginn")), 0);
        const vb::OleDate end = numberOr(rs.value(QStringLiteral("Datum_Ende")), 0);
        CoveredRows rows =
            slotRowsOf(dayStart, refdata::gSlotMinutes, w.LayoutFixedRows, begin, end);

        const RowTexts row = readRowTexts(rs, id, begin, end);
        const int type = row.type;
        const refdata::StatusRec& status = refdata::gStatuses[type];
        const QString& text = row.text;
        const qint32 personId = row.personId;
        const qint16 lastEntry = row.lastEntry;
        const qint16 methodId = row.methodId;
        w.PrintLines.set(line++, row.printLine);
        const QString followText = followUpText(row.methodText, row.personText, text);

        qint32 appointmentColor = kWhite;
        if (!w.ShowCollisions) {
            appointmentColor = core::gNormalTerminColor;
            if (refdata::IsValidColorID(row.methodColorId))
                appointmentColor = colorOf(row.methodColorId);
            if (refdata::IsValidColorID(status.Color))
                appointmentColor = colorOf(status.Color);
            const int ownColor = static_cast<int>(numberOr(rs.value(QStringLiteral("Farb_Id")), 0));
            if (refdata::IsValidColorID(ownColor))
                appointmentColor = colorOf(ownColor);
        }

        if (rows.first < w.LayoutFixedRows)
            rows.first = w.LayoutFixedRows;
        if (rows.last < rows.first)
            rows.last = rows.first;
        if (rows.last > lastGridRow)
            rows.last = lastGridRow;

        // A refreshed appointment that does not reach into the shown day's time window
        // (it moved to another day) keeps its print line and places nothing.
        const bool touchesDay = begin <= core::gCurrentDate + refdata::gDayEnd &&
                                end > core::gCurrentDate + refdata::gDayStart;
        if (!touchesDay)
            rows.last = rows.first - 1;

        const qint32 presence =
            static_cast<qint32>(numberOr(rs.value(QStringLiteral("Anwesend")), 0));
        const bool occupied = personId >= 1 || isNoPersonsType(type);
        bool hasValidResource = false;
        qint16 rememberedColorId = row.resColorId;
        for (int i = 0; i <= lastEntry; ++i) {
            const refdata::ResListEntry& entry = refdata::gResList[static_cast<size_t>(i)];
            const int resId = entry[refdata::kResId];
            if (entry[refdata::kResKind] >= 4 || entry[refdata::kResKind] < 0 ||
                entry[refdata::kResMark] >= refdata::kInvalidEntry || resId < 0 ||
                resId >= refdata::gResources.size())
                continue;
            hasValidResource = true;
            const refdata::ResourceRec& resource = refdata::gResources[resId];
            qint32 cellColor = appointmentColor;
            if (!w.ShowCollisions && appointmentColor == core::gNormalTerminColor) {
                if (refdata::IsValidColorID(resource.ColorId))
                    rememberedColorId = static_cast<qint16>(resource.ColorId);
                if (refdata::IsValidColorID(rememberedColorId))
                    cellColor = colorOf(rememberedColorId);
            }
            const int col = resource.GridCol;
            if (col <= 0)
                continue;
            for (int row = rows.first; row <= rows.last; ++row) {
                const QString& cellText =
                    row == rows.first || core::gTableMergeRows ? text : followText;
                qint32 placedColor = cellColor;
                quint8 textStyle = 0;
                qint16 bold = -1;
                PutTerminInCell(target, row, col, id, personId, presence, cellText, Kennummer,
                                cellColor, placedColor, textStyle, bold);
                if (w.ShowAvailable)
                    placedColor = occupied ? w.ColorGrey : -1;
                if (w.ShowSearchedResources) {
                    placedColor = -1;
                    if (occupied) {
                        placedColor = w.ColorGrey;
                    } else {
                        if (methodId > 0 && methodId < refdata::gMethods.size() &&
                            refdata::gMethods[methodId].Marked != 0)
                            placedColor = w.ColorHighlight;
                        if (gMarkedResourceCount == 0) {
                            if (type == gCurrentTerminType && gCurrentTerminType > 1)
                                placedColor = w.ColorHighlight;
                        } else if (resource.Marked != 0) {
                            placedColor =
                                type != gCurrentTerminType ? w.ColorGrey : w.ColorHighlight;
                        }
                    }
                }
                SetCellColors(grid, row, col, placedColor, -1, 0);
            }
        }
        // A list that could not be read whole misses resources too: the appointment is
        // listed, so that it can be opened and mended.
        if (!hasValidResource || row.unreadable)
            listAsInconsistent(w, text, id);
    }
    rs.close();
    // The day's appointments outside the plan's resources whose lists could not be read:
    // no plan may show them in a column, so every plan of their day lists them.
    for (; others.isOpen() && !others.eof(); others.moveNext()) {
        const qint32 id =
            static_cast<qint32>(numberOr(others.value(QStringLiteral("Kennummer")), 0));
        const vb::OleDate begin = numberOr(others.value(QStringLiteral("Datum_Beginn")), 0);
        const vb::OleDate end = numberOr(others.value(QStringLiteral("Datum_Ende")), 0);
        listAsInconsistent(w, readRowTexts(others, id, begin, end).text, id);
    }
    others.close();

    // The current time is marked on today's plan only; another day's fill clears the mark.
    if (core::gCurrentDate == vb::Date()) {
        const qint64 minutes = vb::DateDiff(QStringLiteral("n"), refdata::gDayStart, vb::Time());
        const int slot = refdata::gSlotMinutes > 0 ? refdata::gSlotMinutes : 15;
        MarkTimeCellRow(grid, w.LayoutFixedRows + static_cast<int>(minutes / slot));
    } else {
        MarkTimeCellRow(grid, -1);
    }
    if (!w.TopRowTime.isEmpty() && vb::IsDate(vb::Variant(w.TopRowTime))) {
        const vb::OleDate top = vb::TimeValue(vb::Variant(w.TopRowTime));
        const int slot = refdata::gSlotMinutes > 0 ? refdata::gSlotMinutes : 15;
        const int row =
            w.LayoutFixedRows +
            static_cast<int>(std::nearbyint(
                static_cast<double>(vb::DateDiff(QStringLiteral("n"), refdata::gDayStart, top)) /
                slot));
        if (row >= grid.fixedRows() && row <= grid.rows() - 1)
            grid.setTopRow(row);
    }

    if (rememberedCol < grid.cols())
        grid.setCol(rememberedCol);
    SetTableMergeMode(w, core::gTableMergeRows);
    w.AutosizeTableRows(-1, -1);
    grid.setRedraw(true);
    core::RunPendingEvents();
    w.MarkDayTableFullHoursEntireRows();
    core::gIgnoreEvents = false;
    ShowInconsistentResWarning(w);

    if (IllegalOverlapFound && w.imgAttention != nullptr) {
        QString condition = OverlapIdList.trimmed();
        if (condition.startsWith(QStringLiteral("OR ")))
            condition = condition.mid(3);
        w.imgAttention->setProperty("Tag", condition);
        w.imgAttention->setToolTip(core::LoadText(506));
        w.imgAttention->setVisible(true);
    }
    w.ShowSearchedResources = false;
    if (Kennummer == 0)
        w.ViewRead(view);
    else
        w.ViewPartRead();
}

}  // namespace timeslot
