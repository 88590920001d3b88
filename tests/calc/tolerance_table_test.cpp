// SPDX-License-Identifier: MIT
#include "calc/calc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using skarvel::Extended;

// Grade names are put together with single spaces, and an empty list gives an empty string. The
// expected "" in the cases below therefore means that no class is offered, and one comparison
// checks the classes, their order and that no extra one is there.
std::string Joined(const std::vector<skarvel::PrecisionClass>& classes) {
    std::string text;
    for (const auto& c : classes) {
        if (!text.empty())
            text += ' ';
        text += c;
    }
    return text;
}

// One screw and the exact class list it must be offered. Length and ratio are kept as Extended, so
// a ratio such as 60.0000000000001 reaches the code under test without first being narrowed to
// double; the torque is a plain double.
struct OfferCase {
    Extended l, r;
    double torque;
    const char* classes;
};

class Offered : public ::testing::TestWithParam<OfferCase> {};

// Because the whole joined text is compared, a wrong order fails as surely as a missing class: "C1
// C0" is not "C0 C1".
TEST_P(Offered, ClassesInAscendingGradeOrder) {
    const auto& c = GetParam();
    EXPECT_EQ(Joined(skarvel::OfferedPrecisionClasses(c.l, c.r, c.torque)), c.classes);
}

// Limits are tested in pairs, one value on the edge and one just past it. With L=1300 and R=32.5 a
// torque of 6300 still offers C0, while 6300.01 drops it. At R=50 the same step drops C1 as well.
// The last case shows that length and ratio have upper limits only: -5 and -3 are placed like a
// short screw, whereas a negative torque offers nothing.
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

// A lookup takes the grade as its number, 3 for C3, not as an index into the grade list. The
// percentage is a whole number here and becomes a fraction in the test, 30 giving 0.3.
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
        // The assertion leaves the test at once when there is no rate; going on would dereference
        // an empty optional.
        ASSERT_TRUE(rate.has_value());
        EXPECT_EQ(*rate, c.percent / 100.0); // the double nearest the fraction
    }
}

// The same grade changes its rate with the torque band: C0 has 30 at 400, 25 at 400.01, 20 at
// 864.6 and no entry at 8000. Column matters too, as C1 at 8000 has 15 for a ratio of 32.5 but
// nothing for 50. Grades 2 and 9 are not in the table and must give an empty result, not that of a
// neighbour.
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
    // One screw for each column, with the lower bound of that column's first band as third value.
    // If a band is added below, this value must follow, or the new band goes untested.
    const Extended screws[][3] = {{1300, 32.5L, 200}, {1300, 50, 200}, {5000, 100, 600}};
    for (const auto& screw : screws)
        for (double torque = static_cast<double>(screw[2]) + 0.5; torque <= 10000;
             torque += 97.25) {
            // Torques start half a unit above the excluded bound, so the first is 200.5 or 600.5.
            // A step of 97.25 is less than the narrowest band, 200 wide, so no band is skipped.
            // The sums are multiples of a quarter, which a double holds exactly, and the last
            // torques are 9925.5 and 9936.5.
            const auto offered = skarvel::OfferedPrecisionClasses(screw[0], screw[1], torque);
            for (int g = 0; g < skarvel::kGradeCount; ++g) {
                std::string name = "C";
                name += std::to_string(skarvel::kGrades[g]);
                const bool isOffered =
                    std::find(offered.begin(), offered.end(), name) != offered.end();
                const bool hasRate =
                    skarvel::LookupVariationRate(screw[0], screw[1], torque, skarvel::kGrades[g])
                        .has_value();
                // Equality checks both directions: a class offered without a rate fails, and so
                // does a rate whose class is not offered.
                EXPECT_EQ(isOffered, hasRate) << name << " at T=" << torque;
            }
        }
}

// Where a screw falls: column group ('a' up to 4000 mm and L/D up to 40, 'b'
// L/D over 40 up to 60, 'c' over 4000 mm, '-' none), torque row (-1 none),
// offered cells and the reason when there are none.
struct PlaceCase {
    Extended l, r;
    double torque;
    char column;
    int row;
    const char* offered;
    skarvel::NoGradeReason reason;
};

void PrintTo(const PlaceCase& c, std::ostream* out) {
    *out << "L=" << static_cast<double>(c.l) << " R=" << static_cast<double>(c.r)
         << " T=" << c.torque;
}

// The letter is computed from the enumerator's value, 0 giving 'a' and 2 giving 'c'. Reordering
// ToleranceColumn changes the letters, and the expected columns below with them.
char ColumnLetter(const std::optional<skarvel::ToleranceColumn>& column) {
    if (!column)
        return '-';
    return static_cast<char>('a' + static_cast<int>(*column));
}

