#include "views/overview/year_plans.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <memory>

#include "core/program_preferences.h"
#include "core/texts.h"
#include "overview_fixture.h"
#include "persons/person_record.h"
#include "platform/db/database.h"
#include "platform/ui/grid_model.h"
#include "platform/vb/date_functions.h"
#include "refdata/reference_model.h"
#include "support/prompt_script.h"
#include "views/timeslot/cell_texts.h"

namespace {

constexpr const char* kRenameDatabase = "VESK_YEAR_PLAN_RENAME_DATABASE";

class YearPlanTest : public OverviewTest {
  protected:
    void showWeeks() {
        showPage(kYearPage);
        overview::InitYearTableWeeks(window());
        overview::Fill_YearTableWeeks(window());
    }
    void showMonths() {
        showPage(kMonthsPage);
        overview::InitYearTableMonths(window());
        overview::Fill_YearTableMonths(window());
    }
};

TEST_F(YearPlanTest, WeeksRunFromTheMondayOfTheShownDate) {
    // Friday 18 December 14:00 to Tuesday 22 December 10:00 on the page's resource.
    const int stay =
        addAppointment(QStringLiteral("2026-12-18 14:00"), QStringLiteral("2026-12-22 10:00"),
                       QStringLiteral("D3;D4;"), 10, 0, true);
    addAppointment(QStringLiteral("2026-12-18 09:00"), QStringLiteral("2026-12-18 10:00"),
                   QStringLiteral("D4;"), 11);
    addAppointment(QStringLiteral("2026-12-18 00:00"), QStringLiteral("2026-12-18 23:45"),
                   QString(), 0, 20, false, QStringLiteral("closed"));
    showWeeks();

    EXPECT_EQ(window().SelectedResource, 3);
    ASSERT_EQ(grid().rows(), 53);
    ASSERT_EQ(grid().cols(), 8);
    EXPECT_EQ(rowTexts(0),
              (QStringList{QStringLiteral("CW"), refdata::gWeekdays[2].LongName,
                           refdata::gWeekdays[3].LongName, refdata::gWeekdays[4].LongName,
                           refdata::gWeekdays[5].LongName, refdata::gWeekdays[6].LongName,
                           refdata::gWeekdays[7].LongName, refdata::gWeekdays[1].LongName}));
    EXPECT_EQ(text(1, 0), QStringLiteral("51"));
    EXPECT_EQ(grid().rowData(1), serialOf(QDate(2026, 12, 14)));
    EXPECT_EQ(text(1, 5), QStringLiteral("18/12   \r\n14:00 .Muster, Erika [Nurse]"));
    EXPECT_EQ(text(1, 6), QStringLiteral("19/12   \r\n.Muster, Erika [Nurse]"));
    EXPECT_EQ(text(2, 2), QStringLiteral("22/12   \r\n.Muster, Erika [Nurse]"));
    EXPECT_EQ(text(2, 3), QStringLiteral("23/12   "));
    EXPECT_EQ(cell(2, 2, 0), stay);
    EXPECT_EQ(cell(2, 2, 1), 10);
    EXPECT_EQ(cell(2, 2, 2), serialOf(QDate(2026, 12, 22)));
    EXPECT_EQ(backColor(0, 7), 0x0000FF);  // Sunday is not worked
    EXPECT_EQ(backColor(0, 6), 0x00A0FF);
    // The plan writes no lines: a print holds its title, not the view before.
    EXPECT_EQ(printLines(), QStringList{window().PrintTitle});

    // All resources: the day note is there too, without a time.
    window().SelectedResource = -1;
    overview::Fill_YearTableWeeks(window());
    EXPECT_EQ(text(1, 5), QStringLiteral("18/12   \r\nclosed\r\n09:00 Beispiel, Hans [Nurse]\r\n"
                                         "14:00 .Muster, Erika [Dr. Adler] [Nurse]"));
}

TEST_F(YearPlanTest, LinesShowTypePersonNameAndNoteInTheOrderOfTheirBegin) {
    // The person's details of the day plan stay out of the plan's lines.
    core::gAnrede_im_Tagesplan = true;
    core::gTelefon_im_Tagesplan = true;
    core::gAdr_im_Tagesplan = true;
    core::gSalutationMrsShort = QStringLiteral("Mrs");
    core::gAppointmentinfo_im_Tagesplan = true;
    refdata::gTermPerson = QStringLiteral("Patient");
    data_.row(QStringLiteral("Patienten"), {{QStringLiteral("Kennummer"), 12},
                                            {QStringLiteral("Nachname"), QStringLiteral("Kern")},
                                            {QStringLiteral("Vorname"), QStringLiteral("Ida")},
                                            {QStringLiteral("Geschlecht"), 1},
                                            {QStringLiteral("Firma"), QStringLiteral("Kern AG")},
                                            {QStringLiteral("Telefon"), QStringLiteral("0711")},
                                            {QStringLiteral("Ort"), QStringLiteral("Ulm")}});
    data_.row(QStringLiteral("Patienten"), {{QStringLiteral("Kennummer"), 13},
                                            {QStringLiteral("Vorname"), QStringLiteral("Ola")}});
    // Two that begin together keep the order of their numbers, whatever their ends.
    addAppointment(QStringLiteral("2026-12-15 09:00"), QStringLiteral("2026-12-15 12:00"),
                   QStringLiteral("D3;"), 13);
    addAppointment(QStringLiteral("2026-12-15 09:00"), QStringLiteral("2026-12-15 09:30"),
                   QStringLiteral("D3;U7;"), 12, 2);
    addAppointment(QStringLiteral("2026-12-15 08:00"), QStringLiteral("2026-12-15 08:15"),
                   QStringLiteral("D3;"), 0, 0, false, QStringLiteral("call back"));
    addAppointment(QStringLiteral("2026-12-15 13:00"), QStringLiteral("2026-12-15 14:00"),
                   QStringLiteral("D3;"), 0, 4);
    addAppointment(QStringLiteral("2026-12-15 15:00"), QStringLiteral("2026-12-15 15:30"),
                   QStringLiteral("D3;"), 1);
    addAppointment(QStringLiteral("2026-12-15 16:00"), QStringLiteral("2026-12-15 16:30"),
                   QStringLiteral("D3;D4;U7;"));
    addAppointment(QStringLiteral("2026-12-15 17:00"), QStringLiteral("2026-12-15 17:30"),
                   QStringLiteral("D3;U7;"));
    // Begun weeks before the plan's first day: read through the indexes of long rows.
    addAppointment(QStringLiteral("2026-11-20 10:00"), QStringLiteral("2026-12-16 11:00"),
                   QStringLiteral("D3;"), 10, 2);
    showWeeks();

    const QChar sep = timeslot::kMergeSeparator;
    EXPECT_EQ(text(1, 2),
              QStringLiteral("15/12   \r\n") + QStringLiteral("Control") + sep +
                  QStringLiteral("Muster, Erika\r\n08:00 *; call back\r\n09:00 , Ola"
                                 "\r\n09:00 Control") +
                  sep + QStringLiteral("Kern AG, Mrs Kern, Ida : Mas\r\n13:00 Break") + sep +
                  QStringLiteral("\r\n15:00 [[P]]\r\n16:00 * [Nurse] : Mas\r\n17:00 *Mas"));
}

TEST_F(YearPlanTest, AppointmentsThatBeginTogetherKeepTheOrderOfTheirNumbersWhateverTheirLength) {
    // Of those at 09:00, the second is read with the long ones; the long one added last
    // begins first.
    addAppointment(QStringLiteral("2026-12-15 09:00"), QStringLiteral("2026-12-15 09:30"),
                   QStringLiteral("D3;"), 10);
    addAppointment(QStringLiteral("2026-12-15 09:00"), QStringLiteral("2026-12-17 10:00"),
                   QStringLiteral("D3;"), 11);
    addAppointment(QStringLiteral("2026-12-15 09:00"), QStringLiteral("2026-12-15 10:00"),
                   QStringLiteral("D3;"), 0, 4);
    addAppointment(QStringLiteral("2026-12-15 08:00"), QStringLiteral("2026-12-17 08:00"),
                   QStringLiteral("D3;"));
    showWeeks();
    EXPECT_EQ(text(1, 2), QStringLiteral("15/12   \r\n08:00 *\r\n09:00 Muster, Erika\r\n"
                                         "09:00 Beispiel, Hans\r\n09:00 Break") +
                              timeslot::kMergeSeparator);
    EXPECT_EQ(text(1, 3), QStringLiteral("16/12   \r\n*\r\nBeispiel, Hans"));
}

// The second workstation: renames person 10 through the person register's save.
TEST(YearPlanRenamingWorkstation, RenamesErika) {
    const QString path = qEnvironmentVariable(kRenameDatabase);
    if (path.isEmpty()) {
        GTEST_SKIP() << "runs as the second process of YearPlanTest";
    }
    db::Database database;
    database.open(path);
    const persons::PersonValues loaded = persons::LoadPersonRow(database, 10).value();
    persons::PersonValues edited = loaded;
    edited[QStringLiteral("Nachname")] = QStringLiteral("Meister");
    ASSERT_EQ(persons::SavePersonValues(database, 10, loaded, edited, std::nullopt).outcome,
              persons::SaveOutcome::Updated);
}

TEST_F(YearPlanTest, APersonRenamedAtAnotherWorkstationShowsTheNewNameAtTheNextFill) {
    addAppointment(QStringLiteral("2026-12-15 09:00"), QStringLiteral("2026-12-15 09:30"),
                   QStringLiteral("D3;"), 10);
    addAppointment(QStringLiteral("2026-12-16 09:00"), QStringLiteral("2026-12-16 09:30"),
                   QStringLiteral("D3;"), 11);
    showWeeks();
    EXPECT_EQ(text(1, 2), QStringLiteral("15/12   \r\n09:00 Muster, Erika"));

    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kRenameDatabase), data_.path());
    second.setProcessEnvironment(environment);
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=YearPlanRenamingWorkstation.RenamesErika")});
    ASSERT_TRUE(second.waitForFinished(60000));
    ASSERT_EQ(second.exitCode(), 0);

    overview::Fill_YearTableWeeks(window());
    EXPECT_EQ(text(1, 2), QStringLiteral("15/12   \r\n09:00 Meister, Erika"));
    EXPECT_EQ(text(1, 3), QStringLiteral("16/12   \r\n09:00 Beispiel, Hans"));
}

