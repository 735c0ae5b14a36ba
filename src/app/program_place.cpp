#include "app/program_place.h"

#include <unistd.h>
#include <QDir>
#include <QFileInfo>
#include <QStatusBar>
#include <cstdio>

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

// The box of a start that can't go on: Try again or Quit.
QString startStoppedText(const os::LocalStart& start) {
    const QString folder = QDir::toNativeSeparators(QFileInfo(start.program).absolutePath());
    if (start.outcome == os::LocalStart::ProgramGone)
        return core::LoadText(4203, {QStringLiteral("%s1"), QFileInfo(start.program).fileName(),
                                     QStringLiteral("%s2"), folder});
    const QString reason =
        start.error == 0 ? core::LoadText(4204, {QStringLiteral("%s"),
                                                 QString::number(os::kInstallationLookSeconds)})
                         : start.reason();
    return core::LoadText(4200, {QStringLiteral("%s1"), folder, QStringLiteral("%s2"), reason});
}

// Why no copy was made, in the user's language.
QString notCopiedText(const os::CopyProblem& problem) {
    return os::DescribeCopyProblem(problem, [](os::CopyProblem::Why why) {
        switch (why) {
            case os::CopyProblem::NoDataFolder:
                return core::LoadText(4380);
            case os::CopyProblem::FolderInNetwork:
                return core::LoadText(4381);
            case os::CopyProblem::SameFileSystem:
                return core::LoadText(4382);
            case os::CopyProblem::ProgramChanged:
                return core::LoadText(4383);
            case os::CopyProblem::CopyDiffers:
                return core::LoadText(4384);
            case os::CopyProblem::None:
            case os::CopyProblem::SystemError:
                break;
        }
        return QString();
    });
}

}  // namespace

bool RunFromLocalDisk(os::LocalStart first) {
    for (os::LocalStart start = first;; start = os::StartFromLocalDisk()) {
        if (start.outcome == os::LocalStart::Runs)
            return true;
        if (!core::AskTryAgainOrQuit(startStoppedText(start))) {
            // A look at the folder that still hangs would hold an orderly end.
            if (os::InstallationLookPending()) {
                std::fflush(nullptr);
                ::_exit(0);
            }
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
        said = core::LoadText(4201, {QStringLiteral("%s"), notCopiedText(place.notCopied)});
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
    if (said.isEmpty())
        return;
    // The status line shows one line and cuts a long reason at the window's edge: its tooltip
    // holds the whole text, wrapped, for the rest of the run.
    QStatusBar* bar = calendar::frmTerminliste().StatusBar1;
    bar->setToolTip(QStringLiteral("<p>") + said.toHtmlEscaped() + QStringLiteral("</p>"));
    output::ShowStatusUntilNextAction(bar, said);
}

void resetProgramPlace() {
    settled() = false;
}

}  // namespace app
