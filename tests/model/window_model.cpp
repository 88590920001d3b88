// SPDX-License-Identifier: MIT
#include "tests/model/window_model.h"

#include "calc/calc.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

namespace skarvel::model {

namespace {

// Predicts, without a window, what the calculator shows after each user action. Apply routes an
// action to state_: keys and pastes edit a field through Replace, and FieldChanged then reruns the
// ratio or the torque calculation, which refills the class list. Picking a class looks up its rate
// and fills the torque ranges. The mark, note and descriptions are derived in ShowTablePlace from
// listPlace_, pickedGrade_ and the rate, so these have to be set before it runs. Describe and
// Difference put actions and mismatches into words for test reports.
constexpr std::array<std::string_view, kFieldCount> kFieldNames = {
    "edtL", "edtD", "edtBCD", "edtPh", "edtFa0", "edtST", "edtTV", "edtTVK"};

// Ctrl with a letter types the letter's place in the alphabet, hence 3 for C and 22 for V.
constexpr char32_t kBackspace = 8;
constexpr char32_t kCarriageReturn = 13;
constexpr char32_t kCtrlC = 3;
constexpr char32_t kCtrlV = 22;
constexpr char32_t kEscape = 27;

// The character a key stroke types, or 0 for keys that type none.
char32_t TypedCode(const Action& action) {
    switch (action.key) {
    case Key::Character:
        return action.character;
    case Key::Control:
        // For C this is 67 - 65 + 1 = 3, so the character has to be an upper-case letter. Ctrl+H
        // gives 8 and Ctrl+M gives 13, and from here on they act as Backspace and Return.
        return action.character - U'A' + 1;
    case Key::Backspace:
        return kBackspace;
    case Key::Return:
        return kCarriageReturn;
    case Key::Escape:
        return kEscape;
    case Key::Delete:
    case Key::ShiftDelete:
    case Key::ShiftInsert:
    case Key::CtrlInsert:
        // Zero sends ApplyKey to its second branch, which does not consult the key filter.
        return 0;
    }
    return 0;
}

// The key filter of the five inputs: digits, one ".", backspace, carriage
// return, Ctrl+C and Ctrl+V pass; everything else is discarded.
bool KeyFilterPasses(char32_t code, std::u32string_view text) {
    if (code >= U'0' && code <= U'9') {
        return true;
    }
    if (code == U'.') {
        // The whole text counts, the selected part included: with "1.5" fully selected, typing "."
        // is still refused.
        return text.find(U'.') == std::u32string_view::npos;
    }
    return code == kBackspace || code == kCarriageReturn || code == kCtrlC || code == kCtrlV;
}

// An input is usable when its text is not empty and reads as a value other
// than 0; a text that does not read at all is a failure, not "unusable".
bool Usable(const std::string& text) {
    // The empty test comes first, so an empty field counts as unusable without being parsed and
    // raises no error box.
    return !text.empty() && ParseNumber(text) != 0;
}

std::string Hex(char32_t c) {
    char buffer[16];
    // Four digits are the minimum, not the limit: a line feed gives "U+000A", and longer codes
    // print in full. The buffer holds even eight digits with the prefix and the terminator.
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
    return buffer;
}

// Makes invisible and non-ASCII characters readable in a report. A quote or backslash gets a
// backslash before it, and a line feed becomes \{U+000A}, so two texts that merely look alike can
// be told apart.
std::string EscapedText(std::string_view text) {
    std::string out = "\"";
    for (const char32_t c : ToUtf32(text)) {
        if (c == U'"' || c == U'\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            out += "\\{" + Hex(c) + "}";
        }
    }
    return out + "\"";
}

// Fits a selection to the text, counted in code points. The start is settled first because the
// room for the length depends on it: in a text of 5, start 3 with length 9 becomes 3 with 2, and
// start 8 becomes 5 with 0.
void Clamp(std::u32string_view text, int& start, int& length) {
    const int size = static_cast<int>(text.size());
    start = std::clamp(start, 0, size);
    length = std::clamp(length, 0, size - start);
}

// The unit of each input, as its unit label gives it.
constexpr std::array<std::string_view, kInputCount> kInputUnits = {"mm", "mm", "mm", "mm", "N"};

} // namespace

// Puts a mark into words for both sides: ShowTablePlace calls it for the prediction and the
// driver's MarkShown for the window. A change of wording here therefore cannot by itself cause a
// mismatch.
std::string MarkText(const TablePlace& place, std::optional<int> pickedGrade) {
    // Indexed by the value of ToleranceColumn, so the order follows its enumerators.
    constexpr std::array<std::string_view, 3> kColumnNames = {"UpTo4000Ratio40", "UpTo4000Ratio60",
                                                              "Over4000To10000"};
    const bool any =
        std::find(place.offered.begin(), place.offered.end(), true) != place.offered.end();
    // Without an offered grade there is nothing to outline, so even a known row and column give
    // the empty text.
    if (!any || !place.column || !place.row) {
        return "";
    }
    std::string text = "row " + std::to_string(*place.row) + " in " +
                       std::string(kColumnNames[static_cast<std::size_t>(*place.column)]) + ":";
    for (int g = 0; g < kGradeCount; ++g) {
        if (place.offered[static_cast<std::size_t>(g)]) {
            text += " " + std::string(kClassNames[static_cast<std::size_t>(g)]);
        }
    }
    // A picked grade is named just when it is in range and also offered, since the pick is shown
    // on one of the offered cells.
    if (pickedGrade && *pickedGrade >= 0 && *pickedGrade < kGradeCount &&
        place.offered[static_cast<std::size_t>(*pickedGrade)]) {
        text += "; " + std::string(kClassNames[static_cast<std::size_t>(*pickedGrade)]) + " picked";
    }
    return text;
}

std::string OnClipboard(std::string_view lines) {
#ifdef _WIN32
    std::string text;
    for (const char c : lines) {
        // Turns "a\nb" into "a\r\nb". The one-character view points at the loop variable, which
        // lives until the append is done.
        text += c == '\n' ? std::string_view("\r\n") : std::string_view(&c, 1);
    }
    return text;
#else
    return std::string(lines);
#endif
}

std::string_view FieldName(Field field) {
    // The field's value is the index, so kFieldNames has to keep the order of the Field
    // enumerators.
    return kFieldNames[static_cast<std::size_t>(field)];
}

// Decodes without validating, so that odd bytes still give some text to compare. The lead byte
// sets how many bytes follow and supplies the top bits; each following byte adds six more. C2 B0
// starts as 0x02 and becomes (0x02 << 6) | 0x30 = 0xB0.
std::u32string ToUtf32(std::string_view utf8) {
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        int extra = 0;
        char32_t c = byte;
        // Tested from the longest form down, because a lead byte of F0 or more also passes the two
        // tests below it.
        if (byte >= 0xF0) {
            extra = 3;
            c = byte & 0x07U;
        } else if (byte >= 0xE0) {
            extra = 2;
            c = byte & 0x0FU;
        } else if (byte >= 0xC0) {
            extra = 1;
            c = byte & 0x1FU;
        }
        ++i;
        // The bound on i ends a sequence that the text cuts short, keeping the bits read so far.
        for (int k = 0; k < extra && i < utf8.size(); ++k, ++i) {
            c = (c << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3FU);
        }
        out += c;
    }
    return out;
}

