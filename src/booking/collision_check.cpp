/*
 * Finds stored appointments that overlap a proposed one on its ticked resources, and a person's
 * own overlapping appointments. CollisionQuery builds the overlap query with a tolerance at both
 * ends. CheckCollisions runs it and passes each row to judgeRow, which fills the result's occupied
 * and colliding sets, text, shown rows with stamps, and collision class. CheckPatCollision wraps
 * FindPatCollision with a temporary connection and a prompt whose OK calls the lister registered
 * through setPersonTermineLister.
 */
#include "booking/collision_check.h"

#include <exception>
#include <utility>

#include "core/db_connection.h"
#include "core/person_helpers.h"
#include "core/termine_overlap.h"
#include "core/texts.h"
#include "platform/db/database.h"
#include "platform/ui/error_boundary.h"
#include "platform/ui/prompts.h"
#include "refdata/column_values.h"
#include "refdata/reference_model.h"
#include "refdata/resource_list.h"

namespace booking {

namespace {

qint32 longOf(const vb::Variant& value) {
    // Null and empty variants read as 0, so a missing id, status or person counts as 0.
    return value.isNull() || value.isEmpty() ? 0 : static_cast<qint32>(value.toDouble());
}

// The surname of a person, "" for one that is not found.
QString surname(db::Database& database, qint32 personId) {
    const db::Recordset rs = database.openRecordset(
        QStringLiteral("SELECT Nachname FROM Patienten WHERE Kennummer = ?;"),
        db::RecordsetType::ForwardOnly, {vb::Variant::fromLong(personId)});
    return rs.eof() ? QString() : refdata::columnText(rs.value(QStringLiteral("Nachname")));
}

// A valid entry of a defined, active resource: one that the appointment occupies.
bool isActiveResourceEntry(const refdata::ResListEntry& entry) {
    // Only kinds 0 to 3 count as occupying. A kInvalidEntry mark, an undefined id or an inactive
    // resource does not occupy.
    const int kind = entry[refdata::kResKind];
    const int id = entry[refdata::kResId];
    return entry[refdata::kResMark] != refdata::kInvalidEntry && kind >= 0 && kind <= 3 &&
           refdata::isDefinedResource(id) && refdata::gResources[id].Active != 0;
}

// One stored appointment that overlaps the one being checked: judged against the ticked
// resources and added to the result when it collides.
void judgeRow(db::Database& database, const db::Recordset& rs, const CollisionRequest& request,
              CollisionResult& result) {
    // The suffix marks a row without a person; it is cleared once the row has one.
    QString suffix = request.display ? QStringLiteral("-") + core::LoadText(573) : QString();
    QString serviceText;
    bool collides = false;
    // The returned index bounds the loop over refdata::gResList for this row's resources.
    const qint16 last = refdata::GetResFromString(rs.value(QStringLiteral("Resources")),
                                                  longOf(rs.value(QStringLiteral("Kennummer"))));
    for (int i = 0; i <= last; ++i) {
        const refdata::ResListEntry& entry = refdata::gResList[i];
        const int id = entry[refdata::kResId];
        if (isActiveResourceEntry(entry)) {
            result.occupied.insert(id);
            if (request.ticked.contains(id)) {
                collides = true;
                result.colliding.insert(id);
            }
        } else if (entry[refdata::kResMark] != refdata::kInvalidEntry &&
                   entry[refdata::kResKind] == refdata::kServiceKind &&
                   refdata::isDefinedMethod(id)) {
            // Each service entry replaces the previous one, so only the last service's short name
            // is shown.
            serviceText = QStringLiteral(" ") + refdata::gMethods[id].kurz;
        }
    }
    // A row with no ticked resource still adds to occupied, but adds nothing to the text or the
    // shown rows.
    if (!collides) {
        return;
    }
    int status = longOf(rs.value(QStringLiteral("Status_Id")));
    // Statuses outside the known range fall back to 0.
    if (status > refdata::gStatusMax || status < 0 || status >= refdata::gStatuses.size()) {
        status = 0;
    }
    QString entry;
    // Statuses 0 and 1 add no status name to the entry.
    if (status > 1) {
        entry += refdata::gStatuses[status].Bezeichnung;
    }
    const qint32 personId = longOf(rs.value(QStringLiteral("Patient_Id")));
    if (personId > 0) {
        entry += surname(database, personId);
        // A row with a person sets class 2. Later rows can't lower it, because class 1 is set only
        // while the class is still 0.
        result.CollisionClass = 2;
        suffix.clear();
    }
    result.CollisionText += entry + serviceText + suffix + QStringLiteral("; ");
    result.HasCollisions = true;
    // Rows arrive in begin order, so this ends as the last colliding row's id.
    result.CollisionTerminId = longOf(rs.value(QStringLiteral("Kennummer")));
    const vb::Variant stamp = rs.value(QStringLiteral("Datum_Bearbeitung"));
    result.shown << SeenRow{result.CollisionTerminId, stamp.isNull() ? 0 : stamp.toDouble()};
    if (result.CollisionClass == 0 && status < refdata::gStatuses.size() &&
        refdata::gStatuses[status].CollisionAllowed == refdata::kFalse) {
        result.CollisionClass = 1;
    }
}

std::function<void(qint32)>& personTermineLister() {
    static std::function<void(qint32)> stored;
    return stored;
}

// Unknown keeps HasCollisions true, so a caller reading only that flag treats a failed check as a
// collision.
CollisionResult unknown(const QString& error) {
    CollisionResult result;
    result.state = CollisionState::Unknown;
    result.HasCollisions = true;
    result.error = error;
    return result;
}

}  // namespace

void setPersonTermineLister(std::function<void(qint32 patId)> list) {
    personTermineLister() = std::move(list);
}

QSet<int> OccupiedResources(const vb::Variant& resources) {
    QSet<int> occupied;
    const qint16 last = refdata::GetResFromString(resources);
    for (int i = 0; i <= last; ++i) {
        if (isActiveResourceEntry(refdata::gResList[i])) {
            occupied.insert(refdata::gResList[i][refdata::kResId]);
        }
    }
    return occupied;
}

core::SqlCondition CollisionQuery(const CollisionRequest& request) {
    // The tolerance shrinks the proposed span at both ends, so appointments that overlap by no
    // more than it are not found.
    const vb::OleDate latestBegin = request.end - kOverlapTolerance;
    const vb::OleDate earliestEnd = request.begin + kOverlapTolerance;
    const core::SqlCondition overlap = core::TermineOverlapCondition(earliestEnd, latestBegin);
    core::SqlCondition query;
    // The persons' surnames are read for the colliding rows only (see judgeRow): a join
    // would read a person's row for every overlapping appointment of every resource.
    query.where = QStringLiteral(
        "SELECT Termine.Kennummer, Datum_Beginn, Datum_Ende, Resources, Status_Id, Patient_Id, "
        "Datum_Bearbeitung FROM Termine WHERE "
        "Datum_Beginn < ? AND Datum_Ende > ?");
    query.params = {vb::Variant::fromDate(latestBegin), vb::Variant::fromDate(earliestEnd)};
    // With a terminId above 0, the appointment's own stored row is excluded, so re-saving it never
    // collides with itself.
    if (request.terminId > 0) {
        query.where += QStringLiteral(" AND Termine.Kennummer <> ?");
        query.params << vb::Variant::fromLong(request.terminId);
    }
    // The day-note status is written into the SQL as a number, not bound. The overlap params come
    // after the others to follow the placeholder order.
    query.where += QStringLiteral(" AND Status_id <> ") +
                   QString::number(refdata::gDayNoteStatusId) + QStringLiteral(" AND ") +
                   overlap.where + QStringLiteral(" ORDER BY Datum_Beginn ASC;");
    query.params << overlap.params;
    return query;
}

CollisionResult CheckCollisions(db::Database& database, const CollisionRequest& request) {
    CollisionResult result;
    const core::SqlCondition query = CollisionQuery(request);
    try {
        db::Recordset rs =
            database.openRecordset(query.where, db::RecordsetType::ForwardOnly, query.params);
        for (; !rs.eof(); rs.moveNext()) {
            judgeRow(database, rs, request, result);
        }
        rs.close();
        // With anyFree, one ticked resource without a collision makes the check free. The text and
        // shown rows stay filled.
        if (request.anyFree) {
            for (int id : request.ticked) {
                if (!result.colliding.contains(id)) {
                    result.HasCollisions = false;
                    break;
                }
            }
        }
        // The person check runs after the anyFree step and can set HasCollisions again.
        if (request.patSimultaneousProhibit && request.patId > 0) {
            const PatCollision own = FindPatCollision(database, request.patId, request.terminId,
                                                      request.begin, request.end);
            // A failed person query turns the whole result to Unknown, discarding the resource
            // findings.
            if (own.failed) {
                return unknown(core::LoadText(1902));
            }
            if (own.count > 0) {
                result.CollisionText +=
                    core::LoadText(1902) + QStringLiteral(" ") + request.patText;
                result.HasCollisions = true;
            }
        }
    } catch (const std::exception&) {
        // Any exception, including one from the surname reads in judgeRow, gives Unknown with the
        // error's text.
        return unknown(ui::errorDetails(std::current_exception()).text);
    }
    // state is derived only here, after both the anyFree and the person steps.
    result.state = result.HasCollisions ? CollisionState::Collides : CollisionState::Free;
    return result;
}

PatCollision FindPatCollision(db::Database& database, qint32 patId, qint32 kennummer,
                              vb::OleDate begin, vb::OleDate end) {
    PatCollision found;
    const vb::OleDate earliestEnd = begin + kOverlapTolerance;
    const vb::OleDate latestBegin = end - kOverlapTolerance;
    const core::SqlCondition overlap = core::TermineOverlapCondition(earliestEnd, latestBegin);
    // Same overlap window as CollisionQuery, on the person instead of resources. A kennummer above
    // 0 excludes the appointment itself.
    QString where = QStringLiteral("Patient_Id = ? AND Datum_Ende > ? AND Datum_Beginn < ?");
    QList<vb::Variant> params{vb::Variant::fromLong(patId), vb::Variant::fromDate(earliestEnd),
                              vb::Variant::fromDate(latestBegin)};
    if (kennummer > 0) {
        where += QStringLiteral(" AND Kennummer <> ?");
        params << vb::Variant::fromLong(kennummer);
    }
    where += QStringLiteral(" AND ") + overlap.where;
    params << overlap.params;
    try {
        const db::Recordset rs =
            database.openRecordset(QStringLiteral("SELECT Resources FROM Termine WHERE ") + where +
                                       QStringLiteral(" ORDER BY Datum_Beginn;"),
                                   db::RecordsetType::Snapshot, params);
        found.count = rs.recordCount();
        // firstResources comes from the earliest-beginning overlapping row.
        if (!rs.eof()) {
            found.firstResources = refdata::columnText(rs.value(QStringLiteral("Resources")));
        }
    } catch (const std::exception&) {
        // Failure is reported in the struct instead of thrown, and count stays as it was.
        found.failed = true;
    }
    return found;
}

bool CheckPatCollision(qint32 Pat_id, qint32 Kennummer, vb::OleDate Begin, vb::OleDate End,
                       bool Quiet) {
    if (!core::gDB_Open_Temp()) {
        return false;
    }
    const PatCollision found = FindPatCollision(core::gDB, Pat_id, Kennummer, Begin, End);
    // A failed query counts as no collision here, unlike CheckCollisions, which returns Unknown.
    if (found.failed || found.count <= 0) {
        return false;
    }
    // Quiet, or a first row without resources, skips the prompt but still returns true.
    if (!found.firstResources.isEmpty() && !Quiet) {
        const QString name = core::GetPatName(Pat_id);
        qint16 colorId = 0;
        const qint16 last = refdata::GetResFromString(found.firstResources);
        // Each practitioner's name followed by a blank.
        const QString names = refdata::GetResNames(last, refdata::kNamesPractitioners, colorId);
        const QString resources =
            names.isEmpty() ? QString() : QStringLiteral(" [") + names + QStringLiteral("]");
        // The default button is Cancel. OK lists the person's appointments through the registered
        // lister, when one is set.
        const int answer = ui::MsgBox(
            core::LoadText(1903, {QStringLiteral("%s1"), refdata::gTermPerson,
                                  QStringLiteral("%s2"), name, QStringLiteral("%s3"), resources}),
            ui::vbQuestion | ui::vbOKCancel | ui::vbDefaultButton2,
            core::LoadText(1902) + QStringLiteral(" ") + name);
        if (answer == ui::vbOK && personTermineLister()) {
            personTermineLister()(Pat_id);
        }
    }
    return true;
}

}  // namespace booking
