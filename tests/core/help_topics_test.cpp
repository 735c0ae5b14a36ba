/*
 * Tests how help topic names are turned into page files and shown. HelpPagePath looks a plain page
 * name up first in the configured gHelpFolder, then in the program's own help folder, ignoring
 * case and any #anchor. ShowHelpTopic opens the page found in the single HelpWindow, or shows a
 * warning box when there is none. gHelpFolder is global, so each test clears or sets it first.
 */
#include "core/help_topics.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextBrowser>

#include "core/help_window.h"
#include "support/prompt_script.h"

namespace {

// Every topic that a window or view of the program opens.
const char* const kTopics[] = {
    "Tagesplan.htm",
    "Patiententermine.htm",
    "SQL_Termine.htm",
    "Terminluecken.htm",
    "Urlaubsplan.htm",
    "Wochenplan.htm",
    "Grobuebersicht.htm",
    "Jahresplan1.htm",
    "Jahresplan2.htm",
    "Bearbeiter.htm",
    "Termindetails.htm",
    "Alarm.htm",
    "Terminsuche.htm",
    "ReserveCorrect.htm",
    "Musterwoche.htm",
    "frmAdressen.htm",
    "Pages.htm",
    "frmResourceConfig.htm",
    "frmVorgaben.htm",
    "Stations.htm",
    "Farben.htm",
    "Status_Termin.htm",
    "Textbausteine.htm",
    "Wochentage.htm",
    "GUI_Terms.htm",
    "AdrCategories.htm",
    "DocRooms.htm",
    "Untersuchungen.htm",
    "tbl_termin_changelog.htm",
    "tbl_treatment_documentation_type.htm",
};

// With the default folder, each listed topic must open as a page of more than 300 bytes with a
// <title>. The settings page must also hold the three named anchors.
TEST(HelpTopics, EveryTopicHasAPageWithATitle) {
    core::gHelpFolder.clear();
    ASSERT_FALSE(core::DefaultHelpFolder().isEmpty());
    for (const char* topic : kTopics) {
        SCOPED_TRACE(topic);
        const QString path = core::HelpPagePath(QString::fromLatin1(topic));
        ASSERT_FALSE(path.isEmpty());
        QFile page(path);
        ASSERT_TRUE(page.open(QIODevice::ReadOnly));
        const QByteArray content = page.readAll();
        EXPECT_TRUE(content.contains("<title>"));
        EXPECT_GT(content.size(), 300);
    }
    for (const char* anchor : {"arbeitsplatz", "datenpflege", "termine"}) {
        QFile page(core::HelpPagePath(QStringLiteral("frmVorgaben.htm")));
        ASSERT_TRUE(page.open(QIODevice::ReadOnly));
        EXPECT_TRUE(page.readAll().contains(QByteArray("name=\"") + anchor + '"')) << anchor;
    }
}

// Names with path parts in either slash style, absolute paths, wildcards, an empty name, a bare
// anchor and an absent page all give an empty path.
TEST(HelpTopics, OnlyPlainPageNamesAreLookedUp) {
    core::gHelpFolder.clear();
    for (const char* topic : {"../CMakeLists.txt", "..\\help\\Pages.htm", "/etc/hostname",
                              "Pag*.htm", "", "#termine", "Missing.htm"}) {
        SCOPED_TRACE(topic);
        EXPECT_EQ(core::HelpPagePath(QString::fromLatin1(topic)), QString());
    }
    // names are found without regard to case, with or without an anchor
    EXPECT_EQ(core::HelpPagePath(QStringLiteral("pages.HTM#x")),
              core::HelpPagePath(QStringLiteral("Pages.htm")));
}

TEST(HelpTopics, ConfiguredFolderComesFirst) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // An empty Pages.htm in the configured folder must win over the program's own page of that
    // name.
    QFile own(dir.filePath(QStringLiteral("Pages.htm")));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.close();
    core::gHelpFolder = dir.path() + QLatin1Char('/');
    EXPECT_EQ(core::HelpPagePath(QStringLiteral("Pages.htm")), QFileInfo(own).absoluteFilePath());
    // a page the configured folder lacks comes from the program's pages
    EXPECT_TRUE(
        core::HelpPagePath(QStringLiteral("Alarm.htm")).startsWith(core::DefaultHelpFolder()));
    // Cleared again because the folder is global and the other tests expect the default.
    core::gHelpFolder.clear();
}

// The text after # becomes the fragment of the page address. The second topic reuses the same
// window instead of opening another.
TEST(ShowHelpTopic, ShowsThePageAtItsAnchorInTheHelpWindow) {
    core::gHelpFolder.clear();
    PromptScript prompts;
    core::ShowHelpTopic(QStringLiteral("frmVorgaben.htm#datenpflege"));
    core::HelpWindow* window = core::HelpWindow::instance();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->currentPage().fileName(), QStringLiteral("frmVorgaben.htm"));
    EXPECT_EQ(window->currentPage().fragment(), QStringLiteral("datenpflege"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Program settings"));

    core::ShowHelpTopic(QStringLiteral("Tagesplan.htm"));
    EXPECT_EQ(core::HelpWindow::instance(), window);  // one window for the run
    EXPECT_EQ(window->currentPage().fileName(), QStringLiteral("Tagesplan.htm"));
    EXPECT_TRUE(window->browser()->toPlainText().contains(QStringLiteral("Day plan")));
    window->close();
}

// An unknown topic shows an exclamation box with OK that names the topic; no help window opens.
TEST(ShowHelpTopic, MissingTopicShowsTheWarningBox) {
    core::gHelpFolder.clear();
    PromptScript prompts;
    prompts.expectMessage("Error opening the online help / tbl_unknown.htm", ui::vbOK);
    core::ShowHelpTopic(QStringLiteral("tbl_unknown.htm"));
    EXPECT_EQ(prompts.shown().at(0).title, QStringLiteral("Help item not found"));
    EXPECT_EQ(prompts.shown().at(0).icon, ui::vbExclamation);
}

}  // namespace
