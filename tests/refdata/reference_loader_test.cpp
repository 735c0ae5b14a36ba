/*
 * Checks FillResourceArrays, which reads the reference tables of a database into global arrays and
 * reports inconsistencies through message boxes. The arrays cover resources, methods, operators,
 * pages, statuses, colours, weekdays, terms, stations, document types and the company header.
 * ReferenceDatabase builds the tables row by row and supplies a LoadEnvironment or a load call.
 * PromptScript matches the expected messages and records each box's title, icon and buttons. The
 * fixture clears the reference data and sets English texts, a "please select" label and a fixed
 * clock, undoing them afterwards, so each test sees only what its own loads write.
 */
#include "refdata/reference_loader.h"

#include <gtest/gtest.h>

#include <QDate>

#include "core/texts.h"
#include "platform/db/connection.h"
#include "platform/vb/clock.h"
#include "platform/vb/format.h"
#include "refdata/colors.h"
#include "support/prompt_script.h"
#include "support/refdata_fixture.h"

using namespace refdata;
using Values = ReferenceDatabase::Values;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

class ReferenceLoaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetReferenceData();
        core::setTextLanguage(QStringLiteral("EN"));
        // The trailing spaces matter: the operator list's first entry takes this label unchanged.
        core::gLabelPleaseSelect = QStringLiteral("please select    ");
        // A Wednesday, so that the weekdays are named from a known start.
        vb::setClock([] { return QDateTime(QDate(2024, 3, 6), QTime(9, 0)); });
    }
    void TearDown() override {
        resetReferenceData();
        core::setTextLanguage(QString());
        vb::resetClock();
    }

    // The rows every load below needs so that it asks nothing: one resource, one
    // operator and one page.
    static void addQuietRows(ReferenceDatabase& data) {
        data.row("DocRooms", {{"Kennummer", 1}, {"Name", "Adler"}, {"Type", 0}})
            .row("Bearbeiter", {{"Kennummer", 1}, {"Name", "Anna"}, {"Kurz", "AN"}})
            .row("Pages", {{"Kennummer", 0}, {"Name", "Day"}, {"TableTimeDiff", 20}});
    }
};

