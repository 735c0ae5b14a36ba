// Print options, opened from the calendar window and its preview drawn, closes at a click on
// Cancel, at Esc and at the window's close box: offscreen, and under a real window manager
// (openbox on a virtual X server), where Esc and the close box come through the X server.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <optional>

#include "calendar/frm_terminliste.h"
#include "managed_frames.h"
#include "output/frm_print_options.h"
#include "running_program.h"
#include "support/x_server_input.h"
#include "window_manager_process.h"

namespace {

constexpr const char* kPrintOptionsDisplay = "VESK_TEST_PRINT_OPTIONS_DISPLAY";

TEST(PrintOptionsUnderWindowManager, CancelEscAndTheCloseBoxCloseIt) {
    RunOnWindowManagerDisplay(QStringLiteral("PrintOptionsClosingProcess.*"), kPrintOptionsDisplay,
                              180000);
}

// How the user closes the dialog.
enum class Closing { CancelClicked, EscPressed, CloseBox };

struct ClosingCase {
    const char* name;
    Closing how;
};

constexpr ClosingCase kClosings[] = {
    {"Cancel clicked", Closing::CancelClicked},
    {"Esc pressed", Closing::EscPressed},
    {"close box", Closing::CloseBox},
};

class PrintOptionsClosing : public RunningProgram {
  protected:
    static bool onX() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

    // The print options windows shown, as Qt's list of windows has them.
    static int shownDialogs() {
        int shown = 0;
        for (const QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() == QLatin1String("frmPrintOptions") && window->isVisible())
                ++shown;
        }
        return shown;
    }

    // File > Print in the calendar window: the dialog, shown and active, with its preview.
    output::FrmPrintOptions* openFromTheCalendar() {
        calendar::FrmTerminliste& w = calendarWindow();
        QTest::mouseClick(w.btnPrint, Qt::LeftButton, Qt::NoModifier, w.btnPrint->rect().center());
        if (!output::frmPrintOptionsLoaded()) {
            ADD_FAILURE() << "print options did not open";
            return nullptr;
        }
        output::FrmPrintOptions* dialog = &output::frmPrintOptions();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        if (onX())
            managed_frames::syncWithWindowManager();
        EXPECT_FALSE(dialog->Picture1->pixmap().isNull()) << "no preview drawn";
        return dialog;
    }

    void closeBy(output::FrmPrintOptions* dialog, Closing how) {
        const auto window = static_cast<std::uint32_t>(dialog->windowHandle()->winId());
        switch (how) {
            case Closing::CancelClicked:
                QTest::mouseClick(dialog->btnCancel, Qt::LeftButton, Qt::NoModifier,
                                  dialog->btnCancel->rect().center());
                break;
            case Closing::EscPressed:
                if (onX()) {
                    input_->pressEscape();
                } else {
                    QWidget* focus = QApplication::focusWidget();
                    QTest::keyClick(focus != nullptr ? focus : dialog, Qt::Key_Escape);
                }
                break;
            case Closing::CloseBox:
                if (onX())
                    input_->closeWindow(window);
                else
                    dialog->windowHandle()->close();
                break;
        }
        // What comes through the X server arrives in the event loop.
        EXPECT_TRUE(QTest::qWaitFor([] { return shownDialogs() == 0; }, 5000))
            << "print options still shown";
        if (onX()) {
            managed_frames::syncWithWindowManager();
            EXPECT_FALSE(managed_frames::viewable(window)) << "the X server still shows it";
        }
    }

    void closesEachWay() {
        start();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&calendarWindow()));
        if (onX()) {
            input_.emplace();
            ASSERT_TRUE(input_->ready()) << input_->why().toStdString();
        }
        // Each way twice: on the dialog of the first use in the run and on a later one.
        for (int round = 1; round <= 2; ++round) {
            for (const ClosingCase& closing : kClosings) {
                SCOPED_TRACE(testing::Message() << closing.name << ", round " << round);
                output::FrmPrintOptions* dialog = openFromTheCalendar();
                ASSERT_NE(dialog, nullptr);
                ASSERT_EQ(shownDialogs(), 1);
                closeBy(dialog, closing.how);
                // A dialog left open does not stand in the way of the next way.
                for (QWidget* window : QApplication::topLevelWidgets()) {
                    if (window->objectName() == QLatin1String("frmPrintOptions"))
                        delete window;
                }
                QApplication::processEvents();
            }
        }
    }

    // The keyboard and the window manager's close box, through the X server.
    std::optional<XServerInput> input_;
};

TEST_F(PrintOptionsClosing, CancelEscAndTheCloseBoxCloseItOffscreen) {
    closesEachWay();
}

class PrintOptionsClosingProcess : public PrintOptionsClosing {
  protected:
    void SetUp() override {
        if (qEnvironmentVariable(kPrintOptionsDisplay).isEmpty())
            GTEST_SKIP() << "runs on the display of PrintOptionsUnderWindowManager.*";
        PrintOptionsClosing::SetUp();
    }
};

TEST_F(PrintOptionsClosingProcess, CancelEscAndTheCloseBoxCloseIt) {
    closesEachWay();
}

}  // namespace
