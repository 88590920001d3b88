// SPDX-License-Identifier: MIT
// The toolkit-free part of the platform: finding controls, the application's
// error handling, and which web addresses may be opened. Everything that
// touches a toolkit lives in the backend (platform/qt, platform/win32).
#include "platform/platform.h"

#include "platform/backend.h"

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

namespace platform {

namespace {

Application* gApplication = nullptr;

UrlOpener& CurrentOpener() {
    static UrlOpener opener;
    return opener;
}

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Printable ASCII that may stand in a URL as it is: no space, no control
// character, nothing beyond ASCII, none of the characters that must be
// percent-encoded, and "%" only as the start of an escape.
bool IsStrictUrlText(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c <= ' ' || c >= '\x7f') {
            return false;
        }
        switch (c) {
        case '"':
        case '<':
        case '>':
        case '\\':
        case '^':
        case '`':
        case '{':
        case '|':
        case '}':
            return false;
        case '%':
            if (i + 2 >= text.size() || !IsHexDigit(text[i + 1]) || !IsHexDigit(text[i + 2])) {
                return false;
            }
            break;
        default:
            break;
        }
    }
    return true;
}

// A host name (letters, digits, "-", ".") or a bracketed IPv6 address.
bool IsHost(std::string_view host) {
    if (host.empty()) {
        return false;
    }
    if (host.front() == '[') {
        if (host.size() < 3 || host.back() != ']') {
            return false;
        }
        for (const char c : host.substr(1, host.size() - 2)) {
            if (!IsHexDigit(c) && c != ':' && c != '.') {
                return false;
            }
        }
        return true;
    }
    for (const char c : host) {
        if (!IsAsciiLetter(c) && !IsDigit(c) && c != '-' && c != '.') {
            return false;
        }
    }
    return true;
}

// The address with its scheme in lower case when it is an https URL with a
// host, no user information and an optional numeric port; empty otherwise.
std::string CheckedHttpsAddress(std::string_view address) {
    constexpr std::string_view kScheme = "https://";
    if (address.size() < kScheme.size() || !IsStrictUrlText(address)) {
        return {};
    }
    for (std::size_t i = 0; i < kScheme.size(); ++i) {
        const char c = address[i];
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != kScheme[i]) {
            return {};
        }
    }
    const std::string_view rest = address.substr(kScheme.size());
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.find('@') != std::string_view::npos) {
        return {};
    }
    std::string_view host = authority;
    // A port follows the last ":" that is not inside an IPv6 address.
    const std::size_t colon = authority.rfind(':');
    if (colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos) {
        const std::string_view port = authority.substr(colon + 1);
        for (const char c : port) {
            if (!IsDigit(c)) {
                return {};
            }
        }
        host = authority.substr(0, colon);
    }
    if (!IsHost(host)) {
        return {};
    }
    return std::string(kScheme) + std::string(rest);
}

} // namespace

// ---------------------------------------------------------------------------
// Forms

Form::Form(const Layout& layout) : layout_(layout) {
    // Everything the rows themselves can get wrong is found before the
    // window or its first control is made.
    CheckLayout(layout);
    impl_ = backend::MakeForm(*this, controls_);
}

// The backend's windows go first (impl_ is the last member), then the
// controls' faces.
Form::~Form() = default;

Control& Form::FindControl(std::string_view name) const {
    for (const std::unique_ptr<Control>& control : controls_) {
        if (control->Name() == name) {
            return *control;
        }
    }
    throw std::logic_error("the window " + std::string(Name()) + " has no control named " +
                           std::string(name));
}

void Form::ThrowWrongKind(std::string_view name) {
    throw std::logic_error("the control " + std::string(name) +
                           " is not of the kind the window expects");
}

void Form::DoCreate() {
    if (OnCreate) {
        Dispatch(OnCreate);
    }
}

// ---------------------------------------------------------------------------
// The application

namespace backend {

void SetCurrentApplication(Application* application) noexcept {
    gApplication = application;
}

std::string DefaultExceptionText() {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown exception";
    }
}

} // namespace backend

Application* Application::Instance() noexcept {
    return gApplication;
}

void Application::SetTitle(std::string_view title) {
    title_ = title;
}

ErrorPresenter Application::SetErrorPresenter(ErrorPresenter presenter) {
    std::swap(presenter_, presenter);
    return presenter;
}

ExceptionText Application::SetExceptionText(ExceptionText reader) {
    std::swap(exceptionText_, reader);
    return reader;
}

void Application::ShowCurrentException() noexcept {
    try {
        const std::string text =
            exceptionText_ ? exceptionText_() : backend::DefaultExceptionText();
        if (presenter_) {
            presenter_(title_, text);
        } else {
            ShowErrorBox(text);
        }
    } catch (...) {
        std::fputs("skarvel: an error could not be shown\n", stderr);
    }
}

void ReportCurrentException() noexcept {
    if (Application* application = Application::Instance()) {
        application->ShowCurrentException();
        return;
    }
    try {
        std::fprintf(stderr, "skarvel: %s\n", backend::DefaultExceptionText().c_str());
    } catch (...) {
        std::fputs("skarvel: an error could not be shown\n", stderr);
    }
}

// ---------------------------------------------------------------------------
// The desktop

UrlOpener SetUrlOpener(UrlOpener opener) {
    std::swap(CurrentOpener(), opener);
    return opener;
}

bool OpenWebAddress(std::string_view address) {
    const std::string url = CheckedHttpsAddress(address);
    if (url.empty()) {
        return false;
    }
    if (const UrlOpener& opener = CurrentOpener()) {
        return opener(url);
    }
    return backend::OpenUrlWithDesktop(url);
}

} // namespace platform
