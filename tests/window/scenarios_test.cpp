// SPDX-License-Identifier: MIT
// The calculator window driven as a user drives it, through the driver of the
// backend it is built with: start-up, editing key by key, emptying inputs,
// the key filter, failures, a long screw, the link label. Every expected text
// is written out here.
#include "Unit1.h"
#include "tests/model/window_driver.h"
#include "tests/model/window_model.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace skarvel::model;

// Everything the window shows besides its five inputs.
struct Shown {
    std::string ratio;
    std::string rate;
    std::string torque;
    std::string rangeNm;
    std::string rangeKgfcm;
    std::vector<std::string> classes;
    int selected = -1;
    friend bool operator==(const Shown&, const Shown&) = default;
};

void PrintTo(const Shown& d, std::ostream* out) {
    *out << "ratio=" << d.ratio << " rate=" << d.rate << " torque=" << d.torque
         << " N.m=" << d.rangeNm << " Kgf.cm=" << d.rangeKgfcm << " classes=[";
    for (std::size_t i = 0; i < d.classes.size(); ++i) {
        *out << (i ? " " : "") << d.classes[i];
    }
    *out << "] selected=" << d.selected;
}

Shown ShownBy(const WindowState& state) {
    return Shown{state.ldRate,
                 state.tvRate,
                 state.edits[static_cast<std::size_t>(Field::ST)],
                 state.edits[static_cast<std::size_t>(Field::TV)],
                 state.edits[static_cast<std::size_t>(Field::TVK)],
                 state.classes,
                 state.selected};
}

const std::string& Text(const WindowState& state, Field field) {
    return state.edits[static_cast<std::size_t>(field)];
}

const std::string kNone = "----";
const std::vector<std::string> kAllClasses = {"C0", "C1", "C3", "C5", "C7"};
const Shown kStartUp = {"32.5",      "±30%", "865 N.mm", "0.61~1.12 N.m", "6.17~11.46 Kgf.cm",
                        kAllClasses, 2};
const std::string kNotANumber = " is not a valid floating point value.";

constexpr int kEnd = 1 << 20;

// A key stroke with the cursor at `start` (and `length` characters selected).
Action Stroke(Field field, Key key, char32_t character = 0, int start = kEnd, int length = 0) {
    Action action;
    action.field = field;
    action.key = key;
    action.character = character;
    action.start = start;
    action.length = length;
    return action;
}

Action Type(Field field, char32_t character, int start = kEnd, int length = 0) {
    return Stroke(field, Key::Character, character, start, length);
}

Action Paste(Field field, std::string text, int start = 0, int length = kEnd) {
    Action action;
    action.kind = ActionKind::Paste;
    action.field = field;
    action.start = start;
    action.length = length;
    action.text = std::move(text);
    return action;
}

Action Simple(ActionKind kind) {
    Action action;
    action.kind = kind;
    return action;
}

class Scenarios : public testing::Test {
protected:
    void SetUp() override { driver_ = CreateWindowDriver(BoxMode::Record, OpenerMode::Succeeds); }

    void TearDown() override {
        EXPECT_TRUE(driver_->Problems().empty()) << driver_->Problems().front();
        // A box no test expected.
        EXPECT_EQ(driver_->Read().errorBoxes, expectedBoxes_);
        driver_.reset();
    }

    WindowState Do(const Action& action) {
        driver_->Apply(action);
        return driver_->Read();
    }

    // Picks a class of the list by its text, as the user does with the mouse.
    WindowState Pick(const std::string& item) {
        const WindowState state = driver_->Read();
        Action action;
        action.kind = ActionKind::PickClass;
        action.index = -1;
        for (std::size_t i = 0; i < state.classes.size(); ++i) {
            if (state.classes[i] == item) {
                action.index = static_cast<int>(i);
            }
        }
        EXPECT_GE(action.index, 0) << item << " is not offered";
        return Do(action);
    }

    // The boxes the test expects, in addition to the ones before.
    void ExpectBox(const std::string& text) { expectedBoxes_.push_back(text); }

    std::unique_ptr<WindowDriver> driver_;
    std::vector<std::string> expectedBoxes_;
};

TEST_F(Scenarios, StartUpShowsTheDefaultScrew) {
    const WindowState state = driver_->Read();
    EXPECT_EQ(Text(state, Field::L), "1300");
    EXPECT_EQ(Text(state, Field::D), "40");
    EXPECT_EQ(Text(state, Field::BCD), "41.75");
    EXPECT_EQ(Text(state, Field::Ph), "10");
    EXPECT_EQ(Text(state, Field::Fa0), "3000");
    EXPECT_EQ(ShownBy(state), kStartUp);
    EXPECT_EQ(state.variationRate, 0.30);
    EXPECT_GT(state.standardTorque, 864.59);
    EXPECT_LT(state.standardTorque, 864.60);
    // The same numbers in either language; the words are the driver's.
    EXPECT_EQ(driver_->Form().lbl1->Caption(),
              WindowText(TextId::ThreadLengthLabel, DriverLanguage()));
    EXPECT_EQ(driver_->Form().grp2->Caption(), WindowText(TextId::OutputGroup, DriverLanguage()));
}

