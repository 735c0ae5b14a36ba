// The appointment window saving while another workstation works on the same file: the
// other workstation is this test program run again as a second process, told by
// environment variables what to do. Where the moment matters, the window's hook between
// its save check and its write lets the other process do its part right there.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <cstdio>
#include <memory>
#include <vector>

#include "booking/collision_recheck.h"
#include "booking/grid_writes.h"
#include "booking/pattern_copy.h"
#include "booking/save_termin.h"
#include "editor/frm_matching_days_list.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "support/file_barrier.h"
#include "support/test_process.h"
#include "window_fixture.h"

namespace {

constexpr const char* kRoleVariable = "VESK_EDITOR_ROLE";
constexpr const char* kPathVariable = "VESK_EDITOR_DATABASE";
constexpr const char* kSyncVariable = "VESK_EDITOR_SYNC";
constexpr const char* kValueVariable = "VESK_EDITOR_VALUE";

// How long the window's connection waits for another workstation's lock.
constexpr int kShortBusyTimeout = 300;

vb::OleDate onDay(int day, const QString& hhmm) {
    return vb::toOleDate(QDate(2026, 3, day)) + timeOfDay(hhmm);
}

// Another workstation's window saves a new appointment of 15 minutes for a person.
booking::BookingResult bookElsewhere(db::Database& database, int person, vb::OleDate begin,
                                     int resource) {
    booking::TerminFields fields;
    fields.patId = person;
    fields.typeId = 1;
    fields.resourceIds = {resource};
    booking::SaveRequest request;
    request.parts = booking::BuildTerminSQL(fields, vb::Now(), QString());
    request.begin = begin;
    request.end = begin + 15.0 / 1440;
    request.typeSelected = true;
    request.now = vb::Now();
    return booking::SaveTermin(database, request);
}

// Another workstation's window loads appointment `id` and saves it with a person.
booking::BookingResult givePersonElsewhere(db::Database& database, int id, int person) {
    db::Recordset rs = database.openRecordset(
        "SELECT Datum_Beginn, Datum_Ende, Resources, Status_Id, Datum_Bearbeitung FROM Termine "
        "WHERE Kennummer = ?",
        db::RecordsetType::ForwardOnly, {id});
    booking::TerminFields fields;
    fields.patId = person;
    fields.typeId = int(rs.value("Status_Id").toDouble());
    fields.resourceIds = booking::ResourceIdsOf(rs.value("Resources").toString());
    booking::SaveRequest request;
    request.parts = booking::BuildTerminSQL(fields, vb::Now(), QString());
    request.terminId = id;
    const vb::Variant stamp = rs.value("Datum_Bearbeitung");
    request.loadedEditStamp = stamp.isNull() ? 0 : stamp.toDouble();
    request.begin = rs.value("Datum_Beginn").toDouble();
    request.end = rs.value("Datum_Ende").toDouble();
    request.typeSelected = true;
    request.now = vb::Now();
    return booking::SaveTermin(database, request);
}

// Another workstation copies the pattern day `from` onto day `to`, as the copy window
// does: its rows keep their resource lists as they are.
void copyDayElsewhere(db::Database& database, vb::OleDate from, vb::OleDate to) {
    booking::PatternCopyRequest request;
    request.mode = booking::CopyMode::Day;
    request.patternDate = from;
    request.targetDate = to;
    request.eraseTarget = false;
    request.now = vb::Now();
    booking::CopyRefusal refusal = booking::CopyRefusal::None;
    const booking::PatternCopyPlan plan = booking::PlanPatternCopy(request, refusal);
    ASSERT_EQ(refusal, booking::CopyRefusal::None);
    const booking::PatternCopyResult result = booking::RunPatternCopy(database, request, plan);
    EXPECT_EQ(result.status, booking::CopyStatus::Done) << result.error.toStdString();
    EXPECT_EQ(result.rowsCopied, 1);
}

// Answers every prompt with OK and counts the message boxes, so that a workstation knows
// whether a save that wrote nothing told the user why.
class CountingPrompts : public ui::PromptBackend {
  public:
    CountingPrompts() { ui::setPromptBackend(this); }
    ~CountingPrompts() override { ui::setPromptBackend(nullptr); }
    ui::PromptAnswer show(const ui::PromptRequest& request) override {
        if (request.kind == ui::PromptKind::Message) {
            ++messages;
            // The write's own re-check found a booking made since the window's check.
            if (request.text.startsWith(core::LoadText(1160).section(QLatin1Char('('), 0, 0)))
                ++sinceTheCheck;
        }
        return {ui::vbOK, QString(), false};
    }
    int messages = 0;
    int sinceTheCheck = 0;
};

// The slot of round `round` of the contention run: 15 minutes from 08:00 on.
QString contendedSlot(int round) {
    return QTime(8, 0).addSecs(round * 15 * 60).toString("hh:mm");
}

// One of `count` workstations books each slot of the run for its own person through the
// appointment window: all of them start each round together and pause 0 to 50 ms between
// the save's check and its write. Notes in the sync folder what its saves ended with:
// "result-<name>" holding the rows written, the refusals told, the refusals untold and,
// of those told, the ones that the write's own re-check gave.
void contendThroughTheWindow(const QString& path, const QString& sync, const QString& name,
                             int count, int rounds) {
    ASSERT_TRUE(core::gDB_Open(path, true));
    core::gStationId = 1;
    CountingPrompts prompts;
    QRandomGenerator random(quint32(qHash(name)));
    editor::FrmTerminsuche& w = editor::frmTerminsuche();
    w.saveCheckedHook = [&random] { QThread::msleep(random.bounded(51)); };
    const int person = name.toInt();
    int written = 0, told = 0, untold = 0;
    for (int round = 0; round < rounds; ++round) {
        const QString mark = QStringLiteral("round%1-").arg(round);
        touch(sync + "/" + mark + name);
        QElapsedTimer waited;
        waited.start();
        while (QDir(sync).entryList({mark + "*"}, QDir::Files).size() < count &&
               waited.elapsed() < 60000)
            QThread::msleep(1);
        w.CreateTermin(contendedSlot(round), QString(), "11.03.2026", QString(), 1, person, 0, 0);
        const int before = prompts.messages;
        QTest::mouseClick(w.btnReservierung[1], Qt::LeftButton);
        if (!w.isVisible() && w.TerminId > 0)
            ++written;
        else if (prompts.messages > before)
            ++told;
        else
            ++untold;
    }
    ui::unloadAllForms();
    QFile result(sync + "/result-" + name);
    ASSERT_TRUE(result.open(QIODevice::WriteOnly));
    result.write(QStringLiteral("%1 %2 %3 %4")
                     .arg(written)
                     .arg(told)
                     .arg(untold)
                     .arg(prompts.sinceTheCheck)
                     .toUtf8());
}

// The work of the other workstation.
TEST(EditorWorkstationProcess, DoesItsPart) {
    const QString role = qEnvironmentVariable(kRoleVariable);
    if (role.isEmpty())
        GTEST_SKIP() << "runs as the second process of the tests below";
    prepareEditorTestState();
    installEditorModel();
    const QString path = qEnvironmentVariable(kPathVariable);
    const QString sync = qEnvironmentVariable(kSyncVariable);
    const QStringList value = qEnvironmentVariable(kValueVariable).split(' ');
    db::Database database;
    if (role == "book") {
        database.open(path);
        const booking::BookingResult result = bookElsewhere(
            database, value.at(0).toInt(), value.at(1).toDouble(), value.at(2).toInt());
        EXPECT_TRUE(result.done()) << result.reason.toStdString();
    } else if (role == "give") {
        database.open(path);
        const booking::BookingResult result =
            givePersonElsewhere(database, value.at(0).toInt(), value.at(1).toInt());
        EXPECT_TRUE(result.done()) << result.reason.toStdString();
    } else if (role == "delete") {
        database.open(path);
        const booking::DeleteTerminResult result =
            booking::DeleteTermin(database, value.at(0).toInt(), false, QStringLiteral("WS2"));
        EXPECT_TRUE(result.done()) << result.reason.toStdString();
    } else if (role == "copies") {
        // One pattern copy of day 10 onto day 11 each time the window has checked ("checked-
        // <round>"), then word that it is done ("copied-<round>").
        database.open(path);
        for (int round = 0; round < value.at(0).toInt(); ++round) {
            waitFor(sync + QStringLiteral("/checked-%1").arg(round));
            copyDayElsewhere(database, onDay(10, "00:00"), onDay(11, "00:00"));
            touch(sync + QStringLiteral("/copied-%1").arg(round));
        }
    } else if (role == "contend") {
        contendThroughTheWindow(path, sync, value.at(0), value.at(1).toInt(), value.at(2).toInt());
    } else if (role == "exclusive" || role == "write") {
        // Holds the file (maintenance's exclusive open) or its write lock until released.
        database.open(path, role == "exclusive" ? db::OpenMode::Exclusive : db::OpenMode::Shared);
        if (role == "write")
            database.beginTrans();
        touch(sync + "/locked");
        waitFor(sync + "/release");
        if (role == "write")
            database.rollback();
    }
    database.close();
    resetEditorTestState();
}

class WorkstationsWindowTest : public EditorWindowTest {
  protected:
    void TearDown() override {
        if (holder_.running())
            releaseLock();
        EditorWindowTest::TearDown();
    }

