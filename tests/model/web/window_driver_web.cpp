// SPDX-License-Identifier: MIT
// The web driver of the window model tests: the user's keys, pastes, picks and
// mouse actions as DOM events on the page's elements, with the browser's own
// part of them (inserting, copying, pasting) done by driver.js, and the real
// error dialogs read and closed after each action. The window's copy writes
// driver.js's clipboard through the clipboard API, which driver.js stands in
// for.
#include "tests/model/window_driver.h"

#include "Unit1.h"
#include "platform/platform.h"
#include "platform/web/dom.h"

#include <emscripten/val.h>

#include <string>

namespace skarvel::model {

namespace {

using emscripten::val;

// The native handle points to a val. This returns a copy of that val, which still refers to the
// same page element, so events sent through it reach the control.
val ElementOf(const platform::Control* control) {
    return *static_cast<val*>(control->NativeHandle());
}

// Looks the helper up on the emscripten module at each call; driver.js must have put it there
// before a driver is built.
val Helper() {
    return val::module_property("skarvelDriver");
}

// The box's button speaks the window's language, as a Chinese system's
// message boxes say "确定".
std::string ExpectedOkButton() {
    return DriverLanguage() == Language::SimplifiedChinese ? "确定" : "OK";
}

class WebWindowDriver : public WindowDriver {
public:
    WebWindowDriver(BoxMode boxMode, OpenerMode openerMode);
    ~WebWindowDriver() override;
    WebWindowDriver(const WebWindowDriver&) = delete;
    WebWindowDriver& operator=(const WebWindowDriver&) = delete;
    WebWindowDriver(WebWindowDriver&&) = delete;
    WebWindowDriver& operator=(WebWindowDriver&&) = delete;

    void Apply(const Action& action) override;

protected:
    std::string Clipboard() const override;
    // The page's event loop cannot run inside a test, which is one long call
    // from it: there is nothing queued that a desktop loop would deliver.
    void RunEventLoopBriefly() override {}

private:
    void ApplyKey(const val& input, const Action& action);
    void TakeBoxes();

