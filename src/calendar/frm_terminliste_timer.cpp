// The calendar window's refresh timer, the shutdown poll, the mouse wheel, the separator
// lines over the grid and the hand-over of records from other programs.
#include <QCoreApplication>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>

#include "calendar/calendar_services.h"
#include "calendar/frm_terminliste.h"
#include "calendar/separator_lines.h"
#include "core/data_storage_test.h"
#include "core/db_connection.h"
#include "core/pending_events.h"
#include "core/preferences.h"
#include "core/program_end.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/shutdown_request.h"
#include "core/station_registration.h"
#include "platform/db/base/db_error.h"
#include "platform/os/local_instance.h"
#include "platform/ui/form_registry.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/prompts.h"
#include "platform/ui/scope_guard.h"
#include "platform/vb/variant.h"
#include "refdata/unreadable_lists.h"

namespace calendar {

namespace {

// Keeps the prompts of one operation from showing: each is answered with its default
// button, and the operation learns that it reported something.
class SilentPrompts : public ui::PromptBackend {
  public:
    SilentPrompts() : previous_(ui::promptBackend()) { ui::setPromptBackend(this); }
    ~SilentPrompts() override { ui::setPromptBackend(previous_); }
    SilentPrompts(const SilentPrompts&) = delete;
    SilentPrompts& operator=(const SilentPrompts&) = delete;

    ui::PromptAnswer show(const ui::PromptRequest& request) override {
        reported_ = true;
        return ui::PromptAnswer{request.defaultButton, {}, false};
    }
    bool reported() const { return reported_; }

