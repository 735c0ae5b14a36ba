/*
 * Tests saving of resource, service and page definitions, the station page list, the choice of a
 * slot for a new definition and the checks for ids still in use. The fixture fills a reference
 * database and loads it into the refdata globals. current() builds a save request from those
 * globals and the fingerprints taken at load. A save compares those fingerprints with the tables.
 * If another writer changed a table, the save returns Conflict and writes nothing. A row that
 * fails leaves both tables unchanged.
 */
#include "config/definition_save.h"

#include <gtest/gtest.h>

#include "config/definition_ids.h"
#include "platform/db/base/db_error.h"
#include "refdata/definition_stamp.h"
#include "support/prompt_script.h"
#include "support/refdata_fixture.h"

using namespace config;
using refdata::kTrue;

namespace {

class DefinitionSaveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        refdata::resetReferenceData();
        // Seeds two resources, two services, page 0 naming D1 and D2, and station ws1 showing page
        // 0.
        data.row("DocRooms", {{"Kennummer", 1}, {"Name", "Adler"}, {"Type", 0}, {"myOrder", 0}})
            .row("DocRooms", {{"Kennummer", 2}, {"Name", "Room A"}, {"Type", 1}, {"myOrder", 0}})
            .row("Untersuchungen", {{"Kennummer", 1}, {"Name", "Massage"}, {"kurz", "M"}})
            .row("Untersuchungen", {{"Kennummer", 2}, {"Name", "X-ray"}, {"kurz", "X"}})
            .row("Pages",
                 {{"Kennummer", 0}, {"Name", "Day"}, {"Resources", "D1;D2;"}, {"page_order_id", 1}})
            .row("Stations", {{"MachineName", "ws1"}, {"VisiblePages", "P0;"}})
            .row("Bearbeiter", {{"Kennummer", 1}, {"Name", "Anna"}, {"Kurz", "an"}});
        PromptScript quiet;
        data.load();
    }
    // Clears the refdata globals so one test's loaded data does not reach the next.
    void TearDown() override { refdata::resetReferenceData(); }

    // The two stamps are the fingerprints from the load. Saving this value unchanged is only
    // accepted while the tables still match them.
    ResourceDefinitions current() const {
        return {refdata::gResources,
                refdata::gMethods,
                {},
                refdata::gReferenceModel.gResourcesStamp,
                refdata::gReferenceModel.gMethodsStamp};
    }
    // Rows come back as "id:name" in id order, so a whole table can be compared against one list.
    QStringList names(const QString& table) {
        QStringList result;
        db::Recordset rows =
            data.database().openRecordset(QStringLiteral("SELECT Kennummer, Name FROM ") + table +
                                              QStringLiteral(" ORDER BY Kennummer"),
                                          db::RecordsetType::Snapshot);
        for (; !rows.eof(); rows.moveNext())
            result << rows.value("Kennummer").toString() + QLatin1Char(':') +
                          rows.value("Name").toString();
        return result;
    }

    ReferenceDatabase data;
};

TEST_F(DefinitionSaveTest, RewritesResourcesAndServicesWithTheirIdsAndFields) {
    ResourceDefinitions input = current();
    input.resources[2].Name = QStringLiteral("Room B");
    input.resources[1].Name.clear();  // deleted: no row
    // Resizing to 6 makes id 5 usable. Ids 3 and 4 stay unnamed, so they get no rows.
    input.resources.resize(6);
    input.resources[5] = {QStringLiteral("Laser"), 3, 0, 3, 0, kTrue, kTrue, 0};
    input.methods[2].Preis = 123450000;  // 12,345.00
    input.methods[2].Dauer = 0.5 / 24;
    // Swaps the order of the two services, so X-ray is stored with myOrder 0.
    input.methods[2].Position = 0;
    input.methods[1].Position = 1;

    const SaveOutcome outcome = saveResourceDefinitions(data.database(), input);
    ASSERT_TRUE(outcome.saved()) << outcome.error.toStdString();
    EXPECT_EQ(names("DocRooms"), (QStringList{"2:Room B", "5:Laser"}));
    db::Recordset laser = data.database().openRecordset(
        "SELECT Type, myOrder FROM DocRooms WHERE Kennummer = 5", db::RecordsetType::Snapshot);
    EXPECT_EQ(laser.value("Type").toDouble(), 3);
    EXPECT_EQ(laser.value("myOrder").toDouble(), 3);
    db::Recordset xray = data.database().openRecordset(
        "SELECT Preis, Dauer, myOrder, kurz FROM Untersuchungen WHERE Kennummer = 2",
        db::RecordsetType::Snapshot);
    EXPECT_EQ(xray.value("Preis").currencyScaled(), 123450000);
    EXPECT_NEAR(xray.value("Dauer").toDouble(), 0.5 / 24, 1e-9);
    EXPECT_EQ(xray.value("myOrder").toDouble(), 0);
    // The short name is not part of the edit and keeps its stored value.
    EXPECT_EQ(xray.value("kurz").toString(), "X");
    // The new fingerprints are those of the rows as the load reads them.
    EXPECT_EQ(outcome.resourcesStamp,
              refdata::readDefinitionStamp(data.database(), refdata::kResourcesQuery));
}

