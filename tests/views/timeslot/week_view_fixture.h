#pragma once

#include <gtest/gtest.h>

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>

#include "calendar/frm_terminliste.h"
#include "platform/ui/grid_model.h"
#include "platform/vb/ole_date.h"
#include "support/refdata_fixture.h"

// The calendar window over a database of the program, with the reference model of a small
// practice, for the tests of the week views:
//   - resources 3 "Dr. Adler" (practitioner, colour 2 blue), 4 "Nurse" (assistant) and
//     5 "Room 1" (room, no colour); service 7 "Massage" (short name "Mas");
//   - page 0 "Week" of type 9 with "D3;D5;", page 1 "Res" of type 8 showing "D3;" over
//     DisplayDays 7; both from 7:30 to 18:00 in slots of 15 minutes (rows 3 to 45);
//   - Monday to Saturday worked, Sunday not;
//   - types 2 "Control" (colour 3), 4 "Break" (takes no person) and 6 "XXX block" (the
//     type that does not count as a booking);
//   - persons 10 "Muster, Erika" and 11 "Beispiel, Hans".
// The shown date is Wednesday 16 December 2026 (week 51, Monday the 14th).
class WeekViewTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Changes the model before it is installed (installModel); SetUp installs the default.
    ReferenceModelBuilder& model() { return builder_; }
    void installModel();

    // Writes a date into the date box and makes it the shown date.
    void showDate(const QDate& date);
    // Empties the date box.
    void clearDateBox();

    // Adds an appointment; begin and end as "yyyy-MM-dd hh:mm", a null info leaves the note
    // Null. Returns its id; appointments added later count as edited later.
    int addAppointment(const QString& begin, const QString& end,
                       const QString& resources = QStringLiteral("D3;"), int person = 0,
                       int status = 0, bool basic = false, const QString& info = QString(),
                       int anwesend = 0);

    // The OLE date of "yyyy-MM-dd hh:mm".
    static vb::OleDate at(const QString& dateTime);
    static qint32 serialOf(const QDate& date);

    ui::GridModel& grid() { return window_->grid(); }
    calendar::FrmTerminliste& window() { return *window_; }
    QString text(int row, int col) { return grid().textMatrix(row, col); }
    // True when the day column's weekday header shows the short name ("Wed"), or its first
    // two letters ("We") where the column is too narrow for the name.
    bool showsWeekday(int col, const QString& shortName) {
        const QString shown = text(1, col);
        return shown == shortName || (shown.size() == 2 && shortName.startsWith(shown));
    }
    qint32 backColor(int row, int col);
    // The texts of the print buffer.
    QStringList printLines() const { return window_->PrintLines.lines(); }
    // The first slot row of a time "hh:mm" (day from 7:30 in slots of 15 minutes).
    static int rowOf(const QString& hhmm);
    static constexpr int kLastRow = 45;

    ReferenceDatabase data_;
    std::unique_ptr<calendar::FrmTerminliste> window_;

  private:
    ReferenceModelBuilder builder_;
};
