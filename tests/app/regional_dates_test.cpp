// The program started under the regional settings of the user's environment, which a
// process takes when it starts: each case runs this test program again with them.
#include <QLineEdit>
#include <QProcessEnvironment>
#include <QStatusBar>

#include "calendar/calendar_state.h"
#include "core/program_state.h"
#include "platform/vb/ole_date.h"
#include "running_program.h"
#include "support/test_process.h"

namespace {

// Set for the child: the date the calendar's date box must show.
constexpr const char* kExpectedDateVariable = "VESK_EXPECTED_DATE";

class RegionalStartProcess : public RunningProgram {};

// The work of the child process: the start shows today in the date box, in the calendar's
// title and as its current day, without a word about the date's format.
TEST_F(RegionalStartProcess, ShowsTodayInTheDateBox) {
    const QString expected = qEnvironmentVariable(kExpectedDateVariable);
    if (expected.isEmpty())
        GTEST_SKIP() << "runs as the child process of RegionalDates.*";
    start(QString());  // the interface language of the environment
    calendar::FrmTerminliste& w = calendarWindow();
    EXPECT_EQ(w.tbFormDate->text(), expected);
    EXPECT_EQ(w.StatusBar1->currentMessage(), QString());
    EXPECT_EQ(core::gCurrentDate, vb::toOleDate(QDate::currentDate()));
    EXPECT_EQ(calendar::gTableMode, 0);
    EXPECT_TRUE(w.windowTitle().contains(expected)) << w.windowTitle().toStdString();
}

// Regional settings of C with English as the interface language (minimal installations,
// remote desktops): Qt reports English with a short date that names the month, and the
// program takes the numeric form in its order. A region of numbers keeps its own.
TEST(RegionalDates, TheDateBoxShowsTheDayUnderEachEnvironment) {
    const struct {
        const char* lang;
        const char* language;  // LANGUAGE; "" for none
        const char* expected;  // today's date in this pattern
    } cases[] = {
        {"C.UTF-8", "en_US:en", "dd/MM/yyyy"},
        {"en_US.UTF-8", "", "MM/dd/yyyy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"LC_ALL", "LC_TIME", "LC_NUMERIC", "LC_MESSAGES", "LANGUAGE"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("LANG"), QString::fromLatin1(c.lang));
        if (*c.language != '\0')
            environment.insert(QStringLiteral("LANGUAGE"), QString::fromLatin1(c.language));
        environment.insert(QString::fromLatin1(kExpectedDateVariable),
                           QDate::currentDate().toString(QString::fromLatin1(c.expected)));
        TestProcess child(QStringLiteral("RegionalStartProcess.ShowsTodayInTheDateBox"),
                          environment);
        ASSERT_TRUE(child.start());
        EXPECT_TRUE(child.passes(60000));
    }
}

}  // namespace
