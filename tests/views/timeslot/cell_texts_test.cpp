/*
 * Tests the text builders for time-slot cells. GetPersCellText composes a person's name,
 * salutation and optional details from one joined appointment row. GetResMethodText appends
 * resources and services to a text and reports the service id, colours and summed price.
 * GetTerminResNames, JoinCellText, GetPageResourcesFilter and GetKalenderwoche are checked with
 * small cases. The behaviour depends on global preferences, station options, reference data and
 * calendar state, so resetAll clears all of them before and after each test.
 */
#include "views/timeslot/cell_texts.h"

#include <gtest/gtest.h>

#include <QDate>

#include "calendar/calendar_state.h"
#include "core/program_preferences.h"
#include "core/station_registration.h"
#include "core/texts.h"
#include "platform/db/recordset.h"
#include "platform/vb/format.h"
#include "refdata/reference_model.h"
#include "refdata/resource_list.h"
#include "support/refdata_fixture.h"

namespace {

// Each reset restores one global area the builders read. The short salutations are cleared by
// hand.
void resetAll() {
    core::resetProgramPreferences();
    core::resetStationOptions();
    refdata::resetReferenceData();
    calendar::resetCalendarState();
    core::gSalutationMrShort.clear();
    core::gSalutationMrsShort.clear();
}

// --- The person part ---------------------------------------------------------------------

// One appointment row joined with its person, read as the views read it.
class PersCellTextTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetAll();
        core::gSalutationMrShort = QStringLiteral("Mr.");
        core::gSalutationMrsShort = QStringLiteral("Mrs.");
        ReferenceModelBuilder().install();
        refdata::gTermPerson = QStringLiteral("Patient");
    }
    void TearDown() override { resetAll(); }

    QString textFor(int personId, const ReferenceDatabase::Values& person, qint16 nameOnly = 0,
                    const QString& appointmentName = QString()) {
        // Only ids above 1 get a person row. Id 1 is the dummy person and -1 has none, so the LEFT
        // JOIN leaves their person columns empty.
        if (personId > 1) {
            ReferenceDatabase::Values values{{QStringLiteral("Kennummer"), personId}};
            values.append(person);
            data.row(QStringLiteral("Patienten"), values);
        }
        // Every call adds a new appointment with the next id, so one fixture can build several
        // texts in a row.
        data.row(QStringLiteral("Termine"), {{QStringLiteral("Kennummer"), ++appointments},
                                             {QStringLiteral("Patient_Id"), personId},
                                             {QStringLiteral("Name"), appointmentName}});
        // The query concatenates with &. AllPhone joins phone and mobile with four blanks, and
        // Adresse puts five blanks after the street, as the expected detail text shows.
        db::Recordset rs = data.database().openRecordset(
            QStringLiteral(
                "SELECT Patient_Id, Termine.Name AS TName, Telefon & \"    \" & Mobilfunk AS "
                "AllPhone, adr_account_nr, Geburtsdatum, Strasse & \"     \" & PLZ & \" \" & Ort "
                "AS Adresse, Patienten.Info AS PersInfo, Firma, Nachname, Vorname, Geschlecht "
                "FROM (Termine LEFT JOIN Patienten ON Termine.Patient_Id = Patienten.Kennummer) "
                "WHERE Termine.Kennummer = %1")
                .arg(appointments),
            db::RecordsetType::ForwardOnly);
        return timeslot::GetPersCellText(rs, nameOnly);
    }

    ReferenceDatabase data;
    int appointments = 0;
};

using V = ReferenceDatabase::Values;

struct NameCase {
    const char* name;
    bool salutation;
    V person;
    const char* text;
};

// A case prints as its name, so the test list stays readable.
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name;
}

class PersonNameTable : public PersCellTextTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(PersonNameTable, ComposesSalutationNameAndCompany) {
    // gAnrede_im_Tagesplan switches the salutation on. In these cases, Geschlecht 0 gives "Mr.", 1
    // gives "Mrs.", and 2 or a missing value gives none.
    core::gAnrede_im_Tagesplan = GetParam().salutation;
    EXPECT_EQ(textFor(10, GetParam().person), QString::fromUtf8(GetParam().text));
}

