#include <QApplication>

#include "app/program_place.h"
#include "app/program_start.h"
#include "app/subsystem_wiring.h"
#include "platform/os/program_copy.h"

int main(int argc, char** argv) {
    // A program file in a network folder runs from its copy on this computer's disk: the copy
    // runs in this process's place before the application object is made, which the copy makes
    // for itself. (The program's pages are in memory already: running_image.h.)
    const os::LocalStart start = os::StartFromLocalDisk();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vesk"));
    // The program ends through QuitProgram or when the start can't go on, not when its
    // last window is closed: the settings window is closed on the way to a restart.
    QApplication::setQuitOnLastWindowClosed(false);
    // Where the folder does not answer, its box waits for it.
    if (!app::RunFromLocalDisk(start))
        return 0;
    app::InstallSubsystems();
    app::RunMain();
    return QApplication::exec();
}
