#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "calendar/frm_terminliste.h"
#include "platform/vb/ole_date.h"
#include "platform/vb/variant.h"
#include "support/refdata_fixture.h"

// A calendar window over a database of its own, for the day plan and the cell
// procedures: the reference model is built in memory (ReferenceModelBuilder), the
// appointments and persons are rows of the fixture database, which is the program's
// connection gDB for the test.
//
//   model.resource(1, "Adler").resource(2, "Berg").page(0, dayPlanPage("Day", "D1;D2;"));
//   addPerson(10, "Muster", "Eva");
//   addTermin("08:00", "08:30", 10, "D1;");
//   showDay();  // lays out page 0 and fills it for kDay
class DayPlanFixture : public ::testing::Test {
  protected:
    // The day every scenario shows: Wednesday 2 June 2027.
    static vb::OleDate day();

    void SetUp() override;
    void TearDown() override;

    // A person row of Patienten.
    void addPerson(int id, const QString& surname, const QString& firstName = QString(),
                   const ReferenceDatabase::Values& more = {});
    // An appointment of day() from begin to end ("hh:mm"; an end before the begin lies on
    // the next day); more columns as given. Returns its Kennummer.
    int addTermin(const QString& begin, const QString& end, int personId, const QString& resources,
                  const ReferenceDatabase::Values& more = {});
    // An appointment with dates of its own.
    int addTerminAt(vb::OleDate begin, vb::OleDate end, int personId, const QString& resources,
                    const ReferenceDatabase::Values& more = {});

    // Installs the model, lays out the day plan of page 0 (all its resources) and fills
    // it for day().
    void showDay();
    // Fills again (Kennummer 0 rebuilds; above 0 one appointment; below 0 one column).
    void fill(int kennummer = 0, int resId = -1);

    // The grid text of the data cell at a time label ("08:15") in the column of a
    // resource.
    QString cellText(const QString& time, int resourceId);
    int rowOf(const QString& time);
    int colOf(int resourceId);
    qint32 backColor(int row, int col);
    qint32 foreColor(int row, int col);
    bool bold(int row, int col);
    bool struck(int row, int col);

    ui::GridModel& grid() { return window->grid(); }

    ReferenceModelBuilder model;
    std::unique_ptr<ReferenceDatabase> data;
    std::unique_ptr<calendar::FrmTerminliste> window;
};
