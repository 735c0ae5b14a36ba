#include "core/db_connection.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/new_database.h"
#include "core/texts.h"
#include "core/unreachable_database.h"
#include "platform/db/base/db_error.h"
#include "platform/db/database.h"
#include "platform/ui/prompts.h"
#include "support/prompt_script.h"
#include "support/simulated_share.h"

namespace {

// A database file of the program and the connection state as at the start of a run, with
// the settings dialog, the end of the program and the retry pause counted instead of done.
class DbConnectionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        core::ResetDbConnectionState();
        core::setTextLanguage(QStringLiteral("EN"));
        path_ = folder_.filePath(QStringLiteral("vesk.mdb"));
        db::Database::create(path_);
        core::gDBPath = path_;
        core::gDBFolder = folder_.path() + QLatin1Char('/');
        core::setSettingsDialogOpener([this] { ++settingsShown_; });
        core::setProgramEnd([this] { ++programEnded_; });
        core::setOpenRetryPause([this] {
            ++pauses_;
            if (pauses_ == releaseLockAtPause_)
                locker_.close();
        });
    }
    void TearDown() override {
        locker_.close();
        core::ResetDbConnectionState();
        db::Database::setBusyTimeout(10000);
        core::setTextLanguage(QString());
    }

    // Another program holds the file so that nothing else can open it.
    void lockFile() {
        locker_.open(path_, db::OpenMode::Exclusive);
        db::Database::setBusyTimeout(50);
    }

    QTemporaryDir folder_;
    QString path_;
    db::Database locker_;
    int settingsShown_ = 0;
    int programEnded_ = 0;
    int pauses_ = 0;
    int releaseLockAtPause_ = 0;
};

TEST_F(DbConnectionTest, MissingFileAsksForTheSettingsOrEndsTheProgram) {
    const QString missing = folder_.filePath(QStringLiteral("other.mdb"));
    {
        PromptScript prompts;
        prompts.expectMessage("\"" + missing + "\" could not be found", ui::vbOK);
        EXPECT_FALSE(core::gDB_Open(missing, false));
        const ui::PromptRequest& shown = prompts.shown().at(0);
        EXPECT_EQ(shown.title, "Database not found");
        EXPECT_EQ(shown.icon, ui::vbExclamation);
        EXPECT_EQ(shown.buttons, ui::vbOKCancel);
        EXPECT_EQ(shown.defaultButton, ui::vbOK);
        EXPECT_EQ(settingsShown_, 1);
        EXPECT_EQ(programEnded_, 0);
    }
    {
        PromptScript prompts;
        prompts.expectMessage("could not be found", ui::vbCancel);
        EXPECT_FALSE(core::gDB_Open(missing, false));
        EXPECT_EQ(programEnded_, 1);
        EXPECT_EQ(settingsShown_, 1);
    }
    PromptScript silent;  // no message at all
    EXPECT_FALSE(core::gDB_Open(missing, true));
    EXPECT_FALSE(core::gDBOpenOK);
}

