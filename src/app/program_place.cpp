#include "app/program_place.h"

#include <QDir>
#include <QFileInfo>
#include <QStatusBar>

#include "calendar/frm_terminliste.h"
#include "core/program_end.h"
#include "core/texts.h"
#include "core/try_again_box.h"
#include "output/status_until_next_action.h"
#include "platform/os/program_copy.h"
#include "settings/desktop_shortcut.h"

namespace app {

namespace {

bool& settled() {
    static bool done = false;
    return done;
}

}  // namespace

bool RunFromLocalDisk() {
    for (;;) {
        const os::LocalStart start = os::StartFromLocalDisk();
        if (start.outcome == os::LocalStart::Runs)
            return true;
        const QString folder = QDir::toNativeSeparators(QFileInfo(start.program).absolutePath());
        if (!core::AskTryAgainOrQuit(core::LoadText(
                4200, {QStringLiteral("%s1"), folder, QStringLiteral("%s2"), start.reason}))) {
            core::EndProgramAtOnce();
            return false;
        }
    }
}

void SettleProgramPlace() {
    if (settled() || !calendar::frmTerminlisteLoaded())
        return;
    settled() = true;
    const os::ProgramPlace& place = os::programPlace();
    QString said;
    if (!place.notCopied.isEmpty()) {
        said = core::LoadText(4201, {QStringLiteral("%s"), place.notCopied});
    } else if (place.launcher != place.program) {
        // The working folder of the copy's launchers lies on this computer's disk too: a
        // desktop changes into it before it starts the program.
        const QString folder = QFileInfo(place.launcher).absolutePath();
        for (int launchers :
             {settings::kFolderDesktop, settings::kFolderStartup, settings::kFolderPrograms}) {
            const QString failure =
                settings::RepointLaunchers(launchers, core::gTitle, place.program, place.launcher,
                                           place.launcherArguments, folder);
            if (!failure.isEmpty())
                said = core::LoadText(4202, {QStringLiteral("%s"), failure});
        }
    }
    if (!said.isEmpty())
        output::ShowStatusUntilNextAction(calendar::frmTerminliste().StatusBar1, said);
}

void resetProgramPlace() {
    settled() = false;
}

}  // namespace app
