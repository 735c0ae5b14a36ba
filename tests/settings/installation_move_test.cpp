#include "settings/installation_move.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <chrono>
#include <functional>
#include <memory>

#include "core/db_connection.h"
#include "core/program_database.h"
#include "core/program_file.h"
#include "core/settings_file.h"
#include "core/station_registration.h"
#include "core/texts.h"
#include "file_tree.h"
#include "platform/claim/claimed_file.h"
#include "platform/db/database.h"
#include "platform/os/share_retry.h"
#include "platform/os/work_files.h"
#include "support/simulated_share.h"
#include "support/test_process.h"

namespace {

constexpr const char* kLoginVariable = "VESK_TEST_MOVE_LOGIN_DATABASE";
// The targets a moving workstation moves its installation into, one after another, the folder
// it leaves the outcome of each in (a file named as the target: "done", or the error), and the
// stated time apart of its sweeps, for which it waits between two moves.
constexpr const char* kTargetsVariable = "VESK_TEST_MOVE_TARGETS";
constexpr const char* kOutcomesVariable = "VESK_TEST_MOVE_OUTCOMES";
constexpr const char* kApartVariable = "VESK_TEST_MOVE_APART_MS";

const auto nobodyElse = [] { return QStringList(); };

// Another workstation that logs in to the database and stays logged in.
TEST(MoveLoginProcess, LogsIn) {
    const QString path = qEnvironmentVariable(kLoginVariable);
    if (path.isEmpty())
        GTEST_SKIP() << "runs as the workstation that logs in during a move";
    ASSERT_TRUE(core::gDB_Open(path, true));
    EXPECT_GT(core::GetStationPreferences(QStringLiteral("PC5")), 0);
}

// An installation in one folder: the program, its settings file, the database (opened
// as the program's connection) and a help folder; and an empty network folder.
class InstallationMoveTest : public ProgramDatabaseTest {
  protected:
    void SetUp() override {
        ProgramDatabaseTest::SetUp();
        program_ = folder_.path();
        core::setProgramFilePath(program_ + "/vesk");
        core::gAppPath = program_ + '/';
        file_tree::write(program_ + "/vesk", "program");
        file_tree::write(program_ + "/vesk.ini", "DBname=vesk.mdb\r\n");
        file_tree::write(program_ + "/help/index.htm", "help");
        core::gDB.execute(
            "INSERT INTO Stations (MachineName, Name, LoginDate) VALUES (?, ?, ?)",
            {QStringLiteral("PC2"), QStringLiteral("Empfang"), vb::Variant::fromDate(vb::Now())});
    }
    void TearDown() override {
        core::setProgramFilePath(QString());
        core::resetSettingsFile();
        ProgramDatabaseTest::TearDown();
    }
    QString program_;
    QTemporaryDir network_;
};

// Another workstation that moves its own installation into the targets it is given, one after
// another, the stated time apart. Whatever the outcome, its installation stays where it was.
using MoveRaceProcess = InstallationMoveTest;

TEST_F(MoveRaceProcess, Moves) {
    const QString targets = qEnvironmentVariable(kTargetsVariable);
    if (targets.isEmpty())
        GTEST_SKIP() << "runs as a workstation that moves an installation";
    const std::chrono::milliseconds apart(qEnvironmentVariableIntValue(kApartVariable));
    os::setUnclaimedApart(apart);
    const QStringList before = file_tree::entries(program_);
    const QStringList list = targets.split(',');
    for (int i = 0; i < list.size(); ++i) {
        if (i > 0) {
            // What its sweep found unclaimed before is found so again only that much later.
            QElapsedTimer passed;
            passed.start();
            while (passed.elapsed() <= apart.count())
                QThread::msleep(10);
        }
        const settings::InstallationCopyResult result =
            settings::CopyInstallation(settings::CurrentInstallation(), list[i], nobodyElse);
        file_tree::write(
            qEnvironmentVariable(kOutcomesVariable) + '/' + QFileInfo(list[i]).fileName(),
            result.done ? QByteArray("done") : result.error.toUtf8());
        EXPECT_EQ(file_tree::entries(program_), before);
        EXPECT_EQ(file_tree::read(program_ + "/vesk.ini"), "DBname=vesk.mdb\r\n");
    }
}

TEST_F(InstallationMoveTest, TheInstallationIsCopiedWithItsDatabaseAndNewSettings) {
    core::gMasterCode = QStringLiteral("4711");
    const settings::Installation installation = settings::CurrentInstallation();
    ASSERT_TRUE(settings::IsSelfContained(installation));
    const QStringList before = file_tree::entries(program_);

    const settings::InstallationCopyResult result =
        settings::CopyInstallation(installation, network_.path(), nobodyElse);
    ASSERT_TRUE(result.done) << result.error.toStdString();
    EXPECT_EQ(file_tree::entries(network_.path()),
              QStringList({"help", "help/index.htm", "vesk", "vesk.ini", "vesk.mdb"}));
    EXPECT_EQ(file_tree::read(network_.filePath("vesk")), "program");
    EXPECT_EQ(file_tree::read(network_.filePath("vesk.ini")),
              "DBname=vesk.mdb\r\nMasterCode=4711\r\n");
    db::Database copy;
    copy.open(network_.filePath("vesk.mdb"));
    const db::Recordset station =
        copy.openRecordset("SELECT Name, LoginDate FROM Stations WHERE MachineName = 'PC2'",
                           db::RecordsetType::Snapshot);
    EXPECT_EQ(station.value("Name").toString(), "Empfang");
    // Nobody works on the copy yet.
    EXPECT_TRUE(station.value("LoginDate").isNull());
    // The old installation stays as it was.
    EXPECT_EQ(file_tree::entries(program_), before);
    EXPECT_EQ(file_tree::read(program_ + "/vesk.ini"), "DBname=vesk.mdb\r\n");
}

TEST_F(InstallationMoveTest, ACopyThatFailsHalfWayWritesNothing) {
    settings::Installation installation = settings::CurrentInstallation();
    installation.database = program_ + "/broken.mdb";
    file_tree::write(installation.database, QByteArray(4096, 'x'));

    const settings::InstallationCopyResult result =
        settings::CopyInstallation(installation, network_.path(), nobodyElse);
    EXPECT_FALSE(result.done);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_EQ(file_tree::entries(network_.path()), QStringList());
}

TEST_F(InstallationMoveTest, OnlyAFolderThatHoldsProgramSettingsAndDatabaseIsSelfContained) {
    const settings::Installation whole = settings::CurrentInstallation();
    EXPECT_TRUE(settings::IsSelfContained(whole));
    file_tree::write(program_ + "/data/vesk.mdb", "");
    file_tree::write(network_.filePath("vesk.mdb"), "");
    const std::pair<const char*, QString settings::Installation::*> variants[] = {
        {"database in a subfolder", &settings::Installation::database},
        {"database elsewhere", &settings::Installation::database},
        {"no settings file", &settings::Installation::settingsFile},
    };
    const QString values[] = {program_ + "/data/vesk.mdb", network_.filePath("vesk.mdb"),
                              program_ + "/missing.ini"};
    for (int i = 0; i < 3; ++i) {
        settings::Installation installation = whole;
        installation.*variants[i].second = values[i];
        EXPECT_FALSE(settings::IsSelfContained(installation)) << variants[i].first;
    }
}

TEST_F(InstallationMoveTest, TargetsHoldingAnInstallationsFilesAreNamed) {
    const settings::Installation installation = settings::CurrentInstallation();
    EXPECT_EQ(settings::OccupiedNames(installation, network_.path()), QStringList());
    file_tree::write(network_.filePath("notes.txt"), "");
    EXPECT_EQ(settings::OccupiedNames(installation, network_.path()), QStringList());
    for (const char* name : {"vesk.exe", "vesk.ini", "help/x"})
        file_tree::write(network_.filePath(name), "");
    EXPECT_EQ(settings::OccupiedNames(installation, network_.path()),
              QStringList({"vesk.exe", "vesk.ini", "help"}));
}

TEST_F(InstallationMoveTest, AWorkstationThatLogsInDuringTheMoveStopsIt) {
    core::gStationId = core::GetStationPreferences(QStringLiteral("PC1"));
    core::gDB.execute("UPDATE Stations SET LoginDate = Null WHERE MachineName = 'PC2'");
    const settings::Installation installation = settings::CurrentInstallation();
    // The first look, right before the database is copied, finds nobody; then PC5 logs
    // in, and the look before the copy is moved into place finds it.
    int looks = 0;
    const settings::InstallationCopyResult result =
        settings::CopyInstallation(installation, network_.path(), [&] {
            const QStringList others = settings::OtherLoggedInStations();
            if (looks++ == 0) {
                TestProcess station(QStringLiteral("MoveLoginProcess.LogsIn"));
                station.setVariable(kLoginVariable, path_);
                EXPECT_TRUE(station.start());
                EXPECT_TRUE(station.passes(60000));
            }
            return others;
        });
    EXPECT_EQ(looks, 2);
    EXPECT_FALSE(result.done);
    EXPECT_EQ(result.loggedIn, QStringList{"PC5"});
    EXPECT_EQ(file_tree::entries(network_.path()), QStringList());

    // One already logged in when the copy begins stops it before the database is copied.
    looks = 0;
    const settings::InstallationCopyResult early =
        settings::CopyInstallation(installation, network_.path(), [&] {
            ++looks;
            return settings::OtherLoggedInStations();
        });
    EXPECT_EQ(looks, 1);
    EXPECT_EQ(early.loggedIn, QStringList{"PC5"});
    EXPECT_EQ(file_tree::entries(network_.path()), QStringList());
}

TEST_F(InstallationMoveTest, OtherLoggedInWorkstationsAreListed) {
    core::gStationId = core::GetStationPreferences(QStringLiteral("PC1"));
    core::gDB.execute("INSERT INTO Stations (MachineName, Name) VALUES ('PC3', 'Labor')");
    core::gDB.execute(
        "INSERT INTO Stations (MachineName, Name, LoginDate) VALUES ('PC4', "
        "'PC4', Now())");
    EXPECT_EQ(settings::OtherLoggedInStations(), QStringList({"PC2 (Empfang)", "PC4"}));
    core::gDB.execute("UPDATE Stations SET LoginDate = Null WHERE MachineName <> 'PC1'");
    EXPECT_EQ(settings::OtherLoggedInStations(), QStringList());
}

// --- Moving onto a network folder that drops -------------------------------------------

// The installation of the fixture above, this workstation the only one logged in, and a
// target folder "net" on a simulated share.
class InstallationMoveOnShareTest : public InstallationMoveTest {
  protected:
    void SetUp() override {
        InstallationMoveTest::SetUp();
        if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        share_ = std::make_unique<SimulatedShare>();
        ASSERT_TRUE(share_->mounted());
        target_ = share_->path(QStringLiteral("net"));
        ASSERT_TRUE(QDir().mkpath(target_));
        // This workstation is logged in, the others are not.
        core::gStationId = core::GetStationPreferences(QStringLiteral("PC1"));
        core::gDB.execute("UPDATE Stations SET LoginDate = Null WHERE Kennummer <> ?",
                          {core::gStationId});
    }
    void TearDown() override {
        os::setRetryPause(nullptr);
        share_.reset();
        InstallationMoveTest::TearDown();
    }
    // Brings the share back at the first pause of the move's tries, or never.
    void shareReturnsWhileTried(bool returns) {
        os::setRetryPause([this, returns] {
            if (returns)
                share_->fail(SimulatedShare::Fail::Off);
        });
    }
    settings::InstallationCopyResult move() {
        return settings::CopyInstallation(settings::CurrentInstallation(), target_, nobodyElse);
    }
    // A move during which the share drops at the first rename that a path of it ends with
    // `renamed`, and comes back while the move tries again or only after it.
    settings::InstallationCopyResult moveMeetingDrop(const QString& renamed, bool returns) {
        share_->failCall(SimulatedShare::Call::Rename, renamed, 1, 1,
                         SimulatedShare::Then::ShareDrops);
        shareReturnsWhileTried(returns);
        const settings::InstallationCopyResult result = move();
        share_->clearCallRules();
        share_->fail(SimulatedShare::Fail::Off);
        os::setRetryPause(nullptr);
        return result;
    }
    // The work folders of moves in folder.
    static QStringList workFolders(const QString& folder) {
        return QDir(folder).entryList({QStringLiteral(".vesk-move-*")},
                                      QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // Checks that target holds the whole installation beside `others`, and nothing else.
    void expectWholeInstallation(const QStringList& others = {}) {
        expectWholeInstallationIn(target_, others);
        EXPECT_EQ(workFolders(share_->path(QString())), QStringList());
    }
    static void expectWholeInstallationIn(const QString& target, const QStringList& others = {}) {
        QStringList expected =
            QStringList({"help", "help/index.htm", "vesk", "vesk.ini", "vesk.mdb"}) + others;
        expected.sort();
        EXPECT_EQ(file_tree::entries(target), expected) << target.toStdString();
        EXPECT_EQ(file_tree::read(target + "/vesk.ini"), "DBname=vesk.mdb\r\n");
        db::Database copy;
        copy.open(target + "/vesk.mdb");
        EXPECT_EQ(copy.openRecordset("SELECT * FROM Stations WHERE LoginDate Is Not Null",
                                     db::RecordsetType::Snapshot)
                      .recordCount(),
                  0);
        copy.close();
    }
    // A workstation of its own that moves its installation into the targets one after another,
    // its sweeps the short stated time apart, and leaves each outcome in outcomes_.
    std::unique_ptr<TestProcess> mover(const QStringList& targets) {
        auto process = std::make_unique<TestProcess>(QStringLiteral("MoveRaceProcess.Moves"));
        process->setVariable(kTargetsVariable, targets.join(','));
        process->setVariable(kOutcomesVariable, outcomes_.path());
        process->setVariable(kApartVariable, QString::number(kApart.count()));
        return process;
    }
    QByteArray outcomeOf(const QString& target) const {
        return file_tree::read(outcomes_.filePath(QFileInfo(target).fileName()));
    }
    // Waits, at most a minute, until `reached` holds; false where it did not.
    static bool waitUntil(const std::function<bool()>& reached) {
        QElapsedTimer waited;
        waited.start();
        while (!reached()) {
            if (waited.elapsed() > 60000)
                return false;
            QThread::msleep(1);
        }
        return true;
    }
    // Whether another process could claim the claim file of the work folder now.
    static bool claimable(const QString& work) {
        const int fd =
            ::open(QFile::encodeName(work + "/.vesk-claim").constData(), O_RDWR | O_CLOEXEC);
        const bool free = fd >= 0 && claim::take(fd) == claim::Claim::Held;
        if (fd >= 0)
            ::close(fd);
        return free;
    }

    static constexpr std::chrono::milliseconds kApart{400};
    QTemporaryDir outcomes_;
    // Empties the target but for the names given.
    void emptyTarget(const QStringList& keep = {}) {
        for (const QString& name : QDir(target_).entryList(QDir::AllEntries | QDir::Hidden |
                                                           QDir::System | QDir::NoDotAndDotDot)) {
            if (keep.contains(name))
                continue;
            const QString path = target_ + '/' + name;
            if (QFileInfo(path).isDir())
                QDir(path).removeRecursively();
            else
                QFile::remove(path);
        }
    }

    std::unique_ptr<SimulatedShare> share_;
    QString target_;
};

TEST_F(InstallationMoveOnShareTest, AFailureAtEachRenameIntoPlaceLeavesAllOrNothingOrSaysWhere) {
    // The target holds a file of its own: the entries are put in place one by one, the
    // program last.
    file_tree::write(target_ + "/notes.txt", "mine");
    const QStringList order = {"help", "vesk.ini", "vesk.mdb", "vesk"};
    for (const QString& failing : order) {
        for (const bool returns : {true, false}) {
            SCOPED_TRACE(failing.toStdString() +
                         (returns ? ", share returns" : ", share stays away"));
            const settings::InstallationCopyResult result =
                moveMeetingDrop("net/" + failing, returns);
            EXPECT_FALSE(result.done);
            EXPECT_TRUE(result.error.contains(target_ + '/' + failing))
                << result.error.toStdString();
            EXPECT_TRUE(result.error.contains("network folder")) << result.error.toStdString();
            const QStringList work = workFolders(target_);
            if (returns) {
                // Everything moved was taken back, and the work folder is gone.
                EXPECT_EQ(result.leftInPlace, QString());
                EXPECT_EQ(result.leftWork, QString());
                EXPECT_EQ(file_tree::entries(target_), QStringList{"notes.txt"});
            } else {
                // The message names what lies where.
                ASSERT_EQ(work.size(), 1);
                const QString folder = target_ + '/' + work[0];
                QStringList inTarget;
                QStringList inWork;
                for (const QString& name : order) {
                    if (QFileInfo::exists(target_ + '/' + name))
                        inTarget << name;
                    else if (QFileInfo::exists(folder + '/' + name) && name != failing)
                        inWork << name;
                }
                EXPECT_TRUE(QFileInfo::exists(folder + '/' + failing));
                EXPECT_EQ(inTarget.size() + inWork.size() + 1, order.size());
                const auto listed = [](const QStringList& names) {
                    return names.isEmpty() ? core::LoadText(3857) : names.join(", ");
                };
                EXPECT_EQ(result.leftInPlace,
                          core::LoadText(3855, {"%s1", target_, "%s2", listed(inTarget), "%s3",
                                                folder, "%s4", listed(inWork)}) +
                              ' ' + core::LoadText(3856, {"%s", failing}));
                // The work folder is named in that text, not once more.
                EXPECT_EQ(result.leftWork, QString());
            }
            // A move into the same folder once the share answers takes out what the failed
            // one left and puts the whole installation there.
            const settings::InstallationCopyResult retry = move();
            ASSERT_TRUE(retry.done) << retry.error.toStdString();
            expectWholeInstallation({"notes.txt"});
            emptyTarget({"notes.txt"});
        }
    }
}

TEST_F(InstallationMoveOnShareTest, AnEmptyTargetTakesTheInstallationInOneStepOrNotAtAll) {
    for (const bool returns : {true, false}) {
        SCOPED_TRACE(returns ? "share returns" : "share stays away");
        const settings::InstallationCopyResult result =
            moveMeetingDrop(QStringLiteral("net"), returns);
        EXPECT_FALSE(result.done);
        EXPECT_TRUE(result.error.contains("network folder")) << result.error.toStdString();
        EXPECT_EQ(result.leftInPlace, QString());
        EXPECT_EQ(file_tree::entries(target_), QStringList());
        // The work folder beside the target is gone, or named when the share kept it.
        const QStringList work = workFolders(share_->path(QString()));
        if (returns) {
            EXPECT_EQ(work, QStringList());
            EXPECT_EQ(result.leftWork, QString());
        } else {
            ASSERT_EQ(work.size(), 1);
            EXPECT_EQ(result.leftWork, share_->path(work[0]));
        }
        const settings::InstallationCopyResult retry = move();
        ASSERT_TRUE(retry.done) << retry.error.toStdString();
        expectWholeInstallation();
        emptyTarget();
    }
}

TEST_F(InstallationMoveOnShareTest, ARenameIntoPlaceWhoseAnswerWasLostIsDoneWhereItWasDone) {
    struct Case {
        const char* what;
        const char* renamed;  // the rename whose answer is lost
        QStringList others;   // what the target holds before
        // Where the share refuses to rename a folder in use: the claim is closed for the rename
        // (the rename before it, with the claim held, is refused), and only a descriptor that
        // names the claim file knows it then.
        bool refuses;
    };
    const Case cases[] = {
        {"the work folder over the empty target", "net", {}, false},
        {"the work folder with its claim closed over the empty target", "net", {}, true},
        {"an entry into a target that holds a file", "net/vesk.mdb", {"notes.txt"}, false},
    };
    using Outcome = SimulatedShare::Outcome;
    for (const Case& c : cases) {
        share_->refuseRenamingFoldersInUse(c.refuses);
        for (const Outcome outcome : {Outcome::CarriedOutAnswerLost, Outcome::NotCarriedOut}) {
            const bool done = outcome == Outcome::CarriedOutAnswerLost;
            SCOPED_TRACE(std::string(c.what) + (done ? ", done" : ", not done"));
            for (const QString& other : c.others)
                file_tree::write(target_ + '/' + other, "mine");
            share_->failCall(SimulatedShare::Call::Rename, c.renamed, c.refuses ? 2 : 1, 1,
                             SimulatedShare::Then::ShareStaysUp, outcome);
            const settings::InstallationCopyResult result = move();
            share_->clearCallRules();
            EXPECT_EQ(result.done, done) << result.error.toStdString();
            if (done) {
                expectWholeInstallation(c.others);
            } else {
                EXPECT_TRUE(result.error.contains("network folder")) << result.error.toStdString();
                EXPECT_EQ(file_tree::entries(target_), c.others);
                EXPECT_EQ(workFolders(share_->path(QString())), QStringList());
            }
            emptyTarget();
        }
    }
}

// The work folder that took the empty target's place gives up its claim file there: where the
// share fails its removal, it is tried again, and where it fails for good the installation stays.
TEST_F(InstallationMoveOnShareTest, TheClaimFileGoesFromThePlacedInstallation) {
    os::setRetryPause([] {});
    for (const bool forGood : {false, true}) {
        SCOPED_TRACE(forGood ? "fails for good" : "fails once");
        const int rule = share_->failCall(SimulatedShare::Call::Unlink, "net/.vesk-claim", 1,
                                          forGood ? 1000 : 1);
        const settings::InstallationCopyResult result = move();
        EXPECT_EQ(share_->callsFailed(rule), forGood ? share_->callsSeen(rule) : 1u);
        share_->clearCallRules();
        EXPECT_TRUE(result.done) << result.error.toStdString();
        if (forGood) {
            EXPECT_TRUE(QFile::remove(target_ + "/.vesk-claim"));
        }
        expectWholeInstallation();
        emptyTarget();
    }
}

// A share served by Windows or Samba refuses to rename a folder with a file open below it: the
// installation still takes an empty target's place, or goes into a target that holds a file.
TEST_F(InstallationMoveOnShareTest, AShareThatRefusesToRenameAFolderInUseTakesTheMove) {
    share_->refuseRenamingFoldersInUse(true);
    for (const QStringList& others : {QStringList(), QStringList{"notes.txt"}}) {
        SCOPED_TRACE(others.isEmpty() ? "an empty target" : "a target that holds a file");
        for (const QString& other : others)
            file_tree::write(target_ + '/' + other, "mine");
        const settings::InstallationCopyResult result = move();
        EXPECT_TRUE(result.done) << result.error.toStdString();
        expectWholeInstallation(others);
        emptyTarget();
    }
}

TEST_F(InstallationMoveOnShareTest, AnEntryTakenBackWhoseAnswerWasLostIsTakenBack) {
    // The target holds a file of its own: the entries go in one by one, and the failure at
    // the database takes back those put in before it; the take-back of the settings file is
    // carried out, its answer lost.
    file_tree::write(target_ + "/notes.txt", "mine");
    share_->failCall(SimulatedShare::Call::Rename, "net/vesk.mdb", 1);
    share_->failCall(SimulatedShare::Call::Rename, "net/vesk.ini", 2, 1,
                     SimulatedShare::Then::ShareStaysUp,
                     SimulatedShare::Outcome::CarriedOutAnswerLost);
    const settings::InstallationCopyResult result = move();
    share_->clearCallRules();
    EXPECT_FALSE(result.done);
    EXPECT_TRUE(result.error.contains(target_ + "/vesk.mdb")) << result.error.toStdString();
    EXPECT_EQ(result.leftInPlace, QString());
    EXPECT_EQ(result.leftWork, QString());
    EXPECT_EQ(file_tree::entries(target_), QStringList{"notes.txt"});
}

TEST_F(InstallationMoveOnShareTest, FailuresWhileTheCopyIsWrittenAreToldAndLeaveNothing) {
    struct Case {
        const char* what;
        SimulatedShare::Call call;
        QString name;
        SimulatedShare::Then then;
        const char* told;  // a part of the message
    };
    const Case cases[] = {
        // The log-out of the copied database meets one failed write.
        {"log-out", SimulatedShare::Call::Write, "vesk.mdb", SimulatedShare::Then::ShareStaysUp,
         "vesk.mdb"},
        // The share drops while the program's files are copied: the target can't be written.
        {"files", SimulatedShare::Call::Write, "*.vesk-move-", SimulatedShare::Then::ShareDrops,
         "network folder"},
        // ... or while the database is copied.
        {"database", SimulatedShare::Call::Write, "*.vesk-part", SimulatedShare::Then::ShareDrops,
         "network folder"},
        // The lock call that claims the work folder, or the database's copy in it, fails.
        {"claim", SimulatedShare::Call::Lock, "*/.vesk-claim", SimulatedShare::Then::ShareStaysUp,
         "network folder"},
        {"claim of the database's copy", SimulatedShare::Call::Lock, "*.vesk-part",
         SimulatedShare::Then::ShareStaysUp, "network folder"},
    };
    shareReturnsWhileTried(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        share_->failCall(c.call, c.name, 1, 1, c.then);
        const settings::InstallationCopyResult result = move();
        share_->clearCallRules();
        share_->fail(SimulatedShare::Fail::Off);
        EXPECT_FALSE(result.done);
        EXPECT_TRUE(result.error.contains(c.told)) << result.error.toStdString();
        EXPECT_TRUE(result.error.contains(target_)) << result.error.toStdString();
        // Never the local files that were read.
        EXPECT_FALSE(result.error.contains(program_)) << result.error.toStdString();
        EXPECT_EQ(file_tree::entries(target_), QStringList());
        EXPECT_EQ(workFolders(share_->path(QString())), QStringList());
    }
}

// Another workstation's move, on another client of the share, sweeps the folder beside its
// targets, where this workstation's move builds its installation and renames it over its own
// target. That rename is held while the other moves twice, its sweeps the stated time apart:
// where the share renames a folder in use, the work folder stays claimed and no sweep takes it;
// where the share refuses that, the claim is closed for the rename, the second sweep takes the
// folder and removes from it while the rename lands, and the move finds its target lacking.
// Either way the move ends with its target whole, or told failed with its target as empty as
// before and its installation where it was.
TEST_F(InstallationMoveOnShareTest,
       AMoveRacingAnotherMovesSweepEndsWholeOrToldFailedWithTheInstallationWhereItWas) {
    SimulatedShare otherClient(SimulatedShare::OtherClient{}, *share_);
    ASSERT_TRUE(otherClient.mounted());
    for (const bool refuses : {false, true}) {
        SCOPED_TRACE(refuses ? "a share that refuses to rename a folder in use"
                             : "a share that renames a folder in use");
        share_->refuseRenamingFoldersInUse(refuses);
        const QString racing = share_->path("net-a");
        const QStringList others = {otherClient.path("net-b"), otherClient.path("net-c")};
        for (const QString& target : QStringList{racing} + others)
            ASSERT_TRUE(QDir().mkpath(target));
        // Where the share refuses the rename while the claim is held, the one after it, with the
        // claim closed, is held.
        const int renaming =
            share_->holdCall(SimulatedShare::Call::Rename, "net-a", refuses ? 2 : 1);
        const std::unique_ptr<TestProcess> moving = mover({racing});
        ASSERT_TRUE(moving->start());
        ASSERT_TRUE(waitUntil([&] { return share_->callHeld(renaming) || !moving->running(); }));
        ASSERT_TRUE(share_->callHeld(renaming));
        const QStringList work = workFolders(otherClient.path(QString()));
        ASSERT_EQ(work.size(), 1);
        // The other move's sweep, where it takes the work folder, waits in its second removal.
        const int removal =
            otherClient.holdCall(SimulatedShare::Call::Unlink, "*/" + work[0] + "/", 2);
        const std::unique_ptr<TestProcess> sweeping = mover(others);
        ASSERT_TRUE(sweeping->start());
        ASSERT_TRUE(
            waitUntil([&] { return !sweeping->running() || otherClient.callHeld(removal); }));
        // Only where the claim is closed for the rename does the second sweep take the folder.
        const bool taken = otherClient.callHeld(removal);
        EXPECT_EQ(taken, refuses);
        if (taken) {
            // The rename lands while the sweep removes, and the move claims its folder again
            // only once the sweep has ended.
            const int claimAgain =
                share_->holdCall(SimulatedShare::Call::Lock, "net-a/.vesk-claim", 1);
            share_->releaseCall(renaming);
            ASSERT_TRUE(
                waitUntil([&] { return share_->callHeld(claimAgain) || !moving->running(); }));
            otherClient.releaseCall(removal);
            EXPECT_TRUE(sweeping->passes());
            share_->releaseCall(claimAgain);
        } else {
            share_->releaseCall(renaming);
        }
        EXPECT_TRUE(sweeping->passes());
        EXPECT_TRUE(moving->passes());
        share_->clearCallRules();
        otherClient.clearCallRules();
        for (const QString& target : others) {
            EXPECT_EQ(outcomeOf(target), "done");
            expectWholeInstallationIn(target);
        }
        const QByteArray outcome = outcomeOf(racing);
        if (outcome == "done") {
            expectWholeInstallationIn(racing);
        } else {
            EXPECT_TRUE(outcome.contains("lacked")) << outcome.toStdString();
            EXPECT_EQ(file_tree::entries(racing), QStringList());
        }
        // Where the claim is held across the rename, no sweep takes anything; where the sweep
        // took the folder, the move tells that its target lacked what the sweep removed.
        EXPECT_EQ(outcome == "done", !taken);
        EXPECT_EQ(workFolders(share_->path(QString())), QStringList());
        for (const QString& target : QStringList{racing} + others)
            ASSERT_TRUE(QDir(target).removeRecursively());
    }
}

// An entry of the copy that goes between the rename of the work folder over the empty target
// and the move's first look at what it placed (as another workstation's sweep that took the
// folder may remove it while the rename lands) is missed: the move is told failed, naming it,
// and the target is as empty as before. Where the share renames a folder in use, the claim is
// held at that moment, as all along.
TEST_F(InstallationMoveOnShareTest, AnEntryThatWentAsTheCopyWasPutInPlaceFailsTheMove) {
    for (const bool refuses : {false, true}) {
        SCOPED_TRACE(refuses ? "a share that refuses to rename a folder in use"
                             : "a share that renames a folder in use");
        share_->refuseRenamingFoldersInUse(refuses);
        // The first look at a name in the target, once the work folder is there.
        const int looking = share_->holdCall(SimulatedShare::Call::Lookup, "*/net/", 1);
        const std::unique_ptr<TestProcess> moving = mover({target_});
        ASSERT_TRUE(moving->start());
        ASSERT_TRUE(waitUntil([&] { return share_->callHeld(looking) || !moving->running(); }));
        ASSERT_TRUE(share_->callHeld(looking));
        if (!refuses) {
            EXPECT_FALSE(claimable(target_));
        }
        ASSERT_TRUE(QFile::remove(target_ + "/help/index.htm"));
        share_->releaseCall(looking);
        EXPECT_TRUE(moving->passes());
        share_->clearCallRules();
        const QByteArray outcome = outcomeOf(target_);
        EXPECT_TRUE(outcome.contains("lacked") && outcome.contains("help"))
            << outcome.toStdString();
        EXPECT_EQ(file_tree::entries(target_), QStringList());
        EXPECT_EQ(workFolders(share_->path(QString())), QStringList());
    }
}

// A look at the placed installation's claim file that the share fails right after the work
// folder took the empty target's place (the share refuses to rename a folder in use, so the
// claim is taken again there) is no sign that the folder went: the move is done, and nothing
// placed is removed.
TEST_F(InstallationMoveOnShareTest, ALookThatFailsRightAfterTheRenameNeverUndoesTheMove) {
    share_->refuseRenamingFoldersInUse(true);
    os::setRetryPause([] {});
    for (int nth = 1; nth <= 4; ++nth) {
        SCOPED_TRACE(::testing::Message() << "look " << nth);
        // A look is one or two lookups, and the system asks once more at once: two fail one.
        share_->failCall(SimulatedShare::Call::Lookup, "net/.vesk-claim", nth, 2);
        const settings::InstallationCopyResult result = move();
        share_->clearCallRules();
        EXPECT_TRUE(result.done) << result.error.toStdString();
        expectWholeInstallation();
        emptyTarget();
    }
}

// An entry of the target that another workstation (on another client of the share) makes while
// the move gives its own entry that name stays as it is: the move never replaces anything, and
// is told failed.
TEST_F(InstallationMoveOnShareTest, AnEntryThatAppearsInTheTargetWhileTheMoveNamesItStays) {
    SimulatedShare otherClient(SimulatedShare::OtherClient{}, *share_);
    ASSERT_TRUE(otherClient.mounted());
    file_tree::write(target_ + "/notes.txt", "mine");
    const int naming = share_->holdCall(SimulatedShare::Call::Rename, "net/vesk.mdb", 1);
    const std::unique_ptr<TestProcess> moving = mover({target_});
    ASSERT_TRUE(moving->start());
    ASSERT_TRUE(waitUntil([&] { return share_->callHeld(naming); }));
    file_tree::write(otherClient.path("net/vesk.mdb"), "another workstation's");
    share_->releaseCall(naming);
    EXPECT_TRUE(moving->passes());
    const QByteArray outcome = outcomeOf(target_);
    EXPECT_TRUE(outcome.contains(QFile::encodeName(target_ + "/vesk.mdb")))
        << outcome.toStdString();
    EXPECT_EQ(file_tree::entries(target_), QStringList({"notes.txt", "vesk.mdb"}));
    EXPECT_EQ(file_tree::read(target_ + "/vesk.mdb"), "another workstation's");
}

}  // namespace
