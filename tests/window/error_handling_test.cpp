// SPDX-License-Identifier: MIT
// How a failure in an event handler reaches the user: through Dispatch, once,
// as one error box titled with the application title whose text follows the
// program's rule; without the program's rule, what() is shown as it is.
#include "Unit1.h"
#include "calc/calc.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Box {
    std::string title;
    std::string text;
    friend bool operator==(const Box&, const Box&) = default;
};

void PrintTo(const Box& box, std::ostream* out) {
    *out << "[" << box.title << "] " << testing::PrintToString(box.text);
}

class ErrorHandling : public testing::Test {
protected:
    void SetUp() override {
        previous_ = platform::Application::Instance()->SetErrorPresenter(
            [this](const std::string& title, const std::string& text) {
                boxes_.push_back({title, text});
            });
    }
    void TearDown() override {
        platform::Application::Instance()->SetErrorPresenter(std::move(previous_));
    }

    std::vector<Box> boxes_;

private:
    platform::ErrorPresenter previous_;
};

struct Failure {
    const char* name;
    std::function<void()> handler;
    std::string text; // of the box, with the program's rule
    std::string what; // of the box, without it
};

void PrintTo(const Failure& row, std::ostream* out) {
    *out << row.name;
}

class Failures : public ErrorHandling, public testing::WithParamInterface<Failure> {};

TEST_P(Failures, AreShownOnceWithTheProgramsText) {
    bool ranOn = false;
    platform::Dispatch([&] {
        GetParam().handler();
        ranOn = true;
    });
    EXPECT_FALSE(ranOn);
    EXPECT_EQ(boxes_, (std::vector<Box>{{std::string(kApplicationTitle), GetParam().text}}));
}

TEST_P(Failures, WithoutTheProgramsRuleShowWhat) {
    platform::Application& application = *platform::Application::Instance();
    platform::ExceptionText program = application.SetExceptionText({});
    platform::Dispatch(GetParam().handler);
    application.SetExceptionText(std::move(program));
    EXPECT_EQ(boxes_, (std::vector<Box>{{std::string(kApplicationTitle), GetParam().what}}));
}

INSTANTIATE_TEST_SUITE_P(
    Handlers, Failures,
    testing::Values(
        Failure{"Conversion", [] { (void)skarvel::ParseNumber("abc"); },
                "'abc' is not a valid floating point value.",
                "'abc' is not a valid floating point value"},
        Failure{"MessageWithoutStop", [] { throw std::overflow_error("Floating point overflow"); },
                "Floating point overflow.", "Floating point overflow"},
        // The whole message, also past a NUL byte of a pasted text.
        Failure{"PastedNul", [] { throw skarvel::ConversionError(std::string_view("1\0x", 3)); },
                std::string("'1\0x' is not a valid floating point value.", 42), "'1"},
        Failure{"NotAnException", [] { throw 42; }, "Unknown exception.", "Unknown exception"}),
    [](const testing::TestParamInfo<Failure>& info) { return std::string(info.param.name); });

TEST_F(ErrorHandling, AHandlerThatSucceedsShowsNothing) {
    int ran = 0;
    platform::Dispatch([&ran] { ++ran; });
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(boxes_.empty());
}

// The presenter itself may fail; the failure goes no further.
TEST_F(ErrorHandling, AFailingPresenterEndsTheReportOnly) {
    platform::Application& application = *platform::Application::Instance();
    platform::ErrorPresenter recording =
        application.SetErrorPresenter([](const std::string&, const std::string&) {
            throw std::runtime_error("presenter broken");
        });
    platform::Dispatch([] { throw std::runtime_error("first"); });
    application.SetErrorPresenter(std::move(recording));
    platform::Dispatch([] { throw std::runtime_error("second"); });
    EXPECT_EQ(boxes_, (std::vector<Box>{{std::string(kApplicationTitle), "second."}}));
}

} // namespace
