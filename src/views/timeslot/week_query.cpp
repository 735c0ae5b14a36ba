/*
 * Builds the SQL pieces of the week queries, which are joined in order. WeekAppointmentSelect ends
 * with "WHERE", WeekOverlapCondition gives the first condition without a leading AND,
 * WeekViewConditions adds " AND" clauses and WeekOrderBy closes with the semicolon. Each optional
 * column ends with a comma, so the fixed tail always completes the column list.
 */
#include "views/timeslot/week_query.h"

#include "core/program_preferences.h"
#include "core/query_helpers.h"
#include "core/termine_overlap.h"
#include "refdata/reference_model.h"

namespace timeslot {

QString WeekAppointmentSelect() {
    QString sql = QStringLiteral(
        "SELECT Termine.Kennummer AS Kennummer, Patient_Id, Termine.Name AS TName, "
        "Termine.Info AS Info, Status_Id, Farb_Id, Datum_Beginn, Datum_Ende, "
        "Datum_Bearbeitung, Resources, Basic, Anwesend,");
    if (core::gBearbeiter_im_Tagesplan) {
        sql += QStringLiteral(" Bearbeiter_id,");
    }
    if (core::gGeburtsdatum_im_Tagesplan) {
        sql += QStringLiteral(" Geburtsdatum,");
    }
    if (core::gTelefon_im_Tagesplan) {
        // & joins texts in this SQL; the spaces keep phone and mobile apart in the one AllPhone
        // column.
        sql += QStringLiteral(" Telefon & \"    \" & Mobilfunk AS AllPhone,");
    }
    if (core::gAdr_im_Tagesplan) {
        sql += QStringLiteral(" Strasse & \"     \" & PLZ & \" \" & Ort  AS Adresse,");
    }
    if (core::gKdNr_im_Tagesplan) {
        sql += QStringLiteral(" adr_account_nr,");
    }
    if (core::gPersInfo_im_Tagesplan) {
        sql += QStringLiteral(" Patienten.Info AS PersInfo,");
    }
    sql += QStringLiteral(
        " Firma, Nachname, Vorname, Geschlecht FROM (Termine LEFT JOIN Patienten ON "
        "Termine.Patient_Id = Patienten.Kennummer) WHERE");
    return sql;
}

QString WeekOverlapCondition(vb::OleDate first, vb::OleDate end) {
    // Both comparisons are strict: an appointment ending exactly at `first` or beginning exactly
    // at `end` is left out.
    return QStringLiteral(" Datum_Ende > ") + core::SQLDate(first) +
           QStringLiteral(" AND Datum_Beginn < ") + core::SQLDate(end) + QStringLiteral(" AND ") +
           core::TermineOverlapFilter(first, end);
}

QString WeekViewConditions(bool basicOnly) {
    QString sql;
    if (basicOnly) {
        sql += QStringLiteral(" AND Termine.Basic = -1");
    }
    return sql + QStringLiteral(" AND Status_id <> ") + QString::number(refdata::gDayNoteStatusId);
}

QString WeekOrderBy(bool printAsText) {
    QString order = QStringLiteral(" ORDER BY");
    if (!printAsText) {
        // INT cuts the begin to its day; Basic -1 gives ABS 1, which sorts before 0.
        order += QStringLiteral(" INT(Datum_Beginn) ASC, ABS(Basic) DESC, ");
    }
    return order + QStringLiteral(" Datum_Beginn ASC, Datum_Ende DESC, Datum_Bearbeitung ASC;");
}

}  // namespace timeslot
