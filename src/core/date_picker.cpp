/*
 * Implements the single calendar picker window: a grid of six Monday-first weeks, with month and
 * year lists and step buttons above it. ShowDate records the window that asked and fills the grid
 * through FillDateTable. FillDateTable also stores the date of each of the 42 day cells in
 * cellDates_, and Value reads the selected cell from there. A double click, Enter, Escape, closing
 * or losing activation hides the picker through HandBack, which marks the value pending. The
 * requester then collects the date once through TakeCalendarDate.
 */
#include "core/date_picker.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <exception>

#include "core/program_state.h"
#include "core/texts.h"
#include "core/window_utils.h"
#include "platform/ui/error_boundary.h"
#include "platform/ui/form_registry.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/prompts.h"
#include "platform/ui/scope_guard.h"
#include "platform/ui/single_window.h"
#include "platform/vb/clock.h"
#include "platform/vb/date_arithmetic.h"
#include "platform/vb/regional.h"

namespace core {

namespace {

constexpr int kCols = 7;
constexpr int kRows = 7;  // the header and six weeks
// The six week rows below the header, seven days each; cellDates_ is indexed by these cells.
constexpr int kDayCells = 42;
// With current year Y, the year list runs from Y-3 to Y+17.
constexpr int kYearsBefore = 3;
constexpr int kYears = 21;
constexpr int kCellWidthPx = 34;
// Distance below the top of the main window; it is converted to pixels with that window's
// TwipsPerPixelY.
constexpr int kBelowMainWindowTwips = 1000;

// Cell colours as &HBBGGRR values.
constexpr qint32 kSilver = 0xC0C0C0;
constexpr qint32 kWhiteColor = 0xFFFFFF;
constexpr qint32 kLightBlue = 0xFFC090;  // red 144, green 192, blue 255
constexpr qint32 kGreen = 0x00FF00;
constexpr qint32 kOrange = 0x0080FF;  // red 255, green 128
constexpr qint32 kRed = 0x0000FF;

// Empty until setWeekdayShortNameSource fills it; while it is empty, shortWeekdayName falls back
// to vb::regionalDayName.
std::function<QString(int)>& weekdayNames() {
    static std::function<QString(int)> names;
    return names;
}

QString shortWeekdayName(int sundayBased) {
    return weekdayNames() ? weekdayNames()(sundayBased) : vb::regionalDayName(sundayBased, true);
}

}  // namespace

FrmCalendar::FrmCalendar(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmCalendar"));
    listMonth = new QComboBox(this);
    listMonth->setObjectName(QStringLiteral("listMonth"));
    listYear = new QComboBox(this);
    listYear->setObjectName(QStringLiteral("listYear"));
    // Index 0 of each pair steps back and index 1 steps forward, as the captions and the click
    // handlers show.
    for (int i = 0; i < 2; ++i) {
        btnMonthStep[i] = new QPushButton(this);
        btnMonthStep[i]->setObjectName(QStringLiteral("btnMonthStep%1").arg(i));
        btnYearStep[i] = new QPushButton(this);
        btnYearStep[i]->setObjectName(QStringLiteral("btnYearStep%1").arg(i));
        btnMonthStep[i]->setAutoDefault(false);
        btnYearStep[i]->setAutoDefault(false);
        btnMonthStep[i]->setMaximumWidth(kCellWidthPx + 4);
        btnYearStep[i]->setMaximumWidth(kCellWidthPx + 4);
    }
    MSFlexGrid1 = new ui::GridView(this);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));

    auto* top = new QHBoxLayout;
    top->setSpacing(2);
    top->addWidget(btnYearStep[0]);
    top->addWidget(btnMonthStep[0]);
    top->addWidget(listMonth, 1);
    top->addWidget(listYear);
    top->addWidget(btnMonthStep[1]);
    top->addWidget(btnYearStep[1]);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addLayout(top);
    layout->addWidget(MSFlexGrid1, 1);

    // Set-up: title, tool tip, captions, lists and the grid's header.
    if (gMainWindowLoaded) {
        // Only when the main window is loaded and found; otherwise the picker keeps its default
        // position.
        if (const QWidget* main = ui::findForm(QStringLiteral("frmTerminliste"))) {
            const QRect frame = main->frameGeometry();
            move(frame.left(), frame.top() + static_cast<int>(std::lround(kBelowMainWindowTwips /
                                                                          TwipsPerPixelY(main))));
        }
    }
    setWindowTitle(LoadText(264));
    MSFlexGrid1->setToolTip(LoadText(277));
    const QString month = LoadText(430).left(1).toUpper();
    const QString year = LoadText(434).left(1).toUpper();
    btnMonthStep[0]->setText(QStringLiteral("- ") + month);
    btnMonthStep[1]->setText(QStringLiteral("+ ") + month);
    btnYearStep[0]->setText(QStringLiteral("- ") + year);
    btnYearStep[1]->setText(QStringLiteral("+ ") + year);

    // Keeps gIgnoreEvents raised until the constructor returns, so filling the lists refills no
    // grid.
    ui::ValueGuard ignore(gIgnoreEvents, true);
    for (int m = 1; m <= 12; ++m)
        listMonth->addItem(vb::regionalMonthName(m, false));
    const int thisYear = vb::currentDateTime().date().year();
    for (int y = thisYear - kYearsBefore; y < thisYear - kYearsBefore + kYears; ++y)
        listYear->addItem(QString::number(y));

    ui::GridModel& grid = MSFlexGrid1->model();
    grid.setRows(kRows);
    grid.setCols(kCols);
    grid.setFixedRows(1);
    grid.setFixedCols(0);
    grid.setScrollBars(ui::flexScrollBarNone);
    grid.setAllowUserResizing(ui::flexResizeNone);
    for (int c = 0; c < kCols; ++c) {
        // Monday first: Sunday-based weekdays 2..7, then 1.
        grid.setTextMatrix(0, c, shortWeekdayName(c == 6 ? 1 : c + 2));
        grid.setColAlignment(c, ui::flexAlignCenterCenter);
    }
    // The days fill the window's inner width: as wide as the row of lists and buttons above
    // them (month names differ in length between languages), and at least a cell each.
    const int frame = 2 * MSFlexGrid1->frameWidth();
    // Rounds up, so a row hint of 280 px with a 2 px frame gives (278 + 6) / 7 = 40 px cells and a
    // grid 282 px wide.
    const int cellPx =
        std::max(kCellWidthPx, (top->sizeHint().width() - frame + kCols - 1) / kCols);
    MSFlexGrid1->setFixedWidth(kCols * cellPx + frame);
    // The grid takes column widths in twips, so the pixel width is converted with the grid's own
    // factor.
    const int colTwips = static_cast<int>(std::lround(cellPx * grid.twipsPerPixelX()));
    for (int c = 0; c < kCols; ++c)
        grid.setColWidth(c, colTwips);
    // Fixed height of the frame plus all seven rows, so the grid never needs scroll bars, which
    // are turned off above.
    int height = 2 * MSFlexGrid1->frameWidth();
    for (int r = 0; r < kRows; ++r)
        height += grid.rowHeightPx(r);
    MSFlexGrid1->setFixedHeight(height);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(listMonth, &QComboBox::currentIndexChanged, this,
            [this] { ui::guarded([this] { listMonth_Click(); }); });
    connect(listYear, &QComboBox::currentIndexChanged, this,
            [this] { ui::guarded([this] { listYear_Click(); }); });
    for (int i = 0; i < 2; ++i) {
        connect(btnMonthStep[i], &QPushButton::clicked, this,
                [this, i] { ui::guarded([this, i] { btnMonthStep_Click(i); }); });
        connect(btnYearStep[i], &QPushButton::clicked, this,
                [this, i] { ui::guarded([this, i] { btnYearStep_Click(i); }); });
    }
    connect(MSFlexGrid1, &ui::GridView::dblClick, this,
            [this] { ui::guarded([this] { MSFlexGrid1_DblClick(); }); });
    // Keys reach the window before its controls.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

