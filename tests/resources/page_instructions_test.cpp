// What the pages tell the user to do and what they say the program does then, held against the
// English program (page_instructions.h): a box quoted as the program shows it, line by line; a
// button named for a box one of its own, doing what the page says; a tick and a key doing what
// the page says; each number of seconds and exit status the program's own; each name of a file
// beside the database one the program gives; each text quoted in running text one of the
// program's; the steps of restoring a backup in an order that leaves the program the backup.
// What each button, tick and key does is met in the program, in the tables below; and each
// check is seen to find its kind of wrong instruction in a broken copy of the real pages.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

#include "app/program_start.h"
#include "app/subsystem_wiring.h"
#include "calendar/day_note.h"
#include "core/admin_lock.h"
#include "core/db_connection.h"
#include "core/program_end.h"
#include "core/program_file.h"
#include "core/program_preferences.h"
#include "messages_page_quotes.h"
#include "page_boxes_fixture.h"
#include "page_instructions.h"
#include "page_markup.h"
#include "platform/db/file/backup_marker.h"
#include "platform/db/file/companion_files.h"
#include "platform/db/work_file.h"
#include "platform/os/local_instance.h"
#include "platform/os/program_copy.h"
#include "platform/os/record_text.h"
#include "platform/os/running_image.h"
#include "platform/os/share_retry.h"
#include "platform/ui/guarded_timer.h"
#include "program_texts.h"
#include "settings/database_care.h"
#include "settings/frm_vorgaben.h"
#include "settings/lost_rows_file.h"
#include "settings/running_workstation.h"
#include "support/file_damage.h"
#include "support/prompt_script.h"

namespace {

// Answers the program's message boxes while it lives: a box whose text holds the words of an
// answer with that answer, every other box with its default button, every input box with the
// text given; keeps each message box shown.
class Answering : public ui::PromptBackend {
  public:
    explicit Answering(QList<std::pair<QString, int>> answers = {}, QString typed = {})
        : answers_(std::move(answers)), typed_(std::move(typed)), previous_(ui::promptBackend()) {
        ui::setPromptBackend(this);
    }
    ~Answering() override { ui::setPromptBackend(previous_); }
    Answering(const Answering&) = delete;
    Answering& operator=(const Answering&) = delete;

    ui::PromptAnswer show(const ui::PromptRequest& request) override {
        if (request.kind != ui::PromptKind::Message)
            return {ui::vbOK, typed_, false};
        shown << request;
        for (const auto& [words, button] : answers_) {
            if (request.text.contains(words))
                return {button, {}, false};
        }
        return {request.defaultButton != 0 ? request.defaultButton : ui::vbOK, {}, false};
    }
    // The box shown whose text holds the words (an empty request where none was).
    ui::PromptRequest box(const QString& words) const {
        for (const ui::PromptRequest& request : shown) {
            if (request.text.contains(words))
                return request;
        }
        return {};
    }
    bool showed(const QString& words) const { return !box(words).text.isEmpty(); }

    QList<ui::PromptRequest> shown;

  private:
    QList<std::pair<QString, int>> answers_;
    QString typed_;  // into every input box
    ui::PromptBackend* previous_;
};

QList<Page> userPagesRead() {
    QList<Page> pages;
    for (const QString& name : userPages())
        pages << readPage(name, pageText(name));
    return pages;
}

std::pair<QRegularExpression, QString> told(const char* words, const char* outcome) {
    return {QRegularExpression(QString::fromUtf8(words), QRegularExpression::CaseInsensitiveOption),
            QString::fromUtf8(outcome)};
}

// A broken copy of a real page: `written` in place of the page's `text` (which must be there).
// Where two texts are given, both are changed (the first is written as the second, the second as
// the first, where they swap two parts of the page).
struct Broken {
    const char* what;
    const char* page;
    const char* text;
    const char* written;
    const char* otherText = nullptr;
    const char* otherWritten = nullptr;
};

QString brokenCopy(const Broken& broken) {
    QString text = pageText(QString::fromLatin1(broken.page));
    QList<std::pair<QString, QString>> changes = {
        {QString::fromUtf8(broken.text), QString::fromUtf8(broken.written)}};
    if (broken.otherText != nullptr)
        changes.append(
            {QString::fromUtf8(broken.otherText), QString::fromUtf8(broken.otherWritten)});
    // From the end, so that the first change does not move the second's place.
    QList<std::pair<qsizetype, std::pair<QString, QString>>> places;
    for (const auto& change : changes) {
        const qsizetype at = text.indexOf(change.first);
        EXPECT_GE(at, 0) << broken.page << " has no \"" << change.first.toStdString() << "\"";
        if (at >= 0)
            places.append({at, change});
    }
    std::sort(places.begin(), places.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [at, change] : places)
        text.replace(at, change.first.size(), change.second);
    return text;
}

// Each page's faults by the check; none expected.
void expectNoFaults(const std::function<QStringList(const Page&)>& faultsOf) {
    for (const Page& page : userPagesRead()) {
        const QStringList faults = faultsOf(page);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    }
}

// Each broken copy has a fault the check finds.
void expectFound(const QList<Broken>& copies,
                 const std::function<QStringList(const Page&)>& faultsOf) {
    for (const Broken& broken : copies) {
        const Page copy = readPage(QString::fromLatin1(broken.page), brokenCopy(broken));
        EXPECT_FALSE(faultsOf(copy).isEmpty()) << broken.what << ": the broken copy passes";
    }
}

class PageInstructions : public PageBoxes {
  protected:
    // Accept in the person window, with the cell of a new hour selected (empty, or holding an
    // appointment of `other`), the box answered with each of its buttons.
    Actors accepting(qint32 person, qint32 other) {
        Actors subject;
        subject.name = other == 0 ? QStringLiteral("Accept's question for an empty cell")
                                  : QStringLiteral(
                                        "Accept's question for an appointment of "
                                        "another person");
        for (const int answer : {ui::vbOK, ui::vbCancel}) {
            const double hour = nextHour();
            if (other != 0)
                addAppointment(hour, other);
            pressKey(Qt::Key_F5);
            clickCell(hour);
            persons::FrmAdressen& window = findPerson(QStringLiteral("Brandt"));
            Answering answers({{QString(), answer}});
            QTest::mouseClick(window.btnPassData[0], Qt::LeftButton);
            QApplication::processEvents();
            EXPECT_EQ(answers.shown.size(), 1) << subject.name.toStdString();
            subject.box = answers.shown.value(0);
            const QList<qint32> now = personsAt(hour);
            const QString did = now == QList<qint32>{person}  ? QStringLiteral("books it")
                                : now.isEmpty()               ? QStringLiteral("books nothing")
                                : now == QList<qint32>{other} ? QStringLiteral("leaves it")
                                                              : QStringLiteral("something else");
            subject.did.insert(buttonTextOf(subject.box, answer), did);
        }
        subject.told = {told("\\bbooks the person\\b|gives that appointment to this person|takes "
                             "the appointment from the other person",
                             "books it"),
                        told("\\bbooks nothing\\b", "books nothing"),
                        told("\\bleaves it as it is\\b", "leaves it")};
        return subject;
    }