TEST_F(ReferenceLoaderTest, ReportsTheInconsistenciesOfEachTableInOrder) {
    ReferenceDatabase data;
    // DocRooms is built without indexes so that it can take the repeated id 4 and the null id
    // below.
    data.withoutIndexes("DocRooms");
    // DocRooms in query order (Type, myOrder, Kennummer): A and B share id 4, a row
    // without id, a row without a name, then one row of each other kind.
    data.row("DocRooms", {{"Kennummer", 4}, {"Name", "A"}, {"Type", 0}, {"myOrder", 0}})
        .row("DocRooms", {{"Kennummer", 4}, {"Name", "B"}, {"Type", 0}, {"myOrder", 1}})
        .row("DocRooms", {{"Kennummer", 9}, {"Name", "  "}, {"Type", 0}, {"myOrder", 2}})
        .row("DocRooms", {{"Kennummer", 7}, {"Name", "C"}, {"Type", 0}, {"myOrder", 3}})
        .row("DocRooms", {{"Kennummer", vb::Variant::null()}, {"Name", "NoId"}, {"Type", 1}})
        .row("DocRooms", {{"Kennummer", 5}, {"Name", "Room"}, {"Type", 1}, {"Farb_id", 2}})
        .row("DocRooms", {{"Kennummer", 6}, {"Name", "Laser"}, {"Type", 3}});
    // Id 0 is reported and not stored; id 7 carries a half-hour duration as a day fraction, a
    // currency price and a null note.
    data.row("Untersuchungen", {{"Kennummer", 0}, {"Name", "Zero"}})
        .row("Untersuchungen", {{"Kennummer", 7},
                                {"Name", "Massage"},
                                {"kurz", "MA"},
                                {"Room_Id", 5},
                                {"Dauer", vb::Variant::fromDate(0.5 / 24)},
                                {"Preis", vb::Variant::fromCurrency(45.5)},
                                {"Notiz", vb::Variant::null()}});
    // The one operator has id 0, so no operator is defined and the operator question appears.
    data.row("Bearbeiter", {{"Kennummer", 0}, {"Name", "Nobody"}, {"Kurz", "NB"}});

    int helpShown = 0;
    QString helpTopic;
    LoadEnvironment environment = data.environment();
    // Counts help calls; answering the operator question with vbOK leads to exactly one, for
    // Bearbeiter.htm.
    environment.showHelpTopic = [&](const QString& topic) {
        ++helpShown;
        helpTopic = topic;
    };

    // The messages follow table order. The duplicate and missing-id boxes appear while DocRooms is
    // read, then a summary for resources and one for methods. Next comes the operator question,
    // answered vbOK, followed by its summary for the row "Nobody", and last the page summary.
    // Listed items end with three CR LF pairs before the closing advice, while the page summary
    // has two.
    PromptScript prompts;
    prompts
        .expectMessage(PromptScript::exactly(
            "ID 4 is already in use by \"A\" in resource table \"DocRooms\"  and will now be "
            "replaced by \"B\". Please care about definite resources."))
        .expectMessage(PromptScript::exactly("Missing ID (Kennummer) for \"NoId\" in resource "
                                             "table \"DocRooms\".\r\nPlease create unique "
                                             "resource IDs."))
        .expectMessage(PromptScript::exactly(
            "The following inconsistencies showed up on reading your resources : \r\n\r\n"
            "Multiple ID assignment at \"B\" (4)\r\n\r\n\r\n"
            "Please correct this in the resource definitions. Read the corresponding help "
            "items."))
        .expectMessage(PromptScript::exactly(
            "The following inconsistencies showed up on reading your methods definition : "
            "\r\n\r\nThe Entry \"Zero\" was created without a valid ID (Kennummer).\r\n\r\n\r\n"
            "Please correct this in the calendar methods definitions. Read the corresponding "
            "help items."))
        .expectMessage(PromptScript::exactly(
                           "You didn't define operators (Sachbearbeiter / operadores).\r\n\r\n"
                           "Please correct this in the referees definition. Do you want to see "
                           "the corresponding online help item?"),
                       ui::vbOK)
        .expectMessage("The Entry \"Nobody\" was created without a valid ID")
        .expectMessage(PromptScript::exactly(
            "The following inconsistencies showed up on reading your calendar pages : "
            "\r\n\r\nYou didn't define calendar pages.\r\n\r\n"
            "Please correct this in the calendar pages definitions. Read the corresponding "
            "help items."));
    // Runs the whole load against this database; pending() of 0 shows every expected message
    // appeared.
    FillResourceArrays(environment);
    ASSERT_EQ(prompts.pending(), 0u);

    struct Box {
        const char* title;
        int icon;
        int buttons;
    };
    // Only the operator question uses vbQuestion with OK and Cancel; every summary box shares the
    // title "Inconsistent resources", whatever its table.
    const std::vector<Box> boxes = {
        {"Indefinite resources", ui::vbExclamation, ui::vbOKOnly},
        {"Indefinite resource IDs", ui::vbExclamation, ui::vbOKOnly},
        {"Inconsistent resources", ui::vbInformation, ui::vbOKOnly},
        {"Inconsistent resources", ui::vbInformation, ui::vbOKOnly},
        {"Wrong operators definition (Sachbearbeiter fehlen)", ui::vbQuestion, ui::vbOKCancel},
        {"Inconsistent resources", ui::vbInformation, ui::vbOKOnly},
        {"Inconsistent resources", ui::vbInformation, ui::vbOKOnly},
    };
    // ASSERT stops before indexing if the number of boxes differs.
    ASSERT_EQ(prompts.shown().size(), boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(prompts.shown()[i].title, QString::fromUtf8(boxes[i].title));
        EXPECT_EQ(prompts.shown()[i].icon, boxes[i].icon);
        EXPECT_EQ(prompts.shown()[i].buttons, boxes[i].buttons);
    }
    EXPECT_EQ(helpShown, 1);
    EXPECT_EQ(helpTopic, QStringLiteral("Bearbeiter.htm"));

    // The later row of a duplicate id wins; positions count within each kind.
    ASSERT_EQ(gResourceMax, 7);
    ASSERT_EQ(gResources.size(), 8);
    EXPECT_EQ(gResources[4].Name, QStringLiteral("B"));
    const std::vector<std::pair<int, int>> typePositions = {{4, 1}, {7, 2}, {5, 0}, {6, 0}};
    for (const auto& [id, position] : typePositions)
        EXPECT_EQ(gResources[id].TypePos, position) << "resource " << id;
    EXPECT_EQ(gResources[5].Type, 1);
    EXPECT_EQ(gResources[5].ColorId, 2);
    // A read row is Defined and Active; ids 0 to 3 had no row and stay undefined.
    EXPECT_EQ(gResources[5].Defined, kTrue);
    EXPECT_EQ(gResources[5].Active, kTrue);
    for (int id : {0, 1, 2, 3})
        EXPECT_EQ(gResources[id].Defined, kFalse) << id;

    // The service with id 0 is not stored; the other takes what its row holds.
    ASSERT_EQ(gMethodMax, 7);
    const MethodRec& massage = gMethods[7];
    EXPECT_EQ(massage.Name, QStringLiteral("Massage"));
    EXPECT_EQ(massage.kurz, QStringLiteral("MA"));
    EXPECT_EQ(massage.Room_Id, 5);
    // Dauer stays a fraction of a day, 0.5 / 24 for half an hour.
    EXPECT_DOUBLE_EQ(massage.Dauer, 0.5 / 24);
    // The price is held as an integer scaled by 10000: 45.5 becomes 455000.
    EXPECT_EQ(massage.Preis, 455000);
    EXPECT_EQ(massage.Position, 0);
    EXPECT_EQ(massage.Defined, kTrue);
    EXPECT_EQ(gMethods[0].Defined, kFalse);

    // Without operators the list offers the "please select" entry alone.
    ASSERT_EQ(gOperators.size(), 1);
    EXPECT_EQ(gOperators[0].Name, QStringLiteral("please select    "));

    // Without pages, one empty page and the default day grid.
    ASSERT_EQ(gPages.size(), 1);
    // The default grid is 96 slots of 15 minutes, 96 × 15 = 1440 minutes, with start and end left
    // at 0.
    EXPECT_EQ(gSlotMinutes, 15);
    EXPECT_FLOAT_EQ(gSlotsPerDay, 96.0f);
    EXPECT_DOUBLE_EQ(gDayStart, 0.0);
    EXPECT_DOUBLE_EQ(gDayEnd, 0.0);
}

