// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The machine without a window, ticked by hand: the reels' schedule and where they rest, the seven
// slowing steps, the progress up to the evaluation, the payout with its cap, the round counter at its
// limits, the locks on "load" and "play", game over and playing again, and withdrawals. Every round
// runs in no time.

#include "machine/machine.h"
#include "machine/ticker.h"

#include <QStringList>
#include <QTest>

#include <limits>
#include <stdexcept>

namespace {

/// A machine on three manual tickers, with a log of what it told its view.
struct Rig {
    // The tickers are declared ahead of the machine because members are built in declaration order
    // and destroyed in reverse: the machine's constructor is handed all three, and they are still
    // there when the machine goes. A test ticks them directly, so no time has to pass.
    ManualTicker reel{100}, progress{1000}, readOut{100};
    Machine machine{reel, progress, readOut};
    QStringList log;

    // Each signal becomes one line of text, so a test can compare what was told and in which order
    // as a plain string list. The lambdas capture this, which ties the connections to this one
    // Rig. They are connected before any slot a test adds, and Qt calls directly connected slots
    // in the order of connection, so the log has its entry before a test's own slot runs.
    Rig()
    {
        Machine *m = &machine;
        QObject::connect(m, &Machine::phaseChanged, m, [this](Machine::Phase p) {
            // The enum's key is logged rather than its number, so an expected list reads "phase
            // Idle". A bool goes through arg() as a number, which is why the locks appear as "load
            // 1" and "load 0".
            log << QStringLiteral("phase %1").arg(QString::fromLatin1(QMetaEnum::fromType<Machine::Phase>().valueToKey(int(p))));
        });
        QObject::connect(m, &Machine::balanceChanged, m, [this](qint32 b) { log << QStringLiteral("balance %1").arg(b); });
        QObject::connect(m, &Machine::loadAllowedChanged, m, [this](bool on) { log << QStringLiteral("load %1").arg(on); });
        QObject::connect(m, &Machine::playAllowedChanged, m, [this](bool on) { log << QStringLiteral("play %1").arg(on); });
        QObject::connect(m, &Machine::pictureShown, m,
                         [this](int reel, int image) { log << QStringLiteral("picture %1 %2").arg(reel).arg(image); });
        QObject::connect(m, &Machine::symbolChanged, m,
                         [this](int reel, const QString &t) { log << QStringLiteral("symbol %1 %2").arg(reel).arg(t); });
        QObject::connect(m, &Machine::lampsChanged, m,
                         [this](int from, int to) { log << QStringLiteral("lamps %1>%2").arg(from).arg(to); });
        QObject::connect(m, &Machine::startOffered, m, [this](int reel) { log << QStringLiteral("offer %1").arg(reel); });
        QObject::connect(m, &Machine::reelStarted, m, [this](int reel) { log << QStringLiteral("started %1").arg(reel); });
        QObject::connect(m, &Machine::progressChanged, m, [this](int t) { log << QStringLiteral("progress %1").arg(t); });
        QObject::connect(m, &Machine::progressFinished, m, [this] { log << QStringLiteral("progress done"); });
        QObject::connect(m, &Machine::evaluated, m,
                         [this](const evaluation::Outcome &o) { log << QStringLiteral("evaluated %1").arg(o.payoutLine); });
        QObject::connect(m, &Machine::soundWanted, m, [this](Machine::Sound s) {
            log << QStringLiteral("sound %1").arg(QString::fromLatin1(QMetaEnum::fromType<Machine::Sound>().valueToKey(int(s))));
        });
        QObject::connect(m, &Machine::readOut, m, [this](qint32 b) { log << QStringLiteral("read out %1").arg(b); });
    }

    /// A player's game at rest, as after choosing a player.
    void begin(qint32 balance, qint32 rounds = 0)
    {
        // Balance and rounds are set ahead of reset(), which leaves both as they are: a game begun
        // with 4 rounds stands at 5 after one round. The log is cleared last, so a test doesn't
        // see the signals of this preparation.
        machine.setBalance(balance);
        machine.setRounds(rounds);
        machine.reset();
        log.clear();
    }

