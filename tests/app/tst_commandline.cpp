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
    void program_data();
    void program();
};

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

void CommandLineTest::answer_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");         // -1: the game starts
    QTest::addColumn<QString>("out");          // expected in standard output; empty: nothing written
    QTest::addColumn<QString>("err");          // expected in standard error; empty: nothing written
    QTest::addColumn<QString>("startFailure"); // the reason the game is to show instead of starting

    const QString usage = QStringLiteral("Usage: zandavo [options]");
    const QString none;
    QTest::newRow("none") << QStringList{} << -1 << none << none << none;
    QTest::newRow("--help") << QStringList{"--help"} << 0 << usage << none << none;
    QTest::newRow("-h") << QStringList{"-h"} << 0 << usage << none << none;
    QTest::newRow("--help-all") << QStringList{"--help-all"} << 2 << none << usage << none;
    QTest::newRow("--version") << QStringList{"--version"} << 0 << QStringLiteral("Zandavo 3.0\n") << none << none;
    QTest::newRow("-v") << QStringList{"-v"} << 0 << QStringLiteral("Zandavo 3.0\n") << none << none;
    QTest::newRow("help wins over version") << QStringList{"--version", "--help"} << 0 << usage << none << none;
    QTest::newRow("unknown option") << QStringList{"--fullscreen"} << 2 << none
                                    << QStringLiteral("zandavo: Unknown option 'fullscreen'.") << none;
    QTest::newRow("unknown short option") << QStringList{"-x"} << 2 << none << usage << none;
    QTest::newRow("argument") << QStringList{"sav"} << 2 << none
                              << QStringLiteral("zandavo: unexpected argument 'sav'") << none;
    QTest::newRow("value to an option without one") << QStringList{"--version=2"} << 2 << none << usage << none;
    QTest::newRow("Qt's platform without its value") << QStringList{"-platform"} << 2 << none << usage << none;
    QTest::newRow("Qt's session without its value") << QStringList{"-session"} << 2 << none << usage << none;
    QTest::newRow("a value to Qt's reverse") << QStringList{"-reverse=yes"} << 2 << none << usage << none;
    QTest::newRow("a near miss of a Qt option") << QStringList{"-styles", "fusion"} << 2 << none
                                                << QStringLiteral("zandavo: Unknown option 'styles'.") << none;
    QTest::newRow("Qt option and an unknown one") << QStringList{"-session", "1", "--bogus"} << 2 << none
                                                  << QStringLiteral("zandavo: Unknown option 'bogus'.") << none;

    // Each of Qt's own options is let through to Qt: the game starts, nothing is said.
    for (const auto &option : QtOptions) {
        const QString name = QString::fromLatin1(option.name);
        if (!option.value) {
            QTest::addRow("Qt's -%s", option.name) << QStringList{"-" + name} << -1 << none << none << none;
            QTest::addRow("Qt's --%s", option.name) << QStringList{"--" + name} << -1 << none << none << none;
            continue;
        }
        const QString value = QString::fromLatin1(option.value);
        QTest::addRow("Qt's -%s value", option.name) << QStringList{"-" + name, value} << -1 << none << none << none;
        QTest::addRow("Qt's --%s value", option.name) << QStringList{"--" + name, value} << -1 << none << none << none;
        QTest::addRow("Qt's -%s=value", option.name) << QStringList{"-" + name + "=" + value} << -1 << none << none
                                                     << none;
    }
    // As a session manager restarts the game, with a display and a style around it.
    QTest::newRow("several of Qt's") << QStringList{"-display", ":1", "-session", "1_2_3", "-style", "fusion", "-reverse"}
                                     << -1 << none << none << none;

    // The launcher's way to have the game show why it cannot start.
    const QString reason = QStringLiteral("/home/ann/.local/share/zandavo/data is in the way");
    QTest::newRow("start failure") << QStringList{"--show-start-failure", reason} << -1 << none << none << reason;
    QTest::newRow("start failure after =") << QStringList{"--show-start-failure=" + reason} << -1 << none << none
                                           << reason;
    QTest::newRow("start failure with Qt's options")
        << QStringList{"-platform", "xcb", "--show-start-failure", reason} << -1 << none << none << reason;
    QTest::newRow("start failure, blank reason") << QStringList{"--show-start-failure", " "} << 2 << none
                                                 << QStringLiteral("zandavo: --show-start-failure needs the reason")
                                                 << none;
    QTest::newRow("start failure, no reason") << QStringList{"--show-start-failure"} << 2 << none << usage << none;
    QTest::newRow("help wins over a start failure") << QStringList{"--show-start-failure", reason, "--help"} << 0
                                                    << usage << none << none;
}

void CommandLineTest::answer()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(QString, startFailure);

    QString outText;
    QString errText;
    QTextStream outStream(&outText);
    QTextStream errStream(&errText);
    const commandline::Answer result =
        commandline::answer(QStringList{QStringLiteral("/usr/games/zandavo")} + arguments, outStream, errStream);
    outStream.flush();
    errStream.flush();

    QVERIFY2(result.exitCode.value_or(-1) == exitCode, qPrintable(errText));
    QCOMPARE(result.startFailure, startFailure);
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

void CommandLineTest::program_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode"); // -1: handed to Qt, which fails as it does without a display
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");

    const QByteArray usage("Usage: zandavo [options]");
    QTest::newRow("--version") << QStringList{"--version"} << 0 << QByteArray("Zandavo 3.0\n") << QByteArray();
    QTest::newRow("--help") << QStringList{"--help"} << 0 << usage << QByteArray();
    QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << QByteArray() << usage;

    const QByteArray noDisplay("could not connect to display");
    QTest::newRow("none") << QStringList{} << -1 << QByteArray() << noDisplay;
    QTest::newRow("-session") << QStringList{"-session", "1_2_3"} << -1 << QByteArray() << noDisplay;
    QTest::newRow("-style") << QStringList{"-style", "fusion"} << -1 << QByteArray() << noDisplay;
    QTest::newRow("-geometry") << QStringList{"-geometry", "1036x780+44+131"} << -1 << QByteArray() << noDisplay;
    QTest::newRow("--reverse -name") << QStringList{"--reverse", "-name", "zandavo"} << -1 << QByteArray() << noDisplay;
    // A display that is not there: Qt reads the option and fails on it.
    QTest::newRow("-display") << QStringList{"-display", ":65531"} << -1 << QByteArray() << noDisplay;
    QTest::newRow("-platform") << QStringList{"-platform", "xcb"} << -1 << QByteArray() << noDisplay;
}

// The built program itself, with a window system that cannot be reached (a QApplication made too
// early would abort it): help, version and the usage are answered without one; Qt's own options
// are let through to Qt, which then fails as it does without a display, the command line saying
// nothing.
void CommandLineTest::program()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);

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
    if (exitCode == -1) {
        QVERIFY2(program.exitStatus() == QProcess::CrashExit || (program.exitCode() != 0 && program.exitCode() != 2),
                 errText.constData());
        QVERIFY2(!errText.contains("Usage:"), errText.constData());
    } else {
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), exitCode);
    }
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