TEST_F(YearPlanTest, MonthsOfALeapYearShowTheLastDayOfDecember) {
    showDate(QDate(2028, 5, 3));
    const int last = addAppointment(QStringLiteral("2028-12-31 09:00"),
                                    QStringLiteral("2028-12-31 10:00"), QStringLiteral("D3;"), 10);
    addAppointment(QStringLiteral("2027-12-31 09:00"), QStringLiteral("2028-01-01 10:00"),
                   QStringLiteral("D3;"), 11);
    showMonths();
    ASSERT_EQ(grid().rows(), 32);
    ASSERT_EQ(grid().cols(), 13);
    EXPECT_EQ(text(31, 0), QStringLiteral("31."));
    EXPECT_EQ(text(31, 12), QStringLiteral("Sun   \r\n09:00 Muster, Erika [Dr. Adler]"));
    EXPECT_EQ(cell(31, 12, 0), last);
    EXPECT_EQ(cell(31, 12, 2), serialOf(QDate(2028, 12, 31)));
    EXPECT_EQ(cell(29, 2, 2), serialOf(QDate(2028, 2, 29)));
    EXPECT_EQ(cell(30, 2, 2), 0);
    EXPECT_EQ(text(31, 4), QString());
    // Begun the year before: the real start time on 1 January.
    EXPECT_EQ(text(1, 1), QStringLiteral("Sat   \r\n09:00 Beispiel, Hans [Dr. Adler]"));
    EXPECT_EQ(overview::YearPlanDays(vb::DateSerial(2027, 1, 1)), 365);
}

TEST_F(YearPlanTest, ADateBoxWithoutADateKeepsThePlan) {
    showWeeks();
    const QString before = text(1, 1);
    clearDateBox();
    PromptScript prompts;
    prompts.expectMessage(QStringLiteral("Please enter the start date for the year schedule"));
    overview::Fill_YearTableWeeks(window());
    EXPECT_EQ(text(1, 1), before);
}

}  // namespace
