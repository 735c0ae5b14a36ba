// Workstations killed while they book on one shared file. Five processes (this program
// started again as workstations; --stations N for another number) save appointments
// through booking::SaveTermin, back to back, on a working copy of the 200,000-appointment
// booking fixture, each a quarter hour on a random resource and evening of the coming 90
// days with its own mark in the notes. One of them, picked at random among those that have
// begun to book, is killed (SIGKILL) at a random moment, 300 times (--kills N), and each is
// replaced by a new workstation.
//
// A workstation writes a line for every booking to a log of its own before it begins the
// next one: the outcome it was told, and when the booking began and ended. The line is one
// write, so that a killed workstation's log holds every outcome it reported; its last
// booking, begun but not reported, may or may not be in the file. Once the kills are done
// and the workstations stopped, the file is checked:
//   - every booking reported saved is in it, once;
//   - no booking reported as not saved (a collision, a refusal, a failure) is in it;
//   - nothing else is in it but the unreported last bookings of killed workstations;
//   - SQLite's check of the whole file, and no appointments of one resource that overlap;
//   - after each kill the others saved again: the time from the kill to the end of the first
//     booking that another workstation began after it, at most 2 s.
// The last line says whether all of these held.
//
// Run by hand, on the simulated network share (tests/support/delayfs) at 1 ms per call,
// mounted with a FUSE thread for every call that may be under way at once:
//   delayfs <backing> <control> <mount> -f -o max_threads=64
//   dfsctl <control> delay 1000
//   export VESK_BENCH_FOLDER=<mount> VESK_BENCH_SHARE_CONTROL=<control>
//   bench_workstation_kills [--keep-locks] [--stations N] [--kills N]
// With --keep-locks the share keeps the locks a killed workstation took through its
// handles, as a server that has not noticed that the client died (set on the share for the
// run, and back as it was at its end); without it they go with the handles.
//
// With --drops N the workstations are not killed: the share drops instead (every call
// answers EIO, as a pulled cable) N times over --seconds S (180 unless given), each time for
// 0.1 to 0.5 s at a random moment of its part of the run. The file is checked as above, and
// for each drop the time from the share's return until every workstation had saved again
// (the end of its first booking begun after the return that reached the file's lock) is
// printed; all hold when that is at most 2 s after every drop. A booking told that its save
// may or may not have reached the file (SaveTermin failed with 3042) is logged as "unknown"
// and counted apart, with how many of them are in the file and how many are not: both are
// right.
//   bench_workstation_kills --drops 30 [--seconds 180] [--stations 5]
// With --previous PROGRAM the workstations are another build's bench_booking_workstations
// in its workstation mode (the same bookings on the same fixture, without a log of each
// booking): the same drops, and the same time to save again, with each booking's begin and
// end worked out from the durations the workstation reports back to back (a booking that
// began after the share's return ends quickly unless it waits for a lock: one that ended
// within 2 s counts as saved again); per-booking outcomes are not known there, so the run
// reports its bookings, failures, longest booking, double bookings and the file's check.
//   bench_workstation_kills --drops 30 --previous <other build>/bin/bench_booking_workstations

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mman.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <limits>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

#include "booking/save_termin.h"
#include "platform/db/base/db_error.h"
#include "platform/db/database.h"
#include "platform/db/file/companion_files.h"
#include "refdata/reference_model.h"
#include "support/booking_fixture.h"
#include "support/fixture_database.h"
#include "support/share_control_block.h"

