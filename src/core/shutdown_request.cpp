#include "core/shutdown_request.h"

#include "core/db_connection.h"
#include "platform/db/database.h"
#include "platform/vb/conversions.h"
#include "platform/vb/variant.h"

namespace core {

namespace {

constexpr int kBooleanType = 1;
constexpr double kSecondsPerDay = 86400.0;

std::function<bool()>& unsavedChangesCheck() {
    static std::function<bool()> check;
    return check;
}

}  // namespace

vb::OleDate gLoginDate = 0;

ShutdownRequest ReadShutdownRequest(db::Database& database) {
    ShutdownRequest request;
    db::Recordset row = database.openRecordset(
        QStringLiteral("SELECT prf_bool_value, prf_text_value, prf_date_value FROM "
                       "tbl_preferences2 WHERE prf_name = ?;"),
        db::RecordsetType::ForwardOnly, {QStringLiteral("Shutdown")});
    if (row.eof())
        return request;
    const vb::Variant flag = row.value(QStringLiteral("prf_bool_value"));
    const vb::Variant date = row.value(QStringLiteral("prf_date_value"));
    const vb::Variant text = row.value(QStringLiteral("prf_text_value"));
    request.pending = !flag.isNull() && vb::CBool(flag);
    request.date = date.isNull() ? 0 : vb::CDbl(date);
    request.askedBy = text.isNull() ? QString() : text.toString();
    return request;
}

void WriteShutdownRequest(db::Database& database, const QString& askedBy, vb::OleDate when) {
    db::Transaction transaction(database);
    const QList<vb::Variant> values = {askedBy, vb::Variant::fromDate(when),
                                       QStringLiteral("Shutdown")};
    if (database.execute(QStringLiteral("UPDATE tbl_preferences2 SET prf_text_value = ?, "
                                        "prf_date_value = ?, prf_bool_value = True WHERE "
                                        "prf_name = ?;"),
                         values) == 0) {
        database.execute(QStringLiteral("INSERT INTO tbl_preferences2 (prf_text_value, "
                                        "prf_date_value, prf_name, prf_data_type, "
                                        "prf_bool_value) VALUES (?, ?, ?, ?, True);"),
                         values + QList<vb::Variant>{vb::Variant::fromInteger(kBooleanType)});
    }
    transaction.commit();
}

bool ClearStaleShutdownRequest(db::Database& database, vb::OleDate now, int pollSeconds) {
    const vb::OleDate oldest = now - 2.0 * pollSeconds / kSecondsPerDay;
    return database.execute(QStringLiteral("UPDATE tbl_preferences2 SET prf_bool_value = False "
                                           "WHERE prf_name = ? AND prf_bool_value <> False AND "
                                           "(prf_date_value Is Null OR prf_date_value < ?);"),
                            {QStringLiteral("Shutdown"), vb::Variant::fromDate(oldest)}) > 0;
}

ShutdownPoll DecideShutdown(const ShutdownRequest& request, vb::OleDate loginDate,
                            bool unsavedChanges) {
    if (!request.pending || request.date < loginDate)
        return ShutdownPoll::KeepRunning;
    return unsavedChanges ? ShutdownPoll::Defer : ShutdownPoll::End;
}

ShutdownPoll PollShutdownRequest() {
    const ShutdownRequest request = ReadShutdownRequest(gDB);
    if (!request.pending)
        return ShutdownPoll::KeepRunning;
    return DecideShutdown(request, gLoginDate, HoldsUnsavedChanges());
}

void setUnsavedChangesCheck(std::function<bool()> check) {
    unsavedChangesCheck() = std::move(check);
}

bool HoldsUnsavedChanges() {
    return unsavedChangesCheck() && unsavedChangesCheck()();
}

void resetShutdownRequest() {
    gLoginDate = 0;
    unsavedChangesCheck() = nullptr;
}

}  // namespace core
