#pragma once

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QStringList>
#include <memory>

#include "core/date_formats.h"
#include "platform/vb/clock.h"
#include "platform/vb/ole_date.h"
#include "support/refdata_fixture.h"
#include "support/test_process.h"

// A database with every table and no rows, German regional settings and the clock on
// Wednesday 11 March 2026, 10:00.
class PersonDataTest : public ::testing::Test {
  protected:
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        core::setDateFormatFromSample(QStringLiteral("22.11.3333"));
        vb::setClock([] { return QDateTime(QDate(2026, 3, 11), QTime(10, 0)); });
    }
    void TearDown() override {
        vb::resetClock();
        QLocale::setDefault(QLocale::c());
    }

    db::Database& db() { return data.database(); }

    // Adds a person and gives its Kennummer.
    qint32 addPerson(const ReferenceDatabase::Values& values) {
        data.row(QStringLiteral("Patienten"), values);
        return static_cast<qint32>(
            db().openRecordset(QStringLiteral("SELECT Max(Kennummer) AS id FROM Patienten"),
                               db::RecordsetType::ForwardOnly)
                .value(QStringLiteral("id"))
                .toDouble());
    }
    int count(const QString& where, const QList<vb::Variant>& params = {}) {
        return static_cast<int>(
            db().openRecordset(QStringLiteral("SELECT Count(*) AS n FROM Patienten WHERE ") + where,
                               db::RecordsetType::ForwardOnly, params)
                .value(QStringLiteral("n"))
                .toDouble());
    }
    vb::Variant column(qint32 id, const QString& name) {
        return db()
            .openRecordset(QStringLiteral("SELECT * FROM Patienten WHERE Kennummer = ?"),
                           db::RecordsetType::ForwardOnly, {vb::Variant::fromLong(id)})
            .value(name);
    }
    static vb::Variant date(int y, int m, int d) {
        return vb::Variant::fromDate(vb::toOleDate(QDate(y, m, d)));
    }

    ReferenceDatabase data;
};

// Runs this test program again as a second workstation: the test `filter` with the
// environment variable `variable` set to `value`. A start that fails fails the test.
inline std::unique_ptr<TestProcess> startWorkstation(const char* filter, const char* variable,
                                                     const QString& value) {
    auto process = std::make_unique<TestProcess>(QLatin1String(filter));
    process->setVariable(QLatin1String(variable), value);
    EXPECT_TRUE(process->start());
    return process;
}
