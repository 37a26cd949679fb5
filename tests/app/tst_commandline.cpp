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
    void qtOptions_data();
    void qtOptions();
    void startFailure_data();
    void startFailure();
    void programAnswersWithoutADisplay_data();
    void programAnswersWithoutADisplay();
    void programHandsQtOptionsToQt_data();
    void programHandsQtOptionsToQt();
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
    QTest::newRow("Qt's platform without its value") << QStringList{"-platform"} << 2 << QString() << usage;
    QTest::newRow("Qt's session without its value") << QStringList{"-session"} << 2 << QString() << usage;
    QTest::newRow("a value to Qt's reverse") << QStringList{"-reverse=yes"} << 2 << QString() << usage;
    QTest::newRow("a near miss of a Qt option") << QStringList{"-styles", "fusion"} << 2 << QString()
                                                << QStringLiteral("zandavo: Unknown option 'styles'.");
    QTest::newRow("Qt option and an unknown one") << QStringList{"-session", "1", "--bogus"} << 2 << QString()
                                                  << QStringLiteral("zandavo: Unknown option 'bogus'.");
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
    const commandline::Answer result =
        commandline::answer(QStringList{QStringLiteral("/usr/games/zandavo")} + arguments, outStream, errStream);
    outStream.flush();
    errStream.flush();

    QCOMPARE(result.exitCode.value_or(-1), exitCode);
    QCOMPARE(result.startFailure, QString());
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
        QVERIFY(!usageText.contains(QStringLiteral("session")));
        QVERIFY(!usageText.contains(QStringLiteral("start-failure")));
    }
}

// Every option QApplication and its platform plugins take (qt6options(7)), in the forms Qt reads:
// one dash or two, the value as the next argument or after "=".
static const struct {
    const char *name;
    const char *value; // nullptr: the option takes none
} QtOptions[] = {
    {"platform", "xcb"}, {"platformpluginpath", "/usr/lib/x86_64-linux-gnu/qt6/plugins"},
    {"platformtheme", "gtk3"}, {"plugin", "evdevkeyboard"}, {"qwindowgeometry", "800x600+10+10"},
    {"qwindowicon", "zandavo.png"}, {"qwindowtitle", "Zandavo"}, {"reverse", nullptr},
    {"session", "10d7d3c4f5e6a1b2c3d4e5f6a7b8c9d0e1f2a3b4_1766000000_123456"}, {"qmljsdebugger", "port:3768"},
    {"testability", nullptr}, {"style", "fusion"}, {"stylesheet", "look.qss"}, {"widgetcount", nullptr},
    {"display", ":0"}, {"geometry", "1036x780+44+131"}, {"title", "Zandavo"}, {"icon", "zandavo.png"},
    {"name", "zandavo"}, {"visual", "TrueColor"}, {"ncols", "216"}, {"cmap", nullptr}, {"nograb", nullptr},
    {"dograb", nullptr}, {"sync", nullptr}, {"fn", "fixed"}, {"font", "fixed"}, {"bg", "white"},
    {"fg", "black"}, {"btn", "gray"}, {"im", "ibus"}, {"inputstyle", "onthespot"},
};

void CommandLineTest::qtOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    for (const auto &option : QtOptions) {
        const QString name = QString::fromLatin1(option.name);
        if (!option.value) {
            QTest::addRow("-%s", option.name) << QStringList{"-" + name};
            QTest::addRow("--%s", option.name) << QStringList{"--" + name};
            continue;
        }
        const QString value = QString::fromLatin1(option.value);
        QTest::addRow("-%s value", option.name) << QStringList{"-" + name, value};
        QTest::addRow("--%s value", option.name) << QStringList{"--" + name, value};
        QTest::addRow("-%s=value", option.name) << QStringList{"-" + name + "=" + value};
    }
    // As a session manager restarts the game, with a display and a style around it.
    QTest::newRow("several") << QStringList{"-display", ":1", "-session", "1_2_3", "-style", "fusion", "-reverse"};
}

// Each is let through to Qt: the game starts, nothing is said.
void CommandLineTest::qtOptions()
{
    QFETCH(QStringList, arguments);
    QString outText;
    QString errText;
    QTextStream outStream(&outText);
    QTextStream errStream(&errText);
    const commandline::Answer result =
        commandline::answer(QStringList{QStringLiteral("zandavo")} + arguments, outStream, errStream);
    outStream.flush();
    errStream.flush();
    QVERIFY2(!result.exitCode, qPrintable(errText));
    QCOMPARE(result.startFailure, QString());
    QCOMPARE(outText, QString());
    QCOMPARE(errText, QString());
}

void CommandLineTest::startFailure_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode"); // -1: goes on
    QTest::addColumn<QString>("reason");

    const QString reason = QStringLiteral("/home/ann/.local/share/zandavo/data is in the way");
    QTest::newRow("reason") << QStringList{"--show-start-failure", reason} << -1 << reason;
    QTest::newRow("reason after =") << QStringList{"--show-start-failure=" + reason} << -1 << reason;
    QTest::newRow("with Qt's options") << QStringList{"-platform", "xcb", "--show-start-failure", reason} << -1 << reason;
    QTest::newRow("blank reason") << QStringList{"--show-start-failure", " "} << 2 << QString();
    QTest::newRow("no reason") << QStringList{"--show-start-failure"} << 2 << QString();
    QTest::newRow("help wins") << QStringList{"--show-start-failure", reason, "--help"} << 0 << QString();
}

// The launcher's way to have the game show why it cannot start.
void CommandLineTest::startFailure()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, reason);
    QString outText;
    QString errText;
    QTextStream outStream(&outText);
    QTextStream errStream(&errText);
    const commandline::Answer result =
        commandline::answer(QStringList{QStringLiteral("zandavo")} + arguments, outStream, errStream);
    QCOMPARE(result.exitCode.value_or(-1), exitCode);
    QCOMPARE(result.startFailure, reason);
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

void CommandLineTest::programHandsQtOptionsToQt_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("none") << QStringList{};
    QTest::newRow("-session") << QStringList{"-session", "1_2_3"};
    QTest::newRow("-style") << QStringList{"-style", "fusion"};
    QTest::newRow("-geometry") << QStringList{"-geometry", "1036x780+44+131"};
    QTest::newRow("--reverse -name") << QStringList{"--reverse", "-name", "zandavo"};
    // A display that is not there: Qt reads the option and fails on it.
    QTest::newRow("-display") << QStringList{"-display", ":65531"};
    QTest::newRow("-platform") << QStringList{"-platform", "xcb"};
}

// The program lets each through to Qt, which then fails as it does without a display; the
// command line says nothing.
void CommandLineTest::programHandsQtOptionsToQt()
{
    QFETCH(QStringList, arguments);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(ZANDAVO_PROGRAM), arguments);
    QVERIFY(program.waitForFinished(60000));
    const QByteArray errText = program.readAllStandardError();
    QVERIFY2(program.exitStatus() == QProcess::CrashExit || (program.exitCode() != 0 && program.exitCode() != 2),
             errText.constData());
    QVERIFY2(errText.contains("could not connect to display"), errText.constData());
    QVERIFY2(!errText.contains("Usage:"), errText.constData());
    QCOMPARE(program.readAllStandardOutput(), QByteArray());
}

QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_commandline.moc"
