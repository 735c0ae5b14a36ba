/*
 * Drives the person window (persons::frmAdressen) through its widgets and slots over the
 * appointment fixture's test database, then checks what ends up in Patienten, in the result list
 * and in the appointment window. The fixture's helpers insert persons and read back the id, read
 * single stored columns, and type into record boxes with the focus events around the text.
 * PromptScript objects script and capture the message boxes that a step shows, and they check them
 * within their scope. Some tests change globals such as core::gKeepAdrList, core::gReadOnly, the
 * program starter or the configuration editors for their own steps. One plain test runs only as a
 * second process, which the refused-delete test starts, to delete a person outside the window.
 */
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleHints>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include "core/program_preferences.h"
#include "editor/window_fixture.h"
#include "person_fixture.h"
#include "persons/frm_adressen.h"
#include "persons/frm_birthdays.h"
#include "persons/person_list_model.h"
#include "persons/person_record.h"
#include "platform/db/connection.h"
#include "platform/os/process.h"
#include "platform/ui/scope_guard.h"

namespace {

// The person window over the appointment window's test database: person 7 Meier, Anna
// (PatId 4711) and the clock on 11 March 2026.
class PersonWindowTest : public EditorWindowTest {
  protected:
    // Registers the person window service with the editor before any test opens the window, since
    // the hand-back and found-persons tests go through the editor side.
    void SetUp() override {
        EditorWindowTest::SetUp();
        editor::setPersonWindow(&persons::PersonWindowService());
    }
    persons::FrmAdressen& w() { return persons::frmAdressen(); }

    // Takes the highest Kennummer as the new row's id, which holds only while each insert gets a
    // larger id than every earlier row.
    qint32 addPerson(const ReferenceDatabase::Values& values) {
        data.row(QStringLiteral("Patienten"), values);
        return static_cast<qint32>(
            data.database()
                .openRecordset(QStringLiteral("SELECT Max(Kennummer) AS id FROM Patienten"),
                               db::RecordsetType::ForwardOnly)
                .value(QStringLiteral("id"))
                .toDouble());
    }
    // Reads one column fresh from the database, so it shows what a save wrote rather than what the
    // boxes hold.
    vb::Variant stored(qint32 id, const char* column) {
        return data.database()
            .openRecordset(QStringLiteral("SELECT * FROM Patienten WHERE Kennummer = ?"),
                           db::RecordsetType::ForwardOnly, {vb::Variant::fromLong(id)})
            .value(QLatin1String(column));
    }
    // Types into a record box as the user does: focus in, text, focus out.
    void type(int index, const QString& text) {
        // The focus-in and focus-out pair around the text is what makes the window act on an
        // entry. In CreatesEdits, "von müller" becomes "von Müller" and "1.2.30" becomes
        // "01.02.1930".
        w().tbEntry_GotFocus(index);
        // Box 9 is the notes box, a plain text edit rather than an element of tbEntry.
        if (index == 9)
            w().tbNotes->setPlainText(text);
        else
            w().tbEntry[index]->setText(text);
        w().tbEntry_LostFocus(index);
    }
    // The appointment window with a new appointment, as the window the person goes to.
    editor::FrmTerminsuche& callingAppointmentWindow() {
        editor::FrmTerminsuche& appointment = window();
        // Creates a new appointment dated 12.03.2026, the day after the fixture's clock.
        appointment.CreateTermin(QString(), QString(), QStringLiteral("12.03.2026"), QString(), -1,
                                 0, 0, -1);
        // The appointment window becomes the active main form before the person window opens, and
        // the TerminPatId checks read from that window afterwards.
        ui::gActiveMainForm = &appointment;
        return appointment;
    }
    // Clicks into a record box, types the text key by key and leaves the box with Tab, as the
    // user does.
    void typeAndLeave(int index, const QString& text) {
        QTest::mouseClick(w().tbEntry[index], Qt::LeftButton);
        // Characters below 0x80 go through keyClick with their Latin-1 key. Others, such as "ö",
        // are sent as text with Qt::Key_unknown, because keyClick takes a single char.
        for (const QChar c : text) {
            if (c.unicode() < 0x80)
                QTest::keyClick(w().tbEntry[index], c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, w().tbEntry[index], Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
        }
        // Tab moves focus out of the box, which fires the same lost-focus handling that type()
        // calls directly.
        QTest::keyClick(w().tbEntry[index], Qt::Key_Tab);
    }
    // Types a surname and a first name (as typed) into a new record and expects the duplicate
    // warning once, the new person saved with `stored` as its first name, and `count` persons of
    // that surname (`listed`, in either Unicode form) listed, the new one among them.
    void expectDuplicateWarning(const char* surname, const char* firstName, const char* warning,
                                const char* stored, const char* listed, int count) {
        // -1 opens a new, empty record ("* new"). The window has to be active and focused for the
        // real mouse and key events to reach its boxes.
        w().ShowAdresse(-1);
        w().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w()));
        typeAndLeave(0, QString::fromUtf8(surname));
        {
            // The script is scoped around leaving the first-name box, because the warning comes at
            // that point, after both names are set, and it must be shown exactly once.
            PromptScript prompts;
            prompts.expectMessage(warning);
            typeAndLeave(1, QString::fromUtf8(firstName));
            ASSERT_EQ(prompts.shown().size(), 1);
            EXPECT_EQ(prompts.shown().at(0).title, QStringLiteral("Duplicate names found"));
            EXPECT_TRUE(prompts.shown().at(0).text.contains(
                QStringLiteral("delete THIS patient record afterwards")));
        }
        // The record was already saved during the warning step: its id exceeds 7, the highest
        // person in the fixture.
        const qint32 id = w().CurrentAdrId;
        ASSERT_GT(id, 7);
        EXPECT_EQ(this->stored(id, "Vorname").toString(), QString::fromUtf8(stored));
        const QStringList names = this->listed();
        EXPECT_EQ(names.size(), count);
        for (const QString& name : names)
            EXPECT_EQ(name.normalized(QString::NormalizationForm_C), QString::fromUtf8(listed));
        // Warned once: leaving the box again asks nothing.
        PromptScript none;
        // The prompt-less script stays alive until the function returns, so it covers this click
        // and Tab out of the first-name box.
        QTest::mouseClick(w().tbEntry[1], Qt::LeftButton);
        QTest::keyClick(w().tbEntry[1], Qt::Key_Tab);
    }
    void clickTab(int index) {
        // Clicks the centre of the tab's rectangle on the tab bar, so the window sees a tab change
        // made by the user.
        QTest::mouseClick(w().SSTab1->tabBar(), Qt::LeftButton, {},
                          w().SSTab1->tabBar()->tabRect(index).center());
    }
    QStringList listed() {
        QStringList names;
        // Reads column 0 (the surname) of each row of the window's list model. A search without
        // hits shows one row, "no records found", which this returns as if it were a name.
        for (int i = 0; i < w().ListModel->rowCount(); ++i)
            names << w().ListModel->text(i, 0);
        return names;
    }
};

