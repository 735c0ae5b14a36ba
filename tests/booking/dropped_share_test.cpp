// A workstation saving on a network share that drops for a few seconds in the middle of a
// commit: every save is whole or absent, every failure is reported as one, and once the
// share is back the workstation saves again at once, its journal rolled back and gone.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <thread>

#include "booking/save_termin.h"
#include "booking_fixture.h"
#include "core/texts.h"
#include "platform/db/base/db_error.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/vb/clock.h"
#include "support/file_barrier.h"
#include "support/simulated_share.h"
#include "support/test_process.h"

namespace {

constexpr const char* kDatabaseVariable = "VESK_SHARE_WRITER_DATABASE";
constexpr const char* kStopVariable = "VESK_SHARE_WRITER_STOP";
constexpr const char* kTagVariable = "VESK_SHARE_WRITER_TAG";
constexpr int kDropMilliseconds = 3000;
constexpr int kBackWithinMilliseconds = 2000;

// Saves a new appointment every 100 ms until told to stop, each with its own info text, and
// reports each on stdout: "<n> done" or "<n> failed <reason>".
TEST(ShareWriterProcess, SavesEveryTenthOfASecond) {
    const QString path = qEnvironmentVariable(kDatabaseVariable);
    if (path.isEmpty())
        GTEST_SKIP() << "runs as the writer of ADroppedShare";
    installBookingModel();
    db::Database database;
    database.open(path);
    const QString stop = qEnvironmentVariable(kStopVariable);
    const QString tag = qEnvironmentVariable(kTagVariable);
    const vb::OleDate day = vb::toOleDate(QDate(2027, 6, 2));
    for (int n = 0; !QFile::exists(stop); ++n) {
        booking::SaveRequest request;
        booking::TerminFields fields = BookingFixture::newAppointment({1});
        fields.info = tag + QString::number(n);
        request.parts = booking::BuildTerminSQL(fields, vb::Now(), QString());
        request.begin = day + (n % 600) / 1440.0;
        request.end = request.begin + 15.0 / 1440;
        request.typeSelected = true;
        request.now = vb::Now();
        const booking::BookingResult result = booking::SaveTermin(database, request);
        const QString line =
            result.done() ? QStringLiteral("%1 done").arg(n)
                          : QStringLiteral("%1 failed %2").arg(n).arg(result.reason.simplified());
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
        QThread::msleep(100);
    }
}

// Where in a commit the share drops. A commit in the rollback journal writes the journal,
// syncs it twice (its pages, then its header), writes the database's pages, syncs the
// database and deletes the journal.
enum class Moment { JournalWrites, PageWrites, JournalDelete };

struct DropCase {
    const char* name;
    Moment moment;
};

// Watches the share's calls and drops it at the chosen moment of the fourth commit that it
// sees begin, for kDropMilliseconds.
class ShareDropper {
  public:
    ShareDropper(SimulatedShare& share, Moment moment) : share_(share), moment_(moment) {
        clock_.start();
        thread_ = std::thread([this] { run(); });
    }
    ~ShareDropper() {
        quit_ = true;
        thread_.join();
    }
    bool dropped() const { return backAt_.load() > 0; }
    // Milliseconds of the test's clock when the share answered again (0 before).
    qint64 backAt() const { return backAt_.load(); }
    qint64 now() const { return clock_.elapsed(); }

  private:
    using Calls = SimulatedShare::Calls;

    bool due(quint64 writes, quint64 syncs, quint64 meta) {
        switch (moment_) {
            case Moment::JournalWrites:
                return writes >= 2;
            case Moment::PageWrites:
                if (syncs >= 2 && writesAtSync_ == kUnset)
                    writesAtSync_ = writes;
                return writesAtSync_ != kUnset && writes >= writesAtSync_ + 2;
            case Moment::JournalDelete:
                if (syncs >= 3 && metaAtSync_ == kUnset)
                    metaAtSync_ = meta;
                return metaAtSync_ != kUnset && meta > metaAtSync_;
        }
        return false;
    }

