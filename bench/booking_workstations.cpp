// Several workstations booking at once on one shared file: 1, 2, 5 and 10 processes (this
// program started again as workstations) save appointments through booking::SaveTermin
// on a working copy of the 200,000-appointment booking fixture, back to back or, with
// --pace, at a practice's pace (a random pause of 0 to 10 s before each booking), for 60 s
// each (--seconds N for another length). Each appointment is a quarter hour on a random
// resource and evening of the coming 90 days, so now and then two workstations want the same
// slot and one of them must find the other's in its way.
//
// Printed per number of workstations: bookings a minute in all, the median, 90th
// percentile and longest booking, the workstations' CPU time, the lock calls and bytes
// written on the share per booking, each workstation's count, and every booking that
// failed (a lock timeout among them); then appointments of one resource that overlap (a
// double booking) and SQLite's check of the whole file.
//
// Each number of workstations books on a fresh working copy of the fixture, so that the
// runs compare: on one copy, the bookings of a run would fill the evenings the next one
// books, and more of its attempts would find their slot taken. The copy is made in
// VESK_BENCH_FOLDER (the temporary folder when unset) and removed at the end; for the
// simulated network share (tests/support/delayfs) name its mounted folder there and its
// control file in VESK_BENCH_SHARE_CONTROL, which gives the lock calls and bytes.
//
// Mount the share with a FUSE thread for every call that may be under way at once:
//   delayfs <backing> <control> <mount> -f -o max_threads=64
// Without the option FUSE serves at most 10 calls at a time, and every workstation
// waiting for its turn keeps one of them busy with its blocking lock request, so that with
// ten workstations the one holding the file has its reads queued behind the waiting ones.
// A file server answers a lock request that waits without holding up other clients' reads.
//
//   bench_booking_workstations [--pace] [--seconds N] [stations ...]

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

#include "booking/save_termin.h"
#include "platform/db/companion_files.h"
#include "platform/db/database.h"
#include "refdata/reference_model.h"
#include "support/booking_fixture.h"
#include "support/fixture_database.h"
#include "support/share_calls.h"

namespace {

constexpr double kMinute = 1.0 / 1440.0;
constexpr int kEveningSlots = 16;  // quarter hours from 20:00
constexpr int kDays = 90;
constexpr int kBlockingPerson = 1;  // the dummy person: the slot is taken for others
constexpr qint64 kPaceMaxPauseMilliseconds = 10000;
// The workstations open the file first and start booking together at this distance from
// their launch.
constexpr qint64 kStartDelayMilliseconds = 3000;

struct Settings {
    bool pace = false;
    int seconds = 60;
    QList<int> stations = {1, 2, 5, 10};
};

Settings settingsOf(const QStringList& arguments) {
    Settings settings;
    QList<int> stations;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == QLatin1String("--pace")) {
            settings.pace = true;
        } else if (a == QLatin1String("--seconds") && i + 1 < arguments.size()) {
            settings.seconds = arguments.at(++i).toInt();
        } else if (a.toInt() > 0) {
            stations << a.toInt();
        } else {
            throw std::runtime_error("unknown argument " + a.toStdString());
        }
    }
    if (!stations.isEmpty())
        settings.stations = stations;
    if (settings.seconds <= 0)
        throw std::runtime_error("--seconds needs a positive number");
    return settings;
}

// --- one workstation ----------------------------------------------------------------------

// What one workstation reports on its standard output: a line of counts and its CPU time
// in microseconds, then a line of its booking times in microseconds, then one line per
// failure.
struct StationReport {
    int done = 0;
    int collisions = 0;
    qint64 cpuMicros = 0;
    QStringList failures;
    std::vector<qint64> micros;
};

// This process's CPU time: its threads', those of the file layer's reads included.
qint64 processCpuMicros() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1000000LL + now.tv_nsec / 1000;
}

