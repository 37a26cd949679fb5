// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The reels and the lamp ring, ticked by hand: where a stopped reel rests, how it slows down, what
// each stop hands on, how the lamps chase, and what the machine reset puts back. Then the timer the
// reels run on, against the clock.

#include "support/controls.h"
#include "app/gamesteps.h"
#include "system/gametimer.h"
#include "machine/reels.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QThread>

#include <chrono>

class ReelsTest : public QObject {
    Q_OBJECT
private slots:
    void restsOnThePictureAfterTheOneInViewAtStop_data();
    void restsOnThePictureAfterTheOneInViewAtStop();
    void stopBeforeTheFirstStepAndTheNextRound();
    void lampsChaseOneLampPerStep();
    void machineResetPutsReelsAndLampsBack();
    void missingTickSoundIsReportedOnceAndTheReelStillStops();
    void timerKeepsItsCountdownWhenNothingChanges_data();
    void timerKeepsItsCountdownWhenNothingChanges();
    void timerRestartsItsCountdownOnANewInterval();
    void newIntervalFromItsOwnTickCountsFromThatTick();
    void disabledTimerStaysQuiet();
    void overdueTicksComeOnceNotInABurst();
};

namespace {

QPushButton *startButton(TGlForm &form, int reel)
{
    return form.component<QPushButton>(QStringLiteral("staButton%1").arg(reel));
}

QPushButton *stopButton(TGlForm &form, int reel)
{
    return form.component<QPushButton>(QStringLiteral("stoButton%1").arg(reel));
}

QLineEdit *symbolField(TGlForm &form, int reel)
{
    return form.component<QLineEdit>(QStringLiteral("Edit%1").arg(reel));
}

/// The picture positions (1..6) in view on reel k: the one its widget paints, while it is in view.
QList<int> positionsInView(TGlForm &form, int reel)
{
    const machineview::Reel *widget = form.ui().reel(reel);
    if (!widget->isVisible())
        return {};
    return {widget->picture()};
}

/// The lit lamps of the ring.
QList<int> litLamps(TGlForm &form)
{
    QList<int> lit;
    for (int n = 1; n <= 30; ++n) {
        if (form.ui().Lamps->isLit(n))
            lit << n;
    }
    return lit;
}

QList<int> everyFifthFrom(int first)
{
    QList<int> lamps;
    for (int n = first; n <= 30; n += 5)
        lamps << n;
    return lamps;
}

/// One tick of the reel timer, dispatched the way the timer dispatches it.
void tick(TGlForm &form)
{
    ui::tick(ui::Timer1(form));
}

/// Ticks the reel timer until it switches itself off; the gaps are the intervals in force between
/// the ticks, the last (stopping) tick leaving none.
struct Run {
    int steps = 0;
    QList<int> gaps;
};
Run tickUntilRest(TGlForm &form, int limit = 30)
{
    Run run;
    while (ui::Timer1(form)->enabled() && run.steps < limit) {
        tick(form);
        ++run.steps;
        if (ui::Timer1(form)->enabled())
            run.gaps << ui::Timer1(form)->interval();
    }
    return run;
}

const QList<int> SlowingGaps = {225, 375, 525, 675, 825, 975};

/// Starts the current reel, lets it step freeSteps times, clicks its stop and lets it come to rest.
Run spin(TGlForm &form, int freeSteps)
{
    const int reel = form.machine().currentReel();
    QTest::mouseClick(startButton(form, reel), Qt::LeftButton);
    for (int i = 0; i < freeSteps; ++i)
        tick(form);
    QTest::mouseClick(stopButton(form, reel), Qt::LeftButton);
    return tickUntilRest(form);
}

/// A started game with a new player whose stake has been accepted: reel 1's start button is up.
void readyToSpin(GameFixture &game)
{
    game.start();
    steps::createPlayer(game);
    steps::placeStake(game);
}

} // namespace

void ReelsTest::restsOnThePictureAfterTheOneInViewAtStop_data()
{
    QTest::addColumn<int>("reel");
    QTest::addColumn<int>("atStop"); // picture position in view when stop is clicked
    for (int p = 1; p <= 6; ++p)
        QTest::addRow("reel 1, position %d", p) << 1 << p;
    QTest::newRow("reel 2, position 6") << 2 << 6;
    QTest::newRow("reel 2, position 3") << 2 << 3;
    QTest::newRow("reel 3, position 6") << 3 << 6;
    QTest::newRow("reel 3, position 1") << 3 << 1;
}

