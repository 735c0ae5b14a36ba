/*
 * Builds the text of a one-column day printout in w.PrintTitle2. The text starts with a heading of
 * print title and column name, then has one line per appointment of core::gCurrentDate in that
 * column: begin time, tab and a wrapped description. It runs in table mode 0 only, otherwise it
 * shows an error box. It gives up without a message when the form date is not a date or the
 * temporary database does not open.
 */
#include "output/day_col_print_content.h"

#include <QLineEdit>

#include "calendar/calendar_state.h"
#include "calendar/date_steps.h"
#include "calendar/frm_terminliste.h"
#include "core/date_formats.h"
#include "core/db_connection.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/termine_overlap.h"
#include "output/appointment_print_query.h"
#include "output/print_column.h"
#include "output/wrap_print_text.h"
#include "platform/db/recordset.h"
#include "platform/ui/grid_model.h"
#include "platform/ui/prompts.h"
#include "platform/vb/date_parse.h"
#include "platform/vb/format.h"
#include "refdata/reference_model.h"
#include "refdata/resource_list.h"
#include "views/timeslot/cell_texts.h"
#include "views/timeslot/week_query.h"

namespace output {

namespace {
const QString kCrLf = QStringLiteral("\r\n");
}

void GetDayColPrintContent(calendar::FrmTerminliste& w) {
    // The form date is only checked here; the day printed is core::gCurrentDate.
    if (!vb::IsDate(w.tbFormDate->text()))
        return;
    if (calendar::gTableMode != 0) {
        ui::MsgBox(
            QStringLiteral("Error: Function \"GetDayColPrintContent\" is for DaySchedule only"),
            ui::vbCritical);
        return;
    }
    w.PrintTitle2 = w.PrintTitle + QStringLiteral(" ") + ActualPrintColName(w) + kCrLf + kCrLf;
    // The column printed is the one at index GridFixedCols; its column data serves as the resource
    // id.
    const qint32 columnResource = w.grid().colData(w.GridFixedCols);
    if (!core::gDB_Open_Temp())
        return;
    const vb::OleDate day = core::gCurrentDate;
    // Selects appointments of the day that overlap it and name this resource in their Resources
    // text, earliest begin first.
    const QString sql = timeslot::WeekAppointmentSelect() + calendar::BuildDayFilter(day) +
                        QStringLiteral(" AND ") + core::TermineOverlapFilter(day, day + 1) +
                        QStringLiteral(" AND (Resources LIKE '*D%1;*') ORDER BY Datum_Beginn ASC;")
                            .arg(columnResource);
    db::Recordset rs = core::gDB.openRecordset(sql, db::RecordsetType::ForwardOnly);
    for (; !rs.eof(); rs.moveNext()) {
        QString text;
        int status = PrintLong(rs, QStringLiteral("Status_Id"));
        // An out-of-range status counts as 0; only statuses from 2 up print their name.
        if (status > refdata::gStatusMax || status < 0)
            status = 0;
        if (status >= 2 && status < refdata::gStatuses.size())
            text = refdata::gStatuses[status].Bezeichnung + QStringLiteral(" ");
        if (PrintLong(rs, QStringLiteral("Patient_Id")) > 0)
            text += timeslot::GetPersCellText(rs, 0);
        QString note = PrintNote(rs);
        if (!note.isEmpty()) {
            // Continuation lines of a note get a tab so they line up with the text after the time.
            note.replace(kCrLf, kCrLf + QStringLiteral("\t"));
            text += QStringLiteral("; ") +
                    WrapPrintText(note, core::gPrintTextWrapLen, true, true, true);
        }
        const qint16 last = refdata::GetResFromString(rs.value(QStringLiteral("Resources")),
                                                      PrintLong(rs, QStringLiteral("Kennummer")));
        const PrintResources resources = ParsedPrintResources(last, columnResource);
        // Other resources go in brackets, then the services' short names after a colon; an
        // appointment with none of these parts prints as ?.
        for (const QString& name : resources.otherResources)
            text += QStringLiteral(" [") + name + QStringLiteral("]");
        const QString services = resources.serviceShort.join(QStringLiteral(" + "));
        if (!services.isEmpty())
            text = text.isEmpty() ? services : text + QStringLiteral(" : ") + services;
        if (text.isEmpty())
            text = QStringLiteral("?");
        w.PrintTitle2 += vb::Format(rs.value(QStringLiteral("Datum_Beginn")), core::gTimeFormat) +
                         QStringLiteral("\t") +
                         WrapPrintText(text, core::gPrintTextWrapLen, false, false, true) + kCrLf;
    }
}

}  // namespace output
