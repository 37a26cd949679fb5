// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// One round in real time with the game's own sound output on SDL's silent dummy driver: the timers
// run by themselves, the stop buttons are clicked as they come up, every sound takes its real length.

#include "support/controls.h"
#include "round/roundhelpers.h"
#include "system/gametimer.h"
#include "sound/sdlsoundoutput.h"
#include "support/gamefixture.h"
#include "support/watchedoutput.h"

#include <QGroupBox>
#include <QRegularExpression>
#include <QTest>

using namespace round_test;

class RealTimeRoundTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void roundFromPlayToSpokenBalance();
};

void RealTimeRoundTest::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER"))
        qputenv("SDL_AUDIODRIVER", "dummy");
}

void RealTimeRoundTest::roundFromPlayToSpokenBalance()
{
    WatchedOutput sound; // made first, so that it outlives the window that plays through it
    GameTimers timers; // the game's own: this round runs in real time
    GameFixture game; // only for its working directory and the fakes other than sound
    QCOMPARE(sound.real.driverName(), QStringLiteral("dummy"));
    game.start(&sound, &timers);
    TGlForm &form = game.form();
    QVERIFY(newPlayer(form));

    bool boxUpDuringEvaluationSound = true;
    bool loadOffDuringReadOut = true;
    sound.afterWaited = [&](const QString &path) {
        if (path.startsWith(QLatin1String("data/Auswert")))
            boxUpDuringEvaluationSound = form.ui().Auswertbox->isVisible();
        else
            loadOffDuringReadOut = loadOffDuringReadOut && !form.ui().LoadBtn->isEnabled();
    };

    QTest::mouseClick(form.ui().SpiBitBtn, Qt::LeftButton);
    QVERIFY(form.ui().GeSe->isVisible());
    QTest::keyClicks(form.ui().SetzEdit, QStringLiteral("50"));
    QTest::mouseClick(form.ui().SetzOkBtn, Qt::LeftButton);
    QVERIFY(!form.ui().GeSe->isVisible());

    for (int reel = 1; reel <= 3; ++reel) {
        QPushButton *start = button(form, QStringLiteral("staButton%1").arg(reel));
        QPushButton *stop = button(form, QStringLiteral("stoButton%1").arg(reel));
        QTRY_VERIFY_WITH_TIMEOUT(start->isVisible(), 10000);
        QTest::mouseClick(start, Qt::LeftButton);
        QTRY_VERIFY(stop->isVisible() && stop->isEnabled());
        QTest::qWait(100 * reel); // a step or so on the first reel, more on the others
        const qsizetype ticksBefore = sound.paths().count(QStringLiteral("data/Wechsel.wav"));
        QTest::mouseClick(stop, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!ui::Timer1(form)->enabled(), 10000);
        // The stop click gives exactly 7 more steps, each with its tick.
        QCOMPARE(sound.paths().count(QStringLiteral("data/Wechsel.wav")) - ticksBefore, 7);
    }
    QCOMPARE(form.machine().rounds(), 1);

    QTRY_VERIFY_WITH_TIMEOUT(form.ui().Auswertbox->isVisible(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(form.ui().LoadBtn->isEnabled(), 30000);
    QVERIFY(!ui::HilfTimer2(form)->enabled());
    QVERIFY(!boxUpDuringEvaluationSound);
    QVERIFY(loadOffDuringReadOut);

    const QString t1 = form.ui().Edit1->text(), t2 = form.ui().Edit2->text(), t3 = form.ui().Edit3->text();
    const int matches = t1 == t2 && t2 == t3 ? 3 : (t1 == t2 || t1 == t3 || t2 == t3) ? 2 : 1;
    const struct {
        const char *payout, *balance, *spoken;
    } expected[] = {{"Your loss is -50", "200", "two hundred"},
                    {"Your profit is 0", "250", "two hundred fif ty"},
                    {"Your profit is 200", "450", "four hundred fif ty"}};
    const auto &outcome = expected[matches - 1];
    QCOMPARE(form.ui().AuswertEdit2->text(), QString::fromLatin1(outcome.payout));
    QCOMPARE(form.ui().PunkteEdit->text(), QString::fromLatin1(outcome.balance));

    // The evaluation sound was waited for, then the balance read out piece by piece.
    const QStringList paths = sound.paths();
    const qsizetype evaluation = paths.indexOf(QRegularExpression(QStringLiteral("^data/Auswert[12]\\.wav$")));
    QVERIFY(evaluation > 0);
    QVERIFY(sound.played[evaluation].waited);
    QCOMPARE(paths.mid(evaluation + 1), recordings(QString::fromLatin1(outcome.spoken)));

    QTest::mouseClick(form.ui().BitBtn2, Qt::LeftButton);
    QVERIFY(form.ui().SpiBitBtn->isEnabled());
    QCOMPARE(game.dialogs.errors, QStringList());
}

QTEST_MAIN(RealTimeRoundTest)
#include "tst_realtimeround.moc"
