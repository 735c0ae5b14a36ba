#include "platform/db/file/parallel_calls.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace db {

struct ParallelJob {
    size_t count;
    // At most this many threads make its calls at once, its caller among them.
    size_t threads;
    std::function<void(size_t)> call;
    size_t next = 0;
    size_t done = 0;
    size_t helpers = 0;
};

namespace {

// The most threads the pool keeps besides the callers'.
constexpr size_t kMostHelpers = 31;

// Threads kept for the calls for the life of the process: starting a thread for each of a
// fetch's reads costs, on a busy machine, about as long as the read it would wait for.
// All state is guarded by one mutex; a call itself runs without it.
class CallPool {
  public:
    static CallPool& instance() {
        // Never destroyed: its threads wait for work until the process ends.
        static CallPool* pool = new CallPool;
        return *pool;
    }

    void start(ParallelJob& job) {
        std::lock_guard lock(mutex_);
        jobs_.push_back(&job);
        const size_t wanted = std::min(job.threads - 1, job.count);
        while (idle_ < wanted && started_ < kMostHelpers) {
            try {
                std::thread(&CallPool::help, this).detach();
            } catch (const std::system_error&) {
                // Fewer threads: the caller makes the calls they would have.
                break;
            }
            ++started_;
            ++idle_;
        }
        // Only as many threads are woken as can help: waking all of them costs each a
        // turn on a processor that the caller may be waiting for.
        for (size_t i = 0; i < wanted; ++i)
            work_.notify_one();
    }

    void finish(ParallelJob& job) {
        std::unique_lock lock(mutex_);
        work(lock, job);
        finished_.wait(lock, [&] { return job.done == job.count; });
    }

  private:
    // Makes the job's calls not yet taken, one after another; called and returning with
    // the lock held.
    void work(std::unique_lock<std::mutex>& lock, ParallelJob& job) {
        while (job.next < job.count) {
            const size_t i = job.next++;
            if (job.next == job.count)
                jobs_.erase(std::find(jobs_.begin(), jobs_.end(), &job));
            lock.unlock();
            job.call(i);
            lock.lock();
            // The caller returns only after this, and needs the lock to see it.
            if (++job.done == job.count)
                finished_.notify_all();
        }
    }

    ParallelJob* takeable() const {
        for (ParallelJob* job : jobs_)
            if (job->helpers + 1 < job->threads)
                return job;
        return nullptr;
    }

    void help() {
        std::unique_lock lock(mutex_);
        for (;;) {
            ParallelJob* job = nullptr;
            work_.wait(lock, [&] { return (job = takeable()) != nullptr; });
            --idle_;
            ++job->helpers;
            work(lock, *job);
            --job->helpers;
            ++idle_;
        }
    }

    std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable finished_;
    // The jobs with calls not yet taken, oldest first.
    std::vector<ParallelJob*> jobs_;
    size_t started_ = 0;
    size_t idle_ = 0;
};

}  // namespace

CallsUnderWay::CallsUnderWay(size_t count, size_t threads, std::function<void(size_t)> call)
    : job_(new ParallelJob{count, std::max<size_t>(threads, 1), std::move(call)}) {
    // A single call, or a single thread, is made by the caller when it waits.
    if (count > 1 && job_->threads > 1)
        CallPool::instance().start(*job_);
}

CallsUnderWay::~CallsUnderWay() {
    wait();
}

void CallsUnderWay::wait() {
    if (waited_)
        return;
    waited_ = true;
    if (job_->count > 1 && job_->threads > 1) {
        CallPool::instance().finish(*job_);
        return;
    }
    for (size_t i = 0; i < job_->count; ++i)
        job_->call(i);
}

void callInParallel(size_t count, size_t threads, const std::function<void(size_t)>& call) {
    CallsUnderWay(count, threads, call).wait();
}

}  // namespace db
