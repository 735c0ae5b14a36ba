// Printing: the detailed list of a day plan with 400 appointments (20 resources, 20 each)
// into the print dialog's preview and into a PDF file (the view refilled in time order,
// its lines wrapped and laid out, the job ended), and the picture of a grid of 672 rows by
// 20 columns (a week of quarter hours) on an A4 page at 600 dpi, written as PDF.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDate>
#include <QFileInfo>
#include <QLineEdit>
#include <QTabBar>
#include <memory>
#include <random>

#include "calendar/frm_terminliste.h"
#include "calendar/time_slot_views.h"
#include "core/program_state.h"
#include "output/grid_picture_print.h"
#include "output/print_parser.h"
#include "platform/print/output_printer.h"
#include "platform/print/picture_surface.h"
#include "platform/print/printer_surface.h"
#include "platform/ui/grid_model.h"
#include "platform/ui/grid_picture.h"
#include "platform/vb/format.h"
#include "refdata/reference_model.h"
#include "support/calendar_fixture.h"
#include "support/fixture_database.h"
#include "support/widget_benchmarks.h"
#include "views/timeslot/day_plan_layout.h"
#include "views/timeslot/time_slot_view_set.h"

namespace {

// Twenty resources with twenty appointments each give the plan's 400 appointments and 400 persons.
constexpr int kResources = 20;
constexpr int kPerResource = 20;
constexpr int kDayNoteStatus = 20;
// OLE dates count days as 1.0, so one minute is 1/1440 of a day.
constexpr double kMinute = 1.0 / 1440.0;
const vb::OleDate kDay = vb::toOleDate(QDate(2026, 3, 11));

const QString databaseFile = bench::tempFile(QStringLiteral("vesk_bench_print_v1.mdb"));

void fillRows(sqlite3* handle) {
    std::mt19937 random(23);
    // Draws below 30, about 30 percent of appointments, get the long note text below; the rest get
    // none.
    std::uniform_int_distribution<int> percent(0, 99);
    bench::exec(handle, "BEGIN IMMEDIATE");
    // One person for each of the 400 appointments.
    bench::insertPersons(handle,
                         "INSERT INTO Patienten (Nachname, Vorname, Geschlecht) VALUES (?, ?, ?)",
                         kResources * kPerResource);
    bench::AppointmentWriter writer(handle);
    for (int r = 1; r <= kResources; ++r) {
        // The resource key "D<r>;" ties each appointment to its resource column, for example "D7;"
        // for r = 7.
        const QByteArray own = "D" + QByteArray::number(r) + ";";
        for (int k = 0; k < kPerResource; ++k) {
            // Each resource is booked back to back from 07:00 in 30-minute slots: k = 19 begins at
            // 07:00 plus 570 minutes, which is 16:30, and ends at 17:00.
            const double begin = kDay + 7.0 / 24 + k * 30 * kMinute;
            // The person number runs from 2 (r = 1, k = 0) to 401 (r = 20, k = 19), a different
            // one for each appointment.
            writer.add(begin, begin + 30 * kMinute, 2 + (r - 1) * kPerResource + k, own, 1,
                       percent(random) < 30 ? "Kontrolle nach der Behandlung, Befund mitbringen "
                                              "und Termin fuer die naechste Sitzung vereinbaren"
                                            : nullptr,
                       0);
        }
    }
    bench::exec(handle, "COMMIT");
}

// Both statics are set up on the first call only; later benchmarks get the same window. The view
// set is static so the pointer handed to setTimeSlotViews stays valid for the rest of the program.
calendar::FrmTerminliste& window() {
    static timeslot::TimeSlotViewSet views;
    static calendar::FrmTerminliste* w = [] {
        const QString path = databaseFile;
        // The database is rebuilt when it holds fewer than the 400 appointments that fillRows
        // writes.
        if (bench::countRows(path, "SELECT count(*) FROM Termine") < kResources * kPerResource)
            bench::buildDatabase(path, fillRows, true);
        bench::useProgramDatabase(path);
        bench::setViewPreferences();
        const QString pageList = bench::installBaseModel(kResources, kDayNoteStatus);
        bench::installDayPlanPage(pageList);
        calendar::setTimeSlotViews(&views);
        calendar::FrmTerminliste* frm = bench::newDayPlanWindow(kDay);
        // The table is filled before the first benchmark, outside any timed loop.
        frm->ActualizeTable(0);
        return frm;
    }();
    return *w;
}

void BM_DetailedListToPreview(benchmark::State& state) {
    calendar::FrmTerminliste& w = window();
    print::PictureSurface preview;
    for (auto _ : state) {
        // Cleared on each iteration, so the preview holds only one job's pages and never grows
        // across iterations.
        preview.clear();
        output::Print_Parser(w, &preview, output::kOutputPreview, output::kPrintDetailedList, 0, 1,
                             false, 0);
    }
    // PrintLines is read after the last iteration.
    state.counters["lines"] = w.PrintLines.size();
}
BENCHMARK(BM_DetailedListToPreview)->Unit(benchmark::kMillisecond);

void BM_DetailedListToPdf(benchmark::State& state) {
    calendar::FrmTerminliste& w = window();
    const QString pdf = bench::tempFile(QStringLiteral("vesk_bench_print_list.pdf"));
    // The factory captures pdf by reference; resetOutputPrinter runs before this function returns,
    // so the factory is dropped before pdf is.
    print::setOutputPrinterFactory([&] {
        print::PrinterSetup setup;
        setup.pdfPath = pdf;
        return std::make_shared<print::PrinterSurface>(setup);
    });
    for (auto _ : state)
        output::Print_Parser(w, nullptr, output::kOutputPrinter, output::kPrintDetailedList, 0, 1,
                             false, 0);
    print::resetOutputPrinter();
    // The file size is the size after the last job, since each job writes to the same path.
    state.counters["bytes"] = static_cast<double>(QFileInfo(pdf).size());
}
BENCHMARK(BM_DetailedListToPdf)->Unit(benchmark::kMillisecond);

void BM_GridPictureA4At600Dpi(benchmark::State& state) {
    ui::GridModel grid;
    // Index 0 is the fixed header row, and 672 rows are 7 days × 24 hours × 4 quarter hours; the
    // columns likewise are one header plus 20.
    grid.setRows(672 + 1);
    grid.setCols(20 + 1);
    grid.setFixedRows(1);
    grid.setFixedCols(1);
    for (int r = 1; r <= 672; ++r) {
        // The row label is the quarter hour: r = 6 gives (5 / 4) % 24 = 1 and 5 % 4 × 15 = 15,
        // that is "01:15"; r = 97 starts the next day at "00:00".
        grid.setTextMatrix(r, 0,
                           QStringLiteral("%1:%2")
                               .arg((r - 1) / 4 % 24, 2, 10, QLatin1Char('0'))
                               .arg((r - 1) % 4 * 15, 2, 10, QLatin1Char('0')));
        for (int c = 1; c <= 20; ++c) {
            // About a third of the cells get text, those where r + c is divisible by 3.
            if ((r + c) % 3 == 0)
                grid.setTextMatrix(r, c, QStringLiteral("Muster, Eva %1").arg(r));
        }
    }
    const QString pdf = bench::tempFile(QStringLiteral("vesk_bench_print_grid.pdf"));
    // The picture holds the grid's size and a painter that captures grid by reference; grid
    // outlives it, since both live until the end of this function.
    const print::PrintPicture picture{ui::gridPictureSizeHimetric(grid),
                                      [&grid](QPainter& painter, const QRectF& target) {
                                          ui::paintGridPicture(grid, painter, target);
                                      }};
    for (auto _ : state) {
        // A new setup and page are made in each iteration, so the timing includes creating the
        // surface and ending the document with endDoc.
        print::PrinterSetup setup;
        setup.pdfPath = pdf;
        setup.dpi = 600;
        print::PrinterSurface page(setup);
        page.scaleLeft = -500;
        page.scaleTop = -500;
        page.drawPicture(picture, output::GridPicturePlacement(page, 0, picture.himetric));
        page.endDoc();
    }
}
BENCHMARK(BM_GridPictureA4At600Dpi)->Unit(benchmark::kMillisecond);

}  // namespace

// All setup happens in the benchmark functions; main only hands over to the shared runner.
int main(int argc, char** argv) {
    return bench::runWidgetBenchmarks(argc, argv);
}
