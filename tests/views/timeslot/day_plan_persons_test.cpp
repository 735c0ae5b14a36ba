#include <gtest/gtest.h>

#include <cstdio>

#include <QFile>
#include <QStringList>

#include "core/db_connection.h"
#include "core/program_preferences.h"
#include "core/texts.h"
#include "day_plan_fixture.h"
#include "platform/db/parallel_read.h"
#include "platform/db/shared_read.h"
#include "platform/ui/grid_model.h"
#include "platform/vb/format.h"
#include "platform/vb/variant.h"
#include "support/plain_writer.h"
#include "support/prompt_script.h"
#include "views/timeslot/person_cell_cache.h"

namespace {

using V = ReferenceDatabase::Values;

// The day plan with every person field of the cell texts switched on, and persons changed
// by another program: a plain sqlite3 connection with no more of ours than the collation.
class DayPlanPersonsTest : public DayPlanFixture {
  protected:
    void SetUp() override {
        DayPlanFixture::SetUp();
        core::gAnrede_im_Tagesplan = true;
        core::gTelefon_im_Tagesplan = true;
        core::gKdNr_im_Tagesplan = true;
        core::gGeburtsdatum_im_Tagesplan = true;
        core::gAdr_im_Tagesplan = true;
        core::gPersInfo_im_Tagesplan = true;
        core::gSalutationMrShort = QStringLiteral("Mr");
        core::gSalutationMrsShort = QStringLiteral("Mrs");
        model.resource(1, "Adler").resource(2, "Berg").resource(3, "Dach");
        model.page(0, dayPlanPage("Day", "D1;D2;D3;"));
        addPerson(10, "Muster", "Eva",
                  {{"Geschlecht", 1},
                   {"Telefon", "0711"},
                   {"Mobilfunk", "0171"},
                   {"PLZ", "89073"},
                   {"Ort", "Ulm"},
                   {"adr_account_nr", "K-7"},
                   {"Info", "allergic"}});
        addPerson(11, "Klein", "Udo", {{"Geschlecht", 0}, {"Firma", "Klein GmbH"}});
        addPerson(12, "Berg", QString(), {{"Geburtsdatum", vb::Variant::fromDate(30000)}});
        addTermin("08:00", "08:30", 10, "D1;");
        addTermin("09:00", "09:30", 11, "D1;");
        addTermin("10:00", "10:30", 12, "D2;");
        addTermin("11:00", "11:30", 13, "D2;");  // no such person yet
        addTermin("12:00", "12:30", 0, "D2;");
        // Longer than a day, from the day before: read through the indexes of long rows.
        addTerminAt(day() - 1.5, day() + 0.6, 10, "D3;");
    }

    void plain(const char* sql) { execPlain(data->path(), sql); }

