#pragma once

#include <QString>

// The program's help: one HTML page per window and view, shown in the help window.
// A topic is a page name, optionally with "#" and an anchor ("frmVorgaben.htm#termine").
namespace core {

// The folder of the help pages, ending in "/". Set at start; when it is empty or does
// not hold the page asked for, the pages shipped with the program are used.
extern QString gHelpFolder;

// The folder of the pages shipped with the program: "help" in the installation's program
// folder (os::programFolder), or "share/vesk/help" of a system installation; "" when none
// exists.
QString DefaultHelpFolder();

// The full path of the page of topic (the anchor ignored), "" when there is no such
// page. Only plain page names are looked up; names with a folder part give "".
QString HelpPagePath(const QString& topic);

// Shows topic in the help window. A topic without a page shows a warning box titled
// "Help item not found".
void ShowHelpTopic(const QString& topic);

}  // namespace core