TEST_F(PersonWindowTest, CreatesEditsUndoesAndSavesAPerson) {
    w().ShowAdresse(-1);
    EXPECT_EQ(w().IndexDisplay->text(), QStringLiteral("* new"));
    type(0, QStringLiteral("von müller"));
    type(1, QStringLiteral("lina"));
    type(13, QStringLiteral("1.2.30"));  // 2030 lies ahead: 1930
    EXPECT_EQ(w().tbEntry[0]->text(), QStringLiteral("von Müller"));
    EXPECT_EQ(w().tbEntry[13]->text(), QStringLiteral("01.02.1930"));
    EXPECT_TRUE(w().optAnrede[1]->isChecked());  // nobody is named Lina: female by its ending
    // Saving gives the new record an id, and IndexDisplay then shows that id in place of "* new".
    w().cmdSave->click();
    const qint32 id = w().CurrentAdrId;
    ASSERT_GT(id, 7);
    EXPECT_EQ(w().IndexDisplay->text(), QString::number(id));
    EXPECT_EQ(stored(id, "Nachname").toString(), QStringLiteral("von Müller"));
    EXPECT_EQ(stored(id, "Geschlecht").toDouble(), 1);
    // A street left empty is stored as a single space, not as an empty or null value.
    EXPECT_EQ(stored(id, "Strasse").toString(), QStringLiteral(" "));

    type(9, QStringLiteral("a note"));
    EXPECT_TRUE(w().AdrChanged);
    // Undo drops the unsaved note and clears AdrChanged. A later edit then saves onto the same id.
    w().btnUndo->click();
    EXPECT_EQ(w().tbNotes->toPlainText(), QString());
    EXPECT_FALSE(w().AdrChanged);
    type(6, QStringLiteral("0711 1"));
    w().cmdSave->click();
    EXPECT_EQ(stored(id, "Telefon").toString(), QStringLiteral("0711 1"));
}

TEST_F(PersonWindowTest, ARenameAsksFirstAndCancelKeepsTheStoredName) {
    w().ShowAdresse(7);
    type(0, QStringLiteral("Meyer"));  // the same code ME + A: no question
    w().cmdSave->click();
    EXPECT_EQ(stored(7, "Nachname").toString(), QStringLiteral("Meyer"));
    // "Schulz" codes differently from the stored name, so saving asks first, and the question
    // shows the old and new full names.
    type(0, QStringLiteral("Schulz"));
    {
        PromptScript prompts;
        prompts.expectMessage("You have changed the data of \"Anna Meier\" to \"Anna Schulz\"",
                              ui::vbCancel);
        w().cmdSave->click();
    }
    // Cancel writes nothing, but the form keeps the typed name and AdrChanged, so the user's edit
    // is not lost.
    EXPECT_EQ(stored(7, "Nachname").toString(), QStringLiteral("Meyer"));
    EXPECT_EQ(w().tbEntry[0]->text(), QStringLiteral("Schulz"));
    EXPECT_TRUE(w().AdrChanged);
}

