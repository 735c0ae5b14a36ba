#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <memory>

#include "export_fixture.h"
#include "output/grid_export.h"
#include "output/word_export.h"
#include "platform/office/document_filler.h"
#include "platform/office/workbook_writer.h"
#include "platform/ui/grid_model.h"
#include "support/file_barrier.h"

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
    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kTaskVariable), sync + QLatin1Char('|') + folder);
    second.setProcessEnvironment(environment);
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=ExportWorkstationProcess.SecondWorkstationExports")});
    ASSERT_TRUE(second.waitForStarted());
    const QStringList mine = exportLetterAndList(
        sync, QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("Ann First"));
    ASSERT_TRUE(second.waitForFinished(120000));
    ASSERT_EQ(second.exitCode(), 0);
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
