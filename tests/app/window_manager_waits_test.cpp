// Windows wait for the window manager's answer only where a window manager runs (also one
// started again after the last one died): on an X display whose window manager has died
// (its hints left on the root window, the window they name gone) or ended (its hints
// removed) no window waits, and where the window that the hints name is there but nothing
// answers, each window waits once when it is shown and not again when it appears.
#include <xcb/xcb.h>
#include <QApplication>
#include <QMessageBox>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/window_manager_frame.h"
#include "running_program.h"
#include "support/test_process.h"
#include "support/window_manager_display.h"

namespace {

// The program runs in a second process of this test program on the test's display.
constexpr const char* kWaitsDisplayVariable = "VESK_TEST_MANAGER_WAITS_DISPLAY";

template <class Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

// A connection of the test's own to its display, to read and set what a window manager
// leaves on the root window.
class RootHints {
  public:
    explicit RootHints(const QString& display)
        : connection_(xcb_connect(display.toLatin1().constData(), nullptr)) {}
    ~RootHints() { xcb_disconnect(connection_); }
    RootHints(const RootHints&) = delete;
    RootHints& operator=(const RootHints&) = delete;

    bool connected() const { return xcb_connection_has_error(connection_) == 0; }

    xcb_atom_t atom(const char* name) const {
        const Owned<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(
                connection_,
                xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name),
                nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    // The values of a property of 32-bit items; empty when it is not set or the window is
    // gone.
    std::vector<uint32_t> values(xcb_window_t window, const char* name) const {
        xcb_generic_error_t* error = nullptr;
        const Owned<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(connection_,
                                   xcb_get_property(connection_, 0, window, atom(name),
                                                    XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
                                   &error),
            &std::free);
        std::free(error);
        if (!reply || reply->format != 32)
            return {};
        const auto* items = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
        return {items, items + xcb_get_property_value_length(reply.get()) / 4};
    }

    bool exists(xcb_window_t window) const {
        xcb_generic_error_t* error = nullptr;
        std::free(
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), &error));
        const bool gone = error != nullptr;
        std::free(error);
        return !gone;
    }

    xcb_window_t root() const {
        return xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }

    // Makes a window of this connection the one that the root names as the window manager's
    // check window, naming itself as a running window manager's does; it lives as long as
    // this connection. Nothing answers for it.
    void nameCheckWindowOfItsOwn() {
        const xcb_window_t window = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, root(), -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_atom_t check = atom("_NET_SUPPORTING_WM_CHECK");
        for (const xcb_window_t on : {window, root()})
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, on, check, XCB_ATOM_WINDOW, 32,
                                1, &window);
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_),
                                            nullptr));  // the server has done it all
    }

  private:
    xcb_connection_t* connection_;
};

// The window manager's hints on the root window offer the request for frame extents.
void expectFrameRequestOffered(const RootHints& hints) {
    const std::vector<uint32_t> supported = hints.values(hints.root(), "_NET_SUPPORTED");
    EXPECT_NE(
        std::find(supported.begin(), supported.end(), hints.atom("_NET_REQUEST_FRAME_EXTENTS")),
        supported.end());
}

// What a test does to its display once openbox runs there.
enum class Change { Keep, Kill, KillAndNameACheckWindow, End, KillAndStartAgain };

