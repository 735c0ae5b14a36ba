#pragma once

namespace calendar {

// The refresh timer's interval in milliseconds for the preference MailSeekInterval (in
// seconds): 30 seconds for 1 or less, the preference's seconds from 2 to 32, and 32
// seconds for anything longer.
int RefreshIntervalMs(int mailSeekInterval);

}  // namespace calendar