TEST_F(DefinitionSaveTest, AFailingRowWritesNothingAndNamesTheEntryAndTable) {
    ResourceDefinitions input = current();
    input.resources[2].Name = QString(200, QLatin1Char('r'));  // DocRooms.Name holds 128
    // A valid change in the other table, which must also not be written because the save fails as
    // a whole.
    input.methods[1].Name = QStringLiteral("Changed");

    const SaveOutcome outcome = saveResourceDefinitions(data.database(), input);
    EXPECT_EQ(outcome.kind, SaveOutcome::Kind::Failed);
    EXPECT_EQ(outcome.table, "DocRooms");
    EXPECT_EQ(outcome.entry, QString(200, QLatin1Char('r')));
    EXPECT_FALSE(outcome.error.isEmpty());
    EXPECT_EQ(names("DocRooms"), (QStringList{"1:Adler", "2:Room A"}));
    EXPECT_EQ(names("Untersuchungen"), (QStringList{"1:Massage", "2:X-ray"}));
    // The error text names the kind of item and quotes the entry.
    EXPECT_TRUE(
        saveErrorText("resource", outcome).startsWith("Error while saving the resource \""));
}

TEST_F(DefinitionSaveTest, AChangeByAnotherWorkstationIsNotOverwritten) {
    // Another workstation renamed a service after this model was read.
    data.database().execute("UPDATE Untersuchungen SET Name = 'Lymph' WHERE Kennummer = 1");
    ResourceDefinitions input = current();
    input.resources[1].Name = QStringLiteral("Mine");

    const SaveOutcome outcome = saveResourceDefinitions(data.database(), input);
    // The whole save is refused, and the conflict names the table whose fingerprint changed.
    EXPECT_EQ(outcome.kind, SaveOutcome::Kind::Conflict);
    EXPECT_EQ(outcome.table, "Untersuchungen");
    EXPECT_EQ(names("DocRooms"), (QStringList{"1:Adler", "2:Room A"}));
    EXPECT_EQ(names("Untersuchungen"), (QStringList{"1:Lymph", "2:X-ray"}));
}

TEST_F(DefinitionSaveTest, ADeletedServiceLeavesItsAppointmentsInTheSameSave) {
    // The first appointment names service 1 as "U1;". "U11;" is a different id and must stay.
    data.row("Termine", {{"Resources", "D1;U1;U2;"}, {"Info", "note"}})
        .row("Termine", {{"Resources", "U11;"}, {"Info", ""}});
    ResourceDefinitions input = current();
    input.methods[1].Name.clear();
    // Each deleted service is given with its id and name. The name is appended to the Info of
    // every appointment that loses it.
    input.deletedServices = {{1, QStringLiteral("Massage")}};

    const SaveOutcome outcome = saveResourceDefinitions(data.database(), input);
    ASSERT_TRUE(outcome.saved());
    ASSERT_EQ(outcome.adaptedAppointments.size(), 1);
    // One appointment was changed for "Massage": the first row, whose Info becomes "note Massage".
    EXPECT_EQ(outcome.adaptedAppointments[0], std::make_pair(QStringLiteral("Massage"), 1));
    db::Recordset rows = data.database().openRecordset(
        "SELECT Resources, Info FROM Termine ORDER BY Kennummer", db::RecordsetType::Snapshot);
    EXPECT_EQ(rows.value("Resources").toString(), "D1;U2;");
    EXPECT_EQ(rows.value("Info").toString(), "note Massage");
    rows.moveNext();
    EXPECT_EQ(rows.value("Resources").toString(), "U11;");
}

