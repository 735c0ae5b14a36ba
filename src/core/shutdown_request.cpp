/*
 * Stores, reads and judges the shutdown request that all workstations share in the "Shutdown" row
 * of tbl_preferences2. WriteShutdownRequest raises the flag and increments the row's number in one
 * transaction. ReadShutdownRequest turns each Null column into false, 0 or an empty text. A
 * workstation notes the number at login and the number of its own request, and PollShutdownRequest
 * takes the larger of the two as seen. DecideShutdown ends the run only for a pending request
 * above that number, and defers while unsaved changes exist. The installed unsaved-changes check
 * lives in a function-local static that can be replaced or cleared.
 */
#include "core/shutdown_request.h"

#include <algorithm>

#include "core/db_connection.h"
#include "platform/db/base/db_error.h"
#include "platform/db/database.h"
#include "platform/vb/conversions.h"
#include "platform/vb/variant.h"

namespace core {

namespace {

// Stored as prf_data_type only when the row is first inserted.
constexpr int kBooleanType = 1;

// Stays an empty function until setUnsavedChangesCheck installs one; an empty check counts as no
// unsaved changes.
std::function<bool()>& unsavedChangesCheck() {
    static std::function<bool()> check;
    return check;
}

}  // namespace

vb::OleDate gLoginDate = 0;
qint32 gShutdownNumberAtLogin = 0;
qint32 gOwnShutdownRequest = 0;

ShutdownRequest ReadShutdownRequest(db::Database& database) {
    ShutdownRequest request;
    db::Recordset row = database.openRecordset(
        QStringLiteral("SELECT prf_bool_value, prf_text_value, prf_date_value, prf_long_value "
                       "FROM tbl_preferences2 WHERE prf_name = ?;"),
        db::RecordsetType::ForwardOnly, {QStringLiteral("Shutdown")});
    if (row.eof())
        return request;
    const vb::Variant flag = row.value(QStringLiteral("prf_bool_value"));
    const vb::Variant date = row.value(QStringLiteral("prf_date_value"));
    const vb::Variant text = row.value(QStringLiteral("prf_text_value"));
    const vb::Variant number = row.value(QStringLiteral("prf_long_value"));
    // A Null flag counts as no request. A Null number becomes 0, so a request stored before
    // numbering is taken as seen whenever seenUpTo is 0 or more.
    request.pending = !flag.isNull() && vb::CBool(flag);
    request.date = date.isNull() ? 0 : vb::CDbl(date);
    request.askedBy = text.isNull() ? QString() : text.toString();
    request.number = number.isNull() ? 0 : vb::CLng(number);
    return request;
}

qint32 WriteShutdownRequest(db::Database& database, const QString& askedBy, vb::OleDate when) {
    db::Transaction transaction(database);
    const QList<vb::Variant> values = {askedBy, vb::Variant::fromDate(when),
                                       QStringLiteral("Shutdown")};
    // The update comes first, and Nz counts a Null number as 0, so such a row gets number 1. Only
    // when no row matched (0 rows affected) is the row inserted, with number 1.
    if (database.execute(QStringLiteral("UPDATE tbl_preferences2 SET prf_text_value = ?, "
                                        "prf_date_value = ?, prf_bool_value = True, "
                                        "prf_long_value = Nz(prf_long_value, 0) + 1 WHERE "
                                        "prf_name = ?;"),
                         values) == 0) {
        database.execute(QStringLiteral("INSERT INTO tbl_preferences2 (prf_text_value, "
                                        "prf_date_value, prf_name, prf_data_type, "
                                        "prf_bool_value, prf_long_value) VALUES (?, ?, ?, ?, "
                                        "True, 1);"),
                         values + QList<vb::Variant>{vb::Variant::fromInteger(kBooleanType)});
    }
    // The number is read back before the commit, inside the same transaction as the write.
    const qint32 number = ReadShutdownRequest(database).number;
    transaction.commit();
    return number;
}

void WriteOwnShutdownRequest(db::Database& database, const QString& askedBy, vb::OleDate when) {
    gOwnShutdownRequest = WriteShutdownRequest(database, askedBy, when);
}

void ClearOwnShutdownRequest(db::Database& database) {
    if (gOwnShutdownRequest <= 0)
        return;
    // The number condition leaves a later request from another workstation raised: once that
    // request has increased prf_long_value, this update matches no row.
    database.execute(QStringLiteral("UPDATE tbl_preferences2 SET prf_bool_value = False WHERE "
                                    "prf_name = ? AND prf_long_value = ?;"),
                     {QStringLiteral("Shutdown"), vb::Variant::fromLong(gOwnShutdownRequest)});
}

void NoteShutdownNumberAtLogin(db::Database& database) {
    try {
        gShutdownNumberAtLogin = ReadShutdownRequest(database).number;
    } catch (const db::DbError& error) {
        // A database without the preferences table has no request yet. Any other failure
        // leaves the number unknown: noting 0 would make every request ever stored look new.
        if (error.number() != db::kErrNoSuchTable)
            throw;
        gShutdownNumberAtLogin = 0;
    }
}

ShutdownPoll DecideShutdown(const ShutdownRequest& request, qint32 seenUpTo, bool unsavedChanges) {
    // For example, with a login at number 4 and no own request, a pending request 5 is for this
    // run, while request 4 or a lowered flag means KeepRunning.
    if (!request.pending || request.number <= seenUpTo)
        return ShutdownPoll::KeepRunning;
    return unsavedChanges ? ShutdownPoll::Defer : ShutdownPoll::End;
}

ShutdownPoll PollShutdownRequest(const std::function<bool()>& holdsUnsavedWork) {
    const ShutdownRequest request = ReadShutdownRequest(gDB);
    // A copy that logged in at 4 and then wrote request 7 ignores 7 but obeys a later 8.
    const qint32 seenUpTo = std::max(gShutdownNumberAtLogin, gOwnShutdownRequest);
    // The first call, with false, settles whether the request concerns this workstation at all, so
    // the unsaved-changes check runs only for a request that does.
    if (DecideShutdown(request, seenUpTo, false) == ShutdownPoll::KeepRunning)
        return ShutdownPoll::KeepRunning;
    return DecideShutdown(request, seenUpTo, holdsUnsavedWork && holdsUnsavedWork());
}

void setUnsavedChangesCheck(std::function<bool()> check) {
    unsavedChangesCheck() = std::move(check);
}

bool HoldsUnsavedChanges() {
    // Without an installed check this gives false.
    return unsavedChangesCheck() && unsavedChangesCheck()();
}

void resetShutdownRequest() {
    gLoginDate = 0;
    gShutdownNumberAtLogin = 0;
    gOwnShutdownRequest = 0;
    unsavedChangesCheck() = nullptr;
}

}  // namespace core
