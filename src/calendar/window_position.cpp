/*
 * Converts the stored window-position text to a WindowPosition and back. Parsing clamps the values
 * to their minima, while formatting writes the fields as they are.
 */
#include "calendar/window_position.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "platform/vb/val.h"

namespace calendar {

namespace {
// vb::Val reads the part as a number. Infinite or NaN results, and any beyond ±1e9, become 0 so
// that the rounding to int stays in range. "12.6" rounds to 13.
int readPart(const QString& part) {
    const double value = vb::Val(part);
    if (!std::isfinite(value) || std::abs(value) > 1e9) {
        return 0;
    }
    return static_cast<int>(std::lround(value));
}
}  // namespace

std::optional<WindowPosition> ParseWindowPosition(const QString& text) {
    if (text.isEmpty()) {
        return std::nullopt;
    }
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() < 5) {
        return std::nullopt;
    }
    WindowPosition position;
    // "-5,10,200,900,2" gives left 0, top 10, width 500, height 900 and state 2. The state is
    // taken unclamped.
    position.left = std::max(readPart(parts[0]), 0);
    position.top = std::max(readPart(parts[1]), 0);
    position.width = std::max(readPart(parts[2]), 500);
    position.height = std::max(readPart(parts[3]), 300);
    position.state = readPart(parts[4]);
    return position;
}

QString FormatWindowPosition(const WindowPosition& position) {
    return QStringLiteral("%1,%2,%3,%4,%5")
        .arg(position.left)
        .arg(position.top)
        .arg(position.width)
        .arg(position.height)
        .arg(position.state);
}

}  // namespace calendar
