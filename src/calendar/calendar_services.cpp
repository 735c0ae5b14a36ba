/*
 * Holds the work that higher parts of the program install for the calendar window. Each callback
 * lives in a function-local static reached through its own accessor, so a store exists from its
 * first use. The setters replace the stored callback, and the runners call it only when one is
 * installed, reporting false otherwise. HandOverAnswering swaps in an answer sink for as long as
 * it lives and then restores the one before it. resetCalendarServices clears the installed
 * callbacks, the write service pointer and the matching-days flag.
 */
#include "calendar/calendar_services.h"

#include <utility>

#include "calendar/grid_write_service.h"

namespace calendar {

namespace {
// The static is created on the first call, and both the setter and the runner reach the same
// object through this accessor.
std::function<void()>& alarmCheck() {
    static std::function<void()> stored;
    return stored;
}
std::function<ImportAnswer(const QString&)>& personImport() {
    static std::function<ImportAnswer(const QString&)> stored;
    return stored;
}
std::function<bool()>& handOverHold() {
    static std::function<bool()> stored;
    return stored;
}
std::function<void(const ImportAnswer&)>& handOverAnswer() {
    static std::function<void(const ImportAnswer&)> stored;
    return stored;
}
std::function<void(int)>& printDialog() {
    static std::function<void(int)> stored;
    return stored;
}
std::function<void()>& copyTermineOpener() {
    static std::function<void()> stored;
    return stored;
}
ConfigurationEditors& editors() {
    static ConfigurationEditors stored;
    return stored;
}
std::function<void()>& viewExport() {
    static std::function<void()> stored;
    return stored;
}
std::function<void(qint32, int)>& terminOpener() {
    static std::function<void(qint32, int)> stored;
    return stored;
}
std::function<void(const NewTerminValues&)>& terminCreator() {
    static std::function<void(const NewTerminValues&)> stored;
    return stored;
}
std::function<void(const QString&)>& terminSearchOpener() {
    static std::function<void(const QString&)> stored;
    return stored;
}
std::function<void()>& settingsOpener() {
    static std::function<void()> stored;
    return stored;
}
// Only the pointer is kept here; nothing in this file deletes the service.
booking::GridWriteService*& writeService() {
    static booking::GridWriteService* stored = nullptr;
    return stored;
}
}  // namespace

// Installing replaces and drops the previous callback; passing an empty function uninstalls it.
void setPrintDialogOpener(std::function<void(int tableMode)> open) {
    printDialog() = std::move(open);
}

bool PrintDialogInstalled() {
    return static_cast<bool>(printDialog());
}

// A true result means the callback was called, not what the dialog then did.
bool RunPrintDialog(int tableMode) {
    if (!printDialog()) {
        return false;
    }
    printDialog()(tableMode);
    return true;
}

void setCopyTermineOpener(std::function<void()> open) {
    copyTermineOpener() = std::move(open);
}

bool RunCopyTermineOpener() {
    if (!copyTermineOpener()) {
        return false;
    }
    copyTermineOpener()();
    return true;
}

// The struct is replaced whole, and any of its three members may be empty. Callers test each
// member before calling it; the returned reference shows later installs.
void setConfigurationEditors(ConfigurationEditors installed) {
    editors() = std::move(installed);
}

const ConfigurationEditors& configurationEditors() {
    return editors();
}

void setSettingsWindowOpener(std::function<void()> open) {
    settingsOpener() = std::move(open);
}

bool OpenSettingsWindow() {
    if (!settingsOpener()) {
        return false;
    }
    settingsOpener()();
    return true;
}

void setTerminSearchOpener(std::function<void(const QString& date)> open) {
    terminSearchOpener() = std::move(open);
}

bool TerminSearchInstalled() {
    return static_cast<bool>(terminSearchOpener());
}

// The date text is handed on exactly as given.
bool OpenTerminSearch(const QString& date) {
    if (!terminSearchOpener())
        return false;
    terminSearchOpener()(date);
    return true;
}

void setGridWriteService(booking::GridWriteService* service) {
    writeService() = service;
}

booking::GridWriteService* gridWriteService() {
    return writeService();
}

void setTerminCreator(std::function<void(const NewTerminValues&)> create) {
    terminCreator() = std::move(create);
}

bool CreateNewTermin(const NewTerminValues& values) {
    if (!terminCreator()) {
        return false;
    }
    terminCreator()(values);
    return true;
}

void setAlarmCheck(std::function<void()> check) {
    alarmCheck() = std::move(check);
}

void setPersonRecordImport(std::function<ImportAnswer(const QString& record)> import) {
    personImport() = std::move(import);
}

void setHandOverHold(std::function<bool()> hold) {
    handOverHold() = std::move(hold);
}

// Without a hold this is false and nothing is called; otherwise the hold's own answer decides.
bool HandOverHeld() {
    return handOverHold() && handOverHold()();
}

// Without an installed sink the answer is dropped, so outside a HandOverAnswering scope nothing
// goes out.
void AnswerHandOver(const ImportAnswer& answer) {
    if (handOverAnswer())
        handOverAnswer()(answer);
}

// std::exchange installs `send` and keeps whatever sink was there before. Nested scopes therefore
// restore in reverse order: with outer A and inner B, B answers until the inner scope ends, and
// then A answers again.
HandOverAnswering::HandOverAnswering(std::function<void(const ImportAnswer&)> send)
    : previous_(std::exchange(handOverAnswer(), std::move(send))) {}

// The earlier sink comes back even if `send` was empty.
HandOverAnswering::~HandOverAnswering() {
    handOverAnswer() = std::move(previous_);
}

void setViewExport(std::function<void()> exportView) {
    viewExport() = std::move(exportView);
}

bool RunViewExport() {
    if (!viewExport()) {
        return false;
    }
    viewExport()();
    return true;
}

bool RunAlarmCheck() {
    if (!alarmCheck()) {
        return false;
    }
    alarmCheck()();
    return true;
}

// Without an import the record is refused with a fixed reason text, so the sending program still
// gets an answer.
ImportAnswer RunPersonRecordImport(const QString& record) {
    if (!personImport()) {
        return {false, QStringLiteral("no person import")};
    }
    return personImport()(record);
}

void setTerminOpener(std::function<void(qint32 id, int Mode)> open) {
    terminOpener() = std::move(open);
}

bool OpenTermin(qint32 id, int Mode) {
    if (!terminOpener()) {
        return false;
    }
    terminOpener()(id, Mode);
    return true;
}

namespace {

// These stores follow the same accessor pattern; they are left out of the anonymous namespace
// above only by their position in the file.
std::function<void(qint32)>& personWindowOpener() {
    static std::function<void(qint32)> open;
    return open;
}

std::function<void(int)>& birthdayListOpener() {
    static std::function<void(int)> open;
    return open;
}

}  // namespace

void setPersonWindowOpener(std::function<void(qint32 AdrId)> open) {
    personWindowOpener() = std::move(open);
}

bool OpenPersonWindow(qint32 AdrId) {
    if (!personWindowOpener())
        return false;
    personWindowOpener()(AdrId);
    return true;
}

void setBirthdayListOpener(std::function<void(int days)> open) {
    birthdayListOpener() = std::move(open);
}

bool OpenBirthdayList(int days) {
    if (!birthdayListOpener())
        return false;
    birthdayListOpener()(days);
    return true;
}

// This is a plain global rather than a store behind an accessor; this file only resets it, to
// false.
bool gMatchingDaysListOpen = false;

namespace {
std::function<void(const TimeRowSelection&)>& matchingDaysReceiver() {
    static std::function<void(const TimeRowSelection&)> receive;
    return receive;
}
}  // namespace

void setMatchingDaysSelectionReceiver(std::function<void(const TimeRowSelection&)> receive) {
    matchingDaysReceiver() = std::move(receive);
}

// The selection is handed on unchanged.
bool HandSelectionToMatchingDays(const TimeRowSelection& selection) {
    if (!matchingDaysReceiver())
        return false;
    matchingDaysReceiver()(selection);
    return true;
}

// editors() becomes a default struct, which empties all three of its members. The write service is
// only forgotten, never destroyed.
void resetCalendarServices() {
    gMatchingDaysListOpen = false;
    matchingDaysReceiver() = nullptr;
    personWindowOpener() = nullptr;
    birthdayListOpener() = nullptr;
    alarmCheck() = nullptr;
    personImport() = nullptr;
    handOverHold() = nullptr;
    printDialog() = nullptr;
    copyTermineOpener() = nullptr;
    editors() = {};
    viewExport() = nullptr;
    terminOpener() = nullptr;
    terminCreator() = nullptr;
    writeService() = nullptr;
    settingsOpener() = nullptr;
    terminSearchOpener() = nullptr;
}

}  // namespace calendar
