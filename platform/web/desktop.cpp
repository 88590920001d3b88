// SPDX-License-Identifier: MIT
// The page's surroundings: the browser stands for the desktop.
#include "platform/backend.h"
#include "platform/web/dom.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::backend {

bool ShowStartNoticeElsewhere(StartNotice kind, std::string_view, const std::string& text) {
    // A warning goes to the console only: the window opens all the same, and
    // standard error would also put it in the page (shell.html).
    if (kind == StartNotice::Warning) {
        const std::string_view line =
            std::string_view(text).substr(0, text.find_last_not_of('\n') + 1);
        web::val::global("console").call<void>("warn", std::string(line));
        return true;
    }
    // Standard output and standard error are there to be read: the page's console shows them.
    return false;
}

bool OpenUrlWithDesktop(const std::string& url) {
    // As a link the user clicks: a new tab that cannot reach back into this
    // page (no window.opener).
    web::val link = web::CreateElement("a");
    link.set("href", url);
    link.set("target", "_blank");
    link.set("rel", "noopener");
    link.set("hidden", true);
    web::Document()["body"].call<void>("appendChild", link);
    link.call<void>("click");
    link.call<void>("remove");
    return true;
}

} // namespace platform::backend

namespace platform {

std::optional<std::string> DisplayUnavailableReason(int argc, const char* const* argv) {
    (void)argc;
    (void)argv;
    if (web::val::global("document").isUndefined()) {
        return "no page to show the window in (run it in a browser)";
    }
    return std::nullopt;
}

std::vector<std::string> UserLanguages() {
    // The browser's languages, most preferred first ("zh-CN", "en-US").
    std::vector<std::string> languages;
    const web::val navigator = web::val::global("navigator");
    if (navigator.isUndefined()) {
        return languages;
    }
    const web::val list = navigator["languages"];
    if (!list.isUndefined() && !list.isNull()) {
        const int count = list["length"].as<int>();
        for (int i = 0; i < count; ++i) {
            languages.push_back(list[i].as<std::string>());
        }
    } else if (navigator["language"].isString()) {
        languages.push_back(navigator["language"].as<std::string>());
    }
    return languages;
}

std::optional<PageLanguageSetting> PageLanguage() {
    constexpr std::string_view kParameter = "lang";
    const web::val location = web::val::global("location");
    if (location.isUndefined()) {
        return std::nullopt;
    }
    const web::val value = web::val::global("URLSearchParams")
                               .new_(location["search"])
                               .call<web::val>("get", std::string(kParameter));
    if (!value.isString()) {
        return std::nullopt;
    }
    return PageLanguageSetting{"?" + std::string(kParameter), value.as<std::string>()};
}

} // namespace platform
