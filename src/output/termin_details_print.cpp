/*
 * Reads one appointment through the week query into TerminDetails and prints it on one page.
 * Loading runs inside PrintStep, so a failed read leaves the values empty and starts no job.
 * Printing goes from the company header through the person, the bold date and time, and the
 * services and rooms to the note in pieces, then EndPrintJob.
 */
#include "output/termin_details_print.h"

#include "core/date_formats.h"
#include "core/db_connection.h"
#include "core/pending_events.h"
#include "core/program_preferences.h"
#include "core/texts.h"
#include "output/appointment_print_query.h"
#include "output/print_failure.h"
#include "output/print_page.h"
#include "output/wrap_print_text.h"
#include "platform/db/recordset.h"
#include "platform/print/print_surface.h"
#include "platform/ui/scope_guard.h"
#include "platform/vb/conversions.h"
#include "platform/vb/format.h"
#include "refdata/reference_model.h"
#include "refdata/resource_list.h"
#include "views/timeslot/cell_texts.h"
#include "views/timeslot/week_query.h"

namespace output {

namespace {

// The note in pieces: each runs to the first blank at or after its 81st character (the
// blank itself is dropped), the last to the end.
QStringList NotePieces(const QString& note) {
    QStringList pieces;
    int start = 0;
    while (start < note.size()) {
        // The search starts 80 characters in. Example: a 100-character note with blanks at 85 and
        // 95 gives characters 0–84, then, finding no blank from 166, the rest from 86.
        int blank = note.indexOf(QLatin1Char(' '), start + 80);
        if (blank < 0)
            blank = note.size();
        pieces << note.mid(start, blank - start);
        // Skipping the blank drops it; consecutive blanks past the limit give empty pieces.
        start = blank + 1;
    }
    return pieces;
}

void PrintBold(print::PrintSurface& s, const QString& text) {
    // Bold is set around this one step only, so the following lines print normally.
    s.setFontBold(true);
    PrintStep([&] { s.print(text); });
    s.setFontBold(false);
}

}  // namespace

std::optional<TerminDetails> LoadTerminDetails(qint32 Kennummer) {
    // A Kennummer below 1 or a database that can't be opened gives no values before any query
    // runs.
    if (Kennummer < 1 || !core::gDB_Open_Temp())
        return std::nullopt;
    db::Recordset rs = core::gDB.openRecordset(
        timeslot::WeekAppointmentSelect() + QStringLiteral(" Termine.Kennummer = ?;"),
        db::RecordsetType::ForwardOnly, {vb::Variant::fromLong(Kennummer)});
    if (rs.eof())
        return std::nullopt;
    TerminDetails values;
    // The person text is read only for a Patient_Id above 0; otherwise it stays empty.
    if (PrintLong(rs, QStringLiteral("Patient_Id")) > 0)
        values.person = timeslot::GetPersCellText(rs, 0);
    const vb::Variant begin = rs.value(QStringLiteral("Datum_Beginn"));
    // A null start becomes date value 0.
    values.begin = begin.isNull() ? 0 : vb::CDbl(begin);
    const qint16 last = refdata::GetResFromString(rs.value(QStringLiteral("Resources")), Kennummer);
    const PrintResources resources = ParsedPrintResources(last);
    for (const QString& name : resources.serviceNames)
        values.servicesAndRooms += name + QStringLiteral(" ");
    for (const QString& name : resources.roomNames)
        values.servicesAndRooms += name + QStringLiteral(" ");
    values.note = PrintNote(rs);
    return values;
}

void PrintTerminDetails(print::PrintSurface& s, const TerminDetails& values) {
    if (s.isPrinter())
        core::RunPendingEvents();
    StartPrintPage(s, 7);
    PrintCompanyHeader(s);
    s.setFontItalic(false);
    PrintStep([&] { s.print(refdata::gTermPerson); });
    PrintBold(s, WrapPrintText(values.person, core::gPrintTextWrapLen, false, false, false));
    PrintStep([&] { s.print(QString()); });
    PrintStep([&] { s.print(core::LoadText(291)); });
    PrintBold(s,
              vb::Format(vb::Variant::fromDate(values.begin), QStringLiteral("dddd, dd.mm.yyyy")));
    PrintBold(s, vb::Format(vb::Variant::fromDate(values.begin), core::gTimeFormat));
    PrintStep([&] { s.print(QString()); });
    PrintStep([&] { s.print(values.servicesAndRooms); });
    // An empty note prints nothing, not even its blank separator line.
    if (!values.note.isEmpty()) {
        PrintStep([&] { s.print(QString()); });
        for (const QString& piece : NotePieces(values.note))
            PrintStep([&] { s.print(piece); });
    }
    EndPrintJob(s);
}

void PrintTerminDetails(print::PrintSurface& s, qint32 Kennummer) {
    std::optional<TerminDetails> values;
    // A throwing load leaves values empty, so no job starts.
    PrintStep([&] { values = LoadTerminDetails(Kennummer); });
    if (values)
        PrintTerminDetails(s, *values);
}

}  // namespace output
