// SPDX-License-Identifier: MIT
#include "Unit1.h"

#include "Unit1Texts.h"
#include "calc/calc.h"
#include "picture/tolerance_table.h"

#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>

#ifndef SKARVEL_AUTHOR_URL
#error "SKARVEL_AUTHOR_URL must be defined by the build"
#endif

// The table picture in each language, baseline JFIF streams, and the window
// icon, a PNG, all embedded by the build.
extern "C" const unsigned char skarvel_tolerance_table_jpg[];
extern "C" const unsigned long skarvel_tolerance_table_jpg_size;
extern "C" const unsigned char skarvel_tolerance_table_en_jpg[];
extern "C" const unsigned long skarvel_tolerance_table_en_jpg_size;
extern "C" const unsigned char skarvel_icon_png[];
extern "C" const unsigned long skarvel_icon_png_size;

namespace {

using platform::ControlKind;
using platform::ControlRow;
using platform::FontSpec;

// The labels of the fields carry their own font, the same as the window's but
// with the ANSI character set; the link label is Arial, underlined.
constexpr FontSpec kLabelFont{"MS Sans Serif", 8, false, platform::Charset::Ansi};
constexpr FontSpec kLinkFont{"Arial", 8, true, platform::Charset::Ansi};
constexpr FontSpec kWindowFont{"MS Sans Serif", 8, false, platform::Charset::Default};

using enum ControlKind;
constexpr unsigned kRight = platform::kAlignRight;
constexpr unsigned kSunken = platform::kSunken;
constexpr unsigned kReadOnly = platform::kReadOnly;
constexpr unsigned kList = platform::kDropDownList;
constexpr unsigned kUnit = platform::kUnit;

// The controls of SKARVEL_FORM1_CONTROLS by their line, which is also their
// row's place in the layout and their place among the form's controls.
enum class Form1Control : std::size_t {
#define SKARVEL_FORM1_ENUMERATOR(kind, name) name,
    SKARVEL_FORM1_CONTROLS(SKARVEL_FORM1_ENUMERATOR)
#undef SKARVEL_FORM1_ENUMERATOR
};

// A line of SKARVEL_FORM1_CONTROLS.
struct TableControl {
    std::string_view name;
    ControlKind kind;
};

constexpr std::array kTableControls{
#define SKARVEL_FORM1_TABLE_CONTROL(kind, name) TableControl{#name, ControlKind::kind},
    SKARVEL_FORM1_CONTROLS(SKARVEL_FORM1_TABLE_CONTROL)
#undef SKARVEL_FORM1_TABLE_CONTROL
};

constexpr const TableControl& TableControlOf(Form1Control control) {
    return kTableControls[static_cast<std::size_t>(control)];
}

// A row's place in the window itself rather than in a group box.
constexpr std::optional<Form1Control> kWindow = std::nullopt;

// The name of a row's parent or focus control, empty for none.
constexpr std::string_view NameOf(std::optional<Form1Control> control) {
    return control ? TableControlOf(*control).name : std::string_view{};
}

// One row of the table, with its control's name and kind; the picture's
// bytes, drawing and description are filled in below.
constexpr ControlRow Row(Form1Control control, std::optional<Form1Control> parent, int left,
                         int top, int width, int height, std::string_view text, int tabOrder,
                         FontSpec font, unsigned flags,
                         std::optional<Form1Control> focusControl = std::nullopt) {
    const TableControl& line = TableControlOf(control);
    return ControlRow{
        line.name, line.kind, NameOf(parent),       left, top,     width, height, text, tabOrder,
        font,      flags,     NameOf(focusControl), {},   nullptr, {},    {}};
}

// The name a screen reader announces for a row that no label names, or for a
// label whose caption abbreviates (the control it names is announced by it too).
constexpr ControlRow Named(ControlRow row, std::string_view accessibleName) {
    row.accessibleName = accessibleName;
    return row;
}

// Creation order within each parent; positions and sizes in pixels at 96 dpi
// relative to the parent's client area; tab order within the parent. Only the
// texts depend on the language: Text gives the window's text of an id.
template <class Texts> constexpr auto ControlRowsWith(const Texts& Text) {
    using enum TextId;
    using enum Form1Control;
    return std::array{
        // control, parent, left, top, width, height, text, tab, font, flags, focus control
        Named(Row(img1, kWindow, 256, 13, 626, 299, "", -1, {}, 0), Text(TableName)),
        Row(lbl16, kWindow, 702, 316, 180, 13, Text(Source), -1, {}, kRight),
        Row(lbl17, kWindow, 256, 315, 115, 14, SKARVEL_AUTHOR_URL, -1, kLinkFont, 0),
        Row(grp1, kWindow, 8, 8, 240, 210, Text(InputGroup), 0, {}, 0),
        Row(lbl1, grp1, 13, 24, 90, 13, Text(ThreadLengthLabel), -1, kLabelFont, 0, edtL),
        Row(lbl2, grp1, 13, 46, 90, 13, Text(ShaftDiameterLabel), -1, kLabelFont, 0, edtD),
        Named(Row(lbl3, grp1, 13, 69, 90, 13, Text(BallCentreDiameterLabel), -1, kLabelFont, 0,
                  edtBCD),
              Text(BallCentreDiameterName)),
        Row(lbl4, grp1, 13, 91, 90, 13, Text(LeadLabel), -1, kLabelFont, 0, edtPh),
        Row(lbl5, grp1, 13, 114, 90, 13, Text(PreloadLabel), -1, kLabelFont, 0, edtFa0),
        Row(lbl6, grp1, 13, 136, 90, 13, Text(RatioLabel), -1, kLabelFont, 0, txtLDrate),
        Row(lbl7, grp1, 13, 159, 90, 13, Text(PrecisionClassLabel), -1, kLabelFont, 0, cbbPC),
        Named(Row(lbl8, grp1, 13, 181, 90, 13, Text(VariationRateLabel), -1, kLabelFont, 0,
                  txtTVrate),
              Text(VariationRateName)),
        Row(lbl11, grp1, 208, 24, 22, 13, "[mm]", -1, {}, kUnit, edtL),
        Row(lbl12, grp1, 208, 48, 22, 13, "[mm]", -1, {}, kUnit, edtD),
        Row(lbl13, grp1, 208, 71, 22, 13, "[mm]", -1, {}, kUnit, edtBCD),
        Row(lbl14, grp1, 208, 94, 22, 13, "[mm]", -1, {}, kUnit, edtPh),
        Row(lbl15, grp1, 208, 118, 14, 13, "[N]", -1, {}, kUnit, edtFa0),
        Row(edtL, grp1, 105, 20, 100, 21, skarvel::kDefaultScrew.l, 0, {}, 0),
        Row(edtD, grp1, 105, 43, 100, 21, skarvel::kDefaultScrew.d, 1, {}, 0),
        Row(edtBCD, grp1, 105, 67, 100, 21, skarvel::kDefaultScrew.dp, 2, {}, 0),
        Row(edtPh, grp1, 105, 90, 100, 21, skarvel::kDefaultScrew.ph, 3, {}, 0),
        Row(edtFa0, grp1, 105, 113, 100, 21, skarvel::kDefaultScrew.fa0, 4, {}, 0),
        Row(txtLDrate, grp1, 105, 136, 100, 17, "----", 5, {}, kSunken),
        Row(cbbPC, grp1, 105, 156, 100, 21, "", 6, {}, kList),
        Row(txtTVrate, grp1, 105, 179, 100, 17, "----", 7, {}, kSunken),
        Row(grp2, kWindow, 8, 228, 240, 100, Text(OutputGroup), 1, {}, 0),
        Row(lbl9, grp2, 13, 24, 90, 13, Text(StandardTorqueLabel), -1, kLabelFont, 0, edtST),
        Row(lbl10, grp2, 13, 46, 90, 13, Text(TorqueVariationLabel), -1, kLabelFont, 0, edtTV),
        Row(edtST, grp2, 105, 20, 120, 21, "----", 0, {}, kReadOnly),
        Row(edtTV, grp2, 105, 43, 120, 21, "----", 1, {}, kReadOnly),
        Named(Row(edtTVK, grp2, 105, 66, 120, 21, "----", 2, {}, kReadOnly),
              Text(TorqueVariationKgfcmName)),
    };
}

// The rows with the texts of a language.
auto ControlRows(Language language) {
    return ControlRowsWith([language](TextId id) { return WindowText(id, language); });
}

// The rows follow SKARVEL_FORM1_CONTROLS, one row per line. The texts are the
// only part of a row that depends on the language, so the rows are checked
// here with empty ones, for every language at once.
constexpr bool RowsFollowTheTable() {
    const auto rows = ControlRowsWith([](TextId) { return std::string_view{}; });
    if (rows.size() != kTableControls.size()) {
        return false;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].name != kTableControls[i].name) {
            return false;
        }
    }
    return true;
}
static_assert(RowsFollowTheTable(),
              "Form1's layout needs one row per line of SKARVEL_FORM1_CONTROLS, in its order");

