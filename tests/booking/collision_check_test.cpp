/*
 * Tests booking::CheckCollisions, ReadCollidingRows, FindPatCollision and CollisionQuery against a
 * small reference model and a test database of appointments in the Termine table. CollisionFixture
 * installs resources, a service, two appointment types and one person. Each test then stores rows
 * through add() and asks about one fixed request: 11 March 2026, 10:00 to 11:00. The parameterised
 * cases compare the result's state, text, class and occupied resources in one pass. The remaining
 * tests cover a row excluding itself, a failing query, how resource lists are parsed, person
 * double bookings and whether the query plan uses an index.
 */
#include "booking/collision_check.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>
#include <QTime>
#include <vector>

#include "core/query_plan.h"
#include "core/texts.h"
#include "platform/vb/ole_date.h"
#include "refdata/reference_model.h"
#include "support/prompt_script.h"
#include "support/refdata_fixture.h"

namespace {

// Returns the OLE date of that day in March 2026 plus the day fraction that timeOfDay gives for
// "hh:mm".
vb::OleDate at(int day, const QString& hhmm) {
    return vb::toOleDate(QDate(2026, 3, day)) + timeOfDay(hhmm);
}

// One stored appointment of a case.
struct Stored {
    vb::OleDate begin;
    vb::OleDate end;
    // A resource list in the stored form, such as "D1;" or "D1;U2;".
    const char* resources;
    // The appointment type id; 0 means no type and shows no type name in the collision text.
    int status = 0;
    int person = 0;
    // Only FreedPatternSlot sets this, to -1 together with person -1.
    int basic = 0;
};

// Inputs and expected outputs of one parameterised case. With the defaults, only resource 1 is
// ticked, there is no person and the request is expected to be free with an empty text and class
// 0.
struct CollisionCase {
    const char* name = "";
    std::vector<Stored> stored{};
    QSet<int> ticked{1};
    bool anyFree = false;
    qint32 patId = -1;
    bool prohibitDoubleBooking = false;
    bool collides = false;
    const char* text = "";
    int collisionClass = 0;
    QSet<int> occupied{};
};

// Lets gtest print a case by its name instead of dumping every field.
void PrintTo(const CollisionCase& c, std::ostream* os) {
    *os << c.name;
}

// Resources 1 and 2 practitioners, 3 a room, 4 a practitioner not active here; service 2
// "Massage" (MA); type 4 "Reserve" may be overbooked, 5 "Surgery" may not; person 7 Meier.
class CollisionFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        // The locale and text language are fixed so that the expected English texts hold; TearDown
        // restores both.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        core::setTextLanguage(QStringLiteral("EN"));
        ReferenceModelBuilder builder;
        builder.resource(1, QStringLiteral("Dr. Adler"), 0)
            .resource(2, QStringLiteral("Dr. Berg"), 0)
            .resource(3, QStringLiteral("Room A"), 1)
            .resource(4, QStringLiteral("Dr. Gone"), 0)
            .method(2, QStringLiteral("Massage"));
        refdata::ReferenceModel& model = builder.model();
        // An inactive resource is never reported as occupied, as OtherResourceOnlyColoursIt shows
        // for D4.
        model.gResources[4].Active = refdata::kFalse;
        model.gMethods[2].kurz = QStringLiteral("MA");
        model.gStatuses[4].Bezeichnung = QStringLiteral("Reserve");
        // Rows of type 4 still collide, but they leave the collision class at 0.
        model.gStatuses[4].CollisionAllowed = refdata::kTrue;
        model.gStatuses[5].Bezeichnung = QStringLiteral("Surgery");
        // Makes the model visible to the booking code; TearDown's resetReferenceData undoes this
        // so that no test sees another's model.
        builder.install();
        // Person 7 is the only person stored; its surname is the "Meier" that appears in the
        // collision texts.
        data.row(QStringLiteral("Patienten"), {{QStringLiteral("Kennummer"), 7},
                                               {QStringLiteral("Nachname"), "Meier"},
                                               {QStringLiteral("Vorname"), "Anna"}});
    }
    void TearDown() override {
        refdata::resetReferenceData();
        core::setTextLanguage(QString());
        QLocale::setDefault(QLocale::c());
    }

    int add(const Stored& row) {
        // Ids count up from 1 in each test, because gtest builds a new fixture for every test, so
        // the returned id can be compared with CollisionTerminId.
        data.row(QStringLiteral("Termine"),
                 {{QStringLiteral("Kennummer"), ++lastId},
                  {QStringLiteral("Datum_Beginn"), vb::Variant::fromDate(row.begin)},
                  {QStringLiteral("Datum_Ende"), vb::Variant::fromDate(row.end)},
                  {QStringLiteral("Resources"), row.resources},
                  {QStringLiteral("Status_Id"), row.status},
                  {QStringLiteral("Patient_Id"), row.person},
                  {QStringLiteral("Basic"), row.basic}});
        return lastId;
    }

    // The appointment being edited: 11 March 2026, 10:00 to 11:00.
    booking::CollisionRequest request(const CollisionCase& c) const {
        booking::CollisionRequest r;
        r.begin = at(11, QStringLiteral("10:00"));
        r.end = at(11, QStringLiteral("11:00"));
        r.ticked = c.ticked;
        r.anyFree = c.anyFree;
        r.patId = c.patId;
        r.patText = QStringLiteral("Meier, Anna");
        // The "prohibit double booking" case flag becomes the request's ban on the person holding
        // two appointments at once.
        r.patSimultaneousProhibit = c.prohibitDoubleBooking;
        return r;
    }

    ReferenceDatabase data;
    int lastId = 0;
};