void FrmCalendar::ShowDate(vb::OleDate myDate, QWidget* requester) {
    if (!requester) {
        // Called from the picker itself (or with no window active): the day still goes to
        // the window that asked before.
        QWidget* active = QApplication::activeWindow();
        // Falls back to the window stored by the last request when the picker itself is active.
        requester = active && active != this ? active : requester_.data();
    }
    requester_ = requester ? requester->window() : nullptr;
    // Clears any value still waiting from an earlier hand-back, so it can't be taken by the new
    // request.
    pending_ = false;
    ShowFormRestored(this);
    // A zero date falls back to gCurrentDate, and then to today's date.
    vb::OleDate date = myDate != 0 ? myDate : gCurrentDate;
    if (date == 0)
        date = vb::Date();
    // floor drops the time of day before the grid is filled.
    FillDateTable(std::floor(date));
}

vb::OleDate FrmCalendar::Value() const {
    const ui::GridModel& grid = MSFlexGrid1->model();
    if (grid.row() < 1)
        return 0;
    // Row 2, column 3 gives cell (2 - 1) * 7 + 3 = 10.
    return cellDates_[static_cast<size_t>((grid.row() - 1) * kCols + grid.col())];
}

// With a date, this shows that date's month and selects its day, then the caller's date sets the
// lists. With 0, it reads the month and year from the lists and keeps the day number of the
// selected cell.
void FrmCalendar::FillDateTable(vb::OleDate myDate) {
    ui::GridModel& grid = MSFlexGrid1->model();
    ui::ValueGuard ignore(gIgnoreEvents, true);
    try {
        int selectedDay = 0;
        QDate monthFirst;
        QDate start;
        if (myDate != 0) {
            const QDate date = vb::oleToDate(myDate);
            monthFirst = QDate(date.year(), date.month(), 1);
            selectedDay = date.day();
            // The Monday on or before the last day of the previous month.
            start = vb::oleToDate(GetWeekStart(vb::toOleDate(monthFirst.addDays(-1))));
        } else {
            monthFirst = QDate(listYear->currentText().toInt(), listMonth->currentIndex() + 1, 1);
            if (grid.row() >= 1)
                selectedDay = grid.textMatrix(grid.row(), grid.col()).trimmed().toInt();
            start = vb::oleToDate(GetWeekStart(vb::toOleDate(monthFirst)));
        }
        if (!monthFirst.isValid() || !start.isValid())
            throw std::runtime_error("Invalid procedure call or argument");
        shownMonth_ = vb::toOleDate(monthFirst);

        const QDate today = vb::currentDateTime().date();
        grid.setRedraw(false);
        // Turns redraw back on, even when the fill throws.
        ui::ScopeExit redraw([&grid] { grid.setRedraw(true); });
        // Selects every day cell and paints all of them with colour 0 at once. The single fill
        // style afterwards limits each later colour to the current cell.
        grid.setRow(1);
        grid.setCol(0);
        grid.setRowSel(kRows - 1);
        grid.setColSel(kCols - 1);
        grid.setFillStyle(ui::flexFillRepeat);
        grid.setCellBackColor(0);
        grid.setCellForeColor(0);
        grid.setFillStyle(ui::flexFillSingle);
        cellDates_.fill(0);

        int currentRow = 0;
        int currentCol = 0;
        for (int i = 0; i < kDayCells; ++i) {
            const int row = i / kCols + 1;
            const int col = i % kCols;
            const QDate day = start.addDays(i);
            grid.setRow(row);
            grid.setCol(col);
            // Later settings overwrite earlier ones. Today's green replaces silver or light blue,
            // and the weekend fore colours replace the white of days outside the month.
            if (day.month() != monthFirst.month()) {
                grid.setCellBackColor(kSilver);
                grid.setCellForeColor(kWhiteColor);
            } else if (day.day() == selectedDay) {
                grid.setCellBackColor(kLightBlue);
                currentRow = row;
                currentCol = col;
            }
            if (day == today)
                grid.setCellBackColor(kGreen);
            if (day.dayOfWeek() == Qt::Saturday)
                grid.setCellForeColor(kOrange);
            else if (day.dayOfWeek() == Qt::Sunday)
                grid.setCellForeColor(kRed);
            grid.setTextMatrix(row, col, QString::number(day.day()));
            cellDates_[static_cast<size_t>(i)] = vb::toOleDate(day);
        }
        // When no day of the month matched, for example day 31 kept while switching to a 30-day
        // month, row 0 is selected and Value returns 0.
        grid.setRow(currentRow);
        grid.setCol(currentCol);

        // The lists change only under gIgnoreEvents, so their handlers don't refill the grid. A
        // year outside the list leaves the year list as it was.
        if (myDate != 0) {
            listMonth->setCurrentIndex(monthFirst.month() - 1);
            const int year = listYear->findText(QString::number(monthFirst.year()));
            if (year >= 0)
                listYear->setCurrentIndex(year);
        }
    } catch (const std::exception&) {
        const ui::ErrorDetails error = ui::errorDetails(std::current_exception());
        ui::MsgBox(error.text, ui::vbOKOnly, QStringLiteral("Error in FillDateTable "));
    }
}

