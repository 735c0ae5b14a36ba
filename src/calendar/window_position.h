#pragma once

#include <QString>
#include <optional>

// The calendar window's place as the workstation's row of Stations keeps it
// (MainWindowPositions): left, top, width and height in twips of the window's normal
// geometry (inside the window manager's frame) and the window state (0 normal,
// 1 minimised, 2 maximised), joined by "," without blanks.
namespace calendar {

struct WindowPosition {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int state = 0;
};

// The stored text read back: nothing for an empty text or fewer than five parts; parts
// beyond the fifth are ignored. A part that is no number counts as 0; left and top below
// 0 become 0, a width below 500 becomes 500 and a height below 300 becomes 300.
std::optional<WindowPosition> ParseWindowPosition(const QString& text);

// The text stored for a position.
QString FormatWindowPosition(const WindowPosition& position);

}  // namespace calendar
