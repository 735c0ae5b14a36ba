// How long a window of the program takes to open on an X display, from its show() until
// it is on the screen (its first expose handled, the program's placement done), and a
// message box of the prompt service from its call until the same moment: under a running
// window manager (openbox), with none, and after the window manager has died (killed: its
// hints stay on the root window and name a check window that is gone).
//
// The program starts its own X server (Xvfb, 1024x768, on a free display) and openbox, and
// ends both; it needs both installed:
//   bench_window_opening
// The argument is the window manager's state, named in the label: 0 openbox running, 1 none
// (openbox ended, its hints removed), 2 dead (openbox killed). Each benchmark puts the
// display into its state first, so one can run alone (--benchmark_filter=BM_WindowOpens/2).
// Printed: the mean wall time of an opening, and the median and the longest in counters.

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <vector>

#include "platform/ui/prompts.h"
#include "platform/ui/window_placement.h"
#include "support/window_manager_display.h"

namespace {

constexpr int kOpenings = 20;

enum Manager : int64_t { kRunning = 0, kNone = 1, kDead = 2 };
const char* const kManagerNames[] = {"running", "none", "dead"};

// The X server and the window manager of the benchmark.
WindowManagerDisplay* display = nullptr;

// Puts the display into the window manager's state: running; none (ended, its hints
// removed, as after a clean end); dead (killed: its hints stay and name a window that is
// gone).
void set(Manager manager) {
    const bool done = manager == kRunning ? display->startWindowManager()
                      : manager == kNone
                          ? display->endWindowManager()
                          : display->startWindowManager() && display->killWindowManager();
    if (!done)
        throw std::runtime_error(display->why().toStdString());
}

// Tells when a window of the program has been exposed on the screen and everything the
// program does on that expose is done.
class ExposeWatch : public QObject {
  public:
    ExposeWatch() { qApp->installEventFilter(this); }
    ~ExposeWatch() override { qApp->removeEventFilter(this); }
    ExposeWatch(const ExposeWatch&) = delete;
    ExposeWatch& operator=(const ExposeWatch&) = delete;

    // Called once the window has been exposed and the expose handled.
    std::function<void(QWidget*)> onShown;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && watched->isWindowType() &&
            static_cast<QWindow*>(watched)->isExposed()) {
            if (QWidget* widget = QWidget::find(static_cast<QWindow*>(watched)->winId())) {
                // Filters installed before this one (the program's placement) handle the
                // event after it: the moment comes once the event is done.
                QPointer<QWidget> shown(widget);
                QTimer::singleShot(0, this, [this, shown] {
                    if (shown && onShown)
                        onShown(shown);
                });
            }
        }
        return false;
    }
};

void report(benchmark::State& state, std::vector<double> seconds) {
    std::sort(seconds.begin(), seconds.end());
    state.counters["medianMs"] = seconds[seconds.size() / 2] * 1000;
    state.counters["longestMs"] = seconds.back() * 1000;
    state.SetLabel(kManagerNames[state.range(0)]);
}

void BM_WindowOpens(benchmark::State& state) {
    set(static_cast<Manager>(state.range(0)));
    std::vector<double> seconds;
    for (auto _ : state) {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new QLabel(QStringLiteral("A window of the program")));
        layout->addWidget(new QPushButton(QStringLiteral("OK")));
        window.resize(400, 300);
        ExposeWatch watch;
        QElapsedTimer clock;
        bool shown = false;
        watch.onShown = [&](QWidget* widget) {
            if (widget == &window && !shown) {
                shown = true;
                seconds.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e9);
            }
        };
        clock.start();
        window.show();
        while (!shown)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        state.SetIterationTime(seconds.back());
        window.close();
        QApplication::processEvents();
    }
    report(state, seconds);
}
BENCHMARK(BM_WindowOpens)
    ->Arg(kRunning)
    ->Arg(kNone)
    ->Arg(kDead)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(kOpenings);

void BM_MessageBoxOpens(benchmark::State& state) {
    set(static_cast<Manager>(state.range(0)));
    std::vector<double> seconds;
    for (auto _ : state) {
        ExposeWatch watch;
        QElapsedTimer clock;
        bool shown = false;
        watch.onShown = [&](QWidget* widget) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box == nullptr || shown)
                return;
            shown = true;
            seconds.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e9);
            box->button(QMessageBox::Ok)->click();
        };
        clock.start();
        ui::MsgBox(QStringLiteral("A message of the program."), ui::vbInformation);
        if (!shown) {
            state.SkipWithError("the message box was not shown");
            return;
        }
        state.SetIterationTime(seconds.back());
        QApplication::processEvents();
    }
    report(state, seconds);
}
BENCHMARK(BM_MessageBoxOpens)
    ->Arg(kRunning)
    ->Arg(kNone)
    ->Arg(kDead)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(kOpenings);

}  // namespace

int main(int argc, char** argv) {
    try {
        WindowManagerDisplay x;
        if (x.start(1024, 768) != WindowManagerDisplay::Start::Running)
            throw std::runtime_error(x.why().toStdString());
        display = &x;
        qputenv("DISPLAY", x.name().toLatin1());
        qputenv("QT_QPA_PLATFORM", "xcb");
        QApplication app(argc, argv);
        ui::installWindowPlacement();
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_window_opening: %s\n", e.what());
        return 1;
    }
}
