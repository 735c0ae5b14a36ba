#include "core/db_connection.h"

#include <QFileInfo>
#include <cstdlib>
#include <optional>

#include "core/data_storage_test.h"
#include "core/program_end.h"
#include "core/texts.h"
#include "core/unreachable_database.h"
#include "core/wait_seconds.h"
#include "platform/db/base/db_error.h"
#include "platform/os/file_lookup.h"
#include "platform/ui/prompts.h"

namespace core {

db::Database gDB;
bool gDBAssigned = false;
bool gDBOpenOK = false;
bool gDBIsOpen = false;
bool gDBEverOpened = false;
bool gDB_keep_closed = false;
QString gDBPath;
QString gDBFolder;
bool gDBOnNetwork = false;

namespace {

constexpr int kOpenRetries = 3;

constexpr float kOpenRetryPauseSeconds = 2.0f;

struct Actions {
    std::function<void()> openSettings;
    std::function<void()> openRepair;
    std::function<void()> endProgram;
    std::function<void()> retryPause;
};

Actions& actions() {
    static Actions installed;
    return installed;
}

void openSettingsDialog() {
    if (actions().openSettings)
        actions().openSettings();
}

void endProgram() {
    if (actions().endProgram)
        actions().endProgram();
    else
        std::exit(0);
}

void pauseBeforeRetry() {
    if (actions().retryPause)
        actions().retryPause();
    else
        WaitSeconds(kOpenRetryPauseSeconds);
}

// True when the open of a file that was there failed for want of the file rather than for
// the file: a read or write of it that could not reach it, a file that can't be looked up
// any more, one that the open could not find although it is there, or one that it could
// not open for reading and writing although the file and its folder allow both (a read that
// failed on the way makes the engine take the file for one it may only read).
bool metFailureOnTheWay(const QString& path, const db::DbError& failure) {
    if (CannotReachDatabase(failure))
        return true;
    const os::FileLookup file = os::lookUpFile(path);
    if (file.unreachable())
        return true;
    if (!file.found())
        return false;
    if (failure.number() == db::kErrFileNotFound)
        return true;
    if (failure.number() != db::kErrCannotOpen)
        return false;
    const QFileInfo info(path);
    return info.isFile() && info.isReadable() && info.isWritable() &&
           QFileInfo(info.absolutePath()).isWritable();
}

}  // namespace

bool gDB_Open(const QString& path, bool silent) {
    gDBOpenOK = false;
    // A file that can't be looked up may well be there: only "no such file" is missing.
    const os::FileLookup file = os::lookUpFile(path);
    if (file.unreachable()) {
        if (!silent)
            throw UnreachableDatabase(path);
        return false;
    }
    if (file.missing()) {
        if (!silent) {
            const int answer = ui::MsgBox(LoadText(521, {QStringLiteral("%s"), path}),
                                          ui::vbExclamation | ui::vbOKCancel, LoadText(520));
            if (answer == ui::vbOK)
                openSettingsDialog();
            else
                endProgram();
        }
        return false;
    }

    std::optional<db::DbError> failure;
    auto attempt = [&] {
        try {
            gDB.open(path);
            failure.reset();
        } catch (const db::DbError& error) {
            failure = error;
        }
    };
    attempt();
    // Once the database was open in this run, a failure is most likely another workstation
    // holding the file for a moment: try again.
    for (int retry = 0; failure && gDBEverOpened && retry < kOpenRetries; ++retry) {
        pauseBeforeRetry();
        attempt();
    }
    if (failure) {
        gDBIsOpen = false;  // whatever was open before, gDB holds no connection now
        if (metFailureOnTheWay(path, *failure)) {
            if (!silent)
                throw UnreachableDatabase(path);
            return false;
        }
        if (!silent) {
            ui::MsgBox(LoadText(523, {QStringLiteral("%s"), path}) + QStringLiteral("\n\n") +
                           failure->text() + QStringLiteral("\n\n") + LoadText(524),
                       ui::vbCritical,
                       LoadText(522) + QStringLiteral(" #") + QString::number(failure->number()));
            openSettingsDialog();
        }
        return false;
    }
    gDBAssigned = true;
    gDBOpenOK = true;
    gDBIsOpen = true;
    gDBEverOpened = true;
    return true;
}

void OfferRepairOfDamagedDatabase(const db::DbError& damage) {
    const QString path = gDB.isOpen() ? gDB.name() : gDBPath;
    // Closed with any window that a start showed, but kept assigned: no temporary open takes
    // the connection up again.
    CloseAllFormsAndDB();
    gDBOpenOK = false;
    QString text;
    QString title;
    if (damage.isUnreadablePart()) {
        text = LoadText(4416, {QStringLiteral("%s"), path});
        title = LoadText(4415);
    } else {
        // The engine's own words of what it found follow, as for a file that can't be opened.
        text =
            LoadText(4414, {QStringLiteral("%s"), path}) + QStringLiteral("\n\n") + damage.text();
        title = LoadText(4413);
    }
    ui::MsgBox(text, ui::vbCritical,
               title + QStringLiteral(" #") + QString::number(damage.number()));
    if (actions().openRepair)
        actions().openRepair();
}

bool gDB_Open_Temp(const std::function<void(const QString& why)>& beforeTelling) {
    if (gDB.isOpen())
        return true;
    // A connection closed on purpose (maintenance), or one that never opened on a
    // workstation that keeps it open, can't be used: the caller stops quietly.
    if (!gDB_keep_closed || gDBAssigned)
        return false;
    try {
        gDB.open(gDBPath);
        gDBAssigned = true;
        gDBIsOpen = true;
        return true;
    } catch (const db::DbError& error) {
        gDB_Release();
        if (beforeTelling)
            beforeTelling(error.text());
        if (gDBOnNetwork)
            TestDataStorage();
        ui::MsgBox(
            LoadText(523, {QStringLiteral("%s"), gDBPath}) + QStringLiteral("\n\n") + error.text(),
            ui::vbCritical, QStringLiteral("gDB_Open_Temp : ") + LoadText(522));
        return false;
    }
}

void gDB_Close_Temp() {
    if (gDBIsOpen && gDB_keep_closed)
        gDB_Release();
}

void gDB_Release() {
    gDB.close();
    gDBAssigned = false;
    gDBIsOpen = false;
}

void setSettingsDialogOpener(std::function<void()> open) {
    actions().openSettings = std::move(open);
}

void setRepairDialogOpener(std::function<void()> open) {
    actions().openRepair = std::move(open);
}

void setProgramEnd(std::function<void()> end) {
    actions().endProgram = std::move(end);
}

void setOpenRetryPause(std::function<void()> pause) {
    actions().retryPause = std::move(pause);
}

void ResetDbConnectionState() {
    gDB_Release();
    gDBOpenOK = false;
    gDBEverOpened = false;
    gDB_keep_closed = false;
    gDBPath.clear();
    gDBFolder.clear();
    gDBOnNetwork = false;
    actions() = Actions();
}

}  // namespace core
