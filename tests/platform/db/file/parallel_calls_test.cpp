#include "platform/db/file/parallel_calls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <semaphore>
#include <thread>
#include <vector>

namespace {

// Every call is made once and never more than the number of threads asked for at a time,
// also when the threads kept from one caller take the next one's calls.
TEST(CallInParallel, MakesEveryCallOnceWithinTheThreadsAsked) {
    struct Case {
        size_t count;
        size_t threads;
    };
    for (const Case c :
         {Case{0, 4}, Case{1, 4}, Case{5, 1}, Case{3, 3}, Case{40, 16}, Case{40, 4}, Case{7, 64}}) {
        for (int round = 0; round < 3; ++round) {
            std::vector<std::atomic<int>> made(c.count);
            std::atomic<size_t> atOnce{0};
            std::atomic<size_t> most{0};
            db::callInParallel(c.count, c.threads, [&](size_t i) {
                const size_t now = ++atOnce;
                size_t seen = most.load();
                while (now > seen && !most.compare_exchange_weak(seen, now)) {
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                ++made[i];
                --atOnce;
            });
            for (size_t i = 0; i < c.count; ++i)
                EXPECT_EQ(made[i].load(), 1) << c.count << " calls, " << c.threads << " threads";
            EXPECT_LE(most.load(), std::max<size_t>(c.threads, 1)) << c.count << " calls";
            if (c.count >= 16 && c.threads >= 4) {
                EXPECT_GT(most.load(), 1u) << "no calls were made at once";
            }
        }
    }
}

// Callers on several threads at once share the kept threads: each gets its own calls made.
TEST(CallInParallel, CallersAtOnceEachGetTheirOwnCalls) {
    constexpr size_t kCallers = 6;
    constexpr size_t kCalls = 50;
    std::vector<std::vector<std::atomic<int>>> made(kCallers);
    for (auto& calls : made)
        calls = std::vector<std::atomic<int>>(kCalls);
    std::vector<std::thread> callers;
    for (size_t c = 0; c < kCallers; ++c)
        callers.emplace_back([&, c] {
            for (int round = 0; round < 20; ++round)
                db::callInParallel(kCalls, 8, [&](size_t i) { ++made[c][i]; });
        });
    for (std::thread& caller : callers)
        caller.join();
    for (size_t c = 0; c < kCallers; ++c)
        for (size_t i = 0; i < kCalls; ++i)
            EXPECT_EQ(made[c][i].load(), 20) << "caller " << c << ", call " << i;
}

// Calls started are made by the kept threads while the caller goes on with other work (the
// reads of a fetch while the lock of a writer is asked for): each call here waits for the
// caller, which lets them go only before it waits for them itself.
TEST(CallsUnderWay, RunWhileTheCallerGoesOn) {
    std::counting_semaphore<> begun(0);
    std::counting_semaphore<> go(0);
    std::vector<std::atomic<int>> made(3);
    db::CallsUnderWay calls(3, 4, [&](size_t i) {
        begun.release();
        go.acquire();
        ++made[i];
    });
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(begun.try_acquire_for(std::chrono::seconds(30)))
            << "call " << i << " not begun";
    go.release(3);
    calls.wait();
    for (const auto& call : made)
        EXPECT_EQ(call.load(), 1);
}

}  // namespace