    /// Turns the current reel free for freeSteps steps, then stops it; returns the gaps the reel
    /// ticker was set to after each step while it still ran.
    QList<int> spin(int freeSteps)
    {
        // Needs a reel on offer, that is an accepted stake or the stop of the reel before. When
        // the third reel stops there is no next one; the machine then goes on to its progress.
        machine.startReel();
        QList<int> gaps;
        for (int i = 0; i < freeSteps; ++i) {
            reel.tick();
            gaps << reel.interval();
        }
        machine.requestStop();
        // tick() returns false once the ticker is off, and that ends the loop. The seventh slowing
        // step turns the ticker off within its own tick, which still returns true, so it runs the
        // body but adds no gap: spin(0) returns six gaps for seven steps. The bound of 100 keeps a
        // reel that never stops from hanging the test.
        for (int i = 0; reel.tick() && i < 100; ++i) {
            if (reel.enabled())
                gaps << reel.interval();
        }
        return gaps;
    }

    /// The free steps that bring the current reel to rest on picture position target (1..6).
    int stepsTo(int target) const
    {
        const int reelNo = machine.currentReel();
        const int from = machine.stopPosition(reelNo) - reels::firstImage(reelNo); // 0..5
        // A spin moves the reel freeSteps + 7 pictures, the 7 being the slowing steps, so the free
        // steps are the distance to the target less 7, taken modulo 6. The dividend runs from -12
        // to -2 and % keeps its sign in C++, hence the + 12 and the second % 6. From the first
        // picture (from = 0) to target 1: -7 % 6 is -1, plus 12 is 11, and 11 % 6 is 5; 5 + 7 = 12
        // steps are two full turns.
        return ((target - 1 - from - 7) % 6 + 12) % 6;
    }

    /// A whole round at stake, the reels resting on the picture positions rest; up to the
    /// evaluation shown.
    void playRound(qint32 stake, const std::array<int, 3> &rest)
    {
        // Play must be allowed here, so after an earlier round closeEvaluation() comes first. A
        // failed QVERIFY returns from this helper only, and the test that called it goes on to its
        // own checks.
        machine.play();
        QVERIFY(machine.acceptStake(stake));
        // stepsTo() is worked out anew for each reel, since it asks for the current reel, and the
        // stop at the end of spin() has moved the machine on to the next one.
        for (int k = 0; k < 3; ++k)
            spin(stepsTo(rest[k]));
        // The last progress tick turns its own ticker off, so the next tick() returns false and
        // the loop ends with the evaluation shown. The read-out is left waiting: a test that wants
        // "load" free again has to tick readOut itself.
        while (progress.tick()) {
        }
    }
};

} // namespace

// Qt Test calls the private slots in the order declared here and runs a test once for every row of
// the function with the same name and _data behind it. Each test builds its own Rig, and with it a
// new machine, so no state passes from one row or test to the next.
class MachineTest : public QObject {
    Q_OBJECT
private slots:
    void resetShowsTheGreetingAtRest();
    void reelScheduleAndRest_data();
    void reelScheduleAndRest();
    void stepOrder_data();
    void stepOrder();
    void progressToEvaluation();
    void round_data();
    void round();
    void roundCounterAtItsLimits_data();
    void roundCounterAtItsLimits();
    void stake_data();
    void stake();
    void locks_data();
    void locks();
    void gameOverAndPlayAgain();
    void withdrawal_data();
    void withdrawal();
    void errorLeavingATick();
};

void MachineTest::resetShowsTheGreetingAtRest()
{
    Rig rig;
    // The tickers are switched on by hand, without a round behind them, so that reset() has
    // something to stop in all three. In the same way the quit flag is set first so that its
    // clearing can be seen.
    rig.reel.setEnabled(true);
    rig.progress.setEnabled(true);
    rig.readOut.setEnabled(true);
    rig.machine.setQuitAfterChampion(true);
    rig.machine.reset();
    QVERIFY(!rig.reel.enabled() && !rig.progress.enabled() && !rig.readOut.enabled());
    QVERIFY(!rig.machine.quitAfterChampion());
    QCOMPARE(rig.machine.phase(), Machine::Phase::Idle);
    // The whole list is compared, so the order counts too: the greeting stands on the reels before
    // the first pictures appear, and "play" is freed before the phase is told. The pictures 1, 7
    // and 13 are the first ones of the three reels.
    QCOMPARE(rig.log, (QStringList{"load 1", "symbol 1 ROCK", "symbol 2 ON", "symbol 3 BUDDY!!!!!", "lamps 0>1",
                                   "picture 1 1", "picture 2 7", "picture 3 13", "play 1", "phase Idle"}));
    for (int k = 1; k <= 3; ++k)
        QCOMPARE(rig.machine.stopPosition(k), reels::firstImage(k));
}

