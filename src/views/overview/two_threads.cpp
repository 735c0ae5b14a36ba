/*
 * Starts a std::thread for work(1) while work(0) runs here, each keeping its exception in an
 * exception_ptr. If the thread cannot start, both run here in turn, and an exception of work(0)
 * leaves work(1) unrun.
 */
#include "views/overview/two_threads.h"

#include <exception>
#include <system_error>
#include <thread>

namespace overview {

void RunInTwoThreads(const std::function<void(int)>& work) {
    std::exception_ptr secondError;
    std::thread second;
    try {
        second = std::thread([&work, &secondError] {
            try {
                work(1);
            } catch (...) {
                secondError = std::current_exception();
            }
        });
    } catch (const std::system_error&) {
        work(0);
        work(1);
        return;
    }
    std::exception_ptr firstError;
    try {
        work(0);
    } catch (...) {
        firstError = std::current_exception();
    }
    // The join must come before any rethrow: a joinable std::thread destroyed on the way out ends
    // the program.
    second.join();
    // Only one error is raised, and that of work(0) wins when both fail.
    if (firstError) {
        std::rethrow_exception(firstError);
    }
    if (secondError) {
        std::rethrow_exception(secondError);
    }
}

}  // namespace overview