    // Delete on an appointment of the day plan, its question answered with each of its buttons.
    Actors deleting(qint32 person) {
        Actors subject;
        subject.name = QStringLiteral("the question of Delete");
        for (const int answer : {ui::vbOK, ui::vbCancel}) {
            const double hour = nextHour();
            addAppointment(hour, person);
            pressKey(Qt::Key_F5);
            clickCell(hour);
            Answering answers({{QStringLiteral("Do you really want"), answer}});
            QTest::keyClick(calendarWindow().MSFlexGrid1, Qt::Key_Delete);
            subject.box = answers.box(QStringLiteral("Do you really want"));
            subject.did.insert(buttonTextOf(subject.box, answer), personsAt(hour).isEmpty()
                                                                      ? QStringLiteral("deletes it")
                                                                      : QStringLiteral("keeps it"));
        }
        return subject;
    }

    // Delete with each modifier on an appointment of the master week (a pattern appointment),
    // every box answered with OK, the option that keeps its time ticked as a new practice has it.
    Actors patternKeys(qint32 person) {
        Actors subject;
        subject.kind = Actors::Keys;
        subject.name = QStringLiteral("a pattern appointment in the day plan");
        const std::pair<const char*, Qt::KeyboardModifiers> keys[] = {
            {"Delete", Qt::NoModifier},
            {"Shift+Delete", Qt::ShiftModifier},
            {"Alt+Delete", Qt::AltModifier},
            {"Ctrl+Delete", Qt::ControlModifier}};
        for (const auto& [key, modifiers] : keys) {
            const double hour = nextHour();
            addAppointment(hour, person);
            core::gDB.execute(QStringLiteral(
                "UPDATE Termine SET Basic = -1 WHERE Kennummer = (SELECT max(Kennummer) FROM "
                "Termine)"));
            pressKey(Qt::Key_F5);
            clickCell(hour);
            Answering answers({{QString(), ui::vbOK}});
            QTest::keyClick(calendarWindow().MSFlexGrid1, Qt::Key_Delete, modifiers);
            const QList<qint32> now = personsAt(hour);
            subject.did.insert(QString::fromLatin1(key),
                               now.isEmpty()              ? QStringLiteral("removes it")
                               : now == QList<qint32>{-1} ? QStringLiteral("keeps the time")
                                                          : QStringLiteral("leaves it"));
        }
        subject.told = {
            told("\\bfor good\\b|\\bwithout asking\\b", "removes it"),
            told("\\bkeeps? (?:the|its) time\\b|\\btakes the person off\\b", "keeps the time")};
        return subject;
    }

    // Save in the appointment window of an appointment that another workstation changed, or
    // deleted, after the window showed it.
    Actors savingWhatChanged(qint32 person, bool deleted) {
        Actors subject;
        subject.name = deleted ? QStringLiteral("an appointment deleted elsewhere")
                               : QStringLiteral("an appointment changed elsewhere");
        const double hour = nextHour();
        addAppointment(hour, person);
        pressKey(Qt::Key_F5);
        editor::FrmTerminsuche& window = openCell(hour);
        EXPECT_TRUE(window.isVisible());
        if (deleted)
            core::gDB.execute(
                QStringLiteral("DELETE FROM Termine WHERE Kennummer = (SELECT "
                               "max(Kennummer) FROM Termine)"));
        else
            core::gDB.execute(
                QStringLiteral("UPDATE Termine SET Datum_Bearbeitung = Now() + 1, Info = 'theirs' "
                               "WHERE Kennummer = (SELECT max(Kennummer) FROM Termine)"));
        Answering answers;
        QTest::mouseClick(window.btnReservierung[1], Qt::LeftButton);
        QApplication::processEvents();
        subject.box = answers.box(QStringLiteral("another workstation"));
        subject.did.insert(buttonTextOf(subject.box, ui::vbOK), QStringLiteral("saves nothing"));
        subject.means = deleted ? QStringLiteral("deleted") : QStringLiteral("changed");
        subject.told = {told("\\bdeleted this appointment\\b", "deleted"),
                        told("\\bchanged this appointment\\b", "changed")};
        window.hide();
        return subject;
    }

    // A number typed into the Client field of a new appointment that names nobody, and Save.
    Actors aNumberOfNobody() {
        Actors subject;
        subject.name = QStringLiteral("a client number that names nobody");
        editor::FrmTerminsuche& window = openCell(nextHour());
        Answering answers;
        window.tbPatient->setFocus();
        QTest::keyClicks(window.tbPatient, QStringLiteral("987654"));
        QTest::keyClick(window.tbPatient, Qt::Key_Return);
        QTest::mouseClick(window.btnReservierung[1], Qt::LeftButton);
        QApplication::processEvents();
        subject.box = answers.box(QStringLiteral("found for the number"));
        subject.did.insert(buttonTextOf(subject.box, ui::vbOK),
                           window.isVisible() && window.tbPatient->text() == QLatin1String("987654")
                               ? QStringLiteral("keeps the number")
                               : QStringLiteral("something else"));
        window.hide();
        return subject;
    }

    // A wrong administrator password, typed as the configuration window asks for it.
    Actors aWrongPassword() {
        Actors subject;
        subject.name = QStringLiteral("a wrong password");
        core::gAdminPW = core::EncodeAdminPW(QStringLiteral("Berg2026"));
        Answering answers({}, QStringLiteral("Berg2025"));
        calendarWindow().menuPreferences->trigger();
        QApplication::processEvents();
        subject.box = answers.box(QStringLiteral("limited access"));
        subject.did.insert(buttonTextOf(subject.box, ui::vbOK),
                           settings::frmVorgabenLoaded() && settings::frmVorgaben().isVisible()
                               ? QStringLiteral("something else")
                               : QStringLiteral("keeps the window closed"));
        core::gAdminPW.clear();
        return subject;
    }

