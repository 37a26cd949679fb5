// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Names typed as a player types them: real keys through the X server (XTest, by xdotool) into the
// window on a virtual X server with a window manager (run_typednames.sh). A name the roster cannot
// hold ("中文") is refused with what it cannot hold and leaves sav as it was; a name typed with a
// combining accent ("Jose" and U+0301) is taken as "José" and saved as its Windows-1252 bytes. The
// keys people press by accident (Alt, F10, Escape, Alt+Tab) change nothing on the name entry.
//
// The characters are given keys of their own before the window starts (xkbcomp), as a player's
// keyboard layout has them: xdotool would otherwise map each one for a moment only, and a window that
// reads its key after the moment would get nothing.

#include "support/gamefixture.h"
#include "support/storedplayers.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTest>

namespace {

// Generous upper bounds for a loaded machine; nothing waits this long when things go right.
constexpr int WaitMs = 60000;

// Keys of their own for what the rows type beyond ASCII, on F13 and up, which no test presses.
const char *const Keymap = R"xkb(xkb_keymap {
    xkb_keycodes { include "evdev+aliases(qwerty)" };
    xkb_types { include "complete" };
    xkb_compat { include "complete" };
    xkb_symbols {
        include "pc+us+inet(evdev)"
        key <FK13> { [ U4E2D ] };
        key <FK14> { [ U6587 ] };
        key <FK15> { [ U65E5 ] };
        key <FK16> { [ U672C ] };
        key <FK17> { [ U0301 ] };
    };
    xkb_geometry { include "pc(pc105)" };
};
)xkb";

/// Runs a tool to its end while this program goes on handling its events (the window manager asks
/// the window to take the focus, the keys arrive); false when it failed.
bool run(const QString &program, const QStringList &arguments)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedChannels);
    tool.start(program, arguments);
    if (!tool.waitForStarted(WaitMs))
        return false;
    QDeadlineTimer deadline(WaitMs);
    while (tool.state() != QProcess::NotRunning && !deadline.hasExpired())
        QTest::qWait(10);
    return tool.state() == QProcess::NotRunning && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

bool xdotool(const QStringList &arguments) { return run(QStringLiteral("xdotool"), arguments); }

/// Clicks w where the player would, in the middle, with the real pointer.
bool click(QWidget *w)
{
    if (!w->isVisible() || !w->isEnabled())
        return false;
    const QPoint at = w->mapToGlobal(w->rect().center());
    return xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
                    QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
}

/// Waits until the window has the keyboard, asking the window manager for it once more if needed.
bool active(QWidget *window)
{
    if (QTest::qWaitFor([&] { return window->isActiveWindow(); }, 5000))
        return true;
    return xdotool({QStringLiteral("windowactivate"), QString::number(window->winId())})
           && QTest::qWaitFor([&] { return window->isActiveWindow(); }, WaitMs);
}

} // namespace

class TypedNamesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void typedName_data();
    void typedName();
};

void TypedNamesTest::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server: run through run_typednames.sh");
    for (const char *tool : {"xdotool", "xkbcomp"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QSKIP(qPrintable(QStringLiteral("%1 is missing (bash scripts/setup.sh test installs it)").arg(tool)));
    }
    QTemporaryFile keymap;
    QVERIFY(keymap.open());
    keymap.write(Keymap);
    keymap.flush();
    QVERIFY(run(QStringLiteral("xkbcomp"), {QStringLiteral("-w"), QStringLiteral("0"), keymap.fileName(),
                                            qEnvironmentVariable("DISPLAY")}));
}

void TypedNamesTest::typedName_data()
{
    QTest::addColumn<QString>("stored");  // the player already in sav
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // empty when the player is made and saved
    QTest::addColumn<QByteArray>("savedName"); // the saved record's name bytes

    const QString cannotHold = QStringLiteral("This name has characters the roster cannot hold: ");
    QTest::newRow("CJK") << QStringLiteral("Anna") << QString::fromUtf8("中文") << cannotHold + QString::fromUtf8("中 文")
                         << QByteArray();
    // Once stored as "??", which made "日本" a name that "already exists".
    QTest::newRow("CJK beside a player named ??") << QStringLiteral("??") << QString::fromUtf8("日本")
                                                  << cannotHold + QString::fromUtf8("日 本") << QByteArray();
    QTest::newRow("e and a combining acute") << QStringLiteral("Anna") << QString::fromUtf16(u"Jose\u0301")
                                             << QString() << QByteArray("Jos\xe9");
}

void TypedNamesTest::typedName()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QByteArray, savedName);

    const QByteArray before = rosterFileOf({player(stored, 77, 9)});
    GameFixture game(&before);
    game.start();
    TGlForm &form = game.form();
    QVERIFY(QTest::qWaitForWindowExposed(&form, WaitMs));
    QVERIFY(active(&form));

    QVERIFY(click(form.ui().InitnewBtn));
    QTRY_VERIFY_WITH_TIMEOUT(form.ui().InitEdit->hasFocus(), WaitMs);
    QVERIFY(xdotool({QStringLiteral("type"), typed}));
    QTRY_COMPARE_WITH_TIMEOUT(form.ui().InitEdit->text(), typed, WaitMs);

    // Keys pressed by accident on the name entry: nothing changes, nothing is said.
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("alt"), QStringLiteral("F10"), QStringLiteral("Escape"),
                     QStringLiteral("alt+Tab")}));
    QVERIFY(active(&form));
    QCOMPARE(form.ui().InitEdit->text(), typed);
    QVERIFY(form.ui().NamePanel->isVisible());
    QCOMPARE(game.dialogs.messages, QStringList());

    QVERIFY(click(form.ui().InitOkBtn));
    if (!message.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(game.dialogs.messages, QStringList{message}, WaitMs);
        QCOMPARE(form.ui().InitEdit->text(), typed);
        QVERIFY(form.ui().NamePanel->isVisible());
        QCOMPARE(game.savBytes(), before);
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!form.ui().InitPanel->isVisible(), WaitMs);
    QCOMPARE(form.roster().playerName(), QString::fromUtf16(u"Jos\u00e9"));
    QVERIFY(click(form.ui().SaveBtn));
    QTRY_COMPARE_WITH_TIMEOUT(game.dialogs.messages, QStringList{QStringLiteral("saved")}, WaitMs);
    const QByteArray after = game.savBytes();
    QCOMPARE(after.left(before.size()), before);
    QCOMPARE(after.size(), before.size() + RosterRecord::Size);
    // The new record: the name's length, then its Windows-1252 bytes.
    QCOMPARE(after.mid(before.size(), 1 + savedName.size()), char(savedName.size()) + savedName);
}

QTEST_MAIN(TypedNamesTest)
#include "tst_typednames.moc"