    static constexpr const char* kOtherTest = "EditorWorkstationProcess.DoesItsPart";
    void startOther(TestProcess& process, const QString& role, const QString& value) {
        process.setVariable(kRoleVariable, role);
        process.setVariable(kPathVariable, data.path());
        process.setVariable(kSyncVariable, sync_.path());
        process.setVariable(kValueVariable, value);
        ASSERT_TRUE(process.start());
    }
    // Runs the other workstation's work to its end.
    void runElsewhere(const QString& role, const QString& value) {
        TestProcess other(QString::fromLatin1(kOtherTest));
        startOther(other, role, value);
        EXPECT_TRUE(other.passes(60000));
    }
    // The other workstation books person `person` at `begin` on `resource`.
    void bookElsewhere(int person, vb::OleDate begin, int resource) {
        runElsewhere("book",
                     QStringLiteral("%1 %2 %3").arg(person).arg(begin, 0, 'g', 17).arg(resource));
    }
    // The other workstation holds the file ("exclusive") or its write lock ("write") until
    // releaseLock(); the window's connection waits for it only briefly.
    void holdLock(const QString& role) {
        db::connectionOf(core::gDB).setTimeout(kShortBusyTimeout);
        QFile::remove(sync_.path() + "/release");
        QFile::remove(sync_.path() + "/locked");
        startOther(holder_, role, QString());
        waitFor(sync_.path() + "/locked");
    }
    void releaseLock() {
        touch(sync_.path() + "/release");
        EXPECT_TRUE(holder_.passes(60000));
    }

