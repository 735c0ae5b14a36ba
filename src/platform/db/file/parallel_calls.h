#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace db {

struct ParallelJob;

// The calls call(0) .. call(count - 1), at most `threads` of them at a time, started on
// threads kept from one use to the next: on a network share each read of a page waits for
// a round trip, and waiting for several at once costs about as long as for one. wait() (or
// the destructor) makes the calls no other thread has taken on this thread and returns
// when all are done; where no further thread can be started it makes them all. A call
// must not throw.
class CallsUnderWay {
  public:
    CallsUnderWay(size_t count, size_t threads, std::function<void(size_t)> call);
    ~CallsUnderWay();
    CallsUnderWay(const CallsUnderWay&) = delete;
    CallsUnderWay& operator=(const CallsUnderWay&) = delete;

    void wait();

  private:
    std::unique_ptr<ParallelJob> job_;
    bool waited_ = false;
};

// The same, waiting for them at once.
void callInParallel(size_t count, size_t threads, const std::function<void(size_t)>& call);

}  // namespace db
