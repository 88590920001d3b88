// SPDX-License-Identifier: MIT
// The real window against its model: seeded random user actions, and the
// faults the window must survive, compared with the model after every action.
//
// A failing seed is cut down to the shortest action sequence (found by
// deleting actions) that still shows a difference, and printed with it.
//
// Environment, for longer runs (scripts/model-long.sh):
//   SKARVEL_MODEL_SEEDS         number of random seeds (default 8)
//   SKARVEL_MODEL_FIRST_SEED    first seed (default 1)
//   SKARVEL_MODEL_ACTIONS       actions per seed (default 5000, 2500 under
//                               AddressSanitizer)

#include "tests/model/random_actions.h"
#include "tests/model/window_driver.h"
#include "tests/model/window_model.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

using namespace skarvel::model;

namespace {

using Expected = std::vector<std::pair<std::string, std::string>>;

struct Modes {
    BoxMode box = BoxMode::Record;
    OpenerMode opener = OpenerMode::Succeeds;
    // A further action happens while an error box is open.
    bool nested = false;
};

struct Divergence {
    std::size_t actions = 0; // how many actions had been applied
    std::string report;
};

// Runs the actions on a fresh window and a fresh model side by side and
// returns the first difference.
std::optional<Divergence> Replay(const std::vector<Action>& actions, const Modes& modes,
                                 WindowState* last = nullptr) {
    const std::unique_ptr<WindowDriver> window = CreateWindowDriver(modes.box, modes.opener);
    WindowDriver& driver = *window;
    WindowModel model(driver.LinkCaption(), driver.LinkColour(), DriverLanguage(),
                      driver.LineNames());
    const auto check = [&](std::size_t applied) -> std::optional<Divergence> {
        const WindowState shown = driver.Read();
        std::string report = Difference(shown, model.State());
        for (const std::string& problem : driver.Problems()) {
            report += problem + "\n";
        }
        if (last != nullptr) {
            *last = shown;
        }
        if (report.empty()) {
            return std::nullopt;
        }
        return Divergence{applied, report};
    };
    if (auto divergence = check(0)) {
        return divergence;
    }

    std::size_t next = 0;
    std::vector<std::size_t> applied;
    bool nesting = false;
    if (modes.nested) {
        // The next action arrives while the box is open, unless it edits the
        // field whose change is still being handled, or presses the window's
        // shortcut, which a real box (it has the focus) takes instead.
        driver.whileBoxOpen = [&] {
            if (nesting || next >= actions.size()) {
                return;
            }
            const Action& outer = actions[applied.front()];
            const Action& inner = actions[next];
            const bool sameField =
                (outer.kind == ActionKind::Key || outer.kind == ActionKind::Paste) &&
                (inner.kind == ActionKind::Key || inner.kind == ActionKind::Paste) &&
                outer.field == inner.field;
            const bool shortcut = modes.box == BoxMode::RealModal &&
                                  inner.kind == ActionKind::CopyResult &&
                                  inner.copyVia == CopyVia::Shortcut;
            if (sameField || shortcut) {
                return;
            }
            nesting = true;
            applied.push_back(next);
            driver.Apply(actions[next++]);
            nesting = false;
        };
    }
    while (next < actions.size()) {
        applied.assign(1, next);
        driver.Apply(actions[next++]);
        for (const std::size_t i : applied) {
            model.Apply(actions[i]);
        }
        if (auto divergence = check(next)) {
            return divergence;
        }
    }
    return std::nullopt;
}

// The actions of a seed, drawn from the states the model goes through.
std::vector<Action> Generate(std::uint64_t seed, int count, const std::string& caption,
                             const std::string& colour, const SummaryNames& names) {
    ActionGenerator generator(seed);
    WindowModel model(caption, colour, DriverLanguage(), names);
    std::vector<Action> actions;
    actions.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        actions.push_back(generator.Next(model.State()));
        model.Apply(actions.back());
    }
    return actions;
}