void MachineTest::reelScheduleAndRest_data()
{
    QTest::addColumn<int>("reel");      // 1..3, the earlier ones stopped at once
    QTest::addColumn<int>("freeSteps"); // steps before the stop click
    QTest::addColumn<int>("restImage");

    // The resting picture is the start plus freeSteps + 7, wrapped within the reel's six pictures.
    // Three free steps on reel 1 make 1 + 10 = 11, which wraps to 5. A full turn of six adds
    // nothing, so that row rests on 2 like the first. Reel 3 makes 12 steps from 13, two turns,
    // and is back on 13.
    QTest::newRow("reel 1 stopped at once") << 1 << 0 << 2;    // 1 + 7 steps, wrapping once
    QTest::newRow("reel 1 after three steps") << 1 << 3 << 5;
    QTest::newRow("reel 1 after a full turn") << 1 << 6 << 2;
    QTest::newRow("reel 2 after one step") << 2 << 1 << 9; // from 7
    QTest::newRow("reel 3 after five steps") << 3 << 5 << 13;
}

void MachineTest::reelScheduleAndRest()
{
    QFETCH(int, reel);
    QFETCH(int, freeSteps);
    QFETCH(int, restImage);

    Rig rig;
    rig.begin(250);
    rig.machine.play();
    QVERIFY(rig.machine.acceptStake(10));
    QCOMPARE(rig.reel.interval(), reels::SpinInterval);
    // The earlier reels have to be run, as they are offered strictly one after the other. They
    // leave the later reel's own position alone but do move the lamps, so the lamp phase is read
    // only after them and the log is cleared there.
    for (int k = 1; k < reel; ++k)
        rig.spin(0);
    QCOMPARE(rig.machine.currentReel(), reel);
    const int phaseBefore = rig.machine.lampPhase();
    rig.log.clear();

    const QList<int> gaps = rig.spin(freeSteps);
    // Free steps at 75 ms, then seven slowing steps, the seventh of which stops the reel in its step.
    QList<int> expected(freeSteps, 75);
    // The gap grows by 150 with each slowing step: 75 + 150 = 225 after the first, 975 after the
    // sixth. The seventh would make 1125, but it turns the ticker off, so spin() records nothing
    // for it.
    expected << 225 << 375 << 525 << 675 << 825 << 975;
    QCOMPARE(gaps, expected);
    if (reel < 3)
        QCOMPARE(rig.reel.interval(), reels::SpinInterval); // the next reel is offered at full speed
    QVERIFY(!rig.reel.enabled());
    QCOMPARE(rig.machine.stopPosition(reel), restImage);
    // One picture and one tick sound for every step, free or slowing, and none besides. With three
    // free steps that makes ten of each.
    QCOMPARE(rig.log.filter(QStringLiteral("picture")).size(), freeSteps + 7);
    QCOMPARE(rig.log.filter(QStringLiteral("sound ReelTick")).size(), freeSteps + 7);
    QCOMPARE(rig.log.filter(QStringLiteral("symbol")).last(),
             QStringLiteral("symbol %1 %2").arg(reel).arg(reels::symbolText(reels::picturePosition(restImage, reel))));
    // The lamps go one phase further with every reel step and don't start over with a new reel, so
    // the expected phase is counted on from the one read before the spin.
    int lamps = phaseBefore;
    for (int i = 0; i < freeSteps + 7; ++i)
        lamps = reels::nextLampPhase(lamps);
    QCOMPARE(rig.machine.lampPhase(), lamps);
    if (reel < 3) {
        QCOMPARE(rig.machine.currentReel(), reel + 1);
        QCOMPARE(rig.log.last(), QStringLiteral("offer %1").arg(reel + 1));
        QCOMPARE(rig.machine.rounds(), 0);
        QVERIFY(!rig.progress.enabled());
    } else {
        // The round is counted when the third reel stops, ahead of the progress and the
        // evaluation; after the first two reels the count is still 0.
        QCOMPARE(rig.machine.rounds(), 1);
        QCOMPARE(rig.machine.phase(), Machine::Phase::Progress);
        QVERIFY(rig.progress.enabled());
        // The Rig made this ticker with 1000 ms, so the 100 shows that the machine sets the gap
        // itself when the progress begins.
        QCOMPARE(rig.progress.interval(), 100);
        QCOMPARE(rig.machine.progressTicks(), 0);
    }
    // The next start goes on from where the reel rests.
    if (reel < 3) {
        rig.log.clear();
        rig.machine.startReel();
        // Starting a reel moves nothing yet: the picture shown is the one it rests on, and
        // "started" is the only signal. The first new picture comes with the first tick.
        QCOMPARE(rig.machine.shownPicture(), rig.machine.stopPosition(reel + 1));
        QCOMPARE(rig.log, QStringList{QStringLiteral("started %1").arg(reel + 1)});
    }
}