int runStation(const QString& path, int station, qint64 startAt, int seconds, bool pace) {
    // The day notes' status as the program's reference data sets it: the collision check
    // leaves out only those.
    refdata::gDayNoteStatusId = refdata::kDayNoteStatusId;
    db::Database database;
    database.open(path);
    std::mt19937 random(static_cast<unsigned>(startAt) + 7919u * static_cast<unsigned>(station));
    std::uniform_int_distribution<int> resourcePick(1, bench::kBookingResources);
    std::uniform_int_distribution<int> dayPick(1, kDays);
    std::uniform_int_distribution<int> slotPick(0, kEveningSlots - 1);
    std::uniform_int_distribution<qint64> pausePick(0, kPaceMaxPauseMilliseconds);
    const qint64 endAt = startAt + seconds * 1000LL;
    QThread::msleep(static_cast<unsigned long>(
        std::max<qint64>(0, startAt - QDateTime::currentMSecsSinceEpoch())));

    StationReport report;
    const qint64 cpuAtStart = processCpuMicros();
    for (;;) {
        if (pace) {
            const qint64 pause = pausePick(random);
            if (QDateTime::currentMSecsSinceEpoch() + pause >= endAt)
                break;
            QThread::msleep(static_cast<unsigned long>(pause));
        } else if (QDateTime::currentMSecsSinceEpoch() >= endAt) {
            break;
        }
        booking::SaveRequest request;
        request.parts = bench::resourceParts(resourcePick(random), kBlockingPerson);
        request.begin =
            bench::bookingToday() + dayPick(random) + 20.0 / 24 + slotPick(random) * 15 * kMinute;
        request.end = request.begin + 15 * kMinute;
        request.typeSelected = true;
        request.now = vb::toOleDate(QDateTime::currentDateTime());
        QElapsedTimer timer;
        timer.start();
        const booking::BookingResult result = booking::SaveTermin(database, request);
        report.micros.push_back(timer.nsecsElapsed() / 1000);
        switch (result.outcome) {
            case booking::Outcome::Done:
                ++report.done;
                break;
            case booking::Outcome::Collision:
                ++report.collisions;
                break;
            default:
                report.failures << result.reason.simplified();
        }
    }
    report.cpuMicros = processCpuMicros() - cpuAtStart;
    QTextStream out(stdout);
    out << report.done << ' ' << report.collisions << ' ' << report.failures.size() << ' '
        << report.cpuMicros << '\n';
    for (const qint64 us : report.micros)
        out << us << ' ';
    out << '\n';
    for (const QString& failure : std::as_const(report.failures))
        out << failure << '\n';
    return 0;
}

StationReport reportOf(const QByteArray& output) {
    const QList<QByteArray> lines = output.split('\n');
    if (lines.size() < 2)
        throw std::runtime_error("a workstation reported nothing");
    StationReport report;
    const QList<QByteArray> counts = lines.at(0).split(' ');
    report.done = counts.value(0).toInt();
    report.collisions = counts.value(1).toInt();
    report.cpuMicros = counts.value(3).toLongLong();
    for (const QByteArray& us : lines.at(1).split(' '))
        if (!us.isEmpty())
            report.micros.push_back(us.toLongLong());
    for (int i = 2; i < lines.size(); ++i)
        if (!lines.at(i).isEmpty())
            report.failures << QString::fromUtf8(lines.at(i));
    return report;
}

// --- the run ------------------------------------------------------------------------------

double percentile(const std::vector<qint64>& sorted, double share) {
    if (sorted.empty())
        return 0;
    const size_t at = std::min(sorted.size() - 1, static_cast<size_t>(share * sorted.size()));
    return sorted.at(at) / 1000.0;
}

