// A person renamed through the person register at another workstation shows the new name
// in the year plan's next fill.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <optional>

#include "persons/person_record.h"
#include "platform/db/database.h"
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

    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kRenameDatabase), data_.path());
    second.setProcessEnvironment(environment);
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=YearPlanRenamingProcess.RenamesErika")});
    ASSERT_TRUE(second.waitForFinished(60000));
    ASSERT_EQ(second.exitCode(), 0);

    overview::Fill_YearTableWeeks(window());
    EXPECT_EQ(text(1, 2), QStringLiteral("15/12   \r\n09:00 Meister, Erika"));
    EXPECT_EQ(text(1, 3), QStringLiteral("16/12   \r\n09:00 Beispiel, Hans"));
}

}  // namespace
