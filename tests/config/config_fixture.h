#pragma once

#include <QTabBar>

#include "calendar/start_view.h"
#include "calendar/window_fixture.h"
#include "support/prompt_script.h"

// The calendar window's fixture over a database that holds the definitions, loaded the
// way the program loads them: resources 1 "Dr. Adler" and 2 "Dr. Berg" (practitioners),
// 3 "Room A" (a room); services 1 "Massage" and 2 "X-ray"; pages 0 "Day" (D1;D2;, tab 1)
// and 1 "Rooms" (D3;, tab 2); this workstation (1) shows every page.
class ConfigWindowTest : public CalendarWindowTest {
  protected:
    void installModel() override {
        data.row("DocRooms", {{"Kennummer", 1}, {"Name", "Dr. Adler"}, {"Type", 0}})
            .row("DocRooms", {{"Kennummer", 2}, {"Name", "Dr. Berg"}, {"Type", 0}, {"myOrder", 1}})
            .row("DocRooms", {{"Kennummer", 3}, {"Name", "Room A"}, {"Type", 1}})
            .row("Untersuchungen", {{"Kennummer", 1}, {"Name", "Massage"}, {"kurz", "Mas"}})
            .row("Untersuchungen",
                 {{"Kennummer", 2}, {"Name", "X-ray"}, {"kurz", "X"}, {"myOrder", 1}})
            .row("Pages", {{"Kennummer", 0},
                           {"Name", "Day"},
                           {"Resources", "D1;D2;"},
                           {"page_order_id", 1},
                           {"TableTimeDiff", 15}})
            .row("Pages", {{"Kennummer", 1},
                           {"Name", "Rooms"},
                           {"Resources", "D3;"},
                           {"page_order_id", 2},
                           {"TableTimeDiff", 15}})
            .row("Bearbeiter", {{"Kennummer", 1}, {"Name", "Anna"}, {"Kurz", "an"}});
        refdata::setLoadEnvironment(data.environment());
        PromptScript quiet;
        refdata::FillResourceArrays();
        calendar::InstallStartView();
    }
    void TearDown() override {
        refdata::setLoadEnvironment({});
        CalendarWindowTest::TearDown();
    }

    QStringList rows(const QString& sql) {
        QStringList result;
        db::Recordset rs = data.database().openRecordset(sql, db::RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext()) {
            QStringList fields;
            for (int i = 0; i < rs.fieldCount(); ++i)
                fields << rs.fields(i).value().toString();
            result << fields.join(QLatin1Char('|'));
        }
        return result;
    }
    QStringList calendarTabs() {
        QStringList texts;
        QTabBar* tabs = window().TabStrip1;
        for (int t = 0; t < tabs->count(); ++t)
            texts << tabs->tabText(t);
        return texts;
    }
};