TEST_F(PersonWindowTest, AnEditChangedElsewhereIsRefusedAndKept) {
    w().ShowAdresse(7);
    type(6, QStringLiteral("111"));
    // This direct UPDATE changes the same row between loading and saving, in the way another
    // workstation would.
    data.database().execute(
        QStringLiteral("UPDATE Patienten SET Telefon = '222' WHERE Kennummer = 7"));
    {
        PromptScript prompts;
        prompts.expectMessage("changed on another workstation");
        w().cmdSave->click();
    }
    // The other station's value stays in the database, while the user's typing stays in the box,
    // still marked as changed.
    EXPECT_EQ(stored(7, "Telefon").toString(), QStringLiteral("222"));
    EXPECT_EQ(w().tbEntry[6]->text(), QStringLiteral("111"));
    EXPECT_TRUE(w().AdrChanged);
}

TEST_F(PersonWindowTest, DeletesOnlyAPersonWithoutAppointments) {
    // One appointment for person 7 blocks the delete, and the refusal message gives the count.
    addTermin(at(12, "09:00"), at(12, "09:30"), QStringLiteral("D1;"), 1, 7);
    w().ShowAdresse(7);
    {
        PromptScript prompts;
        prompts.expectMessage("because there are 1 appointments");
        w().btnDelete->click();
    }
    EXPECT_FALSE(stored(7, "Nachname").isNull());

    // A new person without appointments is deleted after OK. The window then switches to a new
    // record, with CurrentAdrId -1 and IsNewAdresse set.
    const qint32 free = addPerson({{"Nachname", "Frei"}, {"Vorname", "Fritz"}});
    w().ShowAdresse(free);
    {
        PromptScript prompts;
        prompts.expectMessage("delete the contact details of \"Fritz Frei\"", ui::vbOK);
        w().btnDelete->click();
    }
    EXPECT_TRUE(data.database()
                    .openRecordset(QStringLiteral("SELECT * FROM Patienten WHERE Kennummer = ?"),
                                   db::RecordsetType::ForwardOnly, {vb::Variant::fromLong(free)})
                    .eof());
    EXPECT_EQ(w().CurrentAdrId, -1);
    EXPECT_TRUE(w().IsNewAdresse);
}

// Names the environment variable through which the refused-delete test passes "id|database" to the
// second process.
constexpr const char* kDeleteVariable = "VESK_TEST_PERSON_DELETE";

// The second workstation: deletes the person named by the variable ("id|database").
TEST(PersonDeleteWorkstationProcess, DeletesThePerson) {
    // When run as a normal test, the variable is empty: splitting "" gives one part, so the test
    // skips.
    const QStringList task = qEnvironmentVariable(kDeleteVariable).split(QLatin1Char('|'));
    if (task.size() != 2)
        GTEST_SKIP() << "runs as the second process of PersonWindowTest";
    db::Database database;
    database.open(task[1]);
    // Deletes straight through the database, without the window, as another station would. The
    // outcome must be Deleted.
    EXPECT_EQ(persons::DeletePerson(database, task[0].toInt(), std::nullopt).outcome,
              persons::DeleteOutcome::Deleted);
}