namespace {

constexpr double kMinute = 1.0 / 1440.0;
constexpr int kEveningSlots = 16;  // quarter hours from 20:00
constexpr int kDays = 90;
constexpr int kBlockingPerson = 1;  // the dummy person: the slot is taken for others
constexpr const char* kMarkPrefix = "kill-bench ";
// The pause before each kill, and after the last one before the workstations stop.
constexpr int kLongestPauseMilliseconds = 800;
constexpr int kLastPauseMilliseconds = 3000;
// The longest the others may take to save again after a kill, and every workstation after
// the share's return from a drop.
constexpr qint64 kSaveAgainMicroseconds = 2000000;
// A drop's length, and the quiet at the end of each drop's part of the run.
constexpr int kShortestDropMilliseconds = 100;
constexpr int kLongestDropMilliseconds = 500;
constexpr int kQuietAfterDropMilliseconds = 500;
// Workstations of another build open the file first and start booking together at this
// distance from their launch.
constexpr qint64 kPreviousStartDelayMilliseconds = 3000;

struct Settings {
    int stations = 5;
    int kills = 300;
    bool keepLocks = false;
    int drops = 0;  // drops of the share instead of kills
    int seconds = 180;
    QString previous;  // another build's bench_booking_workstations
};

Settings settingsOf(const QStringList& arguments) {
    Settings settings;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == QLatin1String("--keep-locks"))
            settings.keepLocks = true;
        else if (a == QLatin1String("--stations") && i + 1 < arguments.size())
            settings.stations = arguments.at(++i).toInt();
        else if (a == QLatin1String("--kills") && i + 1 < arguments.size())
            settings.kills = arguments.at(++i).toInt();
        else if (a == QLatin1String("--drops") && i + 1 < arguments.size())
            settings.drops = arguments.at(++i).toInt();
        else if (a == QLatin1String("--seconds") && i + 1 < arguments.size())
            settings.seconds = arguments.at(++i).toInt();
        else if (a == QLatin1String("--previous") && i + 1 < arguments.size())
            settings.previous = arguments.at(++i);
        else
            throw std::runtime_error("unknown argument " + a.toStdString());
    }
    if (settings.stations < 2 || settings.kills < 1)
        throw std::runtime_error("needs at least two workstations and one kill");
    if (settings.drops > 0 && settings.seconds * 1000 / settings.drops <
                                  kLongestDropMilliseconds + kQuietAfterDropMilliseconds)
        throw std::runtime_error("too many drops for the time: give more --seconds");
    if (!settings.previous.isEmpty() && settings.drops <= 0)
        throw std::runtime_error("--previous runs with --drops");
    return settings;
}

// Microseconds of the system's monotonic clock, which all the processes share.
qint64 monotonicMicros() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000LL + now.tv_nsec / 1000;
}

// Microseconds since the epoch, the clock of another build's workstations.
qint64 wallMicros() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec * 1000000LL + now.tv_nsec / 1000;
}

QString markOf(int station, int booking) {
    return QStringLiteral("%1%2.%3").arg(QLatin1String(kMarkPrefix)).arg(station).arg(booking);
}

// --- one workstation ----------------------------------------------------------------------

// The word of the log for a booking's result. A booking told that its save may or may not
// have reached the file belongs under "unknown", which the check counts apart.
const char* outcomeName(const booking::BookingResult& result) {
    switch (result.outcome) {
        case booking::Outcome::Done:
            return "saved";
        case booking::Outcome::Collision:
            return "collision";
        case booking::Outcome::Refused:
            return "refused";
        case booking::Outcome::Failed:
            break;
    }
    return result.error == db::kErrSaveOutcomeUnknown ? "unknown" : "failed";
}

