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

int NextFormNumber() {
    static int number = 0;
    return ++number;
}

// Where a control stands in the narrow arrangement of its group box, from
// the layout: each field (a row that takes the keyboard) is a line of its
// own, in the group's keyboard order, and a label stands on the line of the
// field it names or gives the unit of.
int LineOf(const Layout& layout, const ControlRow& row) {
    const ControlRow* field = &row;
    if (row.kind == ControlKind::Label) {
        field = nullptr;
        for (const ControlRow& other : layout.controls) {
            if (!row.focusControl.empty() && other.name == row.focusControl) {
                field = &other;
            }
        }
    }
    if (field == nullptr || field->parent.empty() || field->tabOrder < 0 ||
        field->kind == ControlKind::GroupBox) {
        return 0;
    }
    return field->tabOrder + 1;
}

// Creates the face and its element for one row of the layout; the element is
// put into the document afterwards, in the keyboard order.
std::unique_ptr<Control> CreateControl(const Layout& layout, const ControlRow& row, int form) {
    const web::ControlKindTraits& kind = web::TraitsOf(row);
    backend::ControlImplPtr impl(new backend::ControlImpl);
    backend::ControlImpl& slot = *impl;
    std::unique_ptr<Control> control = kind.makeFace(row, std::move(impl));
    val element = web::CreateElement(kind.tag(row));
    slot.element = element;
    element.set("id", web::ElementId(form, row.name));
    element.call<void>("setAttribute", val("data-control"), val(std::string(row.name)));
    element.set("className", "skarvel-control");
    // The layout's place, which the page's style puts the control at on a
    // screen as wide as the window; a narrower screen arranges the controls
    // by their lines instead.
    web::SetStyle(element, "--left", web::Pixels(row.left));
    web::SetStyle(element, "--top", web::Pixels(row.top));
    web::SetStyle(element, "--width", web::Pixels(row.width));
    web::SetStyle(element, "--height", web::Pixels(row.height));
    if (const int line = LineOf(layout, row); line > 0) {
        web::SetStyle(element, "--line", std::to_string(line));
    }
    if (!InheritsWindowFont(row.font)) {
        web::ApplyFont(element, row.font, layout.window.fontSubstitutes);
    }
    kind.setup(*control, form);
    // What a screen reader announces is decided once for every backend. A
    // <label for> already names its control; the name is set as well so that
    // every backend announces the same words (no trailing colon).
    const std::string name = AccessibleName(layout, row);
    if (!name.empty() && kind.takesAccessibleName) {
        element.call<void>("setAttribute", val("aria-label"), val(name));
    }
    const std::string description = AccessibleDescription(layout, row);
    if (!description.empty()) {
        val note = web::CreateElement("span");
        const std::string noteId = web::ElementId(form, row.name) + "-description";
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

namespace web {

std::string ElementId(int form, std::string_view name) {
    return "skarvel" + std::to_string(form) + "-" + std::string(name);
}

const ControlKindTraits& TraitsOf(const ControlRow& row) {
    switch (row.kind) {
    case ControlKind::Picture:
        return PictureTraits();
    case ControlKind::Label:
        return LabelTraits();
    case ControlKind::GroupBox:
        return GroupBoxTraits();
    case ControlKind::Edit:
        return EditTraits();
    case ControlKind::StaticText:
        return StaticTextTraits();
    case ControlKind::ComboBox:
        return ComboBoxTraits();
    }
    throw std::runtime_error("the control " + std::string(row.name) + " is of no known kind");
}

} // namespace web

// --- the backend's state ------------------------------------------------------------

backend::ControlImpl::~ControlImpl() {
    web::Unlisten(registration);
}

backend::FormImpl::~FormImpl() {
    web::Unlisten(registration);
    if (!stopKeys.isUndefined()) {
        stopKeys();
    }
    if (!frame.isUndefined()) {
        frame.call<void>("remove");
    }
    if (!commands.isUndefined()) {
        commands.call<void>("remove");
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

// A description is the hidden text aria-describedby points to, as the
// layout's are; Chromium reads it out from there, and a change of it is
// announced as a change of the description.
void Control::DescriptionChanged() {
    backend::ControlImpl& impl = *impl_;
    if (impl.description.isUndefined()) {
        if (description_.empty()) {
            return;
        }
        val note = web::CreateElement("span");
        note.set("id", impl.element["id"].as<std::string>() + "-description");
        note.set("hidden", true);
        // Beside the control, as the form puts the layout's.
        impl.element.call<void>("after", note);
        impl.description = note;
    }
    impl.description.set("textContent", description_);
    if (description_.empty()) {
        impl.element.call<void>("removeAttribute", val("aria-describedby"));
    } else {
        impl.element.call<void>("setAttribute", val("aria-describedby"), impl.description["id"]);
    }
}

void Control::ToolTipChanged() {
    if (toolTip_.empty()) {
        impl_->element.call<void>("removeAttribute", val("title"));
    } else {
        impl_->element.set("title", toolTip_);
    }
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
    caption.set("id", web::ElementId(number, window.name) + "-caption");
    caption.set("textContent", impl->caption);
    frame.call<void>("setAttribute", val("aria-labelledby"), caption["id"]);
    frame.call<void>("appendChild", caption);
    val client = web::CreateElement("div");
    client.set("className", "skarvel-client");
    web::SetStyle(client, "--width", web::Pixels(window.clientWidth));
    web::SetStyle(client, "--height", web::Pixels(window.clientHeight));
    web::ApplyFont(client, window.font, window.fontSubstitutes);
    frame.call<void>("appendChild", client);
    impl->frame = frame;
    impl->client = client;

    for (const ControlRow& row : layout.controls) {
        controls.push_back(CreateControl(layout, row, number));
    }
    web::MakeCommands(face, *impl);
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
        if (controls[i]->Row().tabOrder < 0 && web::TraitsOf(controls[i]->Row()).focusable) {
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
        if (!impl_->commands.isUndefined()) {
            host.call<void>("appendChild", impl_->commands);
        }
        web::Document().set("title", impl_->caption);
    }
    impl_->frame.set("hidden", false);
    if (!impl_->commands.isUndefined()) {
        impl_->commands.set("hidden", false);
    }
}

void Form::Close() {
    impl_->frame.set("hidden", true);
    if (!impl_->commands.isUndefined()) {
        impl_->commands.set("hidden", true);
    }
}

void* Form::NativeHandle() const noexcept {
    return &impl_->frame;
}

} // namespace platform
