#include "calendar/calendar_services.h"

namespace calendar {

namespace {
std::function<void()>& alarmCheck() {
    static std::function<void()> stored;
    return stored;
}
std::function<ImportAnswer(const QString&)>& personImport() {
    static std::function<ImportAnswer(const QString&)> stored;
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
std::function<void()>& viewExport() {
    static std::function<void()> stored;
    return stored;
}
std::function<void(qint32, int)>& terminOpener() {
    static std::function<void(qint32, int)> stored;
    return stored;
}
}  // namespace

void setPrintDialogOpener(std::function<void(int tableMode)> open) {
    printDialog() = std::move(open);
}

bool PrintDialogInstalled() {
    return static_cast<bool>(printDialog());
}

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

void setAlarmCheck(std::function<void()> check) {
    alarmCheck() = std::move(check);
}

void setPersonRecordImport(std::function<ImportAnswer(const QString& record)> import) {
    personImport() = std::move(import);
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

void resetCalendarServices() {
    alarmCheck() = nullptr;
    personImport() = nullptr;
    printDialog() = nullptr;
    copyTermineOpener() = nullptr;
    viewExport() = nullptr;
    terminOpener() = nullptr;
}

}  // namespace calendar