// The reverse of ToUtf32. The limits are what 7, 11 and 16 bits can hold, and the rest takes four
// bytes; U+00B0 gives 0xC0 | 2 and 0x80 | 0x30, that is C2 B0.
std::string ToUtf8(std::u32string_view text) {
    std::string out;
    for (const char32_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string Describe(const Action& action) {
    // Gives the selection as the action asks for it, before it is clamped to the field's text.
    const std::string where = " on " + std::string(FieldName(action.field)) + " selecting " +
                              std::to_string(action.start) + "+" + std::to_string(action.length);
    switch (action.kind) {
    case ActionKind::Key:
        switch (action.key) {
        case Key::Character:
            return "type " + EscapedText(ToUtf8(std::u32string(1, action.character))) + " (" +
                   Hex(action.character) + ")" + where;
        case Key::Control:
            return "press Ctrl+" + ToUtf8(std::u32string(1, action.character)) + where;
        case Key::Backspace:
            return "press Backspace" + where;
        case Key::Return:
            return "press Return" + where;
        case Key::Escape:
            return "press Escape" + where;
        case Key::Delete:
            return "press Delete" + where;
        case Key::ShiftDelete:
            return "press Shift+Delete" + where;
        case Key::ShiftInsert:
            return "press Shift+Insert" + where;
        case Key::CtrlInsert:
            return "press Ctrl+Insert" + where;
        }
        break;
    case ActionKind::Paste: {
        const char* via = action.via == PasteVia::CtrlV         ? "Ctrl+V"
                          : action.via == PasteVia::ShiftInsert ? "Shift+Insert"
                                                                : "the context menu";
        return "paste " + EscapedText(action.text) + " with " + via + where;
    }
    case ActionKind::PickClass:
        return "pick class item " + std::to_string(action.index);
    case ActionKind::ClassDown:
        return "press Down on the class list";
    case ActionKind::ClassUp:
        return "press Up on the class list";
    case ActionKind::MouseEnter:
        return "move the mouse onto the link";
    case ActionKind::MouseLeave:
        return "move the mouse off the link";
    case ActionKind::Click:
        return "click the link";
    case ActionKind::CopyResult:
        return action.copyVia == CopyVia::Shortcut      ? "copy the result with its shortcut"
               : action.copyVia == CopyVia::PictureMenu ? "copy the result from the picture's menu"
                                                        : "copy the result from the window's menu";
    }
    return "?";
}

// Compares the two states item by item as text and returns one line per mismatch, so an empty
// result means that they agree. A new member of WindowState goes unchecked until it gets a line
// here.
std::string Difference(const WindowState& window, const WindowState& model) {
    std::string out;
    const auto line = [&out](std::string_view what, const std::string& got,
                             const std::string& want) {
        if (got != want) {
            out += std::string(what) + ": window " + EscapedText(got) + ", model " +
                   EscapedText(want) + "\n";
        }
    };
    // Joins a list into one text, so that two classes read "[C0|C1]" and an empty list "[]".
    const auto list = [](const std::vector<std::string>& items) {
        std::string joined = "[";
        for (std::size_t i = 0; i < items.size(); ++i) {
            joined += (i ? "|" : "") + items[i];
        }
        return joined + "]";
    };
    const auto number = [](double value) {
        char buffer[48];
        // Seventeen significant digits tell any two different doubles apart, so comparing the
        // texts loses no difference between the numbers.
        std::snprintf(buffer, sizeof buffer, "%.17g", value);
        return std::string(buffer);
    };
    for (int f = 0; f < kFieldCount; ++f) {
        line(FieldName(static_cast<Field>(f)), window.edits[static_cast<std::size_t>(f)],
             model.edits[static_cast<std::size_t>(f)]);
    }
    line("txtLDrate", window.ldRate, model.ldRate);
    line("txtTVrate", window.tvRate, model.tvRate);
    line("cbbPC items", list(window.classes), list(model.classes));
    line("cbbPC selection", std::to_string(window.selected), std::to_string(model.selected));
    line("StandardTorque", number(window.standardTorque), number(model.standardTorque));
    line("VariationRate", number(window.variationRate), number(model.variationRate));
    line("lbl17 colour", window.linkColour, model.linkColour);
    line("error boxes", list(window.errorBoxes), list(model.errorBoxes));
    line("opened addresses", list(window.openedAddresses), list(model.openedAddresses));
    line("clipboard", window.clipboard, model.clipboard);
    line("img1 mark", window.mark, model.mark);
    line("img1 note", window.note, model.note);
    line("img1 description, first line", window.placeSentence, model.placeSentence);
    line("cbbPC tool tip", window.classToolTip, model.classToolTip);
    line("cbbPC description", window.classDescription, model.classDescription);
    return out;
}

// ---------------------------------------------------------------------------

WindowModel::WindowModel(std::string linkCaption, std::string initialLinkColour, Language language,
                         SummaryNames names)
    : linkCaption_(std::move(linkCaption)), language_(language), names_(std::move(names)) {
    // The starting colour is the window's own, taken over rather than predicted; FormCreate leaves
    // it alone.
    state_.linkColour = std::move(initialLinkColour);
    FormCreate();
}

// Sets the start-up state directly. The texts are written without FieldChanged, so the change
// handlers do not run and the class list is not emptied of its selection.
void WindowModel::FormCreate() {
    // Set outside the try, so both numbers are defined even if a calculation below fails.
    state_.standardTorque = 0;
    state_.variationRate = 0;
    Text(Field::L) = "1300";
    Text(Field::D) = "40";
    Text(Field::BCD) = "41.75";
    Text(Field::Ph) = "10";
    Text(Field::Fa0) = "3000";
    try {
        state_.ldRate =
            FormatNumber(ComputeLDRatio(ParseNumber(Text(Field::L)), ParseNumber(Text(Field::D))));
        state_.classes = {"C0", "C1", "C3", "C5", "C7"};
        // The third item, C3. The list and the rate of 0.30 are fixed here, not looked up in the
        // table as they are after an edit.
        state_.selected = 2;
        state_.variationRate = 0.30;
        state_.tvRate = RateText(state_.variationRate);
        const double torque =
            ComputeStandardTorque(ParseNumber(Text(Field::BCD)), ParseNumber(Text(Field::Ph)),
                                  ParseNumber(Text(Field::Fa0)));
        state_.standardTorque = torque;
        Text(Field::ST) = StandardTorqueText(torque);
        Text(Field::TV) = TorqueRangeNmText(torque, state_.variationRate);
        Text(Field::TVK) = TorqueRangeKgfcmText(torque, state_.variationRate);
        // The start-up list is the default screw's, and its C3 cell holds
        // the start-up rate.
        listPlace_ = PlaceInTable(ParseNumber(Text(Field::L)), ParseNumber(state_.ldRate), torque);
        // An index into the grades, unlike selected, which is a position in the list shown. The
        // two can differ once a list offers just some of the grades.
        pickedGrade_ = ClassIndex("C3");
        ShowTablePlace();
    } catch (const CalcError&) {
        ShowFailure();
    }
}

void WindowModel::Apply(const Action& action) {
    switch (action.kind) {
    case ActionKind::Key:
        ApplyKey(action);
        return;
    case ActionKind::Paste: {
        // The text reaches the clipboard before the paste is tried, so it stays there even when
        // the field refuses it.
        state_.clipboard = action.text;
        const Field field = action.field;
        // Ctrl+V is a typed character and passes the key filter; the other
        // two ways never meet it. A read-only field takes no paste.
        if (!IsInput(field)) {
            return;
        }
#ifndef _WIN32
        // The context menu offers Paste only when there is something to paste.
        // (A Windows edit offers it for any text on the clipboard, an empty
        // one too, which then replaces the selection with nothing.)
        if (action.via == PasteVia::ContextMenu && action.text.empty()) {
            return;
        }
#endif
        int start = action.start;
        int length = action.length;
        Clamp(ToUtf32(Text(field)), start, length);
        // Paste returns false when it edits nothing, and then no recalculation runs.
        if (Paste(field, start, length)) {
            FieldChanged(field);
        }
        return;
    }
    case ActionKind::PickClass:
        if (action.index < 0 || action.index >= static_cast<int>(state_.classes.size())) {
            return;
        }
#ifdef __EMSCRIPTEN__
        // A page's list reports a pick only when it changes the selection.
        if (action.index == state_.selected) {
            return;
        }
#endif
        // Picking the selected item again still runs ClassPicked, except on a page, where the test
        // above has returned.
        state_.selected = action.index;
        ClassPicked();
        return;
    case ActionKind::ClassDown:
    case ActionKind::ClassUp: {
        // The keys step to the neighbouring item; at either end nothing is
        // picked. From no selection, Down picks the first item; Up picks
        // nothing, except in a Windows list, where it picks the first item too.
        int next = state_.selected + (action.kind == ActionKind::ClassDown ? 1 : -1);
#ifdef _WIN32
        // Elsewhere the sum does it: from -1, Down gives 0, while Up gives -2 and is refused
        // below.
        if (state_.selected < 0) {
            next = 0;
        }
#endif
        // An empty list has size 0, so this refuses index 0 as well.
        if (next < 0 || next >= static_cast<int>(state_.classes.size())) {
            return;
        }
        state_.selected = next;
        ClassPicked();
        return;
    }
    case ActionKind::MouseEnter:
        state_.linkColour = "#0000ff";
        return;
    case ActionKind::MouseLeave:
        // Black, not the window-text colour the label started with.
        state_.linkColour = "#000000";
        return;
    // One entry per click, put together from the caption, to be compared with what the driver's
    // opener recorded.
    case ActionKind::Click:
        // The shell's answer is ignored, whatever it is.
        state_.openedAddresses.push_back("https://" + linkCaption_);
        return;
    case ActionKind::CopyResult:
        // Wherever it is asked for, the same text.
        state_.clipboard = OnClipboard(Summary());
        return;
    }
}

// Applies one key stroke to a field at the action's selection. Keys that type a code go through
// the key filter first, the others go straight to their edit, and the recalculation runs once at
// the end if something was edited.
void WindowModel::ApplyKey(const Action& action) {
    const Field field = action.field;
    const std::u32string text = ToUtf32(Text(field));
    int start = action.start;
    int length = action.length;
    Clamp(text, start, length);
    const char32_t code = TypedCode(action);

    if (!IsInput(field)) {
        // Read-only: no key filter, no edit; copying still works.
        if ((action.key == Key::Control && code == kCtrlC) || action.key == Key::CtrlInsert) {
            Copy(field, start, length);
        }
        return;
    }

    bool edited = false;
    if (code != 0) {
        if (!KeyFilterPasses(code, text)) {
            return;
        }
        // A selection is deleted as a whole, otherwise the character before the cursor. At the
        // start of the text nothing happens, and no recalculation follows.
        if (code == kBackspace) {
            if (length > 0) {
                edited = Replace(field, start, length, U"");
            } else if (start > 0) {
                edited = Replace(field, start - 1, 1, U"");
            }
        } else if (code == kCtrlC) {
            Copy(field, start, length);
        } else if (code == kCtrlV) {
            // The filter has passed the key, not the clipboard's text, so letters can enter a
            // field this way.
            edited = Paste(field, start, length);
        } else if (code != kCarriageReturn) {
            // Just digits and "." get this far: the filter and the branches above have taken the
            // rest.
            edited = Replace(field, start, length, std::u32string(1, code));
        }
    } else {
        switch (action.key) {
        case Key::Delete:
            if (length > 0) {
                edited = Replace(field, start, length, U"");
            } else if (start < static_cast<int>(text.size())) {
                // Deletes the character after the cursor; at the end of the text there is none and
                // nothing changes.
                edited = Replace(field, start, 1, U"");
            }
            break;
        case Key::ShiftDelete:
            if (length > 0) {
                // Copied before the deletion, while the field still holds the selected text.
                Copy(field, start, length);
                edited = Replace(field, start, length, U"");
            }
#ifdef _WIN32
            // A Windows edit without a selection deletes the character
            // before the cursor instead, copying nothing.
            else if (start > 0) {
                edited = Replace(field, start - 1, 1, U"");
            }
#endif
            break;
        case Key::ShiftInsert:
            edited = Paste(field, start, length);
            break;
        case Key::CtrlInsert:
            Copy(field, start, length);
            break;
        default:
            break;
        }
    }
    if (edited) {
        FieldChanged(field);
    }
}

// Start and length count code points and have to be clamped already, since a start beyond the text
// makes the string's replace throw. The field is decoded, edited and encoded again, so a character
// of several bytes is replaced as one.
bool WindowModel::Replace(Field field, int start, int length, std::u32string_view insert) {
    std::u32string text = ToUtf32(Text(field));
    text.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(length), insert);
    Text(field) = ToUtf8(text);
    // Every edit is a change, even one that leaves the same text behind.
    return true;
}

bool WindowModel::Paste(Field field, int start, int length) {
    // Read from the model's own state, so what an earlier copy put there is what gets pasted.
    std::u32string clip = ToUtf32(state_.clipboard);
    // A single-line field takes the line breaks of a pasted text (the copied
    // result's) its own way: a Windows edit takes the text up to the first of
    // them, a page's input drops them, a Qt line edit keeps them.
#ifdef _WIN32
    clip.resize(std::min(clip.size(), clip.find_first_of(U"\r\n")));
#elif defined(__EMSCRIPTEN__)
    std::erase_if(clip, [](char32_t c) { return c == U'\r' || c == U'\n'; });
#endif
    // An empty clipboard still replaces a selection, with nothing.
    if (clip.empty() && length == 0) {
        return false;
    }
    return Replace(field, start, length, clip);
}

void WindowModel::Copy(Field field, int start, int length) {
    // Without a selection the clipboard keeps what it had.
    if (length > 0) {
        const std::u32string text = ToUtf32(Text(field));
        state_.clipboard =
            ToUtf8(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length)));
    }
}