// Books until the stop file is there. Each booking's line in the log: its number, the
// outcome, the begin and end in microseconds, and the reason of a refusal or failure.
int runStation(const QString& path, int station, const QString& logPath, const QString& stop) {
    // The day notes' status as the program's reference data sets it: the collision check
    // leaves out only those.
    refdata::gDayNoteStatusId = refdata::kDayNoteStatusId;
    const int log = ::open(QFile::encodeName(logPath).constData(),
                           O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (log < 0)
        throw std::runtime_error("cannot write the log " + logPath.toStdString());
    db::Database database;
    database.open(path);
    std::mt19937 random(static_cast<unsigned>(monotonicMicros()) + 7919u * unsigned(station));
    std::uniform_int_distribution<int> resourcePick(1, bench::kBookingResources);
    std::uniform_int_distribution<int> dayPick(1, kDays);
    std::uniform_int_distribution<int> slotPick(0, kEveningSlots - 1);
    for (int number = 1; !QFile::exists(stop); ++number) {
        booking::TerminFields fields;
        fields.patId = kBlockingPerson;
        fields.typeId = 0;
        fields.resourceIds = {resourcePick(random)};
        fields.info = markOf(station, number);
        booking::SaveRequest request;
        request.parts = booking::BuildTerminSQL(fields, bench::bookingToday(), QString());
        request.begin =
            bench::bookingToday() + dayPick(random) + 20.0 / 24 + slotPick(random) * 15 * kMinute;
        request.end = request.begin + 15 * kMinute;
        request.typeSelected = true;
        request.now = bench::bookingToday();
        const qint64 begin = monotonicMicros();
        const booking::BookingResult result = booking::SaveTermin(database, request);
        QByteArray line = QByteArray::number(number) + ' ' + outcomeName(result) + ' ' +
                          QByteArray::number(begin) + ' ' + QByteArray::number(monotonicMicros());
        if (result.outcome != booking::Outcome::Done)
            line += ' ' + result.reason.simplified().toUtf8();
        line += '\n';
        if (::write(log, line.constData(), size_t(line.size())) != line.size())
            throw std::runtime_error("cannot write the log " + logPath.toStdString());
    }
    ::close(log);
    return 0;
}

// --- the run ------------------------------------------------------------------------------

// The share's control block, when VESK_BENCH_SHARE_CONTROL names it: keeps the locks of
// closed handles for the run when asked to, and sets it back as it was at the end.
class ShareControl {
  public:
    explicit ShareControl(bool keepLocks) {
        control_ = bench::mapShareControlBlock();
        if (!control_) {
            if (keepLocks)
                throw std::runtime_error("--keep-locks needs VESK_BENCH_SHARE_CONTROL");
            return;
        }
        keptBefore_ = control_->keep_locks.load();
        control_->keep_locks.store(keepLocks ? 1 : 0);
    }
    ~ShareControl() {
        if (!control_)
            return;
        control_->fail.store(DFS_FAIL_OFF);
        control_->keep_locks.store(keptBefore_);
        ::munmap(control_, sizeof(delayfs_ctl));
    }
    ShareControl(const ShareControl&) = delete;
    ShareControl& operator=(const ShareControl&) = delete;

    QString description() const {
        if (!control_)
            return QStringLiteral("not on the simulated share");
        return QStringLiteral("share: %1 us a call, keeps a dead client's locks: %2")
            .arg(control_->delay_ns.load() / 1000)
            .arg(control_->keep_locks.load() ? QStringLiteral("yes") : QStringLiteral("no"));
    }

    bool present() const { return control_ != nullptr; }
    // The share drops (every call answers EIO), or answers again.
    void drop(bool down) { control_->fail.store(down ? DFS_FAIL_EIO : DFS_FAIL_OFF); }

  private:
    delayfs_ctl* control_ = nullptr;
    quint64 keptBefore_ = 0;
};

// A drop of the share: when it began and when the share answered again, on the monotonic
// clock and (its return) on the wall clock.
struct Drop {
    qint64 start = 0;
    qint64 back = 0;
    qint64 backWall = 0;
};

// Drops the share `count` times over `seconds`, each for a random 0.1 to 0.5 s at a random
// moment of its part of the time.
std::vector<Drop> dropAtRandom(ShareControl& share, int count, int seconds, std::mt19937& random) {
    const int part = seconds * 1000 / count;
    std::uniform_int_distribution<int> lengthPick(kShortestDropMilliseconds,
                                                  kLongestDropMilliseconds);
    std::uniform_int_distribution<int> offsetPick(
        0, part - kLongestDropMilliseconds - kQuietAfterDropMilliseconds);
    std::vector<Drop> drops;
    for (int i = 0; i < count; ++i) {
        const int offset = offsetPick(random);
        const int length = lengthPick(random);
        QThread::msleep(static_cast<unsigned long>(offset));
        Drop drop;
        drop.start = monotonicMicros();
        share.drop(true);
        QThread::msleep(static_cast<unsigned long>(length));
        share.drop(false);
        drop.back = monotonicMicros();
        drop.backWall = wallMicros();
        drops.push_back(drop);
        QThread::msleep(static_cast<unsigned long>(part - offset - length));
    }
    return drops;
}

// Prints for each drop the time from the share's return until every workstation had saved
// again, given each workstation's bookings that reached the file's lock (their begin and
// end); returns how many drops took longer than kSaveAgainMicroseconds, or had one never
// save again.
int printSavesAgain(const std::vector<Drop>& drops,
                    const std::vector<std::vector<std::pair<qint64, qint64>>>& saved,
                    bool wallClock) {
    int late = 0;
    std::vector<qint64> all;
    for (size_t i = 0; i < drops.size(); ++i) {
        const Drop& drop = drops[i];
        const qint64 back = wallClock ? drop.backWall : drop.back;
        qint64 every = 0;
        for (const auto& station : saved) {
            qint64 first = -1;
            for (const auto& [begin, end] : station)
                if (begin >= back && (first < 0 || end - back < first))
                    first = end - back;
            every = first < 0 || every < 0 ? -1 : std::max(every, first);
        }
        if (every < 0 || every > kSaveAgainMicroseconds)
            ++late;
        if (every >= 0)
            all.push_back(every);
        std::printf("    drop %2zu: %5.2f s for %3.0f ms; every workstation saved again after %s\n",
                    i + 1, (drop.start - drops.front().start) / 1e6,
                    (drop.back - drop.start) / 1000.0,
                    every < 0 ? "never"
                              : qPrintable(QStringLiteral("%1 ms").arg(every / 1000.0, 0, 'f', 0)));
    }
    std::sort(all.begin(), all.end());
    std::printf(
        "after a drop, every workstation saved again after: median %.0f ms, longest %.0f ms; "
        "later than 2 s or never: %d of %zu\n",
        all.empty() ? 0.0 : all.at(all.size() / 2) / 1000.0,
        all.empty() ? 0.0 : all.back() / 1000.0, late, drops.size());
    return late;
}

struct Booking {
    int number = 0;
    QByteArray outcome;
    qint64 begin = 0;
    qint64 end = 0;
    QByteArray reason;
};

std::vector<Booking> readLog(const QString& path) {
    QFile file(path);
    std::vector<Booking> bookings;
    if (!file.open(QIODevice::ReadOnly))
        return bookings;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 4)
            continue;
        bookings.push_back({fields.at(0).toInt(), fields.at(1), fields.at(2).toLongLong(),
                            fields.at(3).toLongLong(), fields.mid(4).join(' ')});
    }
    return bookings;
}

