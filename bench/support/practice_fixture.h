#pragma once

#include <sqlite3.h>

#include <QString>

#include "platform/vb/ole_date.h"

// The database of a busy practice, as the large benchmarks read it: 20 resources and
// 50,000 persons; every day from 07:00 each resource is booked back to back until after
// 19:00 with appointments of 15 to 60 minutes (now and then two in one slot), most with a
// person and some with a service, a fifth of them "Kontrolle" (a control); a day note on
// every day; now and then a resource's vacation or longer absence, and one resource
// blocked for three years early on. So a day holds about 440 appointments. The file
// reaches 200 days past the shown day, fully booked but for a few planted free slots, and
// as far back as the number of appointments asked for takes it (2,000,000 are about
// thirteen years).
//
// Each day's rows are the same in every size of the file. A file too small to reach 200
// days ahead reaches as far ahead of the shown day as back.
//
// The rows are written in the order in which they were booked (each up to eight weeks
// before its day), as a practice's file has them, so a day's rows lie scattered over the
// file. The file has no statistics for the query planner: the program never makes any
// (booking_order.h).
namespace bench {

inline constexpr int kPracticeResources = 20;
inline constexpr int kPracticeServices = 5;
inline constexpr int kPracticePersons = 50000;
inline constexpr int kPracticeDayNoteStatus = 20;
inline constexpr int kPracticeDaysAhead = 200;
inline constexpr int kPracticeLarge = 2000000;
inline constexpr int kPracticeDayRows = 440;  // about as many rows a day

// The free slots kept in the booked future: on `dayAhead` days after the shown day,
// `resource` is free from `fromMinute` to `toMinute` of the day.
struct PracticeGap {
    int dayAhead;
    int resource;
    int fromMinute;
    int toMinute;
};
// Resource 5 alone is free from 10:00 to 10:30 60 days ahead; resources 4, 5 and 6 from
// 14:00 to 15:00 120 days ahead. Resources 1 to 3 have none.
inline constexpr PracticeGap kPracticeGaps[] = {
    {60, 5, 600, 630}, {120, 4, 840, 900}, {120, 5, 840, 900}, {120, 6, 840, 900}};

// The day the benchmarks show (their "today") in the fixtures of practiceFixture.
vb::OleDate practiceShownDay();

// Writes the persons and `appointments` rows of Termine (exactly that many) around
// `shownDay` into the open database `handle`, which has the program's tables. The persons
// get the numbers after the highest there.
void fillPracticeRows(sqlite3* handle, int appointments, vb::OleDate shownDay);

// The practice's database of `appointments` rows around practiceShownDay(), in the
// program's schema: generated once in the fixture folder (a local disk, see fixtureFolder).
// When VESK_BENCH_FOLDER names another folder (for example on the simulated network share),
// a copy is put there once and that copy's path is given.
QString practiceFixture(int appointments);

// The practice's database as practiceFixture makes it, on the local disk whatever
// VESK_BENCH_FOLDER names.
QString localPracticeFixture(int appointments);

// The file `local` as the benchmarks read it: itself, or its copy in VESK_BENCH_FOLDER
// when that names another folder, made when missing. Copies are made beside the target
// and moved into place when complete.
QString placedInChosenFolder(const QString& local);

}  // namespace bench
