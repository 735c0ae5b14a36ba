// The program whose installation lies in a network folder (the simulated share), started as a
// workstation starts it: from the folder, or through the launcher it made. It runs from its
// copy on the workstation's disk, so that a drop of the folder ends nothing; a start while the
// folder does not answer, hangs, or drops while the start copies the program waits with its box
// (never an end by a signal); a newer program placed in the folder, also by pointing a link at
// it, runs from the next start on; two workstations copying at once, one killed while it
// copies, a program written while it is copied or a copy that reads back wrong never run a
// copy that is not whole. The program is this test program, copied into the folder as
// "vesk": each workstation is a process started from there (or from its launcher), which runs
// the start as main() runs it.
#include <gtest/gtest.h>

#include <elf.h>
#include <signal.h>
#include <unistd.h>
#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QThread>
#include <QToolTip>
#include <algorithm>
#include <memory>
#include <vector>

#include "app/program_place.h"
#include "app/program_start.h"
#include "app/subsystem_wiring.h"
#include "calendar/frm_terminliste.h"
#include "calendar/start_view.h"
#include "core/db_connection.h"
#include "core/new_database.h"
#include "core/program_end.h"
#include "core/program_state.h"
#include "core/texts.h"
#include "editor/frm_terminsuche.h"
#include "platform/os/network_path.h"
#include "platform/os/program_copy.h"
#include "platform/os/running_image.h"
#include "platform/ui/grid_model.h"
#include "platform/ui/grid_view.h"
#include "platform/vb/conversions.h"
#include "settings/desktop_entry.h"
#include "settings/desktop_shortcut.h"
#include "settings/frm_vorgaben.h"
#include "support/file_barrier.h"
#include "support/program_file_reads.h"
#include "support/prompt_script.h"
#include "support/simulated_share.h"
#include "support/test_process.h"

namespace {

// What the test tells the workstation processes.
constexpr const char* kPlaceSync = "VESK_PLACE_SYNC";          // their barrier folder
constexpr const char* kPlacePhase = "VESK_PLACE_PHASE";        // what the start is to meet
constexpr const char* kPlaceAnswer = "VESK_PLACE_ANSWER";      // "retry" or "quit" at the box
constexpr const char* kPlaceTail = "VESK_PLACE_TAIL";          // the end of the program it runs
constexpr const char* kPlaceLanguage = "VESK_PLACE_LANGUAGE";  // its language (EN by default)
constexpr const char* kPlaceReason = "VESK_PLACE_REASON";      // the text of why no copy was made

QByteArray hashOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

QString runningFile() {
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString barrier(const char* name) {
    return qEnvironmentVariable(kPlaceSync) + QLatin1Char('/') + QLatin1String(name);
}

// The start in this process as main() runs it: the copy on this computer's disk first, then
// the start. False where it ended at the box of a program folder that does not answer; `ends`
// counts the ends of the program.
bool startAsTheProgram(int& ends) {
    core::setTextLanguage(qEnvironmentVariable(kPlaceLanguage, QStringLiteral("EN")));
    app::InstallSubsystems();
    calendar::InstallStartView();
    core::setProcessEnd([&ends] { ++ends; });
    if (!app::RunFromLocalDisk())
        return false;
    app::RunMain();
    return true;
}

// The program runs from a file on this computer's disk (where its installation lies in the
// network folder, its copy there), which holds what the installation's program file holds, and
// works with the installation.
void expectItRunsFromThisComputersDisk() {
    const QString program = os::programPlace().program;
    if (os::IsOnLocalDisk(program)) {
        EXPECT_TRUE(os::IsOnLocalDisk(runningFile())) << runningFile().toStdString();
    } else {
        EXPECT_TRUE(runningFile().startsWith(os::localProgramFolder()))
            << runningFile().toStdString() << ": "
            << os::DescribeCopyProblem(os::programPlace().notCopied).toStdString();
    }
    EXPECT_EQ(hashOf(runningFile()), hashOf(program));
    EXPECT_EQ(core::gAppPath, QFileInfo(program).absolutePath() + QLatin1Char('/'));
    EXPECT_TRUE(calendar::frmTerminlisteLoaded() && calendar::frmTerminliste().isVisible());
}

// The tooltip that the widget shows where the mouse rests on it holds `text` whole: wrapped
// within the screen.
void expectShownWholeInTooltip(QWidget* widget, const QString& text) {
    widget->window()->show();
    const QPoint at(widget->width() / 2, widget->height() / 2);
    QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &help);
    QLabel* tip = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->inherits("QTipLabel") && window->isVisible())
            tip = qobject_cast<QLabel*>(window);
    }
    ASSERT_NE(tip, nullptr) << "no tooltip shows";
    QTextDocument shown;
    shown.setHtml(tip->text());
    EXPECT_EQ(shown.toPlainText(), text);
    EXPECT_TRUE(tip->wordWrap());
    EXPECT_LE(tip->width(), widget->screen()->availableGeometry().width());
    QToolTip::hideText();
}

// The General tab of the settings says that the installation lies in the network, names the
// installation's program and the file that runs.
void expectTheGeneralTabTellsTheNetworkAndTheProgramThatRuns() {
    settings::ShowSettingsWindow(settings::kTabGeneral);
    const QString status = settings::frmVorgaben().lbInstallStatus->text();
    EXPECT_TRUE(status.contains(core::LoadText(1801))) << status.toStdString();
    EXPECT_TRUE(status.contains(os::programPlace().program)) << status.toStdString();
    EXPECT_TRUE(status.contains(runningFile())) << status.toStdString();
}

