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

#include <xcb/xcb.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui/prompts.h"
#include "platform/ui/window_placement.h"

namespace {

constexpr int kStartTimeoutMs = 20000;
constexpr int kOpenings = 20;

enum Manager : int64_t { kRunning = 0, kNone = 1, kDead = 2 };
const char* const kManagerNames[] = {"running", "none", "dead"};

// The X server and the window manager of the benchmark, with a connection of its own to
// set and read what a window manager leaves on the root window.
class BenchDisplay {
  public:
    void start() {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        openbox_ = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (xvfb.isEmpty() || openbox_.isEmpty())
            throw std::runtime_error("needs Xvfb and openbox (scripts/deps installs them)");
        server_.setStandardErrorFile(dir_.filePath(QStringLiteral("Xvfb.log")));
        server_.start(
            xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                   QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                   QStringLiteral("tcp"), QStringLiteral("-noreset")});
        QElapsedTimer waited;
        waited.start();
        while (!server_.canReadLine() && server_.state() != QProcess::NotRunning &&
               waited.elapsed() < kStartTimeoutMs)
            server_.waitForReadyRead(100);
        const QByteArray number = server_.readLine().trimmed();
        if (number.isEmpty())
            throw std::runtime_error("Xvfb did not start: " + output(QStringLiteral("Xvfb.log")));
        name_ = ":" + number;
        connection_ = xcb_connect(name_.constData(), nullptr);
        if (xcb_connection_has_error(connection_))
            throw std::runtime_error("cannot connect to Xvfb");
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }

    ~BenchDisplay() {
        stopManager(false);
        if (connection_ != nullptr)
            xcb_disconnect(connection_);
        server_.terminate();
        server_.waitForFinished(5000);
    }

    QByteArray name() const { return name_; }

    void set(Manager manager) {
        if (manager == kRunning) {
            startManager();
        } else if (manager == kNone) {
            stopManager(false);
            // What a window manager leaves behind, gone as after a clean end.
            for (const char* hint : {"_NET_SUPPORTED", "_NET_SUPPORTING_WM_CHECK"})
                xcb_delete_property(connection_, root_, atom(hint));
            sync();
        } else {
            startManager();
            stopManager(true);
        }
    }

  private:
    std::string output(const QString& log) const {
        QFile file(dir_.filePath(log));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }

    xcb_atom_t atom(const char* name) {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(
                connection_,
                xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name),
                nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    void sync() {
        std::free(
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }

    bool exists(xcb_window_t window) {
        xcb_generic_error_t* error = nullptr;
        std::free(
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), &error));
        const bool gone = error != nullptr;
        std::free(error);
        return !gone;
    }

    void startManager() {
        if (manager_.state() != QProcess::NotRunning)
            return;
        const QString ready = dir_.filePath(QStringLiteral("ready"));
        QFile::remove(ready);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(name_));
        manager_.setProcessEnvironment(environment);
        manager_.setProcessChannelMode(QProcess::MergedChannels);
        manager_.setStandardOutputFile(dir_.filePath(QStringLiteral("openbox.log")),
                                       QIODevice::Append);
        manager_.start(openbox_, {QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                                  QStringLiteral("touch ") + ready});
        QElapsedTimer waited;
        waited.start();
        while (!QFile::exists(ready) && manager_.state() != QProcess::NotRunning &&
               waited.elapsed() < kStartTimeoutMs)
            QThread::msleep(10);
        if (!QFile::exists(ready))
            throw std::runtime_error("openbox did not start: " +
                                     output(QStringLiteral("openbox.log")));
    }

    // Ends openbox: asked to, or killed; a killed one leaves its hints, and this returns once
    // the server has dropped its check window.
    void stopManager(bool kill) {
        if (manager_.state() == QProcess::NotRunning)
            return;
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> check(
            xcb_get_property_reply(
                connection_,
                xcb_get_property(connection_, 0, root_, atom("_NET_SUPPORTING_WM_CHECK"),
                                 XCB_ATOM_WINDOW, 0, 1),
                nullptr),
            &std::free);
        if (kill)
            manager_.kill();
        else
            manager_.terminate();
        manager_.waitForFinished(5000);
        if (!check || xcb_get_property_value_length(check.get()) != 4)
            return;
        const xcb_window_t window =
            *static_cast<xcb_window_t*>(xcb_get_property_value(check.get()));
        QElapsedTimer waited;
        waited.start();
        while (exists(window) && waited.elapsed() < kStartTimeoutMs)
            QThread::msleep(5);
    }

    QTemporaryDir dir_;
    QProcess server_;
    QProcess manager_;
    QString openbox_;
    QByteArray name_;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
};

BenchDisplay* display = nullptr;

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
    display->set(static_cast<Manager>(state.range(0)));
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
    display->set(static_cast<Manager>(state.range(0)));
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
        BenchDisplay x;
        x.start();
        display = &x;
        qputenv("DISPLAY", x.name());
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
