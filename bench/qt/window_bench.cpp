// SPDX-License-Identifier: MIT
// Start-up and keystroke costs of the calculator window, each next to the same
// work on a bare Qt window of the same size, in the same run.
//
//   window_bench                     QBENCHMARK figures and the process timings
//   window_bench -iterations 50      (any Qt Test option)
//
// Runs under the offscreen platform unless QT_QPA_PLATFORM says otherwise (run
// it under Xvfb with QT_QPA_PLATFORM=xcb for a real X server). The process
// timings start this program again as a child ("--child window|bare") that
// prints the wall-clock time at which its window was first exposed.
#include "Unit1.h"

#include "platform/platform.h"

#include <QApplication>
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

// Child mode: start the application, show one window, report when it is
// exposed and end.
int RunChild(int argc, char** argv, bool calculator) {
    platform::Application application(argc, argv);
    application.SetTitle(kApplicationTitle);
    application.SetExceptionText(FailureText);
    std::unique_ptr<TForm1> form;
    std::unique_ptr<QWidget> bare;
    QWidget* window = nullptr;
    if (calculator) {
        form = std::make_unique<TForm1>();
        window = Native(*form);
    } else {
        bare = BareWindow();
        window = bare.get();
    }
    if (!ShowAndWaitUntilPainted(window)) {
        return 1;
    }
    std::printf("%lld\n", NowMicroseconds());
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
    // alternating between the two kinds so that both see the same machine.
    void startUpProcesses() {
        constexpr int kRuns = 15;
        std::vector<double> calculator;
        std::vector<double> bare;
        for (int run = 0; run < 2 * kRuns; ++run) {
            const bool isCalculator = run % 2 == 0;
            QProcess child;
            const long long started = NowMicroseconds();
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--child"),
                         isCalculator ? QStringLiteral("window") : QStringLiteral("bare")});
            QVERIFY(child.waitForFinished(30000));
            QCOMPARE(child.exitCode(), 0);
            const long long exposed = child.readAllStandardOutput().trimmed().toLongLong();
            QVERIFY(exposed > started);
            (isCalculator ? calculator : bare).push_back((exposed - started) / 1000.0);
        }
        const double calculatorMs = Median(calculator);
        const double bareMs = Median(bare);
        qInfo("start-up to window exposed, median of %d processes: calculator %.1f ms, "
              "bare window %.1f ms, ratio %.2f",
              kRuns, calculatorMs, bareMs, calculatorMs / bareMs);
    }
};

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0) {
        const bool calculator = std::strcmp(argv[2], "window") == 0;
        int childArgc = 1;
        return RunChild(childArgc, argv, calculator);
    }
    platform::Application application(argc, argv);
    application.SetTitle(kApplicationTitle);
    application.SetExceptionText(FailureText);
    WindowBench bench;
    return QTest::qExec(&bench, argc, argv);
}

#include "window_bench.moc"