// Surname and first name are joined with ", ". A lone first name keeps the comma, and a company
// comes in front.
INSTANTIATE_TEST_SUITE_P(
    Cases, PersonNameTable,
    ::testing::Values(NameCase{"SurnameAndFirstName", false,
                               V{{"Nachname", "Muster"}, {"Vorname", "Eva"}}, "Muster, Eva"},
                      NameCase{"MaleSalutation", true, V{{"Nachname", "Muster"}, {"Geschlecht", 0}},
                               "Mr. Muster"},
                      NameCase{"FemaleSalutation", true,
                               V{{"Nachname", "Muster"}, {"Vorname", "Eva"}, {"Geschlecht", 1}},
                               "Mrs. Muster, Eva"},
                      NameCase{"CoupleHasNoSalutation", true,
                               V{{"Nachname", "Muster"}, {"Geschlecht", 2}}, "Muster"},
                      NameCase{"NoSexNoSalutation", true, V{{"Nachname", "Muster"}}, "Muster"},
                      NameCase{"SalutationOffIgnoresSex", false,
                               V{{"Nachname", "Muster"}, {"Geschlecht", 0}}, "Muster"},
                      NameCase{"FirstNameOnlyStartsWithComma", true,
                               V{{"Vorname", "Eva"}, {"Geschlecht", 1}}, ", Eva"},
                      NameCase{"CompanyInFront", false,
                               V{{"Firma", "ACME"}, {"Nachname", "Muster"}, {"Vorname", "Eva"}},
                               "ACME, Muster, Eva"},
                      NameCase{"CompanyAlone", false, V{{"Firma", "ACME"}}, "ACME"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PersCellTextTest, DummyPersonShowsTheFirstLetterOfThePersonWord) {
    // gTermPerson is "Patient", so the dummy person shows its first letter in double brackets.
    EXPECT_EQ(textFor(1, {}), "[[P]]");
}

TEST_F(PersCellTextTest, WithoutPersonManagementTheFreeTextNameIsShown) {
    // With person management off, the appointment's own Name is shown. An appointment without any
    // person yields an empty text.
    core::gPatsDisabled = true;
    EXPECT_EQ(textFor(1, {}, 0, QStringLiteral("Walk-in Meier")), "Walk-in Meier");
    EXPECT_EQ(textFor(-1, {}), "");
}

TEST_F(PersCellTextTest, DetailsFollowInFixedOrderWhenSwitchedOn) {
    core::gTelefon_im_Tagesplan = true;
    core::gKdNr_im_Tagesplan = true;
    core::gGeburtsdatum_im_Tagesplan = true;
    core::gAdr_im_Tagesplan = true;
    core::gPersInfo_im_Tagesplan = true;
    const vb::OleDate birth = vb::toOleDate(QDate(1980, 3, 4));
    // Details follow the name in this order: phone, account, birth date, address, info. Account
    // and info are trimmed of blanks.
    const QString text = textFor(10, {{"Nachname", "Muster"},
                                      {"Telefon", "0711"},
                                      {"Mobilfunk", "0170"},
                                      {"adr_account_nr", " A-17 "},
                                      {"Geburtsdatum", vb::Variant::fromDate(birth)},
                                      {"Strasse", "Hauptstr. 1"},
                                      {"PLZ", "70173"},
                                      {"Ort", "Stuttgart"},
                                      {"Info", " VIP "}});
    EXPECT_EQ(text, "Muster, Tel. 0711    0170, #A-17, geb." +
                        vb::Format(vb::Variant::fromDate(birth), QStringLiteral("Short Date")) +
                        ", Hauptstr. 1     70173 Stuttgart, VIP");
}

TEST_F(PersCellTextTest, ShortPhoneAndEmptyDetailsAddNothing) {
    core::gTelefon_im_Tagesplan = true;
    core::gKdNr_im_Tagesplan = true;
    core::gGeburtsdatum_im_Tagesplan = true;
    core::gPersInfo_im_Tagesplan = true;
    // A phone value of " 1" adds no phone part, and the details that are empty add nothing either.
    EXPECT_EQ(textFor(10, {{"Nachname", "Muster"}, {"Telefon", " 1"}}), "Muster");
}

TEST_F(PersCellTextTest, NameOnlyAndTheRoughOverviewLeaveTheDetailsOut) {
    core::gTelefon_im_Tagesplan = true;
    // nameOnly 1 drops the details, and gTableMode 10 drops them too, even with the phone switched
    // on.
    EXPECT_EQ(textFor(10, {{"Nachname", "Muster"}, {"Telefon", "0711 123"}}, 1), "Muster");
    calendar::gTableMode = 10;
    EXPECT_EQ(textFor(11, {{"Nachname", "Berg"}, {"Telefon", "0711 123"}}), "Berg");
}

// --- Resources and services -----------------------------------------------------------------

class ResMethodTextTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetAll();
        ReferenceModelBuilder builder;
        // Resource 1 gets a grid column below, so it is shown by its column and adds no bracketed
        // name. Service 5 carries colour entry 4.
        builder.resource(1, "Adler", 0)
            .resource(2, "Room A", 1, 3)
            .resource(3, "Cart", 3)
            .color(3, "00FF00")
            .color(4, "FF0000")
            .method(5, "Massage", 4)
            .method(6, "Bath");
        builder.model().gMethods[5].kurz = QStringLiteral("Mass");
        builder.model().gMethods[5].Notiz = QStringLiteral("30 min");
        // Prices 300000 and 150000 let the sum over both services be checked (450000).
        builder.model().gMethods[5].Preis = 300000;
        builder.model().gMethods[6].kurz = QStringLiteral("Ba");
        builder.model().gMethods[6].Preis = 150000;
        builder.install();
        refdata::gResources[1].GridCol = 1;
    }
    void TearDown() override { resetAll(); }

    QString text = QStringLiteral("Muster");
    qint16 resColor = 0, methodId = 0, methodColor = 0;
    QString methodText = QStringLiteral("stale");
    qint64 price = 99;

    void compose(const QString& list) {
        // The resource list is parsed into global state, and its last index is what
        // GetResMethodText reads.
        const qint16 last = refdata::GetResFromString(list);
        timeslot::GetResMethodText(text, last, resColor, methodId, methodText, methodColor, price);
    }
};