// The window's commands: copying the result, with a shortcut that no browser
// and no edit field takes (Ctrl+Shift+C opens a browser's developer tools).
auto CommandRows(Language language) {
    return std::array{
        platform::CommandRow{"actCopyResult",
                             WindowText(TextId::CopyResultCommand, language),
                             {false, true, true, 'C'}},
    };
}

// The committed JPEG of the table picture in a language: its drawing at one
// device pixel per logical pixel (tools/table_picture.cpp), shown as it is
// there, so that no window paints its table on the way to the screen.
std::span<const unsigned char> TablePictureJpeg(Language language) {
    switch (language) {
    case Language::SimplifiedChinese:
        break;
    case Language::English:
        return {skarvel_tolerance_table_en_jpg, skarvel_tolerance_table_en_jpg_size};
    }
    return {skarvel_tolerance_table_jpg, skarvel_tolerance_table_jpg_size};
}

// Everything a window in one language is built from. Its rows point into its
// own drawing and description, so it stays where it was made.
struct Form1Tables {
    explicit Form1Tables(Language language)
        : drawing(picture::ToleranceTableDrawing(language)),
          description(picture::ToleranceTableDescription(language)), rows(ControlRows(language)),
          commands(CommandRows(language)) {
        for (ControlRow& row : rows) {
            if (row.kind == Picture) {
                // The picture's bytes are only known at link time.
                row.picture = TablePictureJpeg(language);
                row.drawing = &drawing;
                row.accessibleDescription = description;
            }
        }
        const ToolkitLanguage& toolkit = ToolkitLanguageOf(language);
        layout = {{"Form1",
                   kApplicationTitle,
                   892,
                   335,
                   kWindowFont,
                   platform::kToolWindow | platform::kDesktopCentre,
                   {skarvel_icon_png, skarvel_icon_png_size},
                   toolkit.locale,
                   toolkit.fontSubstitutes,
                   toolkit.chineseGlyphs},
                  rows,
                  commands};
    }
    Form1Tables(const Form1Tables&) = delete;
    Form1Tables& operator=(const Form1Tables&) = delete;