void MachineTest::stepOrder_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<QStringList>("told");

    // Each row names one step and lists all it tells, in order. Playing locks "load" before the
    // phase changes and "play" after it, so a view that answers the change to Staking finds "load"
    // already locked.
    QTest::newRow("play") << "play" << QStringList{"load 0", "phase Staking", "play 0"};
    QTest::newRow("stake accepted") << "stake"
                                    << QStringList{"phase Spinning", "offer 1", "sound StakeAccepted"};
    QTest::newRow("start") << "start" << QStringList{"started 1"};
    QTest::newRow("a reel step") << "tick"
                                 << QStringList{"picture 1 2", "symbol 1 Glückwunsch", "lamps 1>2", "sound ReelTick"};
}

void MachineTest::stepOrder()
{
    QFETCH(QString, step);
    QFETCH(QStringList, told);

    Rig rig;
    rig.begin(250);
    const QStringList steps{"play", "stake", "start", "tick"};
    // The steps build on each other, so all those before the named one are run as well. Clearing
    // the log before each step leaves only the named step's signals for the comparison.
    for (const QString &s : steps) {
        rig.log.clear();
        if (s == QLatin1String("play"))
            rig.machine.play();
        else if (s == QLatin1String("stake"))
            QVERIFY(rig.machine.acceptStake(10));
        else if (s == QLatin1String("start"))
            rig.machine.startReel();
        else
            QVERIFY(rig.reel.tick());
        if (s == step)
            break;
    }
    QCOMPARE(rig.log, told);
}

void MachineTest::progressToEvaluation()
{
    Rig rig;
    rig.begin(250);
    rig.machine.play();
    QVERIFY(rig.machine.acceptStake(50));
    for (int k = 0; k < 3; ++k)
        rig.spin(0);
    rig.log.clear();
    // The loop stops one tick short of ProgressSteps: until then nothing is evaluated and the
    // read-out stays off. The last tick, below, does it all at once.
    for (int t = 1; t < Machine::ProgressSteps; ++t) {
        QVERIFY(rig.progress.tick());
        QCOMPARE(rig.machine.progressTicks(), t);
        QCOMPARE(rig.machine.phase(), Machine::Phase::Progress);
        QVERIFY(!rig.readOut.enabled());
    }
    QVERIFY(rig.progress.tick());
    QVERIFY(!rig.progress.enabled());
    QVERIFY(rig.readOut.enabled());
    QCOMPARE(rig.machine.phase(), Machine::Phase::Evaluated);
    // All three reels rest on their second picture: three equal pay four times the stake.
    QCOMPARE(rig.log.mid(14), (QStringList{"progress 15", "progress done", "sound Evaluation", "phase Evaluated",
                                           "balance 450", "evaluated Your profit is 200"}));
    rig.log.clear();
    // The read-out ticks only once and turns itself off. "load" comes free after the balance has
    // been read out, not with the evaluation.
    QVERIFY(rig.readOut.tick());
    QVERIFY(!rig.readOut.enabled());
    QCOMPARE(rig.log, (QStringList{"read out 450", "load 1"}));
    QVERIFY(!rig.readOut.tick());
}

