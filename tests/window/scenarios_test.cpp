// SPDX-License-Identifier: MIT
// The calculator window driven as a user drives it, through the driver of the
// backend it is built with: start-up, editing key by key, emptying inputs,
// the key filter, failures, a long screw, the link label, the screw's place
// marked on the table picture and the reason no grade is offered, the copied
// result. Every expected text is written out here.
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

// Where the window says the screw stands in the table: the picture's mark (in
// the words of MarkText), the reason no grade is offered (the picture's note,
// and the class list's tool tip and description), and the sentence that opens
// the picture's description.
struct Place {
    std::string mark;
    std::string note;
    std::string toolTip;
    std::string description;
    std::string sentence;
    friend bool operator==(const Place&, const Place&) = default;
};

void PrintTo(const Place& p, std::ostream* out) {
    *out << "mark=[" << p.mark << "] note=[" << p.note << "] tool tip=[" << p.toolTip
         << "] description=[" << p.description << "] sentence=[" << p.sentence << "]";
}

Place PlaceBy(const WindowState& state) {
    return Place{state.mark, state.note, state.classToolTip, state.classDescription,
                 state.placeSentence};
}

// The place the window shows: a mark, a reason shown in all three places, and
// the sentence.
Place Marked(std::string mark, const std::string& reason, std::string sentence) {
    return Place{std::move(mark), reason, reason, reason, std::move(sentence)};
}

// The same leaving the sentence aside.
Place MarkAndReason(const WindowState& state) {
    Place place = PlaceBy(state);
    place.sentence.clear();
    return place;
}

// The text of the driver's language.
std::string Say(const char* chinese, const char* english) {
    return DriverLanguage() == Language::English ? english : chinese;
}

const std::string& Text(const WindowState& state, Field field) {
    return state.edits[static_cast<std::size_t>(field)];
}

const std::string kNone = "----";
const std::vector<std::string> kAllClasses = {"C0", "C1", "C3", "C5", "C7"};
const Shown kStartUp = {"32.5",      "±30%", "865 N.mm", "0.61~1.12 N.m", "6.17~11.46 Kgf.cm",
                        kAllClasses, 2};
const std::string kNotANumber = " is not a valid floating point value.";
const Place kNoPlace = {};
const std::string kStartUpMark = "row 2 in UpTo4000Ratio40: C0 C1 C3 C5 C7; C3 picked";
const std::string kStartUpMarkUnpicked = "row 2 in UpTo4000Ratio40: C0 C1 C3 C5 C7";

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
    // The default screw's cells, C3's most strongly: its rate is the one shown.
    EXPECT_EQ(PlaceBy(state),
              Marked(kStartUpMark, "",
                     Say("标准扭矩865 N·mm：600–1000档；有效螺纹长度4000 mm以下、长径比40以下；"
                         "可选C0至C7级；已选C3级：±30 %",
                         "Standard torque 865 N·mm: row 600–1000; thread length up to 4000 mm, "
                         "L/D up to 40; grades C0 to C7 offered; C3 picked: ±30 %")));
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

// The reason a torque at or below the first row of the short screws' groups
// offers no grade.
std::string BelowFirstRow(const char* torque) {
    return DriverLanguage() == Language::English
               ? std::string("No grade is offered: the standard torque (") + torque +
                     " N·mm) is at or below the table's first row (200 N·mm)."
               : std::string("无可选精度等级：标准扭矩（") + torque +
                     " N·mm）未超过表中第一档的下限（200 N·mm）。";
}

