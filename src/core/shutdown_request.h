#pragma once

#include <QString>
#include <functional>

#include "platform/vb/ole_date.h"

namespace db {
class Database;
}

// The request that asks every running workstation to end: the preference "Shutdown" of
// tbl_preferences2, its flag in prf_bool_value, who asked in prf_text_value and when in
// prf_date_value. Every workstation polls it on its main window's refresh tick.
namespace core {

// The moment this workstation logged in (its Stations.LoginDate, set at every start of
// the run), 0 before the first login.
extern vb::OleDate gLoginDate;

struct ShutdownRequest {
    bool pending = false;
    vb::OleDate date = 0;  // when it was asked
    QString askedBy;       // station name " / " user
};

// The stored request; a missing row is no request. Database errors reach the caller.
ShutdownRequest ReadShutdownRequest(db::Database& database);

// Writes a request with its flag, text and date in one transaction, so that a workstation
// that sees the flag finds the text and date of the same request.
void WriteShutdownRequest(db::Database& database, const QString& askedBy, vb::OleDate when);

// Withdraws the request (the flag only; text and date stay) when it is older than two
// poll periods at `now`: a fresh one is left for the workstations that have not polled it
// yet. True when it withdrew one.
bool ClearStaleShutdownRequest(db::Database& database, vb::OleDate now, int pollSeconds);

// What a workstation does on a poll.
enum class ShutdownPoll {
    KeepRunning,  // no request, or one asked before this workstation logged in
    Defer,        // asked, but the appointment window holds unsaved changes: poll again
    End,
};
ShutdownPoll DecideShutdown(const ShutdownRequest& request, vb::OleDate loginDate,
                            bool unsavedChanges);

// Reads the request on gDB and decides for this workstation (gLoginDate and the installed
// check of unsaved changes). Database errors reach the caller.
ShutdownPoll PollShutdownRequest();

// The check whether the appointment window holds unsaved changes, installed by the
// program; without one there are none.
void setUnsavedChangesCheck(std::function<bool()> check);
bool HoldsUnsavedChanges();

// Clears gLoginDate and the installed check (tests).
void resetShutdownRequest();

}  // namespace core
