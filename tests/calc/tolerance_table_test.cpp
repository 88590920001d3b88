// SPDX-License-Identifier: MIT
#include "calc/calc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using skarvel::Extended;

// An empty list gives an empty string, which is how the cases below say that no class is offered.
// Joining keeps the order, so one string comparison checks both the members and their sequence.
std::string Joined(const std::vector<skarvel::PrecisionClass>& classes) {
    std::string text;
    for (const auto& c : classes) {
        // The space goes in front of a later class, so the text has no space at either end and
        // matches literals such as "C3 C5 C7".
        if (!text.empty())
            text += ' ';
        text += c;
    }
    return text;
}

struct OfferCase {
    Extended l, r;
    double torque;
    const char* classes;
};

class Offered : public ::testing::TestWithParam<OfferCase> {};

TEST_P(Offered, ClassesInAscendingGradeOrder) {
    const auto& c = GetParam();
    EXPECT_EQ(Joined(skarvel::OfferedPrecisionClasses(c.l, c.r, c.torque)), c.classes);
}

// Pairs on both sides of a limit pin it down. With 1300 and 32.5, torque 6300 still offers C0 and
// 6300.01 does not; with 1300 and 50, 6300.01 loses C1 as well. Torque 600 gives nothing at 5000
// but four classes at 1300. Negative first and second values are not rejected: -5 and -3 are
// treated like a short screw.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, Offered,
    ::testing::Values(
        OfferCase{1300, 32.5L, 864.6, "C0 C1 C3 C5 C7"},
        // Thread length decides the column group; above 10000 nothing.
        OfferCase{4000, 32.5L, 864.6, "C0 C1 C3 C5 C7"},
        OfferCase{4000.5L, 32.5L, 864.6, "C3 C5 C7"}, OfferCase{10000, 32.5L, 864.6, "C3 C5 C7"},
        OfferCase{10000.5L, 32.5L, 864.6, ""}, OfferCase{12000, 32.5L, 864.6, ""},
        // The ratio splits the short screws; above 60 nothing.
        OfferCase{1300, 40, 8000, "C1 C3 C5 C7"}, OfferCase{1300, 60, 8000, "C3 C5 C7"},
        OfferCase{1300, 60.0000000000001L, 864.6, ""}, OfferCase{5000, 100, 5006.7, "C3 C5 C7"},
        // Bands include their upper bound and exclude their lower one.
        OfferCase{1300, 32.5L, 200, ""}, OfferCase{1300, 32.5L, 200.01, "C0 C1 C3 C5"},
        OfferCase{1300, 32.5L, 600, "C0 C1 C3 C5"}, OfferCase{1300, 50, 600, "C0 C1 C3 C5"},
        OfferCase{5000, 32.5L, 600, ""}, OfferCase{5000, 32.5L, 600.01, "C3 C5 C7"},
        OfferCase{1300, 32.5L, 6300, "C0 C1 C3 C5 C7"},
        OfferCase{1300, 32.5L, 6300.01, "C1 C3 C5 C7"}, OfferCase{1300, 50, 6300.01, "C3 C5 C7"},
        OfferCase{1300, 32.5L, 10000, "C1 C3 C5 C7"}, OfferCase{1300, 32.5L, 10000.01, ""},
        OfferCase{1300, 50, 10000.01, ""}, OfferCase{5000, 32.5L, 10000.01, ""},
        OfferCase{1300, 32.5L, -865, ""}, OfferCase{-5, -3, 864.6, "C0 C1 C3 C5 C7"}));

struct LookupCase {
    Extended l, r;
    double torque;
    int grade;
    int percent; // 0: no entry
};

class Lookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(Lookup, RateOrNoEntry) {
    const auto& c = GetParam();
    const auto rate = skarvel::LookupVariationRate(c.l, c.r, c.torque, c.grade);
    if (c.percent == 0) {
        EXPECT_FALSE(rate.has_value());
    } else {
        // ASSERT ends the test here when there is no rate, so the next line does not dereference
        // an empty optional.
        ASSERT_TRUE(rate.has_value());
        EXPECT_EQ(*rate, c.percent / 100.0); // the double nearest the fraction
    }
}