// Every intermediate text of an edit recomputes; the empty one blanks. A
// torque below the table marks nothing and says why; the empty text empties
// the list, so nothing is said at all.
TEST_F(Scenarios, PreloadReplacedKeyByKeyThenC5Picked) {
    struct Step {
        Action action;
        const char* preload;
        Shown shown;
        std::string mark;
        std::string reason;
    };
    const std::vector<std::string> none;
    const std::vector<Step> steps = {
        {Stroke(Field::Fa0, Key::Backspace),
         "300",
         {"32.5", kNone, "86 N.mm", kNone, kNone, none, -1},
         "",
         BelowFirstRow("86")},
        {Stroke(Field::Fa0, Key::Backspace),
         "30",
         {"32.5", kNone, "9 N.mm", kNone, kNone, none, -1},
         "",
         BelowFirstRow("9")},
        {Stroke(Field::Fa0, Key::Backspace),
         "3",
         {"32.5", kNone, "1 N.mm", kNone, kNone, none, -1},
         "",
         BelowFirstRow("1")},
        {Stroke(Field::Fa0, Key::Backspace),
         "",
         {"32.5", kNone, kNone, kNone, kNone, none, -1},
         "",
         ""},
        {Type(Field::Fa0, U'1'),
         "1",
         {"32.5", kNone, "0 N.mm", kNone, kNone, none, -1},
         "",
         BelowFirstRow("0")},
        {Type(Field::Fa0, U'0'),
         "10",
         {"32.5", kNone, "3 N.mm", kNone, kNone, none, -1},
         "",
         BelowFirstRow("3")},
        {Type(Field::Fa0, U'0'),
         "100",
         {"32.5", kNone, "29 N.mm", kNone, kNone, none, -1},
         "",
         BelowFirstRow("29")},
        {Type(Field::Fa0, U'0'),
         "1000",
         {"32.5", kNone, "288 N.mm", kNone, kNone, {"C0", "C1", "C3", "C5"}, -1},
         "row 0 in UpTo4000Ratio40: C0 C1 C3 C5",
         ""},
    };
    for (const Step& step : steps) {
        const WindowState state = Do(step.action);
        ASSERT_EQ(Text(state, Field::Fa0), step.preload);
        ASSERT_EQ(ShownBy(state), step.shown) << "after " << Describe(step.action);
        EXPECT_EQ(MarkAndReason(state), Marked(step.mark, step.reason, ""))
            << "after " << Describe(step.action) << " to " << step.preload;
        // The sentence says the torque and gives the same reason.
        if (step.preload == std::string("300")) {
            EXPECT_EQ(
                state.placeSentence,
                Say("标准扭矩86 N·mm：不在表中任一档；有效螺纹长度4000 mm以下、长径比40以下；"
                    "无可选精度等级。无可选精度等级：标准扭矩（86 N·mm）未超过表中第一档的下限"
                    "（200 N·mm）。",
                    "Standard torque 86 N·mm: no row of the table; thread length up to 4000 "
                    "mm, L/D up to 40; no grade offered. No grade is offered: the standard "
                    "torque (86 N·mm) is at or below the table's first row (200 N·mm)."));
        }
    }
    // The refilled list picks nothing: the cells are marked, none most strongly.
    EXPECT_EQ(
        driver_->Read().placeSentence,
        Say("标准扭矩288 N·mm：200–400档；有效螺纹长度4000 mm以下、长径比40以下；可选C0至C5级",
            "Standard torque 288 N·mm: row 200–400; thread length up to 4000 mm, L/D up to "
            "40; grades C0 to C5 offered"));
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
    EXPECT_EQ(PlaceBy(picked),
              Marked("row 0 in UpTo4000Ratio40: C0 C1 C3 C5; C5 picked", "",
                     Say("标准扭矩288 N·mm：200–400档；有效螺纹长度4000 mm以下、长径比40以下；"
                         "可选C0至C5级；已选C5级：±50 %",
                         "Standard torque 288 N·mm: row 200–400; thread length up to 4000 mm, "
                         "L/D up to 40; grades C0 to C5 offered; C5 picked: ±50 %")));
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
    // An emptied list is no place in the table: no mark, no reason.
    EXPECT_EQ(PlaceBy(state), kNoPlace);
    // Nothing to pick from.
    state = Do(Simple(ActionKind::ClassDown));
    EXPECT_EQ(ShownBy(state), row.shown);
    EXPECT_EQ(PlaceBy(state), kNoPlace);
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
    EXPECT_EQ(state.mark, kStartUpMark);

    // The refill fails before the list is touched: the mark stays as it was.
    state = Do(Stroke(Field::Fa0, Key::Backspace));
    ExpectBox(badLength);
    EXPECT_EQ(state.errorBoxes, expectedBoxes_);
    Shown afterTorque = kStartUp;
    afterTorque.torque = "86 N.mm";
    EXPECT_EQ(ShownBy(state), afterTorque);
    EXPECT_EQ(MarkAndReason(state), Marked(kStartUpMark, "", ""));

    // The pick's lookup fails: no cell holds the rate shown any more.
    state = Pick("C7");
    ExpectBox(badLength);
    EXPECT_EQ(state.errorBoxes, expectedBoxes_);
    afterTorque.selected = 4;
    EXPECT_EQ(ShownBy(state), afterTorque);
    EXPECT_EQ(state.variationRate, 0.30);
    EXPECT_EQ(PlaceBy(state),
              Marked(kStartUpMarkUnpicked, "",
                     Say("标准扭矩865 N·mm：600–1000档；有效螺纹长度4000 mm以下、长径比40以下；"
                         "可选C0至C7级",
                         "Standard torque 865 N·mm: row 600–1000; thread length up to 4000 mm, "
                         "L/D up to 40; grades C0 to C7 offered")));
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
    const Place tooLong = MarkAndReason(state);
    EXPECT_EQ(tooLong, Marked("",
                              Say("无可选精度等级：有效螺纹长度（12000 mm）超过10000 mm。",
                                  "No grade is offered: the thread length (12000 mm) is above "
                                  "10000 mm."),
                              ""));
    state = Do(Simple(ActionKind::ClassDown));
    EXPECT_EQ(ShownBy(state), nothing);
    // A refill from a torque input stays empty too.
    state = Do(Type(Field::Fa0, U'0'));
    EXPECT_EQ(ShownBy(state), (Shown{"300", kNone, "8646 N.mm", kNone, kNone, {}, -1}));
    EXPECT_EQ(MarkAndReason(state), tooLong);
}