class CollisionCheck : public CollisionFixture,
                       public ::testing::WithParamInterface<CollisionCase> {};

TEST_P(CollisionCheck, GivesTheCollisionTextAndClass) {
    const CollisionCase& c = GetParam();
    for (const Stored& row : c.stored) {
        add(row);
    }
    // Every stored row is in place before the single check runs, so each case tests the check's
    // combined result.
    const booking::CollisionResult result = booking::CheckCollisions(data.database(), request(c));
    EXPECT_EQ(result.state,
              c.collides ? booking::CollisionState::Collides : booking::CollisionState::Free);
    // HasCollisions must agree with state. In AnyFreeLetsOneFreeResourceClearIt it is false even
    // though text and class are filled in.
    EXPECT_EQ(result.HasCollisions, c.collides);
    EXPECT_EQ(result.CollisionText, QString::fromUtf8(c.text));
    EXPECT_EQ(result.CollisionClass, c.collisionClass);
    EXPECT_EQ(result.occupied, c.occupied);
}

// In the expected texts, each colliding row adds the type name, then the person's surname or
// "-placeholder" when there is none, then the service's short name if one is booked, then "; ".
// The class is 1 for a type that forbids collisions, 0 for type 4, and 2 when the row has a
// person, and 2 wins in either row order. Appointments that only touch at 10:00 or 11:00 do not
// collide. The occupied set lists ticked and unticked active resources alike.
INSTANTIATE_TEST_SUITE_P(
    Cases, CollisionCheck,
    ::testing::Values(
        // clang-format off
        CollisionCase{.name = "SameResourceOverlapping",
                      .stored = {{at(11, "10:30"), at(11, "11:30"), "D1;"}},
                      .collides = true, .text = "-placeholder; ", .collisionClass = 1,
                      .occupied = {1}},
        CollisionCase{.name = "TouchingEndsDoNotCollide",
                      .stored = {{at(11, "11:00"), at(11, "12:00"), "D1;"},
                                 {at(11, "09:00"), at(11, "10:00"), "D1;"}}},
        CollisionCase{.name = "OneMinuteOverlapCollides",
                      .stored = {{at(11, "10:59"), at(11, "12:00"), "D1;", 5}},
                      .collides = true, .text = "Surgery-placeholder; ", .collisionClass = 1,
                      .occupied = {1}},
        CollisionCase{.name = "WholeDayAppointment",
                      .stored = {{at(11, "07:30"), at(11, "18:15"), "D1;", 4}},
                      .collides = true, .text = "Reserve-placeholder; ", .occupied = {1}},
        CollisionCase{.name = "AbsenceOverSeveralDays",
                      .stored = {{at(2, "00:00"), at(20, "00:00"), "D1;", 4}},
                      .collides = true, .text = "Reserve-placeholder; ", .occupied = {1}},
        CollisionCase{.name = "AbsenceBeginningLaterDoesNotCollide",
                      .stored = {{at(11, "11:00"), at(20, "00:00"), "D1;", 4}}},
        CollisionCase{.name = "FreedPatternSlot",
                      .stored = {{at(11, "10:00"), at(11, "10:30"), "D1;", 0, -1, -1}},
                      .collides = true, .text = "-placeholder; ", .collisionClass = 1,
                      .occupied = {1}},
        CollisionCase{.name = "TypePersonAndServiceInThatOrder",
                      .stored = {{at(11, "10:15"), at(11, "10:45"), "D1;U2;", 4, 7}},
                      .collides = true, .text = "ReserveMeier MA; ", .collisionClass = 2,
                      .occupied = {1}},
        CollisionCase{.name = "PersonClassWinsInEitherOrder",
                      .stored = {{at(11, "10:00"), at(11, "10:30"), "D1;", 5},
                                 {at(11, "10:30"), at(11, "11:00"), "D1;", 0, 7}},
                      .collides = true, .text = "Surgery-placeholder; Meier; ",
                      .collisionClass = 2, .occupied = {1}},
        CollisionCase{.name = "StatusThatAllowsCollisions",
                      .stored = {{at(11, "10:00"), at(11, "11:00"), "D1;", 4}},
                      .collides = true, .text = "Reserve-placeholder; ", .occupied = {1}},
        CollisionCase{.name = "OtherResourceOnlyColoursIt",
                      .stored = {{at(11, "10:00"), at(11, "11:00"), "D2;D3;D4;", 0, 7}},
                      .occupied = {2, 3}},
        CollisionCase{.name = "DayNoteNeverCollides",
                      .stored = {{at(11, "00:00"), at(11, "23:45"), "D1;", 20}}},
        CollisionCase{.name = "AnyFreeLetsOneFreeResourceClearIt",
                      .stored = {{at(11, "10:00"), at(11, "11:00"), "D1;"}},
                      .ticked = {1, 2}, .anyFree = true, .text = "-placeholder; ",
                      .collisionClass = 1, .occupied = {1}},
        CollisionCase{.name = "PersonBookedElsewhere",
                      .stored = {{at(11, "10:30"), at(11, "11:30"), "D2;", 0, 7}},
                      .patId = 7, .prohibitDoubleBooking = true, .collides = true,
                      .text = "Multiple appointments of Meier, Anna", .occupied = {2}},
        CollisionCase{.name = "PersonBookedElsewhereAllowed",
                      .stored = {{at(11, "10:30"), at(11, "11:30"), "D2;", 0, 7}},
                      .patId = 7, .occupied = {2}}),
    // clang-format on
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CollisionFixture, SavedAppointmentNeverCollidesWithItself) {
    // The row that the request itself describes: the same resource and the same times.
    const int own = add({at(11, "10:00"), at(11, "11:00"), "D1;"});
    booking::CollisionRequest r = request({});
    r.ticked = {1};
    // With its own id as terminId, the stored row is left out of the check.
    r.terminId = own;
    EXPECT_FALSE(booking::CheckCollisions(data.database(), r).HasCollisions);
    // -1 names no saved appointment, so the same row now collides and its id is reported.
    r.terminId = -1;
    const booking::CollisionResult result = booking::CheckCollisions(data.database(), r);
    EXPECT_TRUE(result.HasCollisions);
    EXPECT_EQ(result.CollisionTerminId, own);
}

