#include "calendar/calendar_services.h"

namespace calendar {

namespace {
std::function<void()>& alarmCheck() {
    static std::function<void()> stored;
    return stored;
}
std::function<bool(const QString&)>& personImport() {
    static std::function<bool(const QString&)> stored;
    return stored;
}
std::function<void(int)>& printDialog() {
    static std::function<void(int)> stored;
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

void setAlarmCheck(std::function<void()> check) {
    alarmCheck() = std::move(check);
}

void setPersonRecordImport(std::function<bool(const QString& record)> import) {
    personImport() = std::move(import);
}

bool RunAlarmCheck() {
    if (!alarmCheck()) {
        return false;
    }
    alarmCheck()();
    return true;
}

bool RunPersonRecordImport(const QString& record) {
    if (!personImport()) {
        return false;
    }
    personImport()(record);
    return true;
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
    terminOpener() = nullptr;
}

}  // namespace calendar