// The list "P2;P11;" passed to load names the pages this workstation shows; pages it leaves out
// are hidden.
TEST_F(ReferenceLoaderTest, ReadsPagesWithTheirDefaultsAndThisWorkstationsVisibility) {
    ReferenceDatabase data;
    // Pages is built without indexes so that id 2 can appear twice.
    data.withoutIndexes("Pages");
    data.row("DocRooms", {{"Kennummer", 1}, {"Name", "Adler"}, {"Type", 0}})
        .row("Bearbeiter", {{"Kennummer", 3}, {"Name", "Anna"}, {"Kurz", "AN"}})
        .row("Pages", {{"Kennummer", 1},
                       {"Name", "First"},
                       {"Resources", "D1;"},
                       {"page_order_id", 1},
                       {"TableTimeDiff", 1},
                       {"ZeitBeginn", vb::Variant::null()}})
        .row("Pages", {{"Kennummer", 11},
                       {"Name", "Eleventh"},
                       {"page_order_id", 2},
                       {"PageType", 9},
                       {"TableTimeDiff", 0},
                       {"ZeitBeginn", vb::Variant::fromDate(8.0 / 24)},
                       {"ZeitEnde", vb::Variant::fromDate(45000.75)},  // a date with a time
                       {"DisplayDays", 14},
                       {"pg_min_duration_filter", 2},
                       {"pg_apptype_filter", "3,5"}})
        .row("Pages", {{"Kennummer", 2}, {"Name", ""}, {"page_order_id", 0}})
        .row("Pages",
             {{"Kennummer", 2}, {"Name", "Second"}, {"page_order_id", 3}, {"TableTimeDiff", 30}})
        .row("Pages", {{"Kennummer", 0},
                       {"Name", "Zero"},
                       {"page_order_id", 4},
                       {"TableTimeDiff", 20},
                       {"ZeitBeginn", vb::Variant::fromDate(0.25)},
                       {"ZeitEnde", vb::Variant::fromDate(0.75)}});
    // A text where a date belongs, as an older program or the sqlite3 shell could leave it
    // (the program's own writes refuse it).
    db::connectionOf(data.database())
        .exec(QStringLiteral("UPDATE Pages SET ZeitEnde = 'abc' WHERE Kennummer = 1"));
    PromptScript prompts;
    data.load(QStringLiteral("P2;P11;"));
    // None of the odd values above raises a message.
    EXPECT_TRUE(prompts.shown().empty());

    // The highest id is 11, so there are 12 elements; ids without a row, such as 5, stay empty.
    ASSERT_EQ(gPages.size(), 12);
    const PageRec& first = gPages[1];
    EXPECT_EQ(first.Resources, QStringLiteral("D1;"));
    EXPECT_EQ(first.TableTimeDiff, 15);  // 1 reads as 15
    // A null start reads as 07:30, and the text 'abc' written into ZeitEnde reads as an end of
    // 18:00.
    EXPECT_DOUBLE_EQ(first.ZeitBeginn, 7.5 / 24);
    EXPECT_DOUBLE_EQ(first.ZeitEnde, 18.0 / 24);
    EXPECT_EQ(first.Visible, kFalse);  // "P11;" does not name page 1
    // Tab positions count from 1 over named rows in page_order_id order. The unnamed row with
    // order 0 is skipped, so First is 1, Eleventh 2, Second 3 and Zero 4.
    EXPECT_EQ(first.TabPos, 1);

    const PageRec& eleventh = gPages[11];
    EXPECT_EQ(eleventh.Visible, kTrue);
    EXPECT_EQ(eleventh.PageType, 9);
    EXPECT_EQ(eleventh.TableTimeDiff, 15);  // 0 reads as 15
    EXPECT_DOUBLE_EQ(eleventh.ZeitBeginn, 8.0 / 24);
    // 45000.75 keeps only its .75, the 18:00 of that date.
    EXPECT_NEAR(eleventh.ZeitEnde, 0.75, 1e-9);  // the time of day alone
    EXPECT_EQ(eleventh.DisplayDays, 14);
    EXPECT_EQ(eleventh.pg_min_duration_filter, 2);
    EXPECT_EQ(eleventh.pg_apptype_filter, QStringLiteral("3,5"));
    EXPECT_EQ(eleventh.TabPos, 2);

    // Element 2 holds the row named Second, not the unnamed row with the same id.
    EXPECT_EQ(gPages[2].Name, QStringLiteral("Second"));
    EXPECT_EQ(gPages[2].Visible, kTrue);
    EXPECT_EQ(gPages[2].TabPos, 3);  // the unnamed row does not count
    EXPECT_EQ(gPages[0].TabPos, 4);
    EXPECT_EQ(gPages[0].Visible, kFalse);
    EXPECT_TRUE(gPages[5].Name.isEmpty());

    // The day grid comes from page 0.
    EXPECT_EQ(gSlotMinutes, 20);
    // 20-minute slots give 1440 / 20 = 72 per day.
    EXPECT_FLOAT_EQ(gSlotsPerDay, 72.0f);
    EXPECT_DOUBLE_EQ(gDayStart, 0.25);
    EXPECT_DOUBLE_EQ(gDayEnd, 0.75);

    // Without a list of visible pages every page is shown.
    data.load();
    EXPECT_EQ(gPages[1].Visible, kTrue);
    // The highest operator id is 3, giving 4 elements, and the short name "AN" is stored as "an".
    EXPECT_EQ(gOperators.size(), 4);
    EXPECT_EQ(gOperators[3].Kurz, QStringLiteral("an"));
}

