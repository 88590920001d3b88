// SPDX-License-Identifier: MIT
// Start-up and keystroke costs of the calculator window, each next to the same
// work on a bare Qt window of the same size, in the same run.
//
//   window_bench                     QBENCHMARK figures and the process timings
//   window_bench -iterations 50      (any Qt Test option)
//   window_bench startUpProcesses    the process timings alone
//
// Runs under the offscreen platform unless QT_QPA_PLATFORM says otherwise (run
// it under Xvfb with QT_QPA_PLATFORM=xcb for a real X server). The process
// timings start this program again as a child ("--child window|floor|bare
// [zh|en]") that prints the wall-clock time at which its window was first
// exposed. SKARVEL_BENCH_RUNS sets how many processes of each kind are timed
// (default 15).
//
// The floor (bench/floor_layout.h) is what the calculator window cannot go
// below: its widgets and picture without its logic. Its time leaves out the
// making of the layout it copies, which the calculator itself pays.
#include "Unit1.h"
#include "WindowLanguage.h"
#include "bench/floor_layout.h"

#include "platform/platform.h"

#include <QApplication>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr QSize kClientSize(892, 335);

long long NowMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The bare window: a plain widget of the calculator's size with one line edit.
std::unique_ptr<QWidget> BareWindow() {
    auto window = std::make_unique<QWidget>();
    window->resize(kClientSize);
    auto* edit = new QLineEdit(window.get());
    edit->setObjectName(QStringLiteral("edit"));
    edit->setGeometry(105, 113, 100, 21);
    edit->setText(QStringLiteral("3000"));
    return window;
}

// The calculator's widgets and picture without its logic (bench/floor_layout.h).
// The layout lives as long as the process, as the calculator's does.
std::unique_ptr<platform::Form> FloorWindow(const platform::Layout& calculator) {
    static std::vector<platform::ControlRow> rows;
    static platform::Layout layout;
    layout = bench::FloorLayout(calculator, rows);
    return std::make_unique<platform::Form>(layout);
}

QWidget* Native(const platform::Form& form) {
    return static_cast<QWidget*>(form.NativeHandle());
}

// Shows a window and returns once it is exposed and painted. (Qt Test's
// qWaitForWindowExposed sleeps in steps of 10 ms, too coarse to time this.)
bool ShowAndWaitUntilPainted(QWidget* window) {
    window->show();
    QWindow* handle = window->windowHandle();
    if (handle == nullptr) {
        return false;
    }
    QDeadlineTimer deadline(10000);
    while (!handle->isExposed()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    }
    // The expose event paints the window; flush whatever update it left behind.
    QCoreApplication::processEvents();
    return true;
}

enum class ChildKind { Calculator, Floor, Bare };

