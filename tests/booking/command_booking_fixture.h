#pragma once

#include <QDateTime>
#include <QLocale>
#include <QStringList>

#include "booking_fixture.h"
#include "platform/db/database.h"
#include "refdata/reference_model.h"

// The booking fixture for bookings by command line: German dates, half-hour slots and a
// type of day notes.
class CommandBookingTest : public BookingFixture {
  protected:
    static constexpr int kDayNoteType = 9;

    void SetUp() override {
        BookingFixture::SetUp();
        previousLocale_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        refdata::gDayNoteStatusId = kDayNoteType;
        refdata::gSlotMinutes = 30;
    }
    void TearDown() override {
        QLocale::setDefault(previousLocale_);
        BookingFixture::TearDown();
    }
    // The appointments of a resource list as "hh:mm-hh:mm person", in start order.
    QStringList booked(const QString& resources) {
        QStringList rows;
        db::Recordset rs = database().openRecordset(
            "SELECT Datum_Beginn, Datum_Ende, Patient_Id FROM Termine WHERE Resources = ? "
            "ORDER BY Datum_Beginn",
            db::RecordsetType::ForwardOnly, {resources});
        for (; !rs.eof(); rs.moveNext()) {
            const QDateTime begin = vb::oleToDateTime(rs.value("Datum_Beginn").toDouble());
            const QDateTime end = vb::oleToDateTime(rs.value("Datum_Ende").toDouble());
            rows << begin.toString("dd.MM. hh:mm-") + end.toString("hh:mm ") +
                        rs.value("Patient_Id").toString();
        }
        return rows;
    }
    QLocale previousLocale_;
};
