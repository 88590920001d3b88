// SPDX-License-Identifier: MIT
#include "platform/backend.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLocale>
#include <QString>
#include <QUrl>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform::backend {

bool ShowStartNoticeElsewhere(StartNotice, std::string_view, const std::string&) {
    // Standard output and standard error are there to be read: a terminal, or whatever started the
    // program, reads them.
    return false;
}

bool OpenUrlWithDesktop(const std::string& url) {
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
}

} // namespace platform::backend

namespace platform {

std::vector<std::string> UserLanguages() {
    // Qt reads LANGUAGE, LC_ALL, LC_MESSAGES and LANG, in that order, as the
    // C library does.
    std::vector<std::string> languages;
    for (const QString& language : QLocale::system().uiLanguages()) {
        languages.push_back(language.toStdString());
    }
    return languages;
}

std::optional<PageLanguageSetting> PageLanguage() {
    // A window on the desktop has no page address.
    return std::nullopt;
}

void CopyToClipboard(std::string_view text) {
    // Lines end in "\n" on Linux as they do in the text. The clipboard is
    // the one Ctrl+V pastes from (not the selection a middle click pastes).
    QClipboard* clipboard = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr
                                ? QGuiApplication::clipboard()
                                : nullptr;
    if (clipboard == nullptr) {
        throw std::runtime_error("there is no clipboard to copy to");
    }
    clipboard->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                       QClipboard::Clipboard);
}

} // namespace platform
