// SPDX-License-Identifier: MIT
// The toolkit-free part of the platform: making and finding a form's
// controls, the application's error handling, and opening web addresses.
// Everything that touches a toolkit lives in the backend (platform/qt,
// platform/win32).
#include "platform/platform.h"

#include "platform/backend.h"
#include "platform/web_address.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace platform {

namespace {

Application* gApplication = nullptr;

UrlOpener& CurrentOpener() {
    static UrlOpener opener;
    return opener;
}

// A form's control or command by its name; `what` says which in the error.
template <class Item>
Item& FindNamed(const std::vector<std::unique_ptr<Item>>& items, std::string_view name,
                std::string_view window, std::string_view what) {
    for (const std::unique_ptr<Item>& item : items) {
        if (item->Name() == name) {
            return *item;
        }
    }
    throw std::logic_error("the window " + std::string(window) + " has no " + std::string(what) +
                           " named " + std::string(name));
}

} // namespace

// ---------------------------------------------------------------------------
// Forms

Form::Form(const Layout& layout) : layout_(layout) {
    // Everything the rows themselves can get wrong is found before the
    // window or its first control is made.
    CheckLayout(layout);
    for (const CommandRow& row : layout.commands) {
        commands_.push_back(std::make_unique<Command>(row));
    }
    impl_ = backend::MakeForm(*this, controls_);
    for (const std::unique_ptr<Control>& control : controls_) {
        control->description_ = AccessibleDescription(layout, control->Row());
    }
}

Command& Form::FindCommand(std::string_view name) const {
    return FindNamed(commands_, name, Name(), "command");
}

// The backend's windows go first (impl_ is the last member), then the
// controls' faces.
Form::~Form() = default;

Control& Form::FindControl(std::string_view name) const {
    return FindNamed(controls_, name, Name(), "control");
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

void ShowStartNotice(StartNotice kind, std::string_view title, const std::string& text) {
    if (backend::ShowStartNoticeElsewhere(kind, title, text)) {
        return;
    }
    std::FILE* stream = kind == StartNotice::Usage ? stdout : stderr;
    std::fputs(text.c_str(), stream);
    std::fflush(stream);
}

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