void ReelsTest::restsOnThePictureAfterTheOneInViewAtStop()
{
    QFETCH(int, reel);
    QFETCH(int, atStop);
    GameFixture game;
    readyToSpin(game);
    TGlForm &form = game.form();
    // Earlier reels are stopped before their first step: each rests on its second picture.
    for (int k = 1; k < reel; ++k)
        QCOMPARE(spin(form, 0).steps, 7);
    QCOMPARE(form.machine().currentReel(), reel);
    const int roundsBefore = form.machine().rounds();

    QTest::mouseClick(startButton(form, reel), Qt::LeftButton);
    QVERIFY(!startButton(form, reel)->isVisible());
    QVERIFY(stopButton(form, reel)->isVisible() && stopButton(form, reel)->isEnabled());
    QVERIFY(ui::Timer1(form)->enabled());
    QCOMPARE(ui::Timer1(form)->interval(), 75);
    // From position 1 the reel needs atStop - 1 steps, or a whole turn for position 1 itself.
    const int freeSteps = (atStop + 4) % 6 + 1;
    for (int i = 0; i < freeSteps; ++i)
        tick(form);
    QCOMPARE(positionsInView(form, reel), QList<int>{atStop});
    QCOMPARE(symbolField(form, reel)->text(), reels::symbolText(atStop));
    QCOMPARE(ui::Timer1(form)->interval(), 75);

    QTest::mouseClick(stopButton(form, reel), Qt::LeftButton);
    QVERIFY(stopButton(form, reel)->isVisible());
    QVERIFY(!stopButton(form, reel)->isEnabled());
    const auto playedBefore = game.sound.played.size();
    const Run run = tickUntilRest(form);

    const int rest = atStop % 6 + 1;
    QCOMPARE(run.steps, 7);
    QCOMPARE(run.gaps, SlowingGaps);
    QCOMPARE(positionsInView(form, reel), QList<int>{rest});
    QCOMPARE(symbolField(form, reel)->text(), reels::symbolText(rest));
    QCOMPARE(form.machine().stopPosition(reel), reels::firstImage(reel) + rest - 1);
    QCOMPARE(game.sound.played.size() - playedBefore, std::size_t(7));
    for (auto i = playedBefore; i < game.sound.played.size(); ++i) {
        QCOMPARE(game.sound.played[i].path, QStringLiteral("data/Wechsel.wav"));
        QVERIFY(!game.sound.played[i].waited);
    }
    QVERIFY(!ui::Timer1(form)->enabled());
    QVERIFY(stopButton(form, reel)->isVisible() && !stopButton(form, reel)->isEnabled());

    if (reel < 3) {
        // The next reel is offered at the free-running pace; the round is not over.
        QCOMPARE(form.machine().currentReel(), reel + 1);
        QVERIFY(startButton(form, reel + 1)->isVisible());
        QCOMPARE(ui::Timer1(form)->interval(), 75);
        QCOMPARE(form.machine().rounds(), roundsBefore);
        QVERIFY(!form.ui().ProgressPanel->isVisible());
        QVERIFY(!ui::Hilftimer(form)->enabled());
    } else {
        QCOMPARE(form.machine().currentReel(), 3);
        for (int k = 1; k <= 3; ++k) {
            QVERIFY(!startButton(form, k)->isVisible());
            QVERIFY(stopButton(form, k)->isVisible() && !stopButton(form, k)->isEnabled());
        }
        QCOMPARE(form.machine().rounds(), roundsBefore + 1);
        QVERIFY(form.ui().ProgressPanel->isVisible());
        QVERIFY(ui::Hilftimer(form)->enabled());
        QCOMPARE(ui::Hilftimer(form)->interval(), 100);
        QCOMPARE(form.machine().progressTicks(), 0);
    }
    QVERIFY(game.dialogs.errors.isEmpty());
}

