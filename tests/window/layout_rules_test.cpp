// SPDX-License-Identifier: MIT
// The rules every backend builds a window by, asked of the face itself: what a
// screen reader announces for each row, which layouts are refused and with
// what message, the keyboard order, which rows keep the window's font, and
// what a key-press handler's answer does to the typed key. Each backend's own
// tests only check that these answers come through its toolkit.
#include "Unit1.h"
#include "picture/tolerance_table.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using platform::ControlKind;
using platform::ControlRow;

const ControlRow& LayoutRow(std::string_view name,
                            Language language = Language::SimplifiedChinese) {
    const auto& rows = Form1Layout(language).controls;
    const auto found = std::find_if(rows.begin(), rows.end(),
                                    [&](const ControlRow& row) { return row.name == name; });
    if (found == rows.end()) {
        throw std::logic_error("Form1 has no row " + std::string(name));
    }
    return *found;
}

ControlRow Row(std::string_view name, ControlKind kind, std::string_view parent = {},
               int tabOrder = -1) {
    ControlRow row{};
    row.name = name;
    row.kind = kind;
    row.parent = parent;
    row.width = 50;
    row.height = 20;
    row.tabOrder = tabOrder;
    return row;
}

ControlRow NameLabel(std::string_view name, std::string_view text, std::string_view field,
                     unsigned flags = platform::kNoFlags) {
    ControlRow row = Row(name, ControlKind::Label);
    row.text = text;
    row.focusControl = field;
    row.flags = flags;
    return row;
}

platform::Layout LayoutOf(const std::vector<ControlRow>& rows,
                          const std::vector<platform::CommandRow>& commands = {}) {
    return {{"Rules", "Rules", 200, 100, {}, 0, {}, {}, {}}, rows, commands};
}

// --- What a screen reader announces ------------------------------------------

struct Announcement {
    const char* control;
    std::string name;
    std::string description;
};

void PrintTo(const Announcement& row, std::ostream* out) {
    *out << row.control;
}

class Form1Announcements : public testing::TestWithParam<Announcement> {};

// A field by its label's text without the colon, its unit without the
// brackets as its description; a row no label names by its own name; a label
// and a group box by their own text.
TEST_P(Form1Announcements, FollowTheLayout) {
    const Announcement& expected = GetParam();
    const ControlRow& row = LayoutRow(expected.control);
    EXPECT_EQ(platform::AccessibleName(Form1Layout(), row), expected.name);
    EXPECT_EQ(platform::AccessibleDescription(Form1Layout(), row), expected.description);
}

INSTANTIATE_TEST_SUITE_P(
    Form1, Form1Announcements,
    testing::Values(
        Announcement{"edtL", "螺纹部长度", "mm"}, Announcement{"edtBCD", "钢球中心直径", "mm"},
        Announcement{"edtFa0", "预压负荷", "N"}, Announcement{"edtST", "标准扭矩", ""},
        Announcement{"edtTVK", "扭矩变动值（kgf·cm）", ""}, Announcement{"txtLDrate", "长径比", ""},
        Announcement{"txtTVrate", "扭矩变动率", ""}, Announcement{"cbbPC", "精度等级", ""},
        Announcement{"lbl5", "预压负荷", ""},
        // A unit label is no one's name: its own text, brackets and all.
        Announcement{"lbl15", "[N]", ""},
        Announcement{"lbl17", std::string(LayoutRow("lbl17").text), ""},
        Announcement{"img1", "扭矩变动率容许值表", picture::ToleranceTableDescription()},
        Announcement{"grp2", "输出区", ""}),
    [](const testing::TestParamInfo<Announcement>& info) {
        return std::string(info.param.control);
    });

// The English captions that abbreviate are announced in full, on the label
// and on the control it names; the others as their caption says.
TEST(Form1Announcements, EnglishSaysAbbreviatedCaptionsInFull) {
    const struct {
        const char* control;
        const char* name;
    } cases[] = {{"lbl3", "Ball centre diameter"},  {"edtBCD", "Ball centre diameter"},
                 {"lbl8", "Torque variation rate"}, {"txtTVrate", "Torque variation rate"},
                 {"edtL", "Thread length"},         {"cbbPC", "Accuracy grade"}};
    const platform::Layout& layout = Form1Layout(Language::English);
    for (const auto& expected : cases) {
        EXPECT_EQ(platform::AccessibleName(layout, LayoutRow(expected.control, Language::English)),
                  expected.name)
            << expected.control;
    }
}