class Place : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(Place, ColumnRowCellsAndReason) {
    const auto& c = GetParam();
    const skarvel::TablePlace place = skarvel::PlaceInTable(c.l, c.r, c.torque);
    EXPECT_EQ(ColumnLetter(place.column), c.column);
    // Rows count from 0, so -1 can stand for an empty row without matching a real one.
    EXPECT_EQ(place.row.value_or(-1), c.row);
    EXPECT_EQ(Joined(skarvel::OfferedPrecisionClasses(place)), c.offered);
    // Both overloads must agree: one reads the classes from a finished place, the other starts
    // again from the three numbers.
    EXPECT_EQ(Joined(skarvel::OfferedPrecisionClasses(c.l, c.r, c.torque)), c.offered);
    EXPECT_EQ(place.reason, c.reason);
    // Each offered cell holds the rate the lookup finds for its grade.
    for (int g = 0; g < skarvel::kGradeCount; ++g) {
        if (!place.offered[static_cast<std::size_t>(g)])
            continue;
        // An offered cell must have both a column and a row, and the next check dereferences them.
        ASSERT_TRUE(place.column && place.row);
        // The two calls count grades differently: the lookup wants the grade number kGrades[g],
        // the table cell wants the index g. An empty lookup result never equals a number, so a
        // missing rate fails here too.
        EXPECT_EQ(skarvel::LookupVariationRate(c.l, c.r, c.torque, skarvel::kGrades[g]),
                  skarvel::TableRatePercent(*place.column, *place.row, g) / 100.0);
    }
}

// None goes with every case that offers a class; each case with an empty list names one of the
// other four reasons.
constexpr auto kNone = skarvel::NoGradeReason::None;
constexpr auto kLong = skarvel::NoGradeReason::ThreadLengthAboveTable;
constexpr auto kRatio = skarvel::NoGradeReason::RatioAboveTable;
constexpr auto kLow = skarvel::NoGradeReason::TorqueAtOrBelowFirstRow;
constexpr auto kHigh = skarvel::NoGradeReason::TorqueAboveTable;
constexpr const char* kAll = "C0 C1 C3 C5 C7";

// When several limits are exceeded, one reason is reported: length first, then ratio, then torque.
// So 12000 with ratio 99 and torque 150 gives kLong, and 4000 with 61 and 150 gives kRatio. The
// row is found even without a column: 10000.5 at 864.6 still has row 2.
INSTANTIATE_TEST_SUITE_P(
    ColumnGroups, Place,
    ::testing::Values(PlaceCase{1300, 32.5L, 864.6, 'a', 2, kAll, kNone},
                      PlaceCase{4000, 32.5L, 864.6, 'a', 2, kAll, kNone},
                      PlaceCase{4000.5L, 32.5L, 864.6, 'c', 2, "C3 C5 C7", kNone},
                      PlaceCase{10000, 99, 864.6, 'c', 2, "C3 C5 C7", kNone},
                      PlaceCase{5000, 100, 5006.7, 'c', 4, "C3 C5 C7", kNone},
                      PlaceCase{10000.5L, 32.5L, 864.6, '-', 2, "", kLong},
                      // The thread length is said before a torque outside the rows.
                      PlaceCase{12000, 99, 150, '-', -1, "", kLong},
                      PlaceCase{1300, 40, 8000, 'a', 5, "C1 C3 C5 C7", kNone},
                      PlaceCase{1300, 40.0000000000001L, 8000, 'b', 5, "C3 C5 C7", kNone},
                      PlaceCase{1300, 60, 8000, 'b', 5, "C3 C5 C7", kNone},
                      PlaceCase{1300, 60.0000000000001L, 864.6, '-', 2, "", kRatio},
                      PlaceCase{4000, 61, 150, '-', -1, "", kRatio}));

// Each row ends at a torque it includes: 400, 600, 1000, 2500, 6300 and 10000 for rows 0 to 5. The
// row also depends on the column: 300 falls in row 0 for a short screw, but over 4000 mm it gives
// no row and kLow.
INSTANTIATE_TEST_SUITE_P(
    TorqueRows, Place,
    ::testing::Values(PlaceCase{1300, 32.5L, 200, 'a', -1, "", kLow},
                      PlaceCase{1300, 32.5L, -865, 'a', -1, "", kLow},
                      PlaceCase{1300, 32.5L, 200.01, 'a', 0, "C0 C1 C3 C5", kNone},
                      PlaceCase{1300, 32.5L, 400, 'a', 0, "C0 C1 C3 C5", kNone},
                      PlaceCase{1300, 32.5L, 400.01, 'a', 1, "C0 C1 C3 C5", kNone},
                      PlaceCase{1300, 32.5L, 600, 'a', 1, "C0 C1 C3 C5", kNone},
                      PlaceCase{1300, 32.5L, 600.01, 'a', 2, kAll, kNone},
                      PlaceCase{1300, 32.5L, 1000, 'a', 2, kAll, kNone},
                      PlaceCase{1300, 32.5L, 1000.01, 'a', 3, kAll, kNone},
                      PlaceCase{1300, 32.5L, 2500, 'a', 3, kAll, kNone},
                      PlaceCase{1300, 32.5L, 2500.01, 'a', 4, kAll, kNone},
                      PlaceCase{1300, 32.5L, 6300, 'a', 4, kAll, kNone},
                      PlaceCase{1300, 32.5L, 6300.01, 'a', 5, "C1 C3 C5 C7", kNone},
                      PlaceCase{1300, 32.5L, 10000, 'a', 5, "C1 C3 C5 C7", kNone},
                      PlaceCase{1300, 32.5L, 10000.01, 'a', -1, "", kHigh},
                      PlaceCase{1300, 50, 200, 'b', -1, "", kLow},
                      PlaceCase{1300, 50, 6300.01, 'b', 5, "C3 C5 C7", kNone},
                      PlaceCase{1300, 50, 10000.01, 'b', -1, "", kHigh},
                      // Over 4000 mm the table starts above 600 N·mm.
                      PlaceCase{5000, 32.5L, 300, 'c', -1, "", kLow},
                      PlaceCase{5000, 32.5L, 600, 'c', -1, "", kLow},
                      PlaceCase{5000, 32.5L, 600.01, 'c', 2, "C3 C5 C7", kNone},
                      PlaceCase{5000, 32.5L, 10000, 'c', 5, "C3 C5 C7", kNone},
                      PlaceCase{5000, 32.5L, 10000.01, 'c', -1, "", kHigh}));

