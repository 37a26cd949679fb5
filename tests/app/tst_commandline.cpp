// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The command line: help and version answer and end the program, anything unknown gets the usage
// and exit code 2, Qt's own options and no options at all let the game start. The built program
// itself must answer without a display.

#include "app/commandline.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <QTextStream>

class CommandLineTest : public QObject {
    Q_OBJECT
private slots:
    void answer_data();
    void answer();
    void programAnswersWithoutADisplay_data();
    void programAnswersWithoutADisplay();
};

void CommandLineTest::answer_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode"); // -1: the game starts
    QTest::addColumn<QString>("out");  // expected in standard output; empty: nothing written
    QTest::addColumn<QString>("err");  // expected in standard error; empty: nothing written

    const QString usage = QStringLiteral("Usage: zandavo [options]");
    QTest::newRow("none") << QStringList{} << -1 << QString() << QString();
    QTest::newRow("--help") << QStringList{"--help"} << 0 << usage << QString();
    QTest::newRow("-h") << QStringList{"-h"} << 0 << usage << QString();
    QTest::newRow("--help-all") << QStringList{"--help-all"} << 2 << QString() << usage;
    QTest::newRow("--version") << QStringList{"--version"} << 0 << QStringLiteral("Zandavo 3.0\n") << QString();
    QTest::newRow("-v") << QStringList{"-v"} << 0 << QStringLiteral("Zandavo 3.0\n") << QString();
    QTest::newRow("help wins over version") << QStringList{"--version", "--help"} << 0 << usage << QString();
    QTest::newRow("unknown option") << QStringList{"--fullscreen"} << 2 << QString()
                                    << QStringLiteral("zandavo: Unknown option 'fullscreen'.");
    QTest::newRow("unknown short option") << QStringList{"-x"} << 2 << QString() << usage;
    QTest::newRow("argument") << QStringList{"sav"} << 2 << QString()
                              << QStringLiteral("zandavo: unexpected argument 'sav'");
    QTest::newRow("value to an option without one") << QStringList{"--version=2"} << 2 << QString() << usage;
    QTest::newRow("Qt's platform") << QStringList{"-platform", "offscreen"} << -1 << QString() << QString();
    QTest::newRow("Qt's reverse") << QStringList{"-reverse"} << -1 << QString() << QString();
    QTest::newRow("Qt's platform without its value") << QStringList{"-platform"} << 2 << QString() << usage;
}

void CommandLineTest::answer()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);

    QString outText;
    QString errText;
    QTextStream outStream(&outText);
    QTextStream errStream(&errText);
    const std::optional<int> result =
        commandline::answer(QStringList{QStringLiteral("/usr/games/zandavo")} + arguments, outStream, errStream);
    outStream.flush();
    errStream.flush();

    QCOMPARE(result.value_or(-1), exitCode);
    if (out.isEmpty())
        QCOMPARE(outText, QString());
    else
        QVERIFY2(outText.contains(out), qPrintable(outText));
    if (err.isEmpty())
        QCOMPARE(errText, QString());
    else
        QVERIFY2(errText.contains(err), qPrintable(errText));
    // The usage names the options a player can use, never Qt's hidden ones.
    const QString written = outText + errText;
    const QString usageText = written.mid(written.indexOf(QStringLiteral("Usage:")));
    if (written.contains(QStringLiteral("Usage:"))) {
        QVERIFY(usageText.contains(QStringLiteral("--version")));
        QVERIFY(usageText.contains(QStringLiteral("--help")));
        QVERIFY(!usageText.contains(QStringLiteral("platform")));
    }
}

void CommandLineTest::programAnswersWithoutADisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");

    QTest::newRow("--version") << QStringList{"--version"} << 0 << QByteArray("Zandavo 3.0\n") << QByteArray();
    QTest::newRow("--help") << QStringList{"--help"} << 0 << QByteArray("Usage: zandavo [options]") << QByteArray();
    QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << QByteArray() << QByteArray("Usage: zandavo [options]");
}

void CommandLineTest::programAnswersWithoutADisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);

    // A window system that cannot be reached: a QApplication made here would abort the program.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(ZANDAVO_PROGRAM), arguments);
    QVERIFY(program.waitForFinished(60000));
    const QByteArray outText = program.readAllStandardOutput();
    const QByteArray errText = program.readAllStandardError();
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), exitCode);
    if (out.isEmpty())
        QCOMPARE(outText, QByteArray());
    else
        QVERIFY2(outText.contains(out), outText.constData());
    if (err.isEmpty())
        QCOMPARE(errText, QByteArray());
    else
        QVERIFY2(errText.contains(err), errText.constData());
}

QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_commandline.moc"
