// The calendar window's commands that open the configuration editors and the one that
// reloads the reference data.
#include <QAction>
#include <QApplication>
#include <QTimer>

#include "calendar/calendar_services.h"
#include "calendar/frm_terminliste.h"
#include "core/admin_lock.h"
#include "core/pending_events.h"
#include "core/program_end.h"
#include "core/program_state.h"
#include "core/texts.h"
#include "platform/ui/error_boundary.h"
#include "platform/ui/form_registry.h"
#include "refdata/reference_loader.h"
#include "refdata/reference_model.h"

namespace calendar {

namespace {

// Unloads the windows that hold reference data, reloads it and shows the start view.
void reloadReferenceData() {
    ui::gUnloadingAll = true;
    for (const char* name : {"frmTerminliste", "frmTerminsuche", "frmAdressen", "frmPagesConfig",
                             "frmResourceConfig", "frmVorgaben"})
        ui::unloadForm(ui::findForm(QString::fromLatin1(name)));
    for (int i = 0; i < 3; ++i)
        core::RunPendingEvents();
    refdata::FillResourceArrays();
    ui::gUnloadingAll = false;
    core::ShowStartView();
}

// Runs the reload once no code fills a window: a handler that lets events run while its
// window is filled (the appointment window ticking a resource as it opens) would have
// that window deleted under it. Until then each look at the events tries again once: a
// call posted while posted calls are delivered waits for the next look.
void reloadWhenNoWindowIsFilled() {
    if (core::gIgnoreEvents) {
        QTimer::singleShot(0, qApp, [] { ui::guarded([] { reloadWhenNoWindowIsFilled(); }); });
        return;
    }
    reloadReferenceData();
}

}  // namespace

void FrmTerminliste::connectConfigurationCommands() {
    const ConfigurationEditors& editors = configurationEditors();
    const auto onAction = [this](QAction* action, bool available, std::function<void()> handler) {
        action->setEnabled(available);
        connect(action, &QAction::triggered, this,
                [handler] { ui::guarded([&handler] { handler(); }); });
    };
    const bool pages = static_cast<bool>(editors.pageEditor);
    const bool tables = static_cast<bool>(editors.tableEditor);
    onAction(menuDocRoomsDef, static_cast<bool>(editors.resourceEditor),
             [this] { menuDocRoomsDef_Click(); });
    onAction(menuPagesDef, pages, [this] { menuPagesDef_Click(); });
    onAction(menuConfigDocRoom, pages, [this] { menuConfigDocRoom_Click(); });
    onAction(menuProperties, pages, [this] { menuProperties_Click(); });
    const auto table = [&](QAction* action, const char* name, int textId) {
        onAction(action, tables, [this, name, textId] {
            OpenTableDefinition(
                QString::fromLatin1(name),
                core::LoadText(340, {QStringLiteral("%s"), core::LoadText(textId)}));
        });
    };
    table(menuSachbearbeiterDef, "Bearbeiter", 194);
    table(menuStationsDef, "Stations", 200);
    table(menuColorsDef, "Farben", 196);
    table(menuTerminTypenDef, "Status_Termin", 197);
    table(menuTextbausteine, "Textbausteine", 198);
    table(menuWeekdaysDef, "Wochentage", 199);
    onAction(menuDocumentationTypes, tables, [this] {
        OpenTableDefinition(QStringLiteral("tbl_treatment_documentation_type"),
                            QStringLiteral("Documentation types"));
    });
    onAction(menuGUI_Terms, tables,
             [this] { OpenTableDefinition(QStringLiteral("GUI_Terms"), core::LoadText(1740)); });
    onAction(menuReloadRessources, true, [this] { menuReloadRessources_Click(); });
}

void FrmTerminliste::menuDocRoomsDef_Click() {
    if (core::CheckAdminPassword() && configurationEditors().resourceEditor)
        configurationEditors().resourceEditor(-1);
}

void FrmTerminliste::menuPagesDef_Click() {
    if (core::CheckAdminPassword() && configurationEditors().pageEditor)
        configurationEditors().pageEditor(-1, -1);
}

void FrmTerminliste::menuConfigDocRoom_Click() {
    if (core::CheckAdminPassword() && configurationEditors().pageEditor)
        configurationEditors().pageEditor(SelectedResource, CurrentPageId);
}

void FrmTerminliste::menuProperties_Click() {
    menuConfigDocRoom_Click();
}

void FrmTerminliste::OpenTableDefinition(const QString& table, const QString& caption) {
    if (core::CheckAdminPassword() && configurationEditors().tableEditor)
        configurationEditors().tableEditor(table, caption);
}

void FrmTerminliste::menuReloadRessources_Click() {
    // The window unloads itself: the reload runs once this command has returned.
    QTimer::singleShot(0, qApp, [] { ui::guarded([] { reloadWhenNoWindowIsFilled(); }); });
}

}  // namespace calendar