    // True for BoxMode::RealModal, where an open dialog is read and passed to BoxShown. In any
    // other mode an open dialog is itself a problem.
    bool realBoxes_;
};

} // namespace

WebWindowDriver::WebWindowDriver(BoxMode boxMode, OpenerMode openerMode)
    : WindowDriver(boxMode, openerMode), realBoxes_(boxMode == BoxMode::RealModal) {
    // The helper belongs to the module and outlasts a driver, so it is told to clear before the
    // new window exists.
    Helper().call<void>("clear");
    // In this constructor's body virtual calls already reach this class's Clipboard and
    // RunEventLoopBriefly, which they would not do from the base class's constructor. The
    // destructor likewise destroys the window while they can still be reached.
    CreateWindow();
}

WebWindowDriver::~WebWindowDriver() {
    DestroyWindow();
    // No box outlives its window.
    Helper().call<void>("closeBoxes");
}

std::string WebWindowDriver::Clipboard() const {
    return Helper().call<std::string>("clipboard");
}

void WebWindowDriver::TakeBoxes() {
    const val boxes = Helper().call<val>("openBoxes");
    const int count = boxes["length"].as<int>();
    for (int i = 0; i < count; ++i) {
        const val box = boxes[i];
        // Such a dialog is noted but not passed to BoxShown; the call after the loop still closes
        // it.
        if (!realBoxes_) {
            AddProblem("an error dialog opened although the boxes are recorded");
            continue;
        }
        // A dialog that fails these checks is still passed to BoxShown, so a wrong button counts
        // as its own problem and not as a missing box as well.
        if (!box["open"].as<bool>() || !box["modal"].as<bool>() ||
            box["role"].as<std::string>() != "alertdialog" ||
            box["buttons"].as<std::string>() != ExpectedOkButton()) {
            AddProblem("an error dialog that is not a modal alert dialog with one " +
                       ExpectedOkButton() + " button: " + box["buttons"].as<std::string>());
        }
        BoxShown(box["title"].as<std::string>(), box["text"].as<std::string>());
    }
    Helper().call<void>("closeBoxes");
}

// Expects the selection to be set already. Characters go over as UTF-8 strings, so U+00E9 is sent
// as two bytes.
void WebWindowDriver::ApplyKey(const val& input, const Action& action) {
    const val helper = Helper();
    switch (action.key) {
    case Key::Character:
        helper.call<void>("type", input, ToUtf8(std::u32string(1, action.character)));
        return;
    case Key::Control:
        helper.call<void>("control", input, ToUtf8(std::u32string(1, action.character)));
        return;
    case Key::Backspace:
        helper.call<void>("backspace", input);
        return;
    case Key::Return:
        // Embind turns a std::string into a JavaScript string; a bare literal would be a raw
        // pointer, which it does not accept.
        helper.call<void>("plainKey", input, std::string("Enter"));
        return;
    case Key::Escape:
        helper.call<void>("plainKey", input, std::string("Escape"));
        return;
    case Key::Delete:
        helper.call<void>("del", input);
        return;
    case Key::ShiftDelete:
        helper.call<void>("shiftDelete", input);
        return;
    case Key::ShiftInsert:
        helper.call<void>("shiftInsert", input);
        return;
    case Key::CtrlInsert:
        helper.call<void>("ctrlInsert", input);
        return;
    }
}

void WebWindowDriver::Apply(const Action& action) {
    TForm1& form = Form();
    const val helper = Helper();
    switch (action.kind) {
    case ActionKind::Key: {
        const val input = ElementOf(EditOf(form, action.field));
        helper.call<void>("select", input, action.start, action.length);
        ApplyKey(input, action);
        break;
    }
    case ActionKind::Paste: {
        helper.call<void>("setClipboard", action.text);
        const val input = ElementOf(EditOf(form, action.field));
        helper.call<void>("select", input, action.start, action.length);
        switch (action.via) {
        case PasteVia::CtrlV:
            helper.call<void>("control", input, std::string("V"));
            break;
        case PasteVia::ShiftInsert:
            helper.call<void>("shiftInsert", input);
            break;
        case PasteVia::ContextMenu:
            helper.call<void>("menuPaste", input);
            break;
        }
        break;
    }
    case ActionKind::PickClass:
        helper.call<void>("pick", ElementOf(form.cbbPC), action.index);
        break;
    case ActionKind::ClassDown:
        helper.call<void>("step", ElementOf(form.cbbPC), 1);
        break;
    case ActionKind::ClassUp:
        helper.call<void>("step", ElementOf(form.cbbPC), -1);
        break;
    case ActionKind::MouseEnter:
        helper.call<void>("mouse", ElementOf(form.lbl17), std::string("mouseenter"));
        break;
    case ActionKind::MouseLeave:
        helper.call<void>("mouse", ElementOf(form.lbl17), std::string("mouseleave"));
        break;
    case ActionKind::Click:
        helper.call<void>("mouse", ElementOf(form.lbl17), std::string("click"));
        break;
    case ActionKind::CopyResult: {
        const platform::Shortcut& shortcut = form.FindCommand("actCopyResult").Row().shortcut;
        if (action.copyVia == CopyVia::Shortcut) {
            // Pressed wherever the focus is.
            helper.call<void>("shortcut", std::string("Key") + shortcut.key, shortcut.control,
                              shortcut.shift, shortcut.alt);
        } else {
            // The page has no context menus: what the picture's and the
            // background's menus offer on the desktop is the button beside
            // the window here, for both.
            helper.call<void>("mouse",
                              form.Impl().commands.call<val>(
                                  "querySelector", std::string("[data-command=\"actCopyResult\"]")),
                              std::string("click"));
        }
        break;
    }
    }
    TakeBoxes();
}

// The Win32 driver defines this same function, so a test program can link only one of the two.
std::unique_ptr<WindowDriver> CreateWindowDriver(BoxMode boxMode, OpenerMode openerMode) {
    return std::make_unique<WebWindowDriver>(boxMode, openerMode);
}

} // namespace skarvel::model
