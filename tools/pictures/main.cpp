// vesk-pictures: takes the pictures of the program's windows that the pages under docs/
// show. It is the program itself (the same start, windows and database) with a user's
// steps added: it starts on the installation in the folder given, as the program does
// from its own folder, goes through the windows with the mouse and the keys, and writes
// what the X server shows of each window, its window manager's frame included, as a small
// PNG file. Started as a launcher starts the program's copy on a PC's disk, for an
// installation in a network folder that does not answer, it takes the box that such a start
// shows first. scripts/make-pictures runs it on the example practice under a virtual X
// server with a window manager; it is a maintainer's tool, not a program for the user.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <functional>

#include "app/program_place.h"
#include "app/program_start.h"
#include "app/subsystem_wiring.h"
#include "calendar/frm_terminliste.h"
#include "core/program_end.h"
#include "core/program_file.h"
#include "editor/frm_terminsuche.h"
#include "output/frm_print_options.h"
#include "persons/frm_adressen.h"
#include "platform/os/program_copy.h"
#include "platform/ui/grid_model.h"
#include "platform/ui/grid_view.h"
#include "settings/frm_vorgaben.h"

namespace {

QString gPictureFolder;
int gFailures = 0;

void complain(const QString& what) {
    std::fprintf(stderr, "vesk-pictures: %s\n", qPrintable(what));
    ++gFailures;
}

// Lets the program work until `done` holds, at most `ms` milliseconds.
bool waitFor(const std::function<bool()>& done, int ms = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QTest::qWait(20);
    }
    return true;
}

// The window is shown and the window manager has put its frame around it.
bool framed(QWidget* window) {
    return window->isVisible() && window->frameGeometry().top() < window->geometry().top();
}

// Writes what the screen shows of the window, with its frame, as an 8-bit palette PNG:
// a window's picture holds few colours, so the palette keeps it small and sharp.
void shoot(QWidget* window, const QString& name) {
    if (!waitFor([window] { return framed(window); })) {
        complain(name + QStringLiteral(": the window manager framed no window"));
        return;
    }
    QTest::qWait(400);  // the last paints of the window and of its frame
    const QRect frame = window->frameGeometry();
    const QImage shot = window->screen()
                            ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                            .toImage()
                            .convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    const QString file = QDir(gPictureFolder).filePath(name + QStringLiteral(".png"));
    if (!shot.save(file, "PNG", 0))  // 0: the PNG writer's strongest compression
        complain(file + QStringLiteral(": could not be written"));
    else
        std::printf("%s\n", qPrintable(file));
}

QWidget* shownMessageBox() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMessageBox*>(window) != nullptr && window->isVisible())
            return window;
    }
    return nullptr;
}