// A delete the database refuses says why, and the window keeps the person.
TEST_F(PersonWindowTest, ARefusedDeleteSaysWhyAndKeepsThePerson) {
    struct Case {
        const char* why;
        std::function<void(qint32 person)> arrange;
        const char* shown;
        bool stored;  // the person's row is still there
    };
    // Each case arranges its reason after the person is already shown, so the window still holds
    // the loaded record when the delete runs.
    const Case cases[] = {
        {"documentation rows name the person",
         [this](qint32 person) {
             data.row(QStringLiteral("tbl_treatment_documentation"),
                      {{QStringLiteral("trd_customer_id"), person}});
             data.row(QStringLiteral("tbl_treatment_documentation"),
                      {{QStringLiteral("trd_customer_id"), person}});
         },
         "because there are 2 documentation entries related to him", true},
        {"deleted by another workstation",
         [this](qint32 person) {
             // Runs this binary's DeletesThePerson test in a second process with the variable set,
             // and waits up to 60000 ms for it to pass before the window deletes.
             const std::unique_ptr<TestProcess> second = startWorkstation(
                 "PersonDeleteWorkstationProcess.DeletesThePerson", kDeleteVariable,
                 QString::number(person) + QLatin1Char('|') + data.path());
             ASSERT_TRUE(second->passes(60000));
         },
         "was deleted at another workstation in the meantime", false},
        {"the database fails",
         [this](qint32) {
             // This trigger aborts every delete on Patienten with "disk full", and the window's
             // message must carry that text. It stays on the table, which is why this is the last
             // case.
             db::Statement(db::connectionOf(data.database()),
                           QStringLiteral("CREATE TRIGGER full_disk BEFORE DELETE ON Patienten "
                                          "BEGIN SELECT RAISE(ABORT, 'disk full'); END"))
                 .run();
         },
         "could not be deleted:\n\ndisk full", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case gets its own new person, so rows left by one case do not affect the next.
        const qint32 person = addPerson({{"Nachname", "Frei"}, {"Vorname", "Fritz"}});
        w().ShowAdresse(person);
        c.arrange(person);
        {
            PromptScript prompts;
            prompts.expectMessage("delete the contact details of \"Fritz Frei\"", ui::vbOK);
            prompts.expectMessage(c.shown);
            w().btnDelete->click();
            // back() is the last message shown, the one that gives the reason.
            EXPECT_EQ(prompts.shown().back().title, QStringLiteral("Delete contact"));
        }
        EXPECT_EQ(w().CurrentAdrId, person);
        EXPECT_EQ(w().tbEntry[0]->text(), QStringLiteral("Frei"));
        // stored is true where the refusal or the failure leaves the row in place, and false where
        // the other station removed it. In every case the window keeps showing the person.
        EXPECT_EQ(!data.database()
                       .openRecordset(QStringLiteral("SELECT * FROM Patienten WHERE Kennummer = ?"),
                                      db::RecordsetType::ForwardOnly, {person})
                       .eof(),
                  c.stored);
    }
}

TEST_F(PersonWindowTest, EmptiedNamesAndTheListButtonAskBeforeDeleting) {
    const qint32 id = addPerson({{"Nachname", "Leer"}, {"Vorname", "Lea"}});
    w().ShowAdresse(id);
    // With both names emptied, asking for the list offers to delete the record, and Cancel keeps
    // the stored row.
    type(0, QString());
    type(1, QString());
    {
        PromptScript prompts;
        prompts.expectMessage("Do you really want to delete", ui::vbCancel);
        w().btnListView->click();
    }
    EXPECT_EQ(stored(id, "Nachname").toString(), QStringLiteral("Leer"));
}

TEST_F(PersonWindowTest, SearchesByNameNumberLetterAndCategory) {
    // Category 3 gets a name here so that FillCategoryLists has an entry for the filter to select.
    data.row(QStringLiteral("AdrCategories"), {{"adrcat_id", 3}, {"adrcat_name", "VIP"}});
    addPerson({{"Nachname", "O'Neil"}, {"Vorname", "Sean"}, {"adr_category_id", 3}});
    addPerson({{"Nachname", "Müller"}, {"Vorname", "Hans"}});
    addPerson({{"Nachname", "Mueller"}, {"Vorname", "Eva"}, {"Telefon", "0711 9"}});
    persons::FrmAdressen& window = w();
    window.FillCategoryLists();
    window.ShowAdresse(0);

    window.tbSuche->setText(QStringLiteral("O'Ne"));
    window.btnSearch->click();
    EXPECT_EQ(listed(), QStringList{QStringLiteral("O'Neil")});
    EXPECT_EQ(window.tbEntry[0]->text(), QStringLiteral("O'Neil"));  // the first hit opened
    EXPECT_EQ(window.lbListCount->text(), QStringLiteral("1 patients"));

    window.tbSuche->setText(QStringLiteral("müller"));
    window.btnSearch->click();
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("Mueller"), QStringLiteral("Müller")}));

    window.tbSuche->setText(QStringLiteral("0711"));
    window.btnSearch->click();
    // "0711" matches Mueller's phone "0711 9" but not Meier's program number 4711.
    EXPECT_EQ(listed(), QStringList{QStringLiteral("Mueller")});

    window.tbSuche->setText(QStringLiteral("4711"));  // Meier's program number
    window.btnSearch->click();
    EXPECT_EQ(listed(), QStringList{QStringLiteral("Meier")});

    // The register letter M lists Meier, Müller and Mueller.
    window.cmdAlphabeticRegister['M' - 'A']->click();
    EXPECT_EQ(listed().size(), 3);
    // With the filter on category 3, O lists only O'Neil, and M lists nothing but the "no records
    // found" row.
    window.listCategoriesFilter->setCurrentIndex(window.listCategoriesFilter->findData(3));
    window.cmdAlphabeticRegister['O' - 'A']->click();
    EXPECT_EQ(listed(), QStringList{QStringLiteral("O'Neil")});
    window.cmdAlphabeticRegister['M' - 'A']->click();
    EXPECT_EQ(listed(), QStringList{QStringLiteral("no records found")});

    // Sorting by a column: ascending, then descending.
    window.listCategoriesFilter->setCurrentIndex(0);
    window.cmdAlphabeticRegister['M' - 'A']->click();
    // Two calls on column 2 sort it one way and then the other, so the top row's first name
    // changes from Anna to Hans.
    window.ListView1_ColumnClick(2);
    EXPECT_EQ(window.ListModel->text(0, 1), QStringLiteral("Anna"));
    window.ListView1_ColumnClick(2);
    EXPECT_EQ(window.ListModel->text(0, 1), QStringLiteral("Hans"));
}