    void run() {
        quint64 unlinks = share_.calls(Calls::Unlinks);
        quint64 writes = 0, syncs = 0, meta = 0;
        int commits = 0;
        while (!quit_ && clock_.elapsed() < 30000) {
            // A deleted journal ends a commit; the next one's calls count from there.
            if (share_.calls(Calls::Unlinks) != unlinks) {
                unlinks = share_.calls(Calls::Unlinks);
                writes = share_.calls(Calls::Writes);
                syncs = share_.calls(Calls::Syncs);
                meta = share_.calls(Calls::Meta);
                writesAtSync_ = metaAtSync_ = kUnset;
                ++commits;
            }
            if (commits >= 3 &&
                due(share_.calls(Calls::Writes) - writes, share_.calls(Calls::Syncs) - syncs,
                    share_.calls(Calls::Meta) - meta)) {
                share_.fail(SimulatedShare::Fail::Eio);
                QThread::msleep(kDropMilliseconds);
                share_.fail(SimulatedShare::Fail::Off);
                backAt_ = clock_.elapsed();
                return;
            }
            QThread::usleep(100);
        }
    }

    static constexpr quint64 kUnset = ~quint64(0);
    SimulatedShare& share_;
    Moment moment_;
    QElapsedTimer clock_;
    quint64 writesAtSync_ = kUnset;
    quint64 metaAtSync_ = kUnset;
    std::atomic<bool> quit_{false};
    std::atomic<qint64> backAt_{0};
    std::thread thread_;
};

class ADroppedShare : public BookingFixture {
  protected:
    void SetUp() override {
        if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        BookingFixture::SetUp();
        share_ = std::make_unique<SimulatedShare>();
        ASSERT_TRUE(share_->mounted());
        ASSERT_TRUE(QFile::copy(path(), share_->backingPath(QStringLiteral("vesk.mdb"))));
    }
    void TearDown() override {
        share_.reset();
        BookingFixture::TearDown();
    }

    // The info texts of the appointments stored on the share that begin with the tag.
    QSet<QString> savedWith(const QString& tag) {
        db::Database stored;
        stored.open(share_->backingPath(QStringLiteral("vesk.mdb")));
        EXPECT_EQ(stored.integrityCheck(), QStringList{QStringLiteral("ok")});
        QSet<QString> infos;
        db::Recordset rs =
            stored.openRecordset(QStringLiteral("SELECT Info FROM Termine WHERE Info LIKE ?"),
                                 db::RecordsetType::Snapshot, {tag + QLatin1Char('*')});
        for (; !rs.eof(); rs.moveNext())
            infos << rs.value(QStringLiteral("Info")).toString();
        return infos;
    }