TEST_F(ResMethodTextTest, UndefinedResourceIsMarkedAndColumnResourceAddsNothing) {
    compose(QStringLiteral("D1;D99;U5;"));
    EXPECT_EQ(text, "Muster [D99???] : Mass");
    EXPECT_EQ(methodId, 5);
    EXPECT_EQ(methodText, "Mass");
    EXPECT_EQ(methodColor, 4);
    EXPECT_EQ(resColor, -1);
    EXPECT_EQ(price, 300000);
}

TEST_F(ResMethodTextTest, OtherResourcesAndAllServicesJoin) {
    compose(QStringLiteral("D2;D3;U6;U5;"));
    // Services are joined with " + " in list order. The id and colour reported come from Massage,
    // the later service in the list, and the price is the sum of both.
    EXPECT_EQ(text, "Muster [Room A] [Cart] : Ba + Mass");
    EXPECT_EQ(resColor, 3);
    EXPECT_EQ(methodId, 5);
    EXPECT_EQ(methodColor, 4);
    EXPECT_EQ(price, 450000);
}

TEST_F(ResMethodTextTest, PersonsAppointmentListShowsLongNamesAndNotes) {
    // In gTableMode 1 the long service name is used, followed by its note after ", ".
    calendar::gTableMode = 1;
    compose(QStringLiteral("U5;U6;"));
    EXPECT_EQ(text, "Muster : Massage, 30 min + Bath");
}

TEST_F(ResMethodTextTest, ShortTextGetsNoSeparatorAndNoServiceResetsTheOutputs) {
    // A text as short as "*" gets no " : " separator. methodColor is -1 because Bath has no
    // colour.
    text = QStringLiteral("*");
    compose(QStringLiteral("U6;"));
    EXPECT_EQ(text, "*Ba");
    EXPECT_EQ(methodColor, -1);

    text = QStringLiteral("Muster");
    // With no service at all, the preset "stale" text and price 99 are reset to empty, -1 and 0.
    compose(QStringLiteral("D1;"));
    EXPECT_EQ(text, "Muster");
    EXPECT_EQ(methodId, -1);
    EXPECT_EQ(methodText, "");
    EXPECT_EQ(price, 0);
}

