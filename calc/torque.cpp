// SPDX-License-Identifier: MIT
// The torque formulas of a preloaded ball screw and the texts of their results.

#include "calc/calc.h"
#include "calc/fpu_mode.h"
#include "calc/internal.h"

#include <cmath>

namespace skarvel {

namespace {

constexpr long double kPiLiteral = 3.14159265358979323846264338327950288L;
constexpr Extended kPi = kPiLiteral;
constexpr Extended kTwoPi = 2.0L * kPiLiteral;
// 1 kgf = 9.807 N.
constexpr Extended kNewtonPerKgf = 9.807L;

// Every intermediate result passes through here: a result that left the
// extended range is an overflow, a not-a-number an invalid operation. Inputs
// are always finite (ParseNumber never yields an infinity), so an infinity
// can only come from an overflowing step.
Extended Checked(Extended value) {
    if (IsNan(value))
        throw InvalidOperationError();
    if (IsInf(value))
        throw OverflowError();
    return value;
}

Extended Divide(Extended numerator, Extended denominator) {
    if (denominator == 0)
        throw DivisionByZeroError();
    return Checked(numerator / denominator);
}

// An input counts when its text is not empty and reads as a non-zero value.
bool IsUsable(std::string_view text) {
    return !text.empty() && internal::ParseNumber(text) != 0;
}

Extended Percent(double rate) {
    return static_cast<Extended>(rate) * 100;
}

TorqueBand NmBand(double torque, double rate) {
    const Extended t = torque;
    const Extended r = rate;
    TorqueBand band;
    band.low = internal::RoundToHundredths(internal::StoreDouble(Checked((1 - r) * t) / 1000));
    band.high = internal::RoundToHundredths(internal::StoreDouble(Checked((1 + r) * t) / 1000));
    return band;
}

TorqueBand KgfcmBand(double torque, double rate) {
    const Extended t = torque;
    const Extended r = rate;
    TorqueBand band;
    band.low = internal::RoundToHundredths(
        internal::StoreDouble(Checked((1 - r) * t) / kNewtonPerKgf / 10));
    band.high = internal::RoundToHundredths(
        internal::StoreDouble(Checked((1 + r) * t) / kNewtonPerKgf / 10));
    return band;
}

// A band with its text: "<low>~<high>" and the unit.
TorqueBandShown ShownBand(const TorqueBand& band, std::string_view unit) {
    TorqueBandShown shown{band, internal::FormatNumber(band.low)};
    shown.text += '~';
    shown.text += internal::FormatNumber(band.high);
    shown.text += unit;
    return shown;
}

} // namespace

bool IsRatioGroupUsable(std::string_view lText, std::string_view dText) {
    const detail::CoreFpuMode fpuMode;
    return IsUsable(lText) && IsUsable(dText);
}

bool IsTorqueGroupUsable(std::string_view dpText, std::string_view phText,
                         std::string_view fa0Text) {
    const detail::CoreFpuMode fpuMode;
    return IsUsable(dpText) && IsUsable(phText) && IsUsable(fa0Text);
}

Extended ComputeLDRatio(Extended l, Extended d) {
    const detail::CoreFpuMode fpuMode;
    return Divide(l, d);
}

std::string LDRatioText(Extended l, Extended d) {
    const detail::CoreFpuMode fpuMode;
    return internal::FormatNumber(Divide(l, d));
}

double ComputeStandardTorque(Extended dp, Extended ph, Extended fa0) {
    const detail::CoreFpuMode fpuMode;
    // Tangent of the lead angle.
    const Extended t = Divide(ph, Checked(dp * kPi));
    // t^-0.5 as exp(-0.5 ln t); the logarithm of a negative tangent is invalid.
    Extended k = 0;
    if (t != 0) {
        if (t < 0)
            throw InvalidOperationError();
        k = Checked(Exp(-0.5L * Log(t)));
    }
    k = k * 0.05L;
    const Extended torque = Divide(Checked(Checked(k * fa0) * ph), kTwoPi);
    return internal::StoreDouble(torque);
}

StandardTorqueShown ShowStandardTorque(double torque) {
    const detail::CoreFpuMode fpuMode;
    StandardTorqueShown shown;
    shown.rounded = internal::RoundHalfEven(torque);
    shown.text = internal::FormatNumber(static_cast<Extended>(shown.rounded));
    shown.text += " N.mm";
    return shown;
}

std::string StandardTorqueText(double torque) {
    return ShowStandardTorque(torque).text;
}

Extended RatePercent(double rate) {
    const detail::CoreFpuMode fpuMode;
    return Percent(rate);
}

RateShown ShowRate(double rate) {
    const detail::CoreFpuMode fpuMode;
    RateShown shown;
    shown.percent = Percent(rate);
    shown.text = "\u00B1";
    shown.text += internal::FormatNumber(shown.percent);
    shown.text += '%';
    return shown;
}

std::string RateText(double rate) {
    return ShowRate(rate).text;
}

TorqueBand TorqueRangeNm(double torque, double rate) {
    const detail::CoreFpuMode fpuMode;
    return NmBand(torque, rate);
}

TorqueBand TorqueRangeKgfcm(double torque, double rate) {
    const detail::CoreFpuMode fpuMode;
    return KgfcmBand(torque, rate);
}

TorqueBandShown ShowTorqueRangeNm(double torque, double rate) {
    const detail::CoreFpuMode fpuMode;
    return ShownBand(NmBand(torque, rate), " N.m");
}

TorqueBandShown ShowTorqueRangeKgfcm(double torque, double rate) {
    const detail::CoreFpuMode fpuMode;
    return ShownBand(KgfcmBand(torque, rate), " Kgf.cm");
}

std::string TorqueRangeNmText(double torque, double rate) {
    return ShowTorqueRangeNm(torque, rate).text;
}

std::string TorqueRangeKgfcmText(double torque, double rate) {
    return ShowTorqueRangeKgfcm(torque, rate).text;
}

} // namespace skarvel