    // repair now on the Data care tab, its boxes answered as given: the boxes shown.
    QList<ui::PromptRequest> repair(const QList<std::pair<QString, int>>& answered) {
        calendarWindow().menuPreferences->trigger();
        QApplication::processEvents();
        Answering answers(answered);
        QTest::mouseClick(settings::frmVorgaben().btnRepairMDB, Qt::LeftButton);
        QApplication::processEvents();
        if (settings::frmVorgabenLoaded())
            settings::frmVorgaben().close();
        return answers.shown;
    }
    static bool holds(const QList<ui::PromptRequest>& boxes, const QString& words) {
        return std::any_of(boxes.begin(), boxes.end(),
                           [&](const ui::PromptRequest& box) { return box.text.contains(words); });
    }

    // The question of repair now, answered with each of its buttons.
    Actors repairing() {
        Actors subject;
        subject.name = QStringLiteral("the question of repair now");
        const QString question = QStringLiteral("Do you want to repair the database");
        for (const int answer : {ui::vbCancel, ui::vbOK}) {
            const QList<ui::PromptRequest> boxes = repair({{question, answer}});
            subject.box = boxes.value(0);
            subject.did.insert(buttonTextOf(subject.box, answer),
                               holds(boxes, QStringLiteral("is completed"))
                                   ? QStringLiteral("repairs")
                                   : QStringLiteral("does nothing"));
        }
        return subject;
    }

    // The refusal of a repair while the program runs on another workstation: a second process
    // that logged in as the program does and holds its login's lock.
    Actors refusingForARunningWorkstation() {
        Actors subject;
        subject.name = QStringLiteral("a repair refused for a workstation that runs");
        RunningWorkstation other(core::gDBPath, QStringLiteral("PC2"));
        EXPECT_TRUE(other.loggedIn());
        const QList<ui::PromptRequest> boxes =
            repair({{QStringLiteral("Do you want to repair"), ui::vbOK}});
        for (const ui::PromptRequest& box : boxes) {
            if (box.text.contains(QStringLiteral("while other workstations are logged in")))
                subject.box = box;
        }
        subject.did.insert(buttonTextOf(subject.box, ui::vbOK),
                           holds(boxes, QStringLiteral("is completed"))
                               ? QStringLiteral("repairs")
                               : QStringLiteral("refuses the command"));
        EXPECT_TRUE(other.logOut());
        return subject;
    }

    // The question of a repair for a workstation marked as logged in whose program can't be told
    // running or not, answered with each of its buttons.
    Actors askingForAWorkstation() {
        Actors subject;
        subject.name = QStringLiteral("a repair's question for a workstation");
        core::gDB.execute(QStringLiteral(
            "INSERT INTO Stations (MachineName, LoginDate) VALUES ('OTHER', Now())"));
        const QString question = QStringLiteral("is logged in, and whether");
        for (const int answer : {ui::vbNo, ui::vbYes}) {
            const QList<ui::PromptRequest> boxes =
                repair({{QStringLiteral("Do you want to repair"), ui::vbOK}, {question, answer}});
            for (const ui::PromptRequest& box : boxes) {
                if (box.text.contains(question))
                    subject.box = box;
            }
            subject.did.insert(
                buttonTextOf(subject.box, answer),
                holds(boxes, QStringLiteral("is completed")) ? QStringLiteral("runs the command")
                : holds(boxes, QStringLiteral("while other workstations are logged in"))
                    ? QStringLiteral("refuses the command")
                    : QStringLiteral("something else"));
        }
        subject.told = {told("\\bonce Vesk is ended\\b", "runs the command"),
                        told("\\bleaves the command refused\\b", "refuses the command")};
        return subject;
    }

    // The desk's question about a record whose letters read as two persons (a DOS program's
    // capitals), answered with each of its buttons: a reading picked and stored, or none. The
    // question is taken as a box with the text and the buttons the desk shows.
    Actors askingTheDesk() {
        Actors subject;
        subject.name = QStringLiteral("the desk's question");
        const struct {
            const char* record;
            const char* surname;
            const char* button;
        } asked[] = {{"NACHNAME=SCH\x8e"
                      "FER\r\nVORNAME=URSULA\r\nSTRASSE=Hauptstr. 5\r\nORT=Berlin\r\n",
                      "SCH\u00c4FER", "take"},
                     {"NACHNAME=KR\x8eMER\r\nVORNAME=ANDREA\r\nSTRASSE=Ringstr. 1\r\nORT=Essen\r\n",
                      "KR\u00c4MER", "none"}};
        for (const auto& a : asked) {
            calendarWindow().HandOverRecord(os::ReadRecordText(QByteArray(a.record)).text,
                                            [](const QString&) {});
            QApplication::processEvents();
            auto* desk = calendarWindow().findChild<QDialog*>(QStringLiteral("HandOverDesk"));
            QFrame* question =
                desk != nullptr ? desk->findChild<QFrame*>(QStringLiteral("question")) : nullptr;
            if (question == nullptr) {
                ADD_FAILURE() << "the desk was not asked";
                return subject;
            }
            auto* take = question->findChild<QPushButton*>(QStringLiteral("take"));
            auto* none = question->findChild<QPushButton*>(QStringLiteral("none"));
            subject.box.text = question->findChild<QLabel*>(QStringLiteral("text"))->text();
            subject.box.style = subject.box.buttons = ui::vbOKCancel;
            subject.box.buttonTexts = {take->text(), none->text()};
            QPushButton* button = QLatin1String(a.button) == QLatin1String("take") ? take : none;
            const QString pressed = shownText(button->text());
            if (button == take)
                QTest::mouseClick(question->findChild<QRadioButton*>(QStringLiteral("reading1")),
                                  Qt::LeftButton);
            Answering answers;
            QTest::mouseClick(button, Qt::LeftButton);
            QApplication::processEvents();
            const bool stored =
                vb::CLng(core::gDB
                             .openRecordset(QStringLiteral("SELECT count(*) AS n FROM Patienten "
                                                           "WHERE Nachname = ?"),
                                            db::RecordsetType::Snapshot,
                                            {QString::fromUtf8(a.surname)})
                             .value(QStringLiteral("n"))) > 0;
            subject.did.insert(
                pressed, stored ? QStringLiteral("stores it") : QStringLiteral("stores nothing"));
            if (editor::frmTerminsucheLoaded())
                editor::frmTerminsuche().hide();
            desk->hide();
        }
        subject.told = {told("\\bis stored\\b|\\bstored so\\b", "stores it"),
                        told("\\bstores nothing\\b", "stores nothing")};
        return subject;
    }

