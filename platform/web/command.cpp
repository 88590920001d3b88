// SPDX-License-Identifier: MIT
// The window's commands on the page: a button for each beside the window
// (the page has no context menu of its own, and a phone has no keyboard),
// and the command's shortcut taken from the keys of the whole page, before
// the control with the focus sees them. The shortcut is matched by the key's
// place on the keyboard (event.code), so that it is the same key whatever
// the keyboard's layout and whatever letter Option makes of it on a Mac.
#include "platform/web/dom.h"

#include <string>

namespace platform::web {

namespace {

bool Matches(const Shortcut& shortcut, const val& event) {
    // A "keydown" a script sent as a plain Event has no key code.
    const val code = event["code"];
    // The code of a letter's key, "KeyC" for C.
    const char key[] = {'K', 'e', 'y', shortcut.key, '\0'};
    return code.isString() && code.as<std::string>() == key &&
           event["ctrlKey"].as<bool>() == shortcut.control &&
           event["shiftKey"].as<bool>() == shortcut.shift &&
           event["altKey"].as<bool>() == shortcut.alt && !event["metaKey"].as<bool>();
}

// The window can take a command: it is shown, and no error box holds the
// page.
bool Ready(const backend::FormImpl& impl) {
    return impl.frame["isConnected"].as<bool>() && !impl.frame["hidden"].as<bool>() &&
           Document().call<val>("querySelector", val("dialog[open]")).isNull();
}

} // namespace

void MakeCommands(Form& form, backend::FormImpl& impl) {
    if (form.Commands().empty()) {
        return;
    }
    val bar = CreateElement("div");
    bar.set("className", "skarvel-commands");
    for (const std::unique_ptr<Command>& command : form.Commands()) {
        const CommandRow& row = command->Row();
        const std::string shortcut = ShortcutText(row.shortcut);
        val button = CreateElement("button");
        button.set("type", "button");
        button.set("className", "skarvel-command");
        button.call<void>("setAttribute", val("data-command"), val(std::string(row.name)));
        button.set("textContent", std::string(row.caption));
        button.set("title", shortcut);
        button.call<void>("setAttribute", val("aria-keyshortcuts"), val(shortcut));
        bar.call<void>("appendChild", button);
    }
    impl.commands = bar;
    Form* face = &form;
    backend::FormImpl* window = &impl;
    impl.registration =
        Listen(bar, {"click"}, [face, window](const std::string& type, const val& event) {
            if (type == "keydown") {
                for (const std::unique_ptr<Command>& command : face->Commands()) {
                    if (Matches(command->Row().shortcut, event)) {
                        // Taken from the browser and from the control with the
                        // focus, whether or not the window can run it now.
                        event.call<void>("preventDefault");
                        event.call<void>("stopPropagation");
                        if (Ready(*window)) {
                            command->Execute();
                        }
                        return;
                    }
                }
                return;
            }
            const val button = event["target"].call<val>("closest", val("button[data-command]"));
            if (!button.isNull()) {
                face->FindCommand(button.call<std::string>("getAttribute", val("data-command")))
                    .Execute();
            }
        });
    impl.stopKeys = val::module_property("skarvelListenToKeys")(impl.registration);
}

} // namespace platform::web
