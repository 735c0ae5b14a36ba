#pragma once

#include <QString>
#include <functional>

#include "platform/vb/ole_date.h"

namespace db {
class Database;
}

// The request that asks every running workstation to end: the preference "Shutdown" of
// tbl_preferences2, its flag in prf_bool_value, who asked in prf_text_value, when in
// prf_date_value and its number in prf_long_value. Every request gets the next number.
// Every workstation polls it on its main window's refresh tick and obeys a request whose
// number is above the one it saw when it logged in: the order of requests and logins is
// the order of the numbers, never that of clocks, which differ between machines. The copy of
// the program that wrote a request takes it as seen, by its number (never by its workstation's
// name, which other copies may share): it stays open and keeps working, and clears the request
// once the command it stayed for has run.
namespace core {

// The moment this workstation logged in (its Stations.LoginDate, set at every start of
// the run), 0 before the first login.
extern vb::OleDate gLoginDate;
// The number of the last request when this workstation logged in; requests up to it are
// not for this run.
extern qint32 gShutdownNumberAtLogin;
// The number of the request this copy of the program wrote, 0 for none: requests up to it
// are seen.
extern qint32 gOwnShutdownRequest;

struct ShutdownRequest {
    bool pending = false;
    vb::OleDate date = 0;  // when it was asked
    QString askedBy;       // station name " / " user
    qint32 number = 0;     // 0 for none, or one written before requests were numbered
};

// The stored request; a missing row is no request. Database errors reach the caller.
ShutdownRequest ReadShutdownRequest(db::Database& database);

// Writes a request with its flag, text, date and the next number in one transaction, so
// that a workstation that sees the flag finds the text, date and number of the same
// request. Gives its number.
qint32 WriteShutdownRequest(db::Database& database, const QString& askedBy, vb::OleDate when);

// Writes a request as this copy's own (gOwnShutdownRequest): its own polls take it as seen.
void WriteOwnShutdownRequest(db::Database& database, const QString& askedBy, vb::OleDate when);

// Clears the flag of the request this copy wrote, where it is still the one stored (a later
// request of another workstation stays): the command it stayed open for has run, or its
// settings were saved. Nothing where it wrote none. Database errors reach the caller.
void ClearOwnShutdownRequest(db::Database& database);

// Remembers the number of the stored request as gShutdownNumberAtLogin (at the login);
// 0 when there is no preferences table. Any other failure to read it is raised, with the
// number left as it was.
void NoteShutdownNumberAtLogin(db::Database& database);

// What a workstation does on a poll.
enum class ShutdownPoll {
    KeepRunning,  // no request, or one asked before this workstation's start
    Defer,        // asked, but the appointment window holds unsaved changes: poll again
    End,
};
// `seenUpTo`: the number of the last request that is not for this workstation.
ShutdownPoll DecideShutdown(const ShutdownRequest& request, qint32 seenUpTo, bool unsavedChanges);

// Reads the request on gDB and decides for this workstation: requests up to the number at its
// login and up to its own are seen; `holdsUnsavedWork` is asked only for a request meant for
// it. Database errors reach the caller.
ShutdownPoll PollShutdownRequest(const std::function<bool()>& holdsUnsavedWork);

// The check whether the appointment window holds unsaved changes, installed by the
// program; without one there are none.
void setUnsavedChangesCheck(std::function<bool()> check);
bool HoldsUnsavedChanges();

// Clears gLoginDate, gShutdownNumberAtLogin, gOwnShutdownRequest and the installed check
// (tests).
void resetShutdownRequest();

}  // namespace core