// A person that an earlier version stored with the letters of its names decomposed ("o" and
// U+0308) is found by its names typed as the keyboard types them, composed, and the other way
// round: by surname, by first name, and by "surname, first name".
TEST_F(PersonWindowTest, ANameTypedFindsAPersonStoredDecomposed) {
    const QString decomposed = QStringLiteral("Scho\u0308n");
    addPerson({{"Nachname", decomposed}, {"Vorname", "Jo\u0308rg"}});
    addPerson({{"Nachname", "Scholz"}, {"Vorname", "Anna"}});
    persons::FrmAdressen& window = w();
    window.ShowAdresse(0);
    // The names are searched composed, decomposed and mixed. Each term must list exactly the
    // decomposed person and never Scholz.
    for (const QString& term : {QStringLiteral("schön"), QStringLiteral("Schön, Jörg"),
                                QStringLiteral("jörg"), QStringLiteral("Scho\u0308n, jo\u0308")}) {
        SCOPED_TRACE(term.toStdString());
        window.tbSuche->setText(term);
        window.btnSearch->click();
        EXPECT_EQ(listed(), QStringList{decomposed});
    }
    // Once a composed "Schön" is stored as well, a decomposed term finds both spellings, giving 2
    // rows.
    addPerson({{"Nachname", "Schön"}, {"Vorname", "Jörg"}});
    window.tbSuche->setText(QStringLiteral("Scho\u0308n"));
    window.btnSearch->click();
    EXPECT_EQ(listed().size(), 2);
}

// The result list through its view: a click opens the person, the header sorts and a new
// search keeps that order, Enter and a double-click hand the person back.
TEST_F(PersonWindowTest, TheListOpensSortsAndHandsBackThroughItsView) {
    const qint32 berg = addPerson({{"Nachname", "berg"}, {"Vorname", "Bo"}});
    const qint32 zorn = addPerson({{"Nachname", "Zorn"}, {"Vorname", "Zoe"}});
    editor::FrmTerminsuche& appointment = callingAppointmentWindow();
    persons::FrmAdressen& person = w();
    person.ShowAdresse(0);
    person.tbSuche->setText(QStringLiteral("*"));
    person.btnSearch->click();
    ASSERT_EQ(listed(), (QStringList{"berg", "Meier", "Zorn"}));  // case left aside
    QTreeView* view = person.ListView1;
    // Gives the centre of a row's column-1 cell in viewport coordinates, where the mouse clicks
    // land.
    const auto rowCenter = [&](int row) {
        return view->visualRect(person.ListModel->index(row, 1)).center();
    };
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rowCenter(2));
    EXPECT_EQ(person.CurrentAdrId, zorn);
    EXPECT_EQ(person.tbEntry[0]->text(), QStringLiteral("Zorn"));

    QHeaderView* header = view->header();
    // Points 5 pixels into the surname section, halfway down the header.
    const QPoint surnameHeader(header->sectionViewportPosition(0) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, surnameHeader);
    // The second click after the double-click time: a click, not a double-click.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, surnameHeader,
                      QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    // After the two header clicks the surnames run descending, and the shown Zorn moves from row 2
    // to row 0.
    EXPECT_EQ(listed(), (QStringList{"Zorn", "Meier", "berg"}));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(view->currentIndex().row(), 0);  // the shown person's entry moved along
    person.btnListView->click();               // listed again: still descending
    EXPECT_EQ(listed(), (QStringList{"Zorn", "Meier", "berg"}));

    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rowCenter(2));
    // Return on the selected "berg" row hands berg to the appointment window and hides the person
    // window.
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(appointment.TerminPatId, berg);
    EXPECT_FALSE(person.isVisible());

    // With the list kept, the next ShowAdresse(0) shows the earlier descending list Zorn, Meier,
    // berg, so row 1 is Meier, id 7.
    core::gKeepAdrList = true;
    appointment.hide();  // a modal window would take the clicks
    appointment.CreateTermin(QString(), QString(), QStringLiteral("12.03.2026"), QString(), -1, 0,
                             0, -1);
    ui::gActiveMainForm = &appointment;
    person.ShowAdresse(0);  // the list is kept
    // A double-click begins with a click, which the test's double-click does not send.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rowCenter(1));
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rowCenter(1));
    EXPECT_EQ(appointment.TerminPatId, 7);
}

TEST_F(PersonWindowTest, OpeningAnotherPersonOrTheSameAgainAsksAboutUnsavedEdits) {
    const qint32 other = addPerson({{"Nachname", "Berg"}, {"Vorname", "Bo"}});
    // Opens the person after the question about the edits, answered so.
    auto open = [this](qint32 id, const QString& edited, int answer) {
        PromptScript prompts;
        prompts.expectMessage("save the changed contact data for " + edited, answer);
        w().ShowAdresse(id);
    };
    w().ShowAdresse(7);
    type(6, QStringLiteral("333"));
    // OK saves Anna Meier's phone before Berg is shown.
    open(other, QStringLiteral("Anna Meier"), ui::vbOK);
    EXPECT_EQ(stored(7, "Telefon").toString(), QStringLiteral("333"));
    EXPECT_EQ(w().tbEntry[0]->text(), QStringLiteral("Berg"));

    // The person shown, opened again: OK keeps the edit, Cancel drops it.
    type(6, QStringLiteral("444"));
    open(other, QStringLiteral("Bo Berg"), ui::vbOK);
    EXPECT_EQ(stored(other, "Telefon").toString(), QStringLiteral("444"));
    EXPECT_EQ(w().tbEntry[6]->text(), QStringLiteral("444"));
    type(6, QStringLiteral("555"));
    // Cancel drops "555" and reloads the stored "444", with AdrChanged cleared.
    open(other, QStringLiteral("Bo Berg"), ui::vbCancel);
    EXPECT_EQ(stored(other, "Telefon").toString(), QStringLiteral("444"));
    EXPECT_EQ(w().tbEntry[6]->text(), QStringLiteral("444"));
    EXPECT_FALSE(w().AdrChanged);
}