// The grade is the number in the class name, not an index, so 2 and 9 find nothing. Band edges
// show as pairs: with 1300 and 32.5, grade 0 has 30 percent at torque 400 and 25 at 400.01. At
// 8000 it has no entry, in line with C0 missing from the offers above 6300.
INSTANTIATE_TEST_SUITE_P(
    Table, Lookup,
    ::testing::Values(LookupCase{1300, 32.5L, 864.6, 3, 30}, LookupCase{1300, 32.5L, 864.6, 7, 40},
                      LookupCase{1300, 32.5L, 864.6, 0, 20}, LookupCase{1300, 32.5L, 864.6, 1, 25},
                      LookupCase{5000, 100, 5006.7, 5, 35}, LookupCase{3000, 50, 864.6, 0, 30},
                      LookupCase{3000, 50, 864.6, 1, 30}, LookupCase{3000, 50, 864.6, 7, 45},
                      LookupCase{1300, 32.5L, 8000, 1, 15}, LookupCase{1300, 32.5L, 8000, 3, 15},
                      LookupCase{1300, 32.5L, 8000, 0, 0}, LookupCase{1300, 50, 8000, 1, 0},
                      LookupCase{1300, 32.5L, 288.2, 5, 50}, LookupCase{1300, 32.5L, 288.2, 7, 0},
                      LookupCase{1300, 32.5L, 400, 0, 30}, LookupCase{1300, 32.5L, 400.01, 0, 25},
                      LookupCase{1300, 32.5L, 10000, 7, 30},
                      LookupCase{1300, 32.5L, 10000.01, 7, 0}, LookupCase{1300, 60.5L, 864.6, 3, 0},
                      LookupCase{10000.5L, 32.5L, 864.6, 3, 0}, LookupCase{10000, 99, 2500, 7, 45},
                      LookupCase{4000, 60, 6300, 7, 35},
                      // Lower bounds are not tested: the first band with entries applies.
                      LookupCase{1300, 32.5L, 100, 3, 40}, LookupCase{5000, 32.5L, 300, 3, 40},
                      LookupCase{1300, 32.5L, 864.6, 2, 0}, LookupCase{1300, 32.5L, 864.6, 9, 0}));

// Within the bands a column covers, the class is offered exactly where the
// table has a rate for it. (Below a column's first band no class is offered,
// while the lookup, which never tests lower bounds, still answers.)
TEST(ToleranceTable, OfferedExactlyWhereARateExists) {
    // The third value is the torque at which the first band of that column opens. Lower bounds are
    // exclusive, so the loop starts half a unit above it.
    const Extended screws[][3] = {{1300, 32.5L, 200}, {1300, 50, 200}, {5000, 100, 600}};
    // The step of 97.25 and the starting values are exact in binary, so the sum gathers no
    // rounding error: 200.5, 297.75, 395 and so on up to 9925.5, the last one not above 10000.
    for (const auto& screw : screws)
        for (double torque = static_cast<double>(screw[2]) + 0.5; torque <= 10000;
             torque += 97.25) {
            const auto offered = skarvel::OfferedPrecisionClasses(screw[0], screw[1], torque);
            for (int g = 0; g < skarvel::kGradeCount; ++g) {
                std::string name = "C";
                name += std::to_string(skarvel::kGrades[g]);
                const bool isOffered =
                    std::find(offered.begin(), offered.end(), name) != offered.end();
                const bool hasRate =
                    skarvel::LookupVariationRate(screw[0], screw[1], torque, skarvel::kGrades[g])
                        .has_value();
                EXPECT_EQ(isOffered, hasRate) << name << " at T=" << torque;
            }
        }
}

TEST(GradeNumber, IsTheLastCharacter) {
    EXPECT_EQ(skarvel::GradeNumber("C0"), 0);
    EXPECT_EQ(skarvel::GradeNumber("C7"), 7);
    EXPECT_FALSE(skarvel::GradeNumber("").has_value());
    EXPECT_FALSE(skarvel::GradeNumber("Cx").has_value());
}

TEST(FromTexts, ReadsTheRatioOnlyForShortScrews) {
    // Over 4000 mm the ratio text is never read, so even a bad one is harmless.
    EXPECT_EQ(Joined(skarvel::OfferedPrecisionClassesFromTexts("5000", "----", 864.6)), "C3 C5 C7");
    // An exact match works because the literal 0.35 and 35 divided by 100.0 are the same double.
    // The rate is the one the lookup cases give for 5000, grade 5 and this torque.
    EXPECT_EQ(skarvel::LookupVariationRateFromTexts("C5", "5000", "----", 5006.7), 0.35);
    // 3000 is within the 4000 limit, so the same bad ratio text is now read and fails to convert.
    EXPECT_THROW(skarvel::OfferedPrecisionClassesFromTexts("3000", "----", 864.6),
                 skarvel::ConversionError);
    EXPECT_THROW(skarvel::LookupVariationRateFromTexts("C3", "3000", "----", 864.6),
                 skarvel::ConversionError);
    // The length text holds two letters O in place of zeros, so the conversion fails although the
    // ratio text is good.
    EXPECT_THROW(skarvel::OfferedPrecisionClassesFromTexts("13OO", "32.5", 864.6),
                 skarvel::ConversionError);
    // The displayed ratio is what counts, not a fresh division.
    EXPECT_EQ(Joined(skarvel::OfferedPrecisionClassesFromTexts("3000", "60.0000000000001", 864.6)),
              "");
    EXPECT_EQ(skarvel::LookupVariationRateFromTexts("C3", "1300", "32.5", 864.6), 0.30);
}

} // namespace