// A workstation: the start meets what its phase names.
// - "plain": the folder answers; no box. "together": the same, once all are ready to go.
//   "quiet": the same, without a look at the program in the folder afterwards.
// - "autostart": as plain, then the Workstation tab's autostart box is ticked.
// - "away": the folder does not answer; the one box is answered as kPlaceAnswer says once
//   the test brought the folder back. A newer program placed meanwhile runs in the process's
//   place after Try again, which starts this test again: it finds the box answered.
// - "network": the local folder can't take a copy; the program runs from the network folder
//   and says so in the status line, whole in its tooltip; the General tab of the settings
//   tells the installation as lying in the network.
// - "copied": as plain, and the General tab tells the installation as lying in the network and
//   names the copy that runs.
// - "gone": the program is no longer in the installation's folder, which answers: its box is
//   answered with Quit.
// - "hang": the folder does not answer at all (every call waits): the box shows all the same,
//   Try again shows it again while the folder still hangs, and that box is answered as
//   kPlaceAnswer says once the test let the folder answer again (retry) or not (quit).
// With kPlaceTail set, the program file it runs ends with that text.
TEST(ProgramOnShareProcess, StartsAsItsPhaseSays) {
    const QString phase = qEnvironmentVariable(kPlacePhase);
    if (phase.isEmpty())
        GTEST_SKIP() << "runs as a workstation of the tests below";
    if (phase == QLatin1String("together")) {
        touch(barrier("ready-") + QString::number(QCoreApplication::applicationPid()));
        waitFor(barrier("go"));
    }
    const bool boxAnswered = QFile::exists(barrier("answered"));
    PromptScript prompts;
    if (phase == QLatin1String("gone"))
        prompts.expectMessage("is no longer in its folder", ui::vbCancel);
    if (phase == QLatin1String("hang")) {
        const bool retry = qEnvironmentVariable(kPlaceAnswer) == QLatin1String("retry");
        prompts.expectMessage("can't be reached at the moment", ui::vbRetry).whenShown([] {
            touch(barrier("first-box"));
        });
        prompts.expectMessage("can't be reached at the moment", retry ? ui::vbRetry : ui::vbCancel)
            .whenShown([] {
                meet(qEnvironmentVariable(kPlaceSync), QStringLiteral("box"),
                     QStringLiteral("back"));
            });
    }
    if (phase == QLatin1String("away") && !boxAnswered) {
        const bool retry = qEnvironmentVariable(kPlaceAnswer) == QLatin1String("retry");
        prompts.expectMessage("can't be reached at the moment", retry ? ui::vbRetry : ui::vbCancel)
            .whenShown([] {
                meet(qEnvironmentVariable(kPlaceSync), QStringLiteral("box"),
                     QStringLiteral("back"));
                touch(barrier("answered"));
            });
    }
    int ends = 0;
    const bool started = startAsTheProgram(ends);
    EXPECT_EQ(prompts.pending(), 0u);
    if (!started) {
        EXPECT_EQ(ends, 1);
        EXPECT_TRUE(phase == QLatin1String("gone") ||
                    qEnvironmentVariable(kPlaceAnswer) == QLatin1String("quit"));
        EXPECT_FALSE(core::gDBIsOpen);
        return;
    }
    EXPECT_EQ(ends, 0);
    if (phase == QLatin1String("quiet")) {
        // Reads nothing more of the program in the folder (the test counts the start's reads).
        EXPECT_TRUE(calendar::frmTerminlisteLoaded() && calendar::frmTerminliste().isVisible());
    } else if (phase == QLatin1String("network")) {
        EXPECT_EQ(runningFile(), os::programPlace().program);
        QStatusBar* bar = calendar::frmTerminliste().StatusBar1;
        const QString said = bar->currentMessage();
        EXPECT_TRUE(said.startsWith(core::LoadText(4201).section(QStringLiteral("%s"), 0, 0)))
            << said.toStdString();
        EXPECT_TRUE(said.contains(os::localProgramFolder())) << said.toStdString();
        // Why, in the user's language.
        const QString reason = core::LoadText(qEnvironmentVariableIntValue(kPlaceReason));
        EXPECT_TRUE(said.contains(QStringLiteral("\": ") + reason + QLatin1Char(')')))
            << said.toStdString();
        expectShownWholeInTooltip(bar, said);
    } else {
        expectItRunsFromThisComputersDisk();
    }
    if (phase == QLatin1String("network") || phase == QLatin1String("copied"))
        expectTheGeneralTabTellsTheNetworkAndTheProgramThatRuns();
    if (const QString tail = qEnvironmentVariable(kPlaceTail); !tail.isEmpty()) {
        QFile running(runningFile());
        ASSERT_TRUE(running.open(QIODevice::ReadOnly));
        running.seek(running.size() - tail.size());
        EXPECT_EQ(running.readAll(), tail.toLatin1());
    }
    if (phase == QLatin1String("autostart")) {
        settings::ShowSettingsWindow(settings::kTabWorkstation);
        settings::FrmVorgaben& window = settings::frmVorgaben();
        prompts.expectMessage("to start automatically when the computer starts", ui::vbOK);
        QCheckBox* box = window.chkCreateAutostartLink;
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(4, box->height() / 2));
    }
    app::resetProgram();
}

