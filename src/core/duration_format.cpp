/*
 * Shows durations in the program's time format, switching any 12-hour format to plain hours and
 * minutes, and turns typed durations into that form.
 */
#include "core/duration_format.h"

#include <QRegularExpression>

#include "core/date_formats.h"
#include "platform/vb/date_parse.h"
#include "platform/vb/format.h"
#include "platform/vb/variant.h"

namespace core {

QString FormatDuration(vb::OleDate duration) {
    static const QRegularExpression twelveHours(QStringLiteral("AM/PM|A/P|AMPM"),
                                                QRegularExpression::CaseInsensitiveOption);
    // Matches every 12-hour marker in any case, so "hh:nn AM/PM" gives "h:nn".
    const QString format = gTimeFormat.contains(twelveHours) ? QStringLiteral("h:nn") : gTimeFormat;
    return vb::Format(vb::Variant::fromDate(duration), format);
}

QString FormatDurationInput(const QString& text) {
    const QString time = FormatTimeInput(text);
    // An empty result from FormatTimeInput means the text held no time.
    return time.isEmpty() ? QString() : FormatDuration(vb::TimeValue(vb::Variant(time)));
}

}  // namespace core