    // Terminate this software on all workstations now, with "on this one, too" unticked and
    // ticked (last: this workstation ends then).
    Actors terminating() {
        Actors subject;
        subject.kind = Actors::Tick;
        subject.name = QStringLiteral("the tick beside Terminate");
        for (const bool thisOneToo : {false, true}) {
            settings::FrmVorgaben& preferences = openDataCare();
            QCheckBox* tick = preferences.chkShutdownAll_includingThisOne;
            subject.tick = shownText(tick->text());
            if (tick->isChecked() != thisOneToo) {
                tick->setFocus();
                QTest::keyClick(tick, Qt::Key_Space);
            }
            const int ends = ends_;
            Answering answers({{QString(), ui::vbOK}});
            QTest::mouseClick(preferences.btnShutdown, Qt::LeftButton);
            QApplication::processEvents();
            subject.did.insert(thisOneToo ? QStringLiteral("ticked") : QStringLiteral("unticked"),
                               ends_ > ends ? QStringLiteral("ends this workstation too")
                                            : QStringLiteral("keeps this workstation open"));
            if (!thisOneToo)
                preferences.close();
        }
        subject.told = {told("\\bstays open\\b", "keeps this workstation open")};
        return subject;
    }

    // The end of the program with a note of the day that could not be saved (its save met a drop
    // of the network folder), the question answered with each of its buttons: No first, as Yes
    // ends the program. Last: the program ends.
    Actors endingWithANoteNotSaved() {
        Actors subject;
        subject.name = QStringLiteral("the question of an end with a note not saved");
        SimulatedShare share;
        EXPECT_TRUE(share.mounted());
        workOnTheShare(share);
        calendar::FrmTerminliste& window = calendarWindow();
        QTest::mouseClick(window.lblTagesnotiz, Qt::LeftButton);
        QTest::keyClicks(window.tbTagesnotiz, QStringLiteral("Dr. Berg away until 12"));
        {
            Answering answers;
            share.fail(SimulatedShare::Fail::Eio);
            QTest::keyClick(window.tbTagesnotiz, Qt::Key_Escape);
            share.fail(SimulatedShare::Fail::Off);
        }
        const QString question = QStringLiteral("could not be saved");
        for (const int answer : {ui::vbNo, ui::vbYes}) {
            const int ends = ends_;
            Answering answers({{question, answer}});
            window.menuProgrammende->trigger();
            QApplication::processEvents();
            subject.box = answers.box(question);
            subject.did.insert(buttonTextOf(subject.box, answer),
                               ends_ > ends && !calendar::UnsavedDayNotesExist()
                                   ? QStringLiteral("ends Vesk, the note lost")
                               : ends_ == ends && calendar::UnsavedDayNotesExist()
                                   ? QStringLiteral("keeps Vesk open with the note")
                                   : QStringLiteral("something else"));
        }
        if (core::gDBIsOpen)
            core::gDB.close();
        subject.told = {told("\\bkeeps Vesk open\\b", "keeps Vesk open with the note"),
                        told("\\bends Vesk\\b", "ends Vesk, the note lost")};
        return subject;
    }

    // A start on the installation's file whose list of workstations is damaged (its page
    // zeroed, as a power cut or a disk leaves it), its box answered with OK. Last: the program
    // is started anew for it, on the file of its folder.
    Actors startingOnADamagedFile() {
        Actors subject;
        subject.name = QStringLiteral("the start's box of a damaged file");
        const QString path = dir_.filePath(QStringLiteral("vesk.mdb"));
        app::resetProgram();
        core::setProgramFilePath(dir_.filePath(QStringLiteral("vesk")));
        app::setInstanceKey(QStringLiteral("vesk-test-") +
                            QUuid::createUuid().toString(QUuid::Id128));
        app::InstallSubsystems();
        core::setProcessEnd([this] { ++ends_; });
        qint64 stations = 0;
        {
            db::Database database;
            database.open(path);
            stations = pagesOf(database, QStringLiteral("Stations")).value(0);
        }
        EXPECT_GT(stations, 1);
        zeroPage(path, stations);
        Answering answers;
        app::RunMain();
        QApplication::processEvents();
        subject.box = answers.box(QStringLiteral("the start found a part of it"));
        subject.did.insert(
            buttonTextOf(subject.box, ui::vbOK),
            settings::frmVorgabenLoaded() && settings::frmVorgaben().isVisible() &&
                    settings::frmVorgaben().SSTab1->currentIndex() == settings::kTabDataCare
                ? QStringLiteral("opens data care")
                : QStringLiteral("something else"));
        subject.told = {told("\\bopens Program preferences\\b", "opens data care")};
        return subject;
    }

    // Each thing the pages name with what the user does to it, met in the program.
    QList<Actors> actorsOfTheProgram() {
        start();
        const qint32 roth = addPerson(QStringLiteral("Roth"), QStringLiteral("Max"));
        const qint32 brandt = addPerson(QStringLiteral("Brandt"), QStringLiteral("Helga"));
        QList<Actors> met = {accepting(brandt, 0),
                             accepting(brandt, roth),
                             deleting(roth),
                             patternKeys(roth),
                             savingWhatChanged(roth, false),
                             savingWhatChanged(roth, true),
                             aNumberOfNobody(),
                             aWrongPassword(),
                             repairing(),
                             refusingForARunningWorkstation(),
                             askingForAWorkstation(),
                             askingTheDesk(),
                             terminating()};
        if (SimulatedShare::unavailable().isEmpty())
            met << endingWithANoteNotSaved();
        met << startingOnADamagedFile();
        for (const Actors& subject : met) {
            EXPECT_TRUE(subject.kind != Actors::Box || !subject.box.text.isEmpty())
                << subject.name.toStdString() << ": no box";
            for (auto it = subject.did.begin(); it != subject.did.end(); ++it)
                EXPECT_NE(it.value(), QStringLiteral("something else"))
                    << subject.name.toStdString() << ", " << it.key().toStdString();
        }
        return met;
    }

