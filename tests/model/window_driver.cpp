// SPDX-License-Identifier: MIT
#include "tests/model/window_driver.h"

#include "Unit1.h"
#include "picture/tolerance_table.h"
#include "platform/platform.h"

#include <array>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace skarvel::model {

// Drives the window under test and turns what it shows into the model's WindowState. The
// constructor hooks the platform's error presenter and web-address opener, whose callbacks append
// to lists the driver keeps; Read joins those lists with the texts of the form's controls, found
// through EditOf. CreateWindow has to run before the form is read, because the reading methods
// dereference form_. The mark on the picture arrives as bare rectangles and is translated back to
// a table place, so that it compares with the model's text.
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
    // Read dereferences the result for fields 0 to kFieldCount - 1, so a new Field needs its own
    // case above.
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
    // The address is recorded before the answer is chosen, so a failing opener leaves it in the
    // list too. RunEventLoopBriefly is virtual and runs when an address is opened, not here, where
    // the backend's override is not yet in place.
    platform::SetUrlOpener([this, openerMode](const std::string& url) {
        opened_.push_back(url);
        if (openerMode == OpenerMode::SpinsEventLoop) {
            RunEventLoopBriefly();
        }
        return openerMode != OpenerMode::Fails;
    });
}

// Both callbacks capture this, so they are taken out before the object goes. Destroying the window
// twice is harmless, as resetting an empty form_ does nothing.
WindowDriver::~WindowDriver() {
    DestroyWindow();
    platform::SetUrlOpener({});
    platform::Application::Instance()->SetErrorPresenter({});
}

namespace {
// Read in CreateWindow, so a change reaches windows created later, not one that is already open.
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
    // Recorded before whileBoxOpen runs, so a Read made from that callback already includes this
    // box.
    boxes_.push_back(text);
    if (whileBoxOpen) {
        whileBoxOpen();
    }
}

std::string WindowDriver::LinkCaption() const {
    return form_->lbl17->Caption();
}

SummaryNames WindowDriver::LineNames() const {
    const TForm1& form = *form_;
    // The order is that of the lines in WindowModel::Summary, which finds names by position: the
    // five inputs at 0 to 4, the ratio at 5, the torque at 6, then class, rate and the two ranges
    // at 7 to 10.
    const platform::Control* const fields[kSummaryLineCount] = {
        form.edtL,  form.edtD,  form.edtBCD,    form.edtPh, form.edtFa0, form.txtLDrate,
        form.edtST, form.cbbPC, form.txtTVrate, form.edtTV, form.edtTVK};
    SummaryNames names;
    for (int i = 0; i < kSummaryLineCount; ++i) {
        names[static_cast<std::size_t>(i)] =
            platform::AccessibleName(form.FormLayout(), fields[i]->Row());
    }
    return names;
}

namespace {

std::string BoxesText(const std::vector<platform::MarkBox>& boxes) {
    constexpr const char* kLevels[] = {"band", "offered", "picked"};
    std::string text = "unrecognised boxes:";
    for (const platform::MarkBox& mark : boxes) {
        text += " " + std::string(kLevels[static_cast<int>(mark.level)]) + "(" +
                std::to_string(mark.box.left) + "," + std::to_string(mark.box.top) + " " +
                std::to_string(mark.box.width) + "x" + std::to_string(mark.box.height) + ")";
    }
    return text;
}

// The rate cell a box outlines: the column group, the row and the grade.
std::optional<std::array<int, 3>> CellOf(const platform::Rect& box) {
    for (int column = 0; column < kColumnCount; ++column) {
        for (int row = 0; row < kRowCount; ++row) {
            for (int grade = 0; grade < kGradeCount; ++grade) {
                // The try sits in the innermost loop so that a cell that throws skips just itself;
                // around the loops it would end the search.
                try {
                    if (picture::RateCellBox(static_cast<ToleranceColumn>(column), row, grade) ==
                        box) {
                        return std::array{column, row, grade};
                    }
                } catch (const std::out_of_range&) {
                    // A cell the drawing has not.
                }
            }
        }
    }
    return std::nullopt;
}

// The mark in the model's words (MarkText): the place and picked grade that
// its cell outlines stand for, when the whole mark is what the picture gives
// for them; otherwise its boxes as they are.
std::string MarkShown(const std::vector<platform::MarkBox>& boxes) {
    if (boxes.empty()) {
        return "";
    }
    TablePlace place;
    std::optional<int> picked;
    for (const platform::MarkBox& mark : boxes) {
        // Bands are not matched to a cell, but the comparison with PlaceMarkBoxes below still
        // covers them.
        if (mark.level == platform::MarkLevel::Band) {
            continue;
        }
        const std::optional<std::array<int, 3>> cell = CellOf(mark.box);
        // Row and column are set together, so testing the row is enough before reading the column.
        if (!cell || (place.row && (*place.row != (*cell)[1] ||
                                    static_cast<int>(*place.column) != (*cell)[0]))) {
            return BoxesText(boxes);
        }
        place.column = static_cast<ToleranceColumn>((*cell)[0]);
        place.row = (*cell)[1];
        place.offered[static_cast<std::size_t>((*cell)[2])] = true;
        if (mark.level == platform::MarkLevel::Picked) {
            picked = (*cell)[2];
        }
    }
    // Rebuilding the boxes from the place and comparing them, order included, catches a band or
    // outline that is extra, absent or misplaced. A mark of bands alone leaves the row unset.
    if (!place.row || picture::PlaceMarkBoxes(place, picked) != boxes) {
        return BoxesText(boxes);
    }
    return MarkText(place, picked);
}

} // namespace

std::string WindowDriver::LinkColour() const {
    const platform::Color colour = form_->lbl17->FontColor();
    // Room for "#", six hex digits and the terminator; the lower-case digits match the model's
    // "#0000ff".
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
    // Both lists run from the driver's construction on; a new window does not empty them.
    state.errorBoxes = boxes_;
    state.openedAddresses = opened_;
    state.clipboard = Clipboard();

    const platform::PictureMark& mark = form.img1->Mark();
    state.mark = MarkShown(mark.boxes);
    state.note = mark.note.text;
    if (!mark.note.text.empty() && !(mark.note == picture::NoteCell(mark.note.text))) {
        state.note += " (in a cell other than the note's)";
    }
    // The picture's description is the sentence about the place, then the
    // table's own description on the lines after it.
    const std::string& description = form.img1->Description();
    const std::string_view table = form.img1->Row().accessibleDescription;
    if (description == table) {
        state.placeSentence.clear();
    } else if (description.size() > table.size() &&
               description.compare(description.size() - table.size(), table.size(), table) == 0 &&
               description[description.size() - table.size() - 1] == '\n') {
        // With "A\nT" and the table text "T", the length is 3 - 1 - 1 = 1, which leaves "A"
        // without the line break.
        state.placeSentence = description.substr(0, description.size() - table.size() - 1);
    } else {
        state.placeSentence = "(the table's description missing) " + description;
    }
    state.classToolTip = form.cbbPC->ToolTip();
    state.classDescription = form.cbbPC->Description();
    return state;
}

} // namespace skarvel::model
