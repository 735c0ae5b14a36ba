#pragma once

#include <QUrl>
#include <chrono>
#include <functional>

// The platform's "Open" action: hands a file or an address to the program the desktop
// associates with it (document viewer, browser, mail program).
namespace os {

// Gives true when the desktop accepted the request.
bool openUrl(const QUrl& url);

// Hands a file or an address to the desktop's opener (xdg-open) and reads how it ended:
// `done` runs once, with true when the opener succeeded and false when it could not be
// started or failed (for a file: no program of the desktop takes its type). The program
// goes on meanwhile; on some desktops the opener waits for the program it started, and
// outlives this program when that ends first: an opener still running after `patience`
// has started that program, which shows the file, and `done` is told true then (how that
// program ends later says nothing about the opening).
constexpr std::chrono::milliseconds kOpenerPatience{5000};
void openUrlWatched(const QUrl& url, std::function<void(bool opened)> done,
                    std::chrono::milliseconds patience = kOpenerPatience);

// Replaces what openUrl and openUrlWatched do (tests record the requests instead of
// opening anything; openUrlWatched then calls `done` at once with the opener's result);
// an empty function restores the desktop's open action. Gives the previous one.
using UrlOpener = std::function<bool(const QUrl&)>;
UrlOpener setUrlOpener(UrlOpener opener);

}  // namespace os
