/*
 * Tests booking::DeleteTermineWhere with the condition builders RangeCondition,
 * BookingRunCondition, SingleTerminCondition and EqualTerminCondition. Rows are added through the
 * BookingFixture, deleted under a condition for workstation "WS1", and then checked one by one
 * with exists(). One test checks the refusal when the edit stamp Datum_Bearbeitung no longer
 * matches. The tests that turn on core::gChangeLogEnabled also count and read the entries in
 * tbl_termin_changelog.
 */
#include "booking/delete_termine.h"
#include "booking/save_termin.h"
#include "booking_fixture.h"
#include "core/program_preferences.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"

namespace {

class DeleteTermineTest : public BookingFixture {
  protected:
    // True only when exactly one row has this Kennummer.
    bool exists(int id) {
        return count(QStringLiteral("Termine"),
                     QStringLiteral("Kennummer = ") + QString::number(id)) == 1;
    }
    // Fails the test unless the delete is done, and returns the number of rows removed.
    int remove(const core::SqlCondition& condition, int terminId = 0) {
        const booking::BookingResult result =
            booking::DeleteTermineWhere(database(), condition, terminId, QStringLiteral("WS1"));
        EXPECT_TRUE(result.done()) << result.reason.toStdString();
        return result.rowsDeleted;
    }
};

TEST_F(DeleteTermineTest, RangeOnAllResourcesTakesOverlapsNotTouches) {
    const int touches = addTermin(at("09:00"), at("10:00"), 17, QStringLiteral("D1;"));
    const int overlaps = addTermin(at("09:00"), at("10:30"), 17, QStringLiteral("D2;"));
    // Person 0, no resources and type 20, spanning 0.99 of the day, so it covers the 10:00 to
    // 12:00 range.
    const int note = addTermin(at("00:00"), at("00:00") + 0.99, 0, QString(), 20);
    const int after = addTermin(at("12:00"), at("13:00"), 0, QStringLiteral("D1;"));
    // Two rows go: the 10:30 overlap and the row without resources, because no resource filter is
    // given. Rows that end at 10:00 or start at 12:00 only touch the range and stay.
    EXPECT_EQ(remove(booking::RangeCondition(at("10:00"), at("12:00"), QString(), false)), 2);
    EXPECT_TRUE(exists(touches));
    EXPECT_FALSE(exists(overlaps));
    EXPECT_FALSE(exists(note));
    EXPECT_TRUE(exists(after));
}

TEST_F(DeleteTermineTest, RangeOnTickedResourcesAndPersonlessOnly) {
    booking::TerminFields fields = newAppointment({1});
    // Builds the SQL pieces for an appointment on resource 1; only its resource filter is used
    // below.
    const booking::TerminStatementParts parts = booking::BuildTerminSQL(fields, now(), QString());
    const int d1 = addTermin(at("10:00"), at("11:00"), 0, QStringLiteral("D1;"));
    const int d1Person = addTermin(at("10:00"), at("11:00"), 17, QStringLiteral("D1;"));
    const int d2 = addTermin(at("10:00"), at("11:00"), 0, QStringLiteral("D2;"));
    // With the resource filter and the last argument true, only the row without a person on D1
    // goes.
    EXPECT_EQ(
        remove(booking::RangeCondition(at("08:00"), at("18:00"), parts.DocRoomAnyWhere, true)), 1);
    EXPECT_FALSE(exists(d1));
    EXPECT_TRUE(exists(d1Person));
    EXPECT_TRUE(exists(d2));
}

TEST_F(DeleteTermineTest, SingleAndBookingRun) {
    const vb::OleDate run = at("07:00");
    const int a = addTermin(at("10:00"), at("11:00"), 17, QStringLiteral("D1;"), 1,
                            {{"Datum_Bearbeitung", vb::Variant::fromDate(run)}});
    const int b = addTermin(at("10:00", 7), at("11:00", 7), 0, QStringLiteral("D1;"), 1,
                            {{"Datum_Bearbeitung", vb::Variant::fromDate(run)}});
    const int other = addTermin(at("10:00", 14), at("11:00", 14), 0, QStringLiteral("D1;"));
    // Among the rows with this edit stamp, only b goes; a, which has person 17, stays. The third
    // row, without the stamp, is not touched.
    EXPECT_EQ(remove(booking::BookingRunCondition(run, true, a)), 1);
    EXPECT_TRUE(exists(a));
    EXPECT_FALSE(exists(b));
    // Removes a by its id and its stamp.
    EXPECT_EQ(remove(booking::SingleTerminCondition(a, run), a), 1);
    EXPECT_FALSE(exists(a));
    EXPECT_TRUE(exists(other));
}

TEST_F(DeleteTermineTest, ShownAppointmentGoesOnlyWithTheStampItWasLoadedWith) {
    const vb::OleDate loaded = at("07:00");
    const int stamped = addTermin(at("10:00"), at("11:00"), 17, QStringLiteral("D1;"), 1,
                                  {{"Datum_Bearbeitung", vb::Variant::fromDate(loaded)}});
    const int unstamped = addTermin(at("12:00"), at("13:00"), 0, QStringLiteral("D1;"), 1,
                                    {{"Datum_Bearbeitung", vb::Variant::null()}});
    const int alsoUnstamped = addTermin(at("14:00"), at("15:00"), 0, QStringLiteral("D1;"), 1,
                                        {{"Datum_Bearbeitung", vb::Variant::null()}});
    // With the log on, each successful delete can be counted in tbl_termin_changelog.
    core::gChangeLogEnabled = true;
    struct Case {
        int id;
        vb::OleDate stamp;
        booking::Outcome outcome;
    };
    // Changed elsewhere (another stamp, or a stamp where none was loaded): refused, kept.
    for (const Case& c : {Case{stamped, loaded + vb::kOleOneSecond, booking::Outcome::Refused},
                          Case{stamped, 0, booking::Outcome::Refused},
                          Case{unstamped, loaded, booking::Outcome::Refused},
                          Case{stamped, loaded, booking::Outcome::Done},
                          Case{stamped, loaded, booking::Outcome::Refused},  // already gone
                          Case{unstamped, 0, booking::Outcome::Done}}) {
        // ExpectedRows::One means that a delete matching no row is refused rather than counted as
        // done.
        const booking::BookingResult result =
            booking::DeleteTermineWhere(database(), booking::SingleTerminCondition(c.id, c.stamp),
                                        c.id, QStringLiteral("WS1"), booking::ExpectedRows::One);
        EXPECT_EQ(result.outcome, c.outcome) << c.id << " " << c.stamp;
        // A refusal says "modified elsewhere" when the row still exists, and "deleted elsewhere"
        // when it is gone.
        if (!result.done()) {
            EXPECT_EQ(result.reason, exists(c.id) ? booking::ModifiedElsewhereText()
                                                  : booking::DeletedElsewhereText());
        }
    }
    EXPECT_FALSE(exists(stamped));
    EXPECT_FALSE(exists(unstamped));
    EXPECT_TRUE(exists(alsoUnstamped));
    EXPECT_EQ(count(QStringLiteral("tbl_termin_changelog")), 2);  // refusals log nothing
}

TEST_F(DeleteTermineTest, BookingRunOfAnUnstampedAppointmentIsThatAppointmentAlone) {
    const int shown = addTermin(at("10:00"), at("11:00"), 0, QStringLiteral("D1;"), 1,
                                {{"Datum_Bearbeitung", vb::Variant::null()}});
    const int zeroDate = addTermin(at("12:00"), at("13:00"), 0, QStringLiteral("D1;"), 1,
                                   {{"Datum_Bearbeitung", vb::Variant::fromDate(0)}});
    const int unstamped = addTermin(at("14:00"), at("15:00"), 0, QStringLiteral("D1;"), 1,
                                    {{"Datum_Bearbeitung", vb::Variant::null()}});
    // With no stamp, the run is the shown row alone. Neither the row stamped with date 0 nor
    // another unstamped row goes with it.
    EXPECT_EQ(remove(booking::BookingRunCondition(0, false, shown)), 1);
    EXPECT_FALSE(exists(shown));
    EXPECT_TRUE(exists(zeroDate));
    EXPECT_TRUE(exists(unstamped));
}

TEST_F(DeleteTermineTest, EqualAppointmentsFromADateOnWithAQuoteInTheResources) {
    // The quote checks that the resources reach the database as a bound value and still show
    // correctly in the log.
    const QString res = QStringLiteral("D1;'x");
    const int before = addTermin(at("10:00", -7), at("11:00", -7), 0, res);
    const int same = addTermin(at("10:00", 7), at("11:00", 7), 0, res);
    const int otherDay = addTermin(at("10:00", 8), at("11:00", 8), 0, res);
    const int otherTime = addTermin(at("10:15", 7), at("11:00", 7), 0, res);
    const int withPerson = addTermin(at("10:00", 14), at("11:00", 14), 17, res);
    booking::EqualTerminCriteria c;
    c.beginTime = at("10:00");
    c.endTime = at("11:00");
    c.statusId = kPlaceholderType;
    c.resources = res;
    // Today at midnight: the row 7 days back lies before it and stays.
    c.after = std::floor(at("00:00"));
    c.sameWeekday = true;
    c.personlessOnly = true;
    core::gChangeLogEnabled = true;
    // Worked example: only the row 7 days ahead has the same weekday, the same 10:00 to 11:00
    // times, these resources and no person. The row 8 days ahead, the 10:15 row and the row with
    // person 17 stay.
    EXPECT_EQ(remove(booking::EqualTerminCondition(c), same), 1);
    EXPECT_TRUE(exists(before));
    EXPECT_FALSE(exists(same));
    EXPECT_TRUE(exists(otherDay));
    EXPECT_TRUE(exists(otherTime));
    EXPECT_TRUE(exists(withPerson));
    EXPECT_EQ(count(QStringLiteral("tbl_termin_changelog")), 1);
    // The log says what was deleted: the values, not their placeholders.
    const QString logged = database()
                               .openRecordset(QStringLiteral("SELECT tcl_aktion FROM "
                                                             "tbl_termin_changelog"),
                                              db::RecordsetType::Snapshot)
                               .value(QStringLiteral("tcl_aktion"))
                               .toString();
    EXPECT_FALSE(logged.contains(QLatin1Char('?'))) << logged.toStdString();
    // The log writes the values inline, with the resources in double quotes, instead of '?'
    // markers.
    EXPECT_TRUE(logged.contains(QStringLiteral("Resources = \"D1;'x\""))) << logged.toStdString();
    EXPECT_TRUE(logged.contains(QStringLiteral("Status_Id = ") + QString::number(kPlaceholderType)))
        << logged.toStdString();
    c.sameWeekday = false;
    c.personlessOnly = false;
    c.personId = 17;
    // Without the weekday and personless filters, person 17 now selects only the row 14 days
    // ahead. The 8-day row stays because it has no person.
    EXPECT_EQ(remove(booking::EqualTerminCondition(c)), 1);
    EXPECT_FALSE(exists(withPerson));
    EXPECT_TRUE(exists(otherDay));
}

}  // namespace
