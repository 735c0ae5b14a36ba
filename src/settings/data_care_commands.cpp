#include "settings/data_care_commands.h"

#include <QDateTime>
#include <functional>

#include "booking/double_termine_command.h"
#include "core/admin_lock.h"
#include "core/date_formats.h"
#include "core/db_connection.h"
#include "core/marked_termine.h"
#include "core/person_helpers.h"
#include "core/preferences.h"
#include "core/program_end.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/query_helpers.h"
#include "core/shutdown_request.h"
#include "core/texts.h"
#include "core/workstation_name.h"
#include "platform/db/base/db_error.h"
#include "platform/db/maintenance.h"
#include "platform/ui/guarded_timer.h"
#include "platform/ui/prompts.h"
#include "platform/ui/scope_guard.h"
#include "platform/ui/work_progress.h"
#include "platform/vb/clock.h"
#include "platform/vb/format.h"
#include "refdata/reference_model.h"
#include "settings/data_cleanups.h"
#include "settings/database_care.h"
#include "settings/database_file_filter.h"
#include "settings/frm_vorgaben.h"
#include "settings/lost_rows_file.h"

namespace settings {

namespace {

constexpr int kDateType = 8;
constexpr int kTextType = 10;
// The copy of the database that the last compaction kept, so that the next one replaces
// only that file.
const QString kKeptCopyPreference = QStringLiteral("DefragKeptCopy");

bool askOkCancel(const QString& prompt, const QString& title, int defaultButton = 0) {
    return ui::MsgBox(prompt, ui::vbQuestion | ui::vbOKCancel | defaultButton, title) == ui::vbOK;
}

QString careQuestion(int question, const QString& P) {
    return core::LoadText(question, {QStringLiteral("%s"), P}) + QStringLiteral("\r\n\r\n(") +
           core::LoadText(534) + QLatin1Char(')');
}

// A run of compacting or repair: the file P, the texts of its titles, what the user confirmed
// of the workstations whose end the program can't test, and the workstations found ended
// without logging out, which its last box names.
struct CareRun {
    QString P;
    int title;       // the command's title: 533 or 532
    int errorTitle;  // the title of its failure boxes: 4360 or 4361
    ConfirmedEnds confirmed = {};
    QStringList ended = {};

