#pragma once

#include <QString>
#include <exception>
#include <functional>

#include "platform/ui/prompts.h"

// The error boundary of event handlers and timer ticks: an error that reaches it is
// shown in an error box and the program goes on with the next event.
namespace ui {

// The number and text of an error as the error boxes show them.
struct ErrorDetails {
    int number = 0;
    QString text;
};

// Error number given to failures that carry no number of their own.
inline constexpr int kErrInternal = 51;
inline constexpr int kErrOutOfMemory = 7;

// The number and text of an exception: run-time and database errors keep theirs,
// an exhausted memory is error 7, any other failure is error 51 with its message.
ErrorDetails errorDetails(const std::exception_ptr& error);

// The title "Error #" followed by the number.
QString errorNumberTitle(int number);

// Runs body as one user action (user_action.h); an exception that leaves it is shown in
// a box titled "Error #" and the number, reading the error text, before what the action
// put off to its end. Gives true when body ran to its end.
bool guarded(const std::function<void()>& body, int icon = vbInformation);

// The same with a title of its own, as in "Error in CheckAlarmTermine :".
bool guarded(const QString& title, const std::function<void()>& body, int icon = vbOKOnly);

}  // namespace ui
