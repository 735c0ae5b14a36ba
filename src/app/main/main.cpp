#include <QApplication>

#include "app/program_place.h"
#include "app/program_start.h"
#include "app/subsystem_wiring.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vesk"));
    // The program ends through QuitProgram or when the start can't go on, not when its
    // last window is closed: the settings window is closed on the way to a restart.
    QApplication::setQuitOnLastWindowClosed(false);
    // A program file in a network folder runs from its copy on this computer's disk.
    if (!app::RunFromLocalDisk())
        return 0;
    app::InstallSubsystems();
    app::RunMain();
    return QApplication::exec();
}
