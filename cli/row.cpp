#include "cli/row.h"

#include <algorithm>
#include <optional>

namespace skarvel::cli {

namespace {

// The rate a freshly opened window holds until a lookup finds an entry. Every
// offered class has an entry, so this only matters if the table and the offer
// rules ever disagree.
constexpr double kStartupVariationRate = 0.30;

void Reset(RowResult& out) {
    out.ldRatio.clear();
    out.standardTorque.clear();
    out.classesListed = false;
    out.classes.clear();
    for (ClassTexts& texts : out.byClass) {
        texts.offered = false;
        texts.rate.clear();
        texts.nm.clear();
        texts.kgfcm.clear();
    }
    out.error.clear();
}

void Evaluate(const ScrewTexts& screw, RowResult& out) {
    const bool ratioUsable = IsRatioGroupUsable(screw.l, screw.d);
    if (ratioUsable) {
        const Extended l = ParseNumber(screw.l);
        const Extended d = ParseNumber(screw.d);
        out.ldRatio = LDRatioText(l, d);
    } else {
        out.ldRatio = kPlaceholder;
    }

    if (!IsTorqueGroupUsable(screw.dp, screw.ph, screw.fa0)) {
        out.standardTorque = kPlaceholder;
        return;
    }
    const Extended dp = ParseNumber(screw.dp);
    const Extended ph = ParseNumber(screw.ph);
    const Extended fa0 = ParseNumber(screw.fa0);
    // The torque is kept before its text is made: the text alone may fail.
    const double torque = ComputeStandardTorque(dp, ph, fa0);
    out.standardTorque = StandardTorqueText(torque);

    if (!ratioUsable) {
        return;
    }
    out.classes = OfferedPrecisionClassesFromTexts(screw.l, out.ldRatio, torque);
    out.classesListed = true;

    for (std::size_t i = 0; i < kClassNames.size(); ++i) {
        const std::string_view name = kClassNames[i];
        if (std::find(out.classes.begin(), out.classes.end(), name) == out.classes.end()) {
            continue;
        }
        ClassTexts& texts = out.byClass[i];
        texts.offered = true;
        const std::optional<double> rate =
            LookupVariationRateFromTexts(name, screw.l, out.ldRatio, torque);
        const double used = rate.value_or(kStartupVariationRate);
        texts.rate = RateText(used);
        texts.nm = TorqueRangeNmText(torque, used);
        texts.kgfcm = TorqueRangeKgfcmText(torque, used);
    }
}

} // namespace

void EvaluateRow(const ScrewTexts& screw, RowResult& out) {
    Reset(out);
    try {
        Evaluate(screw, out);
    } catch (const CalcError& e) {
        // message() rather than what(): a field read from a file may hold a
        // NUL byte, where what() would end.
        out.error = ErrorBoxText(e.message());
    }
}

void WriteHeader(CsvWriter& writer) {
    for (const std::string_view name : kOutputColumns) {
        writer.Field(name);
    }
    writer.EndRecord();
}

void WriteRow(CsvWriter& writer, const ScrewTexts& screw, const RowResult& row) {
    writer.Field(screw.l);
    writer.Field(screw.d);
    writer.Field(screw.dp);
    writer.Field(screw.ph);
    writer.Field(screw.fa0);
    writer.Field(row.ldRatio);
    writer.Field(row.standardTorque);

    // Five two-character names and four spaces fit the short-string buffer.
    std::string classes;
    for (const PrecisionClass& name : row.classes) {
        if (!classes.empty()) {
            classes += ' ';
        }
        classes += name;
    }
    writer.Field(classes);

    for (const ClassTexts& texts : row.byClass) {
        writer.Field(texts.rate);
        writer.Field(texts.nm);
        writer.Field(texts.kgfcm);
    }
    writer.Field(row.error);
    writer.EndRecord();
}

} // namespace skarvel::cli