    const platform::Drawing drawing;
    const std::string description;
    decltype(ControlRows(Language{})) rows;
    decltype(CommandRows(Language{})) commands;
    platform::Layout layout;
};

const std::string kNone{skarvel::kPlaceholder};

// The class picked in the start-up list: C3, whose rate is the start-up rate.
constexpr int kStartupClassIndex = 2;
static_assert(skarvel::kClassNames[kStartupClassIndex] == "C3");

// Digits, one ".", and the editing keys Backspace, Return, Ctrl+C and Ctrl+V.
void FilterNumberKey(const platform::Edit& field, char32_t& key) {
    const bool allowed = (key >= U'0' && key <= U'9') || key == U'.' || key == U'\b' ||
                         key == U'\r' || key == U'\x03' || key == U'\x16';
    if (!allowed || (key == U'.' && field.Text().find('.') != std::string::npos)) {
        key = 0;
    }
}

// No class is picked: the rate and the torque bands cannot be shown.
void ShowNoVariation(TForm1& form) {
    form.txtTVrate->SetCaption(kNone);
    form.edtTV->SetText(kNone);
    form.edtTVK->SetText(kNone);
}

} // namespace

const platform::Layout& Form1Layout(Language language) {
    // Made the first time a window of the language is.
    static std::array<std::unique_ptr<const Form1Tables>, kLanguages.size()> tables;
    const auto index = static_cast<std::size_t>(language);
    if (index >= tables.size()) {
        throw std::out_of_range("no window for this language");
    }
    if (!tables[index]) {
        tables[index] = std::make_unique<const Form1Tables>(language);
    }
    return tables[index]->layout;
}

