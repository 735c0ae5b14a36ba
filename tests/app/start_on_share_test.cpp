// The start with its database on a network share that drops: a drop at any step after the
// settings file is told once as a database that can't be reached, with Try again and Quit;
// nothing after that step runs, Try again completes the start once the share is back, Quit
// ends the program, and the file keeps every row and its schema. The storage test's probe that
// can't be written is that one box too, and no probe file stays beside the database.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include "core/data_storage_test.h"
#include "core/db_connection.h"
#include "core/new_database.h"
#include "core/program_state.h"
#include "core/shutdown_request.h"
#include "core/station_registration.h"
#include "core/texts.h"
#include "core/workstation_name.h"
#include "platform/db/base/db_error.h"
#include "platform/ui/prompts.h"
#include "platform/vb/clock.h"
#include "program_start_fixture.h"
#include "settings/frm_vorgaben.h"
#include "support/database_contents.h"
#include "support/prompt_script.h"
#include "support/share_returns_at_prompt.h"
#include "support/simulated_share.h"

namespace {

using Call = SimulatedShare::Call;

// The file as another process reads it; this workstation's LoginDate, which every start
// sets, is left out unless asked for.
QString fileContents(const QString& path, bool withOwnLogin = false) {
    db::Database database;
    database.open(path);
    return DatabaseContents(database, [withOwnLogin](const QString& table, const db::Recordset& row,
                                                     const QString& column) {
        return !withOwnLogin && table == QLatin1String("Stations") &&
               column == QLatin1String("LoginDate") &&
               row.value(QStringLiteral("MachineName")).toString() == core::GetMachineName();
    });
}

// The calls on the database file and on its journal at which the share drops (or, for
// the single failed read, fails that one call and answers again at once, a drop over
// before the program looks). A drop is told, except where no step can see it: the last lock
// call before the start view gives up the read lock of the start's reads (the database
// layer replaces the handle). A single failed read is never told: a step reads again what it
// could not read (the count of person changes), or the start, finding the file's folder
// answering, runs once more before it tells anything.
enum class Told { Always, MayNotBe, Never };
struct CallKind {
    const char* file;
    Call call;
    SimulatedShare::Then then;
    const char* name;
    Told told;
};
using Then = SimulatedShare::Then;
constexpr CallKind kCallKinds[] = {
    {"vesk.mdb", Call::Lookup, Then::ShareDrops, "lookup", Told::Always},
    {"vesk.mdb", Call::Open, Then::ShareDrops, "open", Told::Always},
    {"vesk.mdb", Call::Read, Then::ShareDrops, "read", Told::Always},
    {"vesk.mdb", Call::Read, Then::ShareStaysUp, "single failed read", Told::Never},
    {"vesk.mdb", Call::Write, Then::ShareDrops, "write", Told::Always},
    {"vesk.mdb", Call::Sync, Then::ShareDrops, "sync", Told::Always},
    {"vesk.mdb", Call::Lock, Then::ShareDrops, "lock", Told::MayNotBe},
    {"vesk.mdb-journal", Call::Lookup, Then::ShareDrops, "journal lookup", Told::Always},
    {"vesk.mdb-journal", Call::Create, Then::ShareDrops, "journal create", Told::Always},
    {"vesk.mdb-journal", Call::Read, Then::ShareDrops, "journal read", Told::Always},
    {"vesk.mdb-journal", Call::Write, Then::ShareDrops, "journal write", Told::Always},
    {"vesk.mdb-journal", Call::Sync, Then::ShareDrops, "journal sync", Told::Always},
    {"vesk.mdb-journal", Call::Unlink, Then::ShareDrops, "journal unlink", Told::Always},
    {"Documents", Call::Lookup, Then::ShareDrops, "documents folder lookup", Told::Always},
    {"Documents", Call::MakeFolder, Then::ShareDrops, "documents folder made", Told::Always},
};

// The calls on the storage test's probe file (the only ".tmp" file beside the database).
constexpr CallKind kProbeCalls[] = {
    {"*.tmp", Call::Lookup, Then::ShareDrops, "probe lookup", Told::Always},
    {"*.tmp", Call::Create, Then::ShareDrops, "probe create", Told::Always},
    {"*.tmp", Call::Flush, Then::ShareDrops, "probe close", Told::Always},
    {"*.tmp", Call::Unlink, Then::ShareDrops, "probe unlink", Told::Always},
};

// A practice's database on the share, started once already: this workstation's row says
// it may not write, an earlier shutdown request is stored (its number 1), and the backup
// reminder is on with the last backup made today, so that no reminder is due.
class StartOnAShare : public ProgramStartTest {
  protected:
    void SetUp() override {
        if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        ProgramStartTest::SetUp();
        share_ = std::make_unique<SimulatedShare>();
        ASSERT_TRUE(share_->mounted());
        backing_ = share_->backingPath(QStringLiteral("vesk.mdb"));
        core::CreateNewDatabase(backing_, {});
        onShare_ = share_->path(QStringLiteral("vesk.mdb"));
        database_ = onShare_;
        writeSettings("DBname=" + QFile::encodeName(database_) + "\r\n");
        {
            PromptScript first;
            app::Main();
            ASSERT_EQ(startViews_, 1);
        }
        const double today = vb::Date();
        db::Database practice;
        practice.open(backing_);
        practice.execute(
            QStringLiteral("UPDATE Stations SET ReadOnly = True WHERE MachineName = ?"),
            {core::GetMachineName()});
        core::WriteShutdownRequest(practice, QStringLiteral("PC9 / max"), vb::Now());
        practice.execute(
            QStringLiteral("UPDATE tbl_preferences2 SET prf_long_value = 1 WHERE "
                           "prf_name = 'BackupReminder'"));
        const auto storeDate = [&](const char* name, double date) {
            practice.execute(QStringLiteral("UPDATE tbl_preferences2 SET prf_date_value = ? WHERE "
                                            "prf_name = ?"),
                             {vb::Variant::fromDate(date), QString::fromLatin1(name)});
        };
        storeDate("LastBackupSavedDate", today);
        storeDate("LastBackupReminderDate", today - 1);
        practice.close();
        restart();
        settingsFile_ = settingsFile();
        contents_ = fileContents(backing_);
    }
    void TearDown() override {
        ProgramStartTest::TearDown();
        share_.reset();
    }