bool FrmCalendar::TakeValueFor(const QWidget* window, vb::OleDate& date) {
    // Compares top-level windows, since requester_ holds the window() of the widget that asked.
    if (!pending_ || !window || requester_.isNull() || requester_.data() != window->window())
        return false;
    // The pending value is used up even when the selected cell holds no date.
    pending_ = false;
    date = Value();
    return date != 0;
}

void FrmCalendar::listMonth_Click() {
    if (!gIgnoreEvents)
        FillDateTable(0);
}

void FrmCalendar::listYear_Click() {
    if (!gIgnoreEvents)
        FillDateTable(0);
}

void FrmCalendar::stepMonths(int months) {
    // Without a selected day the step starts from the first of the month shown.
    const vb::OleDate from = Value() != 0 ? Value() : shownMonth_;
    if (from != 0)
        FillDateTable(vb::DateAdd(QStringLiteral("m"), months, from));
}

void FrmCalendar::btnMonthStep_Click(int Index) {
    stepMonths(Index == 1 ? 1 : -1);
}

void FrmCalendar::btnYearStep_Click(int Index) {
    // A year step moves 12 months from the same starting date.
    stepMonths(Index == 1 ? 12 : -12);
}

void FrmCalendar::MSFlexGrid1_DblClick() {
    HandBack(true);
}

