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
std::function<void()>& viewExport() {
    static std::function<void()> stored;
    return stored;
}
std::function<void(qint32, int)>& terminOpener() {
    static std::function<void(qint32, int)> stored;
    return stored;
}
}  // namespace

void setAlarmCheck(std::function<void()> check) {
    alarmCheck() = std::move(check);
}

void setPersonRecordImport(std::function<bool(const QString& record)> import) {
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
    viewExport() = nullptr;
    terminOpener() = nullptr;
}

}  // namespace calendar