TEST_F(PersonWindowTest, ANewPersonStartsWithoutReminderConsent) {
    // With gHasSmsProgram on, person 7's checked SMS box must not carry over into the new record.
    core::gHasSmsProgram = true;
    w().ShowAdresse(7);
    w().chkSMS_Reminder->setChecked(true);
    w().btnNeu->click();
    EXPECT_FALSE(w().chkSMS_Reminder->isChecked());
    EXPECT_FALSE(w().chkEmail_Reminder->isChecked());
}

TEST_F(PersonWindowTest, TheTownComesFromAPostcodeWithWildcardsTakenLiterally) {
    addPerson({{"Nachname", "A"}, {"PLZ", "70173"}, {"Ort", "Stuttgart"}});
    EXPECT_EQ(w().GetOrtByPLZ(QStringLiteral("70173")), QStringLiteral("Stuttgart"));
    // An unknown postcode gives the town of a stored one with " (?)" appended, so 70174 finds
    // Stuttgart.
    EXPECT_EQ(w().GetOrtByPLZ(QStringLiteral("70174")), QStringLiteral("Stuttgart (?)"));
    // Neither "7*" nor a lone quote fails the lookup; both still end in a guess marked " (?)".
    EXPECT_EQ(w().GetOrtByPLZ(QStringLiteral("7*")), QStringLiteral("Stuttgart (?)"));
    EXPECT_EQ(w().GetOrtByPLZ(QStringLiteral("'")), QStringLiteral("Stuttgart (?)"));
    // A typed "]" is one character: shortening drops it alone.
    addPerson({{"Nachname", "B"}, {"PLZ", "01067"}, {"Ort", "Dresden"}});
    addPerson({{"Nachname", "C"}, {"PLZ", "17033"}, {"Ort", "Neubrandenburg"}});
    // The "]" is dropped as one character, then "17" finds 17033, Neubrandenburg, rather than
    // Dresden's 01067.
    EXPECT_EQ(w().GetOrtByPLZ(QStringLiteral("17]")), QStringLiteral("Neubrandenburg (?)"));
    w().ShowAdresse(-1);
    w().tbEntry[4]->setText(QStringLiteral("70173"));
    // Focusing the town box (5) after a postcode in box 4 fills the town from that postcode.
    w().tbEntry_GotFocus(5);
    EXPECT_EQ(w().tbEntry[5]->text(), QStringLiteral("Stuttgart"));
}

TEST_F(PersonWindowTest, LeavingTheWindowRecordsItAsTheOneDeactivatedLast) {
    w().ShowAdresse(7);
    w().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w()));
    // Cleared first, so the check sees only what deactivating the person window writes.
    ui::gLastFormName.clear();
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_EQ(ui::gLastFormName, QStringLiteral("FRMADRESSEN"));
}

// A new person named like stored ones is saved at once, listed with them, and warned
// about once.
TEST_F(PersonWindowTest, ANewPersonWithTheNameOfAStoredOneIsSavedListedAndWarnedOnce) {
    expectDuplicateWarning(
        "meier", "anna",
        "There are already 1 patients registered as \"Anna Meier\". Please check the duplicates",
        "Anna", "Meier", 2);
}

// The duplicate warning finds a stored person whether the letters of its names are stored
// composed or decomposed ("o" and U+0308, as an earlier version stored a name handed over so).
TEST_F(PersonWindowTest, TheDuplicateWarningFindsANameStoredDecomposed) {
    addPerson({{"Nachname", "Scho\u0308n"}, {"Vorname", "Jo\u0308rg"}});
    addPerson({{"Nachname", "Sch\u00f6n"}, {"Vorname", "J\u00f6rg"}});
    // Both stored spellings count, so the warning says 2, and with the new person 3 rows are
    // listed, all equal to "Schön" in NFC.
    expectDuplicateWarning("sch\u00f6n", "j\u00f6rg",
                           "There are already 2 patients registered as \"J\u00f6rg Sch\u00f6n\". "
                           "Please check the duplicates",
                           "J\u00f6rg", "Sch\u00f6n", 3);
}

TEST_F(PersonWindowTest, APictureIsDrawnOnlyUpToItsSizeCap) {
    const QString small = data.path() + QStringLiteral(".png");
    const QString large = data.path() + QStringLiteral("-large.png");
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(small));
    ASSERT_TRUE(image.save(large));
    {
        // The same picture, padded beyond the cap: a reader would still draw it.
        QFile file(large);
        // One byte over kMaxPictureBytes is enough for the window to refuse to draw the picture.
        ASSERT_TRUE(file.resize(persons::kMaxPictureBytes + 1));
    }
    for (const auto& [path, drawn] : {std::pair{small, true}, std::pair{large, false}}) {
        SCOPED_TRACE(path.toStdString());
        const qint32 id = addPerson({{"Nachname", "Bild"}, {"adr_imagefile", path}});
        w().ShowAdresse(id);
        // Tab 3 shows Image1. The tooltip names the file in both cases, but a pixmap appears only
        // for the small file.
        clickTab(3);
        EXPECT_EQ(w().Image1->toolTip(), path);
        EXPECT_EQ(!w().Image1->pixmap().isNull(), drawn);
    }
}

