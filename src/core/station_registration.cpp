#include "core/station_registration.h"

#include <QStringList>
#include <functional>
#include <optional>

#include "core/db_connection.h"
#include "core/program_state.h"
#include "core/schema_update.h"
#include "core/shutdown_request.h"
#include "core/table_checks.h"
#include "core/unreachable_database.h"
#include "platform/db/base/db_error.h"
#include "platform/db/database.h"
#include "platform/db/file/login_lock.h"
#include "platform/os/network_path.h"
#include "platform/ui/prompts.h"
#include "platform/vb/clock.h"
#include "platform/vb/conversions.h"

namespace core {

QString gStationDisplayName;
bool gReadOnly = false;
bool gTableAutosizeRows = false;
bool gTableMergeRows = false;
qint16 gStartupForm = 0;
QString gVisiblePages;
bool gDesktopLink = false;
bool gAutostart = false;
bool gShowBirthdaysOnStartup = false;

namespace {

const QString kStationsTable = QStringLiteral("Stations");
constexpr int kMachineNameSize = 50;
constexpr int kDisplayNameSize = 20;

// The option columns that a registration adds to an older table, in this order, with
// their type codes and defaults.
struct OptionColumn {
    const char* name;
    qint32 type;
    const char* defaultValue;
};
constexpr OptionColumn kOptionColumns[] = {
    {"LoginDate", 8, ""},
    {"Name", 10, ""},
    {"VisiblePages", 10, ""},
    {"ReadOnly", 1, "False"},
    {"TableAutosizeRows", 1, "False"},
    {"TableMergeRows", 1, "False"},
    {"DesktopLink", 1, "False"},
    {"Autostart", 1, "False"},
    {"ShowBirthdays_on_startup", 1, "False"},
    {"DB_keep_closed", 1, "False"},
    {"StartupForm", 3, "1"},
};

// Runs the statements of one registration that read or write a column, each on its own: a
// failing statement notes the column it was about and, unless the column is simply missing,
// tells the user once the registration has given the write lock back. A statement that
// could not reach the file ends the registration instead (UnreachableDatabase).
class GuardedSteps {
  public:
    // The error number of the statement's failure, 0 when it ran.
    int run(const QString& column, const std::function<void()>& statement) {
        try {
            statement();
            return 0;
        } catch (const db::DbError& error) {
            PassOnUnreachable();
            failed(column, error.number(), error.text());
            return error.number();
        } catch (const std::runtime_error& error) {
            failed(column, 0, QString::fromStdString(error.what()));
            return -1;
        }
    }
    const QStringList& failedColumns() const { return failedColumns_; }
    void showErrors() const {
        for (const QString& message : messages_)
            ui::MsgBox(message, ui::vbInformation);
    }

