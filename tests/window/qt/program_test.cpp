// SPDX-License-Identifier: MIT
// The program started where no window can be opened: one line on stderr and
// status 1, not the toolkit's abort; and its command line, which is read
// before any window: --help, and a language it does not have refused with
// status 2.
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

// Runs the built program as a child process and judges it only from outside: how it ended, its
// exit code and what it wrote to stdout and stderr. Each test takes its rows from the function of
// the same name ending in _data, so the column names there must match the names that QFETCH reads.
// Before each start, the display variables are taken out of a copy of the test's own environment,
// and the row's values are put in. The child must have finished before its exit code and output
// are read.
class ProgramTest : public QObject {
    Q_OBJECT

private slots:
    void withoutADisplayTheProgramSaysSoAndEnds_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QStringList>("arguments");
        // An empty cell leaves the variable unset, because the test inserts only values that are
        // not empty.
        QTest::newRow("no display at all") << ""
                                           << "" << QStringList{};
        QTest::newRow("X11 asked, none there") << "xcb"
                                               << "" << QStringList{};
        // Here the platform is named on the command line alone; QT_QPA_PLATFORM stays unset, so
        // the argument has to lead to the same ending as the variable.
        QTest::newRow("X11 by argument") << ""
                                         << "" << QStringList{"-platform", "xcb"};
        // Passes the early check, fails to connect.
        QTest::newRow("unreachable X11 display") << "xcb"
                                                 << ":97" << QStringList{};
    }

    void withoutADisplayTheProgramSaysSoAndEnds() {
        QFETCH(QString, platform);
        QFETCH(QString, display);
        QFETCH(QStringList, arguments);
        // The rest of the environment is kept, since the program may need it to start, for example
        // to find its shared libraries.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("DISPLAY"));
        // An inherited value such as "offscreen" would let Qt start without a display, and the
        // program would then not fail as expected.
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        if (!platform.isEmpty()) {
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        }
        if (!display.isEmpty()) {
            environment.insert(QStringLiteral("DISPLAY"), display);
        }
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(SKARVEL_PROGRAM), arguments);
        // False both when the program could not be started and when it still runs after 30
        // seconds, as it would with a window open.
        QVERIFY(program.waitForFinished(30000));
        // An abort is reported as CrashExit. This is checked first because the exit code means
        // something only after a normal exit.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
        const QStringList lines = errors.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The final newline would leave an empty last part, which SkipEmptyParts drops: "a\n"
        // counts as one line. Checking the count first also keeps front() off an empty list.
        QCOMPARE(lines.size(), 1);
        // Only the start is compared, as the reason after it may differ from row to row.
        QVERIFY2(lines.front().startsWith(QLatin1String("skarvel: cannot open the window: ")),
                 qPrintable(errors));
        QVERIFY(program.readAllStandardOutput().isEmpty());
    }

    void commandLineIsReadBeforeTheWindow_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("environmentLanguage"); // SKARVEL_LANG, empty: unset
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("output"); // the start of stdout
        QTest::addColumn<QString>("error");  // the first line of stderr
        QTest::newRow("help") << QStringList{"--help"} << "" << 0 << "Usage: skarvel [--lang zh|en]"
                              << "";
        // The empty error cell demands a silent stderr, so this row also shows that "fr" brings no
        // warning when help is asked for.
        QTest::newRow("help despite a wrong SKARVEL_LANG")
            << QStringList{"--lang", "en", "--help"} << "fr" << 0 << "Usage: skarvel"
            << "";
        QTest::newRow("unknown language")
            << QStringList{"--lang", "de"} << "" << 2 << ""
            << "skarvel: --lang: unknown language \"de\" (use zh or en)";
        QTest::newRow("language missing") << QStringList{"--lang"} << "" << 2 << ""
                                          << "skarvel: --lang needs a language (zh or en)";
        // A SKARVEL_LANG never stops the program: it goes on to the window,
        // which this test's missing display stops.
        QTest::newRow("SKARVEL_LANG with a region")
            << QStringList{} << "zh_CN" << 1 << ""
            << "skarvel: cannot open the window: no display (neither DISPLAY nor WAYLAND_DISPLAY "
               "is set)";
        // Status 1 comes from the missing display, not from the language; the warning is only the
        // first line of stderr.
        QTest::newRow("unknown SKARVEL_LANG")
            << QStringList{} << "de" << 1 << ""
            << "skarvel: warning: SKARVEL_LANG: unknown language \"de\" (use zh or en); following "
               "the system's languages";
    }

    // No display is needed for any of these: the program ends before it
    // would open one.
    void commandLineIsReadBeforeTheWindow() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, environmentLanguage);
        QFETCH(int, status);
        QFETCH(QString, output);
        QFETCH(QString, error);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("DISPLAY"));
        // A value inherited from the tester's session would change the rows that expect none.
        environment.remove(QStringLiteral("SKARVEL_LANG"));
        if (!environmentLanguage.isEmpty()) {
            environment.insert(QStringLiteral("SKARVEL_LANG"), environmentLanguage);
        }
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(SKARVEL_PROGRAM), arguments);
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), status);
        const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
        const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
        // Every string starts with the empty string, so startsWith alone would accept unexpected
        // output. An empty cell therefore has to mean that nothing was written.
        if (output.isEmpty()) {
            QVERIFY2(out.isEmpty(), qPrintable(out));
        } else {
            QVERIFY2(out.startsWith(output), qPrintable(out));
        }
        if (error.isEmpty()) {
            QVERIFY2(errors.isEmpty(), qPrintable(errors));
        } else {
            // Without SkipEmptyParts the split yields at least one part, so front() is valid even
            // if stderr is empty, and the comparison then fails with a readable message.
            QCOMPARE(errors.split(QLatin1Char('\n')).front(), error);
        }
    }
};

// The test itself runs on a QCoreApplication and so needs no display either.
QTEST_GUILESS_MAIN(ProgramTest)

#include "program_test.moc"
