#include "calendar/calendar_services.h"

#include "calendar/grid_write_service.h"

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
std::function<void(qint32, int)>& terminOpener() {
    static std::function<void(qint32, int)> stored;
    return stored;
}
std::function<void(const NewTerminValues&)>& terminCreator() {
    static std::function<void(const NewTerminValues&)> stored;
    return stored;
}
std::function<void()>& settingsOpener() {
    static std::function<void()> stored;
    return stored;
}
GridWriteService*& writeService() {
    static GridWriteService* stored = nullptr;
    return stored;
}
}  // namespace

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

void setGridWriteService(GridWriteService* service) {
    writeService() = service;
}

GridWriteService* gridWriteService() {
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
    terminOpener() = nullptr;
    terminCreator() = nullptr;
    writeService() = nullptr;
    settingsOpener() = nullptr;
}

}  // namespace calendar
