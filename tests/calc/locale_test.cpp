// SPDX-License-Identifier: MIT
// The window toolkit sets the C locale from the environment at start-up, so the
// conversions must read and write "." whatever LC_NUMERIC says.
#include "calc/calc.h"
#include "calc/decimal.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

namespace {

// Runs the conversions with a comma as the C library's decimal point and checks that they still
// read and write a point. The fixture saves the process-wide locale, installs one with a comma or
// skips the test, and puts the saved one back.
class CommaLocale : public ::testing::Test {
protected:
    void SetUp() override {
        // Copied into a string because later setlocale calls may overwrite the returned buffer.
        saved_ = std::setlocale(LC_ALL, nullptr);
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE"}) {
            if (std::setlocale(LC_ALL, name) != nullptr &&
                std::strcmp(std::localeconv()->decimal_point, ",") == 0)
                return;
        }
        // A candidate may have been set and then failed the comma check, so the locale is restored
        // before skipping.
        std::setlocale(LC_ALL, saved_.c_str());
        GTEST_SKIP() << "no locale with a decimal comma is installed (run scripts/install-deps.sh)";
    }
    void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }

private:
    std::string saved_;
};

TEST_F(CommaLocale, ReadsAndWritesThePoint) {
    EXPECT_EQ(skarvel::ParseNumber("41.75"), 41.75L);
    EXPECT_EQ(skarvel::ParseNumber("1.5e-4000"), 1.5e-4000L); // the strtold path
    EXPECT_THROW(skarvel::ParseNumber("41,75"), skarvel::ConversionError);
    EXPECT_EQ(skarvel::FormatNumber(32.5L), "32.5");
    EXPECT_EQ(skarvel::FormatNumber(2.5e398L), "2.5E398");
    // The digits are a fraction: 0.610000000000000000 times ten to the 0 is 0.61.
    const auto reference = skarvel::detail::ToDecimal18Reference(0.61L);
    EXPECT_EQ(reference.digits, 610000000000000000ULL);
    EXPECT_EQ(reference.exponent, 0);
    const double torque = skarvel::ComputeStandardTorque(41.75L, 10, 3000);
    EXPECT_EQ(skarvel::TorqueRangeKgfcmText(torque, 0.3), "6.17~11.46 Kgf.cm");
}

} // namespace