// Leads from an edit to its calculation: the length and diameter fields to the ratio, the other
// three inputs to the torque. The result fields have no handler.
void WindowModel::FieldChanged(Field field) {
    switch (field) {
    case Field::L:
    case Field::D:
        RatioInputChanged();
        return;
    case Field::BCD:
    case Field::Ph:
    case Field::Fa0:
        TorqueInputChanged();
        return;
    default:
        return;
    }
}

void WindowModel::ShowFailure() {
    try {
        // Rethrows the exception being handled to reach its message, so this may be called just
        // from inside a catch block; with no exception in flight the program would terminate.
        throw;
    } catch (const CalcError& e) {
        // message(), not what(): the whole text, whatever bytes it holds.
        state_.errorBoxes.push_back(ErrorBoxText(e.message()));
    }
}

void WindowModel::RatioInputChanged() {
    try {
        // Length is tested first and ends the test when unusable, so a diameter that does not read
        // raises no box while the length is empty or 0.
        if (Usable(Text(Field::L)) && Usable(Text(Field::D))) {
            const Extended l = ParseNumber(Text(Field::L));
            const Extended d = ParseNumber(Text(Field::D));
            // Stored before the call below, which reads the ratio back from this text.
            state_.ldRate = FormatNumber(ComputeLDRatio(l, d));
            FillPrecisionClasses();
        } else {
            // The list goes with the ratio, since the table place needs both. A text that fails to
            // parse does not come here: it throws, and the earlier ratio and list stay.
            state_.ldRate = kPlaceholder;
            ShowNoVariation();
            state_.classes.clear();
            state_.selected = -1;
            ForgetTablePlace();
        }
    } catch (const CalcError&) {
        ShowFailure();
    }
}