TEST(Place, FirstRowOfEachGroup) {
    using skarvel::ToleranceColumn;
    // FirstRowWithEntries yields a row index, which TableRow turns into its bounds. The lower
    // bound is itself excluded, so a torque of exactly 200 here, or 600 in the last group, still
    // counts as too low.
    EXPECT_EQ(
        skarvel::TableRow(skarvel::FirstRowWithEntries(ToleranceColumn::UpTo4000Ratio40)).lower,
        200);
    EXPECT_EQ(
        skarvel::TableRow(skarvel::FirstRowWithEntries(ToleranceColumn::UpTo4000Ratio60)).lower,
        200);
    EXPECT_EQ(
        skarvel::TableRow(skarvel::FirstRowWithEntries(ToleranceColumn::Over4000To10000)).lower,
        600);
}

TEST(Place, FromTextsReadsAsTheClassList) {
    // Over 4000 mm the ratio text is not read, and the place keeps no ratio.
    const auto longScrew = skarvel::PlaceInTableFromTexts("5000", "----", 864.6);
    EXPECT_EQ(ColumnLetter(longScrew.column), 'c');
    EXPECT_EQ(longScrew.r, 0);
    EXPECT_THROW(skarvel::PlaceInTableFromTexts("3000", "----", 864.6), skarvel::ConversionError);
    // The length text holds two letters O in place of zeros. It must be refused as a whole, not
    // read as 13.
    EXPECT_THROW(skarvel::PlaceInTableFromTexts("13OO", "32.5", 864.6), skarvel::ConversionError);
    // The displayed ratio decides, and the place keeps it.
    const auto steep = skarvel::PlaceInTableFromTexts("3000", "60.0000000000001", 864.6);
    EXPECT_EQ(steep.reason, skarvel::NoGradeReason::RatioAboveTable);
    // Formatting the kept ratio gives back all 15 digits of the text, so nothing was rounded to 60
    // on the way, which would have moved the screw into the second column.
    EXPECT_EQ(skarvel::FormatNumber(steep.r), "60.0000000000001");
    EXPECT_EQ(skarvel::FormatNumber(steep.l), "3000");
}

TEST(GradeNumber, IsTheLastCharacter) {
    EXPECT_EQ(skarvel::GradeNumber("C0"), 0);
    EXPECT_EQ(skarvel::GradeNumber("C7"), 7);
    // No digit to read means an empty result, not an exception and not grade 0, which is a real
    // grade.
    EXPECT_FALSE(skarvel::GradeNumber("").has_value());
    EXPECT_FALSE(skarvel::GradeNumber("Cx").has_value());
}

TEST(FromTexts, ReadsTheRatioOnlyForShortScrews) {
    // Over 4000 mm the ratio text is never read, so even a bad one is harmless.
    EXPECT_EQ(Joined(skarvel::OfferedPrecisionClassesFromTexts("5000", "----", 864.6)), "C3 C5 C7");
    EXPECT_EQ(skarvel::LookupVariationRateFromTexts("C5", "5000", "----", 5006.7), 0.35);
    EXPECT_THROW(skarvel::OfferedPrecisionClassesFromTexts("3000", "----", 864.6),
                 skarvel::ConversionError);
    // An unreadable ratio throws, so a caller can tell it from an empty result, which means the
    // table has no entry.
    EXPECT_THROW(skarvel::LookupVariationRateFromTexts("C3", "3000", "----", 864.6),
                 skarvel::ConversionError);
    EXPECT_THROW(skarvel::OfferedPrecisionClassesFromTexts("13OO", "32.5", 864.6),
                 skarvel::ConversionError);
    // The displayed ratio is what counts, not a fresh division.
    EXPECT_EQ(Joined(skarvel::OfferedPrecisionClassesFromTexts("3000", "60.0000000000001", 864.6)),
              "");
    EXPECT_EQ(skarvel::LookupVariationRateFromTexts("C3", "1300", "32.5", 864.6), 0.30);
}

} // namespace
