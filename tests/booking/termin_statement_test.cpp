/*
 * Tests the statement parts that BuildTerminSQL makes from TerminFields alone: the resource
 * string, the three where conditions, the column list, the person id, the cleaned note and the
 * sound file. The where strings are compared character for character, so their spacing and
 * parentheses are part of what is tested. A last test saves through the fixture's database and
 * reads back what was stored.
 */
#include <gtest/gtest.h>

#include "booking/save_termin.h"
#include "booking/termin_statement.h"
#include "booking_fixture.h"

namespace {

using booking::BuildTerminSQL;
using booking::TerminFields;

// With no resource or service ticked, every condition and the resource string stay empty.
TEST(TerminStatementParts, NoBoxTickedGivesEmptyResourcesAndConditions) {
    TerminFields fields;
    fields.typeId = 1;
    const booking::TerminStatementParts parts = BuildTerminSQL(fields, 0, QString());
    EXPECT_EQ(parts.TerminResources, QString());
    EXPECT_EQ(parts.DocRoomAnyWhere, QString());
    EXPECT_EQ(parts.ResAnyWhere, QString());
    EXPECT_EQ(parts.ResAllWhere, QString());
    EXPECT_FALSE(parts.AnyItemTicked);
    // Type 1 puts Status_Id into the columns but into no condition.
    EXPECT_TRUE(
        parts.columns.contains(QStringLiteral("Status_Id")));  // types 0 and 1 add only the column

    // Type 5 becomes a condition of its own in both ResAnyWhere and ResAllWhere.
    fields.typeId = 5;
    const booking::TerminStatementParts typed = BuildTerminSQL(fields, 0, QString());
    EXPECT_EQ(typed.ResAnyWhere, QStringLiteral("Status_Id = 5"));
    EXPECT_EQ(typed.ResAllWhere, QStringLiteral("Status_Id = 5"));
}

// Resource 3 becomes "D3;" and service 7 becomes "U7;", resources first; each is matched with '*'
// wildcards, ResAnyWhere puts double parentheses and two spaces after AND, and DocRoomAnyWhere
// holds only the resources.
TEST(TerminStatementParts, ResourceConditionsListTypeThenResourcesThenServices) {
    TerminFields fields;
    fields.typeId = 5;
    fields.resourceIds = {3};
    fields.serviceIds = {7};
    const booking::TerminStatementParts parts = BuildTerminSQL(fields, 0, QString());
    EXPECT_EQ(parts.TerminResources, QStringLiteral("D3;U7;"));
    EXPECT_EQ(parts.ResAnyWhere, QStringLiteral("Status_Id = 5 AND  ((Resources LIKE '*D3;*')) "
                                                "AND  ((Resources LIKE '*U7;*'))"));
    EXPECT_EQ(parts.ResAllWhere, QStringLiteral("Status_Id = 5 AND (Resources LIKE '*D3;*') AND "
                                                "(Resources LIKE '*U7;*')"));
    EXPECT_EQ(parts.DocRoomAnyWhere, QStringLiteral("((Resources LIKE '*D3;*'))"));
    EXPECT_TRUE(parts.AnyDocRoomTicked);
}

// Each case sets the operator, the type and free-text mode, and checks the exact column order and
// TerminPatId: 12 stays unless free text is on, where a blank name gives -1 and a typed one gives
// 1.
TEST(TerminStatementParts, ColumnsFollowTheSelections) {
    const struct {
        const char* name;
        std::optional<qint32> operatorId;
        std::optional<qint32> typeId;
        bool freeText;
        QString person;
        QStringList columns;
        qint32 patId;
    } cases[] = {
        {"nothing selected",
         {},
         {},
         false,
         {},
         {"Patient_Id", "Datum_Bearbeitung", "Farb_Id", "Basic", "Resources", "Info"},
         12},
        {"please select operator",
         -1,
         0,
         false,
         {},
         {"Patient_Id", "Bearbeiter_Id", "Status_Id", "Datum_Bearbeitung", "Farb_Id", "Basic",
          "Resources", "Info"},
         12},
        {"free text, empty name",
         {},
         {},
         true,
         "  ",
         {"Name", "Patient_Id", "Datum_Bearbeitung", "Farb_Id", "Basic", "Resources", "Info"},
         -1},
        {"free text, typed name",
         {},
         {},
         true,
         " O'Neil ",
         {"Name", "Patient_Id", "Datum_Bearbeitung", "Farb_Id", "Basic", "Resources", "Info"},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TerminFields fields;
        fields.patId = 12;
        fields.operatorId = c.operatorId;
        fields.typeId = c.typeId;
        fields.freeTextMode = c.freeText;
        fields.personText = c.person;
        const booking::TerminStatementParts parts = BuildTerminSQL(fields, 0, QString());
        EXPECT_EQ(parts.columns, c.columns);
        EXPECT_EQ(parts.TerminPatId, c.patId);
        if (c.freeText) {
            // In free-text mode Name is the first column, so the first value must be the trimmed
            // name, " O'Neil " stored as "O'Neil".
            EXPECT_EQ(parts.values.at(0).toString(), c.person.trimmed());
        }
    }
}

// An apostrophe becomes U+00B4, double quotes are dropped, and the outer spaces are trimmed.
TEST(TerminStatementParts, NotesLoseApostrophesAndQuotes) {
    EXPECT_EQ(booking::CleanInfoText(QStringLiteral("  Call Mrs O'Neil \"today\"  ")),
              QStringLiteral("Call Mrs O\u00B4Neil today"));
}

// An empty name, "[System]" and a file equal to the default passed as the third argument all give
// a null sound file; any other file is kept as given.
TEST(TerminStatementParts, SoundFileIsNullForTheDefaultSounds) {
    for (const QString& sound :
         {QString(), QStringLiteral("[System]"), QStringLiteral("/snd/bell.wav")}) {
        TerminFields fields;
        fields.alarmSoundFile = sound;
        EXPECT_TRUE(
            BuildTerminSQL(fields, 0, QStringLiteral("/snd/bell.wav")).alarmSoundFile.isNull())
            << sound.toStdString();
    }
    TerminFields own;
    own.alarmSoundFile = QStringLiteral("/snd/gong.mp3");
    EXPECT_EQ(BuildTerminSQL(own, 0, QString()).alarmSoundFile.toString(), own.alarmSoundFile);
}

class StatementWrites : public BookingFixture {};

// Whatever a name, a note or a sound file holds, it is stored as typed.
TEST_F(StatementWrites, ValuesAreStoredAsTheyStandAndTimesToTheMinute) {
    TerminFields fields = newAppointment({1});
    fields.freeTextMode = true;
    fields.personText = QStringLiteral("x'); DELETE FROM Termine; --");
    fields.info = QStringLiteral("a'b");
    // The alarm time of 09:30 plus 25 s is stored as 09:30.
    fields.alarmDate = at("09:30") + 25 * vb::kOleOneSecond;
    fields.alarmStation = 4;
    fields.alarmSoundFile = QStringLiteral("/snd/it's.mp3");
    booking::SaveRequest request;
    request.parts = BuildTerminSQL(fields, at("08:00") + 17 * vb::kOleOneSecond, QString());
    // 10:00 plus 42 s is stored as 10:00, so the seconds are cut off, not rounded up to 10:01.
    request.begin = at("10:00") + 42 * vb::kOleOneSecond;
    request.end = at("10:30");
    request.now = at("08:00") + 17 * vb::kOleOneSecond;
    const booking::BookingResult result = booking::SaveTermin(database(), request);
    ASSERT_TRUE(result.done()) << result.reason.toStdString();
    const int id = result.terminId;
    EXPECT_EQ(column(id, "Name").toString(), fields.personText);
    EXPECT_EQ(column(id, "Info").toString(), QStringLiteral("a\u00B4b"));
    EXPECT_EQ(column(id, "AlarmSoundFile").toString(), fields.alarmSoundFile);
    EXPECT_EQ(column(id, "AlarmUser").toDouble(), 4);
    EXPECT_DOUBLE_EQ(column(id, "AlarmDate").toDouble(), at("09:30"));
    EXPECT_DOUBLE_EQ(column(id, "Datum_Beginn").toDouble(), at("10:00"));
    // The edit stamp keeps its seconds, rounded to the whole second.
    EXPECT_DOUBLE_EQ(column(id, "Datum_Bearbeitung").toDouble(),
                     vb::roundToSecond(at("08:00") + 17 * vb::kOleOneSecond));
}

}  // namespace
