// A busy workstation whose release of the write lock the share refuses for good (a server
// restart left its descriptor stale), as the program meets it: one of its connections reads
// the 200,000 appointments of the booking fixture back to back (a scan of the whole of Termine
// each time), another saves one appointment after the other, and a third saves (or rolls a
// save back) while the share refuses the release of its lock. Another workstation (this program
// started again) is told to save right before each refusal. Rounds of three kinds follow one
// another at random moments of the reader's scans: the release refused at the end of a save
// (the lock of a writer that wrote the file), at the end of a save rolled back (one that the
// collision check refused: the lock of a writer that wrote nothing), and none refused.
// Measured per round, from the refusal (or the save's end): the time until the other
// workstation's save ended, and until this workstation's writer saved again; and the failures
// each of them and the reader met, by error number. The load average is printed before and
// after the run.
//
// Run by hand on the simulated network share (tests/support/delayfs) at 1 ms per call:
//   delayfs <backing> <control> <mount> -f -o max_threads=64
//   dfsctl <control> delay 1000
//   export VESK_BENCH_FOLDER=<mount> VESK_BENCH_SHARE_CONTROL=<control>
//   bench_refused_release [--rounds N] [--whole-rows]
// N rounds of each kind (20 unless given); with --whole-rows the reader reads every row whole
// into a recordset instead of summing a column: a long read, which holds the others up as long
// with and without a refusal.

#include <sys/mman.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/db/base/db_error.h"
#include "platform/db/database.h"
#include "platform/db/file/companion_files.h"
#include "support/booking_fixture.h"
#include "support/fixture_database.h"
#include "support/share_control_block.h"

namespace {

// SQLite's lock of a writer: the pending and the reserved byte, given up together.
constexpr quint64 kWriteLockBytes = 0x40000000;
constexpr qint64 kSavedWithinMicroseconds = 2000000;
// The pause before each round, so that it comes at a random moment of the reader's scan.
constexpr int kShortestPauseMilliseconds = 300;
constexpr int kLongestPauseMilliseconds = 1500;
// The reader's scans: a sum over a column of every row (its pages mostly kept in memory, the
// scan short), or with --whole-rows every row read whole into a recordset (a long read).
constexpr const char* kSumScan = "SELECT Sum(Arrival_Id) AS n FROM Termine";
constexpr const char* kWholeRowsScan = "SELECT * FROM Termine";

qint64 monotonicMicros() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000LL + now.tv_nsec / 1000;
}

QString loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

// Saves one appointment of its own in a transaction of its own; the error number, 0 when saved.
int saveOne(db::Database& database, int mark) {
    try {
        db::Transaction transaction(database);
        database.execute(
            "INSERT INTO Termine (Datum_Beginn, Datum_Ende, Patient_Id, Resources, Info) VALUES "
            "(?, ?, 0, 'D1;', ?)",
            {vb::Variant::fromDate(bench::bookingToday() + 400),
             vb::Variant::fromDate(bench::bookingToday() + 400.01),
             QStringLiteral("refused-release %1").arg(mark)});
        transaction.commit();
        return 0;
    } catch (const db::DbError& error) {
        return error.number();
    }
}

QString roundFile(const QString& sync, const char* what, int round) {
    return QDir(sync).filePath(QStringLiteral("%1-%2").arg(QLatin1String(what)).arg(round));
}

void waitFor(const QString& path, qint64 timeoutMicros) {
    const qint64 until = monotonicMicros() + timeoutMicros;
    while (!QFile::exists(path)) {
        if (monotonicMicros() > until)
            throw std::runtime_error("gave up waiting for " + path.toStdString());
        QThread::usleep(200);
    }
}

// --- the other workstation ----------------------------------------------------------------

// Each round, once told, saves, and leaves a file with its error number and when it ended.
int runOther(const QString& path, const QString& sync, int rounds) {
    db::Database database;
    database.open(path);
    for (int round = 0; round < rounds; ++round) {
        waitFor(roundFile(sync, "go", round), 600'000'000);
        const int error = saveOne(database, 1000000 + round);
        const qint64 ended = monotonicMicros();
        const QString answer = roundFile(sync, "saved", round);
        QFile file(answer + QStringLiteral(".part"));
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write " + answer.toStdString());
        file.write(QByteArray::number(error) + ' ' + QByteArray::number(ended));
        file.close();
        if (!QFile::rename(answer + QStringLiteral(".part"), answer))
            throw std::runtime_error("cannot write " + answer.toStdString());
    }
    return 0;
}

// --- the busy workstation -----------------------------------------------------------------

