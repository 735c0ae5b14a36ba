/*
 * Builds the plain-text summary of one appointment. It reads the appointment's row from Termine,
 * resolves its resource list through refdata and loads its person into the shared core::gPerson.
 * It then joins the address block, the begin and end, the type, the resource names and the note,
 * ending lines with CR LF.
 */
#include "booking/termin_text.h"

#include <QStringList>

#include "core/person_helpers.h"
#include "core/texts.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/vb/variant.h"
#include "refdata/column_values.h"
#include "refdata/reference_model.h"
#include "refdata/resource_list.h"

namespace booking {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

}  // namespace

QString GetTerminText(db::Database& database, qint32 terminId) {
    if (terminId <= 0)
        return QString();
    // The id is a bound parameter, and a Snapshot is enough because the row is only read.
    db::Recordset rs = database.openRecordset(
        QStringLiteral("SELECT Datum_Beginn, Datum_Ende, Status_id, Patient_id, Info, Resources, "
                       "Anwesend FROM Termine WHERE Kennummer = ?"),
        db::RecordsetType::Snapshot, {vb::Variant::fromLong(terminId)});
    if (rs.eof())
        return QString();
    // An empty Resources value is passed on as Null. The index that comes back decides below
    // whether any resource names are listed; a negative one leaves the resources line blank.
    const vb::Variant resources = rs.value(QStringLiteral("Resources"));
    const qint16 lastIndex =
        refdata::GetResFromString(resources.isEmpty() ? vb::Variant::null() : resources, terminId);
    const vb::Variant patient = rs.value(QStringLiteral("Patient_id"));
    // A Null Patient_id counts as 0, so no address is looked up and the block keeps only the label
    // and an empty name line.
    const qint32 patId = patient.isNull() ? 0 : static_cast<qint32>(patient.toDouble());
    core::gPerson = core::PersonRec();
    if (patId > 0)
        core::GetAdresse(0, core::gPerson, QString::fromLatin1(core::kPersonTable), patId);
    const core::PersonRec& p = core::gPerson;

    QString text = refdata::gTermPerson + QLatin1Char(':') + kCrLf;
    if (!p.Firma.isEmpty())
        text += p.Firma + kCrLf;
    // Trimming keeps a missing first or last name from leaving a stray blank, e.g. "" + " " +
    // "Meier" gives "Meier".
    text += (p.Vorname + QLatin1Char(' ') + p.Nachname).trimmed() + kCrLf;
    if (!p.Strasse.isEmpty())
        text += p.Strasse + kCrLf;
    // Only the place decides this line: a postcode without a place is not shown, and a place
    // without a postcode prints alone after trimming.
    if (!p.Ort.isEmpty())
        text += (p.PLZ + QLatin1Char(' ') + p.Ort).trimmed() + kCrLf;
    if (!p.Telefon.isEmpty())
        text += core::LoadText(1328) + QStringLiteral(": ") + p.Telefon + kCrLf;
    // Two empty lines separate the address block from the appointment data.
    text += kCrLf + kCrLf;
    text += QStringLiteral("Datum/Zeit : ") +
            vb::generalDateString(rs.value(QStringLiteral("Datum_Beginn")).toDouble()) +
            QStringLiteral(" - ") +
            vb::generalDateString(rs.value(QStringLiteral("Datum_Ende")).toDouble()) + kCrLf;
    const vb::Variant status = rs.value(QStringLiteral("Status_id"));
    const int statusId = status.isNull() ? 0 : static_cast<int>(status.toDouble());
    // Status ids 0 and 1, and a Null status, write no type line.
    if (statusId > 1)
        text += QStringLiteral("Termin-Typ : ") + refdata::gStatuses.value(statusId).Bezeichnung +
                kCrLf;
    // The colorId out-parameter is only filled by GetResNames; the text does not use it.
    qint16 colorId = -1;
    text += QStringLiteral("Ressourcen : ") +
            (lastIndex >= 0 ? refdata::GetResNames(lastIndex, refdata::kNamesAll, colorId)
                            : QString()) +
            kCrLf;
    const QString info = refdata::columnText(rs.value(QStringLiteral("Info")));
    if (!info.isEmpty())
        text += QStringLiteral("Info : ") + info;
    return text;
}

}  // namespace booking