// Each window keeps its own torque and rate: a second window is not moved by
// the first, and its class pick works from its own torque.
TEST_F(Scenarios, EachWindowKeepsItsOwnTorqueAndRate) {
    TForm1 other(DriverLanguage());
    const WindowState first = Do(Paste(Field::Fa0, "1000"));
    EXPECT_EQ(Text(first, Field::ST), "288 N.mm");
    EXPECT_EQ(Pick("C5").tvRate, "±50%");

    EXPECT_GT(other.StandardTorque, 864.59);
    EXPECT_LT(other.StandardTorque, 864.60);
    EXPECT_EQ(other.VariationRate, 0.30);
    other.cbbPCChange(); // C3 is picked in the start-up list
    EXPECT_EQ(other.txtTVrate->Caption(), "±30%");
    EXPECT_EQ(other.edtTV->Text(), "0.61~1.12 N.m");
    EXPECT_EQ(other.edtTVK->Text(), "6.17~11.46 Kgf.cm");
}

// Every intermediate text of an edit recomputes; the empty one blanks.
TEST_F(Scenarios, PreloadReplacedKeyByKeyThenC5Picked) {
    struct Step {
        Action action;
        const char* preload;
        Shown shown;
    };
    const std::vector<std::string> none;
    const std::vector<Step> steps = {
        {Stroke(Field::Fa0, Key::Backspace),
         "300",
         {"32.5", kNone, "86 N.mm", kNone, kNone, none, -1}},
        {Stroke(Field::Fa0, Key::Backspace),
         "30",
         {"32.5", kNone, "9 N.mm", kNone, kNone, none, -1}},
        {Stroke(Field::Fa0, Key::Backspace),
         "3",
         {"32.5", kNone, "1 N.mm", kNone, kNone, none, -1}},
        {Stroke(Field::Fa0, Key::Backspace), "", {"32.5", kNone, kNone, kNone, kNone, none, -1}},
        {Type(Field::Fa0, U'1'), "1", {"32.5", kNone, "0 N.mm", kNone, kNone, none, -1}},
        {Type(Field::Fa0, U'0'), "10", {"32.5", kNone, "3 N.mm", kNone, kNone, none, -1}},
        {Type(Field::Fa0, U'0'), "100", {"32.5", kNone, "29 N.mm", kNone, kNone, none, -1}},
        {Type(Field::Fa0, U'0'),
         "1000",
         {"32.5", kNone, "288 N.mm", kNone, kNone, {"C0", "C1", "C3", "C5"}, -1}},
    };
    for (const Step& step : steps) {
        const WindowState state = Do(step.action);
        ASSERT_EQ(Text(state, Field::Fa0), step.preload);
        ASSERT_EQ(ShownBy(state), step.shown) << "after " << Describe(step.action);
    }
    EXPECT_GT(driver_->Read().standardTorque, 288.19);
    EXPECT_LT(driver_->Read().standardTorque, 288.21);

    const WindowState picked = Pick("C5");
    EXPECT_EQ(ShownBy(picked), (Shown{"32.5",
                                      "±50%",
                                      "288 N.mm",
                                      "0.14~0.43 N.m",
                                      "1.47~4.41 Kgf.cm",
                                      {"C0", "C1", "C3", "C5"},
                                      3}));
    EXPECT_EQ(picked.variationRate, 0.50);
}

struct Emptying {
    const char* name;
    Field field;
    Shown shown;
};

void PrintTo(const Emptying& row, std::ostream* out) {
    *out << row.name;
}

class EmptyingAnInput : public Scenarios, public testing::WithParamInterface<Emptying> {};

