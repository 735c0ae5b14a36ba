// The exports to office files: a large view copied into a workbook and saved, and the
// appointment letter filled from the shipped template and saved.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QLocale>
#include <QTemporaryDir>

#include "output/excel_ctrl.h"
#include "output/grid_snapshot.h"
#include "output/view_export.h"
#include "output/word_ctrl.h"
#include "output/word_export.h"
#include "platform/office/document_filler.h"
#include "platform/office/workbook_writer.h"

namespace {

// A view of rows x 8 columns as the rough list shows it: date, time, person, phone,
// resources, service, a count and a note; every tenth row coloured.
output::GridSnapshot roughList(int rows) {
    output::GridSnapshot s;
    s.rows = rows;
    s.cols = 8;
    // Row 0 holds the header pushed below, so only rows 1 to rows-1 get generated data.
    s.fixedRows = 1;
    s.backColorFixed = 0xC0C0C0;
    s.colWidths.assign(8, 1200);
    s.texts.reserve(static_cast<size_t>(rows) * 8);
    // All cells start with colour 0; the loop below sets colours only on every tenth row.
    s.backColors.assign(static_cast<size_t>(rows) * 8, 0);
    const QStringList header = {"Date",      "Time",    "Person", "Phone",
                                "Resources", "Service", "Count",  "Note"};
    for (const QString& h : header) {
        s.texts.push_back(h);
    }
    for (int r = 1; r < rows; ++r) {
        // Day runs 1..28 zero-padded and month 1..12 unpadded: r=30 gives "03.7.2026".
        s.texts.push_back(
            QStringLiteral("%1.%2.2026").arg(1 + r % 28, 2, 10, QLatin1Char('0')).arg(1 + r % 12));
        // Hours 7..17 and quarter minutes: r=5 gives "12:15".
        s.texts.push_back(QStringLiteral("%1:%2")
                              .arg(7 + r % 11, 2, 10, QLatin1Char('0'))
                              .arg(r % 4 * 15, 2, 10, QLatin1Char('0')));
        s.texts.push_back(QStringLiteral("Smith & Sons, Ann %1").arg(r));
        s.texts.push_back(QStringLiteral("030 %1").arg(100000 + r));
        s.texts.push_back(QStringLiteral("Dr. Adler, Room 2"));
        s.texts.push_back(QStringLiteral("Check-up"));
        s.texts.push_back(QString::number(r % 7));
        // Every third row's note holds angle brackets and a CRLF break; the other rows get an
        // empty note.
        s.texts.push_back(r % 3 == 0 ? QStringLiteral("bring <X-ray>\r\nfasting") : QString());
        if (r % 10 == 0) {
            // Index r*8+2 is column 2 (Person) of row r, e.g. 82 for r=10.
            s.backColors[static_cast<size_t>(r) * 8 + 2] = 0x00FFFF;
        }
    }
    return s;
}

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives megabytes; it is the peak of
    // the whole process, earlier benchmarks included.
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_ViewExport(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const output::GridSnapshot grid = roughList(rows);
    QTemporaryDir dir;
    for (auto _ : state) {
        // Each iteration starts from a blank workbook, so the runs do the same work.
        output::ExcelCtrl::gExcelWorkbook() = office::WorkbookWriter::blank();
        output::ExcelCtrl::SetCellValue(1, 1, QStringLiteral("Rough list"));
        // The grid goes from sheet row 2, below the title in row 1; the returned value is the last
        // column passed on to the borders and the page setup.
        const int highest = output::WriteViewCells(grid, 2, false, {});
        // Grid rows 0..rows-1 sit in sheet rows 2..rows+1.
        output::ExcelCtrl::SetRangeBorders(2, rows + 1, highest, office::xlContinuous);
        output::ExcelCtrl::PageSetupFitPage(rows + 1, 1, highest, true);
        output::ExcelCtrl::gExcelWorkbook()->save(dir.filePath(QStringLiteral("view.xlsx")));
        output::ExcelCtrl::ReleaseExcel();
    }
    // 20,000 rows x 8 columns give 160,000 cells.
    state.counters["cells"] = static_cast<double>(rows) * 8;
    state.counters["peakMB"] = peakMegabytes();
}
BENCHMARK(BM_ViewExport)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LetterFill(benchmark::State& state) {
    QTemporaryDir dir;
    const QString templ = QStringLiteral(VESK_TEMPLATES_DIR "/Appointment.docx");
    const QStringList names = {"tm_customer_name", "tm_customer_street",
                               "tm_customer_city", "tm_customern_phone",
                               "tm_date",          "tm_day",
                               "tm_time",          "tm_executives",
                               "tm_rooms",         "tm_assistants",
                               "tm_devices",       "tm_treatments",
                               "tm_type",          "tm_info",
                               "tm_editor"};
    for (auto _ : state) {
        office::DocumentFiller doc = office::DocumentFiller::fromFile(templ);
        for (const QString& name : names) {
            // Every bookmark gets the same text, with &, <, >, quotes and a CRLF break.
            doc.setBookmarkText(name, QStringLiteral("Smith & Sons <Ltd>\r\nAnn \"A\""));
        }
        // Runs once after all bookmarks are set.
        doc.updateFields();
        doc.save(dir.filePath(QStringLiteral("letter.docx")));
    }
}
BENCHMARK(BM_LetterFill)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The German locale is made the default before any benchmark runs.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
