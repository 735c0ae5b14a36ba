/*
 * Holds the program's date and time patterns as shared globals and turns typed text into dates and
 * times in those patterns. InitDateFormat reads the date pattern and its separator off a known
 * date written in the regional short form. FormatDateInput relies on that separator, so
 * InitDateFormat must run before it. None of the time patterns is set in this file;
 * resetDateFormats empties all of them.
 */
#include "core/date_formats.h"

#include "platform/vb/date_arithmetic.h"
#include "platform/vb/date_functions.h"
#include "platform/vb/date_parse.h"
#include "platform/vb/format.h"
#include "platform/vb/variant.h"

namespace core {

QString gDateFormat;
QString gDateSeparator;
QString gDayMonthFormat;
QString gTimeFormat;
QString gDateTimeFormat;
QString gDateTimeSecFormat;
bool gUseMilitaryTime = false;

namespace {

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

}  // namespace

// Traced: "22.11.3333" gives pattern "dd.mm.yyyy" and separator "."; a sample whose separators
// differ keeps only the last one in gDateSeparator.
void setDateFormatFromSample(const QString& sample) {
    QString pattern;
    QString separator;
    for (const QChar c : sample) {
        if (c == u'1') {
            pattern += u'm';
        } else if (c == u'2') {
            pattern += u'd';
        } else if (c == u'3') {
            pattern += u'y';
        } else {
            pattern += c;
            separator = c;
        }
    }
    gDateFormat = pattern;
    gDateSeparator = separator;
    gDayMonthFormat = pattern;
    // remove drops every "yy", so "dd.mm.yyyy" becomes "dd.mm." and "yyyy-mm-dd" becomes "-mm-dd",
    // with the separator next to the year left in place.
    gDayMonthFormat.remove(QStringLiteral("yy"));
}

void InitDateFormat() {
    // Day and month of this date have two digits in every regional form, and each of its
    // digits stands for one part alone.
    const vb::OleDate sample = vb::DateSerial(3333, 11, 22);
    setDateFormatFromSample(
        vb::Format(vb::Variant::fromDate(sample), QStringLiteral("Short Date")));
}

QString FormatDateInput(const QString& text) {
    QString typed = text;
    while (typed.startsWith(u' '))
        typed.remove(0, 1);
    while (typed.endsWith(u' '))
        typed.chop(1);

    QString kept;
    for (const QChar c : typed) {
        // Other punctuation becomes the regional separator, so with "." the text "1/2/24" is read
        // as "1.2.24". Letters and other characters are dropped.
        if (isAsciiDigit(c) || (!gDateSeparator.isEmpty() && c == gDateSeparator.at(0)))
            kept += c;
        else if (c == u'/' || c == u'.' || c == u',' || c == u':')
            kept += gDateSeparator;
    }
    // The length counts separators too, so "1.2.24" passes this check and "1.2.4" does not.
    if (kept.size() < 6)
        return {};
    if (gDateSeparator.isEmpty() || !kept.contains(gDateSeparator)) {
        if (kept.size() != 6 && kept.size() != 8)
            return {};
        // With "." as the separator, "010224" becomes "01.02.24" and "01022024" becomes
        // "01.02.2024".
        kept = kept.left(2) + gDateSeparator + kept.mid(2, 2) + gDateSeparator + kept.mid(4);
    }
    vb::OleDate date = 0;
    if (!vb::parseDateText(kept, date))
        return {};
    // DateValue drops any time of day that the parse yielded.
    const vb::OleDate day = vb::DateValue(vb::Variant::fromDate(date));
    return vb::Format(vb::Variant::fromDate(day), gDateFormat);
}

QString FormatTimeInput(const QString& text) {
    QString typed = text;
    // "9" becomes "9:00" and "14" becomes "14:00".
    if (typed.size() <= 2)
        typed += QStringLiteral(":00");
    vb::OleDate value = 0;
    if (!vb::parseDateText(typed, value))
        return {};
    const vb::OleDate time = vb::TimeValue(vb::Variant::fromDate(value));
    return vb::Format(vb::Variant::fromDate(time), gTimeFormat);
}

vb::OleDate GetWeekStart(vb::OleDate date) {
    // With Weekday's Sunday = 1 numbering, Monday 2 gives 0, Saturday 7 gives 5 and Sunday 1 gives
    // 6.
    const int daysSinceMonday = (vb::Weekday(date) + 5) % 7;
    return vb::DateAdd(QStringLiteral("d"), -daysSinceMonday, date);
}

void resetDateFormats() {
    gDateFormat.clear();
    gDateSeparator.clear();
    gDayMonthFormat.clear();
    gTimeFormat.clear();
    gDateTimeFormat.clear();
    gDateTimeSecFormat.clear();
    gUseMilitaryTime = false;
}

}  // namespace core
