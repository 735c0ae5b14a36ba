/*
 * Tests the alarm check: finding the due alarm of a station, deciding whether it is shown, opening
 * it in the appointment window, and playing or opening alarm files. AlarmOutputs swaps the sound,
 * URL and program hooks for recorders while it lives, and RecordingWindow stands in as the alarm
 * window. AlarmTest installs the window, station 7 and alarm repeat after the fixture's SetUp. It
 * removes the window before the fixture's TearDown, so each test starts from the reset program
 * state.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QUrl>

#include "booking/alarm_check.h"
#include "booking/alarm_sound.h"
#include "booking/booking_state.h"
#include "booking_fixture.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/shell_open.h"
#include "platform/os/folders.h"
#include "platform/os/process.h"
#include "platform/os/shell.h"
#include "platform/os/sound.h"
#include "support/prompt_script.h"

namespace {

// Records what the alarm asks of the sound output, the shell and the process starter.
class AlarmOutputs {
  public:
    AlarmOutputs() {
        // Each setter returns the previous hook, which the destructor puts back. The recorded text
        // takes its prefix from names by the action's integer value, followed by the file name of
        // the path.
        previousSound_ = os::setSoundOutput([this](os::SoundAction action, const QString& path) {
            const char* names[] = {"play ", "stop", "alert"};
            requests << QString::fromLatin1(names[int(action)]) + QFileInfo(path).fileName();
            return true;
        });
        previousOpener_ = os::setUrlOpener([this](const QUrl& url) {
            requests << "open " + url.toLocalFile();
            return true;
        });
        previousStarter_ = os::setProgramStarter(
            [this](const QString& program, const QStringList& arguments, os::StartFailure*) {
                requests << "start " + QFileInfo(program).fileName() + " [" + arguments.join("|") +
                                "]";
                return true;
            });
    }
    ~AlarmOutputs() {
        os::setSoundOutput(previousSound_);
        os::setUrlOpener(previousOpener_);
        os::setProgramStarter(previousStarter_);
    }
    QStringList requests;

  private:
    os::SoundOutput previousSound_;
    os::UrlOpener previousOpener_;
    os::ProgramStarter previousStarter_;
};

// An appointment window that records the alarms shown.
class RecordingWindow : public booking::AlarmWindow {
  public:
    bool holdsUnsavedChanges() const override { return unsaved; }
    void showAlarm(qint32 terminId) override { shown << terminId; }
    bool unsaved = false;
    QList<qint32> shown;
};

class AlarmTest : public BookingFixture {
  protected:
    void SetUp() override {
        BookingFixture::SetUp();
        booking::setAlarmWindow(&window);
        core::gStationId = 7;
        core::gAlarmRepeat = true;
    }
    void TearDown() override {
        booking::setAlarmWindow(nullptr);
        BookingFixture::TearDown();
    }
    // The appointment runs 10:00 to 10:30 on "D1;" as a placeholder. Its alarm falls at the given
    // time of the fixture's day, AlarmUser is the given station, and AlarmSoundFile is Null unless
    // a sound path is given.
    int alarm(const QString& due, int station, const QString& sound = QString()) {
        return addTermin(
            at("10:00"), at("10:30"), 0, "D1;", kPlaceholderType,
            {{"AlarmDate", vb::Variant::fromDate(at(due))},
             {"AlarmUser", station},
             {"AlarmSoundFile", sound.isEmpty() ? vb::Variant::null() : vb::Variant(sound)}});
    }
    RecordingWindow window;
    AlarmOutputs outputs;
};

// The ids run older, older+1 (09:00, not due at 08:00), older+2 (station 8, 07:45), first, then
// tie. For station 7 the latest due time is 07:30, held by first and tie. Tie has the larger id
// and wins: a station 0 row counts for station 7, but station 8's 07:45 does not. Station 8 gets
// its own 07:45 over the older 07:00. With tie's date cleared, first is found, and an empty table
// gives no value.
TEST_F(AlarmTest, LatestDueAlarmOfThisStationWinsTiesByItsId) {
    EXPECT_FALSE(booking::FindDueAlarm(database(), now(), 7));
    const int older = alarm("07:00", 0);
    alarm("09:00", 0);  // not due yet
    alarm("07:45", 8);  // for another station
    const int first = alarm("07:30", 7);
    const int tie = alarm("07:30", 0);
    EXPECT_EQ(booking::FindDueAlarm(database(), now(), 7)->terminId, tie);
    EXPECT_EQ(booking::FindDueAlarm(database(), now(), 8)->terminId, older + 2);
    database().execute("UPDATE Termine SET AlarmDate = Null WHERE Kennummer = ?", {tie});
    EXPECT_EQ(booking::FindDueAlarm(database(), now(), 7)->terminId, first);
}

// The appointment is id 5. An alarm is shown when its id is not the last shown or repeat is on.
// The window must not be active on another selected appointment, and there must be no unsaved
// changes.
TEST(AlarmDecision, ShownWhenNewOrRepeatingAndTheUserIsFree) {
    const struct {
        const char* name;
        qint32 last;
        bool repeat;
        bool windowActive;
        qint32 selected;
        bool unsaved;
        bool shown;
    } cases[] = {
        {"new alarm", 0, false, false, 0, false, true},
        {"shown before, no repeat", 5, false, false, 0, false, false},
        {"shown before, repeat", 5, true, false, 0, false, true},
        {"window active on another appointment", 0, true, true, 9, false, false},
        {"window active on its appointment", 0, true, true, 5, false, true},
        {"unsaved changes wait", 0, true, false, 0, true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            booking::AlarmToBeShown(5, c.last, c.repeat, c.windowActive, c.selected, c.unsaved),
            c.shown)
            << c.name;
}

// The file's extension is in mixed case, and it still plays. The first check shows the alarm,
// records its id as the last shown and plays its sound.
TEST_F(AlarmTest, CheckOpensTheAlarmAndPlaysItsSoundOrTheDefault) {
    QTemporaryDir folder;
    const QString gong = folder.filePath("gong.Mp3");
    QFile(gong).open(QIODevice::WriteOnly);
    const int id = alarm("07:30", 0, gong);
    booking::CheckAlarmTermine();
    EXPECT_EQ(window.shown, (QList<qint32>{id}));
    EXPECT_EQ(booking::gSession.LastAlarmTerminId, id);
    EXPECT_EQ(outputs.requests, (QStringList{"play gong.Mp3"}));

    // Without its own sound and without a default: the desktop's alert.
    database().execute("UPDATE Termine SET AlarmSoundFile = Null");
    // With repeat off, the alarm last shown is not shown again. With repeat on it is shown a
    // second time and, now without a sound of its own or a default, asks for the alert.
    core::gAlarmRepeat = false;
    booking::CheckAlarmTermine();  // shown already
    EXPECT_EQ(window.shown.size(), 1);
    core::gAlarmRepeat = true;
    booking::CheckAlarmTermine();
    EXPECT_EQ(outputs.requests.last(), QStringLiteral("alert"));

    // With unsaved changes the check neither shows the alarm nor records it as the last shown, so
    // it is still due at the next check.
    window.unsaved = true;  // waits, and is not marked
    booking::gSession.LastAlarmTerminId = 0;
    booking::CheckAlarmTermine();
    EXPECT_EQ(window.shown.size(), 2);
    EXPECT_EQ(booking::gSession.LastAlarmTerminId, 0);
}

// Dropping the table makes the alarm query fail. The prompt script expects the error message, and
// no alarm reaches the window.
TEST_F(AlarmTest, FailingQueryIsShownAndEndsTheCheck) {
    database().execute("DROP TABLE Termine");
    PromptScript prompts;
    prompts.expectMessage("Error in CheckAlarmTermine :");
    booking::CheckAlarmTermine();
    EXPECT_TRUE(window.shown.isEmpty());
}

// Seven calls give exactly four requests: a play and a stop of the wav elsewhere, an alert, and an
// open of the PDF in the documents folder by its canonical path. The script in the documents
// folder and the text file elsewhere open nothing.
TEST_F(AlarmTest, AlarmFilesPlayStartOrOpenOnlyInTheirSafeForm) {
    QTemporaryDir documents;
    core::gDocumentsFolder = documents.path() + "/";
    QFile(documents.filePath("plan.pdf")).open(QIODevice::WriteOnly);
    QFile script(documents.filePath("evil.sh"));
    script.open(QIODevice::WriteOnly);
    script.write("#!/bin/sh\necho\n");
    script.close();
    QTemporaryDir elsewhere;
    QFile(elsewhere.filePath("bell.wav")).open(QIODevice::WriteOnly);
    QFile(elsewhere.filePath("note.txt")).open(QIODevice::WriteOnly);

    booking::PlayAlarmSound(elsewhere.filePath("bell.wav"), false);
    booking::PlayAlarmSound(elsewhere.filePath("bell.wav"), true);
    booking::PlayAlarmSound(elsewhere.filePath("missing.wav"), true);
    booking::PlayAlarmSound(documents.filePath("plan.pdf"), true);  // a stop opens nothing
    booking::PlayAlarmSound(documents.filePath("plan.pdf"), false);
    booking::PlayAlarmSound(documents.filePath("evil.sh"), false);
    booking::PlayAlarmSound(elsewhere.filePath("note.txt"), false);
    EXPECT_EQ(
        outputs.requests,
        (QStringList{"play bell.wav", "stop", "alert",
                     "open " + QFileInfo(documents.filePath("plan.pdf")).canonicalFilePath()}));
    // A file outside the program folder followed by an argument is refused, and so is a shell
    // command line.
    EXPECT_FALSE(booking::OpenFileWithApplication(elsewhere.filePath("note.txt") + " --flag"));
    EXPECT_FALSE(booking::OpenFileWithApplication("/bin/sh -c reboot"));

    // A program of the program folder starts, its arguments given as a list.
    QTemporaryFile program(os::programFolder() + "alarmprogramXXXXXX");
    ASSERT_TRUE(program.open());
    program.write("#!/bin/sh\n");
    program.close();
    const QString name = QFileInfo(program.fileName()).fileName();
    // The text is split into a list without a shell. The quoted "Room 2" stays one argument with
    // the ";" that follows it, and "rm" and "x" become plain arguments.
    EXPECT_TRUE(booking::OpenFileWithApplication(name + " --room \"Room 2\"; rm x"));
    EXPECT_EQ(outputs.requests.last(), "start " + name + " [--room|Room 2;|rm|x]");
    core::gDocumentsFolder.clear();
}

}  // namespace