TEST_F(CollisionFixture, FailingQueryLeavesTheStateUnknown) {
    add({at(11, "10:00"), at(11, "11:00"), "D1;"});
    // Without the table the query fails, which is the failure path under test.
    data.dropTable(QStringLiteral("Termine"));
    booking::CollisionRequest r = request({});
    r.ticked = {1};
    const booking::CollisionResult result = booking::CheckCollisions(data.database(), r);
    EXPECT_EQ(result.state, booking::CollisionState::Unknown);
    // An unknown state still reports a collision, so a caller that checks only HasCollisions does
    // not book over a failed check.
    EXPECT_TRUE(result.HasCollisions);
    EXPECT_FALSE(result.error.isEmpty());
}

// Lists that an import, another program or the SQL console wrote: the write's re-check
// (ReadCollidingRows, inside the write transaction) finds a row on exactly the resources
// that the collision display marks occupied. Where the display's parse fails on an item
// (its box), both read the items before it and none after; the re-check asks nothing.
TEST_F(CollisionFixture, WritesReCheckReadsEveryListAsTheDisplayDoes) {
    // 101 items (a list holds no more), then one the display's parse stops at.
    const QString hundredAndOneItems = QStringLiteral("R1;") + QStringLiteral(";").repeated(100);
    // named lists the resources of 1 to 3 that a list should be read as holding. The cases show
    // that D, R, M, G and K all name resources and U items do not, and that lower case, a space
    // after the letter and leading zeros still parse. A number that names no resource, or is
    // negative, is skipped. An item with no closing ';' names nothing.
    const struct {
        QString resources;
        QSet<int> named;
        bool parseFails;
    } cases[] = {
        {"R9e9;", {}, true},
        {"D9D9;", {}, true},
        {"D2;G9D9;", {2}, true},
        {"D2;G9D9;D3;", {2}, true},
        {"K9e9;D1;", {}, true},
        {"D3;U-1;D1;", {3}, true},
        {"U-1;D1;", {}, true},
        {hundredAndOneItems + "D2;", {1}, true},
        {"D1", {}, false},
        {"D1;U7;x", {1}, false},
        {"D999;D-1;D2;", {2}, false},
        {"D 3;", {3}, false},
        {"K1;d2;D003;", {1, 2, 3}, false},
        {";;D1;", {1}, false},
        {"D1234;X1234;U0123;D2;", {2}, false},
        {"R1;M2;G3;", {1, 2, 3}, false},
        {"D2;U7;R1234;M3;D2;G", {2, 3}, false},
    };
    const vb::OleDate begin = at(11, QStringLiteral("10:00"));
    const vb::OleDate end = at(11, QStringLiteral("11:00"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.resources.left(40).toStdString());
        // Each case starts from an empty table, so exactly one stored row can match.
        data.database().execute(QStringLiteral("DELETE FROM Termine"));
        const QByteArray resources = c.resources.toUtf8();
        add({begin, end, resources.constData()});
        // The script expects the parse-failure message exactly when the display's parse fails; any
        // other prompt is counted at the end.
        PromptScript prompts;
        if (c.parseFails)
            prompts.expectMessage(
                "Fehler beim Zerlegen einer Ressourcen-Liste in {GetResFromString}");
        // All three resources are ticked, so the occupied set covers every resource the row could
        // name.
        CollisionCase everyResource;
        everyResource.ticked = {1, 2, 3};
        const booking::CollisionResult display =
            booking::CheckCollisions(data.database(), request(everyResource));
        EXPECT_EQ(display.occupied, c.named);
        // The re-check is asked one resource at a time with no own appointment (-1), so each
        // resource's hit or miss is checked separately against the display.
        for (const int id : {1, 2, 3}) {
            const QList<booking::CollidingRow> rows =
                booking::ReadCollidingRows(data.database(), begin, end, {id}, -1);
            EXPECT_EQ(rows.size(), c.named.contains(id) ? 1 : 0) << "resource " << id;
        }
        // One prompt comes from the display's failing parse, and ReadCollidingRows adds none.
        EXPECT_EQ(prompts.shown().size(), c.parseFails ? 1u : 0u);
    }
}