void MachineTest::round_data()
{
    QTest::addColumn<int>("balance");
    QTest::addColumn<int>("stake");
    QTest::addColumn<QList<int>>("rest"); // picture positions of the three reels
    QTest::addColumn<int>("after");
    QTest::addColumn<QString>("payoutLine");
    QTest::addColumn<Machine::Phase>("closedTo");

    QTest::newRow("three different lose the stake")
        << 250 << 50 << QList<int>{1, 2, 3} << 200 << "Your loss is -50" << Machine::Phase::Idle;
    // Positions 4, 5, 4: the two equal pictures need not be neighbours. The player keeps the stake
    // and wins nothing, so the balance stays at 250.
    QTest::newRow("two equal pay nothing")
        << 250 << 50 << QList<int>{4, 5, 4} << 250 << "Your profit is 0" << Machine::Phase::Idle;
    QTest::newRow("three equal pay four times")
        << 250 << 50 << QList<int>{6, 6, 6} << 450 << "Your profit is 200" << Machine::Phase::Idle;
    QTest::newRow("a stake of 0 changes nothing")
        << 250 << 0 << QList<int>{1, 2, 3} << 250 << "Your loss is 0" << Machine::Phase::Idle;
    QTest::newRow("the last dollars lost: game over")
        << 40 << 40 << QList<int>{1, 3, 5} << 0 << "Your loss is -40" << Machine::Phase::GameOver;
    // Four times the stake would bring the balance to 6000000000. It stops at 2147483647, and the
    // line names what was really credited: 2147483647 - 2000000000 = 147483647.
    QTest::newRow("a win stops at the largest balance")
        << 2000000000 << 1000000000 << QList<int>{3, 3, 3} << 2147483647 << "Your profit is 147483647"
        << Machine::Phase::Idle;
}

void MachineTest::round()
{
    QFETCH(int, balance);
    QFETCH(int, stake);
    QFETCH(QList<int>, rest);
    QFETCH(int, after);
    QFETCH(QString, payoutLine);
    QFETCH(Machine::Phase, closedTo);

    Rig rig;
    // Starting at 4 rounds shows that the round adds one to the count it finds, giving 5, rather
    // than setting it.
    rig.begin(balance, 4);
    rig.playRound(stake, {rest[0], rest[1], rest[2]});
    for (int k = 1; k <= 3; ++k)
        QCOMPARE(reels::picturePosition(rig.machine.stopPosition(k), k), rest[k - 1]);
    QCOMPARE(rig.machine.balance(), after);
    QCOMPARE(rig.machine.rounds(), 5);
    QCOMPARE(rig.machine.stake(), stake);
    QVERIFY(rig.log.contains(QStringLiteral("evaluated ") + payoutLine));
    QVERIFY(!rig.machine.playAllowed());
    // Closing the evaluation decides where the game goes: to GameOver when the balance is 0,
    // otherwise to Idle. It also frees "play" in both cases, even though the read-out has not
    // ticked yet.
    rig.machine.closeEvaluation();
    QCOMPARE(rig.machine.phase(), closedTo);
    QVERIFY(rig.machine.playAllowed());
}

void MachineTest::roundCounterAtItsLimits_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");

    const int largest = std::numeric_limits<qint32>::max();
    const int smallest = std::numeric_limits<qint32>::min();
    QTest::newRow("the first round") << 0 << 1;
    QTest::newRow("up to the largest count") << largest - 1 << largest;
    // The counter stays at its largest value instead of overflowing. A negative count is taken as
    // it is and goes up by one like any other.
    QTest::newRow("the largest count stays") << largest << largest;
    QTest::newRow("a negative count from a foreign file counts up") << smallest << smallest + 1;
    QTest::newRow("minus one to nothing") << -1 << 0;
}

void MachineTest::roundCounterAtItsLimits()
{
    QFETCH(int, before);
    QFETCH(int, after);

    Rig rig;
    rig.begin(250, before);
    rig.playRound(10, {1, 2, 3});
    QCOMPARE(rig.machine.rounds(), after);
    // The round itself went on as always.
    QCOMPARE(rig.machine.balance(), 240);
    QVERIFY(rig.log.contains(QStringLiteral("evaluated Your loss is -10")));
    rig.machine.closeEvaluation();
    QVERIFY(rig.readOut.tick());
    // A second round shows that the counter goes on from its new value. A stake of 0 keeps the
    // balance out of it. The largest count is singled out in the check below because after + 1
    // would overflow an int in the test itself.
    rig.playRound(0, {1, 2, 3});
    QCOMPARE(rig.machine.rounds(), after == std::numeric_limits<qint32>::max() ? after : after + 1);
}

void MachineTest::stake_data()
{
    QTest::addColumn<int>("stake");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("nothing") << 0 << true;
    QTest::newRow("part") << 100 << true;
    QTest::newRow("the whole balance") << 250 << true;
    QTest::newRow("one more than the balance") << 251 << false;
    QTest::newRow("negative") << -1 << false;
}