    // A half hour of the day plan that no scenario used yet.
    double nextHour() {
        const double hour = nextHour_;
        nextHour_ += 0.5;
        return hour;
    }
    double nextHour_ = 8;
};

// The boxes, keys and tick of the table, as the program shows them and does on them; the
// pages tell each so (their real text has no fault).
TEST_F(PageInstructions, EachBoxKeyAndTickIsToldAsTheProgramShowsItAndActsOnIt) {
    const QList<Actors> met = actorsOfTheProgram();
    // What the table holds, as the program did it.
    const auto did = [&](const char* name, const char* actor) {
        for (const Actors& subject : met) {
            if (subject.name == QLatin1String(name))
                return subject.did.value(QLatin1String(actor));
        }
        return QString();
    };
    EXPECT_EQ(did("Accept's question for an empty cell", "OK"), "books it");
    EXPECT_EQ(did("Accept's question for an empty cell", "Cancel"), "books nothing");
    EXPECT_EQ(did("a repair's question for a workstation", "Yes"), "runs the command");
    EXPECT_EQ(did("a repair's question for a workstation", "No"), "refuses the command");
    EXPECT_EQ(did("a pattern appointment in the day plan", "Alt+Delete"), "removes it");
    EXPECT_EQ(did("a pattern appointment in the day plan", "Shift+Delete"), "keeps the time");
    EXPECT_EQ(did("the tick beside Terminate", "unticked"), "keeps this workstation open");
    EXPECT_EQ(did("a repair refused for a workstation that runs", "OK"), "refuses the command");
    EXPECT_EQ(did("the start's box of a damaged file", "OK"), "opens data care");
    EXPECT_EQ(did("the desk's question", "Store this reading"), "stores it");
    EXPECT_EQ(did("the desk's question", "None of them"), "stores nothing");
    if (SimulatedShare::unavailable().isEmpty()) {
        EXPECT_EQ(did("the question of an end with a note not saved", "No"),
                  "keeps Vesk open with the note");
        EXPECT_EQ(did("the question of an end with a note not saved", "Yes"),
                  "ends Vesk, the note lost");
    }
    expectNoFaults([&](const Page& page) { return actorFaults(page, met); });
}

// Broken copies of the real pages, each with one instruction about a box, key or tick made
// wrong in words the program has: each is found.
TEST_F(PageInstructions, AWrongButtonKeyOrTickIsFound) {
    const QList<Actors> met = actorsOfTheProgram();
    QList<Broken> copies = {
        {"Yes and No swapped in the repair's question", "docs/messages.md",
         "**Yes** once Vesk is ended there or the PC is off; **No** leaves the command",
         "**No** once Vesk is ended there or the PC is off; **Yes** leaves the command"},
        {"OK named Yes", "docs/messages.md", "the database \"…\" now?\": **OK**.",
         "the database \"…\" now?\": **Yes**."},
        {"Cancel said to book", "docs/daily-tasks.md", "**Cancel** books",
         "**Cancel** books the person; **OK** books"},
        {"\"on this one, too\" ticked before a repair", "docs/messages.md",
         "**on this one, too** left unticked", "**on this one, too** ticked"},
        {"a box quoted with another box's second line", "docs/messages.md",
         "in the meantime.\n\n> Saving is not possible.",
         "in the meantime.\n\n> Nothing was changed."},
        {"the password box quoted with the number box's second line", "docs/messages.md",
         "> because you couldn't legitimate yourself as administrator.",
         "> Correct the number, or clear the field to book the appointment without a …."},
        {"the edited and the deleted box's quotes swapped", "docs/messages.md",
         "> The appointment has been edited at another workstation in the meantime.\n\n"
         "> Saving is not possible.",
         "> The appointment has been deleted at another workstation in the meantime.\n\n"
         "> Nothing was changed.",
         "> The appointment has been deleted at another workstation in the meantime.\n\n"
         "> Nothing was changed.",
         "> The appointment has been edited at another workstation in the meantime.\n\n"
         "> Saving is not possible."},
        {"Shift+Delete given as delete for good", "docs/messages.md",
         "press **Alt+Delete**, to remove it for good",
         "press **Shift+Delete**, to remove it for good"},
        {"the refusal for a running workstation quoted with the question's last line",
         "docs/messages.md",
         "> A workstation whose computer was switched off or lost its network connection while "
         "the program ran is still counted until the file server gives up its lock, which takes a "
         "few minutes: wait that long and try again, or start that computer again and end the "
         "program there.\n\nCompaction",
         "> Has the program been ended on that workstation, or is its computer switched off?"
         "\n\nCompaction"},
        {"the desk's buttons swapped", "docs/messages.md", "**None of them** stores nothing (type",
         "**Store this reading** stores nothing (type"},
        {"Cancel given for the box of a start on a damaged file", "docs/messages.md",
         "**OK** opens Program preferences on **Data care**",
         "**Cancel** opens Program preferences on **Data care**"},
    };
    const QList<Broken> withTheShare = {
        {"Yes and No swapped in the question of an end with a note not saved",
         "docs/daily-tasks.md", "**No** keeps Vesk open with the notes",
         "**Yes** keeps Vesk open with the notes"},
    };
    if (SimulatedShare::unavailable().isEmpty())
        copies += withTheShare;
    expectFound(copies, [&](const Page& page) { return actorFaults(page, met); });
}

// The numbers of the program that the pages give: the refresh of the running calendar, the
// waits of its start from the folder, of the hand-over and of a call on a folder that does not
// answer, and the exit statuses of its programs, vesk-handover's as it ends its runs.
class PageNumbers : public PageBoxes {
  protected:
    // vesk-handover run with `arguments` against a program that listens under `key` (or none):
    // its exit status. Its events are served meanwhile.
    static int handOver(const QStringList& arguments) {
        QProcess client;
        client.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vesk-handover"),
                     arguments);
        EXPECT_TRUE(client.waitForStarted(10000));
        client.write("NACHNAME=Meier\n");
        client.closeWriteChannel();
        while (client.state() != QProcess::NotRunning) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            client.waitForFinished(20);
        }
        return client.exitCode();
    }
    // Its exit status where the program under the key answers `answer`.
    static int handOverAnswered(const QString& answer) {
        const QString key =
            QStringLiteral("page-numbers-%1").arg(QCoreApplication::applicationPid());
        os::LocalInstance instance(key);
        EXPECT_TRUE(instance.listen());
        instance.setRecordHandler(
            [&answer](const QString&, const os::RecordReply& reply) { reply(answer); });
        return handOver({QStringLiteral("--key"), key});
    }
    // Its exit status where the program under the key takes the connection and drops it.
    static int handOverDropped() {
        const QString key =
            QStringLiteral("page-dropped-%1").arg(QCoreApplication::applicationPid());
        QLocalServer server;
        EXPECT_TRUE(server.listen(os::LocalInstance::socketName(key)));
        QObject::connect(&server, &QLocalServer::newConnection, [&server] {
            while (QLocalSocket* socket = server.nextPendingConnection())
                socket->abort();
        });
        return handOver({QStringLiteral("--key"), key});
    }
    // The value of a constant of a source file of the tree ("constexpr int kName = 10000;").
    static int sourceConstant(const char* file, const char* name) {
        QFile source(QStringLiteral(VESK_SOURCE_DIR "/") + QLatin1String(file));
        EXPECT_TRUE(source.open(QIODevice::ReadOnly)) << file;
        const QRegularExpression constant(
            QStringLiteral("\\b%1\\s*=\\s*(\\d+)\\s*;").arg(QLatin1String(name)));
        const auto match = constant.match(QString::fromUtf8(source.readAll()));
        EXPECT_TRUE(match.hasMatch()) << file << ": " << name;
        return match.captured(1).toInt();
    }
    // vesk-setup's exit status for `arguments`.
    static int runSetup(const QStringList& arguments) {
        return QProcess::execute(
            QCoreApplication::applicationDirPath() + QStringLiteral("/vesk-setup"), arguments);
    }

    QList<ProgramNumber> numbersOfTheProgram() {
        start();
        const auto seconds = [](const char* name, const char* about, int value) {
            return ProgramNumber{ProgramNumber::Seconds, QString::fromUtf8(name),
                                 QRegularExpression(QString::fromUtf8(about)), value};
        };
        const auto status = [](const char* name, const char* about, int value) {
            return ProgramNumber{ProgramNumber::ExitStatus, QString::fromUtf8(name),
                                 QRegularExpression(QString::fromUtf8(about)), value};
        };
        const QString key = QStringLiteral("page-none-%1").arg(QCoreApplication::applicationPid());
        QTemporaryDir scratch;
        return {
            seconds("the refresh of the views", "\\brefresh",
                    calendarWindow().Timer3->interval() / 1000),
            seconds("the wait of a start from the folder for the program's pages",
                    "\\b(?:drop|stays away)\\b.*\\bstart\\b", os::kImageWaitSeconds),
            seconds("the first look of the copy at the folder", "\\bfirst look\\b",
                    os::kInstallationLookSeconds),
            seconds("the hand-over's wait for the program's answer", "\\bno answer within\\b",
                    sourceConstant("src/platform/os/local_instance.cpp", "kReplyTimeoutMs") / 1000),
            seconds("the program's wait for a hand-over's request", "\\bno whole request\\b",
                    os::LocalInstance::kIdleTimeoutMs / 1000),
            seconds("the calls tried again on a folder that does not answer",
                    "\\b(?:asks the name again|reserved the name|taken back)\\b",
                    os::kAnswerWaitSeconds),
            status("vesk-handover, handed over", "\\bfound or added\\b",
                   handOverAnswered(QStringLiteral("OK"))),
            status("vesk-handover, busy", "\\bBUSY\\b", handOverAnswered(QStringLiteral("BUSY"))),
            status("vesk-handover, refused", "\\bREFUSED\\b",
                   handOverAnswered(QStringLiteral("REFUSED x"))),
            status("vesk-handover, no program", "\\bno Vesk of this user is running\\b",
                   handOver({QStringLiteral("--key"), key})),
            status("vesk-handover, no answer", "\\bno answer within\\b", handOverDropped()),
            status("vesk-handover, wrong use", "\\bwrong use\\b",
                   handOver({QStringLiteral("--key")})),
            status("a second start with a command", "\\bsecond start\\b", app::kExitCommandNotRun),
            status("vesk-setup, a run that fails", "\\bA run that fails\\b",
                   runSetup({scratch.filePath(QStringLiteral("none/vesk.mdb"))})),
            status("vesk-setup, its folder away", "\\bcan't be reached\\b",
                   runSetup({QStringLiteral("--installation"),
                             scratch.filePath(QStringLiteral("none/")),
                             scratch.filePath(QStringLiteral("vesk.mdb"))})),
            status("a first start whose folder stays away", "\\bfirst start\\b",
                   os::kExitFolderDropped),
        };
    }
};

