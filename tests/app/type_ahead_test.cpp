// Keys typed while the program is busy, as the X server delivers them: each waits its turn
// and lands where it was typed, in the order typed, and none is handled inside another
// handler (a wait, a refresh of the calendar). The program runs on a display of its own with
// openbox; the keys go in through the X server (XTEST), so they queue behind a handler that keeps
// the program busy.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <optional>

#include "config/frm_resource_config.h"
#include "core/date_formats.h"
#include "core/db_connection.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/wait_seconds.h"
#include "editor/frm_terminsuche.h"
#include "persons/frm_adressen.h"
#include "platform/db/database.h"
#include "platform/ui/scope_guard.h"
#include "platform/vb/clock.h"
#include "platform/vb/format.h"
#include "platform/vb/ole_date.h"
#include "refdata/reference_model.h"
#include "running_program.h"
#include "support/prompt_script.h"
#include "support/x_server_input.h"
#include "window_manager_process.h"

namespace {

constexpr const char* kTypeAheadDisplay = "VESK_TEST_TYPE_AHEAD_DISPLAY";

TEST(TypeAhead, KeysTypedWhileTheProgramIsBusyArriveInOrder) {
    RunOnWindowManagerDisplay(QStringLiteral("TypeAheadProcess.*"), kTypeAheadDisplay, 240000);
}

// Set while the handler that keeps the program busy runs.
bool busyHandlerRunning = false;

// Counts the keys that reach a field while the busy handler runs.
class KeysInsideHandler : public QObject {
  public:
    explicit KeysInsideHandler(QWidget* field) { field->installEventFilter(this); }
    int count = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && busyHandlerRunning)
            ++count;
        return false;
    }
};

class TypeAheadProcess : public RunningProgram {
  protected:
    void SetUp() override {
        if (qEnvironmentVariable(kTypeAheadDisplay).isEmpty())
            GTEST_SKIP() << "runs on the display of TypeAhead.KeysTypedWhile...";
        RunningProgram::SetUp();
    }

    // The program kept busy as a slow network folder keeps it: every 30 ms a handler that
    // takes 10 ms, waits 10 ms as a retry on the network folder does, and then fills the
    // calendar's view again.
    void keepBusy(QTimer& busy) {
        calendar::FrmTerminliste& w = calendarWindow();
        QObject::connect(&busy, &QTimer::timeout, [&w] {
            if (busyHandlerRunning)
                return;
            const ui::ValueGuard<bool> running(busyHandlerRunning, true);
            QThread::msleep(10);
            core::WaitSeconds(0.01f);
            w.ActualizeTable(0);
        });
        busy.start(30);
    }

    // Types `text` into the field of its window, in pieces as long as the field takes,
    // through the X server at 5 ms a key while the program is busy; each piece must arrive
    // whole and in order, and no key inside the busy handler.
    void typeInto(QWidget* window, QLineEdit* field, const QString& text, int run) {
        SCOPED_TRACE(field->objectName().toStdString() + " run " + std::to_string(run));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        field->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([field] { return field->hasFocus(); }));
        const KeysInsideHandler inside(field);
        XServerInput keyboard;
        ASSERT_TRUE(keyboard.ready()) << keyboard.why().toStdString();
        for (qsizetype from = 0; from < text.size(); from += field->maxLength()) {
            const QString piece = text.mid(from, field->maxLength());
            field->clear();
            ASSERT_TRUE(keyboard.type(piece, std::chrono::milliseconds(5)))
                << keyboard.why().toStdString();
            keyboard.finish();
            EXPECT_TRUE(QTest::qWaitFor(
                [field, &piece] { return field->text().size() >= piece.size(); }, 30000));
            EXPECT_EQ(field->text(), piece);
        }
        EXPECT_EQ(inside.count, 0) << "keys handled inside another handler";
    }
};

// 200 characters: names, numbers and punctuation as a receptionist or a card reader types.
QString typedText() {
    const QString names = QStringLiteral("Fernandez, Maria-Jose 1987. Vogel Anna 042 ");
    QString text;
    while (text.size() < 200)
        text += names;
    return text.left(200);
}

