/*
 * Shared pieces of the overview tables. OverviewScope stops event handling and redraw for a block;
 * ReadFirstFill orders the begin, read and finish steps of a fill around the database read and the
 * shown day note. StackedCells gathers several appointment lines per cell and writes each cell
 * once with the last appointment's marks. Alongside are cached date and time texts, labels and
 * headings, and the SQL clauses of duration and type filters.
 */
#include "views/overview/overview_rows.h"

#include <QComboBox>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QStringList>
#include <QToolButton>
#include <initializer_list>

#include "calendar/frm_terminliste.h"
#include "core/date_formats.h"
#include "core/db_connection.h"
#include "core/program_state.h"
#include "core/texts.h"
#include "platform/ui/grid_model.h"
#include "platform/ui/prompts.h"
#include "platform/vb/format.h"
#include "refdata/reference_model.h"
#include "refdata/resource_list.h"
#include "views/timeslot/cell_styles.h"
#include "views/timeslot/cell_texts.h"
#include "views/timeslot/week_days.h"
#include "views/timeslot/week_fill_steps.h"

namespace overview {

// Events stay ignored and the grid undrawn until the scope ends.
OverviewScope::OverviewScope(calendar::FrmTerminliste& w) : w_(w) {
    core::gIgnoreEvents = true;
    w_.grid().setRedraw(false);
}

OverviewScope::~OverviewScope() {
    // The hourglass goes first, then redraw and event handling return.
    hourglass_.reset();
    w_.grid().setRedraw(true);
    core::gIgnoreEvents = false;
}

// The day is taken at construction; a day of 0 or less means no note is shown.
ShownDayNote::ShownDayNote(calendar::FrmTerminliste& w) : w_(w), day_(w.ShownDayNoteDay()) {}

bool ShownDayNote::read() {
    // True without a day, so a view without a note never fails here.
    return day_ <= 0 || w_.ReadTagesnotiz(day_, note_);
}

void ShownDayNote::show() {
    if (day_ > 0) {
        w_.ShowTagesnotiz(day_, note_);
    }
}

ReadFirstFill::ReadFirstFill(calendar::FrmTerminliste& w, OverviewScope& scope, FillReading steps)
    : w_(w), scope_(scope), steps_(std::move(steps)) {}

// Finish runs only if begin did, and the view counts as read only after a successful read.
ReadFirstFill::~ReadFirstFill() {
    if (begun_ && steps_.finish) {
        steps_.finish();
    }
    if (read_) {
        w_.ViewRead(steps_.view);
    }
}

void ReadFirstFill::begin() {
    begun_ = true;
    steps_.begin();
}

// When the view already shows this query, begin waits for a successful read, so a failed read
// leaves the old table in place. Otherwise the table is cleared before reading. Each failure path
// marks the view not read with the same keepsPicture flag.
bool ReadFirstFill::readThenBegin() {
    const bool keepsPicture = w_.ShowsReadView(steps_.view);
    if (!keepsPicture) {
        begin();
    }
    scope_.showHourglass();
    if (!core::gDB_Open_Temp()) {
        w_.ViewNotRead(keepsPicture);
        return false;
    }
    ShownDayNote note(w_);
    try {
        steps_.read();
    } catch (const std::exception& error) {
        steps_.failed(error, begun_);
        w_.ViewNotRead(keepsPicture);
        return false;
    }
    // The day note is read after the main read and can still fail the fill.
    if (!note.read()) {
        w_.ViewNotRead(keepsPicture);
        return false;
    }
    if (keepsPicture) {
        begin();
    }
    note.show();
    read_ = true;
    return true;
}

// Shows the error text; the begun flag plays no part.
void ShowFillReadError(const std::exception& error, bool /*begun*/) {
    timeslot::ShowFillScheduleError(QString::fromUtf8(error.what()));
}

void ShowListViewControls(calendar::FrmTerminliste& w, bool withDate) {
    // Date controls follow withDate; the other controls get the same state in every list view.
    for (QWidget* dateControl : std::initializer_list<QWidget*>{
             w.lblDayDateBig, w.frameDate, w.lblTagesnotiz, w.lbTagesnotizCaption}) {
        dateControl->setVisible(withDate);
    }
    w.ShowCalendarWeek(withDate);
    w.listInkonsistenteTermine->hide();
    w.imgAttention->hide();
    w.btnPrint->show();
    w.btnShowAvailable->hide();
    w.ShowPatCommands(false);
    w.menuView->menuAction()->setVisible(false);
    w.menuMoveTo->menuAction()->setVisible(false);
    w.menuTagesansicht->setVisible(true);
    w.menuCreateTermin->setVisible(false);
}

void ClearResourceChoice(calendar::FrmTerminliste& w) {
    {
        // The list is cleared with gIgnoreEvents raised inside this block; SelectedResource is
        // then set to -1 directly.
        ui::ValueGuard<bool> quiet(core::gIgnoreEvents, true);
        w.listResources->setCurrentIndex(-1);
    }
    w.SelectedResource = -1;
}

void TakeSlotsOfFirstPage(calendar::FrmTerminliste& w) {
    // Slot length comes from page 0, with 15 minutes when it is below 1. Then SlotLength is 15 /
    // 1440 = 0.0104 of a day and gSlotsPerDay is 96.
    refdata::gSlotMinutes = refdata::gPages.value(0).TableTimeDiff;
    if (refdata::gSlotMinutes < 1) {
        refdata::gSlotMinutes = 15;
    }
    w.SlotLength = refdata::gSlotMinutes / (24.0 * 60.0);
    refdata::gSlotsPerDay = static_cast<float>(1.0 / w.SlotLength);
}

QList<int> PageResourceIds(const QString& resources) {
    QList<int> ids;
    const qint16 last = refdata::GetResFromString(vb::Variant(resources));
    // Entries up to last inclusive count if marked valid, of kind 3 or below, and naming an
    // existing resource.
    for (int i = 0; i <= last; ++i) {
        const refdata::ResListEntry& e = refdata::gResList[static_cast<size_t>(i)];
        if (e[refdata::kResMark] != refdata::kInvalidEntry && e[refdata::kResKind] <= 3 &&
            IsResourceIndex(e[refdata::kResId])) {
            ids.append(e[refdata::kResId]);
        }
    }
    return ids;
}

QString TypeAndPersonText(const timeslot::WeekAppointment& a, const timeslot::PersonFields& person,
                          qint16 NameOnly) {
    QString text = timeslot::TypeText(a.Type);
    // Without a person, the type text gets a leading '*' unless the type goes without persons.
    if (a.PersonId < 1) {
        if (!timeslot::TypeWithoutPersons(a.Type)) {
            text.prepend(QLatin1Char('*'));
        }
    } else {
        text += timeslot::GetPersCellText(person, NameOnly);
    }
    return text;
}

QString TypeAndPersonText(const timeslot::WeekAppointment& a, const db::Recordset& row,
                          qint16 NameOnly) {
    return TypeAndPersonText(a, timeslot::PersonFieldsOf(row), NameOnly);
}

StackedCells::StackedCells(calendar::FrmTerminliste& w, bool mapPresence)
    : w_(w), mapPresence_(mapPresence) {}

void StackedCells::append(int row, int col, const QString& line, const timeslot::WeekAppointment& a,
                          qint32 color) {
    newLine(row, col, a, color) += line;
}

void StackedCells::append(int row, int col, const QString& time, const QString& text,
                          const timeslot::WeekAppointment& a, qint32 color) {
    QString& cellText = newLine(row, col, a, color);
    cellText += time;
    cellText += QLatin1Char(' ');
    cellText += text;
}

QString& StackedCells::newLine(int row, int col, const timeslot::WeekAppointment& a, qint32 color) {
    // Row in the high 32 bits, column in the low ones: row 3, column 5 gives 0x0000000300000005;
    // the quint32 cast keeps a negative column from filling the row bits.
    const qint64 key = (static_cast<qint64>(row) << 32) | static_cast<quint32>(col);
    auto found = cells_.find(key);
    if (found == cells_.end()) {
        // A new cell starts from the grid's current text, so lines are added below what it already
        // shows, separated by CRLF.
        found = cells_.insert(key, Cell{row, col, w_.grid().textMatrix(row, col)});
    }
    Cell& cell = *found;
    if (!cell.text.isEmpty()) {
        cell.text += QStringLiteral("\r\n");
    }
    // The last appended appointment sets the cell's marks and colour.
    cell.last = CellMark{a.Kennummer, a.PersonId, a.Anwesend};
    cell.color = color;
    return cell.text;
}

void StackedCells::write() {
    // Each cell is written once, and the map is emptied for the next fill.
    for (const Cell& cell : std::as_const(cells_)) {
        WriteStackedCell(w_, cell.row, cell.col, cell.text, cell.last, cell.color, mapPresence_);
    }
    cells_.clear();
}

void WriteStackedCell(calendar::FrmTerminliste& w, int row, int col, const QString& text,
                      const CellMark& last, qint32 color, bool mapPresence) {
    ui::GridModel& g = w.grid();
    g.setTextMatrix(row, col, text);
    // setCellBackColor takes no cell, so row and column are made current first.
    g.setRow(row);
    g.setCol(col);
    g.setCellBackColor(color);
    w.TableCells.at(row, col, 0) = last.kennummer;
    w.TableCells.at(row, col, 1) = last.person;
    // Presence goes to layer 2 only with mapPresence; the font style uses it either way.
    if (mapPresence) {
        w.TableCells.at(row, col, 2) = last.presence;
    }
    timeslot::SetCellFontStyle(g, row, col, static_cast<qint16>(last.presence), color);
}

QString DayLabel(vb::OleDate day) {
    return timeslot::WeekdayShortText(day) + QStringLiteral(", ") + DateText(day);
}

namespace {

// Texts of dates or times in one format, kept by their day or second: a fill formats the
// same few hundred values thousands of times.
class FormatCache {
  public:
    QString text(qint64 key, vb::OleDate value, const QString& format) {
        // A changed format or more than kMostTexts entries empties the cache. A key is a day
        // number or a second of the day, so all values sharing a key get one text.
        if (format != format_ || texts_.size() > kMostTexts) {
            texts_.clear();
            format_ = format;
        }
        auto found = texts_.constFind(key);
        if (found != texts_.constEnd()) {
            return *found;
        }
        return *texts_.insert(key, vb::Format(vb::Variant::fromDate(value), format));
    }