void WindowModel::TorqueInputChanged() {
    try {
        if (Usable(Text(Field::BCD)) && Usable(Text(Field::Ph)) && Usable(Text(Field::Fa0))) {
            const double torque =
                ComputeStandardTorque(ParseNumber(Text(Field::BCD)), ParseNumber(Text(Field::Ph)),
                                      ParseNumber(Text(Field::Fa0)));
            // Stored first, because FillPrecisionClasses finds the table place with it.
            state_.standardTorque = torque;
            Text(Field::ST) = StandardTorqueText(torque);
            // The placeholder means that the length or diameter is unusable; the list is already
            // empty then and stays so.
            if (state_.ldRate != kPlaceholder) {
                FillPrecisionClasses();
            }
        } else {
            // This changes the text alone: state_.standardTorque keeps its last number, and
            // Difference compares that too.
            Text(Field::ST) = kPlaceholder;
            ShowNoVariation();
            state_.classes.clear();
            state_.selected = -1;
            ForgetTablePlace();
        }
    } catch (const CalcError&) {
        ShowFailure();
    }
}

// Runs inside the handler that called it, so its failures are that handler's.
void WindowModel::FillPrecisionClasses() {
    // The parsing and the place lookup come before the first assignment, so a failure there leaves
    // the list, the selection and the mark as they were.
    const Extended l = ParseNumber(Text(Field::L));
    // The ratio matters, and is read, only up to 4000 mm.
    const Extended r = l <= 4000 ? ParseNumber(state_.ldRate) : 0;
    // Where the screw stands decides the list, so both follow it together.
    const TablePlace place = PlaceInTable(l, r, state_.standardTorque);
    state_.classes = OfferedPrecisionClasses(place);
    // A refilled list starts without a selection, even if the class picked before is still in it.
    state_.selected = -1;
    ShowNoVariation();
    listPlace_ = place;
    pickedGrade_.reset();
    ShowTablePlace();
}

