#pragma once

#include <QUrl>
#include <functional>

// The platform's "Open" action: hands a file or an address to the program the desktop
// associates with it (document viewer, browser, mail program).
namespace os {

// Gives true when the desktop accepted the request.
bool openUrl(const QUrl& url);

// Hands a file or an address to the desktop's opener (xdg-open) and watches it to its end:
// `done` runs once, with true when the opener ended with success and false when it could not
// be started or failed (for a file: no program of the desktop takes its type). The program
// goes on meanwhile. On some desktops the opener waits for the program it started and fails
// only once it has tried every program it knows, seconds later on a loaded machine: how it
// ends is told whenever that is. An opener that outlives this program is told to nobody.
void openUrlWatched(const QUrl& url, std::function<void(bool opened)> done);

// Replaces what openUrl and openUrlWatched do (tests record the requests instead of
// opening anything; openUrlWatched then calls `done` at once with the opener's result);
// an empty function restores the desktop's open action. Gives the previous one.
using UrlOpener = std::function<bool(const QUrl&)>;
UrlOpener setUrlOpener(UrlOpener opener);

}  // namespace os
