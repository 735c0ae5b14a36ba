#pragma once

#include <QUrl>
#include <functional>

// The platform's "Open" action: hands a file or an address to the program the desktop
// associates with it (document viewer, browser, mail program).
namespace os {

// Gives true when the desktop accepted the request.
bool openUrl(const QUrl& url);

// Replaces what openUrl does (tests record the requests instead of opening anything);
// an empty function restores the desktop's open action. Gives the previous one.
using UrlOpener = std::function<bool(const QUrl&)>;
UrlOpener setUrlOpener(UrlOpener opener);

}  // namespace os