std::string FailureText() {
    std::string message;
    try {
        throw;
    } catch (const skarvel::CalcError& e) {
        // what() would stop at a NUL byte of a pasted field text.
        message = e.message();
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
        message = "Unknown exception";
    }
    return skarvel::ErrorBoxText(message);
}

// The control of a line of SKARVEL_FORM1_CONTROLS: the form makes one control
// of its row's kind per row, in the order of the rows, and the rows follow the
// lines (RowsFollowTheTable).
template <class C> C* ControlOf(const platform::Form& form, Form1Control control) {
    return static_cast<C*>(form.Controls()[static_cast<std::size_t>(control)].get());
}

#define SKARVEL_FORM1_MEMBER(kind, name) name(ControlOf<platform::kind>(*this, Form1Control::name)),
TForm1::TForm1(Language language)
    : platform::Form(Form1Layout(language)),
      SKARVEL_FORM1_CONTROLS(SKARVEL_FORM1_MEMBER) language_(language) {
#undef SKARVEL_FORM1_MEMBER
    using std::bind_front;
    edtL->OnKeyPress = bind_front(&TForm1::edtLKeyPress, this);
    edtD->OnKeyPress = bind_front(&TForm1::edtDKeyPress, this);
    edtBCD->OnKeyPress = bind_front(&TForm1::edtBCDKeyPress, this);
    edtPh->OnKeyPress = bind_front(&TForm1::edtPhKeyPress, this);
    edtFa0->OnKeyPress = bind_front(&TForm1::edtFa0KeyPress, this);
    edtL->OnChange = bind_front(&TForm1::edtLChange, this);
    edtD->OnChange = bind_front(&TForm1::edtDChange, this);
    edtBCD->OnChange = bind_front(&TForm1::edtBCDChange, this);
    edtPh->OnChange = bind_front(&TForm1::edtPhChange, this);
    edtFa0->OnChange = bind_front(&TForm1::edtFa0Change, this);
    cbbPC->OnChange = bind_front(&TForm1::cbbPCChange, this);
    lbl17->OnClick = bind_front(&TForm1::lbl17Click, this);
    lbl17->OnMouseEnter = bind_front(&TForm1::lbl17MouseEnter, this);
    lbl17->OnMouseLeave = bind_front(&TForm1::lbl17MouseLeave, this);
    FindCommand("actCopyResult").OnExecute = bind_front(&TForm1::actCopyResultExecute, this);
    OnCreate = bind_front(&TForm1::FormCreate, this);

    DoCreate();
}