TEST_F(PersonWindowTest, ThePreviousPersonCommandStepsBackThroughTheLastTen) {
    QList<qint32> ids;
    for (int i = 1; i <= 11; ++i)
        ids << addPerson({{"Nachname", QStringLiteral("P%1").arg(i)}});
    // Three persons shown: back to the second, the first, then no further.
    for (int i = 0; i < 3; ++i)
        w().ShowAdresse(ids[i]);
    QList<qint32> shown;
    for (int i = 0; i < 3; ++i) {
        w().btnBackHistory->click();
        shown << w().CurrentAdrId;
    }
    // Stepping back from the third person reaches the second and then the first. At the oldest
    // entry the command stays on the first.
    EXPECT_EQ(shown, (QList<qint32>{ids[1], ids[0], ids[0]}));
    EXPECT_EQ(w().tbEntry[0]->text(), QStringLiteral("P1"));

    // Eleven shown: the first has left the ring of ten.
    for (qint32 id : ids)
        w().ShowAdresse(id);
    shown.clear();
    for (int i = 0; i < 10; ++i) {
        w().btnBackHistory->click();
        shown << w().CurrentAdrId;
    }
    // After eleven persons are shown, nine steps back reach ids[1]. The tenth step returns ids[10]
    // rather than stopping there.
    EXPECT_EQ(shown, (QList<qint32>{ids[9], ids[8], ids[7], ids[6], ids[5], ids[4], ids[3], ids[2],
                                    ids[1], ids[10]}));
}

TEST_F(PersonWindowTest, APersonWithoutAppointmentsIsOfferedANewOne) {
    editor::FrmTerminsuche& appointment = callingAppointmentWindow();
    w().ShowAdresse(7);
    const char* question = "Anna Meier has no appointments yet.";
    {
        PromptScript prompts;
        prompts.expectMessage(question, ui::vbCancel);
        // Cancel leaves the person window open and hands nothing to the appointment window.
        w().btnTerminliste->click();
        EXPECT_EQ(prompts.shown().at(0).title, QStringLiteral("Appointments for Anna Meier"));
    }
    EXPECT_TRUE(w().isVisible());
    EXPECT_NE(appointment.TerminPatId, 7);
    {
        // The Appointments tab runs the same command; OK hands the person over.
        PromptScript prompts;
        prompts.expectMessage(question, ui::vbOK);
        clickTab(4);
    }
    // The OK given on the Appointments tab hides the window and sets TerminPatId to 7.
    EXPECT_FALSE(w().isVisible());
    EXPECT_EQ(appointment.TerminPatId, 7);
}

TEST_F(PersonWindowTest, CtrlQStartsTheControlProgramForThePerson) {
    QList<QStringList> started;
    // The starter only records the program and its arguments and reports success, so nothing is
    // really started. ScopeExit restores the previous starter even when an ASSERT returns early.
    const os::ProgramStarter previous = os::setProgramStarter(
        [&started](const QString& program, const QStringList& arguments, os::StartFailure*) {
            started << (QStringList{program} + arguments);
            return true;
        });
    const ui::ScopeExit restore([&previous] { os::setProgramStarter(previous); });
    core::gControlProgram = QStringLiteral("Kassensteuerung");
    w().ShowAdresse(7);
    QTest::keyClick(w().tbSuche, Qt::Key_Q, Qt::ControlModifier);
    ASSERT_EQ(started.size(), 1);
    // endsWith allows for a directory placed before the configured program name.
    EXPECT_TRUE(started[0][0].endsWith(QStringLiteral("Kassensteuerung")));
    EXPECT_EQ(started[0].mid(1), QStringList{QStringLiteral("4711")});  // the external number
}

TEST_F(PersonWindowTest, TheHandBackGivesThePersonToTheAppointmentWindow) {
    editor::FrmTerminsuche& appointment = callingAppointmentWindow();
    w().ShowAdresse(7);
    w().btnPassData[0]->click();
    EXPECT_FALSE(w().isVisible());
    EXPECT_EQ(appointment.TerminPatId, 7);

    // A blocked person stays in the person window.
    w().ShowAdresse(7);
    // A checked Disabled box blocks the hand-back: the window warns, stays visible, and stores
    // disabled as -1.
    w().chkDisabled->setChecked(true);
    {
        PromptScript prompts;
        prompts.expectMessage("ATTENTION");
        w().btnPassData[0]->click();
    }
    EXPECT_TRUE(w().isVisible());
    EXPECT_EQ(stored(7, "disabled").toDouble(), -1);
}