// Deletes actions, halves of the list first and single ones last, as long as
// the window and the model still differ; stops after `budgetMs`.
std::vector<Action> Shrink(std::vector<Action> actions, const Modes& modes,
                           std::chrono::milliseconds budget) {
    const auto deadline = std::chrono::steady_clock::now() + budget;
    for (std::size_t chunk = actions.size() / 2; chunk >= 1; chunk /= 2) {
        for (std::size_t i = 0;
             i < actions.size() && std::chrono::steady_clock::now() < deadline;) {
            std::vector<Action> candidate;
            candidate.reserve(actions.size());
            candidate.insert(candidate.end(), actions.begin(),
                             actions.begin() + static_cast<std::ptrdiff_t>(i));
            candidate.insert(candidate.end(),
                             actions.begin() +
                                 static_cast<std::ptrdiff_t>(std::min(i + chunk, actions.size())),
                             actions.end());
            if (const auto divergence = Replay(candidate, modes)) {
                candidate.resize(divergence->actions);
                actions = std::move(candidate);
            } else {
                i += chunk;
            }
        }
        if (chunk == 1) {
            break;
        }
    }
    return actions;
}

std::string Listing(const std::vector<Action>& actions) {
    std::string text;
    for (std::size_t i = 0; i < actions.size(); ++i) {
        text += "  " + std::to_string(i + 1) + ". " + Describe(actions[i]) + "\n";
    }
    return text;
}

// Under AddressSanitizer every action costs some thirty times as much; half
// as many still make 20000 over the default seeds.
#ifdef __SANITIZE_ADDRESS__
constexpr int kDefaultActions = 2500;
#else
constexpr int kDefaultActions = 5000;
#endif

int EnvironmentNumber(const char* name, int fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr) {
        return fallback;
    }
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value > 0 && value <= 1000000000 ? static_cast<int>(value)
                                                                           : fallback;
}

// --- actions for the fault scenarios -------------------------------------------

constexpr int kEnd = 1 << 20;

Action TypeAtEnd(Field field, char32_t character) {
    Action action;
    action.field = field;
    action.start = kEnd;
    action.character = character;
    return action;
}

Action PasteOver(Field field, std::string text) {
    Action action;
    action.kind = ActionKind::Paste;
    action.field = field;
    action.start = 0;
    action.length = kEnd;
    action.text = std::move(text);
    return action;
}

Action Pick(int index) {
    Action action;
    action.kind = ActionKind::PickClass;
    action.index = index;
    return action;
}

Action Simple(ActionKind kind) {
    Action action;
    action.kind = kind;
    return action;
}

std::string Joined(const std::vector<std::string>& items) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        text += (i ? "|" : "") + items[i];
    }
    return text;
}

// A named part of the state, as the scenarios name them.
std::string Part(const WindowState& state, const std::string& name) {
    for (int f = 0; f < kFieldCount; ++f) {
        if (name == FieldName(static_cast<Field>(f))) {
            return state.edits[static_cast<std::size_t>(f)];
        }
    }
    if (name == "txtLDrate") {
        return state.ldRate;
    }
    if (name == "txtTVrate") {
        return state.tvRate;
    }
    if (name == "cbbPC") {
        return Joined(state.classes) + " @" + std::to_string(state.selected);
    }
    if (name == "boxes") {
        return Joined(state.errorBoxes);
    }
    if (name == "opened") {
        return std::to_string(state.openedAddresses.size());
    }
    if (name == "lbl17") {
        return state.linkColour;
    }
    if (name == "mark") {
        return state.mark;
    }
    if (name == "VariationRate") {
        char text[32];
        std::snprintf(text, sizeof text, "%.17g", state.variationRate);
        return text;
    }
    return "<no part named " + name + ">";
}

// --- random use ----------------------------------------------------------------

struct Session {
    std::uint64_t seed;
    int count;
    Modes modes;
};

// The seeds take turns through the ways boxes and the shell behave.
std::vector<Session> Sessions() {
    const int seeds = EnvironmentNumber("SKARVEL_MODEL_SEEDS", 8);
    const int first = EnvironmentNumber("SKARVEL_MODEL_FIRST_SEED", 1);
    const int count = EnvironmentNumber("SKARVEL_MODEL_ACTIONS", kDefaultActions);
    const std::vector<Modes> modes = {
        {BoxMode::Record, OpenerMode::Succeeds, false},
        {BoxMode::Record, OpenerMode::Fails, true},
        {BoxMode::RealModal, OpenerMode::Succeeds, true},
        {BoxMode::Record, OpenerMode::SpinsEventLoop, false},
        {BoxMode::RealModal, OpenerMode::Fails, false},
        {BoxMode::Record, OpenerMode::Succeeds, true},
        {BoxMode::RealModal, OpenerMode::SpinsEventLoop, true},
        {BoxMode::Record, OpenerMode::Fails, false},
    };
    std::vector<Session> sessions;
    for (int s = first; s < first + seeds; ++s) {
        sessions.push_back({static_cast<std::uint64_t>(s), count,
                            modes[static_cast<std::size_t>(s) % modes.size()]});
    }
    return sessions;
}