    QString titleText() const { return core::LoadText(title); }
    QString errorTitleText(const CareResult& result) const {
        const int number = result.errorNumber ? result.errorNumber : db::kErrGeneral;
        return core::LoadText(errorTitle, {QStringLiteral("%s"), QString::number(number)});
    }
    // `text` with the workstations found ended without logging out.
    QString withEnded(const QString& text) const {
        if (ended.isEmpty())
            return text;
        return text + QStringLiteral("\r\n\r\n") +
               core::LoadText(4362, {QStringLiteral("%s"), ended.join(QLatin1String(", "))});
    }
    void noteEnded(const QStringList& stations) {
        for (const QString& station : stations) {
            if (!ended.contains(station))
                ended << station;
        }
    }
};

bool askYesNo(const QString& prompt, const QString& title) {
    return ui::MsgBox(prompt, ui::vbQuestion | ui::vbYesNo | ui::vbDefaultButton2, title) ==
           ui::vbYes;
}

// Runs `work` (the login check, a compaction or a repair) until it is refused for nothing but
// workstations whose end can't be tested or logins that the disk or damage keeps from being
// read: the user is asked, for each such workstation by name, whether it has ended, or whether
// every other workstation has, and `work` runs again with the answers. The file is not held
// while a question waits. A question answered No ends it with the refusal (LoginsUnreadable:
// nothing more is told).
CareResult runConfirmed(CareRun& run, const std::function<CareResult(const ConfirmedEnds&)>& work) {
    for (;;) {
        CareResult result = work(run.confirmed);
        run.noteEnded(result.endedStations);
        if (result.outcome == CareOutcome::LoginsUnreadable && !run.confirmed.everyOther) {
            const QString why = result.errorNumber == db::kErrUnrecognizedFormat
                                    ? core::LoadText(4366)
                                    : result.detail;
            if (!askYesNo(core::LoadText(
                              4364, {QStringLiteral("%s1"), run.P, QStringLiteral("%s2"), why}),
                          run.titleText()))
                return result;
            run.confirmed.everyOther = true;
            continue;
        }
        if (result.outcome != CareOutcome::OtherStationsLoggedIn ||
            !result.workingStations.isEmpty())
            return result;
        bool asked = false;
        for (const QString& station : result.unconfirmedStations) {
            if (run.confirmed.stations.contains(station))
                continue;
            if (!askYesNo(core::LoadText(4363, {QStringLiteral("%s"), station}), run.titleText())) {
                // The refusal names those not confirmed.
                QStringList left = result.unconfirmedStations;
                left.removeIf(
                    [&run](const QString& name) { return run.confirmed.stations.contains(name); });
                result.detail = left.join(QLatin1String(", "));
                return result;
            }
            run.confirmed.stations << station;
            asked = true;
        }
        if (!asked)
            return result;
    }
}

// The message of a refusal or failure of compacting or repair.
void showCareFailure(const CareResult& result, const CareRun& run) {
    const QString& P = run.P;
    const QString errorTitle = run.errorTitleText(result);
    if (!result.interruptedKeptCopy.isEmpty()) {
        // The file was written in part: "nothing was changed" would be untrue. The box names
        // the copy of the file as it was; a cause other than the network comes with it.
        QString text = core::LoadText(
            4024, {QStringLiteral("%s1"), P, QStringLiteral("%s2"), result.interruptedKeptCopy});
        if (result.outcome != CareOutcome::Unreachable)
            text += QStringLiteral("\r\n\r\n") + result.detail;
        ui::MsgBox(run.withEnded(text), ui::vbCritical, errorTitle);
        return;
    }
    if (result.errorNumber == db::kErrCouldNotLockFile) {
        // The folder's file system refuses every lock: no workstation nor permission stopped it.
        ui::MsgBox(run.withEnded(result.detail), ui::vbCritical, errorTitle);
        return;
    }
    switch (result.outcome) {
        case CareOutcome::LoginsUnreadable:
            break;  // the question told it, and the user answered it
        case CareOutcome::OtherStationsLoggedIn: {
            // A workstation whose program holds its lock may also be one switched off, whose
            // lock its file server keeps for some minutes more.
            QString text = core::LoadText(
                1860, {QStringLiteral("%s1"), P, QStringLiteral("%s2"), result.detail});
            if (!result.workingStations.isEmpty())
                text += QStringLiteral("\r\n\r\n") + core::LoadText(4421);
            ui::MsgBox(run.withEnded(text), ui::vbCritical, run.titleText());
            break;
        }
        case CareOutcome::UnknownKeptCopy:
            ui::MsgBox(run.withEnded(core::LoadText(1861, {QStringLiteral("%s"), result.detail})),
                       ui::vbCritical, run.titleText());
            break;
        case CareOutcome::Unreachable:
            // Other workstations and write permissions are not what stopped it: the text says
            // that the network folder can't be reached and to try again once it is back.
            ui::MsgBox(run.withEnded(core::LoadText(4020, {QStringLiteral("%s"), P})),
                       ui::vbCritical, errorTitle);
            break;
        case CareOutcome::UnreadablePart:
            // Nor are they where the disk under the network folder can't read a part of it.
            ui::MsgBox(run.withEnded(result.detail), ui::vbCritical, errorTitle);
            break;
        case CareOutcome::UnrecognizedFormat:
            // The engine's words of a damaged file are its own language's, not the user's.
            ui::MsgBox(run.withEnded(core::LoadText(530, {QStringLiteral("%s"), P})),
                       ui::vbCritical, errorTitle);
            break;
        default:
            ui::MsgBox(run.withEnded(core::LoadText(526, {QStringLiteral("%s"), P}) +
                                     QStringLiteral("\r\n\r\n") + result.detail),
                       ui::vbCritical, errorTitle);
            break;
    }
}

// The refusals and failures of compacting and repair. The connection is opened again,
// with its messages, when one was made in this run, except for a file that the engine
// doesn't recognise.
void reportCareFailure(const CareResult& result, const CareRun& run) {
    showCareFailure(result, run);
    if (result.outcome != CareOutcome::UnrecognizedFormat && core::gDBOpenOK)
        core::gDB_Open(core::gDBPath, false);
}

// The appointments marked for purging could not be deleted (`error`): the compacted file
// would keep them, so nothing is compacted, and the box says why. Where the purge could not
// open the connection, the open's own box has told why already, and the engine's bare
// "object closed" words would say nothing more.
void showPurgeFailure(const db::DbError& error, const CareRun& run) {
    const QString& P = run.P;
    const CareResult result = CareFailure(error, P);
    QString text = core::LoadText(4023, {QStringLiteral("%s"), P});
    const bool openToldWhy = error.number() == db::kErrObjectClosed &&
                             error.text() == db::jetErrorText(db::kErrObjectClosed);
    if (result.outcome == CareOutcome::Unreachable)
        text += QStringLiteral("\r\n\r\n") + core::LoadText(4020, {QStringLiteral("%s"), P});
    else if (!openToldWhy)
        text += QStringLiteral("\r\n\r\n") + result.detail;
    ui::MsgBox(run.withEnded(text), ui::vbCritical, run.errorTitleText(result));
}

// Deletes the appointments marked for purging. A failure that the share failed a read is
// tried once more in a transaction that is rolled back, only to tell it: where the disk under
// the share can't read a part that the purge reads, that read fails again while the share
// answers elsewhere, and the failure is told as the disk (3044), not the network; nothing of
// the second try is kept.
void purgeMarkedTermine() {
    try {
        core::DeleteMarkedTermine();
    } catch (const db::DbError& error) {
        if (!error.isUnreachable())
            throw;
        try {
            db::Transaction told(core::gDB);
            core::DeleteMarkedTermine();
        } catch (const db::DbError& again) {
            if (again.isUnreadablePart())
                throw;
        }
        throw;
    }
}

// Stores a date preference and gives it back.
vb::OleDate storeNow(const QString& name,
                     core::Unreachable unreachable = core::Unreachable::Shown) {
    const vb::OleDate now = vb::Now();
    core::SavePreference(name, vb::Variant::fromDate(now), kDateType, false, unreachable);
    return now;
}

// Why a backup failed, in the user's language: the backup's folder or the database out of
// reach; a database that is damaged or that the disk can't read in part, with what a repair
// keeps; or the reason of another failure.
QString backupFailureText(const CareResult& result, const QString& database) {
    if (!result.unreachableBackupFolder.isEmpty())
        return core::LoadText(4300, {QStringLiteral("%s"), result.unreachableBackupFolder});
    switch (result.outcome) {
        case CareOutcome::Unreachable:
            return core::LoadText(4020, {QStringLiteral("%s"), database});
        case CareOutcome::UnreadablePart:
            return result.detail + QStringLiteral("\r\n\r\n") + core::LoadText(4232) +
                   QLatin1Char(' ') + core::LoadText(4233);
        case CareOutcome::UnrecognizedFormat:
            return core::LoadText(4231, {QStringLiteral("%s"), database}) + QLatin1Char(' ') +
                   core::LoadText(4232);
        default:
            return result.detail;
    }
}

// A count of records with its words, in the singular for one: `many` with the count, `one`.
QString recordCount(qint64 rows, int many, int one) {
    if (rows == 1)
        return core::LoadText(one);
    return core::LoadText(
        many, {QStringLiteral("%s"), vb::Format(vb::Variant::fromDouble(static_cast<double>(rows)),
                                                QStringLiteral("#,##0"))});
}

// The tables of which a repair could not save every row, each with the rows kept and lost (or
// that it kept every row, where that is told: a table of which it could not reach every part),
// the tables of rows whose table it could not tell, and where the file as it was is kept: where
// the repair could not reach every part of a table, as the place where records of it may still
// be.
QString salvageText(const std::vector<db::SalvagedTable>& tables,
                    const std::vector<db::FoundTable>& found, const QString& keptCopy) {
    QStringList lines;
    bool unreached = false;
    for (const db::SalvagedTable& table : tables) {
        const QString saved = recordCount(table.kept, 4222, 4223);
        const QStringList named{QStringLiteral("%s1"), table.name, QStringLiteral("%s2"), saved};
        QString line;
        if (table.lost < 0)
            line = core::LoadText(4221, named);
        else if (table.lost == 0)
            line = core::LoadText(4411, named);
        else
            line = core::LoadText(4220, named + QStringList{QStringLiteral("%s3"),
                                                            recordCount(table.lost, 4224, 4225)});
        if (table.unreached)
            line += QLatin1Char(' ') + core::LoadText(4227);
        unreached = unreached || table.unreached;
        lines << line;
    }
    for (const db::FoundTable& table : found) {
        const QStringList named{QStringLiteral("%s1"), table.name, QStringLiteral("%s2"),
                                recordCount(table.rows, 4222, 4223)};
        lines << (table.fits.isEmpty()
                      ? core::LoadText(4410, named)
                      : core::LoadText(4409,
                                       named + QStringList{QStringLiteral("%s3"),
                                                           table.fits.join(QStringLiteral(", "))}));
    }
    return core::LoadText(unreached ? 4226 : 4021,
                          {QStringLiteral("%s1"), lines.join(QStringLiteral("\r\n")),
                           QStringLiteral("%s2"), keptCopy});
}

// The request to end all workstations that this copy made and stayed open for is cleared
// once the compaction or repair has run, on the connection opened again; where that fails, the
// next save of the settings clears it.
void clearOwnShutdownRequest() {
    try {
        core::ClearOwnShutdownRequest(core::gDB);
    } catch (const db::DbError&) {
    }
}

}  // namespace

vb::OleDate DefragDatabaseCommand(const QString& P) {
    CareRun run{P, 533, 4360};
    const QString title = run.titleText();
    if (!askOkCancel(careQuestion(535, P), title))
        return 0;
    QString recordedCopy;
    if (core::gDBOpenOK) {
        // The appointments marked for purging go first: where the database can't be opened for
        // that (its box told why), the compacted file would keep them.
        if (!core::gDB_Open_Temp()) {
            showPurgeFailure(db::DbError(db::kErrObjectClosed), run);
            return 0;
        }
        // Refused before anything is closed or deleted, also where the logins can't be read;
        // the check is made again on the file alone.
        const CareResult refusal = runConfirmed(run, [](const ConfirmedEnds& confirmed) {
            return AsCompactionFailure(
                NobodyElseLoggedIn(core::gDB, core::gStationName, confirmed));
        });
        if (refusal.outcome != CareOutcome::Done) {
            showCareFailure(refusal, run);
            return 0;
        }
        try {
            // A read that could not reach the file is told as data care tells it.
            recordedCopy = core::GetPreference(kKeptCopyPreference, kTextType, QString(), false,
                                               core::Unreachable::Raised)
                               .toString();
        } catch (const db::DbError& error) {
            showCareFailure(CareFailure(error, P), run);
            return 0;
        }
        try {
            core::DeleteEmptyPatienten();
        } catch (const db::DbError&) {
            // Passed over: the compaction does not depend on it.
        }
        try {
            purgeMarkedTermine();
        } catch (const db::DbError& error) {
            showPurgeFailure(error, run);
            return 0;
        }
    }
    core::CloseAllFormsAndDB();
    const CareResult result = runConfirmed(run, [&](const ConfirmedEnds& confirmed) {
        ui::WaitCursor wait;
        return CompactDatabaseFile(P, core::gStationName, recordedCopy, confirmed);
    });
    if (result.outcome != CareOutcome::Done) {
        reportCareFailure(result, run);
        return 0;
    }
    const bool opened = core::gDB_Open(core::gDBPath, true);
    QString message = core::LoadText(537, {QStringLiteral("%s"), P});
    vb::OleDate stored = 0;
    if (opened) {
        clearOwnShutdownRequest();
        stored = storeNow(QStringLiteral("LastDefragDate"));
        core::SavePreference(kKeptCopyPreference, result.detail, kTextType);
    } else {
        message += QLatin1Char(' ') + core::LoadText(538);
    }
    ui::MsgBox(run.withEnded(message), ui::vbInformation, title);
    return stored;
}

vb::OleDate RepairDatabaseCommand(const QString& P) {
    CareRun run{P, 532, 4361};
    const QString title = run.titleText();
    if (!askOkCancel(careQuestion(536, P), title))
        return 0;
    if (core::gDBOpenOK)
        core::CloseAllFormsAndDB();
    const CareResult result = runConfirmed(run, [&P, &title](const ConfirmedEnds& confirmed) {
        ui::WaitCursor wait;
        ui::WorkProgress progress(title, core::LoadText(534));
        return RepairDatabaseFile(P, core::gStationName, confirmed,
                                  [&progress](int percent) { progress.setPercent(percent); });
    });
    if (result.outcome != CareOutcome::Done) {
        reportCareFailure(result, run);
        return 0;
    }
    // What the repair of a damaged file could not save, and why.
    QString message = core::LoadText(531, {QStringLiteral("%s"), P});
    if (!result.damagedTables.empty() || !result.foundTables.empty())
        message += QStringLiteral("\r\n\r\n") +
                   salvageText(result.damagedTables, result.foundTables, result.detail);
    if (const QString lost = LostRowsReport(
            WriteLostRowsFile(result.detail, result.lostRows, result.damagedTables, P));
        !lost.isEmpty())
        message += QStringLiteral("\r\n\r\n") + lost;
    if (result.diskFailed)
        message += QStringLiteral("\r\n\r\n") + core::LoadText(4022);
    ui::MsgBox(run.withEnded(message), ui::vbInformation, title);
    if (!core::gDBOpenOK)
        return 0;
    core::gDB_Open(core::gDBPath, false);
    if (!core::gDBOpenOK)
        return 0;
    clearOwnShutdownRequest();
    return storeNow(QStringLiteral("LastRepairDate"));
}

BackupDone BackupDatabaseCommand(bool withDate) {
    const QString title = core::LoadText(1718);
    const QString proposal = ProposedBackupFileName(core::gBackupPath, core::gDBPath, withDate,
                                                    QDateTime::currentDateTime());
    if (!askOkCancel(core::LoadText(1815, {QStringLiteral("%s"), core::gDBPath}), title))
        return {};
    ui::FileDialogOptions options;
    options.title = core::LoadText(1816);
    options.filter = DatabaseFileFilter();
    options.fileName = proposal;
    options.directory = proposal;
    options.defaultSuffix = QStringLiteral("MDB");
    bool cancelled = false;
    const QString target = ui::GetSaveFileName(options, &cancelled);
    if (cancelled || target.isEmpty())
        return {};
    // The database itself under any name (another spelling, a link) is never overwritten.
    if (target == core::gDBPath || db::sameFile(target, core::gDBPath)) {
        ui::MsgBox(QStringLiteral("Backup source and target identical :\n") + target,
                   ui::vbCritical);
        return {};
    }
    // The connection that this run made is opened again silently: after a failed backup once its
    // box has been read, so that a network that dropped has had the time to come back; after one
    // that succeeded before its record, and where that failed, once more after the box. A drop
    // is told in that one box and leaves the program with its database.
    const bool connected = core::gDBOpenOK;
    const auto reopen = [connected] {
        return connected && (core::gDBIsOpen || core::gDB_Open(core::gDBPath, true));
    };
    core::CloseAllFormsAndDB();
    CareResult result;
    {
        ui::WaitCursor wait;
        result = BackupDatabaseFile(core::gDBPath, target);
    }
    if (result.outcome != CareOutcome::Done) {
        ui::MsgBox(core::LoadText(1862, {QStringLiteral("%s1"), target, QStringLiteral("%s2"),
                                         backupFailureText(result, core::gDBPath)}),
                   ui::vbCritical, title);
        reopen();
        return {};
    }
    const bool reopened = reopen();
    BackupDone done;
    done.target = target;
    if (reopened) {
        constexpr auto raised = core::Unreachable::Raised;
        try {
            core::SavePreference(QStringLiteral("BackupPath"), target, kTextType, false, raised);
            done.date = storeNow(QStringLiteral("LastBackupSavedDate"), raised);
            core::SavePreference(QStringLiteral("LastBackupSavedOnStation"), core::gStationName,
                                 kTextType, false, raised);
        } catch (const db::DbError&) {
            // A record that could not reach the file: not recorded whole, told in the box below.
            done.date = 0;
        }
    }
    QString message = core::LoadText(1817, {QStringLiteral("%s"), target});
    if (connected && done.date == 0)
        message += QStringLiteral("\r\n\r\n") +
                   core::LoadText(4234, {QStringLiteral("%s"), core::gDBPath});
    ui::MsgBox(message, ui::vbInformation, title);
    reopen();
    return done;
}

bool DeleteOldTermineCommand(const QString& daysText, const QString& patternWeekText) {
    const qint16 days = OldTermineDays(daysText);
    const vb::OleDate week = PatternWeekOf(patternWeekText);
    const vb::Variant until = vb::Variant::fromDate(vb::Now() - days);
    // The week named is the one the deletion spares: the box's, as the clause reads it.
    const QString question = core::LoadText(
        1814, {QStringLiteral("%s1"),
               vb::Format(until, QStringLiteral("Ddd")) + QStringLiteral(", ") +
                   vb::Format(until, core::gDateFormat),
               QStringLiteral("%s2"),
               week > 0 ? vb::Format(vb::Variant::fromDate(week), core::gDateFormat) : QString()});
    const QString title = core::LoadText(1731);
    if (!askOkCancel(question, title))
        return false;
    if (!core::gDB_Open_Temp())
        return false;
    try {
        ui::WaitCursor wait;
        DeleteOldTermine(core::gDB, days, week);
        core::DeleteEmptyPatienten();
    } catch (const db::DbError& error) {
        ui::MsgBox(error.text(), ui::vbExclamation, title);
    }
    return true;
}

qint32 ErasePatDuplicates() {
    const QString title = QStringLiteral("Duplikatsuche bei ") + refdata::gTermPersons;
    if (!askOkCancel(QStringLiteral("Wollen Sie in den ") + refdata::gTermPersons +
                         QStringLiteral("daten nach Duplikaten suchen und diese entfernen? Dieser "
                                        "Vorgang kann leider mehrere Minuten dauern.\r\n\r\n("
                                        "Abhängige Termine werden automatisch angepasst.)"),
                     title))
        return 0;
    if (!core::gDB_Open_Temp())
        return 0;
    PersonMergeResult result;
    try {
        ui::WaitCursor wait;
        result = MergePersonDuplicates(core::gDB);
    } catch (const db::DbError& error) {
        ui::MsgBox(error.text(), ui::vbExclamation, title);
        return -1;
    }
    QString report = QStringLiteral("Es wurden %1 verdächtige ").arg(result.examined) +
                     refdata::gTermPersons + QStringLiteral("-Datensätze untersucht");
    if (result.removed > 0)
        report += QStringLiteral(" und davon %1 ").arg(result.removed) + refdata::gTermPersons +
                  QStringLiteral("-Duplikate entfernt und die betreffenden Termine angepasst.");
    else
        report += QStringLiteral(", dabei gab es jedoch keine zum Löschen geeigneten Duplikate.");
    ui::MsgBox(report, ui::vbInformation, title);
    return result.removed;
}

bool DeleteUnusedCustomersCommand() {
    const QString title = QStringLiteral("Ungenutzte Kunden löschen");
    if (!askOkCancel(QStringLiteral("Wollen Sie alle Kunden löschen, zu denen keine Termine "
                                    "existieren?"),
                     title, ui::vbDefaultButton2) ||
        !core::gDB_Open_Temp())
        return false;
    try {
        ui::WaitCursor wait;
        DeleteUnusedPersons(core::gDB);
    } catch (const db::DbError& error) {
        ui::MsgBox(error.text(), ui::vbExclamation, title);
    }
    return true;
}

bool ShutdownAllCommand(bool includingThisOne) {
    if (!core::CheckAdminPassword())
        return false;
    if (!askOkCancel(core::LoadText(1831, {QStringLiteral("%s"), core::gTitle}),
                     core::LoadText(1830, {QStringLiteral("%s"), core::gTitle})))
        return false;
    if (!core::gDB_Open_Temp())
        return false;
    try {
        core::WriteOwnShutdownRequest(
            core::gDB, core::gStationName + QStringLiteral(" / ") + core::gWindowsUser, vb::Now());
    } catch (const db::DbError& error) {
        ui::MsgBox(error.text(), ui::vbExclamation,
                   QStringLiteral("Error while terminating remotely"));
        return false;
    }
    if (includingThisOne) {
        core::QuitProgram();
        return false;
    }
    // This workstation stays and keeps working: its polls take its own request as seen, and
    // the compaction or repair it stays for clears the request once it has run.
    return true;
}

bool DataCareCanStartOrRuns() {
    return frmVorgabenLoaded() && frmVorgaben().isVisible();
}

QString PersonCountText() {
    if (!core::gDBOpenOK || !core::gDB_Open_Temp())
        return QString();
    return QString::number(core::CountRecords(QStringLiteral("Patienten")));
}

QString ObsoleteTermineCountText(const QString& patternWeekText) {
    if (!core::gDBOpenOK || !core::gDB_Open_Temp())
        return QString();
    try {
        return QString::number(CountOldTermine(core::gDB, 1, PatternWeekOf(patternWeekText)));
    } catch (const db::DbError&) {
        return QString();
    }
}

}  // namespace settings
