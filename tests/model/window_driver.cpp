// SPDX-License-Identifier: MIT
#include "tests/model/window_driver.h"

#include "Unit1.h"
#include "platform/platform.h"

#include <cstdio>

namespace skarvel::model {

// Ties the tests to the real window: callbacks installed on the platform record error boxes and
// opened addresses, and Read gathers these with the window's texts into one WindowState. The
// constructor only installs the callbacks, so CreateWindow must run before Read or the link
// readers, which dereference form_. EditOf gives the edit behind a model field, which lets Read
// fill its edits by index. The recorded boxes, addresses and problems pile up for the driver's
// whole life, even past DestroyWindow.
platform::Edit* EditOf(TForm1& form, Field field) {
    switch (field) {
    case Field::L:
        return form.edtL;
    case Field::D:
        return form.edtD;
    case Field::BCD:
        return form.edtBCD;
    case Field::Ph:
        return form.edtPh;
    case Field::Fa0:
        return form.edtFa0;
    case Field::ST:
        return form.edtST;
    case Field::TV:
        return form.edtTV;
    case Field::TVK:
        return form.edtTVK;
    }
    return nullptr;
}

WindowDriver::WindowDriver(BoxMode boxMode, OpenerMode openerMode) {
    platform::Application* application = platform::Application::Instance();
    if (boxMode == BoxMode::Record) {
        application->SetErrorPresenter(
            [this](const std::string& title, const std::string& text) { BoxShown(title, text); });
    } else {
        application->SetErrorPresenter({});
    }
    platform::SetUrlOpener([this, openerMode](const std::string& url) {
        // Logged before the event loop may run, so an address opened from inside that loop comes
        // after this one.
        opened_.push_back(url);
        if (openerMode == OpenerMode::SpinsEventLoop) {
            RunEventLoopBriefly();
        }
        return openerMode != OpenerMode::Fails;
    });
}

WindowDriver::~WindowDriver() {
    // Has no effect if the backend's destructor already destroyed the window. The callbacks
    // capture this, so they are removed next and cannot outlive the driver.
    DestroyWindow();
    platform::SetUrlOpener({});
    platform::Application::Instance()->SetErrorPresenter({});
}

namespace {
Language gDriverLanguage = Language::SimplifiedChinese;
} // namespace

Language DriverLanguage() {
    return gDriverLanguage;
}

void SetDriverLanguage(Language language) {
    gDriverLanguage = language;
}

void WindowDriver::CreateWindow() {
    form_ = std::make_unique<TForm1>(gDriverLanguage);
    form_->Show();
}

void WindowDriver::DestroyWindow() {
    form_.reset();
}

void WindowDriver::BoxShown(const std::string& title, const std::string& text) {
    if (title != kApplicationTitle) {
        problems_.push_back("an error box titled '" + title + "'");
    }
    boxes_.push_back(text);
    // The box is already in boxes_ here, so a hook that calls Read sees it. Calling an unset
    // std::function would throw.
    if (whileBoxOpen) {
        whileBoxOpen();
    }
}

std::string WindowDriver::LinkCaption() const {
    return form_->lbl17->Caption();
}

std::string WindowDriver::LinkColour() const {
    const platform::Color colour = form_->lbl17->FontColor();
    // "#", six hex digits and the terminator fill the eight bytes: 0, 0, 255 gives "#0000ff".
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
    return text;
}

WindowState WindowDriver::Read() const {
    WindowState state;
    TForm1& form = *form_;
    for (int f = 0; f < kFieldCount; ++f) {
        state.edits[static_cast<std::size_t>(f)] = EditOf(form, static_cast<Field>(f))->Text();
    }
    state.ldRate = form.txtLDrate->Caption();
    state.tvRate = form.txtTVrate->Caption();
    for (int i = 0; i < form.cbbPC->Count(); ++i) {
        state.classes.push_back(form.cbbPC->Item(i));
    }
    state.selected = form.cbbPC->ItemIndex();
    state.standardTorque = form.StandardTorque;
    state.variationRate = form.VariationRate;
    state.linkColour = LinkColour();
    state.errorBoxes = boxes_;
    state.openedAddresses = opened_;
    state.clipboard = Clipboard();
    return state;
}

} // namespace skarvel::model
