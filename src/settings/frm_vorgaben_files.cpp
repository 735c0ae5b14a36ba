// The settings window's launcher boxes and the move of the installation to another
// folder. The logic lives in desktop_shortcut, folder_copy and installation_move; these
// handlers ask, show and call it.
#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

#include "core/db_connection.h"
#include "core/file_utils.h"
#include "core/program_end.h"
#include "core/program_file.h"
#include "core/program_state.h"
#include "core/station_registration.h"
#include "core/texts.h"
#include "editor/event_hooks.h"
#include "platform/ui/prompts.h"
#include "platform/ui/scope_guard.h"
#include "settings/desktop_shortcut.h"
#include "settings/frm_vorgaben.h"
#include "settings/installation_move.h"

namespace settings {

namespace {

// The target folder as typed or chosen, with "/" as separator and at its end.
QString targetFolder(const QString& text) {
    QString folder = core::ToInternalSeparators(text.trimmed());
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

}  // namespace

void FrmVorgaben::connectFileCommands() {
    auto onClick = [this](QAbstractButton* control, void (FrmVorgaben::*handler)()) {
        connect(control, &QAbstractButton::clicked, this,
                editor::guardedHandler([this, handler] { (this->*handler)(); }));
    };
    onClick(chkCreateDesktopLink, &FrmVorgaben::chkCreateDesktopLink_Click);
    onClick(chkCreateAutostartLink, &FrmVorgaben::chkCreateAutostartLink_Click);
    onClick(btnSearchNetworkExePath, &FrmVorgaben::btnSearchNetworkExePath_Click);
    onClick(btnMoveInstallationToNetwork, &FrmVorgaben::btnMoveInstallationToNetwork_Click);
}

void FrmVorgaben::offerInstallationMove() {
    // A copy of the program folder is a whole installation only when the settings file
    // and the database lie in it; elsewhere (a shared program folder, a database on
    // another path) the move is not offered. It needs the database to see who is logged in.
    const bool offered = core::gDBOpenOK && IsSelfContained(CurrentInstallation());
    tbNetworkExePath->clear();
    tbNetworkExePath->setEnabled(offered);
    btnSearchNetworkExePath->setEnabled(offered);
    tbNetworkExePath->setToolTip(offered ? QString() : core::LoadText(1888));
    btnMoveInstallationToNetwork->hide();
}

void FrmVorgaben::launcherBoxClicked(QCheckBox* box, int folder) {
    if (core::gIgnoreEvents)
        return;
    if (!box->isChecked()) {
        ModifyShortcut(folder, core::gTitle, 1, {}, {}, {});
        return;
    }
    const bool desktop = folder == kFolderDesktop;
    const QString question =
        core::LoadText(desktop ? 1841 : 1836, {QStringLiteral("%s"), core::gTitle});
    const QString title = desktop ? core::LoadText(1840) : QStringLiteral("Autostart aktivieren");
    if (ui::MsgBox(question, ui::vbQuestion + ui::vbOKCancel + ui::vbDefaultButton1, title) ==
        ui::vbOK) {
        const core::LauncherTarget target = core::ProgramLauncherTarget();
        CreateShortcut(folder, core::gTitle, target.program, target.arguments, core::gTitle,
                       target.workingFolder);
        return;
    }
    // Clearing the box must not remove anything.
    const ui::ValueGuard quiet(core::gIgnoreEvents, true);
    box->setChecked(false);
}

void FrmVorgaben::chkCreateDesktopLink_Click() {
    launcherBoxClicked(chkCreateDesktopLink, kFolderDesktop);
}

void FrmVorgaben::chkCreateAutostartLink_Click() {
    launcherBoxClicked(chkCreateAutostartLink, kFolderStartup);
}

void FrmVorgaben::btnSearchNetworkExePath_Click() {
    const QString typed = tbNetworkExePath->text();
    bool cancelled = false;
    const QString folder =
        ui::GetFolder(core::LoadText(1829), typed.size() < 2 ? QString() : typed, &cancelled);
    if (cancelled || folder.isEmpty())
        return;
    tbNetworkExePath->setText(targetFolder(folder));
    btnMoveInstallationToNetwork->show();
}

void FrmVorgaben::btnMoveInstallationToNetwork_Click() {
    const QString title = core::LoadText(1820);
    const Installation installation = CurrentInstallation();
    if (!IsSelfContained(installation)) {
        ui::MsgBox(core::LoadText(1888), ui::vbExclamation, title);
        return;
    }
    const QString target = targetFolder(tbNetworkExePath->text());
    if (target.isEmpty() || !QFileInfo(target).isDir()) {
        ui::MsgBox(core::LoadText(1822), ui::vbExclamation);
        return;
    }
    if (!OccupiedNames(installation, target).isEmpty()) {
        ui::MsgBox(core::LoadText(1823, {QStringLiteral("%s"), core::gTitle}), ui::vbExclamation,
                   title);
        return;
    }
    const auto refuseWhileLoggedIn = [&title](const QStringList& others,
                                              const QString& more = QString()) {
        ui::MsgBox(
            core::LoadText(1886, {QStringLiteral("%s"), others.join(QLatin1Char('\n'))}) + more,
            ui::vbExclamation, title);
    };
    const QStringList others = OtherLoggedInStations();
    if (!others.isEmpty()) {
        refuseWhileLoggedIn(others);
        return;
    }
    const QString question =
        core::LoadText(1821, {QStringLiteral("%s1"), core::gTitle, QStringLiteral("%s2"),
                              installation.programFolder, QStringLiteral("%s3"), target});
    if (ui::MsgBox(question, ui::vbQuestion + ui::vbOKCancel + ui::vbDefaultButton1, title) !=
        ui::vbOK)
        return;

    InstallationCopyResult copy;
    {
        ui::WaitCursor busy;
        copy = CopyInstallation(installation, target, [] { return OtherLoggedInStations(); });
    }
    // A work folder that the network folder kept: the next move into the folder removes it.
    const QString leftWork =
        copy.leftWork.isEmpty()
            ? QString()
            : QStringLiteral("\n\n") +
                  core::LoadText(3853,
                                 {QStringLiteral("%s"), QDir::toNativeSeparators(copy.leftWork)});
    if (!copy.loggedIn.isEmpty()) {
        refuseWhileLoggedIn(copy.loggedIn, leftWork);
        return;
    }
    if (!copy.done) {
        const QString text =
            copy.leftInPlace.isEmpty()
                ? core::LoadText(1887, {QStringLiteral("%s1"), copy.error, QStringLiteral("%s2"),
                                        core::gTitle})
                : core::LoadText(3854, {QStringLiteral("%s1"), copy.error, QStringLiteral("%s2"),
                                        copy.leftInPlace, QStringLiteral("%s3"), core::gTitle});
        ui::MsgBox(text + leftWork, ui::vbCritical, title);
        return;
    }

    const QString databaseName = QFileInfo(installation.database).fileName();
    tbDBName->setText(target + databaseName);
    const QString programName = QFileInfo(installation.programFile).fileName();
    QString closing;
    if (ui::MsgBox(core::LoadText(1824), ui::vbQuestion + ui::vbOKCancel + ui::vbDefaultButton1,
                   title) == ui::vbOK) {
        // Where the new installation lies in a network folder, the launchers start its copy
        // on this computer's disk, made now.
        const core::LauncherTarget launcher = core::LauncherTargetFor(target + programName);
        for (int folder : {kFolderDesktop, kFolderStartup})
            CreateShortcut(folder, core::gTitle, launcher.program, launcher.arguments, core::gTitle,
                           launcher.workingFolder);
        closing = core::LoadText(1827, {QStringLiteral("%s"), core::gTitle});
    } else {
        closing = core::LoadText(1826, {QStringLiteral("%s"), programName});
    }
    // A blank between the two sentences, as between the sentences of every other text.
    ui::MsgBox(core::LoadText(1825, {QStringLiteral("%s"), core::gTitle}) + QLatin1Char(' ') +
                   closing + QStringLiteral("\n\n") +
                   core::LoadText(1828, {QStringLiteral("%s"), core::gTitle}),
               ui::vbInformation, title);

    // The copy is complete: this workstation logs out of the old database and ends.
    core::StationLogout();
    core::CloseAllFormsAndDB();
    core::gDBOpenOK = false;
    core::QuitProgram();
}

}  // namespace settings
