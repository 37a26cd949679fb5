// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A whole round played with the keyboard alone, from the player selection to the spoken balance:
// Tab, space, typing and Enter, never the mouse. The timers tick when the test ticks them, at the
// moments a player's keys fall between.

#include "round/roundhelpers.h"
#include "sound/numberwords.h"
#include "support/gamefixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class KeyboardRoundTest : public QObject {
    Q_OBJECT
private slots:
    void wholeRoundByKeyboard();
};

namespace {

/// Presses Tab until the named control has the focus; false when a full turn never reaches it.
bool tabTo(TGlForm &form, const QString &name)
{
    QWidget *target = form.FindComponent(name);
    for (int n = 0; n < 40; ++n) {
        if (QApplication::focusWidget() == target)
            return true;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    return QApplication::focusWidget() == target;
}

QWidget *focused()
{
    return QApplication::focusWidget();
}

} // namespace

void KeyboardRoundTest::wholeRoundByKeyboard()
{
    GameFixture game;
    game.start();
    TGlForm &form = game.form();
    auto control = [&](const QString &name) { return form.FindComponent(name); };

    // Player selection: "new player", a name, its "OK".
    QVERIFY(tabTo(form, QStringLiteral("InitnewBtn")));
    QTest::keyClick(focused(), Qt::Key_Space);
    QCOMPARE(focused(), control(QStringLiteral("InitEdit")));
    QTest::keyClicks(focused(), QStringLiteral("Kim"));
    QVERIFY(tabTo(form, QStringLiteral("InitOkBtn")));
    QTest::keyClick(focused(), Qt::Key_Space);
    QVERIFY(!control(QStringLiteral("InitPanel"))->isVisible());
    auto *money = qobject_cast<QLineEdit *>(control(QStringLiteral("PunkteEdit")));
    QCOMPARE(money->text(), QStringLiteral("250"));

    // "play", the stake, Enter.
    QVERIFY(tabTo(form, QStringLiteral("SpiBitBtn")));
    QTest::keyClick(focused(), Qt::Key_Space);
    QCOMPARE(focused(), control(QStringLiteral("SetzEdit")));
    QTest::keyClicks(focused(), QStringLiteral("10"));
    QTest::keyClick(focused(), Qt::Key_Return);
    QVERIFY(!control(QStringLiteral("GeSe"))->isVisible());

    // Each reel: space on its start button, then space on the stop button that takes the focus.
    for (int reel = 1; reel <= 3; ++reel) {
        QWidget *start = control(QStringLiteral("staButton%1").arg(reel));
        QWidget *stop = control(QStringLiteral("stoButton%1").arg(reel));
        QTRY_COMPARE(focused(), start);
        QTest::keyClick(focused(), Qt::Key_Space);
        QCOMPARE(focused(), stop);
        for (int step = 0; step < 3; ++step) // a few steps of the reel
            QVERIFY(ui::tick(ui::Timer1(form)));
        QTest::keyClick(focused(), Qt::Key_Space);
        QVERIFY(round_test::tickUntilOff(ui::Timer1(form)));
    }

    // The evaluation, then the balance read aloud, word by word.
    QVERIFY(round_test::tickUntilOff(ui::Hilftimer(form)));
    QVERIFY(control(QStringLiteral("Auswertbox"))->isVisible());
    QVERIFY(!control(QStringLiteral("LoadBtn"))->isEnabled());
    QVERIFY(round_test::tickSpeech(form));
    QVERIFY(control(QStringLiteral("LoadBtn"))->isEnabled());
    QStringList spoken;
    NumberSpeaker([&](const QString &word) { spoken << wordFile(word).replace(QLatin1Char('\\'), QLatin1Char('/')); }).sprechen(money->text().toLongLong());
    QVERIFY(!spoken.isEmpty());
    const QStringList played = game.sound.paths();
    QVERIFY2(played.size() >= spoken.size() && played.mid(played.size() - spoken.size()) == spoken,
             qPrintable(played.join(QLatin1Char(' '))));

    // Enter closes the evaluation and "play" is back for the next round.
    QTest::keyClick(focused(), Qt::Key_Return);
    QVERIFY(!control(QStringLiteral("Auswertbox"))->isVisible());
    QVERIFY(control(QStringLiteral("SpiBitBtn"))->isEnabled());
    QVERIFY(game.dialogs.errors.isEmpty());
}

QTEST_MAIN(KeyboardRoundTest)
#include "tst_keyboardround.moc"