TEST_F(CollisionFixture, PersonCollisionCountsOtherAppointmentsOfThePerson) {
    const int own = add({at(11, "10:00"), at(11, "11:00"), "D1;", 0, 7});
    // This row has an empty resource list but overlaps from 10:30. It is the single hit, which is
    // why firstResources is empty.
    add({at(11, "10:30"), at(11, "11:30"), "", 0, 7});
    // This row starts at 11:00, exactly when the own appointment ends, so it touches and is not
    // counted.
    add({at(11, "11:00"), at(11, "12:00"), "D2;", 0, 7});
    const booking::PatCollision found =
        booking::FindPatCollision(data.database(), 7, own, at(11, "10:00"), at(11, "11:00"));
    EXPECT_FALSE(found.failed);
    EXPECT_EQ(found.count, 1);
    EXPECT_EQ(found.firstResources, QString());
}

TEST_F(CollisionFixture, QueryReadsIndexRangesNotTheTable) {
    booking::CollisionRequest r = request({});
    r.terminId = 12;
    // The condition comes back as a WHERE text with '?' markers and a list of bound values in the
    // same order.
    const core::SqlCondition query = booking::CollisionQuery(r);
    QString sql = query.where;
    // The plan is the same for any bound values; put numbers in for EXPLAIN.
    for (const vb::Variant& value : query.params) {
        // Each '?' is replaced in turn by the next value, written with 8 decimals because OLE
        // dates are day counts whose fraction is the time of day.
        sql.replace(sql.indexOf(QLatin1Char('?')), 1, QString::number(value.toDouble(), 'f', 8));
    }
    const QStringList plan = queryPlan(data.path(), sql);
    ASSERT_FALSE(plan.isEmpty());
    for (const QString& step : plan) {
        // A plan step that starts with "SCAN Termine" would mean a full table read instead of an
        // index search.
        EXPECT_FALSE(step.startsWith(QStringLiteral("SCAN Termine"))) << step.toStdString();
    }
}

}  // namespace
