// The Client field typed over after a person was taken, as a receptionist corrects a name: the
// appointment is saved for the person whose name the field shows, or the user is asked, never
// for the person taken before without a word. The person taken by a typed name, through the
// person window, or loaded with an existing appointment.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "core/db_connection.h"
#include "editor/frm_terminsuche.h"
#include "persons/frm_adressen.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/ui/grid_view.h"
#include "platform/vb/conversions.h"
#include "running_program.h"
#include "support/prompt_script.h"

namespace {

class TypedOverPerson : public RunningProgram {
  protected:
    void SetUp() override {
        RunningProgram::SetUp();
        start();
        // A person of the practice, to be found by name and taken in the person window.
        core::gDB.execute(
            QStringLiteral("INSERT INTO Patienten (Nachname, Vorname) VALUES ('Brandt', 'Helga')"));
    }

    // Double-clicks `cell` of the day plan: the appointment window opens on it, the focus in
    // its Client field.
    editor::FrmTerminsuche& openAt(const QPoint& cell) {
        calendar::FrmTerminliste& w = calendarWindow();
        QTest::mouseClick(w.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
        QTest::mouseDClick(w.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
        editor::FrmTerminsuche& appointment = editor::frmTerminsuche();
        EXPECT_TRUE(appointment.isVisible());
        return appointment;
    }

    // Types over whatever the Client field holds, as the user does: the field clicked into
    // (the person window may have been in front), all of it selected, replaced by `text`.
    void typeOver(editor::FrmTerminsuche& appointment, const QString& text) {
        appointment.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&appointment));
        appointment.tbPatient->setFocus();
        EXPECT_TRUE(QTest::qWaitFor(
            [&appointment] { return QApplication::focusWidget() == appointment.tbPatient; }));
        QTest::keyClick(appointment.tbPatient, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(appointment.tbPatient, Qt::Key_Delete);
        QTest::keyClicks(appointment.tbPatient, text);
    }

    // Takes a new person by typing its name and confirming the new entry.
    void takeByName(editor::FrmTerminsuche& appointment, const QString& name) {
        PromptScript prompts;
        prompts.expectMessage("create the new entry", ui::vbOK);
        typeOver(appointment, name);
        QTest::keyClick(appointment.tbPatient, Qt::Key_Return);
    }

    // Takes Brandt, Helga: found by name, taken over in the person window.
    void takeInPersonWindow(editor::FrmTerminsuche& appointment) {
        {
            PromptScript prompts;
            prompts.expectMessage("There are already 1");
            typeOver(appointment, QStringLiteral("Brandt"));
            QTest::keyClick(appointment.tbPatient, Qt::Key_Return);
        }
        persons::FrmAdressen& persons = persons::frmAdressen();
        ASSERT_TRUE(persons.isVisible());
        QTest::mouseClick(persons.btnPassData[0], Qt::LeftButton);
        ASSERT_EQ(appointment.tbPatient->text(), QStringLiteral("Brandt, Helga"));
    }

    void save(editor::FrmTerminsuche& appointment) {
        QTest::mouseClick(appointment.btnReservierung[0], Qt::LeftButton);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

    // The surname of each stored appointment's person ("" for none), as stored.
    QStringList bookedSurnames() {
        QStringList surnames;
        db::Recordset rs = core::gDB.openRecordset(QStringLiteral(
            "SELECT Termine.Patient_Id AS id, Patienten.Nachname AS surname FROM Termine "
            "LEFT JOIN Patienten ON Patienten.Kennummer = Termine.Patient_Id "
            "WHERE Termine.Resources <> '' ORDER BY Termine.Kennummer"));
        for (; !rs.eof(); rs.moveNext()) {
            const vb::Variant surname = rs.value(QStringLiteral("surname"));
            surnames << (surname.isNull() ? QString() : surname.toString());
        }
        return surnames;
    }
};

// A new appointment whose person was taken, typed over with another name, Enter (confirming the
// new entry), Save: booked for the person the field names.
TEST_F(TypedOverPerson, ANameTypedOverTheTakenPersonIsLookedUpAndBooked) {
    const struct {
        const char* taken;
        std::function<void(editor::FrmTerminsuche&)> take;
        const char* over;
        const char* question;
    } cases[] = {
        {"by name",
         [this](editor::FrmTerminsuche& a) { takeByName(a, QStringLiteral("Zzyzx, Test")); },
         "Yyzzx, Other", "create the new entry \"Other Yyzzx\""},
        {"in the person window", [this](editor::FrmTerminsuche& a) { takeInPersonWindow(a); },
         "Xxyzz, Third", "create the new entry \"Third Xxyzz\""},
    };
    QStringList booked;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.taken);
        editor::FrmTerminsuche& appointment = openAt(freeCell());
        c.take(appointment);
        ASSERT_GT(appointment.TerminPatId, 1);
        PromptScript prompts;
        prompts.expectMessage(c.question, ui::vbOK);
        typeOver(appointment, QString::fromUtf8(c.over));
        QTest::keyClick(appointment.tbPatient, Qt::Key_Return);
        EXPECT_EQ(prompts.pending(), 0u) << "Enter asks";
        save(appointment);
        EXPECT_FALSE(appointment.isVisible());
        booked << QString::fromUtf8(c.over).section(QLatin1Char(','), 0, 0);
        EXPECT_EQ(bookedSurnames(), booked);
    }
}

// The typed-over name declined as a new entry: Save asks again, and with Cancel nothing is
// stored; the field still shows the name and the appointment window stays.
TEST_F(TypedOverPerson, ASaveWithATypedOverNameThatNamesNoPersonAsksAndStoresNothing) {
    editor::FrmTerminsuche& appointment = openAt(freeCell());
    takeByName(appointment, QStringLiteral("Zzyzx, Test"));
    ASSERT_GT(appointment.TerminPatId, 1);
    PromptScript prompts;
    const QString question = QStringLiteral("create the new entry \"Other Yyzzx\"");
    prompts.expectMessage(question, ui::vbCancel);
    typeOver(appointment, QStringLiteral("Yyzzx, Other"));
    QTest::keyClick(appointment.tbPatient, Qt::Key_Return);
    prompts.expectMessage(question, ui::vbCancel);
    save(appointment);
    EXPECT_EQ(prompts.pending(), 0u) << prompts.messages().join("|").toStdString();
    EXPECT_TRUE(bookedSurnames().isEmpty());
    EXPECT_TRUE(appointment.isVisible());
    EXPECT_EQ(appointment.tbPatient->text(), QStringLiteral("Yyzzx, Other"));
}

// An appointment stored for a person, opened again and its Client field typed over, then saved
// at once: a new name is asked for and booked; an emptied field books no person; the person's
// own name line typed again keeps the person without a question.
TEST_F(TypedOverPerson, AnOpenedAppointmentTypedOverIsSavedForWhatTheFieldShows) {
    const QPoint cell = freeCell();
    {
        editor::FrmTerminsuche& appointment = openAt(cell);
        takeByName(appointment, QStringLiteral("Zzyzx, Test"));
        save(appointment);
        ASSERT_EQ(bookedSurnames(), QStringList{QStringLiteral("Zzyzx")});
    }
    const struct {
        const char* typed;
        const char* question;  // "" for none
        const char* booked;
    } cases[] = {
        {"Yyzzx, Other", "create the new entry \"Other Yyzzx\"", "Yyzzx"},
        {"Yyzzx, Other", "", "Yyzzx"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        editor::FrmTerminsuche& appointment = openAt(cell);
        ASSERT_GT(appointment.TerminPatId, 1);
        PromptScript prompts;
        if (*c.question)
            prompts.expectMessage(c.question, ui::vbOK);
        typeOver(appointment, QString::fromUtf8(c.typed));
        save(appointment);
        EXPECT_EQ(prompts.pending(), 0u);
        EXPECT_FALSE(appointment.isVisible());
        EXPECT_EQ(bookedSurnames(), QStringList{QString::fromUtf8(c.booked)});
    }
}

// A client number that names nobody typed over the person of a new appointment and of a stored
// one opened again: the field keeps the number and says that nobody has it. Save, twice, says
// it again each time and stores nothing: no new appointment, and the stored one keeps its
// person. The person the field held is offered by the paste button, and once pasted is booked.
TEST_F(TypedOverPerson, ANumberThatNamesNobodyIsKeptAndEverySaveAsksAgain) {
    const QPoint stored = freeCell();
    {
        editor::FrmTerminsuche& appointment = openAt(stored);
        takeByName(appointment, QStringLiteral("Zzyzx, Test"));
        save(appointment);
        ASSERT_EQ(bookedSurnames(), QStringList{QStringLiteral("Zzyzx")});
    }
    const QString told = QStringLiteral("No Clients found for the number \"99999\"");
    QStringList booked{QStringLiteral("Zzyzx")};
    for (const bool isNew : {true, false}) {
        SCOPED_TRACE(isNew ? "a new appointment" : "a stored appointment");
        editor::FrmTerminsuche& appointment = openAt(isNew ? freeCell() : stored);
        if (isNew)
            takeByName(appointment, QStringLiteral("Yyzzx, Other"));
        const qint32 person = appointment.TerminPatId;
        ASSERT_GT(person, 1);
        PromptScript prompts;
        prompts.expectMessage(told);
        typeOver(appointment, QStringLiteral("99999"));
        QTest::keyClick(appointment.tbPatient, Qt::Key_Return);
        EXPECT_EQ(prompts.pending(), 0u) << "Enter says so";
        EXPECT_EQ(appointment.tbPatient->text(), QStringLiteral("99999"));
        for (int saves = 0; saves < 2; ++saves) {
            prompts.expectMessage(told);
            save(appointment);
            EXPECT_EQ(prompts.pending(), 0u) << "save " << saves + 1 << " asks";
            EXPECT_TRUE(appointment.isVisible());
            EXPECT_EQ(appointment.tbPatient->text(), QStringLiteral("99999"));
            EXPECT_EQ(bookedSurnames(), booked);
        }
        EXPECT_EQ(appointment.PrevPatId, person);
        ASSERT_FALSE(appointment.btnPastePat->isHidden());
        QTest::mouseClick(appointment.btnPastePat, Qt::LeftButton);
        save(appointment);
        EXPECT_FALSE(appointment.isVisible());
        if (isNew)
            booked << QStringLiteral("Yyzzx");
        EXPECT_EQ(bookedSurnames(), booked);
    }
}

}  // namespace
