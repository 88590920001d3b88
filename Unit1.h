// SPDX-License-Identifier: MIT
// The calculator window: its layout table, its event handlers and the state
// they share.
//
// The window, its controls and its handlers keep their designer-style names
// (TForm1, edtL, lbl17, edtLChange, ...): they are the names the window's
// description and its users' documentation use for them, so a control is
// found by the same name in both.
#pragma once

#include "Unit1Texts.h"
#include "calc/calc.h"
#include "platform/platform.h"

#include <optional>
#include <string>
#include <string_view>

// The application title, which is also the window's caption.
inline constexpr std::string_view kApplicationTitle = "SkarvelV1.0";

// The layout of Form1 in a language: the window row and one row per control.
// The same positions and sizes in every language; only the texts, the table
// picture and the toolkit's language differ.
const platform::Layout& Form1Layout(Language language = Language::SimplifiedChinese);

// The window's controls, one line each in the order of its layout table: the
// kind (the control's class in platform/platform.h, named as its ControlKind)
// and the name. TForm1 has a member of that class and name for each line,
// pointing at the control, and the layout table in Unit1.cpp gives each line
// its row by the same name. The build fails when a line has no row or a row
// no line, when the rows are out of this order, or when a name comes twice.
#define SKARVEL_FORM1_CONTROLS(CONTROL)                                                            \
    CONTROL(Picture, img1)         /* the tolerance table */                                       \
    CONTROL(Label, lbl16)          /* where the table comes from */                                \
    CONTROL(Label, lbl17)          /* the link to the author's page */                             \
    CONTROL(GroupBox, grp1)        /* the inputs */                                                \
    CONTROL(Label, lbl1)           /* the label of edtL */                                         \
    CONTROL(Label, lbl2)           /* the label of edtD */                                         \
    CONTROL(Label, lbl3)           /* the label of edtBCD */                                       \
    CONTROL(Label, lbl4)           /* the label of edtPh */                                        \
    CONTROL(Label, lbl5)           /* the label of edtFa0 */                                       \
    CONTROL(Label, lbl6)           /* the label of txtLDrate */                                    \
    CONTROL(Label, lbl7)           /* the label of cbbPC */                                        \
    CONTROL(Label, lbl8)           /* the label of txtTVrate */                                    \
    CONTROL(Label, lbl11)          /* the unit of edtL */                                          \
    CONTROL(Label, lbl12)          /* the unit of edtD */                                          \
    CONTROL(Label, lbl13)          /* the unit of edtBCD */                                        \
    CONTROL(Label, lbl14)          /* the unit of edtPh */                                         \
    CONTROL(Label, lbl15)          /* the unit of edtFa0 */                                        \
    CONTROL(Edit, edtL)            /* thread length */                                             \
    CONTROL(Edit, edtD)            /* shaft diameter */                                            \
    CONTROL(Edit, edtBCD)          /* ball centre diameter */                                      \
    CONTROL(Edit, edtPh)           /* lead */                                                      \
    CONTROL(Edit, edtFa0)          /* preload */                                                   \
    CONTROL(StaticText, txtLDrate) /* L/D ratio */                                                 \
    CONTROL(ComboBox, cbbPC)       /* accuracy grade */                                            \
    CONTROL(StaticText, txtTVrate) /* torque variation rate */                                     \
    CONTROL(GroupBox, grp2)        /* the results */                                               \
    CONTROL(Label, lbl9)           /* the label of edtST */                                        \
    CONTROL(Label, lbl10)          /* the label of edtTV */                                        \
    CONTROL(Edit, edtST)           /* standard torque */                                           \
    CONTROL(Edit, edtTV)           /* torque variation, N.m */                                     \
    CONTROL(Edit, edtTVK)          /* torque variation, kgf.cm */

class TForm1 : public platform::Form {
public:
    // Builds the window from its layout in the language, binds the handlers
    // and runs FormCreate.
    explicit TForm1(Language language = Language::SimplifiedChinese);

    // The last computed standard torque in N·mm, kept while the torque inputs
    // are unusable so that class lists and torque bands go on using it.
    double StandardTorque = 0;
    // The torque-variation rate as a fraction (0.30 is ±30%).
    double VariationRate = 0;

    // The controls, one member per line of SKARVEL_FORM1_CONTROLS and in its
    // order: platform::Picture* img1, platform::Label* lbl16, ...,
    // platform::Edit* edtTVK.
#define SKARVEL_FORM1_MEMBER(kind, name) platform::kind* name;
    SKARVEL_FORM1_CONTROLS(SKARVEL_FORM1_MEMBER)
#undef SKARVEL_FORM1_MEMBER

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

    // Copies the result as the window shows it (ResultSummary) to the
    // clipboard; the window's command actCopyResult runs it.
    void actCopyResultExecute();
    // The five inputs with their units, the L/D ratio and the standard
    // torque, and when a class is picked the class, its rate and both torque
    // bands: one "name: figure" line each, every figure as its field shows it.
    std::string ResultSummary() const;

    // Refills the class list from the thread length, the displayed L/D ratio
    // and StandardTorque, leaves no class selected and blanks the rate and
    // torque-band fields.
    void FillPrecisionClasses();

private:
    void RatioInputChanged();
    void TorqueInputChanged();
    // The list has been emptied: nothing is marked and no reason is given.
    void ForgetTablePlace();
    // Marks the picture, describes it and says why no grade is offered, from
    // the place the list was last filled from and the picked grade.
    void ShowTablePlace();

    // Where the screw stood when the class list was last filled, or nothing
    // since the list was emptied.
    std::optional<skarvel::TablePlace> listPlace_;
    // The grade (an index into the core's grades) of the picked class whose
    // rate the rate field shows, read from the cell of that place.
    std::optional<int> pickedGrade_;
    Language language_;
};

// The text of the error box for the exception being handled: the core's
// messages in full (also past a NUL byte of a pasted text), with the "." that
// the box adds. Call it only from inside a catch block.
std::string FailureText();
