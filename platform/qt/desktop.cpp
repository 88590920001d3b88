// SPDX-License-Identifier: MIT
#include "platform/backend.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace platform::backend {

bool OpenUrlWithDesktop(const std::string& url) {
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
}

} // namespace platform::backend