TEST_P(EmptyingAnInput, BlanksItsGroupAndEmptiesTheList) {
    const Emptying& row = GetParam();
    WindowState state = Do(Stroke(row.field, Key::Backspace, 0, 0, kEnd));
    EXPECT_EQ(Text(state, row.field), "");
    EXPECT_EQ(ShownBy(state), row.shown);
    EXPECT_GT(state.standardTorque, 864.59);
    EXPECT_LT(state.standardTorque, 864.60);
    // Nothing to pick from.
    state = Do(Simple(ActionKind::ClassDown));
    EXPECT_EQ(ShownBy(state), row.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, EmptyingAnInput,
    testing::Values(
        // The ratio group blanks the ratio and keeps the torque...
        Emptying{"edtD", Field::D, {kNone, kNone, "865 N.mm", kNone, kNone, {}, -1}},
        // ...the torque group blanks the torque and keeps the ratio.
        Emptying{"edtBCD", Field::BCD, {"32.5", kNone, kNone, kNone, kNone, {}, -1}},
        Emptying{"edtPh", Field::Ph, {"32.5", kNone, kNone, kNone, kNone, {}, -1}}),
    [](const testing::TestParamInfo<Emptying>& info) { return std::string(info.param.name); });

struct Filtered {
    const char* name;
    Field field;
    const char* before;
    std::vector<Action> typedFirst; // after `before` was pasted over the field
    Action key;
    const char* after;
    const char* clipboard;
};

void PrintTo(const Filtered& row, std::ostream* out) {
    *out << row.name;
}

class KeyFilter : public Scenarios, public testing::WithParamInterface<Filtered> {};

TEST_P(KeyFilter, LetsOnlyNumberKeysThrough) {
    const Filtered& row = GetParam();
    Do(Paste(row.field, row.before));
    for (const Action& action : row.typedFirst) {
        Do(action);
    }
    // Puts "77" on the clipboard; a read-only field takes no paste.
    Do(Paste(Field::ST, "77"));
    // An intermediate text such as "." may be unusable, never an error.
    ASSERT_TRUE(driver_->Read().errorBoxes.empty());
    const WindowState state = Do(row.key);
    EXPECT_EQ(Text(state, row.field), row.after);
    EXPECT_EQ(state.clipboard, row.clipboard);
}

const Action kSelectAllThenPoint = Type(Field::BCD, U'.', 0, kEnd);

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyFilter,
    testing::Values(
        Filtered{"Digit", Field::BCD, "41.75", {}, Type(Field::BCD, U'5'), "41.755", "77"},
        Filtered{"Zero", Field::L, "13", {}, Type(Field::L, U'0'), "130", "77"},
        Filtered{"FirstPoint", Field::D, "40", {}, Type(Field::D, U'.'), "40.", "77"},
        Filtered{"SecondPoint", Field::BCD, "41.75", {}, Type(Field::BCD, U'.'), "41.75", "77"},
        Filtered{"PointInL", Field::L, "1.3", {}, Type(Field::L, U'.'), "1.3", "77"},
        Filtered{"PointInPh", Field::Ph, "1.", {}, Type(Field::Ph, U'.'), "1.", "77"},
        Filtered{"PointInFa0", Field::Fa0, ".5", {}, Type(Field::Fa0, U'.'), ".5", "77"},
        Filtered{"Letter", Field::BCD, "41.75", {}, Type(Field::BCD, U'a'), "41.75", "77"},
        Filtered{"Capital", Field::Fa0, "3000", {}, Type(Field::Fa0, U'E'), "3000", "77"},
        Filtered{"Minus", Field::Ph, "10", {}, Type(Field::Ph, U'-'), "10", "77"},
        Filtered{"Plus", Field::L, "1300", {}, Type(Field::L, U'+'), "1300", "77"},
        Filtered{"Comma", Field::D, "40", {}, Type(Field::D, U','), "40", "77"},
        Filtered{"Space", Field::BCD, "41.75", {}, Type(Field::BCD, U' '), "41.75", "77"},
        Filtered{"FullWidthDigit", Field::BCD, "41.75", {}, Type(Field::BCD, U'５'), "41.75", "77"},
        Filtered{
            "Backspace", Field::BCD, "41.75", {}, Stroke(Field::BCD, Key::Backspace), "41.7", "77"},
        Filtered{"Return", Field::BCD, "41.75", {}, Stroke(Field::BCD, Key::Return), "41.75", "77"},
        // Keys that type nothing are not filtered.
        Filtered{"DeleteAtTheEnd",
                 Field::BCD,
                 "41.75",
                 {},
                 Stroke(Field::BCD, Key::Delete),
                 "41.75",
                 "77"},
        // A "." is refused even when the one already there is about to be replaced.
        Filtered{
            "PointOverSelectedPoint", Field::BCD, "41.75", {}, kSelectAllThenPoint, "41.75", "77"},
        Filtered{"DigitOverSelection",
                 Field::BCD,
                 "41.75",
                 {},
                 Type(Field::BCD, U'9', 0, kEnd),
                 "9",
                 "77"},
        // Control codes: Ctrl+C (3) and Ctrl+V (22) pass; Ctrl+X (24), Ctrl+Z
        // (26) and Ctrl+A (1) are discarded.
        Filtered{"CtrlCCopies",
                 Field::BCD,
                 "41.75",
                 {},
                 Stroke(Field::BCD, Key::Control, U'C', 0, kEnd),
                 "41.75",
                 "41.75"},
        Filtered{"CtrlVPastes",
                 Field::BCD,
                 "41.75",
                 {},
                 Stroke(Field::BCD, Key::Control, U'V'),
                 "41.7577",
                 "77"},
        Filtered{"CtrlXDiscarded",
                 Field::BCD,
                 "41.75",
                 {},
                 Stroke(Field::BCD, Key::Control, U'X', 0, kEnd),
                 "41.75",
                 "77"},
        Filtered{"CtrlZDiscarded",
                 Field::BCD,
                 "41.75",
                 {Type(Field::BCD, U'1')},
                 Stroke(Field::BCD, Key::Control, U'Z'),
                 "41.751",
                 "77"},
        Filtered{"CtrlADiscarded",
                 Field::BCD,
                 "41.75",
                 {},
                 Stroke(Field::BCD, Key::Control, U'A'),
                 "41.75",
                 "77"}),
    [](const testing::TestParamInfo<Filtered>& info) { return std::string(info.param.name); });

