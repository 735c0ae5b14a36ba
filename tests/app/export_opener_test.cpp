// An export from the running program, handed to the desktop's opener: the calendar's status
// line names the file until the user's next action, whatever the refresh timer does
// meanwhile, and where the opener fails, at once or long after, a box tells where the file
// lies; an opener that succeeds, however late, gives no box.
#include <QDir>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <optional>

#include "output/export_file.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/guarded_timer.h"
#include "running_program.h"
#include "support/fake_opener.h"
#include "support/prompt_script.h"

namespace {

class ExportOpenerTest : public RunningProgram {
  protected:
    void TearDown() override {
        output::setExportFolder(QString());
        RunningProgram::TearDown();
    }
};

TEST_F(ExportOpenerTest, TheStatusLineNamesTheFileAndABoxTellsWhereItLiesWhenNoProgramOpensIt) {
    start();
    const QString folder = dir_.filePath(QStringLiteral("documents"));
    output::setExportFolder(folder);
    calendar::FrmTerminliste& w = calendarWindow();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    const struct {
        const char* opener;
        int exitCode;  // 3 is xdg-open's "no method available for opening"
        bool late;     // ends 7 s after the export, past any wait for a quick answer
        bool box;
    } cases[] = {
        {"fails at once", 3, false, true},
        {"fails after 7 s", 3, true, true},
        {"opens the file after 7 s", 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opener);
        QDir(folder).removeRecursively();
        FakeOpener opener(c.exitCode, c.late);
        PromptScript prompts;
        prompts.expectMessage("Do you want to export this schedule view to a spreadsheet?", ui::vbOK);
        if (c.box)
            prompts.expectMessage("no program could open it");
        QTest::mouseClick(w.cmdExport2Excel, Qt::LeftButton);

        const QStringList written = QDir(folder).entryList({"*.xlsx"}, QDir::Files);
        ASSERT_EQ(written.size(), 1);
        const QString path = QDir::toNativeSeparators(folder + QLatin1Char('/') + written.first());
        const QString saved = QStringLiteral("Export saved: ") + path;
        EXPECT_EQ(w.StatusBar1->currentMessage(), saved);
        ASSERT_TRUE(QTest::qWaitFor([&opener] { return opener.processId() > 0; }, 10000));
        // The refresh timer reads the view again: the line still names the file.
        ASSERT_TRUE(w.Timer3->fire());
        EXPECT_EQ(w.StatusBar1->currentMessage(), saved);
        if (c.late) {
            // The program runs on for 7 s while the opener waits; its end is what counts.
            QTest::qWait(7000);
            EXPECT_EQ(prompts.shown().size(), 1u);
            opener.release();
        }
        const qint64 id = opener.processId();
        ASSERT_TRUE(QTest::qWaitFor([id] { return processEnded(id); }, 10000));
        if (c.box) {
            ASSERT_TRUE(QTest::qWaitFor([&prompts] { return prompts.shown().size() == 2; }, 10000));
            EXPECT_TRUE(prompts.shown().at(1).text.contains(path));
        } else {
            QTest::qWait(500);  // time for the opener's end to reach the program
            EXPECT_EQ(prompts.shown().size(), 1u);
        }
        EXPECT_EQ(opener.handed(), folder + QLatin1Char('/') + written.first());
        ASSERT_TRUE(w.Timer3->fire());
        EXPECT_EQ(w.StatusBar1->currentMessage(), saved);

        // The user's next action ends it: a click into the grid, and the refresh after it.
        QTest::mouseClick(w.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier,
                          w.MSFlexGrid1->viewport()->rect().center());
        ASSERT_TRUE(w.Timer3->fire());
        EXPECT_NE(w.StatusBar1->currentMessage(), saved);
    }
}

}  // namespace