void FrmCalendar::Form_Deactivate() {
    // Losing activation hands the value back without dayChosen, so the requester has to take it
    // itself.
    if (isVisible())
        HandBack(false);
}

void FrmCalendar::HandBack(bool chosen) {
    ui::gLastFormName = QStringLiteral("FRMCALENDAR");
    // Pending only while the requesting window still exists.
    pending_ = !requester_.isNull();
    hide();
    // A day chosen in the picker goes to the requester at once: without a window manager
    // hiding the picker activates no other window.
    if (chosen && pending_) {
        requester_->activateWindow();
        emit dayChosen(requester_.data());
    }
}

void FrmCalendar::closeEvent(QCloseEvent* event) {
    // Except when all windows are unloading, closing only hides the picker, so the single instance
    // stays alive.
    if (ui::gUnloadingAll) {
        event->accept();
        return;
    }
    event->ignore();
    if (isVisible())
        HandBack(true);
}

void FrmCalendar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        ui::guarded([this] { Form_Deactivate(); });
}

bool FrmCalendar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter, Return and Escape all close the window, so each of them hands back the selected
        // day as chosen.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            close();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

FrmCalendar& frmCalendar() {
    return ui::SingleWindow<FrmCalendar>::get(ui::WindowStart::Registered);
}

bool frmCalendarLoaded() {
    return ui::SingleWindow<FrmCalendar>::loaded();
}

bool TakeCalendarDate(const QWidget* window, vb::OleDate& date) {
    // current() is null until the picker has been created, and then no date can be taken.
    FrmCalendar* picker = ui::SingleWindow<FrmCalendar>::current();
    return picker != nullptr && picker->TakeValueFor(window, date);
}

// Only pickers built after this call use the new names for the header row.
void setWeekdayShortNameSource(std::function<QString(int sundayBasedWeekday)> names) {
    weekdayNames() = std::move(names);
}

}  // namespace core