void ReelsTest::stopBeforeTheFirstStepAndTheNextRound()
{
    GameFixture game;
    readyToSpin(game);
    TGlForm &form = game.form();
    // Round one: reel 1 stopped with position 4 in view rests on 5; reels 2 and 3 on 2.
    QCOMPARE(spin(form, 3).steps, 7);
    QCOMPARE(spin(form, 0).steps, 7);
    QCOMPARE(spin(form, 0).steps, 7);
    QCOMPARE(form.machine().stopPosition(1), 5);
    QCOMPARE(form.machine().stopPosition(2), 8);
    QCOMPARE(form.machine().stopPosition(3), 14);
    const int phase = form.machine().lampPhase();
    const QList<int> lit = litLamps(form);
    QCOMPARE(form.machine().rounds(), 1);

    // Round two goes on from where round one stopped: Init touches neither reels nor lamps.
    ui::Hilftimer(form)->setEnabled(false);
    form.ui().ProgressPanel->hide();
    form.Init();
    QCOMPARE(form.machine().currentReel(), 1);
    QCOMPARE(form.machine().lampPhase(), phase);
    QCOMPARE(litLamps(form), lit);
    QCOMPARE(positionsInView(form, 1), QList<int>{5});
    QCOMPARE(form.ui().Edit1->text(), reels::symbolText(5));
    QVERIFY(startButton(form, 1)->isVisible());
    for (int k = 1; k <= 3; ++k)
        QVERIFY(!stopButton(form, k)->isVisible());

    // Stopped before its first step, the reel still makes 7 steps and rests one after where it was.
    const Run run = spin(form, 0);
    QCOMPARE(run.steps, 7);
    QCOMPARE(run.gaps, SlowingGaps);
    QCOMPARE(positionsInView(form, 1), QList<int>{6});
    QCOMPARE(form.ui().Edit1->text(), reels::symbolText(6));
    QCOMPARE(form.machine().stopPosition(1), 6);
    // 24 steps in round one and 7 now, from phase 1: the phase went on counting across the rounds.
    QCOMPARE(form.machine().lampPhase(), 2);
    QCOMPARE(litLamps(form), everyFifthFrom(form.machine().lampPhase()));
    // Reel 2 picks up from its own stop position too.
    QTest::mouseClick(startButton(form, 2), Qt::LeftButton);
    tick(form);
    QCOMPARE(positionsInView(form, 2), QList<int>{3});
    QCOMPARE(form.ui().Edit2->text(), reels::symbolText(3));
}

void ReelsTest::lampsChaseOneLampPerStep()
{
    GameFixture game;
    readyToSpin(game);
    TGlForm &form = game.form();
    QCOMPARE(litLamps(form), everyFifthFrom(1));
    QTest::mouseClick(startButton(form, 1), Qt::LeftButton);
    tick(form);
    QCOMPARE(litLamps(form), (QList<int>{2, 7, 12, 17, 22, 27}));
    for (int phase = 3; phase <= 5; ++phase) {
        tick(form);
        QCOMPARE(litLamps(form), everyFifthFrom(phase));
    }
    tick(form);
    QCOMPARE(litLamps(form), (QList<int>{1, 6, 11, 16, 21, 26}));
    QCOMPARE(form.machine().lampPhase(), 1);
}

void ReelsTest::machineResetPutsReelsAndLampsBack()
{
    GameFixture game;
    readyToSpin(game);
    TGlForm &form = game.form();
    spin(form, 3);
    spin(form, 1);
    QTest::mouseClick(startButton(form, 3), Qt::LeftButton);
    tick(form);
    tick(form);
    QVERIFY(ui::Timer1(form)->enabled());
    const int rounds = form.machine().rounds();

    form.Einstellungen();
    QVERIFY(!ui::Timer1(form)->enabled());
    QCOMPARE(ui::Timer1(form)->interval(), 75); // the interval is not the reset's business
    QCOMPARE(form.machine().lampPhase(), 1);
    QCOMPARE(litLamps(form), everyFifthFrom(1));
    QCOMPARE(form.machine().stopPosition(1), 1);
    QCOMPARE(form.machine().stopPosition(2), 7);
    QCOMPARE(form.machine().stopPosition(3), 13);
    for (int k = 1; k <= 3; ++k) {
        QCOMPARE(positionsInView(form, k), QList<int>{1});
        QVERIFY(!startButton(form, k)->isVisible());
        QVERIFY(!stopButton(form, k)->isVisible());
        QVERIFY(stopButton(form, k)->isEnabled());
    }
    QCOMPARE(form.ui().Edit1->text(), QStringLiteral("ROCK"));
    QCOMPARE(form.ui().Edit2->text(), QStringLiteral("ON"));
    QCOMPARE(form.ui().Edit3->text(), QStringLiteral("BUDDY!!!!!"));
    QCOMPARE(form.machine().rounds(), rounds);

    // The next round starts every reel from its first picture, and its first step replaces the text.
    form.Init();
    QTest::mouseClick(startButton(form, 1), Qt::LeftButton);
    tick(form);
    QCOMPARE(positionsInView(form, 1), QList<int>{2});
    QCOMPARE(form.ui().Edit1->text(), QStringLiteral("Glückwunsch"));
    QCOMPARE(form.ui().Edit2->text(), QStringLiteral("ON"));
}

