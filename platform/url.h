// Opening a web address with the desktop's default handler.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace platform {

// Hands a URL to whatever opens it; the default is the desktop's handler.
using UrlOpener = std::function<bool(const QUrl& url)>;

// Replaces the opener (tests use this so that no browser starts); returns the
// previous one. An empty opener restores the desktop's handler.
UrlOpener SetUrlOpener(UrlOpener opener);

// Asks the opener to open address when it is an https URL with a host; nothing
// else is ever opened. Returns whether the opener was asked and said yes.
bool OpenWebAddress(const QString& address);

} // namespace platform