class ShareControl {
  public:
    ShareControl() {
        control_ = bench::mapShareControlBlock();
        if (!control_)
            throw std::runtime_error("needs the simulated share: VESK_BENCH_SHARE_CONTROL");
    }
    ~ShareControl() {
        control_->refuse_unlock_len.store(0);
        ::munmap(control_, sizeof(delayfs_ctl));
    }
    ShareControl(const ShareControl&) = delete;
    ShareControl& operator=(const ShareControl&) = delete;

    // The next release of the write lock fixes on its descriptor, which can't give it up again.
    void refuseRelease() {
        control_->refused_fixed.store(0);
        control_->refuse_unlock_start.store(kWriteLockBytes);
        control_->refuse_unlock_len.store(2);
    }
    // The refused descriptor has been closed (or nothing was refused).
    bool refusalOver() const { return control_->refuse_unlock_len.load() == 0; }
    quint64 refused() const { return control_->unlocks_refused.load(); }
    quint64 delayMicros() const { return control_->delay_ns.load() / 1000; }

  private:
    delayfs_ctl* control_ = nullptr;
};

// What one connection's loop met: the end of each save (or scan), and failures by number.
struct Activity {
    std::mutex mutex;
    std::vector<qint64> ends;
    std::vector<qint64> lengths;
    QMap<int, int> failures;

    void note(qint64 begin, int error) {
        const qint64 end = monotonicMicros();
        const std::lock_guard lock(mutex);
        if (error != 0) {
            ++failures[error];
            return;
        }
        ends.push_back(end);
        lengths.push_back(end - begin);
    }
    // The first end after `moment`, 0 when none yet.
    qint64 firstAfter(qint64 moment) {
        const std::lock_guard lock(mutex);
        const auto it = std::upper_bound(ends.begin(), ends.end(), moment);
        return it == ends.end() ? 0 : *it;
    }
};

QString millis(std::vector<qint64> micros) {
    if (micros.empty())
        return QStringLiteral("none");
    std::sort(micros.begin(), micros.end());
    const auto over = std::count_if(micros.begin(), micros.end(),
                                    [](qint64 m) { return m > kSavedWithinMicroseconds; });
    return QStringLiteral("median %1 ms, 90th percentile %2 ms, longest %3 ms, %4 of %5 over 2 s")
        .arg(micros.at(micros.size() / 2) / 1000)
        .arg(micros.at(micros.size() * 9 / 10) / 1000)
        .arg(micros.back() / 1000)
        .arg(over)
        .arg(micros.size());
}

QString failuresOf(const QMap<int, int>& failures) {
    QStringList parts;
    for (auto it = failures.begin(); it != failures.end(); ++it)
        parts << QStringLiteral("%1 x %2").arg(it.value()).arg(it.key());
    return parts.isEmpty() ? QStringLiteral("none") : parts.join(QStringLiteral(", "));
}

