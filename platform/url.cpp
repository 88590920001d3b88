/*
 * Passes an address on only if it parses strictly as https with a host and no user info, then
 * calls the process-wide opener or, while that is empty, QDesktopServices.
 */
#include "platform/url.h"

#include <QDesktopServices>

#include <utility>

namespace platform {

namespace {

UrlOpener& CurrentOpener() {
    static UrlOpener opener;
    return opener;
}

} // namespace

UrlOpener SetUrlOpener(UrlOpener opener) {
    // After the swap the parameter holds the previous opener.
    std::swap(CurrentOpener(), opener);
    return opener;
}

bool OpenWebAddress(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty() ||
        !url.userInfo().isEmpty()) {
        return false;
    }
    if (const UrlOpener& opener = CurrentOpener()) {
        return opener(url);
    }
    return QDesktopServices::openUrl(url);
}

} // namespace platform
