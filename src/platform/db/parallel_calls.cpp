/*
 * Hands out the indexes 0 to count - 1 from one shared atomic counter to this thread and its
 * helpers, each taking the next index until none is left.
 */
#include "platform/db/parallel_calls.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace db {

void callInParallel(size_t count, size_t threads, const std::function<void(size_t)>& call) {
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < count; i = next++)
            call(i);
    };
    std::vector<std::thread> helpers;
    try {
        // This thread is the last worker: with threads 4 and count 10 three helpers start, with
        // count 2 only one.
        while (helpers.size() + 1 < std::min(threads, count))
            helpers.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer threads: this one makes the calls they would have.
    }
    work();
    for (std::thread& helper : helpers)
        helper.join();
}

}  // namespace db
