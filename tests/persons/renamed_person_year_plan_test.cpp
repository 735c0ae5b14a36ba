// A person renamed through the person register at another workstation shows the new name
// in the year plan's next fill.
#include <gtest/gtest.h>

#include <optional>

#include "persons/person_record.h"
#include "platform/db/database.h"
#include "support/test_process.h"
#include "views/overview/overview_fixture.h"
#include "views/overview/year_plans.h"

namespace {

constexpr const char* kRenameDatabase = "VESK_YEAR_PLAN_RENAME_DATABASE";

// The second workstation: renames person 10 through the person register's save.
TEST(YearPlanRenamingProcess, RenamesErika) {
    const QString path = qEnvironmentVariable(kRenameDatabase);
    if (path.isEmpty()) {
        GTEST_SKIP() << "runs as the second process of RenamedPersonInTheYearPlan";
    }
    db::Database database;
    database.open(path);
    const persons::PersonValues loaded = persons::LoadPersonRow(database, 10).value();
    persons::PersonValues edited = loaded;
    edited[QStringLiteral("Nachname")] = QStringLiteral("Meister");
    ASSERT_EQ(persons::SavePersonValues(database, 10, loaded, edited, std::nullopt).outcome,
              persons::SaveOutcome::Updated);
}

using RenamedPersonInTheYearPlan = OverviewTest;

TEST_F(RenamedPersonInTheYearPlan, ShowsTheNewNameAtTheNextFill) {
    addAppointment(QStringLiteral("2026-12-15 09:00"), QStringLiteral("2026-12-15 09:30"),
                   QStringLiteral("D3;"), 10);
    addAppointment(QStringLiteral("2026-12-16 09:00"), QStringLiteral("2026-12-16 09:30"),
                   QStringLiteral("D3;"), 11);
    showPage(kYearPage);
    overview::InitYearTableWeeks(window());
    overview::Fill_YearTableWeeks(window());
    EXPECT_EQ(text(1, 2), QStringLiteral("15/12   \r\n09:00 Muster, Erika"));

    TestProcess second(QStringLiteral("YearPlanRenamingProcess.RenamesErika"));
    second.setVariable(QLatin1String(kRenameDatabase), data_.path());
    ASSERT_TRUE(second.start());
    ASSERT_TRUE(second.passes(60000));

    overview::Fill_YearTableWeeks(window());
    EXPECT_EQ(text(1, 2), QStringLiteral("15/12   \r\n09:00 Meister, Erika"));
    EXPECT_EQ(text(1, 3), QStringLiteral("16/12   \r\n09:00 Beispiel, Hans"));
}

}  // namespace