    // Everything the fill wrote: the print lines and every cell text.
    QStringList shown() {
        QStringList texts;
        for (int i = 0; i < window->PrintLines.size(); ++i)
            texts << window->PrintLines.at(i);
        for (int r = 0; r < grid().rows(); ++r)
            for (int c = 0; c < grid().cols(); ++c)
                texts << grid().textMatrix(r, c);
        return texts;
    }
};

TEST_F(DayPlanPersonsTest, PersonsChangedByAnotherProgramShowAtTheNextRefresh) {
    showDay();
    EXPECT_EQ(cellText("08:00", 1),
              "Mrs Muster, Eva, Tel. 0711    0171, #K-7, 89073 Ulm, allergic");
    EXPECT_EQ(cellText("09:00", 1), "Klein GmbH, Mr Klein, Udo");
    EXPECT_EQ(cellText("10:00", 2),
              "Berg, geb." + vb::Format(vb::Variant::fromDate(30000), "Short Date"));
    EXPECT_EQ(cellText("13:00", 3), "= " + cellText("08:00", 1));  // the long appointment
    EXPECT_EQ(cellText("11:00", 2), "");
    EXPECT_GT(timeslot::gPersonCellCache.size(), 0);

    plain(
        "UPDATE Patienten SET Nachname = 'Meister', Mobilfunk = NULL WHERE Kennummer = 10; "
        "DELETE FROM Patienten WHERE Kennummer = 11; "
        "INSERT INTO Patienten (Kennummer, Nachname, Vorname) VALUES (13, 'Neu', 'Ida')");
    fill();
    EXPECT_EQ(cellText("08:00", 1), "Mrs Meister, Eva, Tel. 0711, #K-7, 89073 Ulm, allergic");
    EXPECT_EQ(cellText("09:00", 1), "");
    EXPECT_EQ(cellText("11:00", 2), "Neu, Ida");
    const QStringList kept = shown();

    // Read again with nothing kept, and with the count gone (names read at every refresh):
    // the same rows and texts.
    timeslot::gPersonCellCache.clear();
    fill();
    EXPECT_EQ(shown(), kept);
    plain("DROP TRIGGER person_changes_update");
    fill();
    EXPECT_EQ(shown(), kept);
    plain("UPDATE Patienten SET Vorname = 'Eve' WHERE Kennummer = 10");
    fill();
    EXPECT_EQ(cellText("08:00", 1), "Mrs Meister, Eve, Tel. 0711, #K-7, 89073 Ulm, allergic");
}

// The overviews read the names alone of the persons they show (the year plan names most
// persons of the file); the day plan then shows every field of the same persons.
TEST_F(DayPlanPersonsTest, PersonsReadWithTheirNamesOnlyShowAllTheirFieldsInTheDayPlan) {
    showDay();
    const QStringList read = shown();
    EXPECT_TRUE(read.contains("Mrs Muster, Eva, Tel. 0711    0171, #K-7, 89073 Ulm, allergic"));

    timeslot::gPersonCellCache.clear();
    timeslot::gPersonCellCache.loadNames(core::gDB, {10, 11, 12});
    EXPECT_EQ(timeslot::gPersonCellCache.field(10, timeslot::PersonField::Vorname).toString(),
              QStringLiteral("Eva"));
    fill();
    EXPECT_EQ(shown(), read);
    // Names read again keep the fields read before.
    timeslot::gPersonCellCache.loadNames(core::gDB, {10});
    fill();
    EXPECT_EQ(shown(), read);
}

// Many persons close together in number are read in one pass over their range (a year
// plan names most persons of a file): the same fields as read by their numbers, also for
// numbers that no person has.
TEST_F(DayPlanPersonsTest, PersonsReadOverARangeEqualThoseReadByTheirNumbers) {
    plain(
        "WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 799) "
        "INSERT INTO Patienten (Kennummer, Nachname, Vorname, Geschlecht, Firma, Telefon, "
        "Mobilfunk, PLZ, Ort, Geburtsdatum) SELECT i, 'Name' || i, CASE WHEN i % 3 = 0 THEN "
        "NULL ELSE 'First' || i END, i % 2, CASE WHEN i % 4 = 0 THEN 'Firm' END, '07' || i, "
        "CASE WHEN i % 5 = 0 THEN NULL ELSE '01' || i END, '89' || i, 'Ulm', 20000 + i "
        "FROM n WHERE i % 7 <> 0");
    std::vector<qint32> ids;
    for (qint32 id = 100; id < 800; ++id)
        ids.push_back(id);
    const auto kept = [&ids] {
        QStringList fields;
        for (const qint32 id : ids) {
            for (int f = static_cast<int>(timeslot::PersonField::Nachname);
                 f < timeslot::kPersonFieldCount; ++f) {
                const vb::Variant value =
                    timeslot::gPersonCellCache.field(id, static_cast<timeslot::PersonField>(f));
                fields << QString::number(static_cast<int>(value.type())) + QLatin1Char(':') +
                              (value.isNull() ? QString() : value.toString());
            }
        }
        return fields;
    };
    for (const bool namesOnly : {false, true}) {
        SCOPED_TRACE(namesOnly ? "names" : "all fields");
        const auto load = [namesOnly](const std::vector<qint32>& some) {
            if (namesOnly)
                timeslot::gPersonCellCache.loadNames(core::gDB, some);
            else
                timeslot::gPersonCellCache.load(core::gDB, some);
        };
        timeslot::gPersonCellCache.clear();
        load(ids);
        const QStringList inOnePass = kept();
        EXPECT_EQ(timeslot::gPersonCellCache.field(101, timeslot::PersonField::Nachname).toString(),
                  QStringLiteral("Name101"));
        EXPECT_TRUE(
            timeslot::gPersonCellCache.field(105, timeslot::PersonField::Nachname).isNull());
        timeslot::gPersonCellCache.clear();
        for (size_t first = 0; first < ids.size(); first += 100)
            load(std::vector<qint32>(ids.begin() + first, ids.begin() + first + 100));
        EXPECT_EQ(kept(), inOnePass);
    }
    // The names read half on a second connection at the same time.
    timeslot::gPersonCellCache.clear();
    timeslot::gPersonCellCache.loadNames(core::gDB, ids);
    const QStringList names = kept();
    timeslot::gPersonCellCache.clear();
    db::ParallelRead parallel(core::gDB);
    ASSERT_TRUE(parallel.isOpen());
    const db::SharedRead shared(core::gDB);
    core::gDB.openRecordset(QStringLiteral("SELECT Count(*) FROM Patienten"));
    timeslot::gPersonCellCache.loadNames(core::gDB, ids, &parallel);
    EXPECT_EQ(kept(), names);
}

// Another workstation's booking leaves the count alone: the names kept stay (here a name
// changed behind the count's back still shows the old one).
TEST_F(DayPlanPersonsTest, AnotherWorkstationsBookingKeepsTheNames) {
    showDay();
    const int kept = timeslot::gPersonCellCache.size();
    plain(
        "UPDATE Patienten SET Nachname = 'Hidden' WHERE Kennummer = 10; UPDATE "
        "tbl_person_changes SET pc_count = pc_count - 1");
    addTermin("14:00", "14:30", 10, "D1;");
    fill();
    EXPECT_EQ(cellText("08:00", 1),
              "Mrs Muster, Eva, Tel. 0711    0171, #K-7, 89073 Ulm, allergic");
    EXPECT_EQ(cellText("14:00", 1), cellText("08:00", 1));
    EXPECT_EQ(timeslot::gPersonCellCache.size(), kept);
}

// A backup put back in place of the file while the program runs: the connection reports
// it once and then reads the restored file, and although that file counts as many person
// changes as the one the names were read from, its own names show.
TEST_F(DayPlanPersonsTest, AFileRestoredInPlaceShowsItsOwnNames) {
    showDay();
    const QString path = data->path();
    const QString backup = path + QStringLiteral(".backup");
    QFile::remove(backup);
    ASSERT_TRUE(QFile::copy(path, backup));
    plain("UPDATE Patienten SET Nachname = 'Meister' WHERE Kennummer = 10");
    fill();
    EXPECT_TRUE(cellText("08:00", 1).startsWith("Mrs Meister, Eva"));

    ASSERT_EQ(::rename(QFile::encodeName(backup).constData(), QFile::encodeName(path).constData()),
              0);
    plain("UPDATE Patienten SET Nachname = 'Mahler' WHERE Kennummer = 10");  // the same count
    {
        PromptScript prompts;
        prompts.expectMessage("was deleted, renamed or replaced while it was open");
        fill();
        EXPECT_EQ(prompts.pending(), 0u);
    }
    fill();
    EXPECT_TRUE(cellText("08:00", 1).startsWith("Mrs Mahler, Eva"));
}

}  // namespace