TEST_F(ReferenceLoaderTest, DerivesAbsenceStatusesAndTheDayNoteStatus) {
    ReferenceDatabase data;
    // addQuietRows already holds page 0, so the three pages here take ids 1 to 3.
    addQuietRows(data);
    data.row("Pages", {{"Kennummer", 1}, {"Name", "Holiday plan"}})
        .row("Pages", {{"Kennummer", 2}, {"Name", "Ferienplan"}, {"pg_apptype_filter", "9"}})
        .row("Pages", {{"Kennummer", 3}, {"Name", "Day plan"}});
    data.row("Status_Termin", {{"Kennummer", 0}, {"Bezeichnung", "Normal"}, {"Color", 4}})
        .row("Status_Termin", {{"Kennummer", 3}, {"Bezeichnung", "Urlaub"}})
        .row("Status_Termin", {{"Kennummer", 5}, {"Bezeichnung", "Ferien"}})
        .row("Status_Termin", {{"Kennummer", 4},
                               {"Bezeichnung", "Pause"},
                               {"CollisionAllowed", true},
                               {"customer_required", false}})
        .row("Status_Termin", {{"Kennummer", 6}, {"Bezeichnung", "Feiertag"}})
        .row("Status_Termin", {{"Kennummer", 7}, {"Bezeichnung", "xxx blocked"}})
        .row("Status_Termin", {{"Kennummer", 8}, {"Bezeichnung", "Überstunden"}})
        .row("Status_Termin", {{"Kennummer", 9}, {"Bezeichnung", "   "}})
        .row("Status_Termin", {{"Kennummer", 25}, {"Bezeichnung", "Beyond"}});
    PromptScript prompts;
    data.load();

    // Vacation id 3 and the "xxx" id 7 come from the status names. The absence filter lists 3, 5,
    // 6, 7 and 8, but not 0, 4 or 9. Status 25 lies past element 20 and is dropped without a
    // message.
    EXPECT_EQ(gVacationStatusId, 3);
    EXPECT_EQ(gXXXStatusId, 7);
    EXPECT_EQ(gAbsenceStatusFilter, QStringLiteral("Status_Id IN (3,5,6,7,8)"));
    ASSERT_EQ(gStatuses.size(), 21);
    EXPECT_EQ(gStatusMax, 20);
    // Status 0 keeps its Color column, 4.
    EXPECT_EQ(gStatuses[0].Color, 4);
    // Breaks, vacations and "xxx" take no person; "Ferien" and holidays do.
    const std::vector<std::pair<int, Flag>> noPersons = {
        {0, kFalse}, {3, kTrue}, {4, kTrue}, {5, kFalse}, {6, kFalse}, {7, kTrue}, {8, kFalse}};
    for (const auto& [id, flag] : noPersons)
        EXPECT_EQ(gStatuses[id].No_Pats, flag) << "status " << id;
    EXPECT_EQ(gStatuses[4].CollisionAllowed, kTrue);
    EXPECT_EQ(gStatuses[4].customer_required, kFalse);
    EXPECT_TRUE(gStatuses[9].Bezeichnung.isEmpty());

    // The day-note status takes the last element, 20, and is hidden and takes no person.
    EXPECT_EQ(gDayNoteStatusId, 20);
    EXPECT_EQ(gStatuses[20].Bezeichnung, QStringLiteral("notes of the day"));
    EXPECT_EQ(gStatuses[20].Hidden, kTrue);
    EXPECT_EQ(gStatuses[20].No_Pats, kTrue);

    // A vacation page without a filter of its own shows the vacation status.
    EXPECT_EQ(gPages[1].pg_apptype_filter, QStringLiteral("3"));
    // A page with a filter of its own keeps it, and the plain day plan gets none.
    EXPECT_EQ(gPages[2].pg_apptype_filter, QStringLiteral("9"));
    EXPECT_TRUE(gPages[3].pg_apptype_filter.isEmpty());

    // Once no status marks a vacation any more, the next load has none, and a vacation
    // page gets no filter rather than one for status 0.
    data.database().execute(QStringLiteral("DELETE FROM Status_Termin WHERE Kennummer IN (3,5)"));
    // The reload reads the table afresh, so the deleted ids leave the filter.
    data.load();
    EXPECT_EQ(gVacationStatusId, 0);
    EXPECT_EQ(gAbsenceStatusFilter, QStringLiteral("Status_Id IN (6,7,8)"));
    EXPECT_TRUE(gPages[1].pg_apptype_filter.isEmpty());
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(ReferenceLoaderTest, ReadsColoursWeekdaysWordsAndTheSmallTables) {
    ReferenceDatabase data;
    addQuietRows(data);
    data.row("Farben", {{"Kennummer", 1}, {"Name", "FF0000"}})
        .row("Farben", {{"Kennummer", 2}, {"Name", "0"}})
        .row("Farben", {{"Kennummer", 4}, {"Name", "zz"}})
        .row("Farben", {{"Kennummer", 6}, {"Name", ""}});
    for (int day = 1; day <= 7; ++day)
        data.row("Wochentage",
                 {{"Kennummer", day},
                  {"Tag", "x"},
                  {"enabled", day == 1 || day == 7 ? vb::Variant(false) : vb::Variant(true)}});
    // A null enabled value reads as not worked, as element 4 of the list below shows.
    data.database().execute(
        QStringLiteral("UPDATE Wochentage SET enabled = Null WHERE Kennummer = 4"));
    data.row(
            "GUI_Terms",
            {{"gui_term_id", 1}, {"gui_term_name", "r"}, {"Singular", "Room"}, {"Plural", "Rooms"}})
        .row("GUI_Terms", {{"gui_term_id", 5},
                           {"gui_term_name", "p"},
                           {"Singular", "Client"},
                           {"Plural", "Clients"},
                           {"GenitivSingular", "Client's"}})
        .row("GUI_Terms", {{"gui_term_id", 3},
                           {"gui_term_name", "d"},
                           {"Singular", "Device"},
                           {"Plural", vb::Variant::null()}})
        .row("GUI_Terms", {{"gui_term_id", 9}, {"gui_term_name", "?"}, {"Singular", "Other"}});
    data.row("Stations", {{"Name", "Front desk"}, {"MachineName", "PC1"}})
        .row("Stations", {{"Name", "Lab"}, {"MachineName", "PC2"}});
    data.row("tbl_treatment_documentation_type", {{"tdt_id", 0}, {"tdt_name", "Diagnosis"}})
        .row("tbl_treatment_documentation_type", {{"tdt_id", 3}, {"tdt_name", vb::Variant::null()}})
        .row("tbl_treatment_documentation_type", {{"tdt_id", 5}, {"tdt_name", "E"}});
    data.row("Memos", {{"Kennummer", 3}, {"Notizen", "  Praxis Adler\r\nHauptstr. 1  "}});
    gTermAssistant = QStringLiteral("kept");  // no row for term 2: the word stays

    PromptScript prompts;
    data.load();

    EXPECT_EQ(gColorMax, 4);  // the row without a colour text is not read
    // Index 0 holds "0". Black "0" and the unreadable "zz" are both stored as "010101", and id 3,
    // which has no row, stays empty.
    EXPECT_EQ(gColors, (QStringList{"0", "FF0000", "010101", "", "010101"}));
    EXPECT_TRUE(IsValidColorID(1));
    EXPECT_TRUE(IsValidColorID(2));  // black is kept as 010101

    // Element 1 is Sunday, whatever the day of the load.
    ASSERT_EQ(gWeekdays.size(), 8);
    const vb::Variant sunday = vb::Variant::fromDate(vb::toOleDate(QDate(2024, 3, 10)));
    // The names come from the region's date format, not from the Tag column, whose rows all hold
    // "x".
    EXPECT_EQ(gWeekdays[1].LongName, vb::Format(sunday, QStringLiteral("dddd")));
    EXPECT_EQ(gWeekdays[1].ShortName, vb::Format(sunday, QStringLiteral("ddd")));
    EXPECT_TRUE(gWeekdays[0].LongName.isEmpty());
    // Element 0 is unused, days 1 and 7 were disabled, and day 4 is null.
    const std::vector<Flag> worked = {kFalse, kFalse, kTrue, kTrue, kFalse, kTrue, kTrue, kFalse};
    for (int day = 0; day <= 7; ++day)
        EXPECT_EQ(gWeekdays[day].Enabled, worked[day]) << "weekday " << day;

    EXPECT_EQ(gTermRoom, QStringLiteral("Room"));
    EXPECT_EQ(gTermRooms, QStringLiteral("Rooms"));
    EXPECT_EQ(gTermDevice, QStringLiteral("Device"));
    // A null plural gives empty text.
    EXPECT_EQ(gTermDevices, QString());
    EXPECT_EQ(gTermPerson, QStringLiteral("Client"));
    EXPECT_EQ(gTermPersons, QStringLiteral("Clients"));
    EXPECT_EQ(gTermPersonGenitive, QStringLiteral("Client's"));
    EXPECT_EQ(gTermAssistant, QStringLiteral("kept"));
    EXPECT_EQ(termSingular(1), QStringLiteral("Room"));
    EXPECT_EQ(termPlural(1), QStringLiteral("Rooms"));
    EXPECT_EQ(termSingular(5), QString());

    // Stations get an empty element 0 and then the rows' names in order. Document types are
    // indexed by tdt_id, with gaps and null names left empty.
    EXPECT_EQ(gStationNames, (QStringList{"", "Front desk", "Lab"}));
    EXPECT_EQ(gDocTypeNames, (QStringList{"Diagnosis", "", "", "", "", "E"}));
    // The header is memo 3 with leading and trailing spaces trimmed.
    EXPECT_EQ(gCompanyHeader, QStringLiteral("Praxis Adler\r\nHauptstr. 1"));
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(ReferenceLoaderTest, EmptyTablesGiveSingleEmptyElements) {
    ReferenceDatabase data;
    // The operator row and page 0 keep the operator and page messages away.
    data.row("Bearbeiter", {{"Kennummer", 1}, {"Name", "Anna"}})
        .row("Pages", {{"Kennummer", 0}, {"Name", "Day"}});
    PromptScript prompts;
    prompts.expectMessage("No resources defined\r\n");
    data.load();
    // With no DocRooms rows only "No resources defined" is shown. The arrays checked here keep one
    // element, gColorMax is -1, and gColors holds "0" alone.
    EXPECT_EQ(gResourceMax, 0);
    ASSERT_EQ(gResources.size(), 1);
    EXPECT_EQ(gResources[0].Defined, kFalse);
    EXPECT_EQ(gMethodMax, 0);
    EXPECT_EQ(gMethods.size(), 1);
    EXPECT_EQ(gColorMax, -1);
    EXPECT_EQ(gColors, QStringList{"0"});
    EXPECT_EQ(gStationNames, QStringList{""});
    EXPECT_EQ(gDocTypeNames, QStringList{""});
    EXPECT_EQ(gCompanyHeader, QString());
}

TEST_F(ReferenceLoaderTest, ReportsIdsThatCannotIndexAndGoesOn) {
    ReferenceDatabase data;
    addQuietRows(data);
    data.row("DocRooms", {{"Kennummer", 40000}, {"Name", "Too big"}})
        .row("DocRooms", {{"Kennummer", -2}, {"Name", "Negative"}})
        .row("DocRooms", {{"Kennummer", -3}, {"Name", "Negative too"}})
        .row("Wochentage", {{"Kennummer", 8}, {"Tag", "x"}, {"enabled", true}});
    PromptScript prompts;
    // Each message names the routine and the table!field, then the error text. The weekday row
    // with id 8 gives no field after the "!".
    const QString prefix =
        QStringLiteral("Error in {FillResourceArrays} while reading the resource table/field ");
    // Each failure once, though two rows repeat the negative id.
    prompts
        .expectMessage(
            PromptScript::exactly(prefix + "DocRooms!Kennummer\r\n\r\nSubscript out of range"))
        .expectMessage(PromptScript::exactly(prefix + "DocRooms!Kennummer\r\n\r\nOverflow"))
        .expectMessage(PromptScript::exactly(prefix + "Wochentage!\r\n\r\nSubscript out of range"));
    data.load();
    ASSERT_EQ(prompts.pending(), 0u);
    // Error messages show no icon and offer OK only.
    EXPECT_EQ(prompts.shown()[0].icon, 0);
    EXPECT_EQ(prompts.shown()[0].buttons, ui::vbOKOnly);
    // The load goes on past the bad rows: Adler is still read and gResourceMax stays 1.
    EXPECT_EQ(gResourceMax, 1);
    EXPECT_EQ(gResources[1].Name, QStringLiteral("Adler"));
}

TEST_F(ReferenceLoaderTest, ATableThatCannotBeReadKeepsWhatTheLastLoadGaveIt) {
    ReferenceDatabase data;
    addQuietRows(data);
    data.row("Farben", {{"Kennummer", 1}, {"Name", "FF"}})
        .row("Status_Termin", {{"Kennummer", 3}, {"Bezeichnung", "Urlaub"}})
        .row("Pages", {{"Kennummer", 1}, {"Name", "Urlaub"}});
    data.load();
    ASSERT_EQ(gAbsenceStatusFilter, QStringLiteral("Status_Id IN (3)"));

    // The first load filled colours, statuses and pages; now two of those tables are gone and a
    // resource is added.
    data.dropTable("Farben").dropTable("Status_Termin");
    data.row("DocRooms", {{"Kennummer", 2}, {"Name", "New"}});
    PromptScript prompts;
    const QString prefix =
        QStringLiteral("Error in {FillResourceArrays} while reading the resource table/field ");
    // Each unreadable table is reported with its name and an empty field.
    prompts.expectMessage(prefix + "Farben!\r\n\r\n")
        .expectMessage(prefix + "Status_Termin!\r\n\r\n");
    data.load();
    ASSERT_EQ(prompts.pending(), 0u);
    EXPECT_EQ(gResources[2].Name, QStringLiteral("New"));  // read tables are new
    // The dropped tables keep what the first load gave them. Page 1 still gets the filter "3" from
    // the kept vacation id.
    EXPECT_EQ(gColors, (QStringList{"0", "FF"}));
    EXPECT_EQ(gColorMax, 1);
    EXPECT_EQ(gVacationStatusId, 3);
    EXPECT_EQ(gAbsenceStatusFilter, QStringLiteral("Status_Id IN (3)"));
    EXPECT_EQ(gStatuses[3].Bezeichnung, QStringLiteral("Urlaub"));
    EXPECT_EQ(gPages[1].pg_apptype_filter, QStringLiteral("3"));

    // On the very first load a missing status table still gives the day-note status.
    resetReferenceData();
    PromptScript again;
    again.expectMessage(prefix + "Farben!").expectMessage(prefix + "Status_Termin!");
    data.load();
    // With no earlier statuses, the array still has 21 elements and the hidden day note at 20.
    ASSERT_EQ(gStatuses.size(), 21);
    EXPECT_EQ(gStatuses[20].Hidden, kTrue);
    EXPECT_EQ(gWeekdays.size(), 8);
}

TEST_F(ReferenceLoaderTest, NothingChangesWhenTheDatabaseCannotBeUsed) {
    // The installed resource 3 must survive every call below.
    ReferenceModelBuilder().resource(3, "Adler").install();
    LoadEnvironment environment;
    // Without a database the load returns before changing any array.
    environment.openDatabase = [] { return nullptr; };
    PromptScript prompts;
    FillResourceArrays(environment);
    setLoadEnvironment(environment);
    // With no argument, FillResourceArrays uses the environment set by setLoadEnvironment.
    FillResourceArrays();
    EXPECT_EQ(gResources[3].Name, QStringLiteral("Adler"));
    // An empty environment also leaves the arrays as they are.
    setLoadEnvironment({});
    FillResourceArrays();
    EXPECT_EQ(gResources[3].Name, QStringLiteral("Adler"));
}

TEST_F(ReferenceLoaderTest, TheInstalledEnvironmentIsUsedWithoutArguments) {
    ReferenceDatabase data;
    addQuietRows(data);
    setLoadEnvironment(data.environment());
    FillResourceArrays();
    // The environment is cleared after the load so that later tests do not read this database.
    setLoadEnvironment({});
    EXPECT_EQ(gResources[1].Name, QStringLiteral("Adler"));
}

// GetMemoText trims the memo text; a null note, an absent row and a missing table all give empty
// text.
TEST_F(ReferenceLoaderTest, MemoTextIsTrimmedAndEmptyWhenMissing) {
    ReferenceDatabase data;
    data.row("Memos", {{"Kennummer", 3}, {"Notizen", "  Header  "}})
        .row("Memos", {{"Kennummer", 4}, {"Notizen", vb::Variant::null()}});
    // Memo rows are looked up by Kennummer.
    EXPECT_EQ(GetMemoText(data.database(), 3), QStringLiteral("Header"));
    EXPECT_EQ(GetMemoText(data.database(), 4), QString());
    EXPECT_EQ(GetMemoText(data.database(), 5), QString());
    data.dropTable("Memos");
    EXPECT_EQ(GetMemoText(data.database(), 3), QString());
}

}  // namespace
