#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <memory>

#include "export_fixture.h"
#include "output/grid_export.h"
#include "output/word_export.h"
#include "platform/office/document_filler.h"
#include "platform/office/workbook_writer.h"
#include "platform/ui/grid_model.h"
#include "support/file_barrier.h"
#include "support/simulated_share.h"
#include "support/test_process.h"

// Two workstations exporting into the one shared documents folder at the same second:
// this test program runs again as the second workstation.
namespace {

constexpr const char* kTaskVariable = "VESK_EXPORT_WORKSTATION";  // "sync folder|export folder"
const QString kListTitle = QStringLiteral("Day list");

// Exports a letter for `name` and a list holding `name`, each file meeting the other
// workstation right before it takes its name; gives the files this workstation opened.
QStringList exportLetterAndList(const QString& sync, const QString& me, const QString& other,
                                const QString& name) {
    QStringList opened;
    const os::UrlOpener previous = os::setUrlOpener([&opened](const QUrl& url) {
        opened << url.toLocalFile();
        return true;
    });
    int step = 0;
    output::setBeforeExportNamed([&] {
        ++step;
        meet(sync, me + QString::number(step), other + QString::number(step));
    });
    output::TerminWordValues letter;
    letter.CustomerName = name;
    output::ExportTerminToWord(QStringLiteral(VESK_TEMPLATES_DIR "/Appointment.docx"), letter);
    ui::GridModel grid;
    grid.setRows(2);
    grid.setCols(1);
    grid.setFixedRows(1);
    grid.setTextMatrix(1, 0, name);
    {
        PromptScript prompts;
        prompts.expectMessage("Do you want to export this list to MS Excel?", ui::vbOK);
        output::ExportGridToExcel(grid, kListTitle, true);
    }
    output::setBeforeExportNamed({});
    os::setUrlOpener(previous);
    return opened;
}

// The second workstation: the same exports, at the same second, under the same names.
using ExportWorkstationProcess = ExportTest;

TEST_F(ExportWorkstationProcess, SecondWorkstationExports) {
    const QStringList task = qEnvironmentVariable(kTaskVariable).split(QLatin1Char('|'));
    if (task.size() != 2)
        GTEST_SKIP() << "runs as the second process of ExportTest.TwoWorkstations...";
    output::setExportFolder(task[1]);
    const QStringList opened = exportLetterAndList(
        task[0], QStringLiteral("second"), QStringLiteral("first"), QStringLiteral("Bob Second"));
    QFile list(task[0] + QStringLiteral("/second-opened"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(opened.join(QLatin1Char('\n')).toUtf8());
}

}  // namespace

TEST_F(ExportTest, TwoWorkstationsExportingAtOnceEachOpenTheirOwnFiles) {
    const QString sync = dir.filePath(QStringLiteral("sync"));
    QDir().mkpath(sync);
    const QString folder = dir.filePath(QStringLiteral("documents"));
    TestProcess second(QStringLiteral("ExportWorkstationProcess.SecondWorkstationExports"));
    second.setVariable(QLatin1String(kTaskVariable), sync + QLatin1Char('|') + folder);
    ASSERT_TRUE(second.start());
    const QStringList mine = exportLetterAndList(
        sync, QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("Ann First"));
    ASSERT_TRUE(second.passes());
    QFile list(sync + QStringLiteral("/second-opened"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    const QStringList theirs = QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'));
    ASSERT_EQ(mine.size(), 2);
    ASSERT_EQ(theirs.size(), 2);

    // Four files: each workstation's letter and list hold its own person.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 4);
    const struct {
        const QStringList& opened;
        QString name;
    } workstations[] = {{mine, QStringLiteral("Ann First")},
                        {theirs, QStringLiteral("Bob Second")}};
    for (const auto& w : workstations) {
        SCOPED_TRACE(w.name.toStdString());
        EXPECT_TRUE(w.opened[0].contains(QStringLiteral("Appointment 2026-12-14 09-30-00")))
            << w.opened[0].toStdString();
        EXPECT_EQ(office::DocumentFiller::fromFile(w.opened[0])
                      .bookmarkText(QStringLiteral("tm_customer_name")),
                  w.name);
        EXPECT_TRUE(w.opened[1].contains(kListTitle)) << w.opened[1].toStdString();
        EXPECT_EQ(office::WorkbookWriter::fromTemplate(w.opened[1]).cellText(3, 1), w.name);
    }
    EXPECT_NE(mine[0], theirs[0]);
    EXPECT_NE(mine[1], theirs[1]);
}

namespace {

// A list large enough that its file takes several writes of the share, each time the same.
void fillLargeList(ui::GridModel& grid) {
    constexpr int kRows = 16000;
    constexpr int kCols = 5;
    grid.setRows(kRows + 1);
    grid.setCols(kCols);
    grid.setFixedRows(1);
    QRandomGenerator generator(59);
    for (int row = 1; row <= kRows; ++row) {
        for (int col = 0; col < kCols; ++col)
            grid.setTextMatrix(row, col,
                               QString::number(generator.generate64(), 16) +
                                   QString::number(generator.generate64(), 16));
    }
}

// The files of folder that a user sees: those whose name does not begin with ".".
QStringList visibleFiles(const QString& folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// True when every file a user sees in folder is empty or a whole workbook of the list.
::testing::AssertionResult onlyWholeLists(const QString& folder, const QString& firstCell) {
    for (const QString& name : visibleFiles(folder)) {
        const QString path = folder + QLatin1Char('/') + name;
        if (QFileInfo(path).size() == 0)
            continue;
        try {
            if (office::WorkbookWriter::fromTemplate(path).cellText(3, 1) != firstCell)
                return ::testing::AssertionFailure() << name.toStdString() << " holds another list";
        } catch (const std::exception& error) {
            return ::testing::AssertionFailure()
                   << name.toStdString() << " is not a whole workbook: " << error.what();
        }
    }
    return ::testing::AssertionSuccess();
}

class ExportOnShareTest : public ExportTest {
  protected:
    void SetUp() override {
        ExportTest::SetUp();
        if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        share = std::make_unique<SimulatedShare>();
        ASSERT_TRUE(share->mounted());
        folder = share->path(QStringLiteral("documents"));
        output::setExportFolder(folder);
        fillLargeList(grid);
    }
    // Exports the list; gives the message boxes after the question: the failure's box when
    // it is to fail.
    QStringList exportList(bool failing = false) {
        PromptScript prompts;
        prompts.expectMessage("Do you want to export this list to MS Excel?", ui::vbOK);
        if (failing)
            prompts.expectMessage("Could not save Excel file");
        output::ExportGridToExcel(grid, kListTitle, true);
        QStringList messages = prompts.messages();
        messages.removeFirst();
        return messages;
    }

    std::unique_ptr<SimulatedShare> share;
    QString folder;
    ui::GridModel grid;
};

TEST_F(ExportOnShareTest, AFailureAtAnyWriteFlushSyncOrClaimLeavesNoBrokenFileUnderItsName) {
    const QString firstCell = grid.textMatrix(1, 0);
    const int counted =
        share->failCall(SimulatedShare::Call::Write, QStringLiteral("*/documents/"), 0);
    ASSERT_EQ(exportList(), QStringList());
    const int writes = static_cast<int>(share->callsSeen(counted));
    share->clearCallRules();
    ASSERT_GT(writes, 1);
    const QStringList whole = visibleFiles(folder);
    ASSERT_EQ(whole.size(), 1);
    opened.clear();

    struct Moment {
        SimulatedShare::Call call;
        int nth;
    };
    // The lock call that claims the work folder first, while the folder holds no work folder
    // that a failure left (the next export's sweep claims those).
    QList<Moment> moments = {{SimulatedShare::Call::Lock, 1}};
    for (int nth = 1; nth <= writes; ++nth)
        moments << Moment{SimulatedShare::Call::Write, nth};
    moments << Moment{SimulatedShare::Call::Flush, 1} << Moment{SimulatedShare::Call::Sync, 1};
    for (const Moment& moment : moments) {
        SCOPED_TRACE(::testing::Message() << "call " << int(moment.call) << " #" << moment.nth);
        share->failCall(moment.call, QStringLiteral("*/documents/"), moment.nth, 1,
                        SimulatedShare::Then::ShareDrops);
        const QStringList messages = exportList(true);
        share->clearCallRules();
        share->fail(SimulatedShare::Fail::Off);
        ASSERT_EQ(messages.size(), 1);
        // The box names the file it was to be and says that the folder can't be reached.
        EXPECT_TRUE(messages[0].contains(folder + '/' + kListTitle)) << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains("network folder")) << messages[0].toStdString();
        EXPECT_EQ(opened, QStringList());
        EXPECT_EQ(visibleFiles(folder), whole);
        EXPECT_TRUE(onlyWholeLists(folder, firstCell));
    }
    // The next export, with the share back, removes what the failed ones left.
    ASSERT_EQ(exportList(), QStringList());
    ASSERT_EQ(opened.size(), 1);
    QStringList expected = {whole[0], QFileInfo(opened[0]).fileName()};
    expected.sort();
    EXPECT_EQ(
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
        expected);
    EXPECT_TRUE(onlyWholeLists(folder, firstCell));
}

TEST_F(ExportOnShareTest, ANamingWhoseAnswerWasLostIsOpenedWhereItWasDoneAndToldWhereNot) {
    grid.setRows(2);
    const QString firstCell = grid.textMatrix(1, 0);
    const QString name = kListTitle + ".xlsx";
    share->forEachFailedNaming(name, [&](bool done) {
        opened.clear();
        const QStringList messages = exportList(!done);
        if (done) {
            EXPECT_EQ(messages, QStringList());
            EXPECT_EQ(opened, QStringList{folder + '/' + name});
            EXPECT_EQ(visibleFiles(folder), QStringList{name});
            EXPECT_TRUE(onlyWholeLists(folder, firstCell));
        } else {
            ASSERT_EQ(messages.size(), 1);
            EXPECT_TRUE(messages[0].contains(folder + '/' + name)) << messages[0].toStdString();
            EXPECT_EQ(opened, QStringList());
            EXPECT_EQ(visibleFiles(folder), QStringList());
        }
        // Nothing of the work stays beside it.
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  visibleFiles(folder));
        QFile::remove(folder + '/' + name);
    });
}

// A share that carried the naming out and lost its answer, and refused the client's second
// asking as the name is taken (by this very file): the export is opened under that name, and
// takes no second one.
TEST_F(ExportOnShareTest, ANamingRefusedAsTakenOnceItWasDoneIsOpenedWhereItWasDone) {
    grid.setRows(2);
    const QString firstCell = grid.textMatrix(1, 0);
    const QString name = kListTitle + ".xlsx";
    struct Way {
        const char* what;
        bool exclusiveRename;
        SimulatedShare::Call call;
    };
    const Way ways[] = {{"the exclusive rename", true, SimulatedShare::Call::Rename},
                        {"a hard link", false, SimulatedShare::Call::Link}};
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        share->offerExclusiveRename(way.exclusiveRename);
        share->offerHardLinks(!way.exclusiveRename);
        share->failCallWith(EEXIST, way.call, name, 1, 1, SimulatedShare::Then::ShareStaysUp,
                            SimulatedShare::Outcome::CarriedOutAnswerLost);
        opened.clear();
        EXPECT_EQ(exportList(), QStringList());
        share->clearCallRules();
        EXPECT_EQ(opened, QStringList{folder + '/' + name});
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{name});
        EXPECT_TRUE(onlyWholeLists(folder, firstCell));
        QFile::remove(folder + '/' + name);
    }
}

}  // namespace