void TForm1::FormCreate() {
    using namespace skarvel;
    StandardTorque = 0;
    VariationRate = 0;

    // The layout holds the same texts, so no change event fires.
    edtL->SetText(kDefaultScrew.l);
    edtD->SetText(kDefaultScrew.d);
    edtBCD->SetText(kDefaultScrew.dp);
    edtPh->SetText(kDefaultScrew.ph);
    edtFa0->SetText(kDefaultScrew.fa0);

    txtLDrate->SetCaption(LDRatioText(ParseNumber(edtL->Text()), ParseNumber(edtD->Text())));

    // The fixed start-up list, every class, not the one the table would offer;
    // C3 is picked.
    for (const std::string_view precisionClass : kClassNames) {
        cbbPC->AddItem(precisionClass);
    }
    cbbPC->SetItemIndex(kStartupClassIndex);

    VariationRate = kStartupVariationRate;
    txtTVrate->SetCaption(RateText(VariationRate));

    StandardTorque = ComputeStandardTorque(ParseNumber(edtBCD->Text()), ParseNumber(edtPh->Text()),
                                           ParseNumber(edtFa0->Text()));
    edtST->SetText(StandardTorqueText(StandardTorque));

    edtTV->SetText(TorqueRangeNmText(StandardTorque, VariationRate));
    edtTVK->SetText(TorqueRangeKgfcmText(StandardTorque, VariationRate));

    // The start-up list is not the table's, but the default screw offers
    // every class and C3's cell holds the start-up rate: the picture shows the
    // default screw's cells, C3's most strongly when its rate is the one shown.
    listPlace_ = PlaceInTableFromTexts(edtL->Text(), txtLDrate->Caption(), StandardTorque);
    if (LookupVariationRateFromTexts(cbbPC->Text(), edtL->Text(), txtLDrate->Caption(),
                                     StandardTorque) == VariationRate) {
        pickedGrade_ = skarvel::ClassIndex(cbbPC->Text());
    }
    ShowTablePlace();
}

void TForm1::edtLKeyPress(char32_t& key) {
    FilterNumberKey(*edtL, key);
}
void TForm1::edtDKeyPress(char32_t& key) {
    FilterNumberKey(*edtD, key);
}
void TForm1::edtBCDKeyPress(char32_t& key) {
    FilterNumberKey(*edtBCD, key);
}
void TForm1::edtPhKeyPress(char32_t& key) {
    FilterNumberKey(*edtPh, key);
}
void TForm1::edtFa0KeyPress(char32_t& key) {
    FilterNumberKey(*edtFa0, key);
}

void TForm1::edtLChange() {
    RatioInputChanged();
}
void TForm1::edtDChange() {
    RatioInputChanged();
}

void TForm1::edtBCDChange() {
    TorqueInputChanged();
}
void TForm1::edtPhChange() {
    TorqueInputChanged();
}
void TForm1::edtFa0Change() {
    TorqueInputChanged();
}

void TForm1::RatioInputChanged() {
    using namespace skarvel;
    if (IsRatioGroupUsable(edtL->Text(), edtD->Text())) {
        txtLDrate->SetCaption(LDRatioText(ParseNumber(edtL->Text()), ParseNumber(edtD->Text())));
        FillPrecisionClasses();
    } else {
        // The standard torque is left as it was: it does not depend on L or D.
        txtLDrate->SetCaption(kNone);
        ShowNoVariation(*this);
        cbbPC->Clear();
        ForgetTablePlace();
    }
}

void TForm1::TorqueInputChanged() {
    using namespace skarvel;
    if (IsTorqueGroupUsable(edtBCD->Text(), edtPh->Text(), edtFa0->Text())) {
        StandardTorque = ComputeStandardTorque(
            ParseNumber(edtBCD->Text()), ParseNumber(edtPh->Text()), ParseNumber(edtFa0->Text()));
        edtST->SetText(StandardTorqueText(StandardTorque));
        if (txtLDrate->Caption() != kPlaceholder) {
            FillPrecisionClasses();
        }
    } else {
        // The ratio and the last computed torque are left as they were.
        edtST->SetText(kNone);
        ShowNoVariation(*this);
        cbbPC->Clear();
        ForgetTablePlace();
    }
}

void TForm1::FillPrecisionClasses() {
    // Read before the list is touched: a text that does not convert leaves
    // the list, and so the mark, as they were.
    const skarvel::TablePlace place =
        skarvel::PlaceInTableFromTexts(edtL->Text(), txtLDrate->Caption(), StandardTorque);
    cbbPC->Clear();
    for (const skarvel::PrecisionClass& precisionClass : skarvel::OfferedPrecisionClasses(place)) {
        cbbPC->AddItem(precisionClass);
    }
    cbbPC->SetItemIndex(-1);
    ShowNoVariation(*this);
    listPlace_ = place;
    pickedGrade_.reset();
    ShowTablePlace();
}

