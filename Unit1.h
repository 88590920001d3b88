// The calculator window: the layout of Unit1.ui, its event handlers and the
// unit-level state they share.
#pragma once

#include "platform/form.h"
#include "ui_Unit1.h"

class TForm1 : public platform::Form, public Ui_TForm1 {
    Q_OBJECT

public:
    // Builds the window from its layout, binds the handlers and runs FormCreate.
    explicit TForm1(QWidget* parent = nullptr);

    void FormCreate();

    void edtLKeyPress(char32_t& key);
    void edtDKeyPress(char32_t& key);
    void edtBCDKeyPress(char32_t& key);
    void edtPhKeyPress(char32_t& key);
    void edtFa0KeyPress(char32_t& key);

    void edtLChange();
    void edtDChange();
    void edtBCDChange();
    void edtPhChange();
    void edtFa0Change();

    void cbbPCChange();

    void lbl17Click();
    void lbl17MouseEnter();
    void lbl17MouseLeave();

private:
    void RatioInputChanged();
    void TorqueInputChanged();
};

// The window of the running program, created by the program entry.
extern TForm1* Form1;

// The last computed standard torque in N·mm, kept while the torque inputs are
// unusable so that class lists and torque bands go on using it.
extern double StandardTorque;
// The torque-variation rate as a fraction (0.30 is ±30%).
extern double VariationRate;

// Refills the class list of the window from the thread length, the displayed
// L/D ratio and StandardTorque, leaves no class selected and blanks the rate
// and torque-band fields.
void FillPrecisionClasses(TForm1& form);