TEST_F(PageNumbers, EachNumberOfSecondsAndExitStatusIsTheProgramsOwn) {
    const QList<ProgramNumber> numbers = numbersOfTheProgram();
    expectNoFaults([&](const Page& page) { return numberFaults(page, numbers); });
}

// Broken copies of the real pages, each with one number made another that the program has
// elsewhere: each is found.
TEST_F(PageNumbers, AWrongNumberIsFound) {
    const QList<ProgramNumber> numbers = numbersOfTheProgram();
    const QList<Broken> copies = {
        {"a wrong exit status", "docs/setting-up.md", "exit status 75", "exit status 1"},
        {"a wrong exit status in a table", "docs/other-programs.md", "| 3 | (on standard error)",
         "| 2 | (on standard error)"},
        {"a wrong number of seconds", "docs/setting-up.md", "ten seconds of the start",
         "twenty seconds of the start"},
        {"a wrong refresh", "docs/daily-tasks.md", "every 20 seconds", "every 10 seconds"},
        {"a wait of seconds the program does not have", "docs/other-programs.md", "within 5 s",
         "within 5 s or 8 seconds"},
    };
    expectFound(copies, [&](const Page& page) { return numberFaults(page, numbers); });
}

// The names the program gives the files beside its database vesk.mdb: the journal SQLite keeps
// while a save is written (seen beside it), those of its own layer, the copies a repair keeps and
// the list of what a repair lost.
// What is wrong with the names in code font ending in ".MDB" in a paragraph that speaks of a
// compaction: each is the name of the copy that a compaction of the database at `database`
// keeps, or that one of that copy keeps.
QStringList compactionCopyFaults(const Page& page, const QString& database) {
    static const QRegularExpression compaction(QStringLiteral("\\bcompact"),
                                               QRegularExpression::CaseInsensitiveOption);
    const QString kept = QFileInfo(settings::DefragKeptCopyName(database)).fileName();
    const QString keptOfKept =
        QFileInfo(settings::DefragKeptCopyName(settings::DefragKeptCopyName(database))).fileName();
    QStringList faults;
    for (const PageBlock& block : page.blocks) {
        if (!compaction.match(block.text).hasMatch())
            continue;
        for (const PageSpan& span : block.spans) {
            if (span.kind == PageSpan::Code && span.text.endsWith(QLatin1String(".MDB")) &&
                span.text != kept && span.text != keptOfKept)
                faults << QStringLiteral("%1:%2: `%3`: the compaction keeps %4, and of that %5")
                              .arg(page.name)
                              .arg(span.line)
                              .arg(span.text, kept, keptOfKept);
        }
    }
    return faults;
}

