#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/db_connection.h"
#include "core/new_database.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/station_registration.h"
#include "core/texts.h"
#include "core/workstation_name.h"
#include "platform/vb/clock.h"

// A new installation's database opened as the program's connection gDB, with the
// program-wide state of a first start, English texts and a fixed clock
// (Monday 10 March 2025, 09:30).
class ProgramDatabaseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        core::ResetDbConnectionState();
        core::resetProgramState();
        core::resetProgramPreferences();
        core::resetStationOptions();
        core::gStationName.clear();
        core::setTextLanguage(QStringLiteral("EN"));
        vb::setClock([] { return QDateTime(QDate(2025, 3, 10), QTime(9, 30)); });
        path_ = folder_.filePath(QStringLiteral("vesk.mdb"));
        core::CreateNewDatabase(path_, {});
        ASSERT_TRUE(core::gDB_Open(path_, true));
        core::gDBPath = path_;
    }
    void TearDown() override {
        core::ResetDbConnectionState();
        core::resetProgramState();
        core::resetProgramPreferences();
        core::resetStationOptions();
        core::gStationName.clear();
        vb::resetClock();
        core::setTextLanguage(QString());
    }

    // The value of one column of the first row a statement gives.
    vb::Variant value(const QString& sql, const QString& column) {
        const db::Recordset rows = core::gDB.openRecordset(sql, db::RecordsetType::Snapshot);
        return rows.eof() ? vb::Variant() : rows.value(column);
    }
    int count(const QString& sql) {
        return core::gDB.openRecordset(sql, db::RecordsetType::Snapshot).recordCount();
    }

    QTemporaryDir folder_;
    QString path_;
};
