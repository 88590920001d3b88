// SPDX-License-Identifier: MIT
// A model of the calculator window without any GUI: its state (field texts,
// class list and selection, the two unit-level values, the link colour, the
// error boxes shown so far, the addresses handed to the shell, the clipboard,
// the screw's place marked on the table picture and the reason no grade is
// offered) and what each user action does to it.
//
// The window tests drive the real window and this model with the same actions
// and compare the two after every step. The model is written from the rules of
// the window's behaviour, on top of the calculation core, and deliberately not
// from the window's code: it is the second opinion.
#pragma once

#include "Unit1Texts.h"
#include "calc/calc.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skarvel::model {

// The single-line edits of the window: the five inputs, then the three
// read-only outputs.
enum class Field { L, D, BCD, Ph, Fa0, ST, TV, TVK };
inline constexpr int kFieldCount = static_cast<int>(Field::TVK) + 1;
inline constexpr int kInputCount = static_cast<int>(Field::ST);

inline bool IsInput(Field field) {
    return static_cast<int>(field) < kInputCount;
}
std::string_view FieldName(Field field);

// One key stroke on an edit, described by the keys pressed.
enum class Key {
    Character,   // a key that types `character` (printable, any script)
    Control,     // Ctrl + the letter `character` ('A'..'Z')
    Backspace,   // types code 8
    Return,      // types code 13
    Escape,      // types code 27
    Delete,      // types nothing: deletes the selection or the next character
    ShiftDelete, // types nothing: cut
    ShiftInsert, // types nothing: paste
    CtrlInsert,  // types nothing: copy
};

// How a paste reaches the edit.
enum class PasteVia { CtrlV, ShiftInsert, ContextMenu };

enum class ActionKind {
    Key,        // select [start, start + length) in `field`, then press `key`
    Paste,      // put `text` on the clipboard, select, then paste it `via`
    PickClass,  // the user picks item `index` of the class list with the mouse
    ClassDown,  // the user presses Down on the closed class list
    ClassUp,    // the user presses Up on the closed class list
    MouseEnter, // the mouse enters the link label
    MouseLeave, // the mouse leaves it
    Click,      // the link label is clicked
    CopyResult, // the user copies the result `copyVia`
};

// How the user asks for the result to be copied.
enum class CopyVia {
    Shortcut,       // the command's shortcut, with the focus where it is
    PictureMenu,    // the context menu of the table picture
    BackgroundMenu, // the context menu of the window's background
};

struct Action {
    ActionKind kind = ActionKind::Key;
    Field field = Field::L;
    // The selection set before the key or paste, in characters; clamped to
    // the text, length 0 places only the cursor.
    int start = 0;
    int length = 0;
    Key key = Key::Character;
    char32_t character = 0;
    std::string text; // UTF-8
    PasteVia via = PasteVia::CtrlV;
    CopyVia copyVia = CopyVia::Shortcut;
    int index = 0;
};

// A readable, unambiguous account of an action, for failure reports.
std::string Describe(const Action& action);

struct WindowState {
    std::array<std::string, kFieldCount> edits; // texts of edtL .. edtTVK, UTF-8
    std::string ldRate;                         // txtLDrate
    std::string tvRate;                         // txtTVrate
    std::vector<std::string> classes;           // items of cbbPC
    int selected = -1;                          // selected item of cbbPC, -1 for none
    double standardTorque = 0;
    double variationRate = 0;
    std::string linkColour;                   // font colour of lbl17, "#rrggbb"
    std::vector<std::string> errorBoxes;      // texts of the error boxes shown, in order
    std::vector<std::string> openedAddresses; // addresses handed to the shell, in order
    std::string clipboard;                    // UTF-8
    // Beside the texts: where the table picture marks the screw (MarkText,
    // empty for no mark), the note painted over the table, the first line of
    // the picture's description (what comes before the table's own
    // description, empty when nothing does), and the class list's tool tip
    // and description.
    std::string mark;
    std::string note;
    std::string placeSentence;
    std::string classToolTip;
    std::string classDescription;

    bool operator==(const WindowState&) const = default;
};

// The mark of a place with a picked grade (an index into the core's grades,
// shown only when that cell is offered), in words: "row 2 in UpTo4000Ratio40:
// C0 C1 C3 C5 C7; C3 picked". Empty when the place offers no grade, as the
// picture then marks nothing.
std::string MarkText(const TablePlace& place, std::optional<int> pickedGrade);

// The lines of the copied result, in order: the five inputs, the L/D ratio,
// the standard torque, then (with a class picked) the class, its rate and
// the two torque bands.
inline constexpr int kSummaryLineCount = 11;
// What each line calls its figure: the names the window's layout gives the
// fields the figures are read from.
using SummaryNames = std::array<std::string, kSummaryLineCount>;

// What the system's clipboard holds once lines ending in "\n" are copied to
// it: the same text, with the lines ending in "\r\n" on Windows.
std::string OnClipboard(std::string_view lines);

// The differences between two states, one line each ("edtPh: '10' != '1'");
// empty when they are equal.
std::string Difference(const WindowState& window, const WindowState& model);

// Text editing by characters (code points) on UTF-8 strings.
std::u32string ToUtf32(std::string_view utf8);
std::string ToUtf8(std::u32string_view text);

class WindowModel {
public:
    // The window right after it was created, speaking `language`. The link
    // label's caption and its initial font colour (the window-text colour) are
    // the implementer's choice, and the names of the fields are the layout's,
    // so they are taken from the window.
    WindowModel(std::string linkCaption, std::string initialLinkColour, Language language,
                SummaryNames names);

    const WindowState& State() const noexcept { return state_; }
    WindowState& MutableState() noexcept { return state_; }

    // Applies one user action. An action that cannot happen in the current
    // state (picking from an empty list) does nothing.
    void Apply(const Action& action);

    // The change handler of an input field, as a text change of that field
    // runs it; exposed for actions that the tests inject between others.
    void FieldChanged(Field field);
    void ClassPicked();

private:
    std::string& Text(Field field) { return state_.edits[static_cast<int>(field)]; }

    void FormCreate();
    void ApplyKey(const Action& action);
    // Replaces the selection by `insert`; returns whether the field was edited.
    bool Replace(Field field, int start, int length, std::u32string_view insert);
    bool Paste(Field field, int start, int length);
    void Copy(Field field, int start, int length);

    // The handlers; each runs under the top-level failure handling.
    void RatioInputChanged();
    void TorqueInputChanged();
    void FillPrecisionClasses();
    void ShowNoVariation();
    void ShowFailure();
    // The list has been emptied: the picture marks nothing and no reason is
    // given.
    void ForgetTablePlace();
    // The mark, the note, the picture's sentence and the list's tool tip from
    // the place and the picked grade.
    void ShowTablePlace();
    // The result as the window copies it.
    std::string Summary() const;

    std::string linkCaption_;
    Language language_;
    SummaryNames names_;
    // The place the class list was last filled from, nothing since it was
    // emptied; the grade (an index into the core's grades) whose cell there
    // holds the rate shown.
    std::optional<TablePlace> listPlace_;
    std::optional<int> pickedGrade_;
    WindowState state_;
};

} // namespace skarvel::model
