// The person of the appointment in the appointment window: typed numbers and names, new
// persons, the person window's take-over and the previous person.
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "core/query_helpers.h"
#include "platform/db/connection.h"
#include "window_fixture.h"

namespace {

// The person window as far as the appointment window calls it: records the calls.
class RecordingPersonWindow : public editor::PersonWindow {
  public:
    void ShowAdresse(qint32 AdrId) override { shown << AdrId; }
    int ShowSimilarRecordsX(const core::SqlCondition& Where, qint32, bool) override {
        similar << Where;
        return 1;
    }
    QList<qint32> shown;
    QList<core::SqlCondition> similar;
};

class EditorPersonTest : public EditorWindowTest {
  protected:
    void SetUp() override {
        EditorWindowTest::SetUp();
        editor::setPersonWindow(&persons);
        editor::FrmTerminsuche& w = window();
        w.ShowTermin(-1, 0);
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    // Types into the person field and leaves it with Enter.
    void typePerson(const QString& text) {
        editor::FrmTerminsuche& w = window();
        w.tbPatient->setFocus();
        w.tbPatient->clear();
        QTest::keyClicks(w.tbPatient, text);
        QTest::keyClick(w.tbPatient, Qt::Key_Return);
    }
    // The same for a text beyond ASCII, each character a key of its own.
    void typePersonKeys(const QString& text) {
        editor::FrmTerminsuche& w = window();
        w.tbPatient->setFocus();
        w.tbPatient->clear();
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, w.tbPatient, Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
        QTest::keyClick(w.tbPatient, Qt::Key_Return);
    }
    qint32 personCount() { return core::CountRecords(QStringLiteral("Patienten")); }

    RecordingPersonWindow persons;
};

TEST_F(EditorPersonTest, NumberFindsThePersonAndReplacesWithoutQuestion) {
    typePerson(QStringLiteral("4711"));
    editor::FrmTerminsuche& w = window();
    EXPECT_FALSE(w.tbPatient->hasFocus());
    EXPECT_EQ(w.TerminPatId, 7);
    EXPECT_EQ(w.tbPatient->text(), QStringLiteral("Meier, Anna"));
    EXPECT_EQ(w.lbPrevPat->text(), QStringLiteral("is booked here"));
    EXPECT_EQ(core::gSelectedPatId, 7);
    // A number that finds nobody is kept in the field and said so; the person it replaced is
    // let go and offered again. Text around a number is no number to compare and no SQL to run.
    PromptScript prompts;
    prompts.expectMessage("No patients found for the number \"1 OR 1=1\"");
    typePerson(QStringLiteral("1 OR 1=1"));
    EXPECT_EQ(w.TerminPatId, -1);
    EXPECT_EQ(w.tbPatient->text(), QStringLiteral("1 OR 1=1"));
    EXPECT_TRUE(w.tbPatient->hasFocus());
    EXPECT_EQ(w.PrevPatId, 7);
    EXPECT_FALSE(w.btnPastePat->isHidden());
    prompts.expectMessage("No patients found for the number \"4711'\"");
    typePerson(QStringLiteral("4711'"));
    EXPECT_EQ(w.TerminPatId, -1);
    EXPECT_EQ(prompts.pending(), 0u);
    // A negative number is the account number's pattern, minus sign included.
    data.row(QStringLiteral("Patienten"), {{QStringLiteral("Kennummer"), 8},
                                           {QStringLiteral("Nachname"), "Vogel"},
                                           {QStringLiteral("Vorname"), "Karl"},
                                           {QStringLiteral("adr_account_nr"), "-12"}});
    typePerson(QStringLiteral("-12"));
    EXPECT_EQ(w.TerminPatId, 8);
}

TEST_F(EditorPersonTest, NameNotFoundOffersANewPersonQuotesIncluded) {
    const qint32 before = personCount();
    PromptScript prompts;
    prompts.expectMessage("No patients found for \"O'Brien\"", ui::vbCancel);
    typePerson(QStringLiteral("O'Brien"));
    editor::FrmTerminsuche& w = window();
    EXPECT_EQ(w.TerminPatId, -1);
    EXPECT_EQ(personCount(), before);

    prompts.expectMessage("create the new entry \"Sean O'Brien\"", ui::vbOK);
    typePerson(QStringLiteral("sean O'Brien"));
    EXPECT_GT(w.TerminPatId, 7);
    EXPECT_EQ(w.tbPatient->text(), QStringLiteral("O'Brien, Sean"));
    EXPECT_EQ(personCount(), before + 1);
    EXPECT_EQ(core::GetFieldValue(QStringLiteral("Patienten"), QStringLiteral("Nachname"),
                                  QStringLiteral("Kennummer = ?"), QString(), vb::Variant(),
                                  {vb::Variant(static_cast<int>(w.TerminPatId))})
                  .toString(),
              QStringLiteral("O'Brien"));
    // A name typed over the assigned person lets go of it, offers it as the previous person
    // and is looked up as for a new appointment.
    const qint32 created = w.TerminPatId;
    prompts.expectMessage("No patients found for \"Somebody Else\"", ui::vbCancel);
    typePerson(QStringLiteral("Somebody Else"));
    EXPECT_EQ(prompts.pending(), 0u);
    EXPECT_EQ(w.tbPatient->text(), QStringLiteral("Somebody Else"));
    EXPECT_EQ(w.TerminPatId, -1);
    EXPECT_EQ(w.PrevPatId, created);
    EXPECT_EQ(w.lbPrevPat->text(), QStringLiteral("O'Brien, Sean"));
    EXPECT_FALSE(w.btnPastePat->isHidden());
}

// A name typed over the assigned person and made a new person: the new person is booked here,
// and the paste button, which offered the person typed over, no longer shows. A new person whose
// record the database refuses shows no person number (never -1); the paste button still offers
// the person the field held, and a save asks again for the name.
TEST_F(EditorPersonTest, ANewPersonIsBookedHereAndOneNotWrittenShowsNoNumber) {
    editor::FrmTerminsuche& w = window();
    w.AddMainAdress(7, 1);
    PromptScript prompts;
    prompts.expectMessage("create the new entry \"Sam Neu\"", ui::vbOK);
    typePerson(QStringLiteral("Sam Neu"));
    const qint32 created = w.TerminPatId;
    EXPECT_GT(created, 7);
    EXPECT_EQ(w.lbPatId->text(), QString::number(created));
    EXPECT_EQ(w.lbPrevPat->text(), QStringLiteral("is booked here"));
    EXPECT_TRUE(w.btnPastePat->isHidden());

    db::Statement(db::connectionOf(data.database()),
                  QStringLiteral("CREATE TRIGGER refused BEFORE INSERT ON Patienten "
                                 "BEGIN SELECT RAISE(ABORT, 'disk full'); END"))
        .run();
    prompts.expectMessage("create the new entry \"Eva Fehl\"", ui::vbOK);
    prompts.expectMessage("disk full");
    typePerson(QStringLiteral("Eva Fehl"));
    EXPECT_EQ(prompts.pending(), 0u);
    EXPECT_EQ(w.TerminPatId, -1);
    EXPECT_EQ(w.lbPatId->text(), QString());
    EXPECT_EQ(w.tbPatient->text(), QStringLiteral("Fehl, Eva"));
    EXPECT_EQ(w.PrevPatId, created);
    EXPECT_FALSE(w.btnPastePat->isHidden());
}

TEST_F(EditorPersonTest, ShortTextAsksForMoreAndMatchesOpenThePersonWindow) {
    PromptScript prompts;
    prompts.expectMessage("more explicit name");
    typePerson(QStringLiteral("Me"));
    prompts.expectMessage("There are already 1 patients registered");
    typePerson(QStringLiteral("meier, a"));
    ASSERT_EQ(persons.similar.size(), 1);
    EXPECT_EQ(window().TerminPatId, -1);
}

// A name typed into the Client field finds a person that an earlier version stored with the
// letters of its names decomposed ("u" and U+0308), in each form the field takes a name.
TEST_F(EditorPersonTest, ATypedNameFindsAPersonStoredDecomposed) {
    data.row(QStringLiteral("Patienten"), {{QStringLiteral("Kennummer"), 9},
                                           {QStringLiteral("Nachname"), "Mu\u0308ller"},
                                           {QStringLiteral("Vorname"), "Ju\u0308rgen"}});
    PromptScript prompts;
    for (const QString& typed : {QStringLiteral("Müller, Jürgen"), QStringLiteral("Jürgen Müller"),
                                 QStringLiteral("müller")}) {
        SCOPED_TRACE(typed.toStdString());
        persons.similar.clear();
        prompts.expectMessage("There are already 1 patients registered");
        typePersonKeys(typed);
        EXPECT_EQ(window().tbPatient->text(), typed);
        EXPECT_EQ(prompts.pending(), 0u);
        ASSERT_EQ(persons.similar.size(), 1);
        EXPECT_EQ(core::GetFieldValue(QStringLiteral("Patienten"), QStringLiteral("Kennummer"),
                                      persons.similar.front().where, QString(), vb::Variant(-1),
                                      persons.similar.front().params)
                      .toDouble(),
                  9);
        window().RemovePat();
    }
}

TEST_F(EditorPersonTest, TakeOverDeclinedIsOfferedAsPreviousPerson) {
    editor::FrmTerminsuche& w = window();
    w.AddMainAdress(7, 1);
    EXPECT_EQ(w.TerminPatId, 7);
    data.row(QStringLiteral("Patienten"), {{QStringLiteral("Kennummer"), 9},
                                           {QStringLiteral("Nachname"), "Zander"},
                                           {QStringLiteral("Vorname"), "Zoe"}});
    PromptScript prompts;
    prompts.expectMessage("already booked for Meier, Anna", ui::vbCancel);
    w.AddMainAdress(9, 1);
    EXPECT_EQ(w.TerminPatId, 7);
    EXPECT_EQ(w.lbPrevPat->text(), QStringLiteral("Zander, Zoe"));
    EXPECT_FALSE(w.btnPastePat->isHidden());
    w.btnPastePat->click();
    EXPECT_EQ(w.TerminPatId, 9);
    EXPECT_EQ(w.tbPatient->text(), QStringLiteral("Zander, Zoe"));
    EXPECT_TRUE(w.btnPastePat->isHidden());
    // Removed, the person is offered again; the dummy person is never offered.
    w.btnPatDel->click();
    EXPECT_EQ(w.TerminPatId, -1);
    EXPECT_EQ(w.PrevPatId, 9);
    EXPECT_EQ(w.lbStatus->text(), QStringLiteral("appointment without a patient"));
    w.AddMainAdress(1, 0);
    EXPECT_EQ(w.tbPatient->text(), QStringLiteral("[[patient]]"));
    w.btnPatDel->click();
    EXPECT_EQ(w.PrevPatId, 9);
    // The person buttons open the person window on the previous person.
    w.btnPatient[0]->click();
    EXPECT_EQ(persons.shown, QList<qint32>({9}));
}

TEST_F(EditorPersonTest, TypesWithoutPersonsRefuseThem) {
    refdata::gStatuses[4].No_Pats = refdata::kTrue;
    editor::FrmTerminsuche& w = window();
    w.SelectTerminTyp(4);
    PromptScript prompts;
    prompts.expectMessage("You cannot book patients into Reserve appointments.");
    w.AddMainAdress(7, 0);
    EXPECT_EQ(w.TerminPatId, -1);
}

}  // namespace