// A screw the table offers no grade for: nothing is marked, the note on the
// picture, the class list's tool tip and description say why, and the
// picture's description says where the screw stands and why.
struct NoGrade {
    const char* name;
    const char* length;
    const char* ratio;
    const char* reasonChinese;
    const char* reasonEnglish;
    const char* sentenceChinese;
    const char* sentenceEnglish;
};

void PrintTo(const NoGrade& row, std::ostream* out) {
    *out << row.name;
}

class NoGradeOffered : public Scenarios, public testing::WithParamInterface<NoGrade> {};

TEST_P(NoGradeOffered, MarksNothingAndSaysWhy) {
    const NoGrade& row = GetParam();
    WindowState state = Do(Paste(Field::L, row.length));
    EXPECT_EQ(state.ldRate, row.ratio);
    EXPECT_TRUE(state.classes.empty());
    const std::string reason = Say(row.reasonChinese, row.reasonEnglish);
    EXPECT_EQ(PlaceBy(state), Marked("", reason, Say(row.sentenceChinese, row.sentenceEnglish)));
    // Nothing to pick: the reason stays.
    state = Do(Simple(ActionKind::ClassDown));
    EXPECT_EQ(MarkAndReason(state), Marked("", reason, ""));
}

INSTANTIATE_TEST_SUITE_P(
    Screws, NoGradeOffered,
    testing::Values(
        NoGrade{"LongerThanTheTable", "12000", "300",
                "无可选精度等级：有效螺纹长度（12000 mm）超过10000 mm。",
                "No grade is offered: the thread length (12000 mm) is above 10000 mm.",
                "标准扭矩865 N·mm：600–1000档；有效螺纹长度超过10000 mm；无可选精度等级。"
                "无可选精度等级：有效螺纹长度（12000 mm）超过10000 mm。",
                "Standard torque 865 N·mm: row 600–1000; thread length over 10000 mm; no grade "
                "offered. No grade is offered: the thread length (12000 mm) is above 10000 mm."},
        NoGrade{
            "RatioAboveTheTable", "2401", "60.025",
            "无可选精度等级：有效螺纹长度4000 mm以下时，长径比（60.025）超过60。",
            "No grade is offered: the L/D ratio (60.025) is above 60 for a thread length up "
            "to 4000 mm.",
            "标准扭矩865 N·mm：600–1000档；有效螺纹长度4000 mm以下、长径比超过60；"
            "无可选精度等级。无可选精度等级：有效螺纹长度4000 mm以下时，长径比（60.025）超过60。",
            "Standard torque 865 N·mm: row 600–1000; thread length up to 4000 mm, L/D over "
            "60; no grade offered. No grade is offered: the L/D ratio (60.025) is above 60 for "
            "a thread length up to 4000 mm."}),
    [](const testing::TestParamInfo<NoGrade>& info) { return std::string(info.param.name); });

std::string CopyViaName(CopyVia via) {
    return via == CopyVia::Shortcut      ? "Shortcut"
           : via == CopyVia::PictureMenu ? "PictureMenu"
                                         : "BackgroundMenu";
}

} // namespace

namespace skarvel::model {
// Found by argument-dependent lookup, so the failure reports name the way.
void PrintTo(CopyVia via, std::ostream* out) {
    *out << CopyViaName(via);
}
} // namespace skarvel::model