// What the real layout does not show: an ASCII colon, a unit written without
// brackets, and a row's own name before the label that names it.
TEST(Announcements, ColonsBracketsAndOwnNames) {
    ControlRow named = Row("named", ControlKind::Edit);
    named.accessibleName = "own name";
    named.accessibleDescription = "own description";
    const std::vector<ControlRow> rows = {
        Row("field", ControlKind::Edit),
        named,
        NameLabel("fieldLabel", "Length:", "field"),
        NameLabel("fieldUnit", "mm", "field", platform::kUnit),
        NameLabel("namedLabel", "Not this：", "named"),
        NameLabel("namedUnit", "[N]", "named", platform::kUnit),
    };
    const platform::Layout layout = LayoutOf(rows);
    EXPECT_EQ(platform::AccessibleName(layout, rows[0]), "Length");
    EXPECT_EQ(platform::AccessibleDescription(layout, rows[0]), "mm");
    EXPECT_EQ(platform::AccessibleName(layout, rows[1]), "own name");
    EXPECT_EQ(platform::AccessibleDescription(layout, rows[1]), "own description");
    EXPECT_EQ(platform::AccessibleName(layout, rows[4]), "Not this");
    // A label that abbreviates names itself and its field in full.
    ControlRow shortLabel = NameLabel("shortLabel", "Ball dia.:", "short");
    shortLabel.accessibleName = "Ball diameter";
    const std::vector<ControlRow> abbreviated = {Row("short", ControlKind::Edit), shortLabel};
    const platform::Layout abbreviatedLayout = LayoutOf(abbreviated);
    EXPECT_EQ(platform::AccessibleName(abbreviatedLayout, abbreviated[0]), "Ball diameter");
    EXPECT_EQ(platform::AccessibleName(abbreviatedLayout, abbreviated[1]), "Ball diameter");
    // A field that no label names, with no name of its own, has none.
    const ControlRow alone = Row("alone", ControlKind::StaticText);
    EXPECT_EQ(platform::AccessibleName(layout, alone), "");
}

// --- Layouts that are refused -----------------------------------------------

struct Refusal {
    const char* name;
    std::vector<ControlRow> rows;
    std::string message;
    std::vector<platform::CommandRow> commands = {};
};

void PrintTo(const Refusal& row, std::ostream* out) {
    *out << row.name;
}

std::vector<Refusal> Refusals() {
    const ControlRow group = Row("group", ControlKind::GroupBox);
    ControlRow picture = Row("picture", ControlKind::Picture);
    return {
        {"UnknownParent",
         {Row("edit", ControlKind::Edit, "group")},
         "the control edit names no group box before it as its parent: group"},
        {"ParentIsNoGroupBox",
         {Row("other", ControlKind::Edit), Row("edit", ControlKind::Edit, "other")},
         "the control edit names no group box before it as its parent: other"},
        {"GroupBoxAfterTheRow",
         {Row("edit", ControlKind::Edit, "group"), group},
         "the control edit names no group box before it as its parent: group"},
        {"PictureWithoutData", {picture}, "the picture picture has no data"},
        {"LabelNamingNoControl",
         {NameLabel("label", "Name:", "nowhere")},
         "the label label names no control of the window: nowhere"},
        {"UnitLabelNamingNoControl",
         {Row("edit", ControlKind::Edit), NameLabel("unit", "[mm]", "edi", platform::kUnit)},
         "the label unit names no control of the window: edi"},
        // A shortcut must not take a letter the user types into a field.
        {"ShortcutWithShiftOnly",
         {},
         "the command copy has no shortcut of a letter with Ctrl or Alt",
         {{"copy", "Copy", {false, true, false, 'C'}}}},
        {"ShortcutNotALetter",
         {},
         "the command copy has no shortcut of a letter with Ctrl or Alt",
         {{"copy", "Copy", {true, false, false, '1'}}}},
        {"TwoCommandsOneShortcut",
         {},
         "the commands copy and paste share a name or a shortcut",
         {{"copy", "Copy", {false, true, true, 'C'}},
          {"paste", "Paste", {false, true, true, 'C'}}}},
        {"TwoCommandsOneName",
         {},
         "the commands copy and copy share a name or a shortcut",
         {{"copy", "Copy", {true, false, false, 'C'}},
          {"copy", "Copy", {true, false, false, 'V'}}}},
    };
}