    std::unique_ptr<SimulatedShare> share_;
};

TEST_F(ADroppedShare, LosesNoSaveAndSavesAgainOnceItIsBack) {
    const DropCase cases[] = {{"journal", Moment::JournalWrites},
                              {"pages", Moment::PageWrites},
                              {"delete", Moment::JournalDelete}};
    for (const DropCase& drop : cases) {
        SCOPED_TRACE(drop.name);
        const QString tag = QStringLiteral("%1 ").arg(QLatin1String(drop.name));
        // Every call takes 2 ms, so that the drop meets its moment; the journal's deletion
        // is seen only when lookups and deletions wait as well.
        share_->setDelay(2000, drop.moment == Moment::JournalDelete);
        QTemporaryDir sync;
        TestProcess writer(QStringLiteral("ShareWriterProcess.SavesEveryTenthOfASecond"));
        writer.setVariable(kDatabaseVariable, share_->path(QStringLiteral("vesk.mdb")));
        writer.setVariable(kStopVariable, sync.filePath(QStringLiteral("stop")));
        writer.setVariable(kTagVariable, tag);
        writer.setChannelMode(QProcess::SeparateChannels);
        ASSERT_TRUE(writer.start());

        ShareDropper dropper(*share_, drop.moment);
        QSet<QString> done;
        QStringList failures;
        qint64 savedAgainAt = 0;
        int savesAfterDrop = 0;
        QByteArray pending;
        auto readReports = [&] {
            pending += writer.process().readAllStandardOutput();
            const qsizetype end = pending.lastIndexOf('\n');
            if (end < 0)
                return;
            for (const QByteArray& line : pending.left(end).split('\n')) {
                const QString text = QString::fromUtf8(line);
                const QString n = text.section(QLatin1Char(' '), 0, 0);
                if (text.section(QLatin1Char(' '), 1, 1) == QLatin1String("done")) {
                    done << tag + n;
                    if (dropper.dropped() && savesAfterDrop++ == 0)
                        savedAgainAt = dropper.now();
                } else if (!n.isEmpty()) {
                    failures << text;
                }
            }
            pending = pending.mid(end + 1);
        };
        while (savesAfterDrop < 5 && dropper.now() < 40000 && writer.running()) {
            writer.process().waitForReadyRead(50);
            readReports();
        }
        touch(sync.filePath(QStringLiteral("stop")));
        EXPECT_TRUE(writer.passes(30000));
        readReports();
        ASSERT_TRUE(dropper.dropped()) << "the share never dropped at its moment";
        ASSERT_GE(savesAfterDrop, 5)
            << "the writer did not save again: " << failures.join(QLatin1Char('\n')).toStdString();
        EXPECT_LE(savedAgainAt - dropper.backAt(), kBackWithinMilliseconds);
        EXPECT_FALSE(failures.isEmpty()) << "the drop met no save";
        for (const QString& failure : std::as_const(failures)) {
            EXPECT_FALSE(failure.contains(QStringLiteral("replaced"))) << failure.toStdString();
            // Repairing the file is no advice for a network that is gone.
            if (failure.contains(QStringLiteral("can't be reached"))) {
                EXPECT_FALSE(failure.contains(QStringLiteral("repair the database")))
                    << failure.toStdString();
            }
        }
        EXPECT_FALSE(QFile::exists(share_->backingPath(QStringLiteral("vesk.mdb-journal"))));
        EXPECT_EQ(savedWith(tag), done);
    }
}

// Saves a new appointment of a quarter of an hour in the slot after the one before.
booking::BookingResult saveNext(db::Database& database, int& slot) {
    booking::SaveRequest request;
    request.parts =
        booking::BuildTerminSQL(BookingFixture::newAppointment({1}), vb::Now(), QString());
    request.begin = vb::toOleDate(QDate(2027, 6, 2)) + 10.0 / 24 + slot++ * 15.0 / 1440;
    request.end = request.begin + 15.0 / 1440;
    request.typeSelected = true;
    request.now = vb::Now();
    return booking::SaveTermin(database, request);
}

// A save whose commit met the drop tells how: where the journal could not be looked for, with
// the error that says the save may or may not be in the file; where the share was down from
// the start, with the one that says it can't be reached. A save tells no error.
TEST_F(ADroppedShare, ASaveTellsTheErrorItFailedOn) {
    db::Database database;
    database.open(share_->path(QStringLiteral("vesk.mdb")));
    int slot = 0;
    auto save = [&] { return saveNext(database, slot); };

    share_->dropAtNextUnlink(SimulatedShare::Drop::InsteadOfUnlink);
    const booking::BookingResult unknown = save();
    EXPECT_EQ(unknown.outcome, booking::Outcome::Failed);
    EXPECT_EQ(unknown.error, db::kErrSaveOutcomeUnknown);
    const booking::BookingResult unreachable = save();
    EXPECT_EQ(unreachable.outcome, booking::Outcome::Failed);
    EXPECT_EQ(unreachable.error, db::kErrUnreachable);

    share_->fail(SimulatedShare::Fail::Off);
    const booking::BookingResult saved = save();
    EXPECT_EQ(saved.outcome, booking::Outcome::Done) << saved.reason.toStdString();
    EXPECT_EQ(saved.error, 0);
}

// One call of the share that fails inside a save, the share answering again at once (or down
// from the journal's open on), is told as the network folder out of reach: never with the
// engine's own words, never as "not an error", never with the advice to repair the database,
// which is sound. A journal that the share refuses to make keeps the permission text, and a
// damaged page of the file keeps the advice.
TEST_F(ADroppedShare, AFailedCallInsideASaveIsToldAsWhatItIs) {
    const QString path = share_->path(QStringLiteral("vesk.mdb"));
    db::Database database;
    database.open(path);
    int slot = 0;
    const QString repairAdvice = core::LoadText(529);
    using Call = SimulatedShare::Call;
    const struct {
        const char* what;
        Call call;
        const char* file;
        SimulatedShare::Then then;
        int cachePages;  // a cache this small spills the save's pages into the file early
    } failures[] = {
        {"the journal's open, the share down", Call::Create, "vesk.mdb-journal",
         SimulatedShare::Then::ShareDrops, 0},
        {"a read", Call::Read, "vesk.mdb", SimulatedShare::Then::ShareStaysUp, 0},
        {"a write of the journal", Call::Write, "vesk.mdb-journal",
         SimulatedShare::Then::ShareStaysUp, 0},
        {"a write of the file", Call::Write, "vesk.mdb", SimulatedShare::Then::ShareStaysUp, 0},
        {"a write of a save that spilled", Call::Write, "vesk.mdb",
         SimulatedShare::Then::ShareStaysUp, 2},
        {"a sync of the journal", Call::Sync, "vesk.mdb-journal",
         SimulatedShare::Then::ShareStaysUp, 0},
        {"a sync of the file", Call::Sync, "vesk.mdb", SimulatedShare::Then::ShareStaysUp, 0},
        {"a lock", Call::Lock, "vesk.mdb", SimulatedShare::Then::ShareStaysUp, 0},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.what);
        if (failure.cachePages > 0)
            db::connectionOf(database).exec(
                QStringLiteral("PRAGMA cache_size = %1").arg(failure.cachePages));
        const int rule =
            share_->failCall(failure.call, QLatin1String(failure.file), 1, 1, failure.then);
        const booking::BookingResult failed = saveNext(database, slot);
        share_->fail(SimulatedShare::Fail::Off);
        share_->clearCallRules();
        EXPECT_EQ(share_->callsFailed(rule), 1u);
        EXPECT_EQ(failed.outcome, booking::Outcome::Failed);
        EXPECT_EQ(failed.error, db::kErrUnreachable) << failed.reason.toStdString();
        EXPECT_EQ(failed.reason, db::jetErrorText(db::kErrUnreachable, path));
        EXPECT_FALSE(failed.reason.contains(QStringLiteral("not an error")));
        EXPECT_FALSE(failed.reason.contains(repairAdvice));
        const booking::BookingResult saved = saveNext(database, slot);
        EXPECT_EQ(saved.outcome, booking::Outcome::Done) << saved.reason.toStdString();
    }