void runStations(const QString& path, int stations, const Settings& settings) {
    const qint64 startAt = QDateTime::currentMSecsSinceEpoch() + kStartDelayMilliseconds;
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int i = 0; i < stations; ++i) {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::SeparateChannels);
        process->setReadChannel(QProcess::StandardOutput);
        QStringList arguments = {QStringLiteral("--station"), QString::number(i),
                                 QStringLiteral("--start"),   QString::number(startAt),
                                 QStringLiteral("--seconds"), QString::number(settings.seconds),
                                 QStringLiteral("--path"),    path};
        if (settings.pace)
            arguments << QStringLiteral("--pace");
        process->start(QCoreApplication::applicationFilePath(), arguments);
        if (!process->waitForStarted())
            throw std::runtime_error("cannot start a workstation");
        processes.push_back(std::move(process));
    }
    QThread::msleep(static_cast<unsigned long>(
        std::max<qint64>(0, startAt - QDateTime::currentMSecsSinceEpoch())));
    const bench::ShareTraffic before = bench::shareTraffic();
    std::vector<StationReport> reports;
    for (auto& process : processes) {
        process->waitForFinished(-1);
        const QByteArray errors = process->readAllStandardError();
        if (process->exitCode() != 0 || process->exitStatus() != QProcess::NormalExit)
            throw std::runtime_error("a workstation failed: " + errors.toStdString());
        reports.push_back(reportOf(process->readAllStandardOutput()));
    }
    const bench::ShareTraffic after = bench::shareTraffic();

    std::vector<qint64> all;
    int done = 0;
    int collisions = 0;
    qint64 cpuMicros = 0;
    QStringList failures;
    QStringList perStation;
    for (const StationReport& r : reports) {
        all.insert(all.end(), r.micros.begin(), r.micros.end());
        done += r.done;
        collisions += r.collisions;
        cpuMicros += r.cpuMicros;
        failures << r.failures;
        perStation << QString::number(r.micros.size());
    }
    std::sort(all.begin(), all.end());
    const double bookings = std::max<double>(1, all.size());
    std::printf(
        "%2d station(s)%s: %6.0f bookings/min (%d saved, %d collisions, %lld failed); "
        "median %7.1f ms, p90 %7.1f ms, longest %7.1f ms; per booking %5.1f ms CPU, "
        "%6.1f lock calls, "
        "%6.1f write calls, %7.1f KB written, %7.1f KB read; per station %s\n",
        stations, settings.pace ? " at a practice's pace" : "",
        all.size() * 60.0 / settings.seconds, done, collisions,
        static_cast<long long>(failures.size()), percentile(all, 0.5), percentile(all, 0.9),
        all.empty() ? 0.0 : all.back() / 1000.0, cpuMicros / 1000.0 / bookings,
        (after.lockCalls - before.lockCalls) / bookings,
        (after.writeCalls - before.writeCalls) / bookings,
        (after.writtenBytes - before.writtenBytes) / bookings / 1024.0,
        (after.readBytes - before.readBytes) / bookings / 1024.0,
        qPrintable(perStation.join(QLatin1Char(' '))));
    failures.removeDuplicates();
    for (const QString& failure : std::as_const(failures))
        std::printf("    failed: %s\n", qPrintable(failure));
    std::fflush(stdout);
}

void removeWorkingCopy(const QString& path) {
    QFile::remove(path);
    db::removeCompanionFiles(path);
}

int runAll(const Settings& settings) {
    bench::ensureBookingFixture();
    const QString path =
        QDir(bench::chosenFolder()).filePath(QStringLiteral("vesk_bench_booking_workstations.mdb"));
    std::printf("%s, %d s per run\n", qPrintable(path), settings.seconds);
    for (const int stations : settings.stations) {
        removeWorkingCopy(path);
        if (!QFile::copy(bench::bookingFixtureFile(), path))
            throw std::runtime_error("cannot copy the fixture to " + path.toStdString());
        runStations(path, stations, settings);
        db::Database database;
        database.open(path);
        std::printf("    double bookings: %lld; integrity check: %s\n",
                    bench::overlappingBookings(path),
                    qPrintable(database.integrityCheck().join(QStringLiteral("; "))));
        std::fflush(stdout);
    }
    removeWorkingCopy(path);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    try {
        const qsizetype station = arguments.indexOf(QStringLiteral("--station"));
        if (station > 0) {
            auto valueOf = [&](const char* name) {
                return arguments.value(arguments.indexOf(QLatin1String(name)) + 1);
            };
            return runStation(valueOf("--path"), arguments.value(station + 1).toInt(),
                              valueOf("--start").toLongLong(), valueOf("--seconds").toInt(),
                              arguments.contains(QStringLiteral("--pace")));
        }
        return runAll(settingsOf(arguments));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_booking_workstations: %s\n", e.what());
        return 1;
    }
}