    int rows(const QString& where = QStringLiteral("1 = 1")) {
        return int(core::gDB
                       .openRecordset("SELECT Count(*) AS n FROM Termine WHERE " + where,
                                      db::RecordsetType::ForwardOnly)
                       .value("n")
                       .toDouble());
    }
    // A new appointment of 15 minutes at 10:00 on resource 1, nothing in its way.
    editor::FrmTerminsuche& newAppointment() {
        editor::FrmTerminsuche& w = window();
        w.CreateTermin("10:00", QString(), "11.03.2026", QString(), 1, -1, 0, 0);
        return w;
    }
    void tickDeleteCollisions(editor::FrmTerminsuche& w) {
        w.btnShowReserveDetails->click();
        w.chkDeleteCollisions->click();
        if (w.chkKeepPatCollisions->isChecked())
            w.chkKeepPatCollisions->click();
    }

    QTemporaryDir sync_;
    TestProcess holder_{QString::fromLatin1(kOtherTest)};
};

TEST_F(WorkstationsWindowTest, SaveFromTheDeleteTabChecksFirst) {
    editor::FrmTerminsuche& w = newAppointment();
    ASSERT_FALSE(w.HasCollisions);
    QTabBar* tabs = w.SSTab1->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    ASSERT_EQ(w.SSTab1->currentIndex(), 2);
    bookElsewhere(7, onDay(11, "10:00"), 1);

    PromptScript prompts;
    prompts.expectMessage("Overbooking an existing patients appointment is not possible");
    QTest::keyClick(w.tbInfo, Qt::Key_S, Qt::ControlModifier);
    prompts.expectMessage("Overbooking an existing patients appointment is not possible");
    QTest::mouseClick(w.btnReservierung[0], Qt::LeftButton);
    EXPECT_EQ(rows(), 1);
    EXPECT_TRUE(w.isVisible());
}

// Between the window's check and its save the other workstation books a person into the
// time, or gives the person to the placeholder the window showed: the save is refused, the
// other booking stays, and the collision line shows it; also with "delete collisions".
TEST_F(WorkstationsWindowTest, BookingMadeBetweenCheckAndSaveIsNeverOverbookedNorDeleted) {
    const struct {
        const char* name;
        bool placeholderShown;
        bool deleteCollisions;
    } cases[] = {
        {"a new booking", false, false},
        {"a new booking, collisions deleted", false, true},
        {"the shown placeholder given a person", true, false},
        {"the shown placeholder given a person, collisions deleted", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        core::gDB.execute("DELETE FROM Termine");
        int placeholder = 0;
        if (c.placeholderShown)
            placeholder = addTermin(onDay(11, "10:00"), onDay(11, "10:30"), "D1;", 4);
        editor::FrmTerminsuche& w = newAppointment();
        ASSERT_EQ(w.HasCollisions, c.placeholderShown);
        if (c.deleteCollisions)
            tickDeleteCollisions(w);
        w.saveCheckedHook = [&] {
            if (c.placeholderShown)
                runElsewhere("give", QStringLiteral("%1 7").arg(placeholder));
            else
                bookElsewhere(7, onDay(11, "10:00"), 1);
        };
        PromptScript prompts;
        prompts.expectMessage("Another workstation has booked this time in the meantime");
        QTest::mouseClick(w.btnReservierung[1], Qt::LeftButton);
        w.saveCheckedHook = nullptr;
        EXPECT_EQ(rows(), 1);
        EXPECT_EQ(rows("Patient_Id = 7"), 1);
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(w.lbCollisions->isVisible());
        EXPECT_TRUE(w.lbCollisions->text().contains("Meier"))
            << w.lbCollisions->text().toStdString();
    }
}

// Between the window's check and its save the other workstation copies a pattern day that
// books a person into the time on the window's resource, written as a room, assistant,
// device or resource entry ("R1;", "M1;", "G1;", "D1;"), as the collision display reads
// them all: the write's re-check sees every kind, refuses the save and shows the booking.
TEST_F(WorkstationsWindowTest, BookingOnAnyKindOfResourceEntryIsSeenByTheWrite) {
    const struct {
        const char* resources;
        bool deleteCollisions;
    } cases[] = {{"R1;", false}, {"M1;", true}, {"G1;", false}, {"D1;", true}};
    const int rounds = int(std::size(cases));
    TestProcess other(QString::fromLatin1(kOtherTest));
    startOther(other, "copies", QString::number(rounds));
    for (int round = 0; round < rounds; ++round) {
        const auto& c = cases[round];
        SCOPED_TRACE(c.resources);
        core::gDB.execute("DELETE FROM Termine");
        addTermin(onDay(10, "10:00"), onDay(10, "10:15"), c.resources, 1, 7);
        editor::FrmTerminsuche& w = newAppointment();
        ASSERT_FALSE(w.HasCollisions);
        if (w.chkDeleteCollisions->isChecked() != c.deleteCollisions)
            tickDeleteCollisions(w);
        w.saveCheckedHook = [&] {
            touch(sync_.path() + QStringLiteral("/checked-%1").arg(round));
            waitFor(sync_.path() + QStringLiteral("/copied-%1").arg(round));
        };
        PromptScript prompts;
        prompts.expectMessage("Another workstation has booked this time in the meantime");
        QTest::mouseClick(w.btnReservierung[1], Qt::LeftButton);
        w.saveCheckedHook = nullptr;
        EXPECT_EQ(rows(QStringLiteral("Patient_Id = 7 AND Resources = '%1'").arg(c.resources)), 2);
        EXPECT_EQ(rows(), 2);
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(w.lbCollisions->text().contains("Meier"))
            << w.lbCollisions->text().toStdString();
    }
    EXPECT_TRUE(other.passes(60000));
}

// A repeat run with "delete collisions" deletes on its later days what lay there when the
// user confirmed it, but never a booking made after the window's check on the day shown.
TEST_F(WorkstationsWindowTest, RepeatRunDeletesOnlyWhatItsUserAgreedTo) {
    const int later = addTermin(onDay(13, "10:00"), onDay(13, "10:15"), "D1;");
    editor::FrmTerminsuche& w = newAppointment();
    tickDeleteCollisions(w);
    QTest::keyClicks(w.tbRepeatDays, "2");
    w.saveCheckedHook = [&] { bookElsewhere(7, onDay(11, "10:00"), 1); };
    {
        PromptScript prompts;
        prompts.expectMessage("repeating appointments the 11.03.2026 and the following 2 days");
        prompts.expectMessage("The booking run was not saved: on 11.03.2026");
        QTest::mouseClick(w.btnReservierung[1], Qt::LeftButton);
    }
    w.saveCheckedHook = nullptr;
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(rows("Patient_Id = 7"), 1);
    EXPECT_EQ(rows(QStringLiteral("Kennummer = %1").arg(later)), 1);

    // Without the booking the run replaces the appointment of its later day.
    core::gDB.execute("DELETE FROM Termine WHERE Patient_Id = 7");
    PromptScript prompts;
    prompts.expectMessage("repeating appointments the 11.03.2026 and the following 2 days");
    prompts.expectMessage("The multiple booking was executed successfully");
    QTest::mouseClick(w.btnReservierung[1], Qt::LeftButton);
    EXPECT_EQ(rows(QStringLiteral("Kennummer = %1").arg(later)), 0);
    EXPECT_EQ(rows(), 3);
}

// A free placeholder picked in the calendar for the matching-days list and handed back to
// the window: another workstation books it after the pick, or before it while the
// calendar still showed it free. The save refuses; the other person's booking stays.
TEST_F(WorkstationsWindowTest, HandBackNeverReplacesABookingOfThePlaceholder) {
    data.row("Patienten", {{"Kennummer", 8}, {"Nachname", "Kunz"}});
    calendar::setMatchingDaysSelectionReceiver(&editor::ReceiveTimeRowSelection);
    enum class Other { None, AfterPick, BeforePick };
    for (const Other other : {Other::AfterPick, Other::BeforePick, Other::None}) {
        SCOPED_TRACE(int(other));
        core::gDB.execute("DELETE FROM Termine");
        const int placeholder = addTermin(onDay(11, "10:00"), onDay(11, "10:30"), "D1;", 4);
        editor::FrmTerminsuche& w = window();
        w.ShowTermin(-1, 0);
        w.AddMainAdress(7, 0);
        w.chkDocRoom(1)->click();
        editor::FrmMatchingDaysList& list = editor::frmMatchingDaysList();
        list.lbDatum->setText("11.03.2026");  // the day clicked in the list
        if (other == Other::BeforePick)
            runElsewhere("give", QStringLiteral("%1 8").arg(placeholder));
        calendar::HandSelectionToMatchingDays({"10:00", "10:30", QString::number(placeholder)});
        if (other == Other::AfterPick)
            runElsewhere("give", QStringLiteral("%1 8").arg(placeholder));
        QTest::mouseClick(list.btnPassData, Qt::LeftButton);
        ASSERT_EQ(w.TerminId, placeholder);
        PromptScript prompts;
        if (other != Other::None)
            prompts.expectMessage("edited at another workstation in the meantime");
        QTest::mouseClick(w.btnReservierung[1], Qt::LeftButton);
        EXPECT_EQ(rows(), 1);
        EXPECT_EQ(rows(QStringLiteral("Kennummer = %1 AND Patient_Id = %2")
                           .arg(placeholder)
                           .arg(other == Other::None ? 7 : 8)),
                  1);
    }
}

TEST_F(WorkstationsWindowTest, FailingCollisionQueryRefusesTheSave) {
    editor::FrmTerminsuche& w = newAppointment();
    holdLock("exclusive");
    // The check fails under the other workstation's lock; the lock is gone before the
    // write, which must not follow all the same.
    w.saveCheckedHook = [&] { releaseLock(); };
    PromptScript prompts;
    prompts.expectMessage("could not be checked for collisions");
    QTest::mouseClick(w.btnReservierung[1], Qt::LeftButton);
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(w.lbCollisions->isVisible());
    EXPECT_TRUE(w.lbCollisions->text().startsWith("The collision check could not be run"));
}

TEST_F(WorkstationsWindowTest, LockHeldPastTheBusyTimeoutTellsToTryAgain) {
    editor::FrmTerminsuche& w = newAppointment();
    holdLock("write");
    PromptScript prompts;
    prompts.expectMessage(PromptScript::exactly(core::LoadText(3200)));
    QTest::mouseClick(w.btnReservierung[1], Qt::LeftButton);
    releaseLock();
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(w.isVisible());
}

// The appointment shown in the window was saved by another workstation since it was loaded:
// the save is refused in the user's language, and the row keeps the other's change.
TEST_F(WorkstationsWindowTest, ASaveOverAnotherWorkstationsChangeIsRefusedInTheUsersLanguage) {
    const struct {
        const char* language;
        const char* time;  // each its own appointment, at a time of its own
        const char* refusal;
    } languages[] = {
        {"EN", "09:00",
         "The appointment has been edited at another workstation in the meantime.\n\nSaving is "
         "not possible."},
        {"DE", "10:00",
         "Der Termin wurde zwischenzeitlich an einem anderen Arbeitsplatz bearbeitet.\n\n"
         "Speichern nicht möglich."},
        {"SP", "11:00",
         "La cita ha sido modificada entretanto en otro puesto de trabajo.\n\nNo es posible "
         "guardarla."},
    };
    for (const auto& l : languages) {
        SCOPED_TRACE(l.language);
        core::setTextLanguage(QString::fromLatin1(l.language));
        core::InitGlobalTexts();
        const vb::OleDate begin = onDay(11, QString::fromLatin1(l.time));
        const int id = addTermin(begin, begin + 30.0 / 1440, "D1;");
        editor::FrmTerminsuche& w = window();
        w.ShowTermin(id, 0);
        runElsewhere("give", QStringLiteral("%1 7").arg(id));
        PromptScript prompts;
        prompts.expectMessage(PromptScript::exactly(QString::fromUtf8(l.refusal)));
        QTest::mouseClick(w.btnReservierung[1], Qt::LeftButton);
        ASSERT_EQ(prompts.shown().size(), 1u);
        EXPECT_EQ(prompts.shown()[0].icon, ui::vbCritical);
        EXPECT_EQ(rows(QStringLiteral("Kennummer = %1 AND Patient_Id = 7").arg(id)), 1);
        EXPECT_TRUE(w.isVisible());
    }
}

// The appointment shown in the window was deleted by another workstation since it was loaded:
// the save is refused and told as the deletion it met, in the user's language; nothing is
// stored.
TEST_F(WorkstationsWindowTest, ASaveOfAnAppointmentDeletedElsewhereIsToldAsADeletion) {
    const struct {
        const char* language;
        const char* refusal;
    } languages[] = {
        {"EN",
         "The appointment has been deleted at another workstation in the meantime.\n\nNothing "
         "was changed."},
        {"DE",
         "Der Termin wurde zwischenzeitlich an einem anderen Arbeitsplatz gelöscht.\n\nEs wurde "
         "nichts geändert."},
        {"SP",
         "La cita ha sido eliminada entretanto en otro puesto de trabajo.\n\nNo se ha cambiado "
         "nada."},
    };
    for (const auto& l : languages) {
        SCOPED_TRACE(l.language);
        core::setTextLanguage(QString::fromLatin1(l.language));
        core::InitGlobalTexts();
        const vb::OleDate begin = onDay(11, QStringLiteral("09:00"));
        const int id = addTermin(begin, begin + 30.0 / 1440, "D1;");
        editor::FrmTerminsuche& w = window();
        w.ShowTermin(id, 0);
        runElsewhere("delete", QString::number(id));
        PromptScript prompts;
        prompts.expectMessage(PromptScript::exactly(QString::fromUtf8(l.refusal)));
        QTest::mouseClick(w.btnReservierung[1], Qt::LeftButton);
        ASSERT_EQ(prompts.shown().size(), 1u);
        EXPECT_EQ(prompts.shown()[0].title, core::gTitle);
        EXPECT_EQ(rows(), 0);
        EXPECT_TRUE(w.isVisible());
    }
}

TEST_F(WorkstationsWindowTest, FailedLoadLeavesTheCollisionCheckWorking) {
    addTermin(onDay(11, "10:00"), onDay(11, "11:00"), "D1;");
    addTermin(onDay(11, "10:15"), onDay(11, "10:30"), "D1;");
    editor::FrmTerminsuche& w = window();
    w.CreateTermin("10:15", QString(), "11.03.2026", QString(), 1, -1, 0, 0);
    ASSERT_TRUE(w.HasCollisions);
    holdLock("exclusive");
    {
        PromptScript prompts;
        prompts.expectMessage("currently locked");
        QTest::mouseDClick(w.lbCollisions, Qt::LeftButton);  // opens the other appointment
    }
    releaseLock();
    // The load had unticked the boxes; ticking another resource shows it free.
    const auto tick = [](QCheckBox* box) {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    };
    tick(w.chkDocRoom(2));
    ASSERT_TRUE(w.chkDocRoom(2)->isChecked());
    EXPECT_EQ(w.lbStatus->text(), QStringLiteral("is available"));
    EXPECT_EQ(editor::backColor(w.chkDocRoom(2)), 0x00FF00);
    tick(w.chkDocRoom(1));  // the appointment not opened still collides
    EXPECT_EQ(w.lbStatus->text(), QStringLiteral("is occupied"));
}

// 2, 5 and 10 workstations book the same slots of one resource and day through the
// appointment window, each for its own person: every slot is booked once, and every save
// that wrote nothing told its user why.
class WindowContention : public WorkstationsWindowTest,
                         public ::testing::WithParamInterface<int> {};

TEST_P(WindowContention, EverySlotIsBookedOnceAndEveryRefusalIsTold) {
    constexpr int kRounds = 20;
    const int count = GetParam();
    std::vector<std::unique_ptr<TestProcess>> workstations;
    for (int i = 1; i <= count; ++i) {
        const QString name = QString::number(100 + i);  // also its person
        data.row("Patienten", {{"Kennummer", 100 + i}, {"Nachname", "Person " + name}});
        workstations.push_back(std::make_unique<TestProcess>(QString::fromLatin1(kOtherTest)));
        startOther(*workstations.back(), "contend",
                   QStringLiteral("%1 %2 %3").arg(name).arg(count).arg(kRounds));
    }
    int written = 0, told = 0, untold = 0, sinceTheCheck = 0;
    for (int i = 1; i <= count; ++i) {
        EXPECT_TRUE(workstations.at(size_t(i - 1))->passes());
        QFile result(sync_.path() + "/result-" + QString::number(100 + i));
        ASSERT_TRUE(result.open(QIODevice::ReadOnly));
        const QStringList numbers = QString::fromUtf8(result.readAll()).split(' ');
        ASSERT_EQ(numbers.size(), 4);
        written += numbers.at(0).toInt();
        told += numbers.at(1).toInt();
        untold += numbers.at(2).toInt();
        sinceTheCheck += numbers.at(3).toInt();
    }
    std::printf(
        "%d workstations: %d written, %d refused and told (%d of them by the write's re-check), "
        "%d refused untold\n",
        count, written, told, sinceTheCheck, untold);
    EXPECT_EQ(untold, 0);
    EXPECT_EQ(written + told, count * kRounds);
    EXPECT_EQ(rows(), written);
    EXPECT_EQ(rows(), kRounds);  // the first to commit a slot always gets it
    EXPECT_TRUE(core::gDB
                    .openRecordset("SELECT Datum_Beginn FROM Termine GROUP BY Datum_Beginn "
                                   "HAVING Count(*) > 1",
                                   db::RecordsetType::ForwardOnly)
                    .eof());
}

INSTANTIATE_TEST_SUITE_P(Workstations, WindowContention, ::testing::Values(2, 5, 10));

}  // namespace