void WindowModel::ForgetTablePlace() {
    listPlace_.reset();
    pickedGrade_.reset();
    ShowTablePlace();
}

void WindowModel::ShowTablePlace() {
    // Cleared first, so that without a table place these texts, and the reason below, stay empty.
    state_.mark.clear();
    state_.note.clear();
    state_.placeSentence.clear();
    std::string reason;
    if (listPlace_) {
        // Pairs the grade with the current variationRate, so the rate has to be stored before this
        // method runs.
        const std::optional<PickedClass> picked =
            pickedGrade_
                ? std::optional<PickedClass>(PickedClass{
                      kClassNames[static_cast<std::size_t>(*pickedGrade_)], state_.variationRate})
                : std::nullopt;
        reason = NoGradeSentence(*listPlace_, language_);
        state_.mark = MarkText(*listPlace_, pickedGrade_);
        state_.note = reason;
        state_.placeSentence =
            TablePlaceSentence(*listPlace_, picked ? &*picked : nullptr, language_);
        // A reason means that no grade is offered; it is then joined to the sentence, besides
        // serving as the note, tool tip and list description.
        if (!reason.empty()) {
            state_.placeSentence =
                FillIn(TextId::PlaceWithReason, {state_.placeSentence, reason}, language_);
        }
    }
    state_.classToolTip = reason;
    state_.classDescription = reason;
}

