/*
 * Keeps the ending flag and the two installable functions in one function-local static, which
 * QuitProgram, EndProgramAtOnce, ShowStartView, the setters and ProgramEnding all share.
 * QuitProgram sets the flag before logging out and releasing the database, so ProgramEnding is
 * already true while those run, and then ends through EndProgramAtOnce with status 0.
 * CloseAllFormsAndDB unloads three named windows under ui::gUnloadingAll, runs pending events,
 * then closes gDB.
 */
#include "core/program_end.h"

#include <QCoreApplication>
#include <QWidget>
#include <cstdlib>

#include "core/db_connection.h"
#include "core/pending_events.h"
#include "core/station_registration.h"
#include "platform/ui/form_registry.h"

namespace core {

namespace {

struct Installed {
    std::function<void()> showStartView;
    std::function<void()> endProcess;
    bool ending = false;
};

Installed& installed() {
    static Installed functions;
    return functions;
}

// Pending events run only while a Qt application object exists, so this close path also works
// without one.
void processPendingEvents() {
    if (QCoreApplication::instance() != nullptr)
        RunPendingEvents();
}

}  // namespace

void QuitProgram() {
    installed().ending = true;
    try {
        StationLogout();
    } catch (...) {
    }
    try {
        gDB_Release();
    } catch (...) {
    }
    EndProgramAtOnce();
}

void EndProgramAtOnce(int exitStatus) {
    installed().ending = true;
    // An installed end is called without the exit status; only std::exit receives it.
    if (installed().endProcess)
        installed().endProcess();
    else
        std::exit(exitStatus);
}

void CloseAllFormsAndDB() {
    ui::gUnloadingAll = true;
    for (const char* name : {"frmTerminliste", "frmTerminsuche", "frmAdressen"}) {
        try {
            ui::unloadForm(ui::findForm(QString::fromLatin1(name)));
        } catch (...) {
        }
    }
    // Pending events run three times before gUnloadingAll is cleared, so events queued by the
    // unloads still see it set.
    for (int i = 0; i < 3; ++i)
        processPendingEvents();
    ui::gUnloadingAll = false;
    try {
        gDB.close();
    } catch (...) {
    }
    gDBIsOpen = false;
    processPendingEvents();
}

void ShowStartView() {
    if (installed().showStartView)
        installed().showStartView();
}

void setStartViewShower(std::function<void()> show) {
    installed().showStartView = std::move(show);
}

void setProcessEnd(std::function<void()> end) {
    installed().endProcess = std::move(end);
}

bool ProgramEnding() {
    return installed().ending;
}

void resetProgramEnd() {
    // Assigning a fresh Installed clears both functions and the ending flag at once.
    installed() = Installed();
}

}  // namespace core