void TForm1::ForgetTablePlace() {
    listPlace_.reset();
    pickedGrade_.reset();
    ShowTablePlace();
}

void TForm1::ShowTablePlace() {
    std::string description;
    std::string reason;
    platform::PictureMark mark;
    if (listPlace_) {
        const std::optional<PickedClass> picked =
            pickedGrade_
                ? std::optional<PickedClass>(PickedClass{
                      skarvel::kClassNames[static_cast<std::size_t>(*pickedGrade_)], VariationRate})
                : std::nullopt;
        description = TablePlaceSentence(*listPlace_, picked ? &*picked : nullptr, language_);
        reason = NoGradeSentence(*listPlace_, language_);
        if (!reason.empty()) {
            description = FillIn(TextId::PlaceWithReason, {description, reason}, language_);
            mark.note = picture::NoteCell(reason);
        }
        description += '\n';
        mark.boxes = picture::PlaceMarkBoxes(*listPlace_, pickedGrade_);
    }
    description += img1->Row().accessibleDescription;
    img1->SetMark(std::move(mark));
    img1->SetDescription(std::move(description));
    cbbPC->SetToolTip(reason);
    cbbPC->SetDescription(std::move(reason));
}

void TForm1::cbbPCChange() {
    using namespace skarvel;
    // Until the new class's rate is found, no cell holds the rate shown.
    if (pickedGrade_) {
        pickedGrade_.reset();
        ShowTablePlace();
    }
    // No entry keeps the previous rate; the texts are written either way.
    if (const std::optional<double> rate = LookupVariationRateFromTexts(
            cbbPC->Text(), edtL->Text(), txtLDrate->Caption(), StandardTorque)) {
        VariationRate = *rate;
        pickedGrade_ = skarvel::ClassIndex(cbbPC->Text());
    }
    txtTVrate->SetCaption(RateText(VariationRate));
    edtTV->SetText(TorqueRangeNmText(StandardTorque, VariationRate));
    edtTVK->SetText(TorqueRangeKgfcmText(StandardTorque, VariationRate));
    ShowTablePlace();
}

void TForm1::lbl17Click() {
    // Whether the desktop managed to open it is of no concern here.
    (void)platform::OpenWebAddress("https://" + lbl17->Caption());
}

void TForm1::lbl17MouseEnter() {
    lbl17->SetFontColor(platform::Color{0, 0, 255});
}

// Black, not the window-text colour the label started with.
void TForm1::lbl17MouseLeave() {
    lbl17->SetFontColor(platform::Color{0, 0, 0});
}

std::string TForm1::ResultSummary() const {
    const platform::Layout& layout = FormLayout();
    std::string summary;
    const auto add = [&](const platform::Control& control, const std::string& figure) {
        summary += FillIn(TextId::SummaryItem,
                          {platform::AccessibleName(layout, control.Row()), figure}, language_);
        summary += '\n';
    };
    // The inputs with the unit their unit label gives.
    for (const platform::Edit* field : {edtL, edtD, edtBCD, edtPh, edtFa0}) {
        add(*field, FillIn(TextId::SummaryValueUnit,
                           {field->Text(), platform::AccessibleDescription(layout, field->Row())},
                           language_));
    }
    add(*txtLDrate, txtLDrate->Caption());
    add(*edtST, edtST->Text());
    if (cbbPC->ItemIndex() >= 0) {
        add(*cbbPC, cbbPC->Text());
        add(*txtTVrate, txtTVrate->Caption());
        add(*edtTV, edtTV->Text());
        add(*edtTVK, edtTVK->Text());
    }
    return summary;
}

void TForm1::actCopyResultExecute() {
    platform::CopyToClipboard(ResultSummary());
}
