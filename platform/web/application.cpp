// SPDX-License-Identifier: MIT
// The application in a page: no event loop of its own (the browser's runs the
// page), and the error box as a modal <dialog>.
//
// The desktop's error box returns when OK is pressed; showModal() returns at
// once. The handler that failed has ended either way, and the dialog keeps the
// rest of the page inert until OK, so the window's state and what the user
// can do next are the same; only the code after a box was asked for (the rest
// of an insertion of several characters, say) runs before OK instead of after.
#include "platform/backend.h"
#include "platform/web/dom.h"

#include <string>

namespace platform {

using web::val;

Application::Application(int& argc, char** argv)
    : impl_(std::make_unique<backend::ApplicationImpl>()) {
    (void)argc;
    (void)argv;
    backend::SetCurrentApplication(this);
}

Application::~Application() {
    if (impl_ && impl_->running) {
        // main() returns once the window is shown, while the page goes on: the
        // windows, and the error handling their handlers need, move to an
        // application object that lasts as long as the page.
        static int noArguments = 0;
        auto* page = new Application(noArguments, nullptr);
        impl_->running = false;
        page->impl_ = std::move(impl_);
        page->forms_ = std::move(forms_);
        page->title_ = std::move(title_);
        page->presenter_ = std::move(presenter_);
        page->exceptionText_ = std::move(exceptionText_);
        return;
    }
    forms_.clear();
    backend::SetCurrentApplication(nullptr);
    impl_.reset();
}

int Application::Run() {
    if (forms_.empty()) {
        return 0;
    }
    forms_.front()->Show();
    // The browser's event loop runs the page from here on; main() returns,
    // and the runtime stays (it is built not to exit).
    impl_->running = true;
    return 0;
}

void Application::ShowErrorBox(const std::string& text) {
    const val document = web::Document();
    const std::string number = std::to_string(++impl_->openBoxes);
    val box = web::CreateElement("dialog");
    box.set("className", "skarvel-error");
    if (!web::ToolkitLocale().empty()) {
        box.set("lang", web::LanguageTag(web::ToolkitLocale()));
    }
    box.call<void>("setAttribute", val("role"), val("alertdialog"));
    val title = web::CreateElement("h2");
    title.set("id", "skarvel-error-title-" + number);
    title.set("textContent", title_);
    val message = web::CreateElement("p");
    message.set("id", "skarvel-error-message-" + number);
    // The whole message, however long: the box scrolls it.
    message.set("textContent", text);
    box.call<void>("setAttribute", val("aria-labelledby"), title["id"]);
    box.call<void>("setAttribute", val("aria-describedby"), message["id"]);
    val buttons = web::CreateElement("form");
    buttons.set("method", "dialog");
    val ok = web::CreateElement("button");
    ok.set("textContent", web::OkButtonText());
    ok.set("autofocus", true);
    buttons.call<void>("appendChild", ok);
    box.call<void>("appendChild", title);
    box.call<void>("appendChild", message);
    box.call<void>("appendChild", buttons);
    document["body"].call<void>("appendChild", box);
    // A closed box leaves the page.
    box.call<void>("addEventListener", val("close"), val::module_property("skarvelRemoveTarget"));
    if (box["showModal"].isUndefined()) {
        // A browser without modal dialogs still tells the user.
        val::global("window").call<void>("alert", val(title_ + "\n\n" + text));
        box.call<void>("remove");
        return;
    }
    box.call<void>("showModal");
}

} // namespace platform
