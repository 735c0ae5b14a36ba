/*
 * Tests saving and loading a day's note, which is stored as a row of Termine carrying the note
 * status id set in SetUp. The fixture opens the calendar window's database through
 * CalendarWindowTest, and its helpers read single columns and count note rows with direct queries
 * on core::gDB. Each test calls SaveDayNote with a fixed "now" and checks the stored row, the
 * stamp it carries, or the text LoadDayNote returns.
 */
#include <QChar>

#include "calendar/day_note.h"
#include "core/db_connection.h"
#include "core/texts.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "support/file_damage.h"
#include "window_fixture.h"

namespace {

class DayNoteTest : public CalendarWindowTest {
  protected:
    void SetUp() override {
        CalendarWindowTest::SetUp();
        // Must match the Status_Id that notes() counts.
        refdata::gDayNoteStatusId = 20;
    }
    // Midnight of 10 March 2026, moved by whole days.
    static vb::OleDate day(int offset = 0) { return vb::toOleDate(QDate(2026, 3, 10)) + offset; }
    // Dates come back as OLE day numbers, so they compare directly with day().
    static double column(int id, const char* name) {
        return core::gDB
            .openRecordset(
                QStringLiteral("SELECT * FROM Termine WHERE Kennummer = ") + QString::number(id),
                db::RecordsetType::Snapshot)
            .value(QString::fromLatin1(name))
            .toDouble();
    }
    static int notes() {
        return static_cast<int>(
            core::gDB
                .openRecordset(QStringLiteral("SELECT Count(*) AS n FROM Termine WHERE "
                                              "Status_Id = 20"),
                               db::RecordsetType::Snapshot)
                .value(QStringLiteral("n"))
                .toDouble());
    }
    // Noon of the same day.
    static vb::OleDate now() { return day() + 0.5; }
};

TEST_F(DayNoteTest, FirstSaveAddsOneRowForTheWholeDayAndLaterSavesUpdateIt) {
    // A terminId of -1 means the day has no note.
    EXPECT_EQ(calendar::LoadDayNote(core::gDB, day()).terminId, -1);

    // The time part of the date passed in (0.6 of a day) is dropped: the row spans from the day's
    // midnight to day + 0.99.
    const calendar::DayNoteSave first =
        calendar::SaveDayNote(core::gDB, day() + 0.6, QStringLiteral("staff meeting"), now());
    ASSERT_TRUE(first.saved()) << first.error.toStdString();
    EXPECT_DOUBLE_EQ(column(first.terminId, "Datum_Beginn"), day());
    EXPECT_NEAR(column(first.terminId, "Datum_Ende"), day() + 0.99, 1e-5);

    // An empty text still saves, and it updates the same row instead of adding one.
    const calendar::DayNoteSave second = calendar::SaveDayNote(core::gDB, day(), QString(), now());
    ASSERT_TRUE(second.saved());
    EXPECT_EQ(second.terminId, first.terminId);
    EXPECT_EQ(notes(), 1);
    // Any time within the day finds its note, even 0.999 of a day after midnight.
    const calendar::DayNote loaded = calendar::LoadDayNote(core::gDB, day() + 0.999);
    EXPECT_EQ(loaded.terminId, first.terminId);
    EXPECT_EQ(loaded.text, QString());
    // Neither neighbouring day has a note.
    EXPECT_EQ(calendar::LoadDayNote(core::gDB, day(1)).terminId, -1);
    EXPECT_EQ(calendar::LoadDayNote(core::gDB, day(-1)).terminId, -1);
}

// Deleting a booking run by its stamp must never take a note saved in the same second.
TEST_F(DayNoteTest, ANoteGetsAStampNoOtherRowCarries) {
    // A row already stamped exactly "now"; the note saved next must be stamped one second later,
    // so a delete by the stamp "now" cannot match the note.
    core::gDB.execute(QStringLiteral("INSERT INTO Termine (Datum_Beginn, Datum_Ende, "
                                     "Datum_Bearbeitung) VALUES (?, ?, ?)"),
                      {vb::Variant::fromDate(day() + 0.4), vb::Variant::fromDate(day() + 0.45),
                       vb::Variant::fromDate(now())});
    const int id = calendar::SaveDayNote(core::gDB, day(), QStringLiteral("a"), now()).terminId;
    // A tolerance of 1e-7 days is under a hundredth of a second, far less than the one-second
    // shift.
    EXPECT_NEAR(column(id, "Datum_Bearbeitung"), now() + vb::kOleOneSecond, 1e-7);
}

TEST_F(DayNoteTest, ANoteDeletedElsewhereIsAddedAgainNotLost) {
    const int id = calendar::SaveDayNote(core::gDB, day(), QStringLiteral("a"), now()).terminId;
    // The note's row is removed behind the program's back.
    core::gDB.execute(QStringLiteral("DELETE FROM Termine WHERE Kennummer = ") +
                      QString::number(id));
    const calendar::DayNoteSave again =
        calendar::SaveDayNote(core::gDB, day(), QStringLiteral("b"), now());
    ASSERT_TRUE(again.saved());
    // The save adds a new row instead of updating the missing id, and the day still ends with one
    // note.
    EXPECT_NE(again.terminId, id);
    EXPECT_EQ(calendar::LoadDayNote(core::gDB, day()).text, QStringLiteral("b"));
    EXPECT_EQ(notes(), 1);
}

// The note's row gone from the table while the indexes of the appointments still name it, as a
// damaged part of the file leaves it: the note is found through the index that holds its text,
// and a save that changes no row is told as not saved, the index's text left as it was.
TEST_F(DayNoteTest, ASaveThatChangesNoRowIsToldAsNotSaved) {
    const int id = calendar::SaveDayNote(core::gDB, day(), QStringLiteral("a"), now()).terminId;
    // Leaves the index entries that still point at the removed row.
    dropRowKeepingItsIndexEntries(core::gDB, QStringLiteral("Termine"), id);
    ASSERT_EQ(calendar::LoadDayNote(core::gDB, day()).terminId, id);

    const calendar::DayNoteSave save =
        calendar::SaveDayNote(core::gDB, day(), QStringLiteral("b"), now());
    // With no row changed the save reports text 4417 as its error, and the indexed text stays "a".
    EXPECT_FALSE(save.saved());
    EXPECT_EQ(save.error, core::LoadText(4417));
    EXPECT_EQ(calendar::LoadDayNote(core::gDB, day()).text, QStringLiteral("a"));
}

TEST_F(DayNoteTest, TextIsCleanedAsStored) {
    // Cleaning trims the surrounding line breaks and spaces, replaces the apostrophe with U+00B4
    // and drops the double quotes.
    EXPECT_EQ(calendar::CleanDayNoteText(QStringLiteral("\r\n  O'Brien \"late\"  \r\n")),
              QStringLiteral("O") + QChar(0x00B4) + QStringLiteral("Brien late"));
}

}  // namespace
