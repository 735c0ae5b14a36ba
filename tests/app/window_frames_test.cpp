// Every window of the program under a real window manager (openbox on a virtual X server
// of 1024x768), in each language: opened the first time after a start and again, its
// frame (title bar and borders, as the window manager drew them) lies whole on the screen
// and it shows no text cut. Questions open centred on the window that asks them.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <string>
#include <utility>

#include "calendar/frm_copy_termine.h"
#include "config/color_selector.h"
#include "config/frm_pages_config.h"
#include "config/frm_resource_config.h"
#include "config/frm_resourcen.h"
#include "core/date_picker.h"
#include "core/help_window.h"
#include "core/input_box.h"
#include "core/text_window.h"
#include "core/texts.h"
#include "cut_texts.h"
#include "editor/frm_matching_days_list.h"
#include "editor/frm_terminsuche.h"
#include "managed_frames.h"
#include "output/frm_print_options.h"
#include "persons/frm_adressen.h"
#include "persons/frm_birthdays.h"
#include "platform/ui/form_registry.h"
#include "platform/ui/grid_view.h"
#include "running_program.h"
#include "settings/frm_memo.h"
#include "settings/frm_vorgaben.h"
#include "support/prompt_script.h"
#include "support/test_process.h"
#include "support/window_manager_display.h"

namespace {

// The windows run in a second process of this program on the test's display.
constexpr const char* kDisplayVariable = "VESK_TEST_WINDOW_MANAGER_DISPLAY";

TEST(WindowManager, EveryWindowOpensWithItsFrameOnScreenAndItsTextsWhole) {
    WindowManagerDisplay display;
    const WindowManagerDisplay::Start started = display.start(1024, 768);
    if (started == WindowManagerDisplay::Start::Missing)
        GTEST_SKIP() << display.why().toStdString();
    ASSERT_TRUE(started == WindowManagerDisplay::Start::Running) << display.why().toStdString();
    // A start of its own for each language: each window's first opening after a start.
    for (const char* language : {"EN", "DE", "SP"}) {
        QProcessEnvironment environment = display.programEnvironment();
        environment.insert(QString::fromLatin1(kDisplayVariable), display.name());
        TestProcess windows(
            QStringLiteral("UnderWindowManager/WindowFrames.*/") + QLatin1String(language),
            environment);
        ASSERT_TRUE(windows.start()) << language;
        EXPECT_TRUE(windows.passes(180000)) << language;
    }
}

// The test above skips only where Xvfb or openbox is not installed: where either is
// installed but does not start, it fails and shows what that program printed. Stand-ins
// that end at once take the place of the programs through PATH.
TEST(WindowManager, FailsWhereXvfbOrOpenboxIsInstalledButDoesNotStart) {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (xvfb.isEmpty() || openbox.isEmpty())
        GTEST_SKIP() << "needs Xvfb and openbox (scripts/deps installs them)";
    // A program that prints its complaint and ends at once; empty: the real one.
    const QString standIn = QStringLiteral("#!/bin/sh\necho \"%1\" >&2\nexit 1\n");
    const struct {
        const char* programs;
        QString xvfb;     // a stand-in's script, the real program's path, or empty: none
        QString openbox;  // the same
        bool fails;
        const char* printed;
    } cases[] = {
        {"Xvfb that ends at once", standIn.arg(QStringLiteral("no screens found, stand-in")),
         openbox, true, "no screens found, stand-in"},
        {"openbox that ends at once", xvfb,
         standIn.arg(QStringLiteral("cannot open the display, stand-in")), true,
         "cannot open the display, stand-in"},
        {"neither installed", {}, {}, false, "needs Xvfb and openbox"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.programs);
        QTemporaryDir path;
        ASSERT_TRUE(path.isValid());
        for (const auto& [name, program] : {std::pair{QStringLiteral("Xvfb"), c.xvfb},
                                            std::pair{QStringLiteral("openbox"), c.openbox}}) {
            const QString file = path.filePath(name);
            if (program.startsWith(QLatin1String("#!"))) {
                QFile script(file);
                ASSERT_TRUE(script.open(QIODevice::WriteOnly));
                script.write(program.toUtf8());
                script.close();
                script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            } else if (!program.isEmpty()) {
                ASSERT_TRUE(QFile::link(program, file));
            }
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PATH"), path.path());
        TestProcess test(
            QStringLiteral("WindowManager.EveryWindowOpensWithItsFrameOnScreenAndItsTextsWhole"),
            environment);
        test.setChannelMode(QProcess::MergedChannels);
        ASSERT_TRUE(test.start());
        // A chosen test that skips fails its process as one that fails does: its output
        // tells the two apart.
        EXPECT_FALSE(test.passes(60000));
        const QString output = QString::fromLocal8Bit(test.process().readAll());
        const QLatin1String failed("[  FAILED  ]");
        const QLatin1String skipped("[  SKIPPED ]");
        EXPECT_TRUE(output.contains(c.fails ? failed : skipped)) << output.toStdString();
        EXPECT_FALSE(output.contains(c.fails ? skipped : failed)) << output.toStdString();
        EXPECT_TRUE(output.contains(QLatin1String(c.printed))) << output.toStdString();
    }
}

class WindowFrames : public RunningProgram, public ::testing::WithParamInterface<const char*> {
  protected:
    void SetUp() override {
        if (qEnvironmentVariable(kDisplayVariable).isEmpty())
            GTEST_SKIP() << "runs on the display of WindowManager.EveryWindowOpens...";
        RunningProgram::SetUp();
    }

    // The window shown and framed by the window manager.
    static void waitUntilFramed(QWidget* window) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        managed_frames::syncWithWindowManager();
    }

    // The window's frame lies whole on the screen and the window cuts none of its texts.
    void expectWhole(QWidget* window, const QString& name) {
        ASSERT_NE(window, nullptr) << name.toStdString();
        waitUntilFramed(window);
        const QRect frame = managed_frames::managedFrame(window);
        const QRect screen = window->screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(frame))
            << name.toStdString() << ": frame at " << frame.x() << "," << frame.y() << " "
            << frame.width() << "x" << frame.height() << " on " << screen.width() << "x"
            << screen.height();
        const QStringList cut = CutTextsOnEveryTab(window);
        EXPECT_TRUE(cut.isEmpty()) << name.toStdString() << ":\n"
                                   << cut.join(QLatin1Char('\n')).toStdString();
    }