// Child mode: start the application, show one window, report when it is
// exposed (and, for the floor, the microseconds spent making the layout it
// copies) and end.
int RunChild(int argc, char** argv, ChildKind kind, Language language) {
    platform::Application application(argc, argv);
    application.SetTitle(kApplicationTitle);
    application.SetExceptionText(FailureText);
    std::unique_ptr<platform::Form> form;
    std::unique_ptr<QWidget> bare;
    QWidget* window = nullptr;
    long long layoutMicroseconds = 0;
    switch (kind) {
    case ChildKind::Calculator:
        form = std::make_unique<TForm1>(language);
        window = Native(*form);
        break;
    case ChildKind::Floor: {
        const long long before = NowMicroseconds();
        const platform::Layout& calculator = Form1Layout(language);
        layoutMicroseconds = NowMicroseconds() - before;
        form = FloorWindow(calculator);
        window = Native(*form);
        break;
    }
    case ChildKind::Bare:
        bare = BareWindow();
        window = bare.get();
        break;
    }
    if (!ShowAndWaitUntilPainted(window)) {
        return 1;
    }
    std::printf("%lld %lld\n", NowMicroseconds(), layoutMicroseconds);
    return 0;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

class WindowBench : public QObject {
    Q_OBJECT

private slots:
    void startUpBareWindow() {
        QBENCHMARK {
            const std::unique_ptr<QWidget> window = BareWindow();
            QVERIFY(ShowAndWaitUntilPainted(window.get()));
        }
    }

    void startUpCalculatorWindow() {
        QBENCHMARK {
            const auto window = std::make_unique<TForm1>();
            QVERIFY(ShowAndWaitUntilPainted(Native(*window)));
        }
    }

    // Two keystrokes per iteration ("3000" -> "300" -> "3000"), each followed
    // by the repaint it causes.
    void keystrokesBareWindow() {
        const std::unique_ptr<QWidget> window = BareWindow();
        QVERIFY(ShowAndWaitUntilPainted(window.get()));
        auto* edit = window->findChild<QLineEdit*>(QStringLiteral("edit"));
        QTest::keyClick(edit, Qt::Key_End);
        QBENCHMARK {
            QTest::keyClick(edit, Qt::Key_Backspace);
            QCoreApplication::processEvents();
            QTest::keyClick(edit, Qt::Key_0);
            QCoreApplication::processEvents();
        }
        QCOMPARE(edit->text(), "3000");
    }

    // Each keystroke recomputes the torque, refills the class list, writes
    // every text and repaints what changed. Two keystrokes per iteration.
    void keystrokesCalculatorWindow() {
        const auto window = std::make_unique<TForm1>();
        QVERIFY(ShowAndWaitUntilPainted(Native(*window)));
        auto* edit = static_cast<QWidget*>(window->edtFa0->NativeHandle());
        QTest::keyClick(edit, Qt::Key_End);
        QBENCHMARK {
            QTest::keyClick(edit, Qt::Key_Backspace);
            QCoreApplication::processEvents();
            QTest::keyClick(edit, Qt::Key_0);
            QCoreApplication::processEvents();
        }
        QCOMPARE(window->edtST->Text(), "865 N.mm");
    }

    // The same on a field whose keystrokes leave the screw in the same cells
    // of the table (thread length "1300" -> "130" -> "1300"), so that what is
    // marked on the picture stays as it is. The keystrokes before the
    // measured ones unpick C3, which changes the mark once.
    void keystrokesCalculatorWindowSamePlace() {
        const auto window = std::make_unique<TForm1>();
        QVERIFY(ShowAndWaitUntilPainted(Native(*window)));
        auto* edit = static_cast<QWidget*>(window->edtL->NativeHandle());
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClick(edit, Qt::Key_0);
        QCoreApplication::processEvents();
        QBENCHMARK {
            QTest::keyClick(edit, Qt::Key_Backspace);
            QCoreApplication::processEvents();
            QTest::keyClick(edit, Qt::Key_0);
            QCoreApplication::processEvents();
        }
        QCOMPARE(window->edtL->Text(), "1300");
        QCOMPARE(window->edtST->Text(), "865 N.mm");
    }

    void repaintPicture_data() {
        QTest::addColumn<QString>("length"); // empty: no mark at all
        QTest::newRow("no mark") << QString();
        QTest::newRow("start-up mark (band, cells, picked)") << QStringLiteral("1300");
        QTest::newRow("no grade (the note)") << QStringLiteral("2401");
    }

    // What the table's mark adds to painting the picture (the picture is
    // neither decoded nor drawn again for it).
    void repaintPicture() {
        QFETCH(QString, length);
        const auto window = std::make_unique<TForm1>();
        QVERIFY(ShowAndWaitUntilPainted(Native(*window)));
        if (length.isEmpty()) {
            window->img1->SetMark({});
        } else {
            window->edtL->SetText(length.toStdString());
        }
        auto* picture = static_cast<QWidget*>(window->img1->NativeHandle());
        QBENCHMARK {
            picture->repaint();
        }
    }

    // Whole processes, from starting the program to its window exposed,
    // alternating between the kinds so that all see the same machine: the
    // calculator and its floor in each language, and the bare window.
    void startUpProcesses() {
        const int runs = qEnvironmentVariableIsSet("SKARVEL_BENCH_RUNS")
                             ? qEnvironmentVariableIntValue("SKARVEL_BENCH_RUNS")
                             : 15;
        QVERIFY(runs > 0);
        struct Kind {
            const char* title;
            QStringList arguments;
            std::vector<double> milliseconds;
        };
        std::vector<Kind> kinds{
            {"calculator zh", {"window", "zh"}, {}}, {"floor zh", {"floor", "zh"}, {}},
            {"calculator en", {"window", "en"}, {}}, {"floor en", {"floor", "en"}, {}},
            {"bare window", {"bare"}, {}},
        };
        for (int run = 0; run < runs; ++run) {
            for (Kind& kind : kinds) {
                QProcess child;
                const long long started = NowMicroseconds();
                child.start(QCoreApplication::applicationFilePath(),
                            QStringList{QStringLiteral("--child")} + kind.arguments);
                QVERIFY(child.waitForFinished(30000));
                QCOMPARE(child.exitCode(), 0);
                const QList<QByteArray> figures =
                    child.readAllStandardOutput().trimmed().split(' ');
                QCOMPARE(figures.size(), 2);
                const long long exposed = figures[0].toLongLong();
                QVERIFY(exposed > started);
                kind.milliseconds.push_back((exposed - started - figures[1].toLongLong()) / 1000.0);
            }
        }
        const auto spread = [](const std::vector<double>& values) {
            return QStringLiteral("median %1 ms (%2-%3)")
                .arg(Median(values), 0, 'f', 1)
                .arg(*std::min_element(values.begin(), values.end()), 0, 'f', 1)
                .arg(*std::max_element(values.begin(), values.end()), 0, 'f', 1);
        };
        for (const Kind& kind : kinds) {
            qInfo("start-up to window exposed, %d processes, %s: %s", runs, kind.title,
                  qPrintable(spread(kind.milliseconds)));
        }
        qInfo("calculator / floor: zh %.3f, en %.3f; calculator zh / bare window %.3f",
              Median(kinds[0].milliseconds) / Median(kinds[1].milliseconds),
              Median(kinds[2].milliseconds) / Median(kinds[3].milliseconds),
              Median(kinds[0].milliseconds) / Median(kinds[4].milliseconds));
    }
};

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--child") == 0) {
        const ChildKind kind = std::strcmp(argv[2], "window") == 0  ? ChildKind::Calculator
                               : std::strcmp(argv[2], "floor") == 0 ? ChildKind::Floor
                                                                    : ChildKind::Bare;
        const Language language = argc == 4
                                      ? LanguageOfTag(argv[3]).value_or(Language::SimplifiedChinese)
                                      : Language::SimplifiedChinese;
        int childArgc = 1;
        return RunChild(childArgc, argv, kind, language);
    }
    platform::Application application(argc, argv);
    application.SetTitle(kApplicationTitle);
    application.SetExceptionText(FailureText);
    WindowBench bench;
    return QTest::qExec(&bench, argc, argv);
}

#include "window_bench.moc"