void ReelsTest::missingTickSoundIsReportedOnceAndTheReelStillStops()
{
    GameFixture game;
    readyToSpin(game);
    TGlForm &form = game.form();
    game.removeSound(QStringLiteral("Wechsel.wav"));
    const auto playedBefore = game.sound.played.size();

    const Run run = spin(form, 2);
    QCoreApplication::processEvents();
    QCOMPARE(game.dialogs.errors.size(), 1);
    QVERIFY2(game.dialogs.errors.first().contains(QStringLiteral("Wechsel.wav")), qPrintable(game.dialogs.errors.first()));
    QCOMPARE(run.steps, 7);
    QCOMPARE(run.gaps, SlowingGaps);
    QCOMPARE(positionsInView(form, 1), QList<int>{4});
    QCOMPARE(form.ui().Edit1->text(), reels::symbolText(4));
    QVERIFY(startButton(form, 2)->isVisible());
    QCOMPARE(game.sound.played.size(), playedBefore);

    // The next reel runs without a sound and without a further message.
    QCOMPARE(spin(form, 0).steps, 7);
    QCoreApplication::processEvents();
    QCOMPARE(game.dialogs.errors.size(), 1);
    QVERIFY(startButton(form, 3)->isVisible());
}

namespace {

constexpr qint64 NsPerMs = 1'000'000;

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// The timer's countdown is checked on its deadline, which the clock readings around a change bound
// exactly however late the machine runs; the ticks themselves are only checked not to come early.
// They are waited for with QTest::qWaitFor, which looks again every 10 ms (QTRY_* every 50).

void ReelsTest::timerKeepsItsCountdownWhenNothingChanges_data()
{
    QTest::addColumn<int>("what");
    QTest::newRow("enabled again") << 0;
    QTest::newRow("the same interval") << 1;
}

void ReelsTest::timerKeepsItsCountdownWhenNothingChanges()
{
    QFETCH(int, what);
    GameTimer timer(QStringLiteral("probe"), 200);
    qint64 tickedAt = -1;
    timer.onTimer = [&] {
        if (tickedAt < 0)
            tickedAt = nowNs();
    };
    const qint64 before = nowNs();
    timer.setEnabled(true);
    const qint64 due = timer.deadline();
    QVERIFY(due >= before + 200 * NsPerMs);
    QTest::qWait(20);
    if (what == 0)
        timer.setEnabled(true);
    else
        timer.setInterval(200);
    QCOMPARE(timer.deadline(), due); // a restart would have moved it on
    QVERIFY2(QTest::qWaitFor([&] { return tickedAt >= 0; }, 10000), "never ticked");
    QVERIFY2(tickedAt >= due, "ticked before its time");
}

void ReelsTest::timerRestartsItsCountdownOnANewInterval()
{
    // 150 ms counted from the change: neither at the old deadline nor at once.
    GameTimer timer(QStringLiteral("probe"), 200);
    qint64 tickedAt = -1;
    timer.onTimer = [&] {
        if (tickedAt < 0)
            tickedAt = nowNs();
    };
    timer.setEnabled(true);
    QTest::qWait(20);
    const qint64 before = nowNs();
    timer.setInterval(150);
    const qint64 after = nowNs();
    const qint64 due = timer.deadline();
    QVERIFY2(due >= before + 150 * NsPerMs && due <= after + 150 * NsPerMs,
             qPrintable(QStringLiteral("due %1 ms after the change").arg((due - before) / NsPerMs)));
    QVERIFY2(QTest::qWaitFor([&] { return tickedAt >= 0; }, 10000), "never ticked");
    QVERIFY2(tickedAt >= due, "ticked before its time");
}

void ReelsTest::newIntervalFromItsOwnTickCountsFromThatTick()
{
    // A slowing reel sets the next gap at the end of a step; the gap still runs from the step, so
    // however long the step took, the steps come at the gaps the player should feel.
    GameTimer timer(QStringLiteral("probe"), 30);
    qint64 firstDue = 0, enteredAt = 0, nextDue = 0;
    QList<qint64> ticks;
    timer.onTimer = [&] {
        ticks << nowNs();
        if (ticks.size() == 1) {
            enteredAt = ticks.first();
            QThread::msleep(40); // a slow step
            timer.setInterval(100);
            nextDue = timer.deadline();
        }
    };
    timer.setEnabled(true);
    firstDue = timer.deadline();
    QVERIFY2(QTest::qWaitFor([&] { return ticks.size() >= 2; }, 10000), "not ticked twice");
    timer.setEnabled(false);
    // From the tick, which came at its due time or later but before its handler began; not from the
    // end of the slow step, 40 ms on.
    QVERIFY2(nextDue >= firstDue + 100 * NsPerMs && nextDue <= enteredAt + 100 * NsPerMs,
             qPrintable(QStringLiteral("next due %1 ms after the step began").arg((nextDue - enteredAt) / NsPerMs)));
    QVERIFY2(ticks[1] >= nextDue, "ticked before its time");
}

void ReelsTest::disabledTimerStaysQuiet()
{
    GameTimer timer(QStringLiteral("probe"), 20);
    int ticks = 0;
    timer.onTimer = [&] { ++ticks; };
    timer.setInterval(10);
    timer.setEnabled(false);
    QTest::qWait(60);
    QCOMPARE(ticks, 0);
    QVERIFY(!timer.enabled());
    QCOMPARE(timer.interval(), 10);
    // Switched on, then off from inside its own tick, it ticks exactly once.
    timer.onTimer = [&] { ++ticks; timer.setEnabled(false); };
    timer.setEnabled(true);
    QVERIFY2(QTest::qWaitFor([&] { return ticks >= 1; }, 10000), "never ticked");
    QCOMPARE(ticks, 1);
    QTest::qWait(60);
    QCOMPARE(ticks, 1);
}

void ReelsTest::overdueTicksComeOnceNotInABurst()
{
    // A handler that blocks (a sound waited for) holds up the ticks; afterwards the timer ticks once
    // and then keeps its interval, as the desktop's timer messages do, instead of catching up.
    // Only lower bounds are checked, which a loaded machine cannot break: a tick may come late, never
    // early. The overdue tick comes after the block; the next two are due one and two whole intervals
    // after it, so no burst of the five ticks missed meanwhile.
    GameTimer timer(QStringLiteral("probe"), 20);
    QElapsedTimer clock;
    QList<qint64> ticks;
    timer.onTimer = [&] {
        ticks << clock.elapsed();
        if (ticks.size() == 1)
            QThread::msleep(110);
    };
    clock.start();
    timer.setEnabled(true);
    QVERIFY2(QTest::qWaitFor([&] { return ticks.size() >= 4; }, 10000), "not ticked four times");
    timer.setEnabled(false);
    const qint64 blockEnd = ticks[0] + 110 - 1; // elapsed() counts whole milliseconds
    QVERIFY2(ticks[1] >= blockEnd, qPrintable(QStringLiteral("%1 -> %2").arg(ticks[0]).arg(ticks[1])));
    QVERIFY2(ticks[2] >= blockEnd + 20, qPrintable(QStringLiteral("block ended %1, next tick %2").arg(blockEnd).arg(ticks[2])));
    QVERIFY2(ticks[3] >= blockEnd + 40, qPrintable(QStringLiteral("block ended %1, tick after %2").arg(blockEnd).arg(ticks[3])));
}

QTEST_MAIN(ReelsTest)
#include "tst_reels.moc"
