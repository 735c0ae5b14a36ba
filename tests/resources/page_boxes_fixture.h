#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QLineEdit>
#include <QList>
#include <QPoint>
#include <QString>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "app/running_program.h"
#include "core/db_connection.h"
#include "editor/frm_terminsuche.h"
#include "persons/frm_adressen.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/ui/grid_model.h"
#include "platform/ui/grid_view.h"
#include "platform/vb/clock.h"
#include "platform/vb/conversions.h"
#include "platform/vb/date_parse.h"
#include "settings/frm_vorgaben.h"
#include "support/simulated_share.h"

// A Wednesday, 8:00: the day plan of a working day, whatever day the test runs on.
inline const QDate kShownDay(2026, 3, 11);

// The English program started over a new database, its clock on that day, with what the tests
// of what the pages tell do in it: the day plan's cells, persons and appointments of the first
// resource, the appointment and person windows opened as the user opens them.
class PageBoxes : public RunningProgram {
  protected:
    void SetUp() override {
        RunningProgram::SetUp();
        vb::setClock([] { return QDateTime(kShownDay, QTime(8, 0)); });
    }
    void TearDown() override {
        vb::resetClock();
        RunningProgram::TearDown();
    }

    // The centre of the day plan's cell of the first resource at `hour` o'clock (8.5: 8:30), in
    // the grid's viewport.
    QPoint cellAt(double hour) {
        const ui::GridModel& g = calendarWindow().grid();
        const int col = g.fixedCols();
        for (int row = g.fixedRows(); row < g.rows(); ++row) {
            if (qRound(vb::TimeValue(g.textMatrix(row, 0)) * 24 * 60) == qRound(hour * 60))
                return {g.colPosPx(col) + g.colWidthPx(col) / 2,
                        g.rowPosPx(row) + g.rowHeightPx(row) / 2};
        }
        ADD_FAILURE() << "the day plan has no slot at " << hour << " o'clock";
        return {};
    }
    void clickCell(double hour) {
        QTest::mouseClick(calendarWindow().MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier,
                          cellAt(hour));
    }
    QString firstResource() {
        const ui::GridModel& g = calendarWindow().grid();
        return QStringLiteral("D%1;").arg(g.colData(g.fixedCols()));
    }
    qint32 addPerson(const QString& surname, const QString& firstName) {
        core::gDB.execute(QStringLiteral("INSERT INTO Patienten (Nachname, Vorname) VALUES (?, ?)"),
                          {surname, firstName});
        return vb::CLng(core::gDB
                            .openRecordset(QStringLiteral("SELECT max(Kennummer) AS id FROM "
                                                          "Patienten"))
                            .value(QStringLiteral("id")));
    }
    // An appointment of the first resource from `hour` for half an hour; person 0 makes a
    // placeholder.
    void addAppointment(double hour, qint32 person) {
        const vb::OleDate begin = vb::toOleDate(kShownDay) + hour / 24.0;
        core::gDB.execute(
            QStringLiteral("INSERT INTO Termine (Datum_Beginn, Datum_Ende, Patient_Id, "
                           "Resources, Status_Id) VALUES (?, ?, ?, ?, 1)"),
            {vb::Variant::fromDate(begin), vb::Variant::fromDate(begin + 0.5 / 24),
             vb::Variant::fromLong(person), firstResource()});
    }
    // The persons of the appointments of the first resource from `hour`, in the order of
    // their ids.
    QList<qint32> personsAt(double hour) {
        const vb::OleDate begin = vb::toOleDate(kShownDay) + hour / 24.0;
        QList<qint32> persons;
        db::Recordset rs = core::gDB.openRecordset(
            QStringLiteral("SELECT Patient_Id FROM Termine WHERE Datum_Beginn >= ? AND "
                           "Datum_Beginn < ? AND Resources LIKE ? ORDER BY Kennummer"),
            db::RecordsetType::Snapshot,
            {vb::Variant::fromDate(begin - 1.0 / 1440), vb::Variant::fromDate(begin + 1.0 / 1440),
             QStringLiteral("*") + firstResource() + QStringLiteral("*")});
        for (; !rs.eof(); rs.moveNext())
            persons << vb::CLng(rs.value(QStringLiteral("Patient_Id")));
        return persons;
    }
    // The appointment window of the cell of the first resource at `hour` o'clock, opened with a
    // double-click.
    editor::FrmTerminsuche& openCell(double hour) {
        clickCell(hour);
        QTest::mouseDClick(calendarWindow().MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier,
                           cellAt(hour));
        QApplication::processEvents();
        return editor::frmTerminsuche();
    }
    // The program's database moved onto the simulated share and opened there, the day plan
    // read from it.
    void workOnTheShare(const SimulatedShare& share) {
        const QString local = core::gDBPath;
        core::gDB.close();
        ASSERT_TRUE(QFile::copy(local, share.backingPath(QStringLiteral("vesk.mdb"))));
        ASSERT_TRUE(core::gDB_Open(share.path(QStringLiteral("vesk.mdb")), true));
        pressKey(Qt::Key_F5);
    }
    // File › Program preferences, opened on its Data care tab with a click on the tab.
    settings::FrmVorgaben& openDataCare() {
        calendarWindow().menuPreferences->trigger();
        QApplication::processEvents();
        settings::FrmVorgaben& preferences = settings::frmVorgaben();
        QTabBar* tabs = preferences.SSTab1->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier,
                          tabs->tabRect(settings::kTabDataCare).center());
        return preferences;
    }
    // The person window from the Window menu, the surname searched and its record opened.
    persons::FrmAdressen& findPerson(const QString& surname) {
        calendarWindow().menuPat->trigger();
        QApplication::processEvents();
        persons::FrmAdressen& person = persons::frmAdressen();
        EXPECT_TRUE(person.isVisible());
        person.tbSuche->setFocus();
        QTest::keyClicks(person.tbSuche, surname);
        QTest::keyClick(person.tbSuche, Qt::Key_Return);
        QApplication::processEvents();
        return person;
    }
};
