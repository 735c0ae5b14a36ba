// Filling and painting the calendar grid: 672 time-slot rows (a week of 15-minute slots)
// and 20 resource columns, refilled with texts and colours while Redraw is off, as every
// refresh of a view does, then painted once.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QStringList>
#include <memory>

#include "platform/ui/grid_model.h"
#include "platform/ui/grid_picture.h"
#include "platform/ui/grid_view.h"
#include "support/widget_benchmarks.h"

namespace {

constexpr int kSlotRows = 672;
constexpr int kResourceCols = 20;

// Cell texts as the views write them: an appointment spans four slots, so with merging
// on every four rows of a column carry the same text.
const QStringList& cellTexts() {
    static const QStringList texts = [] {
        QStringList list;
        for (int r = 0; r < kSlotRows; ++r) {
            list << QStringLiteral("Mustermann, Erika\u00A0(4711)\r\nControl %1").arg(r / 4);
        }
        return list;
    }();
    return texts;
}

ui::GridView& calendarView() {
    static std::unique_ptr<ui::GridView> view = [] {
        auto v = std::make_unique<ui::GridView>();
        v->resize(1600, 900);
        ui::GridModel& grid = v->model();
        grid.setRows(kSlotRows + 1);
        grid.setCols(kResourceCols + 1);
        grid.setFixedRows(1);
        grid.setFixedCols(1);
        grid.setColWidth(0, 650);
        for (int c = 1; c <= kResourceCols; ++c) {
            grid.setColWidth(c, 1100);
            grid.setTextMatrix(0, c, QStringLiteral("Resource %1").arg(c));
        }
        for (int r = 1; r <= kSlotRows; ++r) {
            grid.setTextMatrix(r, 0,
                               QStringLiteral("%1:%2").arg((r - 1) / 4).arg((r - 1) % 4 * 15));
        }
        return v;
    }();
    return *view;
}

// One refill: merging off, every slot cell gets its text, colour and font through the
// current cell, then merging and Redraw back on.
void fill(ui::GridModel& grid, int pass) {
    const QStringList& texts = cellTexts();
    grid.setRedraw(false);
    grid.setMergeCells(ui::flexMergeNever);
    for (int r = 1; r <= kSlotRows; ++r) {
        for (int c = 1; c <= kResourceCols; ++c) {
            grid.setTextMatrix(r, c, texts[r - 1]);
            grid.setRow(r);
            grid.setCol(c);
            grid.setCellBackColor(0x00C0FF + ((r + c + pass) % 7) * 0x101010);
            grid.setCellForeColor(0);
            grid.setCellFontBold(((r + pass) & 1) != 0);
        }
    }
    for (int c = 1; c <= kResourceCols; ++c) {
        grid.setMergeCol(c, true);
    }
    grid.setMergeCells(ui::flexMergeRestrictColumns);
}

void BM_Fill(benchmark::State& state) {
    ui::GridModel& grid = calendarView().model();
    int pass = 0;
    for (auto _ : state) {
        fill(grid, ++pass);
    }
    grid.setRedraw(true);
}
BENCHMARK(BM_Fill)->Unit(benchmark::kMillisecond);

// The paint that follows a refill: Redraw on, the merged blocks worked out, the visible
// cells painted into an image offscreen.
void BM_FirstPaint(benchmark::State& state) {
    ui::GridView& view = calendarView();
    ui::GridModel& grid = view.model();
    QImage image(view.viewport()->size(), QImage::Format_RGB32);
    int pass = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fill(grid, ++pass);
        state.ResumeTiming();
        grid.setRedraw(true);
        view.viewport()->render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_FirstPaint)->Unit(benchmark::kMillisecond);

// The picture of the whole grid, all 672 rows, as printing takes it.
void BM_WholePicture(benchmark::State& state) {
    ui::GridModel& grid = calendarView().model();
    fill(grid, 1);
    grid.setRedraw(true);
    for (auto _ : state) {
        QImage picture = ui::gridPictureImage(grid, 0.5);
        benchmark::DoNotOptimize(picture.bits());
    }
}
BENCHMARK(BM_WholePicture)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runWidgetBenchmarks(argc, argv);
}