void PrintTo(const Session& session, std::ostream* out) {
    *out << "seed " << session.seed << ", " << session.count << " actions";
}

class RandomUse : public testing::TestWithParam<Session> {};

// Every text, the class list and selection, the two values, the link colour,
// the error boxes, the opened addresses and the clipboard equal the model's
// after every action.
TEST_P(RandomUse, WindowFollowsTheModel) {
    const Session& session = GetParam();
    std::string caption;
    std::string colour;
    SummaryNames names;
    {
        const std::unique_ptr<WindowDriver> probe =
            CreateWindowDriver(session.modes.box, session.modes.opener);
        caption = probe->LinkCaption();
        colour = probe->LinkColour();
        names = probe->LineNames();
    }
    const std::vector<Action> actions =
        Generate(session.seed, session.count, caption, colour, names);
    const std::optional<Divergence> divergence = Replay(actions, session.modes);
    if (!divergence) {
        return;
    }
    std::vector<Action> failing(actions.begin(),
                                actions.begin() + static_cast<std::ptrdiff_t>(divergence->actions));
    failing = Shrink(std::move(failing), session.modes, std::chrono::minutes(2));
    const std::optional<Divergence> shortest = Replay(failing, session.modes);
    FAIL() << "seed " << session.seed << ": window and model differ after action "
           << divergence->actions << ":\n"
           << divergence->report << "shortest sequence found (" << failing.size() << " actions):\n"
           << Listing(failing) << (shortest ? "which ends in:\n" + shortest->report : "");
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomUse, testing::ValuesIn(Sessions()),
                         [](const testing::TestParamInfo<Session>& info) {
                             return "seed" + std::to_string(info.param.seed);
                         });

// --- faults ------------------------------------------------------------------------

// A fault the window must survive, with the state the rules give (written out
// here, so these rows also hold the model to the rules).
struct Fault {
    std::string name;
    std::vector<Action> actions;
    Modes modes;
    Expected expected;
};