class PageNames : public PageBoxes {
  protected:
    QStringList namesBesideTheDatabase() {
        start();
        const QString database = core::gDBPath;
        EXPECT_EQ(QFileInfo(database).fileName(), "vesk.mdb");
        QStringList paths = {database, db::backupMarkerPath(database), db::keptCopyName(database),
                             db::keptCopyName(database, 2),
                             settings::LostRowsFileName(db::keptCopyName(database))};
        paths += db::companionFilesOf(database);
        QStringList names;
        for (const QString& path : paths)
            names << QFileInfo(path).fileName();
        // What lies beside it while a save is written.
        core::gDB.beginTrans();
        core::gDB.execute(QStringLiteral("INSERT INTO Patienten (Nachname) VALUES ('Journal')"));
        names += QDir(QFileInfo(database).absolutePath())
                     .entryList({QStringLiteral("vesk.mdb*")}, QDir::Files | QDir::Hidden);
        core::gDB.rollback();
        names.removeDuplicates();
        return names;
    }
};

TEST_F(PageNames, EachNameOfAFileBesideTheDatabaseIsOneTheProgramGives) {
    const QStringList names = namesBesideTheDatabase();
    EXPECT_TRUE(names.contains(QStringLiteral("vesk.mdb-journal")))
        << names.join(u' ').toStdString();
    expectNoFaults([&](const Page& page) {
        return databaseNameFaults(page, QStringLiteral("vesk.mdb"), names);
    });
    expectNoFaults([&](const Page& page) { return compactionCopyFaults(page, core::gDBPath); });
}

// Broken copies of the real pages, each with a name of a file beside the database made of the
// program's words in a wrong place: each is found.
TEST_F(PageNames, AWrongFileNameIsFound) {
    const QStringList names = namesBesideTheDatabase();
    const QList<Broken> copies = {
        {"the journal's name", "docs/setting-up.md", "`vesk.mdb-journal`", "`vesk.mdb.journal`"},
        {"the kept copy's name", "docs/messages.md", "`vesk.mdb.damaged`", "`vesk.mdb-damaged`"},
        {"the list's name", "docs/messages.md", "`vesk.mdb.damaged - lost records.txt`",
         "`vesk.mdb - lost records.txt`"},
    };
    expectFound(copies, [&](const Page& page) {
        return databaseNameFaults(page, QStringLiteral("vesk.mdb"), names);
    });
    expectFound({{"the compaction's copy", "docs/setting-up.md", "for example `ves2.MDB` beside",
                  "for example `vesk2.MDB` beside"}},
                [&](const Page& page) { return compactionCopyFaults(page, core::gDBPath); });
}

// What is wrong with the texts the page quotes in running text: each is whole words of one text
// of the program ("Not saved:", "can't be reached at the moment"), or a text with a value in
// place of its placeholder ("Client search"); or, where the program puts texts and values
// together in one line, each piece of it between a "…" and a " : " is so ("ATTENTION : Change
// Client?"). A form the user types shown with its example in code font ("surname, first name"
// (`Brandt, Helga`)) and a word a practice chooses for its persons are no texts of the program.
QStringList quotedTextFaults(const Page& page, const ProgramTexts& texts) {
    static const QRegularExpression example(QStringLiteral("^\\s*\\(`"));
    static const QRegularExpression chosen(QStringLiteral("\\bcalls its persons\\s*$"));
    static const QRegularExpression word(QStringLiteral("\\p{L}{2,}"));
    const auto isText = [&](const QString& text) {
        return !word.match(text).hasMatch() || texts.holds(text) || texts.partOf(text);
    };
    // Each piece between joints is a text, or each piece of it between values.
    const auto joined = [&](const QString& text, const QString& joint,
                            const std::function<bool(const QString&)>& pieceIsText) {
        const QStringList pieces = text.split(joint);
        return std::all_of(pieces.begin(), pieces.end(),
                           [&](const QString& piece) { return pieceIsText(piece.trimmed()); });
    };
    const auto betweenValues = [&](const QString& piece) {
        return isText(piece) || joined(piece, QStringLiteral("\u2026"), isText);
    };
    QStringList faults;
    for (const RunningQuote& quote : runningQuotesOf(page)) {
        const QString text = oneLine(quote.text);
        if (example.match(quote.after).hasMatch() || chosen.match(quote.before).hasMatch())
            continue;
        if (joined(text, QStringLiteral(" : "), betweenValues))
            continue;
        faults << QStringLiteral("%1:%2: \"%3\" is no text of the program")
                      .arg(page.name)
                      .arg(quote.line)
                      .arg(text);
    }
    return faults;
}

TEST(PageQuotedTexts, EachTextQuotedInRunningTextIsOneOfTheProgram) {
    const ProgramTexts texts;
    expectNoFaults([&](const Page& page) { return quotedTextFaults(page, texts); });
}

