// SPDX-License-Identifier: MIT
#include "platform/backend.h"
#include "platform/web/dom.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

namespace platform {

using web::val;

namespace {

// Each window's element ids carry its own number: tests make several windows
// one after another in the same page.
int NextFormNumber() {
    static int number = 0;
    return ++number;
}

std::string ElementId(int form, std::string_view name) {
    return "skarvel" + std::to_string(form) + "-" + std::string(name);
}

const char* TagOf(const ControlRow& row) {
    switch (row.kind) {
    case ControlKind::Picture:
        return "canvas";
    case ControlKind::Label: {
        // A label that names a control is its <label>; the unit labels and
        // the rest are plain text.
        const bool names = !row.focusControl.empty() && (row.flags & kUnit) == 0;
        return names ? "label" : "span";
    }
    case ControlKind::GroupBox:
        return "fieldset";
    case ControlKind::Edit:
        return "input";
    case ControlKind::StaticText:
        return "output";
    case ControlKind::ComboBox:
        return "select";
    }
    throw std::runtime_error("the control " + std::string(row.name) + " is of no known kind");
}

std::unique_ptr<Control> CreateFace(const ControlRow& row, backend::ControlImplPtr impl) {
    switch (row.kind) {
    case ControlKind::Picture:
        return std::make_unique<Picture>(row, std::move(impl));
    case ControlKind::Label:
        return std::make_unique<Label>(row, std::move(impl));
    case ControlKind::GroupBox:
        return std::make_unique<GroupBox>(row, std::move(impl));
    case ControlKind::Edit:
        return std::make_unique<Edit>(row, std::move(impl));
    case ControlKind::StaticText:
        return std::make_unique<StaticText>(row, std::move(impl));
    case ControlKind::ComboBox:
        return std::make_unique<ComboBox>(row, std::move(impl));
    }
    throw std::runtime_error("the control " + std::string(row.name) + " is of no known kind");
}

// Creates the face and its element for one row of the layout; the element is
// put into the document afterwards, in the keyboard order.
std::unique_ptr<Control> CreateControl(const Layout& layout, const ControlRow& row, int form) {
    backend::ControlImplPtr impl(new backend::ControlImpl);
    backend::ControlImpl& slot = *impl;
    std::unique_ptr<Control> control = CreateFace(row, std::move(impl));
    val element = web::CreateElement(TagOf(row));
    slot.element = element;
    element.set("id", ElementId(form, row.name));
    element.call<void>("setAttribute", val("data-control"), val(std::string(row.name)));
    element.set("className", "skarvel-control");
    web::SetStyle(element, "left", web::Pixels(row.left));
    web::SetStyle(element, "top", web::Pixels(row.top));
    web::SetStyle(element, "width", web::Pixels(row.width));
    web::SetStyle(element, "height", web::Pixels(row.height));
    if (!InheritsWindowFont(row.font)) {
        web::ApplyFont(element, row.font, layout.window.fontSubstitutes);
    }
    const std::string text(row.text);
    switch (row.kind) {
    case ControlKind::Picture:
        element.call<void>("setAttribute", val("role"), val("img"));
        web::PaintPicture(static_cast<Picture&>(*control));
        break;
    case ControlKind::Label:
        element.set("textContent", text);
        if ((row.flags & kAlignRight) != 0) {
            web::SetStyle(element, "text-align", "right");
        }
        if (!row.focusControl.empty() && (row.flags & kUnit) == 0) {
            element.set("htmlFor", ElementId(form, row.focusControl));
        }
        web::ListenToLabel(static_cast<Label&>(*control));
        break;
    case ControlKind::GroupBox: {
        val legend = web::CreateElement("legend");
        legend.set("textContent", text);
        element.call<void>("appendChild", legend);
        break;
    }
    case ControlKind::Edit:
        element.set("type", "text");
        element.set("value", text);
        element.set("readOnly", (row.flags & kReadOnly) != 0);
        element.set("spellcheck", false);
        element.call<void>("setAttribute", val("autocomplete"), val("off"));
        web::ListenToEdit(static_cast<Edit&>(*control));
        break;
    case ControlKind::StaticText:
        element.set("textContent", text);
        if ((row.flags & kSunken) != 0) {
            element.call<void>("setAttribute", val("data-sunken"), val(""));
        }
        break;
    case ControlKind::ComboBox:
        web::ListenToComboBox(static_cast<ComboBox&>(*control));
        break;
    }
    // What a screen reader announces is decided once for every backend. A
    // <label for> already names its control; the name is set as well so that
    // every backend announces the same words (no trailing colon).
    const std::string name = AccessibleName(layout, row);
    if (!name.empty() && row.kind != ControlKind::Label) {
        element.call<void>("setAttribute", val("aria-label"), val(name));
    }
    const std::string description = AccessibleDescription(layout, row);
    if (!description.empty()) {
        val note = web::CreateElement("span");
        const std::string noteId = ElementId(form, row.name) + "-description";
        note.set("id", noteId);
        note.set("hidden", true);
        note.set("textContent", description);
        element.call<void>("setAttribute", val("aria-describedby"), val(noteId));
        // Kept beside the control, so that it goes with it.
        slot.description = note;
    }
    return control;
}

Rect ElementBounds(const val& element) {
    return Rect{element["offsetLeft"].as<int>(), element["offsetTop"].as<int>(),
                element["offsetWidth"].as<int>(), element["offsetHeight"].as<int>()};
}

} // namespace

// --- the backend's state ------------------------------------------------------------

backend::ControlImpl::~ControlImpl() {
    web::Unlisten(registration);
}

backend::FormImpl::~FormImpl() {
    if (!frame.isUndefined()) {
        frame.call<void>("remove");
    }
}

void backend::ImplDeleter::operator()(backend::ControlImpl* impl) const noexcept {
    delete impl;
}

void backend::ImplDeleter::operator()(backend::FormImpl* impl) const noexcept {
    delete impl;
}

// --- the face's Control ------------------------------------------------------------

void* Control::NativeHandle() const noexcept {
    return &impl_->element;
}

Rect Control::Bounds() const {
    return ElementBounds(impl_->element);
}

// --- the face's Form ---------------------------------------------------------------

backend::FormImplPtr backend::MakeForm(Form& face,
                                       std::vector<std::unique_ptr<Control>>& controls) {
    const Layout& layout = face.FormLayout();
    const WindowRow& window = layout.window;
    const int number = NextFormNumber();
    FormImplPtr impl(new FormImpl);
    impl->caption = std::string(window.caption);

    // The window: a caption bar over the client area, which the controls are
    // placed in. It is put into the page when it is shown.
    val frame = web::CreateElement("section");
    frame.set("className", "skarvel-window");
    frame.call<void>("setAttribute", val("data-window"), val(std::string(window.name)));
    web::SetToolkitLocale(window.toolkitLocale);
    if (!window.toolkitLocale.empty()) {
        frame.set("lang", web::LanguageTag(window.toolkitLocale));
    }
    val caption = web::CreateElement("h1");
    caption.set("className", "skarvel-caption");
    caption.set("id", ElementId(number, window.name) + "-caption");
    caption.set("textContent", impl->caption);
    frame.call<void>("setAttribute", val("aria-labelledby"), caption["id"]);
    frame.call<void>("appendChild", caption);
    val client = web::CreateElement("div");
    client.set("className", "skarvel-client");
    web::SetStyle(client, "width", web::Pixels(window.clientWidth));
    web::SetStyle(client, "height", web::Pixels(window.clientHeight));
    web::ApplyFont(client, window.font, window.fontSubstitutes);
    frame.call<void>("appendChild", client);
    impl->frame = frame;
    impl->client = client;

    for (const ControlRow& row : layout.controls) {
        controls.push_back(CreateControl(layout, row, number));
    }
    // Into the document order in the keyboard order, which is also the order
    // a screen reader reads in: a label just before its control. Each control
    // goes into its group box (CheckLayout has found it before the row).
    const auto parentOf = [&](const ControlRow& row) {
        if (!row.parent.empty()) {
            for (const std::unique_ptr<Control>& control : controls) {
                if (control->Name() == row.parent && control->Kind() == ControlKind::GroupBox) {
                    return control->Impl().element;
                }
            }
        }
        return client;
    };
    for (const std::size_t i : KeyboardOrder(layout)) {
        ControlImpl& slot = controls[i]->Impl();
        val parent = parentOf(controls[i]->Row());
        parent.call<void>("appendChild", slot.element);
        if (!slot.description.isUndefined()) {
            parent.call<void>("appendChild", slot.description);
        }
        // Rows without a tab order are not reached with Tab.
        if (controls[i]->Row().tabOrder < 0 && controls[i]->Kind() != ControlKind::Label &&
            controls[i]->Kind() != ControlKind::Picture &&
            controls[i]->Kind() != ControlKind::GroupBox) {
            slot.element.set("tabIndex", -1);
        }
    }
    return impl;
}

std::string Form::Caption() const {
    return impl_->caption;
}

Rect Form::ClientBounds() const {
    // In the page's coordinates, which stand for the desktop's.
    const val box = impl_->client.call<val>("getBoundingClientRect");
    const val page = val::global("window");
    return Rect{
        static_cast<int>(std::lround(box["left"].as<double>() + page["scrollX"].as<double>())),
        static_cast<int>(std::lround(box["top"].as<double>() + page["scrollY"].as<double>())),
        impl_->client["offsetWidth"].as<int>(), impl_->client["offsetHeight"].as<int>()};
}

void Form::Show() {
    // A label becomes a link when the window binds a click handler to it,
    // which happens after the controls are made. A link has to be reachable
    // without a mouse, so it joins the keyboard order after every other stop
    // of the window.
    if (!impl_->linksInKeyboardOrder) {
        impl_->linksInKeyboardOrder = true;
        for (const std::unique_ptr<Control>& control : controls_) {
            if (auto* label = dynamic_cast<Label*>(control.get());
                label != nullptr && label->OnClick) {
                web::MakeLink(*label);
            }
        }
    }
    if (!impl_->frame["isConnected"].as<bool>()) {
        val host = web::Document().call<val>("getElementById", val("skarvel"));
        if (host.isNull()) {
            host = web::Document()["body"];
        }
        host.call<void>("appendChild", impl_->frame);
        web::Document().set("title", impl_->caption);
    }
    impl_->frame.set("hidden", false);
}

void Form::Close() {
    impl_->frame.set("hidden", true);
}

void* Form::NativeHandle() const noexcept {
    return &impl_->frame;
}

} // namespace platform