int runBusy(int rounds, bool wholeRows) {
    ShareControl share;
    bench::ensureBookingFixture();
    const QString path =
        QDir(bench::chosenFolder()).filePath(QStringLiteral("vesk_bench_refused_release.mdb"));
    QFile::remove(path);
    db::removeCompanionFiles(path);
    if (!QFile::copy(bench::bookingFixtureFile(), path))
        throw std::runtime_error("cannot copy the fixture to " + path.toStdString());
    const char* scan = wholeRows ? kWholeRowsScan : kSumScan;
    std::printf(
        "%s, %d rounds of each kind; the reader: %s; share: %llu us a call; load average "
        "before: %s\n",
        qPrintable(path), rounds, scan, static_cast<unsigned long long>(share.delayMicros()),
        qPrintable(loadAverage()));
    std::fflush(stdout);

    QTemporaryDir sync;
    // A round of each kind for every refusal asked for.
    const int allRounds = 3 * rounds;
    QProcess other;
    other.setProcessChannelMode(QProcess::ForwardedChannels);
    other.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--other"), QStringLiteral("--path"), path, QStringLiteral("--sync"),
         sync.path(), QStringLiteral("--rounds"), QString::number(allRounds)});
    if (!other.waitForStarted())
        throw std::runtime_error("cannot start the other workstation");

    std::atomic<bool> stop{false};
    Activity reads;
    Activity writes;
    std::thread reader([&] {
        db::Database database;
        database.open(path);
        while (!stop.load()) {
            const qint64 begin = monotonicMicros();
            int error = 0;
            try {
                database.openRecordset(QString::fromLatin1(scan), db::RecordsetType::ForwardOnly);
            } catch (const db::DbError& failure) {
                error = failure.number();
            }
            reads.note(begin, error);
        }
    });
    std::thread writer([&] {
        db::Database database;
        database.open(path);
        for (int n = 0; !stop.load(); ++n) {
            const qint64 begin = monotonicMicros();
            writes.note(begin, saveOne(database, n));
        }
    });

    db::Database busy;
    busy.open(path);
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> pausePick(kShortestPauseMilliseconds,
                                                 kLongestPauseMilliseconds);
    // Each kind of round: the refused release ends a save (the lock of a writer that wrote
    // the file), a save that was rolled back (one that the collision check refused: the lock
    // of a writer that wrote nothing), or there is no refusal.
    enum Kind { Committed, RolledBack, NotRefused, kKinds };
    std::vector<qint64> others[kKinds], own[kKinds];
    QMap<int, int> otherFailures;
    int busyFailures = 0;
    for (int round = 0; round < allRounds; ++round) {
        const Kind kind = Kind(round % kKinds);
        QThread::msleep(static_cast<unsigned long>(pausePick(random)));
        // The moment the share refused the release (the connection's save or rollback returns
        // only once its handle is open again, after the renewal), or where none is refused,
        // the end of the save.
        std::atomic<qint64> refusedAt{0};
        std::thread watching;
        {
            db::Transaction transaction(busy);
            busy.openRecordset(
                QStringLiteral("SELECT Count(*) AS n FROM Termine WHERE Datum_Beginn > %1")
                    .arg(bench::bookingToday()),
                db::RecordsetType::ForwardOnly);
            if (kind == Committed)
                busy.execute("UPDATE Termine SET Arrival_Id = Arrival_Id WHERE Kennummer = ?",
                             {1 + round});
            QFile go(roundFile(sync.path(), "go", round));
            go.open(QIODevice::WriteOnly);
            go.close();
            if (kind != NotRefused) {
                const quint64 before = share.refused();
                share.refuseRelease();
                watching = std::thread([&share, &refusedAt, before] {
                    const qint64 until = monotonicMicros() + 120'000'000;
                    while (share.refused() == before && monotonicMicros() < until)
                        QThread::usleep(50);
                    refusedAt = monotonicMicros();
                });
            }
            try {
                // Rolled back where it is not committed.
                if (kind == Committed)
                    transaction.commit();
            } catch (const db::DbError&) {
                ++busyFailures;
            }
        }
        if (watching.joinable())
            watching.join();
        const qint64 moment = kind == NotRefused ? monotonicMicros() : refusedAt.load();
        const QString answer = roundFile(sync.path(), "saved", round);
        waitFor(answer, 120'000'000);
        QFile file(answer);
        file.open(QIODevice::ReadOnly);
        const QList<QByteArray> fields = file.readAll().split(' ');
        if (const int error = fields.value(0).toInt(); error != 0)
            ++otherFailures[error];
        else
            others[kind].push_back(fields.value(1).toLongLong() - moment);
        qint64 ownSave = 0;
        const qint64 until = monotonicMicros() + 120'000'000;
        while ((ownSave = writes.firstAfter(moment)) == 0 && monotonicMicros() < until)
            QThread::usleep(500);
        if (ownSave > 0)
            own[kind].push_back(ownSave - moment);
        // The next round begins once the refused descriptor is closed.
        while (!share.refusalOver() && monotonicMicros() < until)
            QThread::usleep(500);
    }
    stop = true;
    reader.join();
    writer.join();
    other.waitForFinished(60000);

    const char* kinds[kKinds] = {"a refused release after a save",
                                 "a refused release after a save rolled back", "no refusal"};
    for (int kind = 0; kind < kKinds; ++kind) {
        std::printf("%s: the other workstation saved %s\n", kinds[kind],
                    qPrintable(millis(others[kind])));
        std::printf("    this workstation's writer saved again %s\n",
                    qPrintable(millis(own[kind])));
    }
    std::printf(
        "failed saves: the other workstation %s; this workstation's writer %s; the "
        "refused commits %d\n",
        qPrintable(failuresOf(otherFailures)), qPrintable(failuresOf(writes.failures)),
        busyFailures);
    std::printf("scans of Termine: %zu, %s; failed: %s\n", reads.lengths.size(),
                qPrintable(millis(reads.lengths)), qPrintable(failuresOf(reads.failures)));
    std::printf("releases refused by the share: %llu; load average after: %s\n",
                static_cast<unsigned long long>(share.refused()), qPrintable(loadAverage()));
    QFile::remove(path);
    db::removeCompanionFiles(path);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const auto valueOf = [&](const char* name, const QString& otherwise) {
        const qsizetype at = arguments.indexOf(QLatin1String(name));
        return at > 0 ? arguments.value(at + 1) : otherwise;
    };
    try {
        const int rounds = valueOf("--rounds", QStringLiteral("20")).toInt();
        if (arguments.contains(QStringLiteral("--other")))
            return runOther(valueOf("--path", QString()), valueOf("--sync", QString()), rounds);
        return runBusy(rounds, arguments.contains(QStringLiteral("--whole-rows")));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_refused_release: %s\n", e.what());
        return 1;
    }
}
