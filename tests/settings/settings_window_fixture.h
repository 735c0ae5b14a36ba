/*
 * Gives each settings-window test a temporary program folder holding the program "vesk" and a
 * newly created database file. SetUp sets the texts, paths and counting hooks, a test may then
 * open the database, and TearDown resets the window, forms, program end and global state.
 */
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/database_schema.h"
#include "core/db_connection.h"
#include "core/program_end.h"
#include "core/program_file.h"
#include "core/program_state.h"
#include "core/settings_file.h"
#include "core/texts.h"
#include "platform/ui/form_registry.h"
#include "settings/frm_vorgaben.h"

// A program folder with the program "vesk" and a database file, the settings window's
// start, start view and program end counted instead of run.
class FrmVorgabenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        core::setTextLanguage(QStringLiteral("EN"));
        core::InitGlobalTexts();
        // The trailing slash lets file names be appended directly, and gAppPath takes the same
        // form.
        folder_ = dir_.path() + QLatin1Char('/');
        core::setProgramFilePath(folder_ + QStringLiteral("vesk"));
        core::gAppPath = folder_;
        database_ = folder_ + QStringLiteral("vesk.mdb");
        db::Database::create(database_);
        settings::setStartRunner([this] { ++starts_; });
        core::setStartViewShower([this] { ++startViews_; });
        core::setProcessEnd([this] { ++ends_; });
    }
    void TearDown() override {
        settings::resetSettingsWindow();
        ui::resetFormRegistry();
        core::resetProgramEnd();
        core::ResetDbConnectionState();
        core::resetSettingsFile();
        core::resetProgramState();
        core::setProgramFilePath(QString());
        core::resetTexts();
    }
    void openDatabase() {
        core::gDBPath = database_;
        core::gDBName = QStringLiteral("vesk.mdb");
        // On failure, ASSERT_TRUE returns only from this helper and skips the schema, while the
        // calling test goes on.
        ASSERT_TRUE(core::gDB_Open(database_, true));
        core::createDatabaseSchema(core::gDB);
    }
    QByteArray settingsFile() {
        QFile file(folder_ + QStringLiteral("vesk.ini"));
        // A missing or unreadable vesk.ini gives an empty array, the same as an empty file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The temporary folder is removed with its contents when the fixture is destroyed.
    QTemporaryDir dir_;
    QString folder_;
    QString database_;
    // Count the calls to the hooks set in SetUp.
    int starts_ = 0;
    int startViews_ = 0;
    int ends_ = 0;
};