    // The program as before its first start, the share up and without call rules.
    void restart() {
        ProgramStartTest::TearDown();
        ProgramStartTest::SetUp();
        database_ = onShare_;
        startViews_ = 0;
        ends_ = 0;
        // The clock of the share is not compared: the start does not wait for it.
        core::gStorageDateWarned = true;
        share_->fail(SimulatedShare::Fail::Off);
        share_->clearCallRules();
        // A new installation: the start makes the documents folder.
        QDir(documentsFolder()).removeRecursively();
    }
    QString documentsFolder() const { return share_->backingPath(QStringLiteral("Documents")); }
    // The storage test's probe files beside the database.
    QStringList probesLeft() const {
        return QDir(share_->backingPath(QString())).entryList({QStringLiteral("*.tmp")});
    }
    QByteArray settingsFile() {
        QFile file(folder_ + QStringLiteral("vesk.ini"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The box of a start that could not reach the database, in the user's language.
    QString unreachableBox() const {
        return core::LoadText(4060, {QStringLiteral("%s"), database_});
    }
    // The box of a start whose probe file could not be written: it names the folder that holds
    // the database.
    QString storageBox(int textId, int error) const {
        return core::LoadText(
            textId, {QStringLiteral("%s1"), QDir::toNativeSeparators(share_->path(QString())),
                     QStringLiteral("%s2"), QString::fromLocal8Bit(std::strerror(error))});
    }
    // Every box of the start offers Try again and Quit, in the user's language.
    static void expectTryAgainOrQuit(const ui::PromptRequest& box) {
        EXPECT_EQ(box.buttons, ui::vbRetryCancel);
        EXPECT_EQ(box.buttonTexts, QStringList({core::LoadText(3900), core::LoadText(3901)}));
    }
    // The start went on to its end: the workstation runs with the options of its row and
    // is not ended by the request stored before its start.
    void expectStartedAsItsRowSays() {
        EXPECT_EQ(startViews_, 1);
        EXPECT_EQ(ends_, 0);
        EXPECT_TRUE(core::gDBOpenOK);
        EXPECT_GT(core::gStationId, 0);
        EXPECT_TRUE(core::gReadOnly);
        EXPECT_EQ(core::PollShutdownRequest(core::HoldsUnsavedChanges),
                  core::ShutdownPoll::KeepRunning);
    }

    // The calls of a kind that a start makes before it opens the database: those of the
    // network-path test and of the storage test, whose own box tells a drop there. They are
    // counted, by a rule that fails none, while a whole start runs, at the deletion of the
    // storage test's probe: the start's last call before the open, held until they are counted.
    int callsBeforeTheOpen(const CallKind& kind) {
        restart();
        const int counted = share_->failCall(kind.call, QString::fromLatin1(kind.file), 0);
        const int probeDeleted = share_->holdCall(Call::Unlink, QStringLiteral("*.tmp"), 1);
        std::atomic<bool> startEnded{false};
        int before = -1;
        std::thread counting([&] {
            while (!share_->callHeld(probeDeleted) && !startEnded)
                QThread::yieldCurrentThread();
            if (share_->callHeld(probeDeleted))
                before = static_cast<int>(share_->callsSeen(counted));
            share_->releaseCall(probeDeleted);
        });
        {
            PromptScript boxes;
            app::Main();
        }
        startEnded = true;
        counting.join();
        share_->clearCallRules();
        EXPECT_EQ(startViews_, 1);
        EXPECT_GE(before, 0) << "the start did not delete its probe";
        return before;
    }

    // A start whose share fails the nth call of a kind, with every box answered by `answer`
    // as the share answers again. A drop that has not come when the start view shows does
    // not come (from the start view on, the calendar window runs and tells a drop as its
    // refreshes do).
    struct Outcome {
        bool dropped = false;  // the call failed before the start view
        std::vector<ui::PromptRequest> boxes;
        int startViewsAtTheBox = -1;
        QString fileAtTheBox;  // the file with this workstation's LoginDate
    };
    Outcome startWithADrop(const CallKind& kind, int nth, int answer,
                           bool documentsFolderThere = false) {
        restart();
        if (documentsFolderThere) {
            EXPECT_TRUE(QDir().mkpath(documentsFolder()));
        }
        const int rule =
            share_->failCall(kind.call, QString::fromLatin1(kind.file), nth, 1, kind.then);
        Outcome outcome;
        core::setStartViewShower([&] {
            outcome.dropped = outcome.dropped || share_->callsFailed(rule) > 0;
            share_->clearCallRules();
            share_->fail(SimulatedShare::Fail::Off);
            ++startViews_;
        });
        class AtEachBox : public PromptScript {
          public:
            AtEachBox(StartOnAShare& test, Outcome& outcome, int rule, int answer)
                : test_(test), outcome_(outcome), rule_(rule), answer_(answer) {}
            ui::PromptAnswer show(const ui::PromptRequest& request) override {
                outcome_.dropped = outcome_.dropped || test_.share_->callsFailed(rule_) > 0;
                test_.share_->fail(SimulatedShare::Fail::Off);
                outcome_.boxes.push_back(request);
                outcome_.startViewsAtTheBox = test_.startViews_;
                outcome_.fileAtTheBox = fileContents(test_.backing_, true);
                return {answer_, {}, false};
            }

          private:
            StartOnAShare& test_;
            Outcome& outcome_;
            int rule_;
            int answer_;
        } boxes(*this, outcome, rule, answer);
        app::Main();
        return outcome;
    }

    std::unique_ptr<SimulatedShare> share_;
    QString onShare_;
    QString backing_;
    QByteArray settingsFile_;
    QString contents_;
};

TEST_F(StartOnAShare, ADropAtEachCallIsToldOnceAndTryAgainCompletesTheStart) {
    for (const CallKind& kind : kCallKinds) {
        int dropsTold = 0;
        for (int nth = callsBeforeTheOpen(kind) + 1;; ++nth) {
            SCOPED_TRACE(testing::Message() << kind.name << " " << nth);
            const Outcome outcome = startWithADrop(kind, nth, ui::vbRetry);
            if (!outcome.dropped)
                break;  // past the start view
            if (outcome.boxes.empty()) {
                EXPECT_NE(kind.told, Told::Always);
            } else {
                EXPECT_NE(kind.told, Told::Never);
                ASSERT_EQ(outcome.boxes.size(), 1u) << outcome.boxes.back().text.toStdString();
                EXPECT_EQ(outcome.boxes.front().text, unreachableBox());
                expectTryAgainOrQuit(outcome.boxes.front());
                // Nothing after the failed step ran.
                EXPECT_EQ(outcome.startViewsAtTheBox, 0);
                // Try again made what the start had not made yet.
                EXPECT_TRUE(QFileInfo(documentsFolder()).isDir());
                ++dropsTold;
            }
            expectStartedAsItsRowSays();
            EXPECT_FALSE(settings::frmVorgabenLoaded());
            EXPECT_EQ(fileContents(backing_), contents_);
            EXPECT_EQ(settingsFile(), settingsFile_);
            if (HasFailure())
                return;
        }
        if (kind.told == Told::Never)
            EXPECT_EQ(dropsTold, 0) << kind.name;
        else
            EXPECT_GT(dropsTold, 0) << kind.name;
    }
}

// Quit also removes the documents folder that the start made (a new installation's), and only
// that: one that was there before the start stays.
TEST_F(StartOnAShare, QuitAfterADropEndsTheProgramWithoutWritingAnything) {
    const CallKind& read = kCallKinds[2];
    for (int nth = callsBeforeTheOpen(read) + 1;; ++nth) {
        const bool documentsFolderThere = nth % 2 == 0;
        SCOPED_TRACE(testing::Message() << "read " << nth
                                        << (documentsFolderThere ? ", documents folder there"
                                                                 : ", a new installation"));
        const Outcome outcome = startWithADrop(read, nth, ui::vbCancel, documentsFolderThere);
        if (!outcome.dropped)
            break;
        EXPECT_EQ(QFileInfo(documentsFolder()).isDir(), documentsFolderThere);
        ASSERT_EQ(outcome.boxes.size(), 1u);
        EXPECT_EQ(outcome.boxes.front().text, unreachableBox());
        EXPECT_EQ(ends_, 1);
        EXPECT_EQ(startViews_, 0);
        EXPECT_FALSE(settings::frmVorgabenLoaded());
        // Not even the logout: the rows stay as the box found them.
        EXPECT_EQ(fileContents(backing_, true), outcome.fileAtTheBox);
        EXPECT_EQ(fileContents(backing_), contents_);
        EXPECT_EQ(settingsFile(), settingsFile_);
        if (HasFailure())
            return;
    }
}

// A drop at any call on the storage test's probe file is told in one box; Try again completes
// the start and Quit ends it, and neither leaves the probe beside the database.
TEST_F(StartOnAShare, ADropAtTheProbeIsOneBoxAndLeavesNoProbeBehind) {
    for (const CallKind& kind : kProbeCalls) {
        for (const int answer : {ui::vbRetry, ui::vbCancel}) {
            int dropsTold = 0;
            for (int nth = 1;; ++nth) {
                SCOPED_TRACE(testing::Message()
                             << kind.name << " " << nth << " answered " << answer);
                const Outcome outcome = startWithADrop(kind, nth, answer);
                if (!outcome.dropped)
                    break;
                ASSERT_EQ(outcome.boxes.size(), 1u) << outcome.boxes.back().text.toStdString();
                expectTryAgainOrQuit(outcome.boxes.front());
                ++dropsTold;
                EXPECT_EQ(probesLeft(), QStringList());
                EXPECT_EQ(fileContents(backing_), contents_);
                EXPECT_EQ(settingsFile(), settingsFile_);
                if (answer == ui::vbRetry) {
                    expectStartedAsItsRowSays();
                } else {
                    EXPECT_EQ(ends_, 1);
                    EXPECT_EQ(startViews_, 0);
                    EXPECT_EQ(fileContents(backing_, true), outcome.fileAtTheBox);
                }
                if (HasFailure())
                    return;
            }
            if (kind.told == Told::Never)
                EXPECT_EQ(dropsTold, 0) << kind.name;
            else
                EXPECT_GT(dropsTold, 0) << kind.name;
        }
    }
}

// A probe that can't be written stops the start with its one box, in the user's language: the
// folder and the system's reason, naming permissions only where the share refused them while
// it answers, and the network where it did not answer, also where its last answer was a
// refusal. A drop over within a moment (back when the box shows) gives one box; a longer one a
// box for each Try again while it lasts.
TEST_F(StartOnAShare, AProbeThatCantBeWrittenIsTheStartsOneBoxInTheUsersLanguage) {
    struct Case {
        const char* what;
        int error;
        Then then;
        int boxesWhileDown;  // Try agains answered while the share is still away
        int text;
    };
    const Case cases[] = {
        {"a drop of a moment", EIO, Then::ShareDrops, 0, 4061},
        {"a longer drop", EIO, Then::ShareDrops, 2, 4061},
        {"a refusal", EACCES, Then::ShareStaysUp, 0, 4062},
        {"a share mounted read-only", EROFS, Then::ShareStaysUp, 0, 4062},
        {"a full disk", ENOSPC, Then::ShareStaysUp, 0, 4063},
        {"a refusal as the share drops", EACCES, Then::ShareDrops, 0, 4061},
        {"an operation not permitted as the share drops", EPERM, Then::ShareDrops, 0, 4061},
    };
    for (const char* language : {"EN", "DE", "SP"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << language << ": " << c.what);
            restart();
            core::setTextLanguage(QLatin1String(language));
            share_->failCallWith(c.error, Call::Create, QStringLiteral("*.tmp"), 1, 1, c.then);
            PromptScript boxes;
            for (int box = 0; box <= c.boxesWhileDown; ++box) {
                boxes.expectMessage(QString(), ui::vbRetry).whenShown([&, box] {
                    if (box == c.boxesWhileDown) {
                        share_->fail(SimulatedShare::Fail::Off);
                        share_->clearCallRules();
                    }
                });
            }
            app::Main();
            ASSERT_EQ(boxes.shown().size(), size_t(c.boxesWhileDown + 1))
                << boxes.messages().join('|').toStdString();
            for (const ui::PromptRequest& box : boxes.shown()) {
                EXPECT_EQ(box.text, storageBox(c.text, c.error));
                expectTryAgainOrQuit(box);
            }
            expectStartedAsItsRowSays();
            EXPECT_EQ(probesLeft(), QStringList());
            EXPECT_EQ(fileContents(backing_), contents_);
            if (HasFailure())
                return;
        }
    }
}

// A database that can't be reached is told in the user's language too.
TEST_F(StartOnAShare, ADatabaseOutOfReachIsToldInTheUsersLanguage) {
    const CallKind& read = kCallKinds[2];
    const int nth = callsBeforeTheOpen(read) + 1;
    for (const char* language : {"EN", "DE", "SP"}) {
        SCOPED_TRACE(language);
        restart();
        core::setTextLanguage(QLatin1String(language));
        share_->failCall(read.call, QString::fromLatin1(read.file), nth, 1, read.then);
        ShareReturnsAtPrompt boxes(*share_);
        boxes.expectMessage(PromptScript::exactly(unreachableBox()), ui::vbRetry);
        app::Main();
        ASSERT_EQ(boxes.shown().size(), 1u);
        expectTryAgainOrQuit(boxes.shown().front());
        expectStartedAsItsRowSays();
    }
}

}  // namespace