TEST(WindowManagerWaits, WindowsWaitOnlyForAWindowManagerThatCanAnswer) {
    const struct {
        const char* display;
        Change change;
        // What the program's windows do (the parameter of ManagerWaits).
        const char* waits;
    } cases[] = {
        {"openbox running", Change::Keep, "asked"},
        {"openbox killed", Change::Kill, "none"},
        {"openbox killed, a check window named that nothing answers for",
         Change::KillAndNameACheckWindow, "once"},
        {"openbox ended, its hints removed", Change::End, "none"},
        {"openbox killed and started again", Change::KillAndStartAgain, "asked"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.display);
        WindowManagerDisplay display;
        const WindowManagerDisplay::Start started = display.start(1024, 768);
        if (started == WindowManagerDisplay::Start::Missing)
            GTEST_SKIP() << display.why().toStdString();
        ASSERT_TRUE(started == WindowManagerDisplay::Start::Running) << display.why().toStdString();
        RootHints hints(display.name());
        ASSERT_TRUE(hints.connected());
        const std::vector<uint32_t> check = hints.values(hints.root(), "_NET_SUPPORTING_WM_CHECK");
        ASSERT_EQ(check.size(), 1u);
        if (c.change == Change::End) {
            ASSERT_TRUE(display.endWindowManager()) << display.why().toStdString();
            // Nothing on the root window names a window manager any more.
            EXPECT_FALSE(hints.exists(check[0]));
            EXPECT_TRUE(hints.values(hints.root(), "_NET_SUPPORTING_WM_CHECK").empty());
            EXPECT_TRUE(hints.values(hints.root(), "_NET_SUPPORTED").empty());
        } else if (c.change != Change::Keep) {
            ASSERT_TRUE(display.killWindowManager()) << display.why().toStdString();
            // What a dead window manager leaves: its hints, naming a window that is gone.
            EXPECT_EQ(hints.values(hints.root(), "_NET_SUPPORTING_WM_CHECK"), check);
            EXPECT_FALSE(hints.exists(check[0]));
        }
        if (c.change == Change::KillAndNameACheckWindow)
            hints.nameCheckWindowOfItsOwn();
        if (c.change == Change::KillAndStartAgain) {
            ASSERT_TRUE(display.startWindowManager()) << display.why().toStdString();
            // The new window manager names a check window of its own, which is there (the
            // server may give it the number of the dead one's).
            const std::vector<uint32_t> again =
                hints.values(hints.root(), "_NET_SUPPORTING_WM_CHECK");
            ASSERT_EQ(again.size(), 1u);
            EXPECT_TRUE(hints.exists(again[0]));
        }
        if (c.change != Change::End)
            expectFrameRequestOffered(hints);

        QProcessEnvironment environment = display.programEnvironment();
        environment.insert(QString::fromLatin1(kWaitsDisplayVariable), display.name());
        TestProcess program(
            QStringLiteral("UnderWindowManager/ManagerWaits.*/") + QLatin1String(c.waits),
            environment);
        ASSERT_TRUE(program.start());
        EXPECT_TRUE(program.passes(120000));
    }
}

// The windows for which the program waited for the window manager's answer, once per wait.
std::vector<const QWidget*> waitedFor;

void countWait(const QWidget* window) {
    waitedFor.push_back(window);
}

// The program on the display of WindowManagerWaits: "none" of its windows waits for the
// window manager, each waits "once", or each was "asked" about (at least once).
class ManagerWaits : public RunningProgram, public ::testing::WithParamInterface<const char*> {
  protected:
    void SetUp() override {
        if (qEnvironmentVariable(kWaitsDisplayVariable).isEmpty())
            GTEST_SKIP() << "runs on the display of WindowManagerWaits.WindowsWait...";
        RunningProgram::SetUp();
        waitedFor.clear();
        ui::setWindowManagerWaitHook(&countWait);
    }
    void TearDown() override {
        ui::setWindowManagerWaitHook(nullptr);
        RunningProgram::TearDown();
    }

    void expectWaits(const QWidget* window, const char* name) const {
        const auto waits = std::count(waitedFor.begin(), waitedFor.end(), window);
        const std::string expected = GetParam();
        if (expected == "none")
            EXPECT_EQ(waits, 0) << name;
        else if (expected == "once")
            EXPECT_EQ(waits, 1) << name;
        else
            EXPECT_GE(waits, 1) << name;
    }
};

TEST_P(ManagerWaits, CalendarWindowAndMessageBox) {
    start();
    calendar::FrmTerminliste& w = calendarWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    expectWaits(&w, "calendar window");
    // The about box, a message box of the prompt service, answered once it is on the screen.
    const QWidget* shownBox = nullptr;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || shownBox != nullptr)
            return;
        shownBox = box;
        poll.stop();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(box));
        expectWaits(box, "message box");
        QPushButton* ok = static_cast<QPushButton*>(box->button(QMessageBox::Ok));
        QTest::mouseClick(ok, Qt::LeftButton, Qt::NoModifier, ok->rect().center());
    });
    poll.start(5);
    w.menuInfo->trigger();
    ASSERT_NE(shownBox, nullptr);
    // The program waited for no other window.
    EXPECT_EQ(std::count(waitedFor.begin(), waitedFor.end(), &w) +
                  std::count(waitedFor.begin(), waitedFor.end(), shownBox),
              static_cast<std::ptrdiff_t>(waitedFor.size()));
}

INSTANTIATE_TEST_SUITE_P(UnderWindowManager, ManagerWaits,
                         ::testing::Values("none", "once", "asked"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