class RefusedLayout : public testing::TestWithParam<Refusal> {};

// Refused by the face's check with its message, and by a form with the same
// message before it makes any window.
TEST_P(RefusedLayout, NamesTheRowAndWhatIsWrong) {
    const Refusal& refusal = GetParam();
    const platform::Layout layout = LayoutOf(refusal.rows, refusal.commands);
    const auto messageOf = [](const std::function<void()>& attempt) -> std::string {
        try {
            attempt();
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "(accepted)";
    };
    EXPECT_EQ(messageOf([&] { platform::CheckLayout(layout); }), refusal.message);
    EXPECT_EQ(messageOf([&] { platform::Form form(layout); }), refusal.message);
}

INSTANTIATE_TEST_SUITE_P(Rows, RefusedLayout, testing::ValuesIn(Refusals()),
                         [](const testing::TestParamInfo<Refusal>& info) {
                             return std::string(info.param.name);
                         });

TEST(CheckLayout, AcceptsTheProgramsLayout) {
    EXPECT_NO_THROW(platform::CheckLayout(Form1Layout()));
}

// The window's one command, in each language, and how a menu writes its
// shortcut.
TEST(Commands, CopyResultIsAltShiftCInEveryLanguage) {
    for (const Language language : kLanguages) {
        const auto commands = Form1Layout(language).commands;
        ASSERT_EQ(commands.size(), 1U);
        EXPECT_EQ(commands[0].name, "actCopyResult");
        EXPECT_EQ(commands[0].caption, WindowText(TextId::CopyResultCommand, language));
        EXPECT_EQ(platform::ShortcutText(commands[0].shortcut), "Alt+Shift+C");
    }
    EXPECT_EQ(platform::ShortcutText({true, true, true, 'K'}), "Ctrl+Alt+Shift+K");
    EXPECT_EQ(platform::ShortcutText({true, false, false, 'R'}), "Ctrl+R");
}

// --- The keyboard order ---------------------------------------------------------

struct Order {
    const char* name;
    std::vector<ControlRow> rows;
    std::vector<std::string> expected;
};

void PrintTo(const Order& row, std::ostream* out) {
    *out << row.name;
}

std::vector<std::string> NamesInKeyboardOrder(const platform::Layout& layout) {
    std::vector<std::string> names;
    for (const std::size_t i : platform::KeyboardOrder(layout)) {
        names.emplace_back(layout.controls[i].name);
    }
    return names;
}

std::vector<Order> Orders() {
    return {
        {"ByTabOrderNotByTable",
         {Row("a", ControlKind::Edit, "", 1), Row("b", ControlKind::Edit, "", 0)},
         {"b", "a"}},
        {"AGroupsControlsFollowTheGroup",
         {Row("g", ControlKind::GroupBox, "", 0), Row("x", ControlKind::Edit, "", 0),
          Row("c", ControlKind::Edit, "g", 0)},
         {"g", "c", "x"}},
        {"InsideAGroupOutsideTheOrderComesLast",
         {Row("g", ControlKind::GroupBox), Row("c", ControlKind::Edit, "g", 0),
          Row("d", ControlKind::Edit, "", 0)},
         {"d", "g", "c"}},
        {"ANameLabelGoesBeforeItsFieldAUnitLabelDoesNot",
         {NameLabel("u", "[mm]", "f", platform::kUnit), Row("f", ControlKind::Edit, "", 0),
          NameLabel("n", "Length:", "f")},
         {"n", "f", "u"}},
    };
}

class KeyboardOrder : public testing::TestWithParam<Order> {};

TEST_P(KeyboardOrder, FollowsTheTabOrdersFromTheWindowDown) {
    const Order& order = GetParam();
    EXPECT_EQ(NamesInKeyboardOrder(LayoutOf(order.rows)), order.expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, KeyboardOrder, testing::ValuesIn(Orders()),
                         [](const testing::TestParamInfo<Order>& info) {
                             return std::string(info.param.name);
                         });

// The input group, each field after its name label, then the output group;
// the controls the keyboard does not reach (the picture, the links, the units)
// follow in the table's order.
TEST(KeyboardOrderOfForm1, GroupByGroupEachFieldAfterItsLabel) {
    const std::vector<std::string> expected = {
        "grp1",      "lbl1",  "edtL",   "lbl2",  "edtD",      "lbl3",  "edtBCD", "lbl4",
        "edtPh",     "lbl5",  "edtFa0", "lbl6",  "txtLDrate", "lbl7",  "cbbPC",  "lbl8",
        "txtTVrate", "grp2",  "lbl9",   "edtST", "lbl10",     "edtTV", "edtTVK", "img1",
        "lbl16",     "lbl17", "lbl11",  "lbl12", "lbl13",     "lbl14", "lbl15"};
    EXPECT_EQ(NamesInKeyboardOrder(Form1Layout()), expected);
}

// --- Fonts ----------------------------------------------------------------------

struct FontCase {
    const char* name;
    platform::FontSpec font;
    bool inherits;
};

void PrintTo(const FontCase& row, std::ostream* out) {
    *out << row.name;
}

class WindowFont : public testing::TestWithParam<FontCase> {};

TEST_P(WindowFont, IsInheritedOnlyByARowWhoseFontIsEmpty) {
    EXPECT_EQ(platform::InheritsWindowFont(GetParam().font), GetParam().inherits);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, WindowFont,
    testing::Values(FontCase{"Empty", {}, true},
                    FontCase{"CharsetAlone", {{}, 0, false, platform::Charset::Ansi}, true},
                    FontCase{"Family", {"Arial", 0, false, platform::Charset::Default}, false},
                    FontCase{"Size", {{}, 8, false, platform::Charset::Default}, false},
                    FontCase{"Underline", {{}, 0, true, platform::Charset::Default}, false}),
    [](const testing::TestParamInfo<FontCase>& info) { return std::string(info.param.name); });

// --- The key-press handler ---------------------------------------------------------

struct KeyCase {
    const char* name;
    std::function<void(char32_t&)> handler; // empty: none bound
    char32_t typed;
    char32_t left;
    int reported; // failures shown to the user
};

void PrintTo(const KeyCase& row, std::ostream* out) {
    *out << row.name;
}

class KeyFilter : public testing::TestWithParam<KeyCase> {
protected:
    void SetUp() override {
        previous_ = platform::Application::Instance()->SetErrorPresenter(
            [this](const std::string&, const std::string&) { ++reported_; });
    }
    void TearDown() override {
        platform::Application::Instance()->SetErrorPresenter(std::move(previous_));
    }

    int reported_ = 0;

private:
    platform::ErrorPresenter previous_;
};

TEST_P(KeyFilter, AFailedHandlerRejectsTheKey) {
    const KeyCase& key = GetParam();
    const ControlRow row = Row("edit", ControlKind::Edit);
    // The rule needs no toolkit: an edit face without a backend behind it.
    platform::Edit edit(row, nullptr);
    edit.OnKeyPress = key.handler;
    EXPECT_EQ(platform::FilteredKey(edit, key.typed), key.left);
    EXPECT_EQ(reported_, key.reported);
}

INSTANTIATE_TEST_SUITE_P(
    Handlers, KeyFilter,
    testing::Values(KeyCase{"None", {}, U'7', U'7', 0},
                    KeyCase{"Accepts", [](char32_t&) {}, U'7', U'7', 0},
                    KeyCase{"Discards", [](char32_t& k) { k = 0; }, U'x', 0, 0},
                    KeyCase{"Replaces", [](char32_t& k) { k = U'.'; }, U',', U'.', 0},
                    KeyCase{"FailsAfterAccepting",
                            [](char32_t&) { throw std::runtime_error("broken filter"); }, U'7', 0,
                            1},
                    KeyCase{"FailsAfterReplacing",
                            [](char32_t& k) {
                                k = U'8';
                                throw std::runtime_error("broken filter");
                            },
                            U'7', 0, 1}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

} // namespace