// A workstation that works while the network folder drops: it started from the folder, and
// then, while the folder does not answer, opens the appointment window for the first time
// (so that the program's code for it is read from the program file now) and saves; it is
// told that the file can't be reached, and the same save works once the folder is back.
TEST(ProgramOnShareProcess, WorksThroughADrop) {
    if (qEnvironmentVariable(kPlacePhase) != QLatin1String("drop"))
        GTEST_SKIP() << "runs as the workstation of the test below";
    int ends = 0;
    PromptScript prompts;
    ASSERT_TRUE(startAsTheProgram(ends));
    ASSERT_TRUE(calendar::frmTerminlisteLoaded());
    calendar::FrmTerminliste& w = calendar::frmTerminliste();
    w.resize(1000, 700);
    QApplication::processEvents();
    meet(qEnvironmentVariable(kPlaceSync), QStringLiteral("started"), QStringLiteral("down"));

    // An empty cell of the first resource.
    ui::GridModel& g = w.grid();
    int row = g.fixedRows();
    while (row < g.rows() && w.TableCells.value(row, 1, 0) > 0)
        ++row;
    ASSERT_LT(row, g.rows());
    g.setTopRow(row);
    const QPoint cell(g.colPosPx(1) + 3, g.rowPosPx(row) + 3);
    QTest::mouseClick(w.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    // The window's list of text blocks can't be read.
    prompts.expectMessage("can't be reached");
    QTest::mouseDClick(w.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    ASSERT_TRUE(editor::frmTerminsucheLoaded());
    editor::FrmTerminsuche& appointment = editor::frmTerminsuche();
    ASSERT_TRUE(appointment.isVisible());
    const QString note = QStringLiteral("Kontrolle %1").arg(QCoreApplication::applicationPid());
    QTest::keyClicks(appointment.tbInfo, note);
    prompts.expectMessage("can't be reached");
    QTest::mouseClick(appointment.btnReservierung[1], Qt::LeftButton);
    EXPECT_EQ(prompts.pending(), 0u) << prompts.messages().join("|").toStdString();
    meet(qEnvironmentVariable(kPlaceSync), QStringLiteral("told"), QStringLiteral("back"));

    QTest::mouseClick(appointment.btnReservierung[1], Qt::LeftButton);
    const db::Recordset rows =
        core::gDB.openRecordset(QStringLiteral("SELECT Count(*) AS n FROM Termine WHERE Info = ?"),
                                db::RecordsetType::Snapshot, {vb::Variant(note)});
    EXPECT_EQ(vb::CLng(rows.value(QStringLiteral("n"))), 1);
    expectItRunsFromThisComputersDisk();
    EXPECT_EQ(ends, 0);
    app::resetProgram();
}

// The state of the process as the system lists it ('Z' for one whose threads have ended
// but the one still in a call), 0 where it is gone.
char processState(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    const qsizetype name = text.lastIndexOf(") ");
    return name < 0 || name + 2 >= text.size() ? 0 : text.at(name + 2);
}

// Where the program file has 32 bytes of padding after its first loaded segment, which a
// process maps but never uses (and a copy reads at its start): -1 where it has none.
qint64 paddingAfterFirstSegment(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    Elf64_Ehdr header{};
    if (file.read(reinterpret_cast<char*>(&header), sizeof header) != qint64(sizeof header))
        return -1;
    std::vector<Elf64_Phdr> loaded;
    for (int i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment{};
        file.seek(qint64(header.e_phoff) + qint64(i) * header.e_phentsize);
        if (file.read(reinterpret_cast<char*>(&segment), sizeof segment) != qint64(sizeof segment))
            return -1;
        if (segment.p_type == PT_LOAD)
            loaded.push_back(segment);
    }
    if (loaded.size() < 2 || loaded[0].p_offset + loaded[0].p_filesz + 32 > loaded[1].p_offset)
        return -1;
    return qint64(loaded[0].p_offset + loaded[0].p_filesz);
}

// An installation in the network folder as the move leaves it: the program (this test
// program, as "vesk"), its settings file and its database in one folder of the share.
class ProgramOnShare : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        share_ = std::make_unique<SimulatedShare>();
        ASSERT_TRUE(share_->mounted());
        ASSERT_TRUE(QDir().mkpath(share_->backingPath(QStringLiteral("practice"))));
        // Without its debugging information, which the program never reads, the copy is a
        // tenth of the size.
        program_ = build_.filePath(QStringLiteral("vesk"));
        const QString self = QCoreApplication::applicationFilePath();
        if (QProcess::execute(QStringLiteral("objcopy"),
                              {QStringLiteral("--strip-debug"), self, program_}) != 0) {
            QFile::remove(program_);
            ASSERT_TRUE(QFile::copy(self, program_));
        }
        placeProgram();
        core::CreateNewDatabase(share_->backingPath(QStringLiteral("practice/vesk.mdb")), {});
        QFile settings(share_->backingPath(QStringLiteral("practice/vesk.ini")));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("DBname=vesk.mdb\r\n");
    }

    QString installation() const { return share_->path(QStringLiteral("practice/")); }
    QString program() const { return installation() + QStringLiteral("vesk"); }

    // Places the program in the installation as the pages tell the administrator to: written
    // beside it and renamed over it. A newer program ends with `tail`.
    void placeProgram(const QByteArray& tail = {}) {
        const QString placed = share_->backingPath(QStringLiteral("practice/vesk"));
        QFile::remove(placed + QStringLiteral(".new"));
        ASSERT_TRUE(QFile::copy(program_, placed + QStringLiteral(".new")));
        QFile file(placed + QStringLiteral(".new"));
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(tail);
        file.close();
        ASSERT_EQ(::rename(QFile::encodeName(placed + QStringLiteral(".new")).constData(),
                           QFile::encodeName(placed).constData()),
                  0);
    }

    // A workstation's own folders: its home with desktop, data and configuration folders.
    struct Home {
        QTemporaryDir dir;
        QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }
        QString local() const { return path("data") + QStringLiteral("/vesk/programs/"); }
        // The launcher in the folder ("Desktop", "config/autostart").
        settings::DesktopEntry launcherEntry(const char* folder) const {
            QFile file(path(folder) + QStringLiteral("/Vesk.desktop"));
            settings::DesktopEntry entry;
            if (!file.open(QIODevice::ReadOnly) || !entry.parse(QString::fromUtf8(file.readAll())))
                return {};
            return entry;
        }
        // Its command.
        QStringList launcher(const char* folder) const {
            return settings::splitDesktopCommandLine(
                launcherEntry(folder).value(QStringLiteral("Exec")));
        }
    };

    // A start of the workstation whose folders `home` holds, running `command` (the program
    // and its arguments): the process, with a barrier folder of its own.
    std::unique_ptr<TestProcess> workstation(
        const Home& home, const QStringList& command, const QString& phase,
        const char* filter = "ProgramOnShareProcess.StartsAsItsPhaseSays") {
        auto process = std::make_unique<TestProcess>(QString::fromLatin1(filter));
        syncs_.push_back(std::make_unique<QTemporaryDir>());
        QDir().mkpath(home.path("run"));
        QFile::setPermissions(home.path("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ExeOwner);
        process->setVariable(QStringLiteral("HOME"), home.dir.path());
        process->setVariable(QStringLiteral("XDG_DATA_HOME"), home.path("data"));
        process->setVariable(QStringLiteral("XDG_CONFIG_HOME"), home.path("config"));
        process->setVariable(QStringLiteral("XDG_RUNTIME_DIR"), home.path("run"));
        process->setVariable(QString::fromLatin1(kPlaceSync), syncs_.back()->path());
        process->setVariable(QString::fromLatin1(kPlacePhase), phase);
        process->runAs(command.value(0), command.mid(1));
        return process;
    }
    // A start through the launcher in the folder of `home` as the desktop starts it: in the
    // launcher's working folder, which the desktop changes into first (a folder it can't change
    // into starts nothing), with its command.
    std::unique_ptr<TestProcess> throughLauncher(const Home& home, const char* folder,
                                                 const QString& phase) {
        auto process = workstation(home, home.launcher(folder), phase);
        process->process().setWorkingDirectory(
            home.launcherEntry(folder).value(QStringLiteral("Path")));
        return process;
    }
    QString syncOf(const std::unique_ptr<QTemporaryDir>& dir, const char* name) const {
        return dir->filePath(QLatin1String(name));
    }
    QString lastSync(const char* name) const { return syncOf(syncs_.back(), name); }

    // Waits for the file while the process runs; a process that ended first fails the test
    // at once, naming how it ended.
    static void waitWhileRunning(const QString& path, TestProcess& process) {
        QElapsedTimer waited;
        waited.start();
        while (!QFile::exists(path)) {
            if (!process.running()) {
                ADD_FAILURE() << "the workstation ended before " << path.toStdString() << ": "
                              << process.passes(0).message();
                return;
            }
            if (waited.elapsed() > 60000) {
                ADD_FAILURE() << "waited a minute for " << path.toStdString();
                return;
            }
            QThread::msleep(2);
        }
    }

    // The copies of the program in a workstation's local folder.
    static QStringList copiesIn(const Home& home) {
        return QDir(home.local() + QStringLiteral("copies/vesk"))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    // The folder's files with their sizes and modification times.
    static QStringList snapshot(const QString& folder) {
        QStringList files;
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            files << QStringLiteral("%1 %2 %3")
                         .arg(info.filePath())
                         .arg(info.size())
                         .arg(info.lastModified().toMSecsSinceEpoch());
        }
        files.sort();
        return files;
    }

    // The reads of the program file that a start of the workstation from the folder makes:
    // its own pages first, then, where it makes its copy, the copy's, which come last.
    quint64 readsOfAStart(const Home& home) {
        const int counted =
            share_->failCall(SimulatedShare::Call::Read, QStringLiteral("practice/vesk"), 0);
        const auto start = workstation(home, {program()}, QStringLiteral("quiet"));
        EXPECT_TRUE(start->start());
        EXPECT_TRUE(start->passes());
        const quint64 reads = share_->callsSeen(counted);
        share_->clearCallRules();
        return reads;
    }
    // A read of the copy that a first start makes: the middle one of the reads it makes beyond
    // those of a later start. How many reads the start's own pages take varies by a few from
    // start to start (the threads that read them meet the share in another order), so a read
    // counted from the end could fall before the copy or after the last read.
    int aReadOfTheCopy() {
        const Home home;
        const quint64 first = readsOfAStart(home);
        const quint64 later = readsOfAStart(home);
        EXPECT_GT(first, later + 4) << "a first start reads its copy beyond a later one";
        return int(later + (first - later) / 2);
    }

    // Waits until the call of the rule (of the share, by default the installation's) is held
    // while the process runs.
    void waitUntilHeld(int rule, TestProcess& process, SimulatedShare* share = nullptr) {
        if (share == nullptr)
            share = share_.get();
        QElapsedTimer waited;
        waited.start();
        while (!share->callHeld(rule) && process.running() && waited.elapsed() < 60000)
            QThread::msleep(2);
        ASSERT_TRUE(share->callHeld(rule)) << process.passes(0).message();
    }

    std::unique_ptr<SimulatedShare> share_;
    QTemporaryDir build_;
    QString program_;
    std::vector<std::unique_ptr<QTemporaryDir>> syncs_;
};

// The same drop for a workstation started from the installation in the network folder and for
// one whose program lies on its own disk, its settings file naming the database in the folder.
TEST_F(ProgramOnShare, AWorkstationKeepsWorkingWhileTheFolderDrops) {
    QTemporaryDir local;
    ASSERT_TRUE(QFile::copy(program_, local.filePath(QStringLiteral("vesk"))));
    QFile settings(local.filePath(QStringLiteral("vesk.ini")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("DBname=" + QFile::encodeName(installation()) + "vesk.mdb\r\n");
    settings.close();
    for (const QString& started : {program(), local.filePath(QStringLiteral("vesk"))}) {
        SCOPED_TRACE(started.toStdString());
        Home home;
        const auto station = workstation(home, {started}, QStringLiteral("drop"),
                                         "ProgramOnShareProcess.WorksThroughADrop");
        ASSERT_TRUE(station->start());
        waitWhileRunning(lastSync("started"), *station);
        share_->fail(SimulatedShare::Fail::Eio);
        touch(lastSync("down"));
        waitWhileRunning(lastSync("told"), *station);
        share_->fail(SimulatedShare::Fail::Off);
        touch(lastSync("back"));
        EXPECT_TRUE(station->passes());
    }
}

TEST_F(ProgramOnShare, AStartThroughItsLauncherWaitsForTheFolderAndTakesUpANewerProgram) {
    Home home;
    // A launcher that an earlier version made, and its copy in the desktop's application menu:
    // they start the program in the network folder.
    for (const char* folder : {"Desktop", "data/applications"}) {
        QDir().mkpath(home.path(folder));
        QFile old(home.path(folder) + QStringLiteral("/Vesk.desktop"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(settings::ShortcutText(QStringLiteral("Vesk"), program(), {},
                                         QStringLiteral("Vesk"),
                                         share_->path(QStringLiteral("practice")))
                      .toUtf8());
    }

    // Started from it, the program runs from its copy and makes it start the copy from now on,
    // as the autostart launcher ticked on the Workstation tab does.
    const QStringList toTheCopy = {home.local() + QStringLiteral("vesk"),
                                   QString::fromLatin1(os::kInstallationOption), installation()};
    {
        const auto first = throughLauncher(home, "Desktop", QStringLiteral("autostart"));
        ASSERT_TRUE(first->start());
        EXPECT_TRUE(first->passes());
    }
    EXPECT_EQ(home.launcher("Desktop"), toTheCopy);
    EXPECT_EQ(home.launcher("data/applications"), toTheCopy);
    EXPECT_EQ(home.launcher("config/autostart"), toTheCopy);
    const QStringList copies = copiesIn(home);
    ASSERT_EQ(copies.size(), 1) << copies.join(' ').toStdString();

    // Started through the launcher while the folder does not answer: one box, then the start
    // once the folder is back, or the end with nothing written.
    for (const char* answer : {"retry", "quit"}) {
        SCOPED_TRACE(answer);
        const QStringList before = snapshot(share_->backingPath(QStringLiteral("practice")));
        share_->fail(SimulatedShare::Fail::Eio);
        // Through the desktop's launcher, and through the menu's.
        const auto start = throughLauncher(
            home, QLatin1String(answer) == QLatin1String("retry") ? "Desktop" : "data/applications",
            QStringLiteral("away"));
        start->setVariable(QString::fromLatin1(kPlaceAnswer), QString::fromLatin1(answer));
        ASSERT_TRUE(start->start());
        waitWhileRunning(lastSync("box"), *start);
        if (QLatin1String(answer) == QLatin1String("retry"))
            share_->fail(SimulatedShare::Fail::Off);
        touch(lastSync("back"));
        EXPECT_TRUE(start->passes());
        share_->fail(SimulatedShare::Fail::Off);
        if (QLatin1String(answer) == QLatin1String("quit")) {
            EXPECT_EQ(snapshot(share_->backingPath(QStringLiteral("practice"))), before);
        }
        EXPECT_EQ(copiesIn(home), copies);
    }

    // A newer program placed in the folder while it does not answer runs after Try again,
    // started with the computer.
    share_->fail(SimulatedShare::Fail::Eio);
    placeProgram("newer program");
    const auto newer = throughLauncher(home, "config/autostart", QStringLiteral("away"));
    newer->setVariable(QString::fromLatin1(kPlaceAnswer), QStringLiteral("retry"));
    newer->setVariable(QString::fromLatin1(kPlaceTail), QStringLiteral("newer program"));
    ASSERT_TRUE(newer->start());
    waitWhileRunning(lastSync("box"), *newer);
    share_->fail(SimulatedShare::Fail::Off);
    touch(lastSync("back"));
    EXPECT_TRUE(newer->passes());
    // The local folder holds the newer copy, which the stable name starts, and the one before.
    const QStringList now = copiesIn(home);
    EXPECT_EQ(now.size(), 2) << now.join(' ').toStdString();
    EXPECT_TRUE(now.contains(copies.first()));
    EXPECT_EQ(hashOf(home.local() + QStringLiteral("vesk")),
              hashOf(share_->backingPath(QStringLiteral("practice/vesk"))));
}

TEST_F(ProgramOnShare, TwoWorkstationsCopyAtOnceAndACopyCutByAKillIsNeverRun) {
    Home first;
    Home second;
    {
        const auto start = workstation(first, {program()}, QStringLiteral("plain"));
        ASSERT_TRUE(start->start());
        EXPECT_TRUE(start->passes());
    }
    const QStringList old = copiesIn(first);
    ASSERT_EQ(old.size(), 1);
    const QStringList launcher = {first.local() + QStringLiteral("vesk"),
                                  QString::fromLatin1(os::kInstallationOption), installation()};

    // A newer program, whose copy the first workstation's next start makes; the start is
    // killed while it reads the program from the folder.
    placeProgram("newer program");
    const int held =
        share_->holdCall(SimulatedShare::Call::Read, QStringLiteral("practice/vesk"), 3);
    {
        const auto killed = workstation(first, launcher, QStringLiteral("plain"));
        ASSERT_TRUE(killed->start());
        QElapsedTimer waited;
        waited.start();
        while (!share_->callHeld(held) && killed->running() && waited.elapsed() < 60000)
            QThread::msleep(2);
        ASSERT_TRUE(share_->callHeld(held));
        // Half written, the copy has no name a start would run, and the stable name still
        // starts the copy before.
        QStringList half = copiesIn(first);
        half.removeAll(old.first());
        ASSERT_EQ(half.size(), 1);
        EXPECT_TRUE(half.first().startsWith(QLatin1Char('.'))) << half.first().toStdString();
        EXPECT_EQ(QFileInfo(first.local() + QStringLiteral("vesk")).canonicalFilePath(),
                  QFileInfo(first.local() + QStringLiteral("copies/vesk/") + old.first() +
                            QStringLiteral("/vesk"))
                      .canonicalFilePath());
        // The read it waits for goes on once the process is killed.
        ::kill(pid_t(killed->process().processId()), SIGKILL);
        share_->releaseCall(held);
        ASSERT_TRUE(killed->process().waitForFinished(60000));
        EXPECT_EQ(killed->process().exitStatus(), QProcess::CrashExit);
    }

    // Both workstations start together: the one from its launcher, the other from the folder.
    QTemporaryDir together;
    std::vector<std::unique_ptr<TestProcess>> starts;
    starts.push_back(workstation(first, launcher, QStringLiteral("together")));
    starts.push_back(workstation(second, {program()}, QStringLiteral("together")));
    for (const auto& start : starts) {
        start->setVariable(QString::fromLatin1(kPlaceSync), together.path());
        start->setVariable(QString::fromLatin1(kPlaceTail), QStringLiteral("newer program"));
        ASSERT_TRUE(start->start());
    }
    QElapsedTimer waited;
    waited.start();
    while (QDir(together.path()).entryList({QStringLiteral("ready-*")}).size() < 2 &&
           starts[0]->running() && starts[1]->running() && waited.elapsed() < 60000)
        QThread::msleep(2);
    touch(together.filePath(QStringLiteral("go")));
    for (auto& start : starts)
        EXPECT_TRUE(start->passes());
    for (const Home* home : {&first, &second}) {
        const QStringList copies = copiesIn(*home);
        for (const QString& copy : copies)
            EXPECT_FALSE(copy.startsWith(QLatin1Char('.'))) << copy.toStdString();
        EXPECT_EQ(hashOf(home->local() + QStringLiteral("vesk")),
                  hashOf(share_->backingPath(QStringLiteral("practice/vesk"))));
    }
}

TEST_F(ProgramOnShare, WhereNoCopyCanBeMadeTheProgramRunsFromTheFolderAndSaysWhy) {
    // In each language of the program.
    for (const char* language : {"EN", "DE", "SP"}) {
        SCOPED_TRACE(language);
        Home home;
        // The user's data folder lies in the network folder itself.
        const auto start = workstation(home, {program()}, QStringLiteral("network"));
        start->setVariable(QStringLiteral("XDG_DATA_HOME"), share_->path(QStringLiteral("data")));
        start->setVariable(QString::fromLatin1(kPlaceLanguage), QString::fromLatin1(language));
        // It lies on the program's own file system.
        start->setVariable(QString::fromLatin1(kPlaceReason), QStringLiteral("4382"));
        ASSERT_TRUE(start->start());
        EXPECT_TRUE(start->passes());
        EXPECT_FALSE(QFileInfo::exists(share_->backingPath(QStringLiteral("data"))));
    }
}

TEST_F(ProgramOnShare, ADropWhileAStartCopiesTheProgramIsToldAndTryAgainStartsIt) {
    const int copyRead = aReadOfTheCopy();
    Home home;
    // The first start of the workstation, then a later one that copies a newer program: the
    // share drops at a read of the copy and is back once the box shows.
    for (const char* tail : {"", "newer program"}) {
        SCOPED_TRACE(tail);
        if (*tail != 0)
            placeProgram(tail);
        const int held =
            share_->holdCall(SimulatedShare::Call::Read, QStringLiteral("practice/vesk"), copyRead);
        const auto start = workstation(home, {program()}, QStringLiteral("away"));
        start->setVariable(QString::fromLatin1(kPlaceAnswer), QStringLiteral("retry"));
        start->setVariable(QString::fromLatin1(kPlaceTail), QString::fromLatin1(tail));
        ASSERT_TRUE(start->start());
        waitUntilHeld(held, *start);
        share_->fail(SimulatedShare::Fail::Eio);
        share_->releaseCall(held);
        waitWhileRunning(lastSync("box"), *start);
        share_->fail(SimulatedShare::Fail::Off);
        touch(lastSync("back"));
        EXPECT_TRUE(start->passes());
        share_->clearCallRules();
    }
    // A later start from the folder whose copy is whole: the share drops at one of the reads of
    // its own pages (what it reads last before it runs its copy), and the start waits for it.
    const quint64 laterReads = readsOfAStart(home);
    ASSERT_GT(laterReads, 12u);
    share_->failCall(SimulatedShare::Call::Read, QStringLiteral("practice/vesk"),
                     int(laterReads) - 10, 1, SimulatedShare::Then::ShareDrops);
    const auto start = workstation(home, {program()}, QStringLiteral("plain"));
    start->setVariable(QString::fromLatin1(kPlaceTail), QStringLiteral("newer program"));
    const quint64 failedBefore = share_->callsFailedInAll();
    ASSERT_TRUE(start->start());
    QElapsedTimer waited;
    waited.start();
    while (share_->callsFailedInAll() < failedBefore + 3 && start->running() &&
           waited.elapsed() < 60000)
        QThread::msleep(2);
    share_->fail(SimulatedShare::Fail::Off);
    share_->clearCallRules();
    EXPECT_GE(share_->callsFailedInAll(), failedBefore + 3);
    EXPECT_TRUE(start->passes());
}

// A start from the folder whose folder drops at a read of the program file from the first one
// its code makes on, after the system's and its loader's and the one of the page of its first
// instruction, which no code of the program can guard: its guard sets its watch of SIGBUS before
// any read of its own, and takes its other pages. A later start finds the copy the workstation
// made at its first start.
class ProgramOnShareDrops : public ProgramOnShare {
  protected:
    void SetUp() override {
        ProgramOnShare::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const auto first = workstation(home_, {program()}, QStringLiteral("plain"));
        ASSERT_TRUE(first->start());
        ASSERT_TRUE(first->passes());
    }

    // A start of the workstation whose folders `home` holds, its folder dropping at its code's
    // `after`-th read of the program file, the phase it meets. It starts through a shell that
    // runs it in its place: the start of a process waits until the process runs another
    // program, and this one's first reads are held.
    std::unique_ptr<TestProcess> startDropping(const Home& home, int after, const QString& phase,
                                               int* rule) {
        const QString file = QStringLiteral("practice/vesk");
        const int hold = share_->holdCallsFrom(SimulatedShare::Call::Read, file, 1);
        auto start = workstation(home, {program()}, phase);
        start->setVariable(QString::fromLatin1(kPlaceAnswer), QStringLiteral("retry"));
        start->setVariable(QStringLiteral("ASAN_OPTIONS"),
                           SanitizerOptionsLeavingBusErrorsToTheProgram());
        start->setChannelMode(QProcess::MergedChannels);
        start->startThrough(QStringLiteral("/bin/sh"),
                            {QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$@\"")});
        EXPECT_TRUE(start->start());
        *rule = -1;
        const CodeReads reads =
            ArmAtTheCodesFirstRead(*share_, file, hold, start->process().processId(), [&] {
                *rule = share_->failCall(SimulatedShare::Call::Read, file, after, 1,
                                         SimulatedShare::Then::ShareDrops);
            });
        EXPECT_TRUE(reads.armed) << "the start's code read nothing";
        EXPECT_TRUE(reads.watching) << "the code read before it watched for SIGBUS";
        return start;
    }

    Home home_;
};

// A drop of 1.5 seconds, shorter than the wait for the program's pages, at each of the first 40
// reads of a later start's code: the start waits for the folder and goes on as if nothing
// happened, without a box, never ending by a signal.
TEST_F(ProgramOnShareDrops, ADropOfAMomentAtAnyReadIsWaitedFor) {
    int dropped = 0;
    for (int after = 1; after <= 40; ++after) {
        SCOPED_TRACE(testing::Message() << "read " << after << " of the code");
        int rule = 0;
        const auto start = startDropping(home_, after, QStringLiteral("plain"), &rule);
        if (KeepDownAfterTheDrop(*share_, rule, 1500, [&start] { return start->running(); }))
            ++dropped;
        EXPECT_TRUE(start->passes());
        if (HasFailure())
            return;
    }
    // The start reads the program's pages in about as many reads: most of them met the drop.
    EXPECT_GE(dropped, 30);
}

// A drop of 15 seconds, longer than that wait, at the first read of a later start's code, one in
// the middle of the program's pages and the 40th: the start runs the copy the workstation has,
// which shows the box of a folder that can't be reached; Try again, once the folder is back,
// starts the program.
TEST_F(ProgramOnShareDrops, ALongDropShowsTheBoxAndTryAgainStartsTheProgram) {
    for (const int after : {1, 20, 40}) {
        SCOPED_TRACE(testing::Message() << "read " << after << " of the code");
        int rule = 0;
        const auto start = startDropping(home_, after, QStringLiteral("away"), &rule);
        QElapsedTimer down;
        while (share_->callsFailed(rule) == 0 && start->running())
            QThread::msleep(1);
        down.start();
        ASSERT_GT(share_->callsFailed(rule), 0u) << start->passes(0).message();
        waitWhileRunning(lastSync("box"), *start);
        QThread::msleep(std::max<qint64>(0, 15000 - down.elapsed()));
        share_->fail(SimulatedShare::Fail::Off);
        share_->clearCallRules();
        touch(lastSync("back"));
        EXPECT_TRUE(start->passes());
        EXPECT_TRUE(QFile::exists(lastSync("answered")));
        if (HasFailure())
            return;
    }
}

// A first start (no copy on this computer yet) whose folder drops at the first read of its code
// or at one in the middle of the program's pages: a drop of 1.5 seconds is waited for, and the
// program runs from the copy it makes; where the folder stays away for 12 seconds, longer than
// the wait, the program can't run without its pages, and it ends with the watch's line, which
// names the folder, never by the signal.
TEST_F(ProgramOnShareDrops, AFirstStartWaitsForTheFolderOrEndsWithTheWatchsLine) {
    for (const int after : {1, 20}) {
        for (const int milliseconds : {1500, 12000}) {
            SCOPED_TRACE(testing::Message() << "read " << after << " of the code, a drop of "
                                            << milliseconds << " ms");
            const Home home;
            int rule = 0;
            const auto start = startDropping(home, after, QStringLiteral("plain"), &rule);
            EXPECT_TRUE(KeepDownAfterTheDrop(*share_, rule, milliseconds,
                                             [&start] { return start->running(); }));
            if (milliseconds < os::kImageWaitSeconds * 1000) {
                EXPECT_TRUE(start->passes());
                EXPECT_EQ(copiesIn(home).size(), 1);
                continue;
            }
            QProcess& process = start->process();
            ASSERT_TRUE(process.waitForFinished(60000));
            EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(process.exitCode(), os::kExitFolderDropped);
            EXPECT_EQ(QString::fromLocal8Bit(process.readAll()),
                      QStringLiteral("vesk: the network folder that holds the program does not "
                                     "answer (") +
                          share_->path(QStringLiteral("practice")) +
                          QStringLiteral("); the program ends. Start it again once the folder "
                                         "answers.\n"));
            EXPECT_TRUE(copiesIn(home).isEmpty());
            if (HasFailure())
                return;
        }
    }
}

// The copy's checks against its source: a program written while it is copied (a byte already
// copied and one not yet) is copied again as it lies there then; a copy that, read back, does
// not hold what was read (a disk that changed a byte) never runs. The user's data folder lies
// on a FUSE file system of this computer (as an encrypted home folder), which takes the copy.
TEST_F(ProgramOnShare, ACopyRunsOnlyWhereItHoldsTheProgramAsItLies) {
    const int copyRead = aReadOfTheCopy();
    QFile placed(share_->backingPath(QStringLiteral("practice/vesk")));
    const qint64 size = placed.size();
    // The padding after the first segment, which the program never uses.
    const qint64 padding = paddingAfterFirstSegment(placed.fileName());
    ASSERT_GT(padding, 0) << "no padding after the program file's first segment";
    SimulatedShare homeDisk;
    ASSERT_TRUE(homeDisk.mounted());
    Home home;
    {
        const int held =
            share_->holdCall(SimulatedShare::Call::Read, QStringLiteral("practice/vesk"), copyRead);
        const auto start = workstation(home, {program()}, QStringLiteral("copied"));
        start->setVariable(QStringLiteral("XDG_DATA_HOME"), homeDisk.path(QStringLiteral("data")));
        ASSERT_TRUE(start->start());
        waitUntilHeld(held, *start);
        ASSERT_TRUE(placed.open(QIODevice::ReadWrite));
        for (const qint64 at : {padding, size - 16}) {
            placed.seek(at);
            placed.write("written in place");
        }
        placed.close();
        share_->releaseCall(held);
        EXPECT_TRUE(start->passes());
        share_->clearCallRules();
    }
    const QString copies = homeDisk.backingPath(QStringLiteral("data/vesk/programs/copies/vesk"));
    const QStringList made = QDir(copies).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(made.size(), 1) << made.join(' ').toStdString();
    EXPECT_EQ(hashOf(copies + QLatin1Char('/') + made.first() + QStringLiteral("/vesk")),
              hashOf(placed.fileName()));

    // A newer program, whose copy is read back from the disk after it changed a byte.
    placeProgram("newer program");
    const int held = homeDisk.holdCall(SimulatedShare::Call::Read, QStringLiteral("*/.work-"), 1);
    const auto start = workstation(home, {program()}, QStringLiteral("network"));
    start->setVariable(QStringLiteral("XDG_DATA_HOME"), homeDisk.path(QStringLiteral("data")));
    // The copy does not hold what was read.
    start->setVariable(QString::fromLatin1(kPlaceReason), QStringLiteral("4384"));
    ASSERT_TRUE(start->start());
    waitUntilHeld(held, *start, &homeDisk);
    const QStringList work =
        QDir(copies).entryList({QStringLiteral(".work-*")}, QDir::Dirs | QDir::Hidden);
    ASSERT_EQ(work.size(), 1);
    QFile copy(copies + QLatin1Char('/') + work.first() + QStringLiteral("/vesk"));
    ASSERT_TRUE(copy.open(QIODevice::ReadWrite));
    copy.seek(copy.size() - 1);
    const char last = copy.read(1).at(0);
    copy.seek(copy.size() - 1);
    copy.write(QByteArray(1, char(last ^ 1)));
    copy.close();
    homeDisk.releaseCall(held);
    EXPECT_TRUE(start->passes());
    EXPECT_EQ(QDir(copies).entryList(QDir::Dirs | QDir::NoDotAndDotDot), made);
}

// The installation's program placed as a link to a versioned file, as an administrator keeps
// versions apart: the copy and the launchers take the link's name, an update placed by
// pointing the link at a newer file runs from the next start through a launcher on, also once
// the old file is removed; and a program removed from the folder is told as such.
TEST_F(ProgramOnShare, AnUpdatePlacedByPointingALinkIsTakenUp) {
    const QString link = share_->backingPath(QStringLiteral("practice/vesk"));
    const auto pointAt = [&link](const char* target) {
        const QByteArray made = QFile::encodeName(link + QStringLiteral(".new"));
        ASSERT_EQ(::symlink(target, made.constData()), 0);
        ASSERT_EQ(::rename(made.constData(), QFile::encodeName(link).constData()), 0);
    };
    ASSERT_TRUE(QFile::rename(link, link + QStringLiteral("-1")));
    pointAt("vesk-1");
    Home home;
    {
        const auto first = workstation(home, {program()}, QStringLiteral("autostart"));
        ASSERT_TRUE(first->start());
        EXPECT_TRUE(first->passes());
    }
    EXPECT_EQ(home.launcher("config/autostart"),
              QStringList({home.local() + QStringLiteral("vesk"),
                           QString::fromLatin1(os::kInstallationOption), installation()}));
    EXPECT_EQ(copiesIn(home).size(), 1);

    // Version 2 placed beside it, and the link pointed at it; then version 1 removed.
    ASSERT_TRUE(QFile::copy(program_, link + QStringLiteral("-2")));
    {
        QFile newer(link + QStringLiteral("-2"));
        ASSERT_TRUE(newer.open(QIODevice::Append));
        newer.write("version 2");
    }
    pointAt("vesk-2");
    for (const bool oldRemoved : {false, true}) {
        SCOPED_TRACE(oldRemoved);
        if (oldRemoved) {
            ASSERT_TRUE(QFile::remove(link + QStringLiteral("-1")));
        }
        const auto start = throughLauncher(home, "config/autostart", QStringLiteral("plain"));
        start->setVariable(QString::fromLatin1(kPlaceTail), QStringLiteral("version 2"));
        ASSERT_TRUE(start->start());
        EXPECT_TRUE(start->passes());
    }

    // The program removed from the folder, which answers.
    ASSERT_TRUE(QFile::remove(link));
    const auto gone = throughLauncher(home, "config/autostart", QStringLiteral("gone"));
    ASSERT_TRUE(gone->start());
    EXPECT_TRUE(gone->passes());
}

// A start through its launcher while the folder does not answer at all (a hard mount whose
// server is gone): its box shows all the same, and again at Try again while the folder still
// hangs; Try again once it answers starts the program, Quit ends it at once.
TEST_F(ProgramOnShare, AStartWhileTheFolderHangsShowsItsBox) {
    Home home;
    {
        const auto first = workstation(home, {program()}, QStringLiteral("autostart"));
        ASSERT_TRUE(first->start());
        EXPECT_TRUE(first->passes());
    }
    for (const char* answer : {"retry", "quit"}) {
        SCOPED_TRACE(answer);
        const bool retry = QLatin1String(answer) == QLatin1String("retry");
        share_->fail(SimulatedShare::Fail::Hang);
        const auto start = throughLauncher(home, "config/autostart", QStringLiteral("hang"));
        start->setVariable(QString::fromLatin1(kPlaceAnswer), QString::fromLatin1(answer));
        ASSERT_TRUE(start->start());
        waitWhileRunning(lastSync("box"), *start);
        EXPECT_TRUE(QFile::exists(lastSync("first-box")));
        if (retry) {
            share_->fail(SimulatedShare::Fail::Off);
            touch(lastSync("back"));
            EXPECT_TRUE(start->passes());
            continue;
        }
        // Quit ends the process while its look at the folder still waits: its main thread
        // ends at once; the system reaps the process only once the look's call returns (the
        // simulated share's calls can't be broken off, as a hard mount's can).
        touch(lastSync("back"));
        QProcess& process = start->process();
        QElapsedTimer waited;
        waited.start();
        while (processState(process.processId()) != 'Z' && waited.elapsed() < 60000)
            QThread::msleep(2);
        EXPECT_EQ(processState(process.processId()), 'Z');
        share_->fail(SimulatedShare::Fail::Off);
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
        EXPECT_FALSE(QFile::exists(lastSync("answered")));
    }
}

}  // namespace