  private:
    void failed(const QString& column, int number, const QString& text) {
        if (!failedColumns_.contains(column, Qt::CaseInsensitive))
            failedColumns_.append(column);
        if (number == db::kErrItemNotFound)
            return;
        messages_.append(QStringLiteral("Error while activating the preferences for this "
                                        "workstation in GetStationPreferences()\n\"") +
                         column + QStringLiteral("\"\n\n") + text);
    }
    QStringList failedColumns_;
    QStringList messages_;
};

bool readBool(const db::Recordset& row, const QString& column, bool previous) {
    const vb::Variant value = row.value(column);
    return value.isNull() ? previous : vb::CBool(value);
}

QString readText(const db::Recordset& row, const QString& column) {
    const vb::Variant value = row.value(column);
    return value.isNull() ? QString() : vb::CStr(value);
}

// The sign that this program works with the database, held from its login to its logout
// (login_lock.h): the login check of data care and the monitor of the workstations logged in
// take a workstation whose lock is free for one that ended.
db::LoginLock& loginLock() {
    static db::LoginLock lock;
    return lock;
}

// Clears LoginDate of this workstation's row while the database is open, a failure raised,
// then gives up the login's lock (also where the row could not be written).
void logOut() {
    struct Release {
        ~Release() { loginLock().release(); }
    } release;
    if (!gDBOpenOK || !gDB_Open_Temp())
        return;
    gDB.execute(QStringLiteral("UPDATE Stations SET LoginDate = Null WHERE Kennummer = ") +
                QString::number(gStationId) + QStringLiteral(";"));
}

}  // namespace

qint32 GetStationPreferences(const QString& stationName) {
    if (!TableExists(kStationsTable)) {
        ui::MsgBox(QStringLiteral("The table \"Stations\" could not be found in the database.\n"
                                  "No workstation settings available."),
                   ui::vbCritical);
        return 0;
    }
    // The row of an earlier start of this run is logged out. A failure is passed over, but
    // for one that could not reach the file, which ends the registration before it began.
    try {
        logOut();
    } catch (...) {
        PassOnUnreachable();
    }
    gStartupForm = 1;
    if (!gDB_Open_Temp())
        return 0;
    // A save of the settings runs the login again: a request to end all workstations that this
    // copy made and stayed open for is cleared there (as it is once the command it stayed for
    // has run). A failure is passed over, as the logout's.
    try {
        ClearOwnShutdownRequest(gDB);
    } catch (const db::DbError&) {
        PassOnUnreachable();
    }

    // The row holds the name cut to the column's size; a longer name is looked up the same
    // way, so that its row is found again at the next start.
    const QString storedName = stationName.left(kMachineNameSize);
    GuardedSteps steps;
    // Copies of one workstation that start together (users of one terminal server) find or
    // add the one row and log in one after the other: the look-up and the write hold the
    // write lock together, so no copy adds a second row or finds its row changed under it.
    // A row that can't be found, added or read, and a shutdown number that can't be noted,
    // end the registration with their error, rolled back: a workstation never runs on
    // options it did not read, nor with a number of requests it did not see.
    std::optional<db::Transaction> transaction;
    transaction.emplace(gDB);
    db::Recordset row =
        gDB.openRecordset(QStringLiteral("SELECT * FROM Stations WHERE MachineName = ?;"),
                          db::RecordsetType::Dynaset, {storedName});
    if (row.eof()) {
        row.addNew();
        steps.run(QStringLiteral("MachineName"),
                  [&] { row.setValue(QStringLiteral("MachineName"), storedName); });
        steps.run(QStringLiteral("Name"), [&] {
            row.setValue(QStringLiteral("Name"), stationName.left(kDisplayNameSize));
        });
        steps.run(QStringLiteral("StartupForm"), [&] {
            row.setValue(QStringLiteral("StartupForm"), vb::Variant::fromInteger(1));
        });
    } else {
        row.edit();
    }
    NoteShutdownNumberAtLogin(gDB);
    steps.run(QStringLiteral("LoginDate"), [&] {
        gLoginDate = vb::roundToSecond(vb::Now());
        row.setValue(QStringLiteral("LoginDate"), vb::Variant::fromDate(gLoginDate));
    });
    const qint32 result = vb::CLng(row.value(QStringLiteral("Kennummer")));
    // The lock is taken before the login is written: whoever finds the row logged in finds
    // its lock held while this program runs.
    loginLock().take(gDB.name(), result, gLoginDate, os::LocksReachOtherComputers(gDB.name()));
    steps.run(QStringLiteral("Name"),
              [&] { gStationDisplayName = readText(row, QStringLiteral("Name")); });
    const int readOnlyFailure = steps.run(QStringLiteral("ReadOnly"), [&] {
        gReadOnly = readBool(row, QStringLiteral("ReadOnly"), gReadOnly);
    });
    // A flag that is there but could not be read does not let the workstation write.
    if (readOnlyFailure != 0 && readOnlyFailure != db::kErrItemNotFound)
        gReadOnly = true;
    steps.run(QStringLiteral("TableAutosizeRows"), [&] {
        gTableAutosizeRows = readBool(row, QStringLiteral("TableAutosizeRows"), gTableAutosizeRows);
    });
    steps.run(QStringLiteral("TableMergeRows"), [&] {
        gTableMergeRows = readBool(row, QStringLiteral("TableMergeRows"), gTableMergeRows);
    });
    steps.run(QStringLiteral("StartupForm"), [&] {
        const vb::Variant value = row.value(QStringLiteral("StartupForm"));
        if (!value.isNull())
            gStartupForm = vb::CInt(value);
    });
    steps.run(QStringLiteral("VisiblePages"),
              [&] { gVisiblePages = readText(row, QStringLiteral("VisiblePages")).trimmed(); });
    steps.run(QStringLiteral("DesktopLink"),
              [&] { gDesktopLink = readBool(row, QStringLiteral("DesktopLink"), gDesktopLink); });
    steps.run(QStringLiteral("Autostart"),
              [&] { gAutostart = readBool(row, QStringLiteral("Autostart"), gAutostart); });
    steps.run(QStringLiteral("ShowBirthdays_on_startup"), [&] {
        gShowBirthdaysOnStartup =
            readBool(row, QStringLiteral("ShowBirthdays_on_startup"), gShowBirthdaysOnStartup);
    });
    steps.run(QStringLiteral("DB_keep_closed"), [&] {
        gDB_keep_closed = readBool(row, QStringLiteral("DB_keep_closed"), gDB_keep_closed);
    });
    steps.run(QStringLiteral("Update"), [&] {
        row.update();
        row.close();
        transaction->commit();
    });
    transaction.reset();
    steps.showErrors();
    for (const OptionColumn& column : kOptionColumns) {
        const QString name = QString::fromLatin1(column.name);
        if (steps.failedColumns().contains(name, Qt::CaseInsensitive))
            AddFieldIfMissing(kStationsTable, name, column.type, 0,
                              QString::fromLatin1(column.defaultValue), kAddField,
                              /*announce=*/false);
    }
    return result;
}

void KeepLoginLock() {
    loginLock().keep();
}

void StationLogout() {
    try {
        logOut();
    } catch (...) {
    }
}

void resetStationOptions() {
    gStationDisplayName.clear();
    gReadOnly = false;
    gTableAutosizeRows = false;
    gTableMergeRows = false;
    gStartupForm = 0;
    gVisiblePages.clear();
    gDesktopLink = false;
    gAutostart = false;
    gShowBirthdaysOnStartup = false;
}

}  // namespace core
