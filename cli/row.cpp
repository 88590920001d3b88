// SPDX-License-Identifier: MIT
#include "cli/row.h"

#include "calc/ascii.h"
#include "cli/csv_rows.h"

#include <algorithm>
#include <utility>

namespace skarvel::cli {

namespace {

// Where a conversion failure can come from: the group being tested when it
// was raised. Within a group the inputs are read in order and reading stops
// at the first unusable one, so the first input of the group whose text is the
// rejected one is the culprit.
enum class Stage { RatioGroup, TorqueGroup, Classes };

// Returns the index of the culprit in InputTexts order (L, D, dp, Ph, Fa0), or -1. The stage
// limits the search because one bad text may stand in two groups: with "abc" in both D and Fa0, a
// failure in the torque group gives 4, not 1. The class stage searches an empty range, so its
// failures name no single input.
int FailedInput(Stage stage, const ScrewTexts& screw, std::string_view rejected) {
    const std::array<std::string_view, kInputCount> texts = InputTexts(screw);
    std::size_t first = 0;
    std::size_t last = 0;
    if (stage == Stage::RatioGroup) {
        last = 2;
    } else if (stage == Stage::TorqueGroup) {
        first = 2;
        last = kInputCount;
    }
    for (std::size_t i = first; i < last; ++i) {
        if (texts[i] == rejected) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Fills the result step by step, so whatever was finished before an exception stays in it. The
// stage is a reference because the caller reads it after the throw to learn which step failed. The
// result must have been cleared first: fields that are not reached are not touched here.
void Evaluate(const ScrewTexts& screw, RowResult& out, ClassSet wanted, ClassResults results,
              Stage& stage) {
    // Set before the usability test, so that a failure raised by the test itself is also charged
    // to this group.
    stage = Stage::RatioGroup;
    const bool ratioUsable = IsRatioGroupUsable(screw.l, screw.d);
    if (ratioUsable) {
        const Extended l = ParseNumber(screw.l);
        const Extended d = ParseNumber(screw.d);
        out.ldRatio = LDRatioText(l, d);
    } else {
        // No return here: the torque does not depend on L and D, so it is still worked out when
        // the ratio cannot be.
        out.ldRatio = kPlaceholder;
    }

    stage = Stage::TorqueGroup;
    if (!IsTorqueGroupUsable(screw.dp, screw.ph, screw.fa0)) {
        out.standardTorque = kPlaceholder;
        // Without a torque there can be no classes either; classesListed stays false, which tells
        // this case from an evaluated but empty list.
        return;
    }
    const Extended dp = ParseNumber(screw.dp);
    const Extended ph = ParseNumber(screw.ph);
    const Extended fa0 = ParseNumber(screw.fa0);
    // The torque is kept before its text is made: the text alone may fail.
    const double torque = ComputeStandardTorque(dp, ph, fa0);
    StandardTorqueShown shown = ShowStandardTorque(torque);
    out.standardTorque = std::move(shown.text);
    out.standardTorqueRounded = shown.rounded;

    if (!ratioUsable) {
        return;
    }
    stage = Stage::Classes;
    // The lookup takes the ratio as displayed text but the torque unrounded. The rate lookup below
    // is given the same values, so both work from one set of inputs.
    out.classes = OfferedPrecisionClassesFromTexts(screw.l, out.ldRatio, torque);
    out.classesListed = true;

    for (std::size_t i = 0; i < kClassNames.size(); ++i) {
        const std::string_view name = kClassNames[i];
        // The index follows kClassNames, not the order of the offered list; the bits of the wanted
        // set and the entries of byClass use the same index.
        if (std::find(out.classes.begin(), out.classes.end(), name) == out.classes.end()) {
            continue;
        }
        ClassTexts& texts = out.byClass[i];
        // Marked before the wanted set is looked at, because RequireClass must be able to tell
        // "not offered" from "not asked for". With wanted 0b00100, only byClass[2] gets values,
        // yet each offered class is marked.
        texts.offered = true;
        if ((wanted & (1U << i)) == 0) {
            continue;
        }
        const std::optional<double> rate =
            LookupVariationRateFromTexts(name, screw.l, out.ldRatio, torque);
        // The rate a freshly opened window holds until a lookup finds an
        // entry. Every offered class has an entry, so this only matters if
        // the table and the offer rules ever disagree.
        const double used = rate.value_or(kStartupVariationRate);
        // In this mode no display texts are made, so rate, nm and kgfcm stay empty and only number
        // cells can be written from the result. The other mode fills the texts and the numbers.
        if (results == ClassResults::Values) {
            texts.ratePercent = RatePercent(used);
            texts.nmBand = TorqueRangeNm(torque, used);
            texts.kgfcmBand = TorqueRangeKgfcm(torque, used);
        } else {
            RateShown rateShown = ShowRate(used);
            texts.rate = std::move(rateShown.text);
            texts.ratePercent = rateShown.percent;
            TorqueBandShown band = ShowTorqueRangeNm(torque, used);
            texts.nm = std::move(band.text);
            texts.nmBand = band.band;
            band = ShowTorqueRangeKgfcm(torque, used);
            texts.kgfcm = std::move(band.text);
            texts.kgfcmBand = band.band;
        }
    }
}

// A displayed text as it stands: empty where the evaluation did not reach it.
void TextCell(RowSink& sink, std::string_view text) {
    sink.Add(Cell{text.empty() ? Cell::Kind::Empty : Cell::Kind::Text, text});
}

// A value the core computed, as a number cell of the digits its text shows
// (or would show).
void NumberCell(RowSink& sink, Extended value) {
    const std::string digits = FormatNumber(value);
    sink.Add(Cell{Cell::Kind::Number, digits});
}

void EmptyCell(RowSink& sink) {
    sink.Add(Cell{Cell::Kind::Empty, {}});
}

// A missing band still takes two cells; with fewer, the cells after it would slide under the wrong
// headings.
void BandCells(RowSink& sink, const std::optional<TorqueBand>& band) {
    if (band) {
        NumberCell(sink, band->low);
        NumberCell(sink, band->high);
    } else {
        EmptyCell(sink);
        EmptyCell(sink);
    }
}

// Adds three cells as text or five as numbers, whether or not the class has values. The number and
// order must match what AppendClassColumns names.
void ClassCells(RowSink& sink, const ClassTexts& texts, bool numbers) {
    if (!numbers) {
        TextCell(sink, texts.rate);
        TextCell(sink, texts.nm);
        TextCell(sink, texts.kgfcm);
        return;
    }
    if (texts.ratePercent) {
        NumberCell(sink, *texts.ratePercent);
    } else {
        EmptyCell(sink);
    }
    BandCells(sink, texts.nmBand);
    BandCells(sink, texts.kgfcmBand);
}

// With an empty prefix this gives rate, nm, kgfcm, or as numbers rate, nm_low, nm_high, kgfcm_low,
// kgfcm_high. A change here needs the same change in ClassCells.
void AppendClassColumns(std::vector<std::string>& columns, const std::string& prefix,
                        bool numbers) {
    columns.push_back(prefix + "rate");
    for (const char* band : {"nm", "kgfcm"}) {
        if (numbers) {
            columns.push_back(prefix + band + "_low");
            columns.push_back(prefix + band + "_high");
        } else {
            columns.push_back(prefix + band);
        }
    }
}

} // namespace

// Returns the byte length of the blank that starts at the position, or 0 if none does. The
// position must lie inside the text, since the first byte is read unchecked. A sequence cut off by
// the end of the text is no blank: substr returns what is left and the comparison fails.
std::size_t BlankLength(std::string_view text, std::size_t at) {
    // Space and tab, U+00A0 (C2 A0) and U+3000 (E3 80 80). Called for the
    // first and last byte of every cell, so it looks at one byte first.
    switch (text[at]) {
    case ' ':
    case '\t':
        return 1;
    case '\xC2':
        return text.substr(at, 2) == "\u00A0" ? 2 : 0;
    case '\xE3':
        return text.substr(at, 3) == "\u3000" ? 3 : 0;
    default:
        return 0;
    }
}

std::string_view TrimBlanks(std::string_view text) {
    while (const std::size_t length = text.empty() ? 0 : BlankLength(text, 0)) {
        text.remove_prefix(length);
    }
    // A blank's length cannot be told from its last byte, so each possible start is tried, and a
    // blank counts only if it reaches exactly to the end. For "5" followed by U+3000, sizes 1 and
    // 2 land on the byte 80 and give 0; size 3 lands on E3, gives 3, and three bytes are cut. The
    // loop ends after a round that cuts nothing.
    for (bool trimmed = true; trimmed && !text.empty();) {
        trimmed = false;
        for (const std::size_t size : {1, 2, 3}) {
            if (text.size() >= size && BlankLength(text, text.size() - size) == size) {
                text.remove_suffix(size);
                trimmed = true;
                break;
            }
        }
    }
    return text;
}

// The result is an index into kClassNames, usable for RowResult::byClass as well. Blanks around
// the name and ASCII case do not matter; blank text matches no class and gives none.
std::optional<std::size_t> FindClass(std::string_view text) {
    text = TrimBlanks(text);
    for (std::size_t i = 0; i < kClassNames.size(); ++i) {
        const std::string_view name = kClassNames[i];
        if (EqualsIgnoringAsciiCase(text, name)) {
            return i;
        }
    }
    return std::nullopt;
}

bool IsBlankClass(std::string_view text) {
    return TrimBlanks(text).empty();
}

std::string NotAClassMessage(std::string_view text) {
    std::string message = "'";
    message += text;
    message += "' is not a precision class (";
    for (std::size_t i = 0; i < kClassNames.size(); ++i) {
        // Nothing goes before the first name, " or " before the last and a comma before the
        // others: "A, B or C".
        message += i == 0 ? "" : (i + 1 == kClassNames.size() ? " or " : ", ");
        message += kClassNames[i];
    }
    message += ")";
    return message;
}

// Lets one RowResult serve row after row. A field that Evaluate fills but that is not reset here
// would show the previous row's value whenever the next row stops early.
void RowResult::Clear() {
    ldRatio.clear();
    standardTorque.clear();
    standardTorqueRounded.reset();
    classesListed = false;
    classes.clear();
    for (ClassTexts& texts : byClass) {
        texts.offered = false;
        texts.rate.clear();
        texts.nm.clear();
        texts.kgfcm.clear();
        texts.ratePercent.reset();
        texts.nmBand.reset();
        texts.kgfcmBand.reset();
    }
    error.clear();
    errorInput = -1;
    errorInputs = 0;
}

// A CalcError becomes part of the row, so one bad row does not end the run; other exceptions pass
// through. Results reached before the failure are kept beside the error: a bad dp still leaves the
// L/D ratio.
void EvaluateRow(const ScrewTexts& screw, RowResult& out, ClassSet wanted, ClassResults results) {
    out.Clear();
    Stage stage = Stage::RatioGroup;
    try {
        Evaluate(screw, out, wanted, results, stage);
    } catch (const CalcError& e) {
        // message() rather than what(): a field read from a file may hold a
        // NUL byte, where what() would end.
        out.error = ErrorBoxText(e.message());
        // Only a ConversionError carries the rejected text that FailedInput can look for; with
        // other errors errorInput keeps the -1 from Clear and the whole step is blamed below.
        if (const auto* conversion = dynamic_cast<const ConversionError*>(&e)) {
            out.errorInput = FailedInput(stage, screw, conversion->text());
        }
        if (out.errorInput >= 0) {
            // Bit i stands for input i in InputTexts order, so Fa0 at index 4 gives 0b10000.
            out.errorInputs = 1U << static_cast<unsigned>(out.errorInput);
        } else {
            // The step's inputs: L and D give the ratio, dp, Ph and Fa0 the
            // torque, and the classes need both.
            constexpr unsigned kRatioInputs = 0b00011;
            constexpr unsigned kTorqueInputs = 0b11100;
            out.errorInputs = stage == Stage::RatioGroup    ? kRatioInputs
                              : stage == Stage::TorqueGroup ? kTorqueInputs
                                                            : kRatioInputs | kTorqueInputs;
        }
    }
}

// Explains placeholders, which Evaluate leaves without raising an error. The values are judged by
// the texts in read but quoted from shown, so the user meets the spelling passed in for display.
// With L empty and Fa0 "0", and those names given, the error is "L is empty, so there is no L/D
// ratio; Fa0 is 0, so there is no standard torque" and errorInputs is 0b10001. A row that already
// failed keeps its own error.
void ExplainUnusableGroups(const ScrewTexts& read,
                           const std::array<std::string_view, kInputCount>& shown,
                           const std::array<std::string_view, kInputCount>& names, RowResult& row) {
    if (row.failed()) {
        return;
    }
    const std::array<std::string_view, kInputCount> texts = InputTexts(read);
    std::string message;
    unsigned inputs = 0;
    // The group's first input that fails its test: the one the window acts on.
    const auto explain = [&](std::size_t first, std::size_t last, std::string_view result) {
        for (std::size_t i = first; i < last; ++i) {
            const bool empty = texts[i].empty();
            // The empty test comes first, so ParseNumber is not called on an empty text.
            if (!empty && ParseNumber(texts[i]) != 0) {
                continue;
            }
            message += message.empty() ? "" : "; ";
            message += names[i];
            std::string_view spaced = shown[i];
            // Spaces are dropped for the comparison with "0" alone; the quoted form keeps them. "
            // 0 " is reported as 0, while "0.0" is quoted with the remark that it reads as 0.
            while (!spaced.empty() && spaced.front() == ' ') {
                spaced.remove_prefix(1);
            }
            while (!spaced.empty() && spaced.back() == ' ') {
                spaced.remove_suffix(1);
            }
            if (empty) {
                message += " is empty";
            } else if (spaced == "0") {
                message += " is 0";
            } else {
                message += " is '";
                message += shown[i];
                message += "', which reads as 0";
            }
            message += ", so there is no ";
            message += result;
            inputs |= 1U << i;
            // Stopping here also keeps ParseNumber away from inputs the evaluation never read.
            // With L "0" and D "abc" the group was given up at L, and parsing D now would throw
            // out of this function.
            return;
        }
    };
    if (row.ldRatio == kPlaceholder) {
        explain(0, 2, "L/D ratio");
    }
    if (row.standardTorque == kPlaceholder) {
        explain(2, kInputCount, "standard torque");
    }
    // Each group can add one input, so two may be named; they go into errorInputs, and errorInput
    // stays as it was.
    if (!message.empty()) {
        row.error = std::move(message);
        row.errorInputs = inputs;
    }
}

// Decides whether separators in a number have to be rewritten for the core, which takes a point
// and no grouping. "1,234,567.5" becomes "1234567.5", and with decimalComma "1.234,5" becomes
// "1234.5". The output holds the new text for Rewritten and a message for the user for Ambiguous;
// for AsItIs it is not touched, so the caller must go on with the original text.
GroupedReading ReadGroupedNumber(std::string_view text, bool decimalComma, std::string& out) {
    const char decimal = decimalComma ? ',' : '.';
    const char group = decimalComma ? '.' : ',';
    // Most cells hold neither separator the rewriting is about.
    if (text.find(group) == std::string_view::npos &&
        (!decimalComma || text.find(',') == std::string_view::npos)) {
        // The second test is for texts such as "12,5" with decimalComma: they hold no grouping
        // point but still need their comma turned into a point.
        return GroupedReading::AsItIs;
    }
    // The core's shape of a number, with grouping characters among the
    // integer digits and the decimal separator of the option.
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && text[i] == ' ') {
        ++i;
    }
    const std::size_t begin = i;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    const std::size_t integerBegin = i;
    // Separators are accepted anywhere among the digits at first; whether they stand in the right
    // places is checked once the whole shape is known.
    while (i < n && (isDigit(text[i]) || text[i] == group)) {
        ++i;
    }
    const std::string_view integer = text.substr(integerBegin, i - integerBegin);
    bool point = false;
    std::size_t fractionBegin = i;
    if (i < n && text[i] == decimal) {
        point = true;
        // The start moves past the separator, so the fraction holds digits alone; without a
        // separator it stays an empty range.
        fractionBegin = ++i;
        while (i < n && isDigit(text[i])) {
            ++i;
        }
    }
    const std::string_view fraction = text.substr(fractionBegin, i - fractionBegin);
    const std::size_t exponentBegin = i;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        const std::size_t digits = i;
        while (i < n && isDigit(text[i])) {
            ++i;
        }
        if (i == digits) {
            return GroupedReading::AsItIs;
        }
    }
    const std::size_t end = i;
    while (i < n && text[i] == ' ') {
        ++i;
    }
    // Anything left over, as in "1,300 mm", means this is not a plain number, and it is passed on
    // unchanged rather than half rewritten.
    if (i != n || (integer.empty() && !point)) {
        return GroupedReading::AsItIs;
    }

