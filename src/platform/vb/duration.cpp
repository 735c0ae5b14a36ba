/*
 * Rounds a signed span of days to whole seconds, halves away from zero.
 */
#include "platform/vb/duration.h"

#include <cmath>

namespace vb {

OleDate roundDuration(OleDate span) {
    return std::round(span * 86400.0) / 86400.0;
}

}  // namespace vb
