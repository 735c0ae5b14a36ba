#include "views/overview/year_plan_rows.h"

#include <algorithm>
#include <iterator>
#include <unordered_set>

#include "core/db_connection.h"
#include "core/program_preferences.h"
#include "core/query_helpers.h"
#include "core/termine_overlap.h"
#include "platform/db/row_reader.h"
#include "platform/db/shared_read.h"
#include "platform/vb/variant.h"
#include "views/timeslot/cell_texts.h"
#include "views/timeslot/person_cell_cache.h"

namespace overview {

namespace {

bool earlier(const YearAppointment& x, const YearAppointment& y) {
    return x.a.Begin < y.a.Begin || (x.a.Begin == y.a.Begin && x.a.Kennummer < y.a.Kennummer);
}

// The columns of Termine that the lines use: the note only while notes are shown, the
// appointment's own name only while persons are off.
QString selectText() {
    QString select = QStringLiteral(
        "SELECT Kennummer, Patient_Id, Status_Id, Farb_Id, Datum_Beginn, Datum_Ende, Resources, "
        "Basic, Anwesend");
    if (core::gAppointmentinfo_im_Tagesplan) {
        select += QStringLiteral(", Info");
    }
    if (core::gPatsDisabled) {
        select += QStringLiteral(", Name AS TName");
    }
    return select + QStringLiteral(" FROM Termine WHERE");
}

// Appends the rows of a query to `rows`.
void readRows(const QString& sql, std::vector<YearAppointment>& rows) {
    db::RowReader reader(core::gDB, sql);
    const timeslot::WeekColumns columns(reader);
    const int name = reader.column(QStringLiteral("TName"));
    while (reader.next()) {
        rows.push_back({columns.read(), name < 0 ? QString() : reader.text(name)});
    }
}

}  // namespace

std::vector<YearAppointment> ReadYearAppointments(const QString& conditions, vb::OleDate first,
                                                  vb::OleDate end) {
    const QString select = selectText() + QStringLiteral(" Datum_Ende > ") + core::SQLDate(first) +
                           QStringLiteral(" AND Datum_Beginn < ") + core::SQLDate(end) +
                           conditions + QStringLiteral(" AND ");
    const core::TermineOverlapBranches branches = core::TermineOverlapSplit(first, end);
    db::SharedRead reads(core::gDB);
    std::vector<YearAppointment> longer;
    readRows(select + branches.longRows + QStringLiteral(" ORDER BY Datum_Beginn, Kennummer"),
             longer);
    // The index gives the rows in the order of their begin; those that begin together are
    // put in the order of their numbers here, which costs less than a sort in the query.
    std::vector<YearAppointment> rows;
    readRows(select + branches.shortRows + QStringLiteral(" ORDER BY Datum_Beginn"), rows);
    for (auto run = rows.begin(); run != rows.end();) {
        auto next = std::find_if(run + 1, rows.end(), [&run](const YearAppointment& row) {
            return row.a.Begin != run->a.Begin;
        });
        std::sort(run, next, earlier);
        run = next;
    }
    if (!longer.empty()) {
        std::vector<YearAppointment> merged;
        merged.reserve(rows.size() + longer.size());
        std::merge(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()),
                   std::make_move_iterator(longer.begin()), std::make_move_iterator(longer.end()),
                   std::back_inserter(merged), earlier);
        rows = std::move(merged);
    }
    // Each person once: a year names the same persons many times.
    std::unordered_set<qint32> seen;
    std::vector<qint32> persons;
    for (const YearAppointment& row : rows) {
        if (seen.insert(row.a.PersonId).second) {
            persons.push_back(row.a.PersonId);
        }
    }
    timeslot::gPersonCellCache.loadNames(core::gDB, persons);
    return rows;
}

QString YearPersonTexts::text(const YearAppointment& row) {
    const auto fields = [&row](timeslot::PersonField field) {
        switch (field) {
            case timeslot::PersonField::TName:
                return vb::Variant(row.name);
            case timeslot::PersonField::Patient_id:
                return vb::Variant::fromLong(row.a.PersonId);
            default:
                return timeslot::gPersonCellCache.field(row.a.PersonId, field);
        }
    };
    // With persons off the text is the appointment's own name.
    if (core::gPatsDisabled) {
        return timeslot::GetPersCellText(fields, 1);
    }
    auto found = texts_.constFind(row.a.PersonId);
    if (found == texts_.constEnd()) {
        found = texts_.insert(row.a.PersonId, timeslot::GetPersCellText(fields, 1));
    }
    return *found;
}

}  // namespace overview
