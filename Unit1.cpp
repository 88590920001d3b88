#include "Unit1.h"

#include "calc/calc.h"
#include "platform/url.h"

#include <QColor>

#include <string>

TForm1* Form1 = nullptr;
double StandardTorque = 0;
double VariationRate = 0;

// Outside any namespace: Q_INIT_RESOURCE declares the initialiser it calls.
static void InitResources() {
    // The resources live in a static library; nothing would pull them in.
    static const bool initialised = [] {
        Q_INIT_RESOURCE(skarvel);
        return true;
    }();
    (void)initialised;
}

namespace {

const std::string kNone{skarvel::kPlaceholder};

// Digits, one ".", and the editing keys Backspace, Return, Ctrl+C and Ctrl+V.
void FilterNumberKey(const platform::Edit& field, char32_t& key) {
    const bool allowed = (key >= U'0' && key <= U'9') || key == U'.' || key == U'\b' ||
                         key == U'\r' || key == U'\x03' || key == U'\x16';
    if (!allowed || (key == U'.' && field.text().contains(QLatin1Char('.')))) {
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

TForm1::TForm1(QWidget* parent) : platform::Form(parent) {
    InitResources();
    setupUi(this);

    edtL->OnKeyPress = [this](char32_t& key) { edtLKeyPress(key); };
    edtD->OnKeyPress = [this](char32_t& key) { edtDKeyPress(key); };
    edtBCD->OnKeyPress = [this](char32_t& key) { edtBCDKeyPress(key); };
    edtPh->OnKeyPress = [this](char32_t& key) { edtPhKeyPress(key); };
    edtFa0->OnKeyPress = [this](char32_t& key) { edtFa0KeyPress(key); };
    edtL->OnChange = [this] { edtLChange(); };
    edtD->OnChange = [this] { edtDChange(); };
    edtBCD->OnChange = [this] { edtBCDChange(); };
    edtPh->OnChange = [this] { edtPhChange(); };
    edtFa0->OnChange = [this] { edtFa0Change(); };
    cbbPC->OnChange = [this] { cbbPCChange(); };
    lbl17->OnClick = [this] { lbl17Click(); };
    lbl17->OnMouseEnter = [this] { lbl17MouseEnter(); };
    lbl17->OnMouseLeave = [this] { lbl17MouseLeave(); };
    OnCreate = [this] { FormCreate(); };

    DoCreate();
}

void TForm1::FormCreate() {
    using namespace skarvel;
    StandardTorque = 0;
    VariationRate = 0;

    // The layout holds the same texts, so no change event fires.
    edtL->SetText("1300");
    edtD->SetText("40");
    edtBCD->SetText("41.75");
    edtPh->SetText("10");
    edtFa0->SetText("3000");

    txtLDrate->SetCaption(LDRatioText(ParseNumber(edtL->Text()), ParseNumber(edtD->Text())));

    // The fixed start-up list, not the one the table would offer.
    for (const char* precisionClass : {"C0", "C1", "C3", "C5", "C7"}) {
        cbbPC->AddItem(precisionClass);
    }
    cbbPC->SetItemIndex(2);

    VariationRate = 0.30;
    txtTVrate->SetCaption(RateText(VariationRate));

    StandardTorque = ComputeStandardTorque(ParseNumber(edtBCD->Text()), ParseNumber(edtPh->Text()),
                                           ParseNumber(edtFa0->Text()));
    edtST->SetText(StandardTorqueText(StandardTorque));

    edtTV->SetText(TorqueRangeNmText(StandardTorque, VariationRate));
    edtTVK->SetText(TorqueRangeKgfcmText(StandardTorque, VariationRate));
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
        FillPrecisionClasses(*this);
    } else {
        // The standard torque is left as it was: it does not depend on L or D.
        txtLDrate->SetCaption(kNone);
        ShowNoVariation(*this);
        cbbPC->Clear();
    }
}

void TForm1::TorqueInputChanged() {
    using namespace skarvel;
    if (IsTorqueGroupUsable(edtBCD->Text(), edtPh->Text(), edtFa0->Text())) {
        StandardTorque = ComputeStandardTorque(
            ParseNumber(edtBCD->Text()), ParseNumber(edtPh->Text()), ParseNumber(edtFa0->Text()));
        edtST->SetText(StandardTorqueText(StandardTorque));
        if (txtLDrate->Caption() != kPlaceholder) {
            FillPrecisionClasses(*this);
        }
    } else {
        // The ratio and the last computed torque are left as they were.
        edtST->SetText(kNone);
        ShowNoVariation(*this);
        cbbPC->Clear();
    }
}

void FillPrecisionClasses(TForm1& form) {
    const std::vector<skarvel::PrecisionClass> offered = skarvel::OfferedPrecisionClassesFromTexts(
        form.edtL->Text(), form.txtLDrate->Caption(), StandardTorque);
    form.cbbPC->Clear();
    for (const skarvel::PrecisionClass& precisionClass : offered) {
        form.cbbPC->AddItem(precisionClass);
    }
    form.cbbPC->SetItemIndex(-1);
    ShowNoVariation(form);
}

void TForm1::cbbPCChange() {
    using namespace skarvel;
    // No entry keeps the previous rate; the texts are written either way.
    if (const std::optional<double> rate = LookupVariationRateFromTexts(
            cbbPC->Text(), edtL->Text(), txtLDrate->Caption(), StandardTorque)) {
        VariationRate = *rate;
    }
    txtTVrate->SetCaption(RateText(VariationRate));
    edtTV->SetText(TorqueRangeNmText(StandardTorque, VariationRate));
    edtTVK->SetText(TorqueRangeKgfcmText(StandardTorque, VariationRate));
}

void TForm1::lbl17Click() {
    // Whether the desktop managed to open it is of no concern here.
    (void)platform::OpenWebAddress(QStringLiteral("https://") + lbl17->text());
}

void TForm1::lbl17MouseEnter() {
    lbl17->SetFontColor(QColor(0, 0, 255));
}

// Black, not the window-text colour the label started with.
void TForm1::lbl17MouseLeave() {
    lbl17->SetFontColor(QColor(0, 0, 0));
}
