#pragma once

#include <functional>

// Calls on a network folder tried again while the folder does not answer, for a stated time:
// a share that drops for a moment answers again, and what a failure left half done can then
// be finished or taken back.
namespace os {

// How long a call is tried again while its folder does not answer.
inline constexpr int kAnswerWaitSeconds = 20;

// Runs call, which gives 0 on success or the system's error number, until it succeeds or
// fails for another reason than a folder that does not answer (claim::isNetworkError), trying again
// for kAnswerWaitSeconds. Gives the last error number, 0 on success.
int retryWhileUnreachable(const std::function<int()>& call);

// Replaces the pause between two tries (tests: a pause that brings the network back, or
// none, so that the tries run out at once); nullptr restores the pause of a fixed time.
void setRetryPause(std::function<void()> pause);

}  // namespace os