// Clicks the button of the shown message box that reads `text`.
void clickBoxButton(QWidget* box, const QString& text) {
    for (QAbstractButton* button : box->findChildren<QAbstractButton*>()) {
        if (button->text().remove(QLatin1Char('&')) == text) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    complain(QStringLiteral("no button ") + text);
}

// The centre of the grid cell (row, col) in the grid's viewport.
QPoint cellCentre(const ui::GridModel& grid, int row, int col) {
    return {grid.colPosPx(col) + grid.colWidthPx(col) / 2,
            grid.rowPosPx(row) + grid.rowHeightPx(row) / 2};
}

// The windows of a day's work on the example practice, one picture each.
void takeWindows() {
    calendar::FrmTerminliste& calendar = calendar::frmTerminliste();
    if (!waitFor([&calendar] { return framed(&calendar); })) {
        complain(QStringLiteral("the calendar window did not come"));
        return;
    }
    calendar.showMaximized();
    QTest::qWait(500);
    // The example books working days only: on a weekend the plan steps to Monday.
    const int weekday = QDate::currentDate().dayOfWeek();
    for (int day = weekday; day == 6 || day == 7; day = day % 7 + 1)
        QTest::keyClick(&calendar, Qt::Key_Plus);
    QTest::qWait(1500);  // the date steps once the clicking stops

    // An appointment of the morning, selected with the mouse.
    ui::GridModel& grid = calendar.grid();
    int row = -1;
    int col = -1;
    for (int r = grid.fixedRows(); r < grid.rows() && row < 0; ++r) {
        for (int c = grid.fixedCols(); c < grid.cols(); ++c) {
            if (calendar.TableCells.value(r, c, 0) > 0 && r > grid.fixedRows() + 3) {
                row = r;
                col = c;
                break;
            }
        }
    }
    if (row < 0) {
        complain(QStringLiteral("the day plan shows no appointment"));
        return;
    }
    QTest::mouseClick(calendar.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier,
                      cellCentre(grid, row, col));
    // The pointer leaves the grid, so that no cell's tip covers the plan.
    QTest::mouseMove(calendar.StatusBar1, QPoint(calendar.StatusBar1->width() - 5, 5));
    QTest::qWait(300);
    shoot(&calendar, QStringLiteral("day-plan"));

    // Enter opens the selected appointment; a click on the arrow of its options unfolds them,
    // with the box that marks a basic design appointment.
    QTest::keyClick(calendar.MSFlexGrid1, Qt::Key_Return);
    editor::FrmTerminsuche& appointment = editor::frmTerminsuche();
    waitFor([&appointment] { return framed(&appointment); });
    QTest::mouseClick(appointment.btnShowReserveDetails, Qt::LeftButton);
    if (!appointment.chkBasicPattern->isVisible())
        complain(QStringLiteral("the appointment window's options did not unfold"));
    shoot(&appointment, QStringLiteral("appointment-window"));
    appointment.close();
    QTest::qWait(300);

    // The person register from the Window menu, a search typed and Enter, and the first
    // person found.
    calendar.activateWindow();
    calendar.menuPat->trigger();
    persons::FrmAdressen& person = persons::frmAdressen();
    waitFor([&person] { return framed(&person); });
    QTest::keyClicks(person.tbSuche, QStringLiteral("ma"));
    QTest::keyClick(person.tbSuche, Qt::Key_Return);
    QTest::qWait(500);
    shoot(&person, QStringLiteral("person-window"));
    person.close();
    QTest::qWait(300);

    calendar.activateWindow();
    calendar.menuPreferences->trigger();
    settings::FrmVorgaben& preferences = settings::frmVorgaben();
    shoot(&preferences, QStringLiteral("program-preferences"));
    // The Data care tab, chosen with the mouse.
    QTabBar* tabs = preferences.SSTab1->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier,
                      tabs->tabRect(settings::kTabDataCare).center());
    shoot(&preferences, QStringLiteral("data-care"));
    preferences.close();
    QTest::qWait(300);

    // Print options on the day plan, with its preview.
    calendar.activateWindow();
    calendar.menuPrint->trigger();
    output::FrmPrintOptions& print = output::frmPrintOptions();
    shoot(&print, QStringLiteral("print-options"));
    print.close();
}

// The start whose network folder does not answer shows its box inside the start: a timer
// looks for it, takes its picture and answers Quit.
void takeStartBox() {
    auto* look = new QTimer(qApp);
    look->setInterval(100);
    QObject::connect(look, &QTimer::timeout, [look] {
        QWidget* box = shownMessageBox();
        if (box == nullptr)
            return;
        look->stop();
        shoot(box, QStringLiteral("start-try-again"));
        clickBoxButton(box, QStringLiteral("Quit"));
    });
    look->start();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vesk"));
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList arguments = QApplication::arguments();
    const bool startBox = arguments.value(1) == QLatin1String(os::kInstallationOption);
    const bool tooFew = arguments.size() < (startBox ? 4 : 3);
    if (tooFew || arguments.contains(QStringLiteral("--help")) ||
        arguments.contains(QStringLiteral("-h"))) {
        std::printf(
            "usage: vesk-pictures <program folder> <picture folder>\n"
            "       vesk-pictures --installation <network folder> <picture folder>\n"
            "Starts Vesk on the installation in the program folder (its vesk.ini and database)\n"
            "and writes pictures of its windows into the picture folder; with --installation,\n"
            "as a launcher starts the program's copy on a PC's disk for the installation in the\n"
            "network folder, the box of the start when that folder can't be reached. Needs an X\n"
            "display with a window manager; scripts/make-pictures runs it.\n");
        return tooFew ? 1 : 0;
    }
    bool ended = false;
    core::setProcessEnd([&ended] { ended = true; });
    if (startBox) {
        // The program's first step, as a copy for the installation named after the option.
        gPictureFolder = arguments.at(3);
        takeStartBox();
        if (app::RunFromLocalDisk() || !ended)
            complain(QStringLiteral("the start showed no box for the program folder"));
        return gFailures == 0 ? 0 : 1;
    }
    gPictureFolder = arguments.at(2);
    core::setProgramFilePath(QDir(arguments.at(1)).filePath(QStringLiteral("vesk")));
    // A copy of Vesk the maintainer runs keeps its own socket.
    app::setInstanceKey(QStringLiteral("vesk-pictures"));
    app::InstallSubsystems();
    app::RunMain();
    if (!ended)
        takeWindows();
    if (!ended)
        core::QuitProgram();
    return gFailures == 0 ? 0 : 1;
}
