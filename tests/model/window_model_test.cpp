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

#include "Unit1.h"
#include "platform/application.h"
#include "tests/model/random_actions.h"
#include "tests/model/window_driver.h"
#include "tests/model/window_model.h"

#include <QElapsedTimer>
#include <QTest>

#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace skarvel::model;

Q_DECLARE_METATYPE(std::vector<Action>)
Q_DECLARE_METATYPE(BoxMode)
Q_DECLARE_METATYPE(OpenerMode)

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
    WindowDriver driver(modes.box, modes.opener);
    WindowModel model(driver.LinkCaption(), driver.LinkColour());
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
        // field whose change is still being handled.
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
            if (sameField) {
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
                             const std::string& colour) {
    ActionGenerator generator(seed);
    WindowModel model(caption, colour);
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
std::vector<Action> Shrink(std::vector<Action> actions, const Modes& modes, qint64 budgetMs) {
    QElapsedTimer timer;
    timer.start();
    for (std::size_t chunk = actions.size() / 2; chunk >= 1; chunk /= 2) {
        for (std::size_t i = 0; i < actions.size() && timer.elapsed() < budgetMs;) {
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

QtMessageHandler gPreviousHandler = nullptr;

// Under AddressSanitizer every action costs some thirty times as much; half
// as many still make 20000 over the default seeds.
#ifdef __SANITIZE_ADDRESS__
constexpr int kDefaultActions = 2500;
#else
constexpr int kDefaultActions = 5000;
#endif

int EnvironmentNumber(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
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
    if (name == "VariationRate") {
        return QByteArray::number(state.variationRate, 'g', 17).toStdString();
    }
    return "<no part named " + name + ">";
}

} // namespace

class WindowModelTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The offscreen platform cannot raise windows or grab the keyboard for
        // popups and boxes, and says so each time; thousands of those lines
        // would bury a real report.
        gPreviousHandler = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
                if (type == QtWarningMsg &&
                    text.startsWith(QLatin1String("This plugin does not support"))) {
                    return;
                }
                gPreviousHandler(type, context, text);
            });
    }

    // Random use: every text, the class list and selection, the two values,
    // the link colour, the error boxes, the opened addresses and the
    // clipboard equal the model's after every action.
    void randomUse_data() {
        QTest::addColumn<quint64>("seed");
        QTest::addColumn<int>("count");
        QTest::addColumn<BoxMode>("box");
        QTest::addColumn<OpenerMode>("opener");
        QTest::addColumn<bool>("nested");
        const int seeds = EnvironmentNumber("SKARVEL_MODEL_SEEDS", 8);
        const int first = EnvironmentNumber("SKARVEL_MODEL_FIRST_SEED", 1);
        const int count = EnvironmentNumber("SKARVEL_MODEL_ACTIONS", kDefaultActions);
        // The seeds take turns through the ways boxes and the shell behave.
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
        for (int s = first; s < first + seeds; ++s) {
            const Modes& m = modes[static_cast<std::size_t>(s) % modes.size()];
            QTest::addRow("seed %d", s)
                << static_cast<quint64>(s) << count << m.box << m.opener << m.nested;
        }
    }

    void randomUse() {
        QFETCH(quint64, seed);
        QFETCH(int, count);
        QFETCH(BoxMode, box);
        QFETCH(OpenerMode, opener);
        QFETCH(bool, nested);
        const Modes modes{box, opener, nested};

        std::string caption;
        std::string colour;
        {
            WindowDriver probe(box, opener);
            caption = probe.LinkCaption();
            colour = probe.LinkColour();
        }
        const std::vector<Action> actions = Generate(seed, count, caption, colour);
        const std::optional<Divergence> divergence = Replay(actions, modes);
        if (!divergence) {
            return;
        }
        std::vector<Action> failing(
            actions.begin(), actions.begin() + static_cast<std::ptrdiff_t>(divergence->actions));
        failing = Shrink(std::move(failing), modes, 120000);
        const std::optional<Divergence> shortest = Replay(failing, modes);
        const std::string message =
            "seed " + std::to_string(seed) + ": window and model differ after action " +
            std::to_string(divergence->actions) + ":\n" + divergence->report +
            "shortest sequence found (" + std::to_string(failing.size()) + " actions):\n" +
            Listing(failing) + (shortest ? "which ends in:\n" + shortest->report : "");
        QFAIL(message.c_str());
    }

    // The faults the window must survive, each with the state the rules give
    // (written out here, so these rows also hold the model to the rules).
    void faults_data() {
        QTest::addColumn<std::vector<Action>>("actions");
        QTest::addColumn<BoxMode>("box");
        QTest::addColumn<OpenerMode>("opener");
        QTest::addColumn<bool>("nested");
        QTest::addColumn<Expected>("expected");

        const std::string notANumber = " is not a valid floating point value.";
        const std::string abc = "'abc'" + notANumber;

        // A bad thread length is met again by the handlers of the other
        // inputs (inside FillPrecisionClasses) and by a class pick; the
        // torque text is updated first, nothing after the failing read is.
        const std::vector<Action> badLength = {PasteOver(Field::L, "abc"),
                                               TypeAtEnd(Field::Fa0, U'5'), Pick(0)};
        const Expected badLengthState = {{"edtST", "8647 N.mm"},
                                         {"txtLDrate", "32.5"},
                                         {"cbbPC", "C0|C1|C3|C5|C7 @0"},
                                         {"txtTVrate", "\u00B130%"},
                                         {"edtTV", "0.61~1.12 N.m"},
                                         {"edtTVK", "6.17~11.46 Kgf.cm"},
                                         {"boxes", abc + "|" + abc + "|" + abc}};
        QTest::newRow("failure inside FillPrecisionClasses, boxes recorded")
            << badLength << BoxMode::Record << OpenerMode::Succeeds << false << badLengthState;
        QTest::newRow("failure inside FillPrecisionClasses, real boxes")
            << badLength << BoxMode::RealModal << OpenerMode::Succeeds << false << badLengthState;

        // A torque of 2^63 N.mm or more is stored but has no integer text; the
        // stale list then offers a class whose kgf.cm band cannot be rounded.
        QTest::newRow("torque beyond the integer range, then a class picked")
            << std::vector<Action>{PasteOver(Field::Fa0, "1e20"), Pick(4)} << BoxMode::Record
            << OpenerMode::Succeeds << false
            << Expected{{"edtST", "865 N.mm"},
                        {"cbbPC", "C0|C1|C3|C5|C7 @4"},
                        {"txtTVrate", "\u00B130%"},
                        {"edtTV", "2.01739691443654E16~3.74659426966786E16 N.m"},
                        {"edtTVK", "6.17~11.46 Kgf.cm"},
                        {"boxes", "Invalid floating point operation.|Invalid floating point "
                                  "operation."}};

        // A second box while the first is still open; afterwards the window
        // goes on from the last good torque.
        const std::vector<Action> twoBoxes = {PasteOver(Field::D, "x"), PasteOver(Field::Ph, "y"),
                                              PasteOver(Field::D, "40"),
                                              PasteOver(Field::Ph, "10")};
        const Expected twoBoxesState = {{"txtLDrate", "32.5"},
                                        {"edtST", "865 N.mm"},
                                        {"cbbPC", "C0|C1|C3|C5|C7 @-1"},
                                        {"txtTVrate", "----"},
                                        {"edtTV", "----"},
                                        {"edtTVK", "----"},
                                        {"boxes", "'x'" + notANumber + "|'y'" + notANumber}};
        QTest::newRow("box while a box is open, boxes recorded")
            << twoBoxes << BoxMode::Record << OpenerMode::Succeeds << true << twoBoxesState;
        QTest::newRow("box while a box is open, real boxes")
            << twoBoxes << BoxMode::RealModal << OpenerMode::Succeeds << true << twoBoxesState;

        // The shell's answer changes nothing, and the window goes on.
        const std::vector<Action> link = {Simple(ActionKind::Click), Simple(ActionKind::MouseEnter),
                                          Simple(ActionKind::Click), Simple(ActionKind::MouseLeave),
                                          TypeAtEnd(Field::Fa0, U'0')};
        const Expected linkState = {
            {"opened", "2"}, {"lbl17", "#000000"}, {"edtST", "8646 N.mm"}, {"boxes", ""}};
        QTest::newRow("link opener fails")
            << link << BoxMode::Record << OpenerMode::Fails << false << linkState;
        QTest::newRow("link opener returns at once")
            << link << BoxMode::Record << OpenerMode::Succeeds << false << linkState;
        QTest::newRow("link opener runs the event loop")
            << link << BoxMode::Record << OpenerMode::SpinsEventLoop << false << linkState;

        // The message quotes the whole field text, whatever bytes it holds.
        QTest::newRow("pasted text with a NUL character")
            << std::vector<Action>{PasteOver(Field::L, std::string("1\0x", 3))} << BoxMode::Record
            << OpenerMode::Succeeds << false
            << Expected{{"txtLDrate", "32.5"}, {"boxes", std::string("'1\0x'", 5) + notANumber}};
    }

    void faults() {
        QFETCH(std::vector<Action>, actions);
        QFETCH(BoxMode, box);
        QFETCH(OpenerMode, opener);
        QFETCH(bool, nested);
        QFETCH(Expected, expected);
        const Modes modes{box, opener, nested};

        WindowState shown;
        const std::optional<Divergence> divergence = Replay(actions, modes, &shown);
        if (divergence) {
            QFAIL(("window and model differ after action " + std::to_string(divergence->actions) +
                   ":\n" + divergence->report + Listing(actions))
                      .c_str());
        }
        for (const auto& [name, text] : expected) {
            QCOMPARE(Part(shown, name), text);
        }
    }
};

int main(int argc, char** argv) {
    platform::Application application(argc, argv);
    application.SetTitle(QStringLiteral("SkarvelV1.0"));
    WindowModelTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "window_model_test.moc"
