#pragma once

#include <cstddef>
#include <functional>

namespace db {

// Makes the calls call(0) .. call(count - 1), at most `threads` of them at a time, and
// returns when all are done: on a network share each read of a page waits for a round
// trip, and waiting for several at once costs about as long as for one. This thread
// makes calls as well; where no further thread can be started it makes them all.
void callInParallel(size_t count, size_t threads, const std::function<void(size_t)>& call);

}  // namespace db