std::vector<Fault> FaultTable() {
    const std::string notANumber = " is not a valid floating point value.";
    const std::string abc = "'abc'" + notANumber;
    std::vector<Fault> faults;

    // A bad thread length is met again by the handlers of the other inputs
    // (inside FillPrecisionClasses) and by a class pick; the torque text is
    // updated first, nothing after the failing read is.
    const std::vector<Action> badLength = {PasteOver(Field::L, "abc"), TypeAtEnd(Field::Fa0, U'5'),
                                           Pick(0)};
    const Expected badLengthState = {{"edtST", "8647 N.mm"},
                                     {"txtLDrate", "32.5"},
                                     {"cbbPC", "C0|C1|C3|C5|C7 @0"},
                                     {"txtTVrate", "\u00B130%"},
                                     {"edtTV", "0.61~1.12 N.m"},
                                     {"edtTVK", "6.17~11.46 Kgf.cm"},
                                     {"boxes", abc + "|" + abc + "|" + abc},
                                     // The refill failed before the list was
                                     // touched, the pick's lookup failed.
                                     {"mark", "row 2 in UpTo4000Ratio40: C0 C1 C3 C5 C7"}};
    faults.push_back({"FailureInsideFillPrecisionClassesBoxesRecorded",
                      badLength,
                      {BoxMode::Record, OpenerMode::Succeeds, false},
                      badLengthState});
    faults.push_back({"FailureInsideFillPrecisionClassesRealBoxes",
                      badLength,
                      {BoxMode::RealModal, OpenerMode::Succeeds, false},
                      badLengthState});

    // A torque of 2^63 N.mm or more is stored but has no integer text; the
    // stale list then offers a class whose kgf.cm band cannot be rounded. The
    // table has no entry for that torque, so no cell is picked.
    faults.push_back({"TorqueBeyondTheIntegerRangeThenAClassPicked",
                      {PasteOver(Field::Fa0, "1e20"), Pick(4)},
                      {BoxMode::Record, OpenerMode::Succeeds, false},
                      {{"edtST", "865 N.mm"},
                       {"cbbPC", "C0|C1|C3|C5|C7 @4"},
                       {"txtTVrate", "\u00B130%"},
                       {"edtTV", "2.01739691443654E16~3.74659426966786E16 N.m"},
                       {"edtTVK", "6.17~11.46 Kgf.cm"},
                       {"boxes", "Invalid floating point operation.|Invalid floating point "
                                 "operation."},
                       {"mark", "row 2 in UpTo4000Ratio40: C0 C1 C3 C5 C7"}}});

    // A second box while the first is still open; afterwards the window goes
    // on from the last good torque.
    const std::vector<Action> twoBoxes = {PasteOver(Field::D, "x"), PasteOver(Field::Ph, "y"),
                                          PasteOver(Field::D, "40"), PasteOver(Field::Ph, "10")};
    const Expected twoBoxesState = {{"txtLDrate", "32.5"},
                                    {"edtST", "865 N.mm"},
                                    {"cbbPC", "C0|C1|C3|C5|C7 @-1"},
                                    {"txtTVrate", "----"},
                                    {"edtTV", "----"},
                                    {"edtTVK", "----"},
                                    {"boxes", "'x'" + notANumber + "|'y'" + notANumber}};
    faults.push_back({"BoxWhileABoxIsOpenBoxesRecorded",
                      twoBoxes,
                      {BoxMode::Record, OpenerMode::Succeeds, true},
                      twoBoxesState});
    faults.push_back({"BoxWhileABoxIsOpenRealBoxes",
                      twoBoxes,
                      {BoxMode::RealModal, OpenerMode::Succeeds, true},
                      twoBoxesState});

    // The shell's answer changes nothing, and the window goes on.
    const std::vector<Action> link = {Simple(ActionKind::Click), Simple(ActionKind::MouseEnter),
                                      Simple(ActionKind::Click), Simple(ActionKind::MouseLeave),
                                      TypeAtEnd(Field::Fa0, U'0')};
    const Expected linkState = {
        {"opened", "2"}, {"lbl17", "#000000"}, {"edtST", "8646 N.mm"}, {"boxes", ""}};
    faults.push_back(
        {"LinkOpenerFails", link, {BoxMode::Record, OpenerMode::Fails, false}, linkState});
    faults.push_back({"LinkOpenerReturnsAtOnce",
                      link,
                      {BoxMode::Record, OpenerMode::Succeeds, false},
                      linkState});
    faults.push_back({"LinkOpenerRunsTheEventLoop",
                      link,
                      {BoxMode::Record, OpenerMode::SpinsEventLoop, false},
                      linkState});

#ifndef _WIN32
    // The message quotes the whole field text, whatever bytes it holds. (Text
    // on the Windows clipboard and in a Windows edit ends at its first NUL.)
    faults.push_back({"PastedTextWithANulCharacter",
                      {PasteOver(Field::L, std::string("1\0x", 3))},
                      {BoxMode::Record, OpenerMode::Succeeds, false},
                      {{"txtLDrate", "32.5"}, {"boxes", std::string("'1\0x'", 5) + notANumber}}});
#endif
    return faults;
}

void PrintTo(const Fault& fault, std::ostream* out) {
    *out << fault.name;
}

class Faults : public testing::TestWithParam<Fault> {};

TEST_P(Faults, WindowSurvivesAndShowsWhatTheRulesSay) {
    const Fault& fault = GetParam();
    WindowState shown;
    const std::optional<Divergence> divergence = Replay(fault.actions, fault.modes, &shown);
    ASSERT_FALSE(divergence) << "window and model differ after action " << divergence->actions
                             << ":\n"
                             << divergence->report << Listing(fault.actions);
    for (const auto& [name, text] : fault.expected) {
        EXPECT_EQ(Part(shown, name), text) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Faults, testing::ValuesIn(FaultTable()),
                         [](const testing::TestParamInfo<Fault>& info) { return info.param.name; });

} // namespace
