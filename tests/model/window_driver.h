// Drives the real calculator window (offscreen) with the actions of the window
// model, the way a user would: key events on the edits, pastes through the
// clipboard, mouse picks from the class list, the mouse on the link label.
#pragma once

#include "tests/model/window_model.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QObject;
class TForm1;

namespace skarvel::model {

// How error boxes are met.
enum class BoxMode {
    Record,    // the application's error presenter records them
    RealModal, // the real modal message box opens and is closed once shown
};

// How the shell answers a request to open the web address.
enum class OpenerMode {
    Succeeds,       // says yes at once
    Fails,          // says no at once
    SpinsEventLoop, // runs the event loop for a while before saying yes
};

class WindowDriver {
public:
    WindowDriver(BoxMode boxMode, OpenerMode openerMode);
    ~WindowDriver();
    WindowDriver(const WindowDriver&) = delete;
    WindowDriver& operator=(const WindowDriver&) = delete;

    TForm1& Form() { return *form_; }

    // Applies an action to the window, as the user would.
    void Apply(const Action& action);

    // Everything the model predicts, read from the window.
    WindowState Read() const;

    // The caption and the initial font colour of the link label.
    std::string LinkCaption() const;
    std::string LinkColour() const;

    // Runs while an error box is open (once shown, before it is closed).
    std::function<void()> whileBoxOpen;

    // Anything seen that should never happen (a box with a wrong title or
    // icon); empty when all is well.
    const std::vector<std::string>& Problems() const { return problems_; }

private:
    void BoxShown(const std::string& title, const std::string& text);
    void PickWithMouse(int index);

    BoxMode boxMode_;
    std::unique_ptr<TForm1> form_;
    std::unique_ptr<QObject> modalCloser_;
    std::vector<std::string> boxes_;
    std::vector<std::string> opened_;
    std::vector<std::string> problems_;
};

} // namespace skarvel::model