    // The groups of the integer part.
    const std::size_t groups =
        static_cast<std::size_t>(std::count(integer.begin(), integer.end(), group));
    if (groups > 0) {
        const std::size_t first = integer.find(group);
        // One to three digits must come before the first separator, and a lone 0 is refused
        // because nobody groups thousands as "0,125". "1234,567" fails too, with four digits in
        // front.
        bool valid = first >= 1 && first <= 3 && !(first == 1 && integer[0] == '0');
        for (std::size_t at = first; valid && at != std::string_view::npos;) {
            const std::size_t next = integer.find(group, at + 1);
            // Counts the digits between this separator and the next, or the end. In "1,234,56" the
            // separators are at 1 and 5: 5 - 1 - 1 = 3 passes, then 8 - 5 - 1 = 2 fails, so the
            // text is not grouped.
            const std::size_t length =
                (next == std::string_view::npos ? integer.size() : next) - at - 1;
            valid = length == 3;
            at = next;
        }
        if (!valid) {
            // Not grouping: the core reads it or says it is no number.
            return GroupedReading::AsItIs;
        }
    }
    const std::string_view sign = text.substr(begin, integerBegin - begin);
    const std::string_view exponent = text.substr(exponentBegin, end - exponentBegin);
    std::string digits;
    for (const char c : integer) {
        if (c != group) {
            digits += c;
        }
    }
    // One separator with three digits after it is the one form with two readings. A second
    // separator ("1,300,000") or a decimal part ("1,300.5") settles the matter, and such texts are
    // rewritten below.
    if (groups == 1 && !point) {
        // "1,300": 1300 with a thousands separator, or 1.3 with the
        // separator as the decimal one.
        std::string asDecimal(integer.substr(0, integer.find(group)));
        std::string_view rest = integer.substr(integer.find(group) + 1);
        // Trailing zeros are dropped from the decimal reading: "1,300" gives 1.3, and "2,000"
        // leaves nothing after the point and gives plain 2.
        while (!rest.empty() && rest.back() == '0') {
            rest.remove_suffix(1);
        }
        if (!rest.empty()) {
            asDecimal += '.';
            asDecimal += rest;
        }
        // The sign and exponent are repeated with both readings, so each can be copied whole:
        // "-1,300e2" is offered as -1300e2 or -1.3e2.
        out = "'";
        out += text;
        out += "' could mean ";
        out += sign;
        out += digits;
        out += exponent;
        out += " or ";
        out += sign;
        out += asDecimal;
        out += exponent;
        out += ": write ";
        out += sign;
        out += digits;
        out += exponent;
        if (decimalComma) {
            out += " if the point groups thousands, or ";
            out += sign;
            // With decimalComma a point would be taken for grouping again, so the decimal reading,
            // shown as 1.3 above, is suggested in the form to type: 1,3.
            std::replace(asDecimal.begin(), asDecimal.end(), '.', ',');
            out += asDecimal;
            out += exponent;
            out += " if it is a decimal point";
        } else {
            out += " if the comma groups thousands, or give --decimal-comma if it is a decimal "
                   "comma";
        }
        return GroupedReading::Ambiguous;
    }
    if (groups == 0 && !(decimalComma && point)) {
        return GroupedReading::AsItIs;
    }
    // Only the number itself changes. Leading spaces are copied here, and the tail taken from
    // exponentBegin brings the exponent and any trailing spaces: " 1,234.50 " becomes " 1234.50 ".
    out.assign(text.substr(0, begin));
    out += sign;
    out += digits;
    if (point) {
        out += '.';
        out += fraction;
    }
    out += text.substr(exponentBegin);
    return GroupedReading::Rewritten;
}

// Call it after EvaluateRow, which sets the offered marks. An earlier error is kept, since it
// explains better why the class is missing. No input is blamed, so errorInput and errorInputs stay
// as they are. The index must be below kClassNames.size().
void RequireClass(RowResult& row, std::size_t classIndex) {
    if (!row.failed() && !row.byClass[classIndex].offered) {
        row.error = "class ";
        row.error += kClassNames[classIndex];
        row.error += " is not offered for this screw";
    }
}

// Headings and cells are paired by position alone, so the order here must match AddResultCells for
// each layout. With One there are 3 + 3 + 1 = 7 columns as text and 3 + 5 + 1 = 9 as numbers.
std::vector<std::string> OutputColumns(const OutputLayout& layout) {
    std::vector<std::string> columns = {"ld_ratio", "standard_torque", "classes"};
    switch (layout.classes) {
    case OutputLayout::Classes::All:
        for (const std::string_view name : kClassNames) {
            AppendClassColumns(columns, std::string(name) + "_", layout.numbers);
        }
        break;
    case OutputLayout::Classes::One:
        AppendClassColumns(columns, std::string(kClassNames[layout.only]) + "_", layout.numbers);
        break;
    case OutputLayout::Classes::PerRow:
        AppendClassColumns(columns, "", layout.numbers);
        break;
    }
    columns.emplace_back("error");
    return columns;
}

void AddEchoCell(RowSink& sink, const Cell& cell) {
    sink.AddInputCell(cell);
}

// A leading apostrophe makes a spreadsheet take the cell as text: "=1+1" is written as "'=1+1".
// Number cells, and texts such as "-5" that read as numbers, go through unchanged.
void AddFormulaGuarded(RowSink& sink, const Cell& cell) {
    if (cell.kind != Cell::Kind::Text || !LooksLikeFormula(cell.text)) {
        sink.Add(cell);
        return;
    }
    std::string guarded = "'";
    guarded += cell.text;
    sink.Add(Cell{Cell::Kind::Text, guarded});
}

// Adds the cells in the order of OutputColumns, and as many for a failed row as for a good one, so
// that the error stays in the last column. The row's own class is used by the PerRow layout alone.
void AddResultCells(RowSink& sink, const OutputLayout& layout, std::optional<std::size_t> rowClass,
                    const RowResult& row) {
    if (!layout.numbers) {
        TextCell(sink, row.ldRatio);
        TextCell(sink, row.standardTorque);
    } else {
        // The ratio's text is FormatNumber of the quotient, without a unit:
        // its digits as they stand, unless it is the placeholder.
        sink.Add(Cell{row.ldRatio.empty()           ? Cell::Kind::Empty
                      : row.ldRatio == kPlaceholder ? Cell::Kind::Text
                                                    : Cell::Kind::Number,
                      row.ldRatio});
        // Without a rounded value the text decides: the placeholder is written as text, and a
        // torque that was not reached gives an empty cell.
        if (row.standardTorqueRounded) {
            NumberCell(sink, static_cast<Extended>(*row.standardTorqueRounded));
        } else {
            TextCell(sink, row.standardTorque);
        }
    }

    // Five two-character names and four spaces fit the short-string buffer.
    std::string classes;
    for (const PrecisionClass& name : row.classes) {
        if (!classes.empty()) {
            classes += ' ';
        }
        classes += name;
    }
    TextCell(sink, classes);

    // Stands in for a row without a class, so that its class columns are still filled, with empty
    // cells.
    static const ClassTexts kNone;
    switch (layout.classes) {
    case OutputLayout::Classes::All:
        // Goes through all classes, offered or not; one without values gives empty cells and keeps
        // the later classes in their columns.
        for (const ClassTexts& texts : row.byClass) {
            ClassCells(sink, texts, layout.numbers);
        }
        break;
    case OutputLayout::Classes::One:
        ClassCells(sink, row.byClass[layout.only], layout.numbers);
        break;
    case OutputLayout::Classes::PerRow:
        ClassCells(sink, rowClass ? row.byClass[*rowClass] : kNone, layout.numbers);
        break;
    }
    TextCell(sink, row.error);
}

// The inputs are echoed as they were given, even when the row failed, so the user can find the row
// by its own values.
void WriteRow(CsvWriter& writer, const ScrewTexts& screw, const RowResult& row) {
    CsvRowSink sink(writer);
    for (const std::string_view text : InputTexts(screw)) {
        AddEchoCell(sink, Cell{Cell::Kind::Text, text});
    }
    AddResultCells(sink, OutputLayout{}, std::nullopt, row);
    sink.EndRow();
}

// The first character alone is not enough, since "+5" and "-0.5" begin like formulas but are
// numbers. Such texts are therefore parsed, and those the core rejects, such as "-A1" or "@x",
// count as formulas. Texts with another first character are not parsed at all.
bool LooksLikeFormula(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    switch (text.front()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        break;
    default:
        return false;
    }
    try {
        ParseNumber(text);
        return false;
    } catch (const ConversionError&) {
        return true;
    }
}

} // namespace skarvel::cli