// Writes the result as lines ending in "\n", which OnClipboard adapts to the platform. Names are
// found by line number, in the order WindowDriver::LineNames collects them.
std::string WindowModel::Summary() const {
    std::string summary;
    const auto add = [&](int line, std::string_view figure) {
        summary += FillIn(TextId::SummaryItem, {names_[static_cast<std::size_t>(line)], figure},
                          language_) +
                   "\n";
    };
    // Relies on the inputs being the first values of Field, in the order of kInputUnits.
    for (int f = 0; f < kInputCount; ++f) {
        add(f, FillIn(TextId::SummaryValueUnit,
                      {state_.edits[static_cast<std::size_t>(f)],
                       kInputUnits[static_cast<std::size_t>(f)]},
                      language_));
    }
    add(kInputCount, state_.ldRate);
    add(kInputCount + 1, state_.edits[static_cast<std::size_t>(Field::ST)]);
    // Without a picked class the summary stops after 5 + 2 = 7 lines; with one it has 11.
    if (state_.selected >= 0) {
        add(kInputCount + 2, state_.classes[static_cast<std::size_t>(state_.selected)]);
        add(kInputCount + 3, state_.tvRate);
        add(kInputCount + 4, state_.edits[static_cast<std::size_t>(Field::TV)]);
        add(kInputCount + 5, state_.edits[static_cast<std::size_t>(Field::TVK)]);
    }
    return summary;
}

