/*
 * Writes treatment documentation entries. SaveDocumentationEntry adds or updates one row through
 * an updatable recordset and returns a new id only when it adds a row; its errors are caught and
 * shown in a box. UpdateDocumentationTermin moves all entries of one appointment to a new person
 * and date with one bound UPDATE, and its errors go to the caller.
 */
#include "booking/documentation_entries.h"

#include "core/db_connection.h"
#include "core/schema_update_messages.h"
#include "core/texts.h"
#include "platform/db/base/db_error.h"
#include "platform/db/database.h"
#include "platform/ui/prompts.h"
#include "platform/vb/variant.h"

namespace booking {

qint32 SaveDocumentationEntry(const DocumentationEntry& entry) {
    // If gDB_Open_Temp reports the database unusable, the function returns 0 and shows no message.
    if (!core::gDB_Open_Temp())
        return 0;
    qint32 newId = 0;
    try {
        db::Recordset rs = core::gDB.openRecordset(
            QStringLiteral("SELECT * FROM tbl_treatment_documentation WHERE trd_id = ?"),
            db::RecordsetType::Dynaset, {vb::Variant::fromLong(entry.id)});
        if (rs.eof()) {
            rs.addNew();
            // The id is read right after addNew, before update. If update then throws, the catch
            // returns 0 instead of this id.
            newId = static_cast<qint32>(rs.value(QStringLiteral("trd_id")).toDouble());
        } else {
            rs.edit();
        }
        rs.setValue(QStringLiteral("trd_appointment_id"),
                    vb::Variant::fromLong(entry.appointmentId));
        rs.setValue(QStringLiteral("trd_customer_id"), vb::Variant::fromLong(entry.customerId));
        rs.setValue(QStringLiteral("trd_date"), vb::Variant::fromDate(entry.date));
        rs.setValue(QStringLiteral("trd_type_id"), vb::Variant::fromByte(entry.typeId));
        // The text is cut to kDocumentationTextSize so the update does not fail on a longer
        // description.
        rs.setValue(QStringLiteral("trd_text"), entry.text.left(kDocumentationTextSize));
        rs.setValue(QStringLiteral("trd_filename"), entry.fileName);
        rs.update();
    } catch (...) {
        ui::MsgBox(QStringLiteral("Error saving the documentation entry") + QLatin1Char('\n') +
                       core::currentErrorText(),
                   ui::vbCritical, core::gTitle);
        return 0;  // a row that was not saved has no id to keep
    }
    return newId;
}

void UpdateDocumentationTermin(db::Database& database, qint32 appointmentId, qint32 customerId,
                               vb::OleDate date) {
    // The parameters follow the order of the placeholders: person, date, then appointment.
    database.execute(QStringLiteral("UPDATE tbl_treatment_documentation SET trd_customer_id = ?, "
                                    "trd_date = ? WHERE trd_appointment_id = ?"),
                     {vb::Variant::fromLong(customerId), vb::Variant::fromDate(date),
                      vb::Variant::fromLong(appointmentId)});
}

}  // namespace booking