TEST_F(DbConnectionTest, AFileThatIsNoDatabaseIsReportedWithItsErrorNumber) {
    const QString text = folder_.filePath(QStringLiteral("text.mdb"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("just some text");
    file.close();
    PromptScript prompts;
    prompts.expectMessage("\"" + text + "\" exists, but could not be opened");
    EXPECT_FALSE(core::gDB_Open(text, false));
    const ui::PromptRequest& shown = prompts.shown().at(0);
    EXPECT_EQ(shown.title,
              QStringLiteral("Error opening the database #%1").arg(db::kErrUnrecognizedFormat));
    EXPECT_EQ(shown.icon, ui::vbCritical);
    EXPECT_TRUE(shown.text.contains("Unrecognized database format"));
    EXPECT_TRUE(shown.text.contains("regular installation (setup)"));
    EXPECT_EQ(settingsShown_, 1);
    EXPECT_EQ(pauses_, 0);  // no retry before the first successful open of the run
    EXPECT_FALSE(core::gDBIsOpen);
}

TEST_F(DbConnectionTest, ALockedFileIsTriedAgainOnlyOnceTheDatabaseWasOpen) {
    lockFile();
    {
        PromptScript prompts;
        prompts.expectMessage("exists, but could not be opened");
        EXPECT_FALSE(core::gDB_Open(path_, false));
        EXPECT_EQ(pauses_, 0);
        EXPECT_EQ(prompts.shown().at(0).title,
                  QStringLiteral("Error opening the database #%1").arg(db::kErrFileInUse));
    }
    locker_.close();
    ASSERT_TRUE(core::gDB_Open(path_, true));
    EXPECT_TRUE(core::gDBOpenOK && core::gDBIsOpen && core::gDBEverOpened);
    core::gDB_Release();

    // Later opens (after maintenance) try three more times, then report.
    lockFile();
    {
        PromptScript prompts;
        prompts.expectMessage("exists, but could not be opened");
        EXPECT_FALSE(core::gDB_Open(path_, false));
        EXPECT_EQ(pauses_, 3);
        EXPECT_FALSE(core::gDBOpenOK);
    }
    {
        PromptScript silent;
        pauses_ = 0;
        EXPECT_FALSE(core::gDB_Open(path_, true));
        EXPECT_EQ(pauses_, 3);
    }
    // The other program lets go during the second pause: the open succeeds quietly.
    pauses_ = 0;
    releaseLockAtPause_ = 2;
    PromptScript none;
    EXPECT_TRUE(core::gDB_Open(path_, false));
    EXPECT_EQ(pauses_, 2);
    EXPECT_TRUE(core::gDBOpenOK);
}

TEST_F(DbConnectionTest, KeepClosedWorkstationOpensForEachOperation) {
    ASSERT_TRUE(core::gDB_Open(path_, true));
    core::gDB_Close_Temp();  // a workstation that keeps the database open: nothing happens
    EXPECT_TRUE(core::gDB.isOpen());

    core::gDB_keep_closed = true;
    core::gDB_Close_Temp();
    EXPECT_FALSE(core::gDB.isOpen());
    EXPECT_FALSE(core::gDBIsOpen);
    EXPECT_FALSE(core::gDBAssigned);

    ASSERT_TRUE(core::gDB_Open_Temp());
    core::gDB.beginTrans();
    ASSERT_TRUE(core::gDB_Open_Temp());  // the second operation uses the same connection
    EXPECT_EQ(core::gDB.transactionLevel(), 1);
    core::gDB.rollback();
    core::gDB_Close_Temp();

    // A failing open releases the connection and says why, each time it is needed.
    ASSERT_TRUE(QFile::remove(path_));
    PromptScript prompts;
    prompts.expectMessage("exists, but could not be opened");
    prompts.expectMessage("exists, but could not be opened");
    EXPECT_FALSE(core::gDB_Open_Temp());
    EXPECT_FALSE(core::gDB_Open_Temp());
    EXPECT_EQ(prompts.shown().at(0).title, "gDB_Open_Temp : Error opening the database");
    EXPECT_EQ(prompts.shown().at(0).icon, ui::vbCritical);
    EXPECT_FALSE(core::gDBAssigned);
}

TEST_F(DbConnectionTest, AConnectionClosedOnPurposeIsNotUsed) {
    ASSERT_TRUE(core::gDB_Open(path_, true));
    core::gDB.close();  // maintenance closes it and keeps the object
    core::gDBIsOpen = false;
    PromptScript none;
    EXPECT_FALSE(core::gDB_Open_Temp());
    core::gDB_keep_closed = true;
    EXPECT_FALSE(core::gDB_Open_Temp());
    EXPECT_FALSE(core::gDB.isOpen());
}

// The program's database on a network share that drops as the start opens it.
class DbConnectionOnAShare : public DbConnectionTest {
  protected:
    void SetUp() override {
        if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        DbConnectionTest::SetUp();
        share_ = std::make_unique<SimulatedShare>();
        ASSERT_TRUE(share_->mounted());
        core::CreateNewDatabase(share_->backingPath(QStringLiteral("vesk.mdb")), {});
        onShare_ = share_->path(QStringLiteral("vesk.mdb"));
    }
    void TearDown() override {
        DbConnectionTest::TearDown();
        share_.reset();
    }
    std::unique_ptr<SimulatedShare> share_;
    QString onShare_;
};

// Neither "could not be found" with the settings window (whose save would put the bare file
// name in the settings file) nor "could be damaged": the caller learns that the file could
// not be reached, and nothing is shown.
TEST_F(DbConnectionOnAShare, AnOpenThatCouldNotReachTheFileIsRaisedAndShowsNothing) {
    using Call = SimulatedShare::Call;
    using Then = SimulatedShare::Then;
    const struct {
        const char* moment;
        Call call;
        int count;  // a look at the file is two lookups of the share
        Then then;
    } cases[] = {
        {"the look at the file", Call::Lookup, 2, Then::ShareDrops},
        {"the first read", Call::Read, 1, Then::ShareDrops},
        {"the first read, the share back at once", Call::Read, 1, Then::ShareStaysUp},
        {"the opening of the file", Call::Open, 1, Then::ShareDrops},
    };
    for (const auto& c : cases) {
        for (const bool silent : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.moment << (silent ? ", silent" : ""));
            core::gDB_Release();  // the installed settings window and end stay
            share_->fail(SimulatedShare::Fail::Off);
            share_->clearCallRules();
            const int rule =
                share_->failCall(c.call, QStringLiteral("vesk.mdb"), 1, c.count, c.then);
            PromptScript prompts;  // no box
            if (silent) {
                EXPECT_FALSE(core::gDB_Open(onShare_, true));
            } else {
                try {
                    core::gDB_Open(onShare_, false);
                    ADD_FAILURE() << "the open did not raise";
                } catch (const db::DbError& error) {
                    EXPECT_EQ(error.number(), db::kErrUnreachable);
                    EXPECT_TRUE(error.text().contains(onShare_)) << error.text().toStdString();
                }
            }
            EXPECT_GE(share_->callsFailed(rule), 1u);
            EXPECT_FALSE(core::gDBOpenOK);
            EXPECT_EQ(settingsShown_, 0);
            EXPECT_EQ(programEnded_, 0);
            // Once the share answers, the file is read where the read failed (one failing there
            // again would be a part of the file that the disk can't read).
            share_->fail(SimulatedShare::Fail::Off);
            share_->clearCallRules();
            db::Database().open(onShare_);
        }
    }
    // Once the share answers, the file opens.
    PromptScript none;
    EXPECT_TRUE(core::gDB_Open(onShare_, false));
}

// A share that refuses every lock (one without a lock service): the start tells that the folder's
// locks don't work, never that the file is in use, which nobody does. The file in use on a folder
// whose locks work is told as in use (ALockedFileIsTriedAgainOnlyOnceTheDatabaseWasOpen).
TEST_F(DbConnectionOnAShare, AShareThatRefusesEveryLockIsToldAsSuch) {
    share_->offerLocks(false);
    db::Database::setBusyTimeout(50);
    core::InitGlobalTexts();
    struct Texts {
        ~Texts() { core::resetTexts(); }
    } texts;
    PromptScript prompts;
    prompts.expectMessage(PromptScript::exactly(
        core::LoadText(523, {QStringLiteral("%s"), onShare_}) + QStringLiteral("\n\n") +
        core::LoadText(4422, {QStringLiteral("%s"), onShare_}) + QStringLiteral("\n\n") +
        core::LoadText(524)));
    EXPECT_FALSE(core::gDB_Open(onShare_, false));
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_EQ(prompts.shown().at(0).title,
              QStringLiteral("Error opening the database #%1").arg(db::kErrCouldNotLockFile));
    EXPECT_EQ(settingsShown_, 1);
}

}  // namespace
