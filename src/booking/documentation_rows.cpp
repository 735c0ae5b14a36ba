/*
 * Reads, deletes and checks documentation entries for the appointment and person grids. Rows are
 * read through a forward-only recordset into DocumentationEntry values, with Null numbers read as
 * 0. The type-id cell functions work in pairs: DocumentationTypeCellText writes the id and
 * DocumentationTypeOfCell reads it back. DocumentationWriteRefusal decides whether a grid change
 * may be written.
 */
#include "booking/documentation_rows.h"

#include "core/station_registration.h"
#include "core/text_utils.h"
#include "core/texts.h"
#include "platform/db/database.h"
#include "platform/vb/val.h"
#include "platform/vb/variant.h"
#include "refdata/column_values.h"
#include "refdata/reference_model.h"

namespace booking {

namespace {

double numberOf(const vb::Variant& value) {
    // Null becomes 0, so a row with empty columns still gives an entry instead of failing the
    // read.
    return value.isNull() ? 0 : value.toDouble();
}

}  // namespace

std::vector<DocumentationEntry> ReadDocumentationEntries(db::Database& database,
                                                         DocumentationScope scope, qint32 id) {
    // Only the person scope sorts by date. Within a date, trd_id keeps entries in the order they
    // were added.
    const QString statement = scope == DocumentationScope::Appointment
                                  ? QStringLiteral(
                                        "SELECT * FROM tbl_treatment_documentation "
                                        "WHERE trd_appointment_id = ? ORDER BY trd_id")
                                  : QStringLiteral(
                                        "SELECT * FROM tbl_treatment_documentation "
                                        "WHERE trd_customer_id = ? ORDER BY trd_date, trd_id");
    db::Recordset rs = database.openRecordset(statement, db::RecordsetType::ForwardOnly,
                                              {vb::Variant::fromLong(id)});
    std::vector<DocumentationEntry> entries;
    for (; !rs.eof(); rs.moveNext()) {
        DocumentationEntry entry;
        entry.id = static_cast<qint32>(numberOf(rs.value(QStringLiteral("trd_id"))));
        entry.appointmentId =
            static_cast<qint32>(numberOf(rs.value(QStringLiteral("trd_appointment_id"))));
        entry.customerId =
            static_cast<qint32>(numberOf(rs.value(QStringLiteral("trd_customer_id"))));
        entry.date = numberOf(rs.value(QStringLiteral("trd_date")));
        entry.typeId = static_cast<quint8>(numberOf(rs.value(QStringLiteral("trd_type_id"))));
        entry.text = refdata::columnText(rs.value(QStringLiteral("trd_text")));
        entry.fileName = refdata::columnText(rs.value(QStringLiteral("trd_filename")));
        entries.push_back(entry);
    }
    return entries;
}

void DeleteDocumentationEntry(db::Database& database, qint32 id) {
    database.execute(QStringLiteral("DELETE FROM tbl_treatment_documentation WHERE trd_id = ?"),
                     {vb::Variant::fromLong(id)});
}

QString DocumentationTypeCellText(int typeId) {
    // For example, type 3 becomes ten blanks followed by "3".
    return QString(10, QLatin1Char(' ')) + QString::number(typeId);
}

quint8 DocumentationTypeOfCell(const QString& cellText) {
    const double value = vb::Val(cellText);
    // Values are clamped before the cast: 300 becomes 255 and -1 becomes 0, and the cast then
    // drops any fraction, so 2.7 becomes 2.
    return static_cast<quint8>(qBound(0.0, value, 255.0));
}

QString DocumentationTypeName(int typeId) {
    // gDocTypeNames is indexed by type id, so the bounds check turns an id outside the list into
    // an empty name.
    return typeId >= 0 && typeId < refdata::gDocTypeNames.size() ? refdata::gDocTypeNames.at(typeId)
                                                                 : QString();
}

bool DocumentationTextChanged(const QString& cellText, const QString& editorText) {
    // Only the editor text has its quotes removed, and both sides are trimmed, so typing "abc "
    // against the cell "abc" counts as no change.
    return core::TrimBlanks(cellText) != core::TrimBlanks(core::RemoveQuotes(editorText));
}

bool ShowsAttachment(const QString& fileName) {
    // A five-character value such as "a.pdf" shows no picture.
    return fileName.size() > 5;
}

QString AppointmentNotSavedText() {
    return QStringLiteral("Please save the appointment first.");
}

QString PersonNotSavedText() {
    return QStringLiteral("Please save the new customer first.");
}

QString DocumentationWriteRefusal(DocumentationScope scope, qint32 recordId) {
    // Read-only is checked first, so even a saved record gets LoadText(390) rather than a
    // not-saved text.
    if (core::gReadOnly)
        return core::LoadText(390);
    // An id of 0 or below means the record is not saved yet; the scope decides which of the two
    // texts is returned.
    if (recordId < 1)
        return scope == DocumentationScope::Appointment ? AppointmentNotSavedText()
                                                        : PersonNotSavedText();
    return QString();
}

}  // namespace booking
