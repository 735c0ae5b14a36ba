// The workstation from which the administrator asks every workstation to end the program, and
// which stays open for the data care it asked for, as docs/messages.md tells the administrator;
// and a workstation asked to end that waits while a note of the day typed is not saved.
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include "booking/save_termin.h"
#include "calendar/day_note.h"
#include "core/db_connection.h"
#include "core/preferences.h"
#include "core/program_state.h"
#include "core/shutdown_request.h"
#include "core/station_registration.h"
#include "core/texts.h"
#include "core/workstation_name.h"
#include "platform/db/database.h"
#include "platform/db/file/login_lock.h"
#include "platform/os/sound.h"
#include "platform/ui/grid_model.h"
#include "platform/ui/guarded_timer.h"
#include "platform/vb/clock.h"
#include "refdata/reference_loader.h"
#include "running_program.h"
#include "settings/frm_vorgaben.h"
#include "support/file_barrier.h"
#include "support/open_descriptors.h"
#include "support/prompt_script.h"
#include "support/test_process.h"

namespace {

constexpr const char* kDeskDatabase = "VESK_DESK_DATABASE";
constexpr const char* kDeskSync = "VESK_DESK_SYNC";
constexpr const char* kDeskMoment = "VESK_DESK_MOMENT";

// The day and hour at which the tests' programs run.
const QDateTime kMorning(QDate(2026, 3, 11), QTime(9, 0));

QString orderFile(const QString& sync, int step) {
    return sync + QStringLiteral("/order-%1").arg(step);
}
QString doneFile(const QString& sync, int step) {
    return sync + QStringLiteral("/done-%1").arg(step);
}

// Another workstation, the desk: it starts as the program does on a workstation (it opens the
// database, logs in, loads the preferences and the resources) at the moment given, and then does
// what the test orders: it books an appointment from 10:00 to 10:30 on the first resource with
// an alarm at 9:00:30 for a workstation ("book" and the workstation's id, its appointment's id
// told in done-N), asks every workstation to end ("request"), holds the file for a write of its
// own that keeps every other workstation's saves out ("hold") and lets go of it ("let-go"), or
// logs out and ends ("end").
TEST(DeskWorkstationProcess, WorksAsOrdered) {
    const QString sync = qEnvironmentVariable(kDeskSync);
    if (sync.isEmpty())
        GTEST_SKIP() << "runs as another workstation of the tests below";
    const QDateTime moment = QDateTime::fromString(qEnvironmentVariable(kDeskMoment), Qt::ISODate);
    vb::setClock([moment] { return moment; });
    core::setTextLanguage(QStringLiteral("EN"));
    core::InitGlobalTexts();
    const QString path = qEnvironmentVariable(kDeskDatabase);
    core::gDBPath = path;
    ASSERT_TRUE(core::gDB_Open(path, true));
    core::gStationName = QStringLiteral("DESK");
    core::gStationId = core::GetStationPreferences(core::gStationName);
    core::LoadPreferences();
    refdata::FillResourceArrays();
    touch(sync + QStringLiteral("/ready"));
    std::optional<db::Transaction> held;
    for (int step = 1;; ++step) {
        waitFor(orderFile(sync, step), 600000);
        QFile order(orderFile(sync, step));
        ASSERT_TRUE(order.open(QIODevice::ReadOnly));
        const QStringList action = QString::fromUtf8(order.readAll()).split(QLatin1Char(' '));
        QByteArray told;
        if (action.at(0) == QLatin1String("book")) {
            const vb::OleDate day = vb::toOleDate(moment.date());
            booking::TerminFields fields;
            fields.patId = 0;
            fields.typeId = 0;
            fields.resourceIds = {1};
            fields.info = QStringLiteral("booked at the desk");
            fields.alarmDate = day + 9.0 / 24 + 30 * vb::kOleOneSecond;
            fields.alarmStation = action.at(1).toInt();
            booking::SaveRequest request;
            request.parts = booking::BuildTerminSQL(fields, vb::Now(), QString());
            request.begin = day + 10.0 / 24;
            request.end = day + 10.5 / 24;
            request.now = vb::Now();
            const booking::BookingResult result = booking::SaveTermin(core::gDB, request);
            ASSERT_TRUE(result.done());
            told = QByteArray::number(result.terminId);
        } else if (action.at(0) == QLatin1String("request")) {
            core::WriteShutdownRequest(core::gDB, QStringLiteral("DESK / anna"), vb::Now());
        } else if (action.at(0) == QLatin1String("hold")) {
            held.emplace(core::gDB);
        } else if (action.at(0) == QLatin1String("let-go")) {
            held->commit();
            held.reset();
        } else if (action.at(0) == QLatin1String("end")) {
            core::StationLogout();
            core::ResetDbConnectionState();
            touch(doneFile(sync, step));
            return;
        }
        QFile done(doneFile(sync, step) + QStringLiteral(".part"));
        ASSERT_TRUE(done.open(QIODevice::WriteOnly));
        done.write(told);
        done.close();
        ASSERT_TRUE(done.rename(doneFile(sync, step)));
    }
}

class Desk {
  public:
    Desk(const QString& database, const QDateTime& moment)
        : process_(QStringLiteral("DeskWorkstationProcess.WorksAsOrdered")) {
        process_.setVariable(kDeskDatabase, database);
        process_.setVariable(kDeskSync, sync_.path());
        process_.setVariable(kDeskMoment, moment.toString(Qt::ISODate));
        EXPECT_TRUE(process_.start());
        waitFor(sync_.filePath(QStringLiteral("ready")));
    }
    // Has it do `action`; what it told.
    QString order(const QString& action) {
        ++orders_;
        QFile file(orderFile(sync_.path(), orders_) + QStringLiteral(".part"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(action.toUtf8());
        file.close();
        EXPECT_TRUE(file.rename(orderFile(sync_.path(), orders_)));
        waitFor(doneFile(sync_.path(), orders_));
        QFile done(doneFile(sync_.path(), orders_));
        return done.open(QIODevice::ReadOnly) ? QString::fromUtf8(done.readAll()) : QString();
    }
    // Logs out and ends.
    ::testing::AssertionResult end() {
        order(QStringLiteral("end"));
        return process_.passes();
    }

  private:
    QTemporaryDir sync_;
    TestProcess process_;
    int orders_ = 0;
};

class RequestingWorkstation : public RunningProgram {
  protected:
    void SetUp() override {
        RunningProgram::SetUp();
        vb::setClock([this] { return now_; });
        sound_ = os::setSoundOutput([](os::SoundAction, const QString&) { return true; });
    }
    void TearDown() override {
        os::setSoundOutput(sound_);
        RunningProgram::TearDown();
        vb::resetClock();
    }

    QString database() const { return dir_.filePath(QStringLiteral("vesk.mdb")); }

    // A tick of the program's refresh timer, 20 seconds after the last.
    void tick() {
        now_ = now_.addSecs(20);
        ASSERT_TRUE(calendar::frmTerminlisteLoaded());
        ASSERT_TRUE(calendarWindow().Timer3->isActive());
        ASSERT_TRUE(calendarWindow().Timer3->fire());
    }
    // A minute of the program's life: its refresh timer runs, and ticks three times.
    void aMinutePasses() {
        for (int ticks = 0; ticks < 3; ++ticks)
            tick();
    }

    // The data care tab of Program preferences, opened from the calendar's menu.
    settings::FrmVorgaben& dataCare() {
        calendarWindow().menuPreferences->trigger();
        QApplication::processEvents();
        settings::FrmVorgaben& w = settings::frmVorgaben();
        QTabBar* tabs = w.SSTab1->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(settings::kTabDataCare).center());
        EXPECT_EQ(w.SSTab1->currentWidget(), w.tabDataCare);
        return w;
    }

    // "Terminate this software on all workstations now" with "on this one, too" unticked.
    void terminateTheOthers(settings::FrmVorgaben& w) {
        ASSERT_FALSE(w.chkShutdownAll_includingThisOne->isChecked());
        PromptScript prompts;
        prompts.expectMessage(core::LoadText(1831, {QStringLiteral("%s"), core::gTitle})
                                  .section(QLatin1Char('\n'), 0, 0),
                              ui::vbOK);
        QTest::mouseClick(w.btnShutdown, Qt::LeftButton);
        EXPECT_EQ(ends_, 0);
        EXPECT_TRUE(requestPending());
    }

    // Runs the compaction or the repair (its button, its question and its box of success) from
    // the data care tab: it clears the request, and a minute after the settings window was closed
    // the program still runs.
    void runDataCare(QPushButton* settings::FrmVorgaben::*button, int question, int done) {
        settings::FrmVorgaben& w = dataCare();
        PromptScript prompts;
        prompts.expectMessage(core::LoadText(question, {QStringLiteral("%s"), database()}),
                              ui::vbOK);
        prompts.expectMessage(core::LoadText(done, {QStringLiteral("%s"), database()}));
        QTest::mouseClick(w.*button, Qt::LeftButton);
        EXPECT_FALSE(requestPending());
        QTest::mouseClick(w.btnClose, Qt::LeftButton);
        aMinutePasses();
        EXPECT_EQ(ends_, 0);
    }

    bool requestPending() {
        core::gDB_Open_Temp();
        return core::ReadShutdownRequest(core::gDB).pending;
    }

    // Whether the calendar's grid shows appointment `id`.
    bool gridShows(int id) {
        calendar::FrmTerminliste& w = calendarWindow();
        const ui::GridModel& g = w.grid();
        for (int row = g.fixedRows(); row < g.rows(); ++row) {
            for (int col = g.fixedCols(); col < g.cols(); ++col) {
                if (w.TableCells.value(row, col, 0) == id)
                    return true;
            }
        }
        return false;
    }

    QDateTime now_ = kMorning;
    os::SoundOutput sound_;
};

// The administrator asks the others to end with "on this one, too" unticked: this workstation
// stays and keeps working. A minute later it is still running, with an appointment window in
// which a client number was typed still open, and goes on refreshing (a booking of another
// workstation is shown) and checking its alarms. The repair it stayed for runs, and clears its
// request; so does a compaction after another request, which a mere close of the settings window
// kept; and a save of the settings. A request of another workstation after its own ends it, once
// the client number typed into an appointment window is no longer there.
TEST_F(RequestingWorkstation, StaysOpenAndKeepsWorkingThroughTheDataCareItAskedFor) {
    start();
    terminateTheOthers(dataCare());
    QTest::mouseClick(settings::frmVorgaben().btnClose, Qt::LeftButton);

    // A workstation that started after the request books an appointment with an alarm for this
    // one, and ends before the data care.
    int booked = 0;
    {
        Desk desk(database(), now_.addSecs(5));
        booked = desk.order(QStringLiteral("book %1").arg(core::gStationId)).toInt();
        ASSERT_GT(booked, 0);
        ASSERT_TRUE(desk.end());
    }
    {
        SCOPED_TRACE("a client number typed");
        editor::FrmTerminsuche& appointment = newAppointmentInTheFirstCell();
        ASSERT_TRUE(appointment.isVisible());
        appointment.tbPatient->setFocus();
        QTest::keyClicks(appointment.tbPatient, QStringLiteral("4711"));
        PromptScript prompts;
        aMinutePasses();
        EXPECT_EQ(ends_, 0);
        EXPECT_TRUE(appointment.isVisible());
        EXPECT_EQ(appointment.tbPatient->text(), QStringLiteral("4711"));
        EXPECT_NE(appointment.TerminId, booked);  // its alarm waits for what was typed
        appointment.hide();
    }
    {
        SCOPED_TRACE("refreshing and the alarm");
        core::gMainWindowActive = true;  // the calendar is the window the user works in
        aMinutePasses();
        EXPECT_EQ(ends_, 0);
        EXPECT_TRUE(gridShows(booked));
        ASSERT_TRUE(editor::frmTerminsucheLoaded());
        EXPECT_TRUE(editor::frmTerminsuche().isVisible());
        EXPECT_EQ(editor::frmTerminsuche().TerminId, booked);
        editor::frmTerminsuche().hide();
    }
    {
        SCOPED_TRACE("the repair");
        runDataCare(&settings::FrmVorgaben::btnRepairMDB, 536, 531);
    }
    {
        SCOPED_TRACE("a compaction after the settings window was closed");
        terminateTheOthers(dataCare());
        QTest::mouseClick(settings::frmVorgaben().btnClose, Qt::LeftButton);
        aMinutePasses();
        EXPECT_EQ(ends_, 0);
        EXPECT_TRUE(requestPending());
        runDataCare(&settings::FrmVorgaben::btnDefragMDB, 535, 537);
    }
    {
        SCOPED_TRACE("a save of the settings");
        settings::FrmVorgaben& w = dataCare();
        terminateTheOthers(w);
        PromptScript prompts;
        QTest::mouseClick(w.btnSave, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_FALSE(requestPending());
        aMinutePasses();
        EXPECT_EQ(ends_, 0);
    }
    SCOPED_TRACE("a request of another workstation");
    editor::FrmTerminsuche& appointment = newAppointmentInTheFirstCell();
    appointment.tbPatient->setFocus();
    QTest::keyClicks(appointment.tbPatient, QStringLiteral("4711"));
    Desk desk(database(), now_);
    desk.order(QStringLiteral("request"));
    aMinutePasses();
    EXPECT_EQ(ends_, 0);  // the client number typed is not thrown away
    EXPECT_TRUE(appointment.isVisible());
    EXPECT_EQ(appointment.tbPatient->text(), QStringLiteral("4711"));
    appointment.hide();
    now_ = now_.addSecs(20);
    ASSERT_TRUE(calendarWindow().Timer3->fire());
    EXPECT_EQ(ends_, 1);
}

// A request of another workstation to end waits for a note of the day typed under its label: the
// note being typed, and a note whose save failed while that workstation held the file for a write
// of its own. The refresh ticks keep the program running meanwhile; the refresh saves the note
// being typed, and the note not saved is saved once the file is free and the user leaves the
// note again; the next tick ends the program.
struct NoteCase {
    const char* name;
    bool saveFails;
};
void PrintTo(const NoteCase& note, std::ostream* out) {
    *out << note.name;
}

class ARequestToEnd : public RequestingWorkstation, public testing::WithParamInterface<NoteCase> {
  protected:
    void SetUp() override {
        RequestingWorkstation::SetUp();
        busyTimeout_ = db::Database::busyTimeout();
        // A save that meets the file held by another workstation gives up after a moment.
        db::Database::setBusyTimeout(300);
    }
    void TearDown() override {
        db::Database::setBusyTimeout(busyTimeout_);
        RequestingWorkstation::TearDown();
    }
    // The note of the day shown, as the file holds it.
    QString storedNote() {
        core::gDB_Open_Temp();
        return calendar::LoadDayNote(core::gDB, vb::toOleDate(kMorning.date())).text;
    }
    // A click on the note's label, and a key that leaves the editor.
    void leaveTheNoteAgain() {
        calendar::FrmTerminliste& w = calendarWindow();
        QTest::mouseClick(w.lblTagesnotiz, Qt::LeftButton);
        ASSERT_TRUE(w.tbTagesnotiz->isVisible());
        QTest::keyClick(w.tbTagesnotiz, Qt::Key_Escape);
    }

    int busyTimeout_ = 0;
};

TEST_P(ARequestToEnd, WaitsForANoteOfTheDayTypedOrNotSaved) {
    start();
    calendar::FrmTerminliste& w = calendarWindow();
    core::gMainWindowActive = true;  // the calendar is the window the user works in
    Desk desk(database(), now_);
    desk.order(QStringLiteral("request"));

    const QString typed = QStringLiteral("Dr. Berg away until 12");
    QTest::mouseClick(w.lblTagesnotiz, Qt::LeftButton);
    ASSERT_TRUE(w.tbTagesnotiz->isVisible());
    QTest::keyClicks(w.tbTagesnotiz, typed);
    if (!GetParam().saveFails) {
        tick();  // its refresh saves the note after the poll
        EXPECT_EQ(ends_, 0);
        EXPECT_EQ(storedNote(), typed);
        EXPECT_EQ(w.lblTagesnotiz->text(), typed);
    } else {
        desk.order(QStringLiteral("hold"));
        {
            PromptScript prompts;
            prompts.expectMessage("locked");
            QTest::keyClick(w.tbTagesnotiz, Qt::Key_Escape);
        }
        const QString notSaved = core::LoadText(4389, {QStringLiteral("%s"), typed});
        ASSERT_EQ(w.lblTagesnotiz->text(), notSaved);
        aMinutePasses();
        EXPECT_EQ(ends_, 0);
        desk.order(QStringLiteral("let-go"));
        aMinutePasses();
        EXPECT_EQ(ends_, 0);  // the file is free, the note still not saved
        EXPECT_EQ(w.lblTagesnotiz->text(), notSaved);
        EXPECT_EQ(storedNote(), QString());
        leaveTheNoteAgain();
        EXPECT_EQ(storedNote(), typed);
        EXPECT_EQ(w.lblTagesnotiz->text(), typed);
    }
    tick();
    EXPECT_EQ(ends_, 1);
}

INSTANTIATE_TEST_SUITE_P(Notes, ARequestToEnd,
                         testing::Values(NoteCase{"Typed", false}, NoteCase{"NotSaved", true}),
                         [](const testing::TestParamInfo<NoteCase>& info) {
                             return std::string(info.param.name);
                         });

// Whether a program holds the lock of `slot` beside the database at `path`, asked through a
// descriptor of the test's own.
bool slotLocked(const QString& path, qint64 slot) {
    const int fd =
        ::open(QFile::encodeName(db::LoginLock::fileOf(path)).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = db::LoginLock::kLoginRegion + slot;
    lock.l_len = 1;
    const bool asked = ::fcntl(fd, F_OFD_GETLK, &lock) == 0;
    ::close(fd);
    return asked && lock.l_type != F_UNLCK;
}

// The lock of the program's login, lost where the share dropped it, is held again after the
// calendar's next refresh tick.
TEST_F(RunningProgram, TheRefreshTickTakesTheLoginsLockAgainWhereItWasLost) {
    start();
    const QString database = dir_.filePath(QStringLiteral("vesk.mdb"));
    ASSERT_TRUE(slotLocked(database, core::gStationId));
    loseLocksOn(db::LoginLock::fileOf(database));
    ASSERT_FALSE(slotLocked(database, core::gStationId));
    ASSERT_TRUE(calendarWindow().Timer3->fire());
    EXPECT_TRUE(slotLocked(database, core::gStationId));
}

}  // namespace
