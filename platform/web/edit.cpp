// SPDX-License-Identifier: MIT
// The edit field: an <input type="text">. Its key-press event sees each typed
// character before the browser inserts it: the characters of an insertion
// (typing, an input method's commit, a tablet's keyboard) from the
// "beforeinput" event, Backspace as the deletion it asks for, and the control
// characters (Return, Escape, Ctrl+letter) from "keydown", where discarding
// one also stops what the browser would have done with it (Ctrl+X cuts,
// Ctrl+Z undoes). Pasting, dropping and cutting from the menu are not typed
// and pass unseen, as on the desktop.
#include "platform/web/dom.h"

#include <memory>
#include <string>
#include <utility>

namespace platform {

namespace web {

namespace {

// The character a key press types when it is a control character, the way a
// desktop edit receives it: Return 13, Escape 27, Ctrl+A..Ctrl+Z 1..26,
// Ctrl+[ \ ] 27..29, Ctrl+Return 10, Ctrl+Backspace 127; 0 for every other
// key (printable characters arrive as insertions).
char32_t ControlCharacter(const val& event) {
    const std::string key = event["key"].as<std::string>();
    const bool control = event["ctrlKey"].as<bool>();
    // Ctrl+Alt is AltGr on some keyboards and types ordinary characters.
    if (control && !event["altKey"].as<bool>()) {
        if (key.size() == 1) {
            const char c = key[0];
            if (c >= 'a' && c <= 'z') {
                return static_cast<char32_t>(c - 'a' + 1);
            }
            if (c >= 'A' && c <= 'Z') {
                return static_cast<char32_t>(c - 'A' + 1);
            }
            switch (c) {
            case '[':
                return U'\x1b';
            case '\\':
                return U'\x1c';
            case ']':
                return U'\x1d';
            default:
                return 0;
            }
        }
        return key == "Enter" ? U'\n' : 0;
    }
    if (key == "Enter") {
        return U'\r';
    }
    if (key == "Escape") {
        return U'\x1b';
    }
    return 0;
}

bool Filtering(const Edit& edit) {
    return edit.OnKeyPress && !edit.ReadOnly();
}

void Changed(Edit& edit) {
    if (edit.OnChange) {
        Dispatch(edit.OnChange);
    }
}

void OnKeyDown(Edit& edit, const val& event) {
    const char32_t typed = ControlCharacter(event);
    if (typed != 0 && FilteredKey(edit, typed) == 0) {
        event.call<void>("preventDefault");
    }
}

void OnBeforeInput(Edit& edit, const val& event) {
    const std::string kind = event["inputType"].as<std::string>();
    if (kind == "deleteContentBackward" || kind == "deleteWordBackward") {
        if (FilteredKey(edit, kind == "deleteContentBackward" ? U'\b' : U'\x7f') == 0) {
            event.call<void>("preventDefault");
        }
        return;
    }
    if (kind != "insertText" || !event["cancelable"].as<bool>() || event["data"].isNull()) {
        return;
    }
    // The characters (code points) of the insertion, each as a string.
    const val typed = val::global("Array").call<val>("from", event["data"]);
    const int count = typed["length"].as<int>();
    const auto code = [&typed](int i) {
        return static_cast<char32_t>(typed[i].call<double>("codePointAt", 0));
    };
    if (count == 1) {
        if (FilteredKey(edit, code(0)) == 0) {
            event.call<void>("preventDefault");
        }
        return;
    }
    // Several characters at once: each one is judged against the text that
    // the characters before it have produced, and inserted before the next
    // one is judged.
    event.call<void>("preventDefault");
    const val& input = edit.Impl().element;
    for (int i = 0; i < count; ++i) {
        if (FilteredKey(edit, code(i)) == 0) {
            continue;
        }
        input.call<void>("setRangeText", typed[i], input["selectionStart"], input["selectionEnd"],
                         val("end"));
        Changed(edit);
    }
}

} // namespace

void ListenToEdit(Edit& edit) {
    backend::ControlImpl& impl = edit.Impl();
    impl.registration = Listen(impl.element, {"keydown", "beforeinput", "input"},
                               [&edit](const std::string& type, const val& event) {
                                   if (type == "input") {
                                       Changed(edit);
                                   } else if (Filtering(edit)) {
                                       if (type == "keydown") {
                                           OnKeyDown(edit, event);
                                       } else {
                                           OnBeforeInput(edit, event);
                                       }
                                   }
                               });
}

const ControlKindTraits& EditTraits() {
    static const ControlKindTraits traits = [] {
        ControlKindTraits kind;
        kind.tag = [](const ControlRow&) { return "input"; };
        kind.makeFace = [](const ControlRow& row,
                           backend::ControlImplPtr impl) -> std::unique_ptr<Control> {
            return std::make_unique<Edit>(row, std::move(impl));
        };
        kind.setup = [](Control& control, int) {
            val& element = control.Impl().element;
            const bool readOnly = (control.Row().flags & kReadOnly) != 0;
            element.set("type", "text");
            element.set("value", std::string(control.Row().text));
            element.set("readOnly", readOnly);
            element.set("spellcheck", false);
            element.call<void>("setAttribute", val("autocomplete"), val("off"));
            if (!readOnly) {
                // The window's fields take numbers: a touch screen offers its
                // keypad of digits and the point. The key filter still decides
                // what enters the field.
                element.call<void>("setAttribute", val("inputmode"), val("decimal"));
            }
            ListenToEdit(static_cast<Edit&>(control));
        };
        return kind;
    }();
    return traits;
}

} // namespace web

// --- the face's Edit -------------------------------------------------------------

std::string Edit::Text() const {
    return Impl().element["value"].as<std::string>();
}

void Edit::SetText(std::string_view text) {
    const std::string value(text);
    if (Text() == value) {
        return;
    }
    Impl().element.set("value", value);
    web::Changed(*this);
}

bool Edit::ReadOnly() const {
    return Impl().element["readOnly"].as<bool>();
}

} // namespace platform