TEST_F(ResMethodTextTest, ResourceNamesForThePrintLine) {
    // Resources and services are both named in brackets. D99 lies out of range and is skipped.
    EXPECT_EQ(timeslot::GetTerminResNames(refdata::GetResFromString(QStringLiteral("D3;U5;D99;"))),
              " [Cart] [Massage]");
    refdata::gResources[2].Defined = refdata::kFalse;  // in range, named anyway
    EXPECT_EQ(timeslot::GetTerminResNames(refdata::GetResFromString(QStringLiteral("D2;"))),
              " [Room A]");
    // An index of -1 means an empty list and yields an empty text.
    EXPECT_EQ(timeslot::GetTerminResNames(-1), "");
}

// --- Joining, the resource filter, the week number -------------------------------------------

struct JoinCase {
    bool autosize;
    bool merge;
    const char* text;
    const char* addition;
    const char* joined;
};

class JoinCellTextTable : public ::testing::TestWithParam<JoinCase> {
  protected:
    void TearDown() override { core::resetStationOptions(); }
};

TEST_P(JoinCellTextTable, SeparatorFollowsTheGridOptions) {
    core::gTableAutosizeRows = GetParam().autosize;
    core::gTableMergeRows = GetParam().merge;
    EXPECT_EQ(timeslot::JoinCellText(QString::fromUtf8(GetParam().text),
                                     QString::fromUtf8(GetParam().addition)),
              QString::fromUtf8(GetParam().joined));
}

// Autosize joins with CRLF even when merge is on. Merge alone joins with a no-break space, and
// neither gives "; ". An empty side returns the other side unchanged.
INSTANTIATE_TEST_SUITE_P(Cases, JoinCellTextTable,
                         ::testing::Values(JoinCase{false, false, "A", "B", "A; B"},
                                           JoinCase{true, false, "A", "B", "A\r\nB"},
                                           JoinCase{true, true, "A", "B", "A\r\nB"},
                                           JoinCase{false, true, "A", "B", "A\u00A0B"},
                                           JoinCase{false, false, "", "B", "B"},
                                           JoinCase{true, true, "A", "", "A"}));

TEST(PageResourcesFilter, TenColumnsGiveTheConditionElevenNone) {
    resetAll();
    ReferenceModelBuilder builder;
    // Twelve resources with ids 0 to 11 are built; none has a grid column yet, so the first filter
    // is empty.
    for (int id = 0; id <= 11; ++id)
        builder.resource(id, QStringLiteral("R%1").arg(id));
    builder.install();
    EXPECT_EQ(timeslot::GetPageResourcesFilter(), "");
    for (int id = 1; id <= 10; ++id)
        refdata::gResources[id].GridCol = static_cast<qint16>(id);
    // Each column resource becomes a LIKE condition using '*' wildcards around "D<id>;".
    EXPECT_EQ(timeslot::GetPageResourcesFilter(),
              " AND (Resources LIKE '*D1;*' OR Resources LIKE '*D2;*' OR Resources LIKE '*D3;*' "
              "OR Resources LIKE '*D4;*' OR Resources LIKE '*D5;*' OR Resources LIKE '*D6;*' OR "
              "Resources LIKE '*D7;*' OR Resources LIKE '*D8;*' OR Resources LIKE '*D9;*' OR "
              "Resources LIKE '*D10;*')");
    // An eleventh column resource makes the filter empty again, so the page is not filtered at
    // all.
    refdata::gResources[0].GridCol = 11;
    EXPECT_EQ(timeslot::GetPageResourcesFilter(), "");
    // Reference data is global, so this plain TEST clears it itself.
    resetAll();
}

TEST(Kalenderwoche, IsoWeekNumbers) {
    const struct {
        QDate date;
        qint16 week;
    } cases[] = {{QDate(2027, 6, 2), 22},  {QDate(2026, 12, 31), 53}, {QDate(2027, 1, 1), 53},
                 {QDate(2027, 1, 4), 1},   {QDate(2024, 12, 30), 1},  {QDate(2021, 1, 3), 53},
                 {QDate(2020, 12, 28), 53}};
    // Adding 0.75 puts the time at 18:00, so the time of day must not change the week. 31 Dec 2026
    // is a Thursday in week 53, and 1 Jan 2027 still belongs to that week. 30 Dec 2024 already
    // falls in week 1 of the next year.
    for (const auto& c : cases)
        EXPECT_EQ(timeslot::GetKalenderwoche(vb::toOleDate(c.date) + 0.75), c.week)
            << c.date.toString(Qt::ISODate).toStdString();
}

}  // namespace