struct Kill {
    int station = 0;
    qint64 at = 0;
};

class Run {
  public:
    explicit Run(QString path) : path_(std::move(path)), random_(std::random_device{}()) {
        if (!logs_.isValid())
            throw std::runtime_error("cannot make a folder for the logs");
    }

    void start(int count) {
        for (int i = 0; i < count; ++i)
            startStation();
    }

    void killAtRandom() {
        std::uniform_int_distribution<int> pause(0, kLongestPauseMilliseconds);
        QThread::msleep(static_cast<unsigned long>(pause(random_)));
        // One that is booking: it has reported a booking (a new workstation opens the file
        // first).
        std::vector<size_t> booking;
        while (booking.empty()) {
            for (size_t i = 0; i < running_.size(); ++i)
                if (QFileInfo(logFile(running_.at(i).number)).size() > 0)
                    booking.push_back(i);
            if (booking.empty())
                QThread::msleep(10);
        }
        std::uniform_int_distribution<size_t> pick(0, booking.size() - 1);
        const size_t victim = booking.at(pick(random_));
        Running& station = running_.at(victim);
        kills_.push_back({station.number, monotonicMicros()});
        station.process->kill();
        if (!station.process->waitForFinished(30000))
            throw std::runtime_error("a killed workstation did not end");
        running_.erase(running_.begin() + std::ptrdiff_t(victim));
        startStation();
    }

    // Once every workstation has booked, the share drops `count` times over `seconds`.
    void dropAtRandom(ShareControl& share, int count, int seconds) {
        for (const Running& station : running_)
            while (QFileInfo(logFile(station.number)).size() == 0)
                QThread::msleep(10);
        drops_ = ::dropAtRandom(share, count, seconds, random_);
    }