// Broken copies of the real pages, each with a text quoted in running text changed: each is
// found.
TEST(PageQuotedTexts, AChangedTextIsFound) {
    const ProgramTexts texts;
    const QList<Broken> copies = {
        {"a drag's title", "docs/messages.md", "\"Moving appointments\"", "\"Moving appointment\""},
        {"a drag's title, the other", "docs/daily-tasks.md", "\"Copying appointments\"",
         "\"Copying the appointments\""},
        {"the mark of a note not saved", "docs/daily-tasks.md", "\"Not saved:\"",
         "\"Not stored:\""},
        {"the mark of a note not saved, with its value", "docs/using.md", "\"Not saved: …\"",
         "\"Unsaved: …\""},
    };
    expectFound(copies, [&](const Page& page) { return quotedTextFaults(page, texts); });
}

// Restoring a backup as setting-up.md tells it, step by step in the page's order, on the
// program's installation: the program is used until the steps end it, a backup of it is made
// with "backup now" and an appointment booked after it; then each step is done as it says. The
// program tells what a wrong order costs: a database moved or replaced under it while it runs is
// told so, and a start that finds no database, or not the backup's, has lost what the steps were
// to keep.
class PageProcedures : public PageBoxes {
  protected:
    // What is wrong with the steps of the page's "Restoring a backup": "" where the program ends
    // up on the backup with the database as it was kept aside.
    QString restoreFault(const Page& page) {
        const QList<std::pair<QRegularExpression, QString>> actions = {
            told("^End Vesk on every workstation", "end"),
            told("\\bmove into it the database\\b", "move aside"),
            told("^Copy the backup\\b", "copy the backup"),
            told("^Start Vesk on one workstation\\b", "start"),
            told("^Start the other workstations\\b", "start the others"),
        };
        const QList<ProcedureStep> steps =
            procedureOf(page, QStringLiteral("Restoring a backup"), actions);
        if (steps.isEmpty())
            return QStringLiteral("no steps");
        start();
        const QString database = core::gDBPath;
        const QString folder = QFileInfo(database).absolutePath();
        const QString backup = dir_.filePath(QStringLiteral("backups/vesk_Backup.MDB"));
        QDir().mkpath(QFileInfo(backup).absolutePath());
        addAppointment(9, 0);
        {
            calendarWindow().menuPreferences->trigger();
            QApplication::processEvents();
            PromptScript prompts;
            prompts.expectMessage("Do you want to back up the database", ui::vbOK)
                .expectSaveFile("", backup)
                .expectMessage("backed up successfully");
            QTest::mouseClick(settings::frmVorgaben().btnDoBackup, Qt::LeftButton);
            QApplication::processEvents();
            settings::frmVorgaben().close();
        }
        addAppointment(10, 0);  // after the backup: kept aside, not restored
        bool running = true;
        for (const ProcedureStep& step : steps) {
            const QString at =
                QStringLiteral("step at line %1 (%2): ").arg(step.line).arg(step.action);
            if (step.action.isEmpty())
                return at + QStringLiteral("names nothing the test does");
            if (step.action == QLatin1String("end")) {
                calendarWindow().menuProgrammende->trigger();
                QApplication::processEvents();
                running = core::gDBIsOpen;
            } else if (step.action == QLatin1String("move aside")) {
                const QDir aside(dir_.filePath(QStringLiteral("before-restore")));
                QDir().mkpath(aside.path());
                for (const QString& name : QDir(folder).entryList({QStringLiteral("vesk.mdb*")},
                                                                  QDir::Files | QDir::Hidden))
                    QFile::rename(QDir(folder).filePath(name), aside.filePath(name));
            } else if (step.action == QLatin1String("copy the backup")) {
                QFile::remove(database);
                if (!QFile::copy(backup, database))
                    return at + QStringLiteral("the backup could not be copied");
            } else if (step.action == QLatin1String("start")) {
                if (running)
                    return at + QStringLiteral("the program was never ended");
                Answering answers;
                if (!core::gDB_Open(database, true))
                    return at + QStringLiteral("the program finds no database at %1").arg(database);
                if (personsAt(9) != QList<qint32>{0} || !personsAt(10).isEmpty())
                    return at + QStringLiteral("the program does not work on the backup");
                core::gDB.close();
            }
            if (running) {
                // The program, still running, reads its database again.
                Answering answers;
                pressKey(Qt::Key_F5);
                if (!answers.shown.isEmpty())
                    return at + QStringLiteral("the program, still running, tells: ") +
                           answers.shown.first().text;
            }
        }
        const QString aside = dir_.filePath(QStringLiteral("before-restore/vesk.mdb"));
        if (!QFile::exists(aside))
            return QStringLiteral("the database as it was is not kept aside");
        return QString();
    }
};

TEST_F(PageProcedures, RestoringABackupLeavesTheProgramOnTheBackupWithTheDatabaseKeptAside) {
    const QString fault = restoreFault(readPage(QStringLiteral("docs/setting-up.md"),
                                                pageText(QStringLiteral("docs/setting-up.md"))));
    EXPECT_TRUE(fault.isEmpty()) << "docs/setting-up.md: " << fault.toStdString();
}

// Broken copies of the real page: the steps that move the database aside and copy the backup
// swapped (which copies the backup over the database), and the program ended after the copy.
TEST_F(PageProcedures, RestoringStepsInAWrongOrderAreFound) {
    const QString text = pageText(QStringLiteral("docs/setting-up.md"));
    const qsizetype section = text.indexOf(QStringLiteral("## Restoring a backup"));
    ASSERT_GE(section, 0);
    QStringList steps;
    static const QRegularExpression step(QStringLiteral("\\n(\\d)\\. "));
    const qsizetype end = text.indexOf(QStringLiteral("\n\nTo check a database file"), section);
    ASSERT_GT(end, section);
    QString body = text.mid(section, end - section);
    QList<qsizetype> starts;
    for (const auto& match : step.globalMatch(body))
        starts << match.capturedStart() + 1;
    ASSERT_EQ(starts.size(), 5);
    starts << body.size();
    const QString head = body.left(starts[0]);
    for (int i = 0; i < 5; ++i)
        steps << body.mid(starts[i] + 3, starts[i + 1] - starts[i] - 3);
    const auto inOrder = [&](const QList<int>& order) {
        QString written = head;
        for (int i = 0; i < order.size(); ++i)
            written += QStringLiteral("%1. ").arg(i + 1) + steps[order[i]];
        return readPage(QStringLiteral("docs/setting-up.md"),
                        QString(text).replace(section, end - section, written));
    };
    EXPECT_FALSE(restoreFault(inOrder({0, 2, 1, 3, 4})).isEmpty()) << "steps 2 and 3 swapped";
}

}  // namespace