TEST_F(TypeAheadProcess, ClientSearchAndConfigurationFieldsTakeTheKeysInOrder) {
    start();
    calendar::FrmTerminliste& w = calendarWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTimer busy;
    keepBusy(busy);

    editor::FrmTerminsuche& appointment = editor::frmTerminsuche();
    appointment.CreateTermin(QStringLiteral("10:00"), QStringLiteral("10:15"), QString(), QString(),
                             -1, -1, 0, 0);
    persons::FrmAdressen& persons = persons::frmAdressen();
    config::FrmResourceConfig& resources = config::frmResourceConfig();
    const struct {
        QWidget* window;
        std::function<void()> open;
        QLineEdit* field;
    } fields[] = {
        {&appointment, [] {}, appointment.tbPatient},
        {&persons, [&persons] { persons.ShowAdresse(0); }, persons.tbSuche},
        {&resources, [&resources] { resources.ShowResource(1); }, resources.tbResourceName},
    };
    for (const auto& f : fields) {
        f.open();
        for (int run = 1; run <= 10; ++run) {
            typeInto(f.window, f.field, typedText(), run);
            if (HasFatalFailure())
                return;
        }
    }
}

// What reaches a window from the X server: its keys and the window manager's requests to
// close it.
class WindowInput : public QObject {
  public:
    explicit WindowInput(QWidget* window) : window_(window->windowHandle()) {
        qApp->installEventFilter(this);
    }
    int keys = 0;
    int escapes = 0;
    int closes = 0;

  protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (receiver != window_ || !event->spontaneous())
            return false;
        if (event->type() == QEvent::KeyPress) {
            ++keys;
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                ++escapes;
        } else if (event->type() == QEvent::Close) {
            ++closes;
        }
        return false;
    }

  private:
    QWindow* window_;
};