TEST_F(PersonWindowTest, TheBirthdayListShowsAndPassesOnItsPersons) {
    addPerson({{"Nachname", "Heute"},
               {"Vorname", "H"},
               {"Geburtsdatum", vb::Variant::fromDate(vb::toOleDate(QDate(1980, 3, 11)))}});
    addPerson({{"Nachname", "Morgen"},
               {"Vorname", "M"},
               {"Geburtsdatum", vb::Variant::fromDate(vb::toOleDate(QDate(1990, 3, 12)))}});
    // With 0 days ahead, only the birthday on the fixture's date, 11 March, is listed.
    persons::ShowBirthdayList(0);
    persons::FrmBirthdays& list = persons::frmBirthdays();
    ASSERT_EQ(list.listGeburtstage->count(), 1);
    EXPECT_EQ(list.listGeburtstage->item(0)->text(), QStringLiteral("11.03.1980  Heute, H  [45]"));
    // Stepping up to 1 day brings in Morgen's birthday on 12 March, giving 2 entries.
    list.btnDaysStep[0]->click();
    EXPECT_EQ(list.tbDays->text(), QStringLiteral("1"));
    ASSERT_EQ(list.listGeburtstage->count(), 2);
    list.btnDaysStep[1]->click();
    list.btnDaysStep[1]->click();
    // Two steps down from 1 stop at 0, not -1.
    EXPECT_EQ(list.tbDays->text(), QStringLiteral("0"));
    list.btnDaysStep[0]->click();
    // Back at 1 day, passing the data on lists both persons in the person window.
    list.cmdPassData->click();
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("Heute"), QStringLiteral("Morgen")}));
    list.close();
}

}  // namespace

namespace {

TEST_F(PersonWindowTest, CategoriesButtonOpensTheTableEditorOnTheCategories) {
    QStringList opened;
    calendar::ConfigurationEditors editors;
    // Replaces the editors with one that records the table and caption.
    // setConfigurationEditors({}) at the end removes it again.
    editors.tableEditor = [&](const QString& table, const QString& caption) {
        opened << table << caption;
    };
    calendar::setConfigurationEditors(editors);
    w().ShowAdresse(7);
    w().cmdEditCategories_Click();
    EXPECT_EQ(opened,
              (QStringList{QStringLiteral("AdrCategories"), QStringLiteral("Contact categories")}));

    opened.clear();
    // On a read-only station the button only shows the message and opens no editor.
    core::gReadOnly = true;
    {
        PromptScript prompts;
        prompts.expectMessage("This station is read only.");
        w().cmdEditCategories_Click();
        EXPECT_EQ(prompts.pending(), 0u);
    }
    core::gReadOnly = false;
    EXPECT_TRUE(opened.isEmpty());
    calendar::setConfigurationEditors({});
}

}  // namespace

namespace {

// A surname typed into the appointment window that names a stored person: the list of
// the found persons comes up in front, active, the match selected.
TEST_F(PersonWindowTest, TheFoundPersonsComeUpInFrontOfTheAppointmentWindow) {
    editor::FrmTerminsuche& appointment = callingAppointmentWindow();
    appointment.show();
    appointment.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&appointment));
    appointment.tbPatient->setFocus();
    QTest::keyClicks(appointment.tbPatient, QStringLiteral("Meier"));
    PromptScript prompts;
    prompts.expectMessage("Meier");
    // Return in the patient box searches for the typed surname, and the scripted prompt expects a
    // message that contains "Meier".
    QTest::keyClick(appointment.tbPatient, Qt::Key_Return);
    // Processes pending events so that the person window's activation is finished before
    // activeWindow is read.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &w());
    ASSERT_TRUE(w().ListView1->currentIndex().isValid());
    // The selected row must hold person 7, the fixture's Meier.
    EXPECT_EQ(w().ListModel->personId(w().ListView1->currentIndex().row()), 7);
}

// The result list shows what the form holds: a person saved new joins it, selected; a
// new record opened over a kept list selects nobody.
TEST_F(PersonWindowTest, TheListFollowsANewPersonAndANewRecord) {
    core::gKeepAdrList = true;
    w().SearchAdressen(QStringLiteral("Meier"), true);
    EXPECT_EQ(listed(), QStringList{"Meier"});
    w().btnNeu->click();
    type(0, QStringLiteral("Adams"));
    type(1, QStringLiteral("Ada"));
    w().cmdSave->click();
    const qint32 added = w().CurrentAdrId;
    ASSERT_GT(added, 7);
    // Saving Adams appends it to the kept list after Meier and selects its row.
    EXPECT_EQ(listed(), (QStringList{"Meier", "Adams"}));
    EXPECT_EQ(w().ListModel->personId(w().ListView1->currentIndex().row()), added);

    // A new record leaves the kept list as it is but clears the selection.
    w().ShowAdresse(-1);
    EXPECT_EQ(w().IndexDisplay->text(), QStringLiteral("* new"));
    EXPECT_EQ(listed(), (QStringList{"Meier", "Adams"}));
    EXPECT_FALSE(w().ListView1->currentIndex().isValid());
    // Reset here so that the kept list does not carry over into later tests.
    core::gKeepAdrList = false;
}

}  // namespace
