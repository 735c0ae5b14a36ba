/*
 * Works out how many days the week-of-one-resource and week-of-one-person views show, from the
 * page table's DisplayDays. It also produces the day, date and time texts for their column headers
 * and print lines. Date texts come from the date-pattern preferences via vb::Format. The
 * column-header forms strip separators from the ends of the day-and-month pattern and can split it
 * over two lines.
 */
#include "views/timeslot/week_days.h"

#include "core/date_formats.h"
#include "platform/vb/date_functions.h"
#include "platform/vb/format.h"
#include "refdata/reference_model.h"
#include "views/timeslot/appointment_day_slots.h"

namespace timeslot {

namespace {

// The page type that marks a page of the week of one resource.
constexpr int kResourceWeekPageType = 8;
constexpr qint16 kDefaultWeekDays = 28;
constexpr qint16 kMinimumResourceWeekDays = 5;

// The DisplayDays of the first page of the week-of-one-resource type, 28 when it is below
// 1 or no page has that type.
qint16 firstResourceWeekPageDays() {
    for (const refdata::PageRec& page : refdata::gPages) {
        if (page.PageType == kResourceWeekPageType) {
            // Only the first page of type 8 counts. For example, DisplayDays 0 there gives 28, not
            // the value of a later page.
            return page.DisplayDays < 1 ? kDefaultWeekDays : page.DisplayDays;
        }
    }
    return kDefaultWeekDays;
}

// True for the characters of a date pattern's day, month and year; the others are its
// separators.
bool isDateToken(QChar c) {
    const QChar lower = c.toLower();
    return lower == QLatin1Char('d') || lower == QLatin1Char('m') || lower == QLatin1Char('y');
}

// The day-and-month pattern without the separators at its ends ("mm/dd/" gives "mm/dd",
// "-mm-dd" gives "mm-dd").
QString dayColumnPattern() {
    QString pattern = core::gDayMonthFormat;
    // Leading and trailing separators are stripped, so "/mm/dd/" becomes "mm/dd". A pattern with
    // no day, month or year letters ends up empty.
    while (!pattern.isEmpty() && !isDateToken(pattern.front()))
        pattern.remove(0, 1);
    while (!pattern.isEmpty() && !isDateToken(pattern.back()))
        pattern.chop(1);
    return pattern;
}

}  // namespace

bool IsResourceWeekPage(int pageId) {
    return pageId >= 0 && pageId < refdata::gPages.size() &&
           refdata::gPages[pageId].PageType == kResourceWeekPageType;
}

qint16 ResourceWeekDayCount(int currentPageId) {
    qint16 days = 0;
    if (IsResourceWeekPage(currentPageId)) {
        days = refdata::gPages[currentPageId].DisplayDays;
    } else {
        days = firstResourceWeekPageDays();
    }
    // The minimum is applied after both sources, so a page with DisplayDays 2 still shows 5 + 1
    // days.
    return days < kMinimumResourceWeekDays ? kMinimumResourceWeekDays : days;
}

qint16 PersonWeekDayCount() {
    return firstResourceWeekPageDays();
}

QString WeekdayShortText(vb::OleDate day) {
    return vb::Format(vb::Variant::fromDate(day), QStringLiteral("Ddd"));
}

QString WeekdayInitials(vb::OleDate day) {
    return WeekdayShortText(day).left(2);
}

QString DayMonthText(vb::OleDate day) {
    return vb::Format(vb::Variant::fromDate(day), core::gDayMonthFormat);
}

QString DayColumnDateText(vb::OleDate day) {
    return vb::Format(vb::Variant::fromDate(day), dayColumnPattern());
}

QString DayColumnDateLines(vb::OleDate day) {
    const QString pattern = dayColumnPattern();
    qsizetype split = 0;
    // The split point is placed after the first run of letters and the separator that follows it.
    // For "dd.mm", split is 3, giving "dd." and "mm".
    while (split < pattern.size() && isDateToken(pattern.at(split)))
        ++split;
    while (split < pattern.size() && !isDateToken(pattern.at(split)))
        ++split;
    // With no separator inside, as in "ddmm", split reaches the end and the one-line form is used.
    if (split == 0 || split >= pattern.size())
        return DayColumnDateText(day);
    const vb::Variant date = vb::Variant::fromDate(day);
    return vb::Format(date, pattern.left(split)) + QLatin1Char('\n') +
           vb::Format(date, pattern.mid(split));
}

QString PrintDayHeading(vb::OleDate day) {
    return WeekdayShortText(day) + QStringLiteral(", ") +
           vb::Format(vb::Variant::fromDate(day), core::gDateFormat) + QStringLiteral("  ") +
           QString(30, QLatin1Char('='));
}

QString PrintTimeRange(vb::OleDate begin, vb::OleDate end) {
    QString text =
        vb::Format(vb::Variant::fromDate(begin), core::gTimeFormat) + QStringLiteral(" - ");
    // The end date is shown only when the end lies on another calendar day than the start.
    if (DaySerial(end) != DaySerial(begin)) {
        text += vb::Format(vb::Variant::fromDate(end), core::gDateFormat) + QLatin1Char(' ');
    }
    return text + vb::Format(vb::Variant::fromDate(end), core::gTimeFormat);
}

bool IsWeekend(vb::OleDate day) {
    // vb::Weekday counts from 1 for Sunday to 7 for Saturday.
    constexpr int kSaturday = 7;  // Weekday counts from 1 Sunday
    const int weekday = vb::Weekday(day);
    return weekday == kSaturday || weekday == vb::vbSunday;
}

bool IsWorkedWeekday(vb::OleDate day) {
    const int weekday = vb::Weekday(day);
    // The weekday number is used directly as the index, so a table shorter than weekday + 1 counts
    // that day as not worked.
    return weekday < refdata::gWeekdays.size() &&
           refdata::gWeekdays[weekday].Enabled != refdata::kFalse;
}

}  // namespace timeslot
