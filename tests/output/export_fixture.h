/*
 * Declares ExportTest, the base fixture for the export tests. SetUp replaces the clock, locale,
 * text language, export folder and URL opener. TearDown puts each of them back and resets the
 * shared program, station and calendar state, so the tests do not depend on their order.
 */
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include "calendar/calendar_state.h"
#include "core/program_state.h"
#include "core/station_registration.h"
#include "core/texts.h"
#include "output/excel_ctrl.h"
#include "output/export_file.h"
#include "output/word_ctrl.h"
#include "platform/os/shell.h"
#include "platform/vb/clock.h"
#include "support/prompt_script.h"

// Exports into a folder of the test's own, with the files that would be opened recorded
// instead of opened, in English and with German regional settings.
class ExportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // This fixed time is what names exported files; for example, 2026-12-14 09:30 gives
        // "Appointment 2026-12-14 09-30-00.docx".
        vb::setClock([] { return QDateTime(QDate(2026, 12, 14), QTime(9, 30)); });
        core::setTextLanguage(QStringLiteral("EN"));
        output::setExportFolder(dir.filePath(QStringLiteral("documents")));
        previousOpener = os::setUrlOpener([this](const QUrl& url) {
            opened << url.toLocalFile();
            return true;
        });
    }
    void TearDown() override {
        os::setUrlOpener(previousOpener);
        output::setExportFolder(QString());
        // Excel and Word are released before the shared state is reset, so no test leaves either
        // one open for the next.
        output::ExcelCtrl::ReleaseExcel();
        output::WordCtrl::CloseWordDocument();
        core::resetProgramState();
        core::resetStationOptions();
        calendar::resetCalendarState();
        core::setTextLanguage(QString());
        vb::resetClock();
        QLocale::setDefault(QLocale::c());
    }

    // Copies a shipped template into the test's program folder under name.
    QString programFile(const QString& shipped, const QString& name) {
        QDir().mkpath(dir.filePath(QStringLiteral("program")));
        const QString target = dir.filePath(QStringLiteral("program/") + name);
        // QFile::copy does not overwrite an existing target, and the target path is returned
        // whether or not the copy succeeded.
        QFile::copy(QStringLiteral(VESK_TEMPLATES_DIR "/") + shipped, target);
        return target;
    }

    QTemporaryDir dir;
    QStringList opened;
    os::UrlOpener previousOpener;
};
