/*
 * Loads one person row into the window's entry boxes, collects the boxes back into column values,
 * and saves, deletes, clears or undoes that record. LoadAdresse fills the boxes and keeps the
 * loaded row in loaded_, with its full name and name code. SaveAdresse compares that name code
 * with the boxes to ask about a rename, then hands loaded_ and FieldValues() to SavePersonValues,
 * which may answer with a conflict. AdrChanged marks edits: loading, clearing and a successful
 * save reset it. AdrHistory is a ring of ten ids, with AdrHistoryPos at the next slot, which the
 * back button walks.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeView>

#include "core/date_formats.h"
#include "core/db_connection.h"
#include "core/pending_events.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/station_registration.h"
#include "core/texts.h"
#include "core/window_utils.h"
#include "core/workstation_name.h"
#include "persons/frm_adressen.h"
#include "persons/person_list_model.h"
#include "platform/ui/prompts.h"
#include "platform/ui/scope_guard.h"
#include "platform/vb/conversions.h"
#include "platform/vb/date_parse.h"
#include "platform/vb/format.h"
#include "refdata/column_values.h"
#include "refdata/reference_model.h"

namespace persons {

namespace {

// The record boxes by column.
constexpr std::pair<const char*, int> kTextColumns[] = {
    {"Nachname", 0},   {"Vorname", 1}, {"Firma", 2},           {"Strasse", 3},   {"PLZ", 4},
    {"Ort", 5},        {"Land", 10},   {"Telefon", 6},         {"Telefon2", 17}, {"Fax", 7},
    {"Mobilfunk", 12}, {"eMail", 8},   {"adr_account_nr", 11}, {"Info", 9}};

// Reads a column as a tick: Null, empty and zero are unticked, and any other number is ticked, for
// example 1 or -1.
bool tickOf(const vb::Variant& value) {
    return !value.isNull() && !value.isEmpty() && value.toDouble() != 0;
}

// A change-log row for `action` from this workstation, or none while the change log is switched
// off.
std::optional<ChangeLogRow> logRow(const QString& action) {
    if (!core::gChangeLogEnabled)
        return std::nullopt;
    return ChangeLogRow{core::gStationName, action};
}

}  // namespace

// Each text box is stored under its column from kTextColumns. The remaining columns come from the
// birth date box, the sex code, the image tag, the four check boxes and the category list.
PersonValues FrmAdressen::FieldValues() const {
    PersonValues values;
    for (const auto& [column, box] : kTextColumns)
        values.insert(QLatin1String(column), EntryText(box));
    vb::OleDate born = 0;
    // A blank birth date, or one that doesn't parse, is stored as Null. A parsed one is floored to
    // whole days, so a value of 45000.75 is stored as 45000 and any time part is dropped.
    const QString birth = EntryText(13).trimmed();
    values.insert(QStringLiteral("Geburtsdatum"), !birth.isEmpty() && vb::parseDateText(birth, born)
                                                      ? vb::Variant::fromDate(std::floor(born))
                                                      : vb::Variant::null());
    // The sex code is stored as a 16-bit integer.
    values.insert(QStringLiteral("Geschlecht"),
                  vb::Variant::fromInteger(static_cast<qint16>(CurrentGeschlecht)));
    values.insert(QStringLiteral("eMail"), EntryText(8));
    // The image path is kept in Image1's "tag" property rather than in any visible text.
    values.insert(QStringLiteral("adr_imagefile"), Image1->property("tag").toString());
    values.insert(QStringLiteral("SMS_Reminder"), chkSMS_Reminder->isChecked());
    values.insert(QStringLiteral("Email_Reminder"), chkEmail_Reminder->isChecked());
    values.insert(QStringLiteral("disabled"), chkDisabled->isChecked());
    values.insert(QStringLiteral("ACHTUNG"), checkTyp[4]->isChecked());
    // Nothing chosen: the category is not written.
    if (listCategories->currentIndex() >= 0)
        values.insert(QStringLiteral("adr_category_id"),
                      vb::Variant::fromLong(listCategories->currentData().toInt()));
    return values;
}

// Ids below 1 load nothing and change no state. Only an id different from the current one is
// pushed into the history ring: it goes into slot AdrHistoryPos and the position then advances
// modulo 10, so position 9 wraps to 0. Reloading the same id leaves the history as it is.
void FrmAdressen::LoadAdresse(qint32 AdrId) {
    if (AdrId < 1)
        return;
    IsNewAdresse = false;
    DuplicateWarned = false;
    if (AdrId != CurrentAdrId) {
        CurrentAdrId = AdrId;
        AdrHistory[AdrHistoryPos] = AdrId;
        AdrHistoryPos = (AdrHistoryPos + 1) % 10;
    }
    // The global selection is set before the database is opened, so it holds even when opening
    // fails.
    core::gSelectedPatId = CurrentAdrId;
    if (!core::gDB_Open_Temp())
        return;
    const std::optional<PersonValues> row = LoadPersonRow(core::gDB, AdrId);
    // A missing row only shows a box. The boxes and loaded_ keep their earlier content, yet
    // AdrChanged is still reset and tab 0 is shown below.
    if (!row) {
        ui::MsgBox(core::LoadText(1354), ui::vbInformation,
                   core::LoadText(1353, {QStringLiteral("%s"), QString::number(AdrId)}));
    } else {
        const core::IgnoreEventsGuard ignore;
        const PersonValues& v = *row;
        IndexDisplay->setText(QString::number(AdrId));
        // A Null PatId reads as 0, and only a positive one is displayed.
        const double patId = vb::Nz(v.value(QStringLiteral("PatId")), 0).toDouble();
        lbPat_id->setText(patId > 0 ? QString::number(static_cast<qint64>(patId)) : QString());
        SetEntryText(0, refdata::columnText(v.value(QStringLiteral("Nachname"))));
        SetEntryText(1, refdata::columnText(v.value(QStringLiteral("Vorname"))));
        // The name and name code are taken right after boxes 0 and 1 are filled, so they hold the
        // stored name. SaveAdresse compares against them to detect a rename.
        LoadedFullName = (EntryText(1) + QLatin1Char(' ') + EntryText(0)).trimmed();
        LoadedNameCode = GetNameCode();
        for (const auto& [column, box] : kTextColumns) {
            // Boxes 0 and 1 were filled above.
            if (box > 1)
                SetEntryText(box, refdata::columnText(v.value(QLatin1String(column))));
        }
        CurrentGeschlecht =
            static_cast<int>(vb::Nz(v.value(QStringLiteral("Geschlecht")), 0).toDouble());
        SetAnrede(CurrentGeschlecht);
        chkSMS_Reminder->setChecked(tickOf(v.value(QStringLiteral("SMS_Reminder"))));
        chkEmail_Reminder->setChecked(tickOf(v.value(QStringLiteral("Email_Reminder"))));
        chkDisabled->setChecked(tickOf(v.value(QStringLiteral("disabled"))));
        checkTyp[4]->setChecked(tickOf(v.value(QStringLiteral("ACHTUNG"))));
        const vb::Variant category = v.value(QStringLiteral("adr_category_id"));
        // A Null category is looked up under -1000000 instead of being converted from Null.
        core::SelectListItemByData(
            listCategories,
            category.isNull() ? qint64(-1000000) : static_cast<qint64>(category.toDouble()), -1);
        const vb::Variant born = v.value(QStringLiteral("Geburtsdatum"));
        // A Null birth date leaves box 13 empty. Any other value is formatted with the program's
        // date format.
        SetEntryText(13, born.isNull() ? QString() : vb::Format(born, core::gDateFormat));
        const QString image = refdata::columnText(v.value(QStringLiteral("adr_imagefile")));
        Image1->setProperty("tag", image);
        Image1->setToolTip(image);
        // The loaded row becomes the baseline that SaveAdresse passes to SavePersonValues.
        loaded_ = v;
    }
    AdrChanged = false;
    SSTab1->setCurrentIndex(0);
}

// Returns true when nothing needed saving or the save or delete succeeded. It returns false on a
// read-only station, a cancelled rename question, an unopened database, a conflict or a failure.
// With Delete set, the outcome of the delete is also handed back through `deleted`.
bool FrmAdressen::SaveAdresse(bool Delete, std::optional<DeleteResult>* deleted) {
    if (core::gReadOnly)
        return false;
    // Queued events are handled first, before the name and AdrChanged are read.
    core::RunPendingEvents();
    std::optional<ChangeLogRow> renameLog;
    // The rename question is asked only for a loaded record, because ClearAdresse empties
    // LoadedNameCode. Cancel aborts the whole call, a delete included. renameLog stays empty while
    // the change log is off.
    if (!LoadedNameCode.isEmpty() && LoadedNameCode != GetNameCode()) {
        const QString newName = EntryText(1) + QLatin1Char(' ') + EntryText(0);
        if (ui::MsgBox(core::LoadText(1357, {QStringLiteral("%s1"), LoadedFullName,
                                             QStringLiteral("%s2"), newName}),
                       ui::vbOKCancel | ui::vbQuestion,
                       core::LoadText(
                           1341, {QStringLiteral("%s"), refdata::gTermPersonGenitive})) != ui::vbOK)
            return false;
        renameLog = logRow(RenameLogText(CurrentAdrId, LoadedFullName, EntryText(1), EntryText(0)));
    }
    if (!core::gDB_Open_Temp())
        return false;
    if (Delete) {
        // A record never stored can't be deleted, and `deleted` is left untouched.
        if (CurrentAdrId < 1)
            return false;
        // The rename question of a record being deleted writes no rename row.
        const DeleteResult result =
            DeletePerson(core::gDB, CurrentAdrId, logRow(DeleteLogText(CurrentAdrId)));
        if (deleted)
            *deleted = result;
        return result.outcome == DeleteOutcome::Deleted;
    }
    // An unchanged record counts as saved without writing anything.
    if (!AdrChanged)
        return true;
    SaveResult result;
    {
        // The wait cursor covers only the save, so it is gone before any box below is shown.
        const ui::WaitCursor busy;
        result = SavePersonValues(core::gDB, CurrentAdrId, loaded_, FieldValues(), renameLog);
    }
    switch (result.outcome) {
        // A new record takes its new id and is pushed into the history ring as LoadAdresse does.
        // It then falls through to the bookkeeping it shares with an update.
        case SaveOutcome::Added:
            CurrentAdrId = result.Kennummer;
            IndexDisplay->setText(QString::number(CurrentAdrId));
            AdrHistory[AdrHistoryPos] = CurrentAdrId;
            AdrHistoryPos = (AdrHistoryPos + 1) % 10;
            [[fallthrough]];
        case SaveOutcome::Updated:
            // The stored row becomes the baseline for the next save's conflict check.
            loaded_ = result.stored;
            AdrChanged = false;
            return true;
        // On a conflict the clashing columns are listed, joined by commas. AdrChanged stays true,
        // so the edits remain in the boxes.
        case SaveOutcome::Conflict:
            ui::MsgBox(core::LoadText(1358, {QStringLiteral("%s"),
                                             result.conflicts.join(QStringLiteral(", "))}),
                       ui::vbExclamation,
                       core::LoadText(1341, {QStringLiteral("%s"), refdata::gTermPersonGenitive}));
            return false;
        case SaveOutcome::Failed:
            ui::MsgBox(result.reason, ui::vbExclamation,
                       QStringLiteral("Error while saving the contact details"));
            return false;
    }
    // Reached only for an outcome outside the cases above.
    return false;
}

void FrmAdressen::NewAdresse() {
    // An id of -1 marks a record not yet stored: the delete paths skip ids below 1.
    CurrentAdrId = -1;
    ClearAdresse();
    {
        // A new person gives its own consent to reminders.
        const core::IgnoreEventsGuard ignore;
        // ClearAdresse leaves the reminder boxes as they are, so they are unticked here.
        chkSMS_Reminder->setChecked(false);
        chkEmail_Reminder->setChecked(false);
    }
    IsNewAdresse = true;
    tbEntry[0]->setFocus();
}

// Empties entry boxes 0 to 17 and the search box, shows the new-record placeholder, resets the sex
// and image, and unticks "disabled" and ACHTUNG. It then drops the loaded name, name code and
// baseline, so no rename question follows a clear.
void FrmAdressen::ClearAdresse() {
    {
        const core::IgnoreEventsGuard ignore;
        for (int i = 0; i < 18; ++i)
            SetEntryText(i, QString());
        tbSuche->clear();
        IndexDisplay->setText(QStringLiteral("* ") + core::LoadText(308));
        lbPat_id->clear();
        CurrentGeschlecht = 0;
        SetAnrede(0);
        Image1->setPixmap(imgNoPic->pixmap());
        Image1->setScaledContents(false);
        Image1->setProperty("tag", QString());
        Image1->setToolTip(QString());
        chkDisabled->setChecked(false);
        checkTyp[4]->setChecked(false);
    }
    LoadedFullName.clear();
    LoadedNameCode.clear();
    loaded_.clear();
    AdrChanged = false;
}

// A record counts as empty when surname, first name and company are all blank or whitespace.
bool FrmAdressen::IsEmptyAdresse() const {
    return (EntryText(0) + EntryText(1) + EntryText(2)).trimmed().isEmpty();
}

QString FrmAdressen::GetNameCode() const {
    return persons::GetNameCode(EntryText(0), EntryText(1));
}

// Asks only about a changed, non-empty record, with Cancel as the default button. Cancel keeps the
// edits in the boxes. After a successful save the list is refreshed with the last search
// condition.
void FrmAdressen::AskSaveChanges() {
    if (!AdrChanged || IsEmptyAdresse())
        return;
    if (ui::MsgBox(
            core::LoadText(1342,
                           {QStringLiteral("%s"), EntryText(1) + QLatin1Char(' ') + EntryText(0)}),
            ui::vbOKCancel | ui::vbQuestion | ui::vbDefaultButton2,
            core::LoadText(1341, {QStringLiteral("%s"), refdata::gTermPersonGenitive})) != ui::vbOK)
        return;
    if (SaveAdresse(false))
        ShowSimilarRecordsX(LastSearchWhere, -1, false);
}

void FrmAdressen::btnDelete_Click() {
    if (refuseReadOnly())
        return;
    const QString title = core::LoadText(1650, {QStringLiteral("%s"), core::LoadText(1304)});
    // An unopened database counts as zero appointments, so the confirmation still follows.
    const qint32 n = core::gDB_Open_Temp() ? CountPatTermine(core::gDB, CurrentAdrId) : 0;
    if (n > 0) {
        showDeleteRefusal({DeleteOutcome::Booked, n, QString()}, title);
        return;
    }
    // The name is shown as company, first name, surname, trimmed where parts are missing.
    const QString name =
        (EntryText(2) + QLatin1Char(' ') + EntryText(1) + QLatin1Char(' ') + EntryText(0))
            .trimmed();
    if (ui::MsgBox(core::LoadText(1356, {QStringLiteral("%s"), name}),
                   ui::vbOKCancel | ui::vbQuestion, title) != ui::vbOK)
        return;
    // For a record never stored, confirming only clears the boxes.
    if (CurrentAdrId > 0) {
        std::optional<DeleteResult> result;
        if (!SaveAdresse(true, &result)) {
            // Nothing tried (the rename question cancelled, no database) says nothing more.
            if (result)
                showDeleteRefusal(*result, title);
            return;
        }
        const int row = ListView1->currentIndex().row();
        // The list row is removed only while the current row still shows this id.
        if (row >= 0 && ListModel->personId(row) == CurrentAdrId) {
            const core::IgnoreEventsGuard ignore;
            ListModel->removeEntry(row);
        }
    }
    CurrentAdrId = -1;
    ClearAdresse();
    IsNewAdresse = true;
}

// Shows nothing for Deleted. The other outcomes put the reference count or the failure reason into
// their text.
void FrmAdressen::showDeleteRefusal(const DeleteResult& result, const QString& title) {
    const QString count = QString::number(result.references);
    switch (result.outcome) {
        case DeleteOutcome::Booked:
            ui::MsgBox(core::LoadText(1355, {QStringLiteral("%s1"), refdata::gTermPerson,
                                             QStringLiteral("%s2"), count}),
                       ui::vbCritical, title);
            break;
        case DeleteOutcome::Documented:
            ui::MsgBox(core::LoadText(3400, {QStringLiteral("%s1"), refdata::gTermPerson,
                                             QStringLiteral("%s2"), count}),
                       ui::vbCritical, title);
            break;
        case DeleteOutcome::NotFound:
            ui::MsgBox(core::LoadText(3401, {QStringLiteral("%s"), refdata::gTermPerson}),
                       ui::vbInformation, title);
            break;
        case DeleteOutcome::Failed:
            ui::MsgBox(core::LoadText(3402, {QStringLiteral("%s1"), refdata::gTermPerson,
                                             QStringLiteral("%s2"), result.reason}),
                       ui::vbCritical, title);
            break;
        case DeleteOutcome::Deleted:
            break;
    }
}

// Reloads the stored record, dropping the edits, or clears a record never stored.
void FrmAdressen::btnUndo_Click() {
    if (CurrentAdrId > 0)
        LoadAdresse(CurrentAdrId);
    else
        ClearAdresse();
}

// AdrHistoryPos points past the current entry, so two steps back is the previous one. For example,
// with A, B, C in slots 0 to 2 and position 3, the position drops to 1 and B loads. LoadAdresse
// then writes B into slot 1 and sets the position to 2. An empty slot loads nothing but leaves the
// position moved back.
void FrmAdressen::btnBackHistory_Click() {
    AskSaveChanges();
    AdrHistoryPos -= 2;
    if (AdrHistoryPos < 0)
        AdrHistoryPos += 10;
    const qint32 id = AdrHistory[AdrHistoryPos];
    if (id > 0) {
        LoadAdresse(id);
        SelectListEntry(id);
    }
}

}  // namespace persons
