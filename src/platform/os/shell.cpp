#include "platform/os/shell.h"

#include <QDesktopServices>

namespace os {

namespace {

UrlOpener& installedOpener() {
    static UrlOpener opener;
    return opener;
}

}  // namespace

bool openUrl(const QUrl& url) {
    if (const UrlOpener& opener = installedOpener()) {
        return opener(url);
    }
    return QDesktopServices::openUrl(url);
}

UrlOpener setUrlOpener(UrlOpener opener) {
    UrlOpener previous = std::move(installedOpener());
    installedOpener() = std::move(opener);
    return previous;
}

}  // namespace os