TEST_F(Scenarios, PastingLettersIntoTheLeadShowsOneErrorBox) {
    WindowState state = Do(Paste(Field::Ph, "abc"));
    ExpectBox("'abc'" + kNotANumber);
    EXPECT_EQ(state.errorBoxes, expectedBoxes_);
    EXPECT_EQ(Text(state, Field::Ph), "abc");
    EXPECT_EQ(ShownBy(state), kStartUp);
    EXPECT_EQ(Text(state, Field::L), "1300");
    EXPECT_EQ(Text(state, Field::D), "40");
    EXPECT_EQ(Text(state, Field::BCD), "41.75");
    EXPECT_EQ(Text(state, Field::Fa0), "3000");

    // The window goes on working.
    state = Do(Type(Field::Ph, U'5', 0, kEnd));
    EXPECT_EQ(Text(state, Field::Ph), "5");
    EXPECT_EQ(ShownBy(state), (Shown{"32.5", kNone, "611 N.mm", kNone, kNone, kAllClasses, -1}));
    state = Pick("C0");
    EXPECT_EQ(state.tvRate, "±20%");
}

// The ratio display keeps the last good ratio after a failed change of L, so
// the next handler that reads L fails too.
TEST_F(Scenarios, FailureSurfacesInAnotherHandler) {
    const std::string badLength = "'1300x'" + kNotANumber;
    WindowState state = Do(Paste(Field::L, "x", kEnd, 0));
    ExpectBox(badLength);
    EXPECT_EQ(state.errorBoxes, expectedBoxes_);
    EXPECT_EQ(ShownBy(state), kStartUp);

    state = Do(Stroke(Field::Fa0, Key::Backspace));
    ExpectBox(badLength);
    EXPECT_EQ(state.errorBoxes, expectedBoxes_);
    Shown afterTorque = kStartUp;
    afterTorque.torque = "86 N.mm";
    EXPECT_EQ(ShownBy(state), afterTorque);

    state = Pick("C7");
    ExpectBox(badLength);
    EXPECT_EQ(state.errorBoxes, expectedBoxes_);
    afterTorque.selected = 4;
    EXPECT_EQ(ShownBy(state), afterTorque);
    EXPECT_EQ(state.variationRate, 0.30);
}

TEST_F(Scenarios, LongScrewOffersNoClass) {
    Do(Type(Field::L, U'1', 0, kEnd));
    for (const char32_t digit : std::u32string(U"2000")) {
        Do(Type(Field::L, digit));
    }
    WindowState state = driver_->Read();
    EXPECT_EQ(Text(state, Field::L), "12000");
    const Shown nothing = {"300", kNone, "865 N.mm", kNone, kNone, {}, -1};
    EXPECT_EQ(ShownBy(state), nothing);
    state = Do(Simple(ActionKind::ClassDown));
    EXPECT_EQ(ShownBy(state), nothing);
    // A refill from a torque input stays empty too.
    state = Do(Type(Field::Fa0, U'0'));
    EXPECT_EQ(ShownBy(state), (Shown{"300", kNone, "8646 N.mm", kNone, kNone, {}, -1}));
}

TEST_F(Scenarios, LinkTurnsBlueUnderTheMouseAndBlackAfter) {
    EXPECT_EQ(Do(Simple(ActionKind::MouseEnter)).linkColour, "#0000ff");
    const WindowState state = Do(Simple(ActionKind::MouseLeave));
    EXPECT_EQ(state.linkColour, "#000000");
    EXPECT_TRUE(state.openedAddresses.empty());
}

TEST_F(Scenarios, ClickOnTheLinkOpensTheAuthorsAddress) {
    const WindowState state = Do(Simple(ActionKind::Click));
    EXPECT_EQ(state.openedAddresses, std::vector<std::string>{"https://" SKARVEL_AUTHOR_URL});
    EXPECT_EQ(driver_->LinkCaption(), SKARVEL_AUTHOR_URL);
}

} // namespace