  private:
    ui::PromptBackend* previous_;
    bool reported_ = false;
};

// The unsaved work that a request to end all workstations waits for (it is polled again at
// the next tick): what the user typed and did not save. The one place where that is decided.
bool holdsUnsavedWork() {
    return core::HoldsUnsavedChanges();
}

}  // namespace

void FrmTerminliste::Timer3_Timer() {
    // The lock that shows the other workstations that this program works with the database is
    // kept on every tick, whatever else the tick can do.
    core::KeepLoginLock();
    // A failure that every tick meets (the share is down) is shown once per episode, not
    // by each of the tick's steps on every tick.
    tickWarnings_.run([this] {
        if (core::gDBOnNetwork) {
            core::TestDataStorage();
        }
        CheckShutdownRequest();
        if (core::gMainWindowActive && !ui::gModalPromptOpen && !core::gGridBusy &&
            (gTableMode == 0 || gTableMode == 8 || gTableMode == 9)) {
            if (tbTagesnotiz->hasFocus()) {
                // The note being typed is saved before the view is read again.
                tbTagesnotiz->clearFocus();
            }
            // Nobody asked for this refill: a resource list it cannot read is told in the
            // status line, not in a box on every tick.
            const refdata::QuietListReading quiet;
            btnRefresh_Click();
            const QString unreadable = quiet.statusText();
            if (!unreadable.isEmpty()) {
                StatusBar1->showMessage(unreadable);
            }
        }
        RunAlarmCheck();
    });
}

void FrmTerminliste::CheckShutdownRequest() {
    if (ShutdownPollDisabled || !core::gDB_Open_Temp()) {
        return;
    }
    core::ShutdownPoll poll = core::ShutdownPoll::KeepRunning;
    try {
        // A poll that fails stops polling without a word. A database locked by another
        // workstation, out of reach for a moment or with a part that can't be read, is polled
        // again on the next tick; the refresh tells a lost connection or the part.
        SilentPrompts silent;
        poll = core::PollShutdownRequest(holdsUnsavedWork);
        if (silent.reported()) {
            ShutdownPollDisabled = true;
            return;
        }
    } catch (const db::DbError& error) {
        // The first read of a file replaced under the program is the only one told of it
        // (the next read opens the new file): the poll tells it and polls the new file.
        if (error.number() == db::kErrFileMoved)
            ui::MsgBox(error.text(), ui::vbExclamation);
        ShutdownPollDisabled = !error.isLocked() && !error.isUnreachable() &&
                               !error.isUnreadablePart() && error.number() != db::kErrFileMoved;
        return;
    } catch (const std::exception&) {
        ShutdownPollDisabled = true;
        return;
    }
    // A request asked before this workstation logged in, or by this copy itself, is not for
    // it; one that meets unsaved work waits for the next tick.
    if (poll == core::ShutdownPoll::End) {
        core::QuitProgram();
    }
}

void FrmTerminliste::MouseWheel(int MouseKeys, int Rotation, int Xpos, int Ypos) {
    Q_UNUSED(MouseKeys);
    Q_UNUSED(Xpos);
    Q_UNUSED(Ypos);
    try {
        ui::GridModel& g = grid();
        const int step = std::max(g.rows() / 10, 1);
        if (Rotation <= 0) {
            g.setTopRow(std::min(g.topRow() + step, g.rows() - 1));
        } else {
            g.setTopRow(std::max(g.topRow() - step, g.fixedRows()));
        }
    } catch (const std::exception& error) {
        ui::MsgBox(QString::fromUtf8(error.what()));
    }
}

void FrmTerminliste::MarkDayTableFullHoursEntireRows() {
    // The lines are drawn after every paint of the grid; asking for a paint draws them anew.
    MSFlexGrid1->viewport()->update();
}

void FrmTerminliste::paintSeparatorLines(QPainter& painter, const ui::GridModel& model) {
    static bool drawing = false;  // a paint that arrives while the lines are drawn
    if (core::gIgnoreEvents || drawing) {
        return;
    }
    drawing = true;
    painter.save();
    // Black strips combined with the cells by AND darken exactly the pixels they cover.
    painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    for (const QRect& line :
         SeparatorLineRects(model, core::gHourSeparatorLinesVisible, HasTimeRows, gTableMode)) {
        painter.fillRect(line, Qt::black);
    }
    painter.restore();
    drawing = false;
}

bool FrmTerminliste::ReadyForCommand() const {
    return btnDataExchangeDummy->text() == QLatin1String(kReadyForCommand) && !core::gGridBusy &&
           !ui::gModalPromptOpen && core::gMainWindowLoaded;
}

void FrmTerminliste::HandOverRecord(const QString& record, const os::RecordReply& reply) {
    if (!ReadyForCommand() || HandOverHeld() || ui::gUnloadingAll || core::ProgramEnding()) {
        reply(QString::fromLatin1(os::kAnswerBusy));
        return;
    }
    // The window can be closed among the events of the click: from here on only what lives
    // on this frame is used.
    bool answered = false;
    const HandOverAnswering answering([&reply, &answered](const ImportAnswer& answer) {
        if (answered)
            return;
        answered = true;
        reply(answer.accepted
                  ? QString::fromLatin1(os::kAnswerOk)
                  : QString::fromLatin1(os::kAnswerRefused) + QLatin1Char(' ') + answer.reason);
    });
    btnDataExchangeDummy->setText(record);
    btnDataExchangeDummy->click();
    if (!answered)
        reply(QString::fromLatin1(os::kAnswerBusy));
}

void FrmTerminliste::btnDataExchangeDummy_Click() {
    // The events let run here may close this window, its button with it: after each, the
    // handler goes on only while the window is still there.
    const QPointer<FrmTerminliste> self(this);
    const ui::ScopeExit idle([this, self] {
        if (self) {
            btnDataExchangeDummy->setText(QString::fromLatin1(kReadyForCommand));
        }
    });
    core::RunPendingEvents();
    if (!self) {
        return;
    }
    // The import answers the sender as soon as it has taken the record; one that did not
    // is answered with its result.
    AnswerHandOver(RunPersonRecordImport(btnDataExchangeDummy->text()));
    core::RunPendingEvents();
}

}  // namespace calendar
