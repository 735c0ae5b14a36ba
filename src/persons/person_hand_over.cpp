#include "persons/person_hand_over.h"

#include "core/date_formats.h"
#include "core/db_connection.h"
#include "core/program_state.h"
#include "core/station_registration.h"
#include "editor/frm_terminsuche.h"
#include "persons/person_import.h"
#include "platform/ui/prompts.h"
#include "platform/vb/format.h"

namespace persons {

qint32 gImportedPatId = 0;

calendar::ImportAnswer ImportPersonRecord(const QString& Text) {
    if (Text.isEmpty() || !Text.contains(QLatin1Char('=')))
        return {false, QStringLiteral("empty record")};
    if (!core::gDB_Open_Temp())
        return {false, QStringLiteral("no database")};
    const HandOverPerson person = ParseHandOverRecord(Text);
    gImportedPatId = 0;
    if (person.hasNachname) {
        const ImportResult result = SavePersonRecord(core::gDB, person.rec, core::gReadOnly);
        switch (result.outcome) {
            case ImportOutcome::Found:
            case ImportOutcome::Added:
                gImportedPatId = result.Kennummer;
                break;
            case ImportOutcome::Refused:
                return {false, result.reason};
            case ImportOutcome::Failed:
                ui::MsgBox(result.reason, ui::vbExclamation,
                           QStringLiteral("Error while saving the contact details"));
                return {false, result.reason};
        }
    }
    editor::frmTerminsuche().CreateTermin(
        QString(), QString(),
        vb::Format(vb::Variant::fromDate(core::gCurrentDate), core::gDateFormat), QString(), -1,
        gImportedPatId, 0, -1);
    return {true, QString()};
}

}  // namespace persons