    share_->failCallWith(EACCES, Call::Create, QStringLiteral("vesk.mdb-journal"), 1);
    const booking::BookingResult refused = saveNext(database, slot);
    share_->clearCallRules();
    EXPECT_EQ(refused.outcome, booking::Outcome::Failed);
    EXPECT_EQ(refused.reason, db::jetErrorText(refused.error));
    EXPECT_EQ(refused.error, db::kErrReadOnly);
    EXPECT_EQ(saveNext(database, slot).outcome, booking::Outcome::Done);

    // The last page, one of those written last with the rows of Termine, can't be read while
    // the share answers every other call: the first save that meets it is told as the network,
    // which it may be; the next one as a part of the file that can't be read, with the advice.
    database.close();
    share_->failReadsOf(
        QStringLiteral("vesk.mdb"),
        QFileInfo(share_->backingPath(QStringLiteral("vesk.mdb"))).size() - db::Database::kPageSize,
        db::Database::kPageSize);
    database.open(path);
    const booking::BookingResult metOnce = saveNext(database, slot);
    EXPECT_EQ(metOnce.error, db::kErrUnreachable) << metOnce.reason.toStdString();
    const booking::BookingResult metAgain = saveNext(database, slot);
    EXPECT_EQ(metAgain.outcome, booking::Outcome::Failed);
    EXPECT_EQ(metAgain.reason, db::jetErrorText(db::kErrUnreadablePart, path) +
                                   QStringLiteral("\n\n") + repairAdvice);
    share_->failReadsOf(QStringLiteral("vesk.mdb"), 0, 0);
    EXPECT_EQ(saveNext(database, slot).outcome, booking::Outcome::Done);

    // Garbage over the last page, one of those written last with the rows of Termine.
    database.close();
    {
        QFile file(share_->backingPath(QStringLiteral("vesk.mdb")));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(file.size() - db::Database::kPageSize));
        ASSERT_EQ(file.write(QByteArray(db::Database::kPageSize, '\x5A')), db::Database::kPageSize);
    }
    database.open(path);
    const booking::BookingResult damaged = saveNext(database, slot);
    EXPECT_EQ(damaged.error, db::kErrUnrecognizedFormat) << damaged.reason.toStdString();
    EXPECT_TRUE(damaged.reason.endsWith(repairAdvice)) << damaged.reason.toStdString();
}

}  // namespace