TEST_F(DefinitionSaveTest, PagesAndThisWorkstationsListAreWrittenTogether) {
    QList<refdata::PageRec> pages = refdata::gPages;
    // Page 1 has no name, so it gets no row. The new page 2 is hidden, so the station list names
    // only page 0: "P0;".
    pages.resize(3);
    pages[2] = dayPlanPage("Week", "D2;");
    pages[2].PageType = 9;
    pages[2].TabPos = 2;
    pages[2].Visible = refdata::kFalse;
    pages[0].Visible = kTrue;

    const SaveOutcome outcome =
        savePageDefinitions(data.database(), {pages, 1, refdata::gReferenceModel.gPagesStamp});
    ASSERT_TRUE(outcome.saved()) << outcome.error.toStdString();
    EXPECT_EQ(names("Pages"), (QStringList{"0:Day", "2:Week"}));
    EXPECT_EQ(data.database()
                  .openRecordset("SELECT VisiblePages FROM Stations", db::RecordsetType::Snapshot)
                  .value("VisiblePages")
                  .toString(),
              "P0;");

    // A second save from the same starting rows is refused: the table changed meanwhile.
    const SaveOutcome second = savePageDefinitions(
        data.database(), {refdata::gPages, 1, refdata::gReferenceModel.gPagesStamp});
    EXPECT_EQ(second.kind, SaveOutcome::Kind::Conflict);
    EXPECT_EQ(names("Pages"), (QStringList{"0:Day", "2:Week"}));
}

TEST(StationPageList, NamesTheShownPagesOrNoneWhenAllAreShown) {
    // Builds a page with only a name and a visibility flag.
    auto page = [](const char* name, bool visible) {
        refdata::PageRec p;
        p.Name = QString::fromUtf8(name);
        p.Visible = refdata::toFlag(visible);
        return p;
    };
    // All named pages are shown, so the list is empty; the unnamed hidden page does not count.
    EXPECT_EQ(stationPageList({page("A", true), page("", false), page("C", true)}), "");
    EXPECT_EQ(stationPageList({page("A", true), page("B", false), page("C", true)}), "P0;P2;");
    // A single hidden page also gives an empty list.
    EXPECT_EQ(stationPageList({page("A", false)}), "");
}

// One case: the test name, item names by id, the lowest id allowed, the ids reported as in use,
// and the expected slot.
struct SlotCase {
    const char* name;
    QStringList names;
    int first;
    QSet<int> taken;
    int expected;
};

class NewDefinitionSlot : public ::testing::TestWithParam<SlotCase> {};

// The slot is the lowest id from first upward whose name is empty or blank and which is not in
// use. Ids past the end of the list are also checked against taken. In "PastTheEnd", ids 2 and 3
// are taken, so the result is 4.
TEST_P(NewDefinitionSlot, TakesTheLowestFreeIdNothingNames) {
    const SlotCase& c = GetParam();
    QList<refdata::ResourceRec> items;
    for (const QString& name : c.names)
        items.append(refdata::ResourceRec{name});
    EXPECT_EQ(newDefinitionSlot(items, c.first, [&c](int id) { return c.taken.contains(id); }),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NewDefinitionSlot,
    ::testing::Values(SlotCase{"FreeSlot", {"", "A", "", "B"}, 1, {}, 2},
                      SlotCase{"SlotZeroNeverForResources", {"", "A"}, 1, {}, 2},
                      SlotCase{"SlotZeroForPages", {"", "A"}, 0, {}, 0},
                      SlotCase{"BlankNameIsFree", {"", "A", "  "}, 1, {}, 2},
                      SlotCase{"ReferencedSlotSkipped", {"", "A", "", ""}, 1, {2}, 3},
                      SlotCase{"PastTheEnd", {"", "A"}, 1, {2, 3}, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DefinitionSaveTest, IdsStillNamedAnywhereAreFound) {
    data.row("Termine", {{"Resources", "D7;U4;"}})
        .row("Termine", {{"Resources", "D17;"}})
        .row("Stations", {{"MachineName", "ws2"}, {"VisiblePages", "P5;"}, {"StartupForm", 9}});
    // Collects the ids that the given check reports as in use, in the order they are given.
    const auto used = [this](auto inUse, std::initializer_list<int> ids) {
        QList<int> found;
        for (int id : ids) {
            if (inUse(data.database(), id))
                found.append(id);
        }
        return found;
    };
    // Whole items only: D7 and D17 are named, D1 by a page; U4 only as a service.
    EXPECT_EQ(used(resourceIdInUse, {1, 3, 4, 7, 17, 71}), (QList<int>{1, 7, 17}));
    EXPECT_EQ(used(methodIdInUse, {1, 4, 7}), (QList<int>{4}));
    // Page 8 is the start view 9 of the second workstation, page 0 the first one's.
    EXPECT_EQ(used(pageIdInUse, {0, 1, 5, 8, 55}), (QList<int>{0, 5, 8}));
}

}  // namespace
