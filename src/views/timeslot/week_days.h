#pragma once

#include <QString>
#include <QtGlobal>

#include "platform/vb/ole_date.h"

// The days of the week views: how many days the week of one resource and the week of one
// person show, and the texts that name a day or an appointment's times in their headers
// and print lines.
namespace timeslot {

// True when page `pageId` is a page of gPages of the week of one resource (page type 8).
bool IsResourceWeekPage(int pageId);

// The number N of days after the first one that the week of one resource shows (it shows
// N + 1 days): the shown page's DisplayDays when that page (`currentPageId` in gPages) is
// of page type 8, else the DisplayDays of the first page of type 8 (28 when that is below
// 1 or no page has type 8); at least 5.
qint16 ResourceWeekDayCount(int currentPageId);

// The same for the week of one person: always the DisplayDays of the first page of page
// type 8 (28 when below 1 or when there is none), with no minimum.
qint16 PersonWeekDayCount();

// The short weekday name of a date ("Mon").
QString WeekdayShortText(vb::OleDate day);
// The first two letters of the short weekday name ("Mo", "We", "mi" for "mié"), for a day
// column too narrow for the short name.
QString WeekdayInitials(vb::OleDate day);
// The day and month of a date in the workstation's short date pattern without the year.
QString DayMonthText(vb::OleDate day);

// The day and month of a date as a day column's header shows it: as DayMonthText, without
// the separators at the pattern's ends ("12/14", "15.12").
QString DayColumnDateText(vb::OleDate day);
// The same on two lines, for a column too narrow for it on one: the pattern's first part
// with its separator over the rest ("12/" over "14", "15." over "12"). A pattern of one
// part gives the one line.
QString DayColumnDateLines(vb::OleDate day);

// The heading above the print lines of a day: the short weekday name, ", ", the date, two
// blanks and 30 "=".
QString PrintDayHeading(vb::OleDate day);

// An appointment's times for its print line: the start time, " - ", the end date and a
// blank when it ends on another day, and the end time.
QString PrintTimeRange(vb::OleDate begin, vb::OleDate end);

// True for Saturday and Sunday.
bool IsWeekend(vb::OleDate day);
// True when the weekday of the date is worked (its Wochentage entry is enabled).
bool IsWorkedWeekday(vb::OleDate day);

}  // namespace timeslot