// No class is picked: the rate and the torque bands show the placeholder.
void WindowModel::ShowNoVariation() {
    // The number in state_.variationRate is left as it is; just the texts change.
    state_.tvRate = kPlaceholder;
    Text(Field::TV) = kPlaceholder;
    Text(Field::TVK) = kPlaceholder;
}

void WindowModel::ClassPicked() {
    // Until the class's rate is found, no cell holds the rate shown.
    pickedGrade_.reset();
    // Shown here as well as at the end, because a failure below skips the second call and the mark
    // must not keep the previous pick.
    ShowTablePlace();
    try {
        const std::string& item = state_.classes[static_cast<std::size_t>(state_.selected)];
        // The last digit is the grade's number, so "C3" gives 3; ClassIndex below gives its index
        // among the grades instead.
        const int grade = item.back() - '0';
        const Extended l = ParseNumber(Text(Field::L));
        const Extended r = l <= 4000 ? ParseNumber(state_.ldRate) : 0;
        const std::optional<double> rate = LookupVariationRate(l, r, state_.standardTorque, grade);
        // Without a rate in the table the previous one stays and fills the texts below, while
        // pickedGrade_ remains empty and no cell is marked as picked.
        if (rate) {
            state_.variationRate = *rate;
            pickedGrade_ = ClassIndex(item);
        }
        state_.tvRate = RateText(state_.variationRate);
        Text(Field::TV) = TorqueRangeNmText(state_.standardTorque, state_.variationRate);
        Text(Field::TVK) = TorqueRangeKgfcmText(state_.standardTorque, state_.variationRate);
        ShowTablePlace();
    } catch (const CalcError&) {
        ShowFailure();
    }
}

} // namespace skarvel::model
