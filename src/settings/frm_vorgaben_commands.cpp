// The small commands of the settings window: sub-editors, file and colour choice, the
// sound test, the font size steps, the pattern week and the help of each tab. None of
// them writes a setting: what they pick waits in its control for Save.
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include "booking/alarm_sound.h"
#include "calendar/frm_terminliste.h"
#include "config/frm_resourcen.h"
#include "core/file_utils.h"
#include "core/help_topics.h"
#include "core/program_state.h"
#include "core/sql_console.h"
#include "core/texts.h"
#include "editor/control_colors.h"
#include "platform/ui/prompts.h"
#include "refdata/colors.h"
#include "settings/database_file_filter.h"
#include "settings/frm_memo.h"
#include "settings/frm_vorgaben.h"

namespace settings {

namespace {

// A name holding either a backslash or a slash counts as having its folder; anything else is a
// bare name that the callers complete with the program folder, e.g. "termine.mdb" becomes gAppPath
// + "termine.mdb".
bool hasFolder(const QString& path) {
    return path.contains(QLatin1Char('\\')) || path.contains(QLatin1Char('/'));
}

// "%s definition" with the name of text id.
QString definitionCaption(int id) {
    // Text 340 is loaded with its "%s" replaced by the loaded text of `id`, so each resource
    // editor gets the same caption pattern with its own name.
    return core::LoadText(340, {QStringLiteral("%s"), core::LoadText(id)});
}

}  // namespace

// The General tab and any other index, such as -1 when no tab is current, fall to the plain page
// without an anchor.
QString HelpTopicOfTab(int tab) {
    switch (tab) {
        case kTabWorkstation:
            return QStringLiteral("frmVorgaben.htm#arbeitsplatz");
        case kTabDataCare:
            return QStringLiteral("frmVorgaben.htm#datenpflege");
        case kTabAppointments:
            return QStringLiteral("frmVorgaben.htm#termine");
        default:
            return QStringLiteral("frmVorgaben.htm");
    }
}

// The topic follows whichever tab shows at the moment of the click.
void FrmVorgaben::btnHelp_Click() {
    core::ShowHelpTopic(HelpTopicOfTab(SSTab1->currentIndex()));
}

void FrmVorgaben::btnSearchDB_Path_Click() {
    ui::FileDialogOptions options;
    options.title = core::LoadText(1756);
    options.filter = DatabaseFileFilter();
    options.defaultSuffix = QStringLiteral("mdb");
    options.directory = core::gAppPath;
    const QString typed = tbDBName->text();
    // An empty box leaves the dialog without a preset file, so it opens on the program folder
    // alone.
    if (!typed.isEmpty())
        options.fileName = hasFolder(typed) ? typed : core::gAppPath + typed;
    bool cancelled = false;
    // Only a confirmed, non-empty choice reaches the box; cancelling leaves the typed name
    // untouched.
    const QString chosen = ui::GetOpenFileName(options, &cancelled);
    if (cancelled || chosen.isEmpty())
        return;
    tbDBName->setText(chosen);
}

void FrmVorgaben::btnEditPrintHeader_Click() {
    frmMemo().ShowMemo(kMemoCompanyHeader);
}

void FrmVorgaben::btnEdit_GUI_Terms_Click() {
    config::frmResourcen().ShowRessources(QStringLiteral("GUI_Terms"), core::LoadText(1740));
}

void FrmVorgaben::btnStations_Click() {
    config::frmResourcen().ShowRessources(QStringLiteral("Stations"), definitionCaption(200));
}

void FrmVorgaben::btnTextbausteine_Click() {
    config::frmResourcen().ShowRessources(QStringLiteral("Textbausteine"), definitionCaption(198));
}

void FrmVorgaben::btnWeekdays_Click() {
    config::frmResourcen().ShowRessources(QStringLiteral("Wochentage"), definitionCaption(199));
}

void FrmVorgaben::cmdSQL_Click() {
    core::ShowSqlConsole();
}

void FrmVorgaben::btnShowMusterWoche_Click() {
    // The date is passed as typed; reading it is left to the appointment list.
    calendar::frmTerminliste().ShowDay(tbCopyMusterDatum->text());
}

// Index is the button's position in btnFontSizeStep; the box's text goes in as it stands and
// StepFontSize's result replaces it.
void FrmVorgaben::btnFontSizeStep_Click(int Index) {
    tbFontSize->setText(StepFontSize(tbFontSize->text(), Index));
}

// The label's own background colour is both the starting choice of the dialog and the place where
// the pick is kept until Save.
void FrmVorgaben::pickLabelColor(QLabel* label) {
    const qint32 chosen = refdata::SelectColorDialog(editor::backColor(label));
    // Cancel gives -1; black (0) can't be taken.
    if (chosen > 0)
        editor::setBackColor(label, chosen);
}

void FrmVorgaben::lbNormalTerminColor_Click() {
    pickLabelColor(lbNormalTerminColor);
}

void FrmVorgaben::lbTableFixedRowColBackColor_Click() {
    pickLabelColor(lbTableFixedRowColBackColor);
}

void FrmVorgaben::cmdPlayAlarmSound_MouseDown(Qt::MouseButton Button) {
    // An empty box plays nothing; any button other than the left one passes true to
    // PlayAlarmSound.
    if (!tbAlarmSoundFile->text().isEmpty())
        booking::PlayAlarmSound(tbAlarmSoundFile->text(), Button != Qt::LeftButton);
}

void FrmVorgaben::cmdSearchAlarmSoundPath_Click() {
    ui::FileDialogOptions options;
    options.title = core::LoadText(1019);
    options.filter = QStringLiteral("WAV|*.wav");
    options.defaultSuffix = QStringLiteral("wav");
    const QString file = tbAlarmSoundFile->text();
    // The system sound entry names no file, so, like an empty box, it starts the dialog in the
    // program folder without a preset name.
    if (!file.isEmpty() && file != QLatin1String(kSystemSound)) {
        // A bare name lies in the program folder; the box keeps that completion.
        if (!hasFolder(file))
            tbAlarmSoundFile->setText(core::gAppPath + file);
        options.fileName = tbAlarmSoundFile->text();
        options.directory = core::GetFolder(tbAlarmSoundFile->text());
    } else {
        options.directory = core::gAppPath;
    }
    bool cancelled = false;
    // The completed name stays in the box even when this dialog is cancelled.
    const QString chosen = ui::GetOpenFileName(options, &cancelled);
    if (cancelled || chosen.isEmpty())
        return;
    tbAlarmSoundFile->setText(chosen);
}

}  // namespace settings
