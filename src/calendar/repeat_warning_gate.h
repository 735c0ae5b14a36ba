#pragma once

#include <QSet>
#include <QString>
#include <functional>

// Keeps a warning that a periodic check raises on every run from being shown again and
// again: within one episode (the consecutive runs that show a warning), each message text
// is shown once; later runs of the same episode answer it silently with its default
// button. A run that shows no message ends the episode, so the next failure is shown.
namespace calendar {

class RepeatWarningGate {
  public:
    // Runs the check with the gate in front of the program's prompts.
    void run(const std::function<void()>& check);
    // True while an episode is open (the last run raised a message).
    bool inEpisode() const { return !shownInEpisode_.isEmpty(); }

  private:
    QSet<QString> shownInEpisode_;
};

}  // namespace calendar
