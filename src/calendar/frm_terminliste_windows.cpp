// The calendar window's commands that open other windows: the settings, the person
// window, the appointment search, the statistics program, the help, the first-steps
// document and the about box.
#include <QAction>
#include <QToolButton>

#include "calendar/calendar_services.h"
#include "calendar/frm_terminliste.h"
#include "calendar/window_commands.h"
#include "core/admin_lock.h"
#include "core/date_formats.h"
#include "core/external_program.h"
#include "core/help_topics.h"
#include "core/program_file.h"
#include "core/program_state.h"
#include "core/settings_file.h"
#include "core/shell_open.h"
#include "core/station_registration.h"
#include "core/texts.h"
#include "platform/os/file_patterns.h"
#include "platform/ui/error_boundary.h"
#include "platform/ui/prompts.h"
#include "platform/vb/clock.h"
#include "platform/vb/format.h"

namespace calendar {

void FrmTerminliste::connectWindowCommands() {
    const auto run = [this](void (FrmTerminliste::*handler)()) {
        return [this, handler] { ui::guarded([this, handler] { (this->*handler)(); }); };
    };
    connect(menuPreferences, &QAction::triggered, this,
            run(&FrmTerminliste::menuPreferences_Click));
    connect(menuPatient, &QAction::triggered, this, run(&FrmTerminliste::menuPatient_Click));
    connect(btnSearch, &QToolButton::clicked, this, run(&FrmTerminliste::btnSearch_Click));
    connect(menuTerminsuche, &QAction::triggered, this,
            run(&FrmTerminliste::menuTerminsuche_Click));
    connect(cmdStatistik, &QToolButton::clicked, this, run(&FrmTerminliste::cmdStatistik_Click));
    connect(menuStatistik, &QAction::triggered, this, run(&FrmTerminliste::menuStatistik_Click));
    connect(btnHelp, &QToolButton::clicked, this, run(&FrmTerminliste::btnHelp_Click));
    connect(menuHelp, &QAction::triggered, this, run(&FrmTerminliste::menuHelp_Click));
    connect(menuHelpFirstSteps, &QAction::triggered, this,
            run(&FrmTerminliste::menuHelpFirstSteps_Click));
    connect(menuInfo, &QAction::triggered, this, run(&FrmTerminliste::menuInfo_Click));
    // The search opens the appointment window, which the program installs.
    const bool search = TerminSearchInstalled();
    btnSearch->setEnabled(search);
    menuTerminsuche->setEnabled(search);
}

// The settings window opens only when CheckAdminPassword returns true; on false the click does
// nothing.
void FrmTerminliste::menuPreferences_Click() {
    if (core::CheckAdminPassword())
        OpenSettingsWindow();
}

void FrmTerminliste::menuPatient_Click() {
    OpenPersonWindow(SelCellPatId);
}

void FrmTerminliste::btnSearch_Click() {
    // In read-only mode the search is refused with text 390 and no window opens.
    if (core::gReadOnly) {
        ui::MsgBox(core::LoadText(390), ui::vbCritical);
        return;
    }
    // The search window is handed the current date, formatted with gDateFormat.
    OpenTerminSearch(vb::Format(vb::Variant::fromDate(vb::Date()), core::gDateFormat));
}

void FrmTerminliste::menuTerminsuche_Click() {
    // The menu entry shares the toolbar path, so the read-only refusal applies to both.
    btnSearch_Click();
}

void FrmTerminliste::cmdStatistik_Click() {
    // program stays empty when the folder search throws, and then nothing is started.
    QString program;
    try {
        // Looks in gAppPath for a file matching Stat*.exe.
        program = os::findCompanionProgram(core::gAppPath, QStringLiteral("Stat*.exe"));
    } catch (...) {  // a folder that can't be searched holds no program
    }
    if (!program.isEmpty())
        core::StartExternalProgram(program, QString());
}

void FrmTerminliste::menuStatistik_Click() {
    cmdStatistik_Click();
}

void FrmTerminliste::btnHelp_Click() {
    // The help topic follows the current view mode in gTableMode; a mode with no topic shows no
    // help.
    const QString topic = HelpTopicOfView(gTableMode);
    if (!topic.isEmpty())
        core::ShowHelpTopic(topic);
}

void FrmTerminliste::menuHelp_Click() {
    btnHelp_Click();
}

void FrmTerminliste::menuHelpFirstSteps_Click() {
    // Takes the first file in gManualFolder that matches the pattern for gLanguage and hands it to
    // the shell; when nothing matches, nothing opens.
    const QString file = FirstMatchingFile(core::gManualFolder, FirstStepsPattern(core::gLanguage));
    if (!file.isEmpty())
        core::ShellOpenFile(file);
}

void FrmTerminliste::menuInfo_Click() {
    // The body is text 361, a line break, then gTitle followed by " contributors"; the caption is
    // gTitle and gVersion.
    ui::MsgBox(
        core::LoadText(361) + QLatin1Char('\n') + core::gTitle + QStringLiteral(" contributors"),
        ui::vbOKOnly, core::gTitle + QLatin1Char(' ') + core::gVersion);
}

}  // namespace calendar