namespace {

// Copying the result puts the inputs, the ratio and the torque on the
// clipboard, and the class, its rate and both bands when a class is picked;
// the same text whichever way it is asked for, and nothing else changes.
class CopyingTheResult : public Scenarios, public testing::WithParamInterface<CopyVia> {
protected:
    std::string Copy() {
        const WindowState before = driver_->Read();
        Action action;
        action.kind = ActionKind::CopyResult;
        action.copyVia = GetParam();
        WindowState after = Do(action);
        // Checked against the window's own account of its result as well.
        EXPECT_EQ(after.clipboard, OnClipboard(driver_->Form().ResultSummary()));
        std::string copied = after.clipboard;
        after.clipboard = before.clipboard;
        EXPECT_EQ(after, before) << Difference(after, before);
        return copied;
    }
};

TEST_P(CopyingTheResult, WithAndWithoutAPickedClass) {
    // At start-up C3 is picked.
    EXPECT_EQ(Copy(), OnClipboard(Say("螺纹部长度：1300 mm\n"
                                      "丝杠轴外径：40 mm\n"
                                      "钢球中心直径：41.75 mm\n"
                                      "导程：10 mm\n"
                                      "预压负荷：3000 N\n"
                                      "长径比：32.5\n"
                                      "标准扭矩：865 N.mm\n"
                                      "精度等级：C3\n"
                                      "扭矩变动率：±30%\n"
                                      "扭矩变动值：0.61~1.12 N.m\n"
                                      "扭矩变动值（kgf·cm）：6.17~11.46 Kgf.cm\n",
                                      "Thread length: 1300 mm\n"
                                      "Shaft diameter: 40 mm\n"
                                      "Ball centre diameter: 41.75 mm\n"
                                      "Lead: 10 mm\n"
                                      "Preload: 3000 N\n"
                                      "L/D ratio: 32.5\n"
                                      "Standard torque: 865 N.mm\n"
                                      "Accuracy grade: C3\n"
                                      "Torque variation rate: ±30%\n"
                                      "Torque variation: 0.61~1.12 N.m\n"
                                      "Torque variation (kgf·cm): 6.17~11.46 Kgf.cm\n")));

    // A refilled list has no class picked: the rate and the bands are left out.
    Do(Paste(Field::Fa0, "1000"));
    EXPECT_EQ(Copy(), OnClipboard(Say("螺纹部长度：1300 mm\n"
                                      "丝杠轴外径：40 mm\n"
                                      "钢球中心直径：41.75 mm\n"
                                      "导程：10 mm\n"
                                      "预压负荷：1000 N\n"
                                      "长径比：32.5\n"
                                      "标准扭矩：288 N.mm\n",
                                      "Thread length: 1300 mm\n"
                                      "Shaft diameter: 40 mm\n"
                                      "Ball centre diameter: 41.75 mm\n"
                                      "Lead: 10 mm\n"
                                      "Preload: 1000 N\n"
                                      "L/D ratio: 32.5\n"
                                      "Standard torque: 288 N.mm\n")));

    Pick("C5");
    EXPECT_EQ(Copy(), OnClipboard(Say("螺纹部长度：1300 mm\n"
                                      "丝杠轴外径：40 mm\n"
                                      "钢球中心直径：41.75 mm\n"
                                      "导程：10 mm\n"
                                      "预压负荷：1000 N\n"
                                      "长径比：32.5\n"
                                      "标准扭矩：288 N.mm\n"
                                      "精度等级：C5\n"
                                      "扭矩变动率：±50%\n"
                                      "扭矩变动值：0.14~0.43 N.m\n"
                                      "扭矩变动值（kgf·cm）：1.47~4.41 Kgf.cm\n",
                                      "Thread length: 1300 mm\n"
                                      "Shaft diameter: 40 mm\n"
                                      "Ball centre diameter: 41.75 mm\n"
                                      "Lead: 10 mm\n"
                                      "Preload: 1000 N\n"
                                      "L/D ratio: 32.5\n"
                                      "Standard torque: 288 N.mm\n"
                                      "Accuracy grade: C5\n"
                                      "Torque variation rate: ±50%\n"
                                      "Torque variation: 0.14~0.43 N.m\n"
                                      "Torque variation (kgf·cm): 1.47~4.41 Kgf.cm\n")));
}

INSTANTIATE_TEST_SUITE_P(Ways, CopyingTheResult,
                         testing::Values(CopyVia::Shortcut, CopyVia::PictureMenu,
                                         CopyVia::BackgroundMenu),
                         [](const testing::TestParamInfo<CopyVia>& info) {
                             return CopyViaName(info.param);
                         });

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
