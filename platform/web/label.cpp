// SPDX-License-Identifier: MIT
// Labels: a <label> for the label that names a control, plain text otherwise;
// a label with a click handler becomes a link (<a>) that opens in a new tab.
#include "platform/web/dom.h"

#include <memory>
#include <string>
#include <utility>

namespace platform {

namespace web {

namespace {

void OnLabelEvent(Label& label, const std::string& type, const val& event) {
    if (type == "mouseenter") {
        if (label.OnMouseEnter) {
            Dispatch(label.OnMouseEnter);
        }
    } else if (type == "mouseleave") {
        if (label.OnMouseLeave) {
            Dispatch(label.OnMouseLeave);
        }
    } else if (type == "click") {
        if (label.OnClick) {
            // The handler decides what opens; the link's own address is
            // for the browser's menu and a middle click.
            event.call<void>("preventDefault");
            label.Click();
        }
    } else if (type == "keydown") {
        // A link that has the keyboard focus opens with Enter or Space, the
        // way a click does.
        const std::string key = event["key"].as<std::string>();
        const bool plain = !event["ctrlKey"].as<bool>() && !event["altKey"].as<bool>() &&
                           !event["shiftKey"].as<bool>() && !event["metaKey"].as<bool>();
        if (label.OnClick && plain && (key == "Enter" || key == " ")) {
            event.call<void>("preventDefault");
            label.Click();
        }
    }
}

// The address the label's click handler opens, asked of the handler once with
// an opener that only notes it; empty when the handler opens none.
std::string AddressOpenedBy(const Label& label) {
    std::string address;
    UrlOpener previous = SetUrlOpener([&address](const std::string& url) {
        address = url;
        return true;
    });
    Dispatch(label.OnClick);
    SetUrlOpener(std::move(previous));
    return address;
}

// A label that names a control is its <label>; the unit labels and the rest
// are plain text.
bool NamesControl(const ControlRow& row) {
    return !row.focusControl.empty() && (row.flags & kUnit) == 0;
}

} // namespace

const ControlKindTraits& LabelTraits() {
    static const ControlKindTraits traits = [] {
        ControlKindTraits kind;
        kind.tag = [](const ControlRow& row) { return NamesControl(row) ? "label" : "span"; };
        kind.makeFace = [](const ControlRow& row,
                           backend::ControlImplPtr impl) -> std::unique_ptr<Control> {
            return std::make_unique<Label>(row, std::move(impl));
        };
        kind.setup = [](Control& control, int form) {
            const ControlRow& row = control.Row();
            val& element = control.Impl().element;
            element.set("textContent", std::string(row.text));
            if ((row.flags & kAlignRight) != 0) {
                SetStyle(element, "text-align", "right");
            }
            if ((row.flags & kUnit) != 0) {
                // Beside its field on a narrow screen, too.
                element.call<void>("setAttribute", val("data-unit"), val(""));
            }
            if (NamesControl(row)) {
                element.set("htmlFor", ElementId(form, row.focusControl));
            }
            ListenToLabel(static_cast<Label&>(control));
        };
        kind.takesAccessibleName = false;
        kind.focusable = false;
        return kind;
    }();
    return traits;
}

void ListenToLabel(Label& label) {
    backend::ControlImpl& impl = label.Impl();
    Unlisten(impl.registration);
    impl.registration = Listen(
        impl.element, {"mouseenter", "mouseleave", "click", "keydown"},
        [&label](const std::string& type, const val& event) { OnLabelEvent(label, type, event); });
}

void MakeLink(Label& label) {
    backend::ControlImpl& impl = label.Impl();
    val link = CreateElement("a");
    // The same place, look and text as the label it replaces.
    link.set("id", impl.element["id"]);
    link.set("className", impl.element["className"]);
    link.call<void>("setAttribute", val("data-control"), val(std::string(label.Name())));
    link.call<void>("setAttribute", val("style"),
                    impl.element.call<val>("getAttribute", val("style")));
    link.set("textContent", impl.element["textContent"]);
    if (const std::string address = AddressOpenedBy(label); !address.empty()) {
        link.set("href", address);
    }
    // What the handler opens goes to a new tab that cannot reach back into
    // this page.
    link.set("target", "_blank");
    link.set("rel", "noopener");
    link.call<void>("setAttribute", val("role"), val("link"));
    link.set("tabIndex", 0);
    if (!impl.description.isUndefined()) {
        link.call<void>("setAttribute", val("aria-describedby"), impl.description["id"]);
    }
    // Last in the keyboard order of its parent, which for the window's own
    // controls is the window.
    val parent = impl.element["parentNode"];
    impl.element.call<void>("remove");
    if (!parent.isNull()) {
        parent.call<void>("appendChild", link);
    }
    impl.element = link;
    ListenToLabel(label);
}

} // namespace web

// --- the face's Label ------------------------------------------------------------

std::string Label::Caption() const {
    return Impl().element["textContent"].as<std::string>();
}

void Label::SetCaption(std::string_view text) {
    Impl().element.set("textContent", std::string(text));
}

Color Label::FontColor() const {
    return Impl().fontColour;
}

void Label::SetFontColor(Color colour) {
    Impl().fontColour = colour;
    web::SetStyle(Impl().element, "color", web::CssColor(colour));
}

} // namespace platform