  private:
    static constexpr int kMostTexts = 20000;
    QString format_;
    QHash<qint64, QString> texts_;
};

}  // namespace

QString DateText(vb::OleDate value) {
    static FormatCache dates;
    return dates.text(DayOf(value), value, core::gDateFormat);
}

QString TimeText(vb::OleDate value) {
    static FormatCache times;
    qint64 days = 0;
    int seconds = 0;
    vb::splitOleDate(value, days, seconds);
    return times.text(seconds, value, core::gTimeFormat);
}

// "09:00 - 10:00", with the end date between them when the end falls on another day.
QString PrintTimes(vb::OleDate begin, vb::OleDate end) {
    QString text = TimeText(begin) + QStringLiteral(" - ");
    if (DayOf(end) != DayOf(begin)) {
        text += DateText(end) + QLatin1Char(' ');
    }
    return text + TimeText(end);
}

qint64 DayOf(vb::OleDate value) {
    qint64 days = 0;
    int seconds = 0;
    vb::splitOleDate(value, days, seconds);
    return days;
}

QString ListDayHeading(vb::OleDate day) {
    // A blank line, the day label and a line of 50 underscores.
    return QStringLiteral("\r\n") + DayLabel(day) + QStringLiteral("  ") +
           QString(50, QLatin1Char('_'));
}

int ChosenTimeSpan(const calendar::FrmTerminliste& w) {
    // The index of the first checked time-span option, or 0 when none is checked.
    for (int i = 0; i < static_cast<int>(w.optTimeSpan.size()); ++i) {
        if (w.optTimeSpan[i] != nullptr && w.optTimeSpan[i]->isChecked()) {
            return i;
        }
    }
    return 0;
}

void ShowNoAppointments(bool future, const QString& title) {
    QString text = core::LoadText(404);
    if (future) {
        text += QStringLiteral("\r\n\r\n") + core::LoadText(405);
    }
    ui::MsgBox(text, ui::vbInformation, title);
}

QString MinDurationClause(int hours) {
    // No clause for 0 or fewer hours. Otherwise hours become days with one decimal and a decimal
    // comma becomes a point: 12 hours gives "0.5", 36 gives "1.5" and 1 hour gives "0.0".
    if (hours <= 0) {
        return QString();
    }
    const float days = static_cast<float>(hours) / 24.0F;
    return QStringLiteral(" AND Datum_Ende - Datum_Beginn > ") +
           vb::Format(vb::Variant(static_cast<double>(days)), QStringLiteral("0.0"))
               .replace(QLatin1Char(','), QLatin1Char('.'));
}

namespace {

// Keeps the tokens that read as whole numbers, written again plainly: " 3, x,05" gives "3" and
// "5".
QStringList typeIds(const QString& filter) {
    QStringList ids;
    for (const QString& token : filter.split(QLatin1Char(','))) {
        bool ok = false;
        const int id = token.trimmed().toInt(&ok);
        if (ok) {
            ids.append(QString::number(id));
        }
    }
    return ids;
}

}  // namespace

QString TypeFilterClause(const QString& filter) {
    const QStringList ids = typeIds(filter);
    // An empty or wholly non-numeric filter adds no condition.
    if (ids.isEmpty()) {
        return QString();
    }
    return QStringLiteral(" AND Status_Id IN (") + ids.join(QLatin1Char(',')) + QLatin1Char(')');
}

int DataColumnWidth(const calendar::FrmTerminliste& w) {
    constexpr int kFirstWidth = 1000;
    // Without a standard width, columns take 1000.
    return w.StdColWidth > 0 ? w.StdColWidth : kFirstWidth;
}

bool IsResourceIndex(int id) {
    return id >= 0 && id < refdata::gResources.size();
}

int LeadingTypeId(const QString& filter) {
    const QStringList ids = typeIds(filter);
    // The first numeric id of the filter, or 0 when there is none.
    return ids.isEmpty() ? 0 : ids.first().toInt();
}

}  // namespace overview
