// An export from the running program on a desktop whose opener has no program for the
// file's type: the calendar's status bar names the file, and the box tells where it lies.
#include <QDir>
#include <QFile>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include "output/export_file.h"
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

TEST_F(ExportOpenerTest, TheViewExportNamesItsFileAndTellsWhenNoProgramOpensIt) {
    start();
    output::setExportFolder(dir_.filePath(QStringLiteral("documents")));
    calendar::FrmTerminliste& w = calendarWindow();
    FakeOpener opener(3);  // xdg-open's "no method available for opening"
    PromptScript prompts;
    prompts.expectMessage("Do you want to export this schedule view to MS Excel?", ui::vbOK);
    prompts.expectMessage("no program could open it");
    QTest::mouseClick(w.cmdExport2Excel, Qt::LeftButton);

    const QStringList written =
        QDir(dir_.filePath(QStringLiteral("documents"))).entryList({"*.xlsx"}, QDir::Files);
    ASSERT_EQ(written.size(), 1);
    const QString path =
        QDir::toNativeSeparators(dir_.filePath(QStringLiteral("documents/") + written.first()));
    EXPECT_EQ(w.StatusBar1->currentMessage(), QStringLiteral("Export saved: ") + path);
    ASSERT_TRUE(QTest::qWaitFor([&prompts] { return prompts.shown().size() == 2; }, 10000));
    EXPECT_TRUE(prompts.shown().at(1).text.contains(path));
    EXPECT_EQ(opener.handed(), dir_.filePath(QStringLiteral("documents/") + written.first()));
}

}  // namespace
