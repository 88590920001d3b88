// SPDX-License-Identifier: MIT
// The program started where no window can be opened: one line on stderr and
// status 1, not the toolkit's abort.
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

class ProgramTest : public QObject {
    Q_OBJECT

private slots:
    void withoutADisplayTheProgramSaysSoAndEnds_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("no display at all") << ""
                                           << "" << QStringList{};
        QTest::newRow("X11 asked, none there") << "xcb"
                                               << "" << QStringList{};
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
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("DISPLAY"));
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
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
        const QStringList lines = errors.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.front().startsWith(QLatin1String("skarvel: cannot open the window: ")),
                 qPrintable(errors));
        QVERIFY(program.readAllStandardOutput().isEmpty());
    }
};

QTEST_GUILESS_MAIN(ProgramTest)

#include "program_test.moc"
