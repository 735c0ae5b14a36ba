// Loaded into the real program by the start benchmark (LD_PRELOAD), so that the program
// runs as built. Once the calendar window has been painted and the program waits for
// input for the first time, the start is over: the probe writes that moment (the
// system-wide monotonic clock in nanoseconds) and the program's CPU time until then (in
// nanoseconds) as one line on standard output, waits
// until standard input closes (the benchmark reads the share's counters meanwhile) and
// ends the program's event loop.

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <cstdio>
#include <ctime>

namespace {

long long nanoseconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void reportStartDone() {
    std::printf("painted %lld %lld\n", nanoseconds(CLOCK_MONOTONIC),
                nanoseconds(CLOCK_PROCESS_CPUTIME_ID));
    std::fflush(stdout);
    while (std::fgetc(stdin) != EOF) {
    }
    QCoreApplication::exit(0);
}

class PaintWatch : public QObject {
  public:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() != QEvent::Paint || watching_ || !object->isWidgetType())
            return false;
        if (!static_cast<QWidget*>(object)->window()->inherits("calendar::FrmTerminliste"))
            return false;
        // The next wait of the event loop comes after this paint has reached the screen
        // and after whatever the start still had queued.
        watching_ = true;
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            if (done_)
                return;
            done_ = true;
            reportStartDone();
        });
        return false;
    }

  private:
    bool watching_ = false;
    bool done_ = false;
};

void installPaintWatch() {
    QCoreApplication::instance()->installEventFilter(new PaintWatch);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(installPaintWatch)
