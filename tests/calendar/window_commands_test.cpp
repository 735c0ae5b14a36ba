// The calendar window's commands that open other windows, programs and documents.
#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>

#include "calendar/window_commands.h"
#include "core/admin_lock.h"
#include "core/help_window.h"
#include "core/settings_file.h"
#include "platform/os/process.h"
#include "platform/os/shell.h"
#include "support/prompt_script.h"
#include "window_fixture.h"

namespace {

// TearDown clears the program starter, URL opener, manual folder and application path before the
// base teardown, so no hook or path outlives its test.
class WindowCommandsTest : public CalendarWindowTest {
  protected:
    void TearDown() override {
        os::setProgramStarter(nullptr);
        os::setUrlOpener(nullptr);
        core::gManualFolder.clear();
        core::gAppPath.clear();
        CalendarWindowTest::TearDown();
    }
    // Creates an empty file in the temporary folder, with owner-execute permission when asked, so
    // tests can offer both executable and plain candidates.
    void touch(const QString& name, bool executable = false) {
        QFile file(folder_.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        if (executable)
            file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }
    QTemporaryDir folder_;
};

// Views 0 and 9 share one page, as do 8 and 11. Views 2 and 3 and kNoTableMode have none. French
// has no first-steps pattern.
TEST(WindowCommandTopicsTest, HelpPageByView) {
    const std::pair<int, const char*> cases[] = {
        {0, "Tagesplan.htm"},
        {9, "Tagesplan.htm"},
        {1, "Patiententermine.htm"},
        {4, "SQL_Termine.htm"},
        {5, "Terminluecken.htm"},
        {7, "Urlaubsplan.htm"},
        {8, "Wochenplan.htm"},
        {11, "Wochenplan.htm"},
        {10, "Grobuebersicht.htm"},
        {15, "Jahresplan1.htm"},
        {16, "Jahresplan2.htm"},
        {2, ""},
        {3, ""},
        {calendar::kNoTableMode, ""},
    };
    for (const auto& [mode, topic] : cases)
        EXPECT_EQ(calendar::HelpTopicOfView(mode), QString::fromLatin1(topic)) << mode;
    EXPECT_EQ(calendar::FirstStepsPattern("DE"), "*Schritte.pdf");
    EXPECT_EQ(calendar::FirstStepsPattern("EN"), "*steps.pdf");
    EXPECT_EQ(calendar::FirstStepsPattern("SP"), "*introducc*.pdf");
    EXPECT_EQ(calendar::FirstStepsPattern("FR"), "");
}

TEST_F(WindowCommandsTest, HelpFollowsTheViewAndNothingOpensForASequence) {
    window().Show_PageArrayPage(1);
    ASSERT_TRUE(window().btnHelp->isEnabled());
    window().btnHelp->click();
    EXPECT_TRUE(core::HelpWindow::instance()->currentPage().toString().endsWith("Tagesplan.htm"));
    // Setting the mode directly changes which page the help command opens.
    calendar::gTableMode = 16;
    window().menuHelp->trigger();
    EXPECT_TRUE(core::HelpWindow::instance()->currentPage().toString().endsWith("Jahresplan2.htm"));
    // View 2 has no page, so the click leaves the previous page showing.
    calendar::gTableMode = 2;
    window().btnHelp->click();
    EXPECT_TRUE(core::HelpWindow::instance()->currentPage().toString().endsWith("Jahresplan2.htm"));
}

TEST_F(WindowCommandsTest, FirstStepsAndStatisticsOpenTheFirstMatchingFile) {
    // Both b_steps.pdf and A_Steps.pdf match "*steps.pdf" and A_Steps.pdf, first in sorted order,
    // is opened. That the capitalised name matches at all shows the match ignores case.
    touch("b_steps.pdf");
    touch("A_Steps.pdf");
    touch("Erste_Schritte.pdf");
    touch("Stat.txt");
    touch("Stat2.exe", true);
    touch("statistik", true);
    core::gManualFolder = folder_.path() + "/";
    core::gAppPath = folder_.path() + "/";
    QList<QUrl> opened;
    os::setUrlOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    QStringList started;
    os::setProgramStarter([&](const QString& program, const QStringList& args, os::StartFailure*) {
        started << program + "|" + args.join(',');
        return true;
    });
    window().menuHelpFirstSteps->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0).fileName(), "A_Steps.pdf");
    window().menuStatistik->trigger();
    // Only the executable Stat2.exe is started, with no arguments, as the empty part after "|"
    // shows.
    EXPECT_EQ(started, QStringList{folder_.filePath("Stat2.exe") + "|"});

    // French has no pattern and no statistics program is left, so neither command opens anything
    // and both counts stay as they were.
    core::gLanguage = "FR";
    QFile::remove(folder_.filePath("Stat2.exe"));
    QFile::remove(folder_.filePath("statistik"));
    window().menuHelpFirstSteps->trigger();
    // Enabled by hand so the click reaches the command.
    window().cmdStatistik->setEnabled(true);
    window().cmdStatistik->click();
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(started.size(), 1);
}

TEST_F(WindowCommandsTest, AboutBoxNamesTheProgramAndItsVersion) {
    PromptScript prompts;
    prompts.expectMessage("This software was created by");
    window().menuInfo->trigger();
    ASSERT_EQ(prompts.shown().size(), 1U);
    // The title joins the program title and version with one space; the text opens with the author
    // line and a line break.
    EXPECT_EQ(prompts.shown().at(0).title, core::gTitle + " " + core::gVersion);
    EXPECT_EQ(prompts.shown().at(0).icon, 0);
    EXPECT_TRUE(prompts.shown().at(0).text.startsWith("This software was created by\n"));
}

TEST_F(WindowCommandsTest, SearchOpensTheAppointmentWindowFromTodayUnlessReadOnly) {
    QStringList searched;
    calendar::setTerminSearchOpener([&](const QString& date) { searched << date; });
    QList<qint32> persons;
    calendar::setPersonWindowOpener([&](qint32 id) { persons << id; });
    int settings = 0;
    calendar::setSettingsWindowOpener([&] { ++settings; });
    window().Show_PageArrayPage(0);
    ASSERT_TRUE(window().btnSearch->isEnabled());
    window().btnSearch->click();
    window().menuTerminsuche->trigger();
    // The button and the menu entry both pass the same date text to the search window.
    EXPECT_EQ(searched, QStringList({"11.03.2026", "11.03.2026"}));
    window().SelCellPatId = 42;
    window().menuPatient->trigger();
    EXPECT_EQ(persons, QList<qint32>{42});
    window().menuPreferences->trigger();
    EXPECT_EQ(settings, 1);

    // With an admin password set, cancelling the password prompt keeps the settings window from
    // opening, so the count stays at 1.
    core::gAdminPW = core::EncodeAdminPW("secret");
    {
        PromptScript prompts;
        prompts.expectPasswordCancelled("");
        window().menuPreferences->trigger();
    }
    EXPECT_EQ(settings, 1);

    // Read only: the search shows a critical message and the search hook is not called again.
    core::gReadOnly = true;
    PromptScript prompts;
    prompts.expectMessage(PromptScript::exactly("This station is read only."));
    window().btnSearch->click();
    EXPECT_EQ(searched.size(), 2);
    EXPECT_EQ(prompts.shown().at(0).icon, ui::vbCritical);
}

}  // namespace