void MachineTest::stake()
{
    QFETCH(int, stake);
    QFETCH(bool, accepted);

    Rig rig;
    rig.begin(250);
    // An old stake that differs from every row makes a refusal visible: it must leave 77 in place,
    // stay in Staking and tell the view nothing.
    rig.machine.setStake(77); // the last round's
    rig.machine.play();
    rig.log.clear();
    QCOMPARE(rig.machine.acceptStake(stake), accepted);
    QCOMPARE(rig.machine.stake(), accepted ? stake : 77);
    QCOMPARE(rig.machine.phase(), accepted ? Machine::Phase::Spinning : Machine::Phase::Staking);
    QCOMPARE(rig.log.isEmpty(), !accepted);
    // Accepting a stake takes no money yet. The balance changes only with the evaluation, so 250
    // stands here even when all of it is at stake.
    QCOMPARE(rig.machine.balance(), 250);
    QVERIFY(!rig.machine.loadAllowed());
    QVERIFY(!rig.machine.playAllowed());
}

void MachineTest::locks_data()
{
    QTest::addColumn<QStringList>("steps"); // after a round evaluated, before its read-out
    QTest::addColumn<bool>("loadAfterReadOut");

    QTest::newRow("read out with the evaluation open") << QStringList{} << true;
    QTest::newRow("read out after closing") << QStringList{"close"} << true;
    // Closing frees "play" before the read-out has come, so a new round can begin while the old
    // read-out is still due. That late tick must not free "load" in the middle of the new round.
    QTest::newRow("closed and played again: the new round keeps load locked")
        << QStringList{"close", "play"} << false;
    QTest::newRow("and still while its reels turn") << QStringList{"close", "play", "stake"} << false;
    QTest::newRow("a new player in between frees it") << QStringList{"close", "play", "reset"} << true;
}

void MachineTest::locks()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, loadAfterReadOut);

    Rig rig;
    rig.begin(250);
    QVERIFY(rig.machine.loadAllowed() && rig.machine.playAllowed());
    rig.playRound(10, {1, 2, 3});
    QVERIFY(!rig.machine.loadAllowed());
    QVERIFY(!rig.machine.playAllowed());
    QVERIFY(rig.readOut.enabled());
    // The steps run between the evaluation and its read-out, while the read-out ticker is on and
    // not yet ticked.
    for (const QString &step : steps) {
        if (step == QLatin1String("close"))
            rig.machine.closeEvaluation();
        else if (step == QLatin1String("play"))
            rig.machine.play();
        else if (step == QLatin1String("stake"))
            QVERIFY(rig.machine.acceptStake(10));
        else if (step == QLatin1String("reset"))
            rig.machine.reset();
    }
    rig.readOut.setEnabled(true); // a reset stops it; the read-out is late here on purpose
    QVERIFY(rig.readOut.tick());
    QCOMPARE(rig.machine.loadAllowed(), loadAfterReadOut);
}

void MachineTest::gameOverAndPlayAgain()
{
    Rig rig;
    rig.begin(30, 9);
    rig.playRound(30, {1, 2, 3});
    // The read-out has freed "load" before the game is over, so the lists below hold no "load"
    // entry: closing tells the phase and frees "play", nothing more.
    QVERIFY(rig.readOut.tick());
    rig.log.clear();
    rig.machine.closeEvaluation();
    QCOMPARE(rig.log, (QStringList{"phase GameOver", "play 1"}));
    QCOMPARE(rig.machine.balance(), 0);
    rig.log.clear();
    rig.machine.playAgain();
    // Playing again goes straight from GameOver to Idle with the starting balance, and the count
    // of rounds, 10 by now, goes back to 0. Both locks were open already.
    QCOMPARE(rig.log, (QStringList{"phase Idle", "sound PlayAgain", "balance 250"}));
    QCOMPARE(rig.machine.balance(), Machine::StartingBalance);
    QCOMPARE(rig.machine.rounds(), 0);
    QCOMPARE(rig.machine.phase(), Machine::Phase::Idle);
    QVERIFY(rig.machine.playAllowed());
    QVERIFY(rig.machine.loadAllowed());
}

