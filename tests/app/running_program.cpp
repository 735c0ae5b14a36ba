/*
 * Runs the program through its real start for each test. SetUp points the program file into the
 * test's temporary folder, gives the run an instance key of its own, wires the subsystems and
 * turns the program's end into a count in ends_. start then makes a new database and a settings
 * file naming it, installs the start view and runs the main start until the calendar window is
 * loaded. The remaining helpers act on that window's grid as a user does, so they need start to
 * have run.
 */
#include "running_program.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QUuid>

#include "app/program_start.h"
#include "app/subsystem_wiring.h"
#include "calendar/start_view.h"
#include "core/new_database.h"
#include "core/program_end.h"
#include "core/program_file.h"
#include "core/texts.h"
#include "platform/ui/grid_model.h"
#include "platform/ui/grid_view.h"

void RunningProgram::SetUp() {
    ASSERT_TRUE(dir_.isValid());
    core::setProgramFilePath(dir_.filePath(QStringLiteral("vesk")));
    // A new UUID per test, so no two runs share the key.
    app::setInstanceKey(QStringLiteral("vesk-test-") + QUuid::createUuid().toString(QUuid::Id128));
    app::InstallSubsystems();
    // Each end the program asks for adds one to ends_; the test process goes on.
    core::setProcessEnd([this] { ++ends_; });
}

void RunningProgram::TearDown() {
    app::resetProgram();
}

void RunningProgram::start(const QString& language, bool examples) {
    core::setTextLanguage(language);
    core::NewDatabaseOptions options;
    options.examples = examples;
    // A practice names its resources and services in its own language.
    options.language = language == QLatin1String("EN")   ? core::StartingLanguage::English
                       : language == QLatin1String("SP") ? core::StartingLanguage::Spanish
                                                         : core::StartingLanguage::German;
    core::CreateNewDatabase(dir_.filePath(QStringLiteral("vesk.mdb")), options);
    // The settings file lies in the same folder as the program file set in SetUp and names the
    // database just made there.
    QFile settings(dir_.filePath(QStringLiteral("vesk.ini")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("DBname=vesk.mdb\r\n");
    settings.close();
    calendar::InstallStartView();
    app::RunMain();
    ASSERT_TRUE(calendar::frmTerminlisteLoaded());
}

calendar::FrmTerminliste& RunningProgram::calendarWindow() {
    return calendar::frmTerminliste();
}

editor::FrmTerminsuche& RunningProgram::newAppointmentInTheFirstCell() {
    calendar::FrmTerminliste& w = calendarWindow();
    const ui::GridModel& g = w.grid();
    // Three pixels into column 1 and into the first row below the fixed rows.
    const QPoint cell(g.colPosPx(1) + 3, g.rowPosPx(g.fixedRows()) + 3);
    QTest::mouseClick(w.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    // The single click selects the cell before the double-click opens the appointment window.
    QTest::mouseDClick(w.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    return editor::frmTerminsuche();
}

QPoint RunningProgram::freeCell() {
    calendar::FrmTerminliste& w = calendarWindow();
    const ui::GridModel& g = w.grid();
    const QSize shown = w.MSFlexGrid1->viewport()->size();
    // Only rows and columns that start inside the viewport are scanned; hidden columns (width 0)
    // and cells whose TableCells value is above 0 are passed over; with none left the test fails
    // and a null point comes back.
    for (int row = g.topRow(); row < g.rows() && g.rowPosPx(row) < shown.height(); ++row) {
        for (int col = g.fixedCols(); col < g.cols() && g.colPosPx(col) < shown.width(); ++col) {
            if (g.colWidthPx(col) > 0 && w.TableCells.value(row, col, 0) <= 0)
                return {g.colPosPx(col) + g.colWidthPx(col) / 2,
                        g.rowPosPx(row) + g.rowHeightPx(row) / 2};
        }
    }
    ADD_FAILURE() << "no free cell in view";
    return {};
}

void RunningProgram::pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QWidget* focus = QApplication::focusWidget();
    // With nothing focused the key goes to the calendar window itself.
    QTest::keyClick(focus != nullptr ? focus : &calendarWindow(), key, modifiers);
}
