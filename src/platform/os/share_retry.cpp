/*
 * Calls a function again while its error is a network error, with a fixed sleep or a replaceable
 * pause between calls, for a bounded number of calls.
 */
#include "platform/os/share_retry.h"

#include <QThread>

#include "platform/claim/share_error.h"

namespace os {

namespace {

constexpr int kPauseMilliseconds = 250;
// 20 * 1000 / 250 = 80 calls in all, the first included, so at most 79 pauses.
constexpr int kTries = kAnswerWaitSeconds * 1000 / kPauseMilliseconds;

std::function<void()>& pauseOverride() {
    static std::function<void()> pause;
    return pause;
}

}  // namespace

int retryWhileUnreachable(const std::function<int()>& call) {
    int error = call();
    // An error that is not a network error ends the tries at once.
    for (int tries = 1; error != 0 && claim::isNetworkError(error) && tries < kTries; ++tries) {
        if (pauseOverride())
            pauseOverride()();
        else
            QThread::msleep(kPauseMilliseconds);
        error = call();
    }
    return error;
}

void setRetryPause(std::function<void()> pause) {
    pauseOverride() = std::move(pause);
}

}  // namespace os