void MachineTest::withdrawal_data()
{
    QTest::addColumn<int>("balance");
    QTest::addColumn<qint64>("stake");
    QTest::addColumn<int>("amount");
    QTest::addColumn<int>("verdict");
    QTest::addColumn<int>("after");

    // A withdrawal may take what the stake leaves, 250 - 50 = 200, and not a dollar more: 201 is
    // refused as Staked. An amount below zero or above the balance is Impossible.
    QTest::newRow("what the stake leaves") << 250 << qint64(50) << 200 << int(withdrawal::Verdict::Allowed) << 50;
    QTest::newRow("into the stake") << 250 << qint64(50) << 201 << int(withdrawal::Verdict::Staked) << 250;
    QTest::newRow("more than the balance") << 250 << qint64(0) << 251 << int(withdrawal::Verdict::Impossible) << 250;
    QTest::newRow("negative") << 250 << qint64(0) << -1 << int(withdrawal::Verdict::Impossible) << 250;
    QTest::newRow("a stake beyond 32 bits") << 250 << qint64(5000000000) << 0
                                            << int(withdrawal::Verdict::Staked) << 250;
    const int largest = std::numeric_limits<qint32>::max();
    QTest::newRow("the largest stake keeps everything") << largest << std::numeric_limits<qint64>::max() << 0
                                                        << int(withdrawal::Verdict::Staked) << largest;
    // The balance less the smallest stake is more than 64 bits can hold, so this row shows that
    // the check gets by without overflowing there. Nothing is held back and the whole balance may
    // go.
    QTest::newRow("the smallest stake keeps nothing") << largest << std::numeric_limits<qint64>::min() << largest
                                                      << int(withdrawal::Verdict::Allowed) << 0;
    QTest::newRow("all but the stake of the largest balance")
        << largest << qint64(1) << largest - 1 << int(withdrawal::Verdict::Allowed) << 1;
}

void MachineTest::withdrawal()
{
    QFETCH(int, balance);
    QFETCH(qint64, stake);
    QFETCH(int, amount);
    QFETCH(int, verdict);
    QFETCH(int, after);

    Rig rig;
    rig.begin(balance);
    rig.machine.setStake(stake);
    // The check alone changes nothing.
    QCOMPARE(int(rig.machine.checkWithdrawal(amount)), verdict);
    QCOMPARE(rig.machine.balance(), balance);
    QVERIFY(rig.log.isEmpty());
    // withdraw() gives the same verdict as the check and acts only on Allowed; a refusal leaves
    // the balance as it was.
    QCOMPARE(int(rig.machine.withdraw(amount)), verdict);
    QCOMPARE(rig.machine.balance(), after);
    // The balance changes once when the money is taken, never when it is refused.
    QCOMPARE(rig.log, verdict == int(withdrawal::Verdict::Allowed) ? QStringList{QStringLiteral("balance %1").arg(after)}
                                                                   : QStringList{});
}

void MachineTest::errorLeavingATick()
{
    // The machine receives its tickers' ticks itself. An error that leaves one (a view that could
    // not play the tick's sound) ends the tick; it is handed on through tickFailed when anyone
    // listens, and goes on up to whoever ticked otherwise. The reel keeps turning either way.
    Rig rig;
    rig.begin(250);
    rig.machine.play();
    QVERIFY(rig.machine.acceptStake(10));
    rig.machine.startReel();
    // This slot is connected after the Rig's own, so the sound is logged before the error is
    // thrown. The sound is the last thing a reel step tells; picture, symbol and lamps have
    // already moved on when the tick breaks off.
    QObject::connect(&rig.machine, &Machine::soundWanted, &rig.machine, [](Machine::Sound s) {
        if (s == Machine::Sound::ReelTick)
            throw std::runtime_error("no tick sound");
    });
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, rig.reel.tick());
    QVERIFY(rig.reel.enabled());

    QStringList failures;
    // The error arrives as an exception_ptr and has to be thrown again to read its text. With this
    // listener connected, the same tick that threw before now returns true.
    QObject::connect(&rig.machine, &Machine::tickFailed, &rig.machine, [&](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception &e) {
            failures << QString::fromLatin1(e.what());
        }
    });
    QVERIFY(rig.reel.tick());
    QCOMPARE(failures, QStringList{QStringLiteral("no tick sound")});
    QVERIFY(rig.reel.enabled());
    QCOMPARE(rig.machine.lampPhase(), 3); // two steps from phase 1, each ending at its sound
}

// No window and no event loop are needed: the tickers are ticked by hand and the slots run within
// the calls that emit their signals.
QTEST_GUILESS_MAIN(MachineTest)
#include "tst_machine.moc"
