/*
 * Reads two date preferences, the day of the last reminder and the day of the last backup, and
 * asks about a backup when the setting in gBackupReminder makes it due. The window to open on OK
 * is kept in a function-local static that setBackupWindowOpener fills; it stays empty until
 * installed.
 */
#include "core/backup_reminder.h"

#include <optional>

#include "core/db_connection.h"
#include "core/preferences.h"
#include "core/program_preferences.h"
#include "core/texts.h"
#include "core/unreachable_database.h"
#include "core/workstation_name.h"
#include "platform/ui/prompts.h"
#include "platform/vb/clock.h"
#include "platform/vb/conversions.h"
#include "platform/vb/number_functions.h"

namespace core {

namespace {

std::function<void()>& opener() {
    static std::function<void()> open;
    return open;
}

constexpr int kDateType = 8;
constexpr int kTextType = 10;
// Age used when no backup date is stored, so either setting finds the reminder due.
constexpr int kNoBackupAge = 99;

// A date preference (0 when none is stored); nothing when it can't be read. A read that
// could not reach the database is raised.
std::optional<double> readDate(const QString& name) {
    try {
        vb::Variant read;
        const vb::Variant value =
            ReadPreference(name, kDateType, vb::Variant::fromDate(0), false, read);
        // A Null or Empty value reads as 0, the same as no stored date.
        return value.isNull() || value.isEmpty() ? 0.0 : value.toDouble();
    } catch (...) {
        PassOnUnreachable();
        return std::nullopt;
    }
}

}  // namespace

void CheckBackupReminder() {
    if (gBackupReminder == 0)
        return;
    if (!gLastBackupStation.isEmpty() && gLastBackupStation != gStationName)
        return;
    try {
        // Without an open database, or when opening it throws, nothing is asked.
        if (!gDB_Open_Temp())
            return;
    } catch (...) {
        return;
    }
    const double today = vb::Date();
    // An unknown date is no reason to remind: the last backup may be yesterday's.
    const std::optional<double> reminded = readDate(QStringLiteral("LastBackupReminderDate"));
    if (!reminded || *reminded == today)
        return;
    const std::optional<double> lastBackup = readDate(QStringLiteral("LastBackupSavedDate"));
    if (!lastBackup)
        return;
    // Int drops the time of day: a backup at 45000.6 with today 45003 gives age 3, due under
    // setting 1 but not under 2 (which needs more than 5); the message then names 4.
    const int age = *lastBackup > 0 ? static_cast<int>(today - vb::Int(*lastBackup)) : kNoBackupAge;
    const bool due = (gBackupReminder == 1 && age > 0) || (gBackupReminder == 2 && age > 5);
    if (!due)
        return;
    try {
        // Stored before asking, so a later check on the same day stops at the comparison with
        // today even while the question is still open.
        SavePreference(QStringLiteral("LastBackupReminderDate"), vb::Variant::fromDate(today),
                       kTextType, false, Unreachable::Raised);
    } catch (...) {
        PassOnUnreachable();
    }
    try {
        const int answer =
            ui::MsgBox(LoadText(541, {QStringLiteral("%s"), QString::number(age + 1)}),
                       ui::vbQuestion | ui::vbOKCancel, LoadText(540));
        // The opener is tested first because it is empty until the start installs it.
        if (answer == ui::vbOK && opener())
            opener()();
    } catch (...) {
    }
}

void setBackupWindowOpener(std::function<void()> open) {
    opener() = std::move(open);
}

}  // namespace core