// The next-free search of the appointment window lets the program's events run from day to
// day: Escape and the close box still stop it and close the window, and keys typed into
// the window meanwhile wait for its end and then arrive in order. Return, the save key, is
// dropped while the search keeps saving locked: the appointment's time is free, and nothing
// is saved, whether the search runs to its end or Escape stops it and closes the window.
// Nothing in the test hands the user's input to the program: only the search's own steps do,
// so a search that let no input run would neither stop nor see the keys before its end.
TEST_F(TypeAheadProcess, TheNextFreeSearchStopsAtEscapeOrTheCloseBoxAndKeysWaitForIt) {
    start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&calendarWindow()));
    int resource = 1;
    while (!refdata::isDefinedResource(resource))
        ++resource;
    // The resource is booked all day for the next 120 days but today from 10:00 to 10:30,
    // the appointment's time; the 121st day is free. The search lets the events run once a
    // day.
    constexpr int kBookedDays = 120;
    const vb::OleDate today = vb::Date();
    const auto book = [resource](vb::OleDate from, vb::OleDate to) {
        core::gDB.execute(
            QStringLiteral("INSERT INTO Termine (Datum_Beginn, Datum_Ende, "
                           "Resources, Status_Id, Patient_Id) VALUES (?, ?, ?, 1, 7)"),
            {vb::Variant::fromDate(from), vb::Variant::fromDate(to),
             QStringLiteral("D%1;").arg(resource)});
    };
    {
        db::Transaction transaction(core::gDB);
        book(today, today + 10.0 / 24);
        book(today + 10.5 / 24, today + 0.999);
        for (int day = 1; day < kBookedDays; ++day)
            book(today + day, today + day + 0.999);
        transaction.commit();
    }
    core::gSearchDays = 180;
    const auto stored = [] {
        return core::gDB.openRecordset(QStringLiteral("SELECT Count(*) AS n FROM Termine"))
            .value(QStringLiteral("n"))
            .toDouble();
    };
    const double rows = stored();

    enum class During { Escape, CloseBox, Typing, Return, ReturnThenEscape };
    const struct {
        const char* name;
        During during;
    } cases[] = {
        {"Escape", During::Escape},
        {"the close box", During::CloseBox},
        {"keys typed into the notes", During::Typing},
        {"Return", During::Return},
        {"Return, then Escape", During::ReturnThenEscape},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        editor::FrmTerminsuche& w = editor::frmTerminsuche();
        w.CreateTermin(QStringLiteral("10:00"), QStringLiteral("10:30"),
                       vb::Format(vb::Variant::fromDate(today), core::gDateFormat), QString(),
                       resource, -1, 0, 0);
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        w.tbInfo->clear();
        // Return saves where the focus is on the type list.
        const bool saveKey = c.during == During::Return || c.during == During::ReturnThenEscape;
        QWidget* focus = saveKey ? static_cast<QWidget*>(w.listTerminType) : w.tbInfo;
        focus->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([focus] { return focus->hasFocus(); }));
        const QString dateBefore = w.tbDatum[0]->text();
        const PromptScript noBox;
        XServerInput input;
        ASSERT_TRUE(input.ready()) << input.why().toStdString();
        // Counts what the search's steps hand to the window. Made once the search runs, so
        // that it sees the input before the search's own filter takes it.
        std::optional<WindowInput> seen;
        const auto allSeen = [&] {
            switch (c.during) {
                case During::Escape:
                    return seen->escapes == 1;
                case During::CloseBox:
                    return seen->closes == 1;
                case During::Typing:
                    return seen->keys >= 10;  // "Call back", Shift included
                case During::Return:
                    return seen->keys == 1;
                case During::ReturnThenEscape:
                    return seen->keys == 2 && seen->escapes == 1;
            }
            return false;
        };
        bool seenDuringSearch = false;
        int notesKeysDuringSearch = -1;
        int stepsWaited = 0;
        // Runs at each of the search's steps. The first sends the input; each later one,
        // until the search's step has handed all of it to the window, gives the X server and
        // the program's connection time to bring it in (without taking it from the queue).
        QTimer duringSearch;
        QObject::connect(&duringSearch, &QTimer::timeout, [&] {
            if (!w.FreeSlotSearchRunning)
                return;
            if (!seen) {
                seen.emplace(&w);
                switch (c.during) {
                    case During::Escape:
                        input.pressEscape();
                        break;
                    case During::CloseBox:
                        input.closeWindow(static_cast<std::uint32_t>(w.winId()));
                        break;
                    case During::Typing:
                        ASSERT_TRUE(
                            input.type(QStringLiteral("Call back"), std::chrono::milliseconds(5)));
                        input.finish();
                        break;
                    case During::Return:
                        input.pressReturn();
                        break;
                    case During::ReturnThenEscape:
                        input.pressReturn();
                        input.pressEscape();
                        break;
                }
                return;
            }
            if (allSeen()) {
                duringSearch.stop();
                seenDuringSearch = true;
                notesKeysDuringSearch = w.tbInfo->toPlainText().size();
                return;
            }
            ++stepsWaited;
            QThread::msleep(50);
        });
        duringSearch.start(0);
        QTest::mouseClick(w.cmdFindNextFreeTermin[0], Qt::LeftButton);
        duringSearch.stop();
        EXPECT_FALSE(w.FreeSlotSearchRunning);
        EXPECT_EQ(stored(), rows) << "saved";
        if (c.during == During::Typing || c.during == During::Return) {
            // The search's steps took the keys from the queue and held them; the search ran
            // to its end, and the keys came after it.
            EXPECT_TRUE(seenDuringSearch) << "the search's steps let no input run (" << stepsWaited
                                          << " steps waited for it)";
            EXPECT_EQ(notesKeysDuringSearch, 0);
            EXPECT_TRUE(w.isVisible());
            EXPECT_NE(w.tbDatum[0]->text(), dateBefore);
            if (c.during == During::Typing) {
                EXPECT_TRUE(QTest::qWaitFor(
                    [&w] { return w.tbInfo->toPlainText() == QStringLiteral("Call back"); }, 10000))
                    << w.tbInfo->toPlainText().toStdString();
            }
        } else {
            // Stopped where it was, at a step that took the request, and the window closed.
            EXPECT_TRUE(QTest::qWaitFor([&w] { return !w.isVisible(); }, 10000));
            EXPECT_EQ(w.tbDatum[0]->text(), dateBefore);
        }
    }
}

}  // namespace
