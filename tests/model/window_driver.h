// SPDX-License-Identifier: MIT
// Drives the real calculator window with the actions of the window model, the
// way a user would, and reads back everything the model predicts.
//
// This interface and its shared part (window_driver.cpp) know no toolkit: the
// error presenter, the web-address opener and the reading of the window go
// through the platform's face. Each backend adds one driver (tests/model/qt,
// tests/model/win32) that performs the keys, pastes, picks and mouse actions
// natively and reads the clipboard, and defines CreateWindowDriver.
#pragma once

#include "Unit1Texts.h"
#include "tests/model/window_model.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TForm1;
namespace platform {
class Edit;
}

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
    virtual ~WindowDriver();
    WindowDriver(const WindowDriver&) = delete;
    WindowDriver& operator=(const WindowDriver&) = delete;
    WindowDriver(WindowDriver&&) = delete;
    WindowDriver& operator=(WindowDriver&&) = delete;

    TForm1& Form() { return *form_; }

    // Applies an action to the window, as the user would.
    virtual void Apply(const Action& action) = 0;

    // Everything the model predicts, read from the window.
    WindowState Read() const;

    // The caption and the initial font colour ("#rrggbb") of the link label.
    std::string LinkCaption() const;
    std::string LinkColour() const;
    // The names the layout gives the fields the copied result reads.
    SummaryNames LineNames() const;

    // Runs while an error box is open (once shown, before it is closed).
    std::function<void()> whileBoxOpen;

    // Anything seen that should never happen (a box with a wrong title or
    // icon); empty when all is well.
    const std::vector<std::string>& Problems() const { return problems_; }

protected:
    // Installs the error presenter (BoxMode::Record) or removes it, and the
    // web-address opener. The backend's constructor ends with CreateWindow().
    WindowDriver(BoxMode boxMode, OpenerMode openerMode);

    // Creates the window and shows it.
    void CreateWindow();
    // Closes and destroys the window; the backend's destructor starts with it.
    void DestroyWindow();

    // A box was shown with this title and text (the backend reports real
    // modal boxes here; recorded ones arrive by themselves).
    void BoxShown(const std::string& title, const std::string& text);
    void AddProblem(std::string problem) { problems_.push_back(std::move(problem)); }

    // The text on the clipboard, UTF-8.
    virtual std::string Clipboard() const = 0;
    // Runs the event loop for a couple of milliseconds.
    virtual void RunEventLoopBriefly() = 0;

private:
    std::unique_ptr<TForm1> form_;
    std::vector<std::string> boxes_;
    std::vector<std::string> opened_;
    std::vector<std::string> problems_;
};

// The window's edit field of a field of the model.
platform::Edit* EditOf(TForm1& form, Field field);

// The language of the windows drivers make: Chinese unless the tests' main
// sets another (from SKARVEL_LANG).
Language DriverLanguage();
void SetDriverLanguage(Language language);

// The driver of the backend the tests are built with. Needs the application
// object.
std::unique_ptr<WindowDriver> CreateWindowDriver(BoxMode boxMode, OpenerMode openerMode);

} // namespace skarvel::model
