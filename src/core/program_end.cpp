#include "core/program_end.h"

#include <QCoreApplication>
#include <QWidget>
#include <cstdlib>

#include "core/db_connection.h"
#include "core/station_registration.h"
#include "platform/ui/form_registry.h"

namespace core {

namespace {

struct Installed {
    std::function<void()> showStartView;
    std::function<void()> endProcess;
};

Installed& installed() {
    static Installed functions;
    return functions;
}

void processPendingEvents() {
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::processEvents();
}

}  // namespace

void QuitProgram() {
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

void resetProgramEnd() {
    installed() = Installed();
}

}  // namespace core