    // The question's frame lies centred on the frame of the window that asks it.
    static void expectCentredOn(QWidget* question, const QWidget* owner, int opening,
                                const char* name) {
        waitUntilFramed(question);
        const QPoint centre = managed_frames::managedFrame(question).center();
        const QPoint ownerCentre = managed_frames::managedFrame(owner).center();
        EXPECT_LE((centre - ownerCentre).manhattanLength(), 2)
            << name << " (opening " << opening << ") centred at " << centre.x() << "," << centre.y()
            << ", its window at " << ownerCentre.x() << "," << ownerCentre.y();
    }

    // Runs `ask`, which waits for the answer to a question; `answerQuestion` gets the
    // question once it is shown (the modal window), and closes it.
    static void answer(const std::function<void()>& ask,
                       const std::function<void(QWidget*)>& answerQuestion) {
        bool answered = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (QWidget* question = QApplication::activeModalWidget(); question && !answered) {
                answered = true;
                poll.stop();
                answerQuestion(question);
            }
        });
        poll.start(5);
        ask();
        EXPECT_TRUE(answered);
    }

    static QString language() { return QString::fromLatin1(GetParam()); }

    static void clickButton(QAbstractButton* button) {
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    }
};

TEST_P(WindowFrames, EveryWindowOpensTwiceWholeOnTheScreen) {
    start(language());
    calendar::FrmTerminliste& w = calendarWindow();
    expectWhole(&w, QStringLiteral("calendar"));
    PromptScript prompts;
    const auto click = &clickButton;
    const struct {
        const char* name;
        std::function<QWidget*()> open;
    } windows[] = {
        {"appointment",
         [&w] {
             // A new appointment from the first empty cell of the day plan.
             const ui::GridModel& g = w.grid();
             const QPoint cell(g.colPosPx(1) + 3, g.rowPosPx(g.fixedRows()) + 3);
             QTest::mouseClick(w.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
             QTest::mouseDClick(w.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
             return &editor::frmTerminsuche();
         }},
        {"matching days",
         [&] {
             click(editor::frmTerminsuche().btnFindDay);
             return &editor::frmMatchingDaysList();
         }},
        {"colour choice",
         [] {
             QLabel* box = editor::frmTerminsuche().lbColor;
             QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
             return &config::frmColorSelector();
         }},
        {"person",
         [&] {
             // The appointment list of the empty new record asks for a name first.
             prompts.expectMessage(core::LoadText(1344).section(QLatin1Char('\n'), 0, 0));
             w.menuPatient->trigger();
             return &persons::frmAdressen();
         }},
        {"birthdays",
         [&w] {
             w.menuBirthdays->trigger();
             return &persons::frmBirthdays();
         }},
        {"copy appointments",
         [&w] {
             w.menuCopyTermine->trigger();
             return &calendar::frmCopyTermine();
         }},
        {"print options",
         [&] {
             click(w.btnPrint);
             return &output::frmPrintOptions();
         }},
        {"date picker",
         [&w] {
             w.menuCalendar->trigger();
             return &core::frmCalendar();
         }},
        {"help",
         [&] {
             click(w.btnHelp);
             return core::HelpWindow::instance();
         }},
        {"settings",
         [&w] {
             w.menuPreferences->trigger();
             return &settings::frmVorgaben();
         }},
        {"print header",
         [&] {
             settings::frmVorgaben().SSTab1->setCurrentIndex(settings::kTabGeneral);
             click(settings::frmVorgaben().btnEditPrintHeader);
             return &settings::frmMemo();
         }},
        {"SQL console",
         [&] {
             click(settings::frmVorgaben().cmdSQL);
             return ui::findForm(QStringLiteral("frmSQL"));
         }},
        {"table editor",
         [&w] {
             w.menuWeekdaysDef->trigger();
             return &config::frmResourcen();
         }},
        {"resource editor",
         [&w] {
             w.menuDocRoomsDef->trigger();
             return &config::frmResourceConfig();
         }},
        {"page editor",
         [&w] {
             w.menuPagesDef->trigger();
             return &config::frmPagesConfig();
         }},
        // The start's automatic repair of the database reports in a text window.
        {"text window",
         [] {
             return core::ShowTextInNotepad(
                 QStringLiteral("Automatic database error correction:\r\n") +
                 QString(40, QLatin1Char('x')));
         }},
    };
    for (int opening = 1; opening <= 2; ++opening) {
        for (const auto& window : windows) {
            const QString name =
                QString::fromLatin1(window.name) + QStringLiteral(" (opening %1)").arg(opening);
            QWidget* shown = window.open();
            expectWhole(shown, name);
            if (shown != nullptr)
                shown->close();
            QApplication::processEvents();
        }
    }
    // The colour mixer, a question of the settings window.
    w.menuPreferences->trigger();
    settings::FrmVorgaben& preferences = settings::frmVorgaben();
    for (int opening = 1; opening <= 2; ++opening) {
        answer(
            [&] {
                QLabel* color = preferences.lbNormalTerminColor;
                QTest::mouseClick(color, Qt::LeftButton, Qt::NoModifier, color->rect().center());
            },
            [&](QWidget* mixer) {
                expectWhole(mixer, QStringLiteral("colour mixer (opening %1)").arg(opening));
                mixer->close();
            });
    }
    preferences.close();
    EXPECT_EQ(prompts.pending(), 0u);
}

// The about box (a message box) and the search's input box open centred on the calendar
// window, wherever it stands.
TEST_P(WindowFrames, QuestionsOpenCentredOnTheirWindow) {
    start(language());
    calendar::FrmTerminliste& w = calendarWindow();
    w.showNormal();
    const QRect screen = w.screen()->availableGeometry();
    w.setGeometry(screen.left() + screen.width() / 2 + 20, screen.top() + 150,
                  screen.width() / 2 - 60, screen.height() - 250);
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    waitUntilFramed(&w);
    // The user asks once the window stands where it was put.
    QTRY_COMPARE(w.frameGeometry(), managed_frames::managedFrame(&w));
    for (int opening = 1; opening <= 2; ++opening) {
        answer([&w] { w.menuInfo->trigger(); },
               [&w, opening](QWidget* box) {
                   expectCentredOn(box, &w, opening, "about box");
                   clickButton(static_cast<QMessageBox*>(box)->button(QMessageBox::Ok));
               });
        answer(
            [&w] {
                QTest::mouseClick(w.btnSearchPatTermine, Qt::LeftButton, Qt::NoModifier,
                                  w.btnSearchPatTermine->rect().center());
            },
            [&w, opening](QWidget* box) {
                expectCentredOn(box, &w, opening, "search question");
                clickButton(static_cast<core::FrmInputBox*>(box)->cmdCancel);
            });
    }
}

INSTANTIATE_TEST_SUITE_P(UnderWindowManager, WindowFrames, ::testing::Values("EN", "DE", "SP"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