    void stop() {
        QThread::msleep(kLastPauseMilliseconds);
        QFile stop(stopFile());
        if (!stop.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the stop file");
        for (Running& station : running_) {
            station.process->waitForFinished(-1);
            if (station.process->exitStatus() != QProcess::NormalExit ||
                station.process->exitCode() != 0)
                ++crashed_;
        }
        running_.clear();
    }

    // Checks the file against the logs and prints the findings; true when all hold.
    bool check() {
        QHash<QString, int> inFile;  // mark: rows
        {
            sqlite3* handle = bench::openPlain(path_, SQLITE_OPEN_READONLY);
            sqlite3_stmt* statement = nullptr;
            bench::check(handle,
                         sqlite3_prepare_v2(handle, "SELECT Info FROM Termine WHERE Info >= ?1", -1,
                                            &statement, nullptr),
                         "prepare the marks");
            sqlite3_bind_text(statement, 1, kMarkPrefix, -1, SQLITE_STATIC);
            while (sqlite3_step(statement) == SQLITE_ROW) {
                const QString info = QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
                if (info.startsWith(QLatin1String(kMarkPrefix)))
                    ++inFile[info];
            }
            sqlite3_finalize(statement);
            sqlite3_close(handle);
        }
        QSet<int> killed;
        for (const Kill& kill : kills_)
            killed.insert(kill.station);

        QHash<QByteArray, int> outcomes;
        QStringList reasons;
        int savedMissing = 0;
        int unsavedPresent = 0;
        int unknownPresent = 0;
        qint64 longest = 0;
        qint64 firstBegin = std::numeric_limits<qint64>::max();
        qint64 lastEnd = 0;
        int twice = 0;
        int unreportedLanded = 0;
        QSet<QString> explained;
        std::vector<std::vector<Booking>> logs(static_cast<size_t>(nextStation_));
        for (int station = 0; station < nextStation_; ++station) {
            logs[size_t(station)] = readLog(logFile(station));
            int last = 0;
            for (const Booking& b : logs[size_t(station)]) {
                ++outcomes[b.outcome];
                longest = std::max(longest, b.end - b.begin);
                firstBegin = std::min(firstBegin, b.begin);
                lastEnd = std::max(lastEnd, b.end);
                const QString mark = markOf(station, b.number);
                const int rows = inFile.value(mark);
                explained.insert(mark);
                last = b.number;
                if (rows > 1)
                    ++twice;
                if (b.outcome == "unknown") {
                    // Told that it may or may not be in the file: either is right.
                    unknownPresent += rows > 0 ? 1 : 0;
                } else if (b.outcome == "saved" && rows == 0) {
                    ++savedMissing;
                    std::printf("    reported saved, not in the file: %s\n", qPrintable(mark));
                } else if (b.outcome != "saved" && rows > 0) {
                    ++unsavedPresent;
                    std::printf("    reported %s, in the file: %s (%s)\n", b.outcome.constData(),
                                qPrintable(mark), b.reason.constData());
                }
                if (b.outcome == "refused" || b.outcome == "failed")
                    reasons << QString::fromUtf8(b.outcome + ": " + b.reason);
            }
            if (killed.contains(station)) {
                const QString unreported = markOf(station, last + 1);
                explained.insert(unreported);
                unreportedLanded += inFile.value(unreported) > 0 ? 1 : 0;
                twice += inFile.value(unreported) > 1 ? 1 : 0;
            }
        }
        int unexplained = 0;
        for (auto it = inFile.cbegin(); it != inFile.cend(); ++it) {
            if (!explained.contains(it.key())) {
                ++unexplained;
                std::printf("    in the file, never booked or reported: %s\n",
                            qPrintable(it.key()));
            }
        }

        // After each kill: the first booking that another workstation began after it and
        // that reached the file's lock (saved, or found the slot taken). After each drop:
        // every workstation's first such booking begun after the share's return.
        std::vector<qint64> again;
        int late = 0;
        if (!drops_.empty()) {
            std::vector<std::vector<std::pair<qint64, qint64>>> saved(
                static_cast<size_t>(nextStation_));
            for (int station = 0; station < nextStation_; ++station)
                for (const Booking& b : logs[size_t(station)])
                    if (b.outcome == "saved" || b.outcome == "collision")
                        saved[size_t(station)].emplace_back(b.begin, b.end);
            late = printSavesAgain(drops_, saved, false);
        }
        for (const Kill& kill : kills_) {
            qint64 first = -1;
            for (int station = 0; station < nextStation_; ++station) {
                if (station == kill.station)
                    continue;
                for (const Booking& b : logs[size_t(station)])
                    if (b.begin >= kill.at && (b.outcome == "saved" || b.outcome == "collision") &&
                        (first < 0 || b.end - kill.at < first))
                        first = b.end - kill.at;
            }
            if (first < 0 || first > kSaveAgainMicroseconds)
                ++late;
            if (first >= 0)
                again.push_back(first);
        }
        std::sort(again.begin(), again.end());
        auto at = [&again](double share) {
            return again.empty()
                       ? 0.0
                       : again.at(std::min(again.size() - 1, size_t(share * again.size()))) /
                             1000.0;
        };

        const int overlaps = int(bench::overlappingBookings(path_));
        QStringList integrity;
        {
            db::Database database;
            database.open(path_);
            integrity = database.integrityCheck();
        }
        std::printf(
            "bookings: %d saved, %d collisions, %d refused, %d failed, %d told as unknown; "
            "longest %.0f ms; %d workstations, %d killed, %d ended otherwise than asked\n",
            outcomes.value("saved"), outcomes.value("collision"), outcomes.value("refused"),
            outcomes.value("failed"), outcomes.value("unknown"), longest / 1000.0, nextStation_,
            int(kills_.size()), crashed_);
        std::printf(
            "    saved a minute: %.0f\n",
            outcomes.value("saved") * 60e6 / double(std::max<qint64>(1, lastEnd - firstBegin)));
        reasons.removeDuplicates();
        for (const QString& reason : std::as_const(reasons))
            std::printf("    %s\n", qPrintable(reason));
        std::printf("reported saved and not in the file: %d\n", savedMissing);
        std::printf("reported not saved and in the file: %d\n", unsavedPresent);
        std::printf("told as unknown: %d in the file, %d not in it\n", unknownPresent,
                    outcomes.value("unknown") - unknownPresent);
        std::printf(
            "in the file without a report: %d (besides %d of the %d killed "
            "workstations' unreported bookings)\n",
            unexplained, unreportedLanded, int(kills_.size()));
        std::printf("in the file twice: %d; double bookings: %d; integrity check: %s\n", twice,
                    overlaps, qPrintable(integrity.join(QStringLiteral("; "))));
        if (drops_.empty())
            std::printf(
                "after a kill, the first booking another workstation began ended after: "
                "median %.0f ms, p90 %.0f ms, longest %.0f ms; later than 2 s or never: %d\n",
                at(0.5), at(0.9), again.empty() ? 0.0 : again.back() / 1000.0, late);
        const bool sound = savedMissing == 0 && unsavedPresent == 0 && unexplained == 0 &&
                           twice == 0 && overlaps == 0 && late == 0 && crashed_ == 0 &&
                           integrity == QStringList{QStringLiteral("ok")};
        std::printf("%s\n", sound ? "all held" : "NOT ALL HELD");
        return sound;
    }

  private:
    struct Running {
        int number = 0;
        std::unique_ptr<QProcess> process;
    };

    QString logFile(int station) const {
        return logs_.filePath(QStringLiteral("station-%1.log").arg(station));
    }
    QString stopFile() const { return logs_.filePath(QStringLiteral("stop")); }

    void startStation() {
        Running station{nextStation_++, std::make_unique<QProcess>()};
        station.process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        station.process->setStandardOutputFile(QProcess::nullDevice());
        station.process->start(QCoreApplication::applicationFilePath(),
                               {QStringLiteral("--station"), QString::number(station.number),
                                QStringLiteral("--path"), path_, QStringLiteral("--log"),
                                logFile(station.number), QStringLiteral("--stop"), stopFile()});
        if (!station.process->waitForStarted())
            throw std::runtime_error("cannot start a workstation");
        running_.push_back(std::move(station));
    }

    QString path_;
    QTemporaryDir logs_;
    std::mt19937 random_;
    std::vector<Running> running_;
    std::vector<Kill> kills_;
    std::vector<Drop> drops_;
    int nextStation_ = 0;
    int crashed_ = 0;
};

void removeWorkingCopy(const QString& path) {
    QFile::remove(path);
    db::removeCompanionFiles(path);
}

// Another build's workstations (bench_booking_workstations in its workstation mode) book
// for `seconds` from a common start while the share drops. Each reports its bookings'
// durations in order, so the begin and end of each are worked out from the start.
bool runPrevious(const Settings& settings, ShareControl& share, const QString& path) {
    const qint64 startAt = QDateTime::currentMSecsSinceEpoch() + kPreviousStartDelayMilliseconds;
    std::vector<std::unique_ptr<QProcess>> stations;
    for (int i = 0; i < settings.stations; ++i) {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(settings.previous,
                       {QStringLiteral("--station"), QString::number(i), QStringLiteral("--start"),
                        QString::number(startAt), QStringLiteral("--seconds"),
                        QString::number(settings.seconds), QStringLiteral("--path"), path});
        if (!process->waitForStarted())
            throw std::runtime_error("cannot start " + settings.previous.toStdString());
        stations.push_back(std::move(process));
    }
    QThread::msleep(static_cast<unsigned long>(
        std::max<qint64>(0, startAt - QDateTime::currentMSecsSinceEpoch())));
    std::mt19937 random(std::random_device{}());
    // The last part of the run is the workstations' own; the drops come before it.
    const std::vector<Drop> drops = dropAtRandom(
        share, settings.drops, settings.seconds - kLastPauseMilliseconds / 1000, random);

    std::vector<std::vector<std::pair<qint64, qint64>>> quick(stations.size());
    int bookings = 0;
    int saved = 0;
    int collisions = 0;
    qint64 longest = 0;
    QStringList failures;
    for (size_t i = 0; i < stations.size(); ++i) {
        QProcess& process = *stations[i];
        process.waitForFinished(-1);
        const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
        if (process.exitCode() != 0 || lines.size() < 2)
            throw std::runtime_error("a workstation of the other build failed");
        const QList<QByteArray> counts = lines.at(0).split(' ');
        saved += counts.value(0).toInt();
        collisions += counts.value(1).toInt();
        qint64 at = startAt * 1000;
        for (const QByteArray& field : lines.at(1).split(' ')) {
            if (field.isEmpty())
                continue;
            const qint64 micros = field.toLongLong();
            ++bookings;
            longest = std::max(longest, micros);
            // Only a booking that waited for a lock takes longer.
            if (micros <= kSaveAgainMicroseconds)
                quick[i].emplace_back(at, at + micros);
            at += micros;
        }
        for (int line = 2; line < lines.size(); ++line)
            if (!lines.at(line).isEmpty())
                failures << QString::fromUtf8(lines.at(line));
    }
    const int late = printSavesAgain(drops, quick, true);
    const long long overlaps = bench::overlappingBookings(path);
    QStringList integrity;
    {
        db::Database database;
        database.open(path);
        integrity = database.integrityCheck();
    }
    std::printf(
        "bookings: %d, %d saved (%.0f a minute), %d collisions, %lld failed; longest %.0f ms\n",
        bookings, saved, saved * 60.0 / settings.seconds, collisions,
        static_cast<long long>(failures.size()), longest / 1000.0);
    failures.removeDuplicates();
    for (const QString& failure : std::as_const(failures))
        std::printf("    failed: %s\n", qPrintable(failure));
    std::printf("double bookings: %lld; integrity check: %s\n", overlaps,
                qPrintable(integrity.join(QStringLiteral("; "))));
    const bool sound = late == 0 && overlaps == 0 && integrity == QStringList{QStringLiteral("ok")};
    std::printf("%s\n", sound ? "all held" : "NOT ALL HELD");
    return sound;
}

int runAll(const Settings& settings) {
    ShareControl share(settings.keepLocks);
    if (settings.drops > 0 && !share.present())
        throw std::runtime_error("--drops needs VESK_BENCH_SHARE_CONTROL");
    bench::ensureBookingFixture();
    const QString path =
        QDir(bench::chosenFolder()).filePath(QStringLiteral("vesk_bench_workstation_kills.mdb"));
    removeWorkingCopy(path);
    if (!QFile::copy(bench::bookingFixtureFile(), path))
        throw std::runtime_error("cannot copy the fixture to " + path.toStdString());
    if (settings.drops > 0)
        std::printf(
            "%s, %d workstations%s, %d drops over %d s; %s\n", qPrintable(path), settings.stations,
            settings.previous.isEmpty() ? ""
                                        : qPrintable(QStringLiteral(" of ") + settings.previous),
            settings.drops, settings.seconds, qPrintable(share.description()));
    else
        std::printf("%s, %d workstations, %d kills; %s\n", qPrintable(path), settings.stations,
                    settings.kills, qPrintable(share.description()));
    std::fflush(stdout);
    bool sound = false;
    if (!settings.previous.isEmpty()) {
        sound = runPrevious(settings, share, path);
    } else {
        Run run(path);
        run.start(settings.stations);
        if (settings.drops > 0) {
            run.dropAtRandom(share, settings.drops, settings.seconds);
        } else {
            for (int kill = 0; kill < settings.kills; ++kill)
                run.killAtRandom();
        }
        run.stop();
        sound = run.check();
    }
    removeWorkingCopy(path);
    return sound ? 0 : 1;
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
                              valueOf("--log"), valueOf("--stop"));
        }
        return runAll(settingsOf(arguments));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_workstation_kills: %s\n", e.what());
        return 1;
    }
}
