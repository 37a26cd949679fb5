// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The rules as plain functions, without a window: the reels' pictures and slowing steps, the lamp
// ring, what a round pays (with the cap on the balance), what may be withdrawn, and the spoken words;
// payouts and withdrawals at the limits of their numbers as well.

#include "machine/evaluation.h"
#include "machine/reels.h"
#include "machine/withdrawal.h"
#include "sound/numberwords.h"

#include <QStringList>
#include <QTest>

#include <limits>

// These tests call the rules directly, without a machine or tickers. Each table of rows belongs to
// the test of the same name without _data, which runs once for every row and keeps nothing for the
// next.
class RulesTest : public QObject {
    Q_OBJECT
private slots:
    void reelPictures_data();
    void reelPictures();
    void sevenSlowingSteps();
    void lampRing();
    void matchCount_data();
    void matchCount();
    void payout_data();
    void payout();
    void withdrawal_data();
    void withdrawal();
    void spokenWords_data();
    void spokenWords();
};

void RulesTest::reelPictures_data()
{
    QTest::addColumn<int>("reel");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("next");
    QTest::addColumn<int>("position"); // of next on its reel

    // Pictures are numbered on through the reels, 1 to 6, 7 to 12 and 13 to 18, while a position
    // counts from 1 to 6 on its own reel. A wrap goes back to the reel's own first picture: 12 on
    // reel 2 is followed by 7, which is position 1.
    QTest::newRow("reel 1 steps on") << 1 << 1 << 2 << 2;
    QTest::newRow("reel 1 wraps") << 1 << 6 << 1 << 1;
    QTest::newRow("reel 2 steps on") << 2 << 7 << 8 << 2;
    QTest::newRow("reel 2 wraps") << 2 << 12 << 7 << 1;
    QTest::newRow("reel 3 wraps") << 3 << 18 << 13 << 1;
}

void RulesTest::reelPictures()
{
    QFETCH(int, reel);
    QFETCH(int, shown);
    QFETCH(int, next);
    QFETCH(int, position);
    QCOMPARE(reels::nextImage(shown, reel), next);
    QCOMPARE(reels::picturePosition(next, reel), position);
    QVERIFY(!reels::symbolText(position).isEmpty());
    // The first picture of each reel by formula: 6 * 1 - 5 = 1, 6 * 2 - 5 = 7, 6 * 3 - 5 = 13.
    QCOMPARE(reels::firstImage(reel), 6 * reel - 5);
}

void RulesTest::sevenSlowingSteps()
{
    // After the stop click every step adds to the gap; the step whose gap passes the limit is the
    // seventh and the last.
    int gap = reels::SpinInterval;
    int steps = 0;
    // A gap exactly at the limit would still go on; only one above it stops the reel. The loop
    // follows the constants themselves, so changing one of them shows here when the count is no
    // longer seven.
    while (gap <= reels::StopAbove) {
        gap += reels::SlowDownStep;
        ++steps;
    }
    QCOMPARE(steps, 7);
    // Positions run from 1 to 6. The neighbours on either side, 0 and 7, give an empty text.
    QVERIFY(reels::symbolText(0).isEmpty());
    QVERIFY(reels::symbolText(7).isEmpty());
}

void RulesTest::lampRing()
{
    QList<int> phases{1};
    for (int i = 0; i < 5; ++i)
        phases << reels::nextLampPhase(phases.last());
    // Five phases, then the first again. In phase 3 every fifth lamp is lit, starting with lamp 3:
    // 3, 8, 13 and so on up to 28.
    QCOMPARE(phases, (QList<int>{1, 2, 3, 4, 5, 1}));
    QCOMPARE(reels::litLamps(3), (std::array<int, 6>{3, 8, 13, 18, 23, 28}));
}

void RulesTest::matchCount_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("matches");
    // The result is the size of the largest group of equal texts, wherever its members stand, so
    // three different texts give 1 and not 0. Upper and lower case differ: "a", "A", "A" is a
    // pair.
    QTest::newRow("three equal") << QStringList{"CHERRY", "CHERRY", "CHERRY"} << 3;
    QTest::newRow("first two") << QStringList{"A", "A", "B"} << 2;
    QTest::newRow("outer two") << QStringList{"A", "B", "A"} << 2;
    QTest::newRow("last two") << QStringList{"B", "A", "A"} << 2;
    QTest::newRow("all different") << QStringList{"A", "B", "C"} << 1;
    QTest::newRow("case counts") << QStringList{"a", "A", "A"} << 2;
}

void RulesTest::matchCount()
{
    QFETCH(QStringList, texts);
    QFETCH(int, matches);
    QCOMPARE(evaluation::matchCount(texts[0], texts[1], texts[2]), matches);
}

void RulesTest::payout_data()
{
    QTest::addColumn<int>("matches");
    QTest::addColumn<qint64>("stake");
    QTest::addColumn<int>("balance");
    QTest::addColumn<int>("after");
    QTest::addColumn<QString>("payoutLine");
    QTest::addColumn<QString>("balanceLine");

    // One match takes the stake, two leave the balance alone, three add four times the stake. The
    // balance line is the number in quotation marks, or "haha" when the balance is exactly 0.
    QTest::newRow("loss") << 1 << qint64(50) << 250 << 200 << "Your loss is -50" << "\"200\"";
    QTest::newRow("loss to nothing") << 1 << qint64(250) << 250 << 0 << "Your loss is -250" << "haha";
    QTest::newRow("two equal pay nothing") << 2 << qint64(50) << 250 << 250 << "Your profit is 0" << "\"250\"";
    QTest::newRow("three equal pay four times") << 3 << qint64(50) << 250 << 450 << "Your profit is 200" << "\"450\"";
    QTest::newRow("a win capped at the largest balance")
        << 3 << qint64(1000000000) << 2000000000 << 2147483647 << "Your profit is 147483647" << "\"2147483647\"";

    // At the limits of the balance (32 bits) and of the stake (64 bits, set from outside a round):
    // never an overflow, the balance stops at either end, and the line says what was credited.
    const qint64 maxStake = std::numeric_limits<qint64>::max();
    const qint64 minStake = std::numeric_limits<qint64>::min();
    const int maxBalance = std::numeric_limits<qint32>::max();
    const int minBalance = std::numeric_limits<qint32>::min();
    // 4 * 536870911 = 2147483644, and 3 more is exactly the largest balance, so all of it is
    // credited. The next row starts from 4 and would pass the limit by one; its line names one
    // dollar less, 2147483643.
    QTest::newRow("four times the stake lands on the largest balance")
        << 3 << qint64(536870911) << 3 << maxBalance << "Your profit is 2147483644" << "\"2147483647\"";
    QTest::newRow("four times the stake, one dollar past the largest balance")
        << 3 << qint64(536870911) << 4 << maxBalance << "Your profit is 2147483643" << "\"2147483647\"";
    // Four times this stake is 2^63, one more than 64 bits can hold. The product must not wrap
    // round to a negative number; the balance ends at its upper limit.
    QTest::newRow("four times a quarter of the largest stake")
        << 3 << maxStake / 4 + 1 << 0 << maxBalance << "Your profit is 2147483647" << "\"2147483647\"";
    QTest::newRow("three equal at the largest balance pay nothing more")
        << 3 << qint64(maxBalance) << maxBalance << maxBalance << "Your profit is 0" << "\"2147483647\"";
    QTest::newRow("the whole largest balance lost")
        << 1 << qint64(maxBalance) << maxBalance << 0 << "Your loss is -2147483647" << "haha";
    // The balance falls from 2147483647 to its lower limit of -2147483648, a change of
    // -4294967295. That number doesn't fit in 32 bits, so the credited amount needs 64.
    QTest::newRow("the largest stake lost from the largest balance")
        << 1 << maxStake << maxBalance << minBalance << "Your loss is -4294967295" << "\"-2147483648\"";
    // At the lower limit nothing can be taken any more, so the line names a loss of 0 although a
    // dollar was staked.
    QTest::newRow("a loss at the smallest balance") << 1 << qint64(1) << minBalance << minBalance
                                                    << "Your loss is 0" << "\"-2147483648\"";
    QTest::newRow("two equal with the largest stake") << 2 << maxStake << 250 << 250 << "Your profit is 0" << "\"250\"";
    // A negative stake turns the signs round: three equal now lower the balance, and a loss raises
    // it. The word in the line follows the matches and not the sign, hence "Your loss is
    // 2147483647" in the next row. There the negated stake, 2^63, doesn't fit in 64 bits either.
    QTest::newRow("the smallest stake, three equal") << 3 << minStake << 0 << minBalance
                                                     << "Your profit is -2147483648" << "\"-2147483648\"";
    QTest::newRow("the smallest stake lost") << 1 << minStake << 0 << maxBalance << "Your loss is 2147483647"
                                             << "\"2147483647\"";
}

void RulesTest::payout()
{
    QFETCH(int, matches);
    QFETCH(qint64, stake);
    QFETCH(int, balance);
    QFETCH(int, after);
    QFETCH(QString, payoutLine);
    QFETCH(QString, balanceLine);
    const evaluation::Outcome outcome = evaluation::evaluate(matches, stake, balance);
    QCOMPARE(outcome.balance, after);
    QCOMPARE(outcome.payoutLine, payoutLine);
    QCOMPARE(outcome.balanceLine, balanceLine);
    // Only three equal pictures are cheered; otherwise the text is empty.
    QCOMPARE(outcome.cheer, matches == 3 ? QStringLiteral("HURRAY!") : QString());
}

void RulesTest::withdrawal_data()
{
    QTest::addColumn<int>("amount");
    QTest::addColumn<int>("balance");
    QTest::addColumn<qint64>("stake");
    QTest::addColumn<int>("verdict");
    using withdrawal::Verdict;
    QTest::newRow("all of it, nothing staked") << 250 << 250 << qint64(0) << int(Verdict::Allowed);
    QTest::newRow("more than there is") << 251 << 250 << qint64(0) << int(Verdict::Impossible);
    QTest::newRow("less than nothing") << -1 << 250 << qint64(0) << int(Verdict::Impossible);
    // 250 - 50 leaves 200 free. 210 is covered by the balance but reaches into the stake, so it is
    // Staked and not Impossible; 200 itself is still allowed.
    QTest::newRow("into the stake") << 210 << 250 << qint64(50) << int(Verdict::Staked);
    QTest::newRow("up to the stake") << 200 << 250 << qint64(50) << int(Verdict::Allowed);

    // At the limits: exact, and never an overflow, whatever the stake.
    const int maxBalance = std::numeric_limits<qint32>::max();
    const int minBalance = std::numeric_limits<qint32>::min();
    const qint64 maxStake = std::numeric_limits<qint64>::max();
    const qint64 minStake = std::numeric_limits<qint64>::min();
    QTest::newRow("the whole largest balance") << maxBalance << maxBalance << qint64(0) << int(Verdict::Allowed);
    QTest::newRow("the largest balance but the stake")
        << maxBalance - 5 << maxBalance << qint64(5) << int(Verdict::Allowed);
    QTest::newRow("one dollar into the stake at the largest balance")
        << maxBalance - 4 << maxBalance << qint64(5) << int(Verdict::Staked);
    // Even taking nothing is refused when the stake is larger than the balance, since the balance
    // less the stake is then below the amount of 0.
    QTest::newRow("nothing, under the largest stake") << 0 << maxBalance << maxStake << int(Verdict::Staked);
    QTest::newRow("everything, under the smallest stake") << maxBalance << maxBalance << minStake << int(Verdict::Allowed);
    QTest::newRow("the smallest amount") << minBalance << maxBalance << qint64(0) << int(Verdict::Impossible);
    // Impossible comes before Staked: 0 is more than a negative balance, and the largest stake
    // would forbid it as well. In the row after it the amount equals the balance and the stake
    // holds nothing back, yet a negative amount is Impossible all the same.
    QTest::newRow("nothing from the smallest balance") << 0 << minBalance << maxStake << int(Verdict::Impossible);
    QTest::newRow("the smallest from the smallest balance")
        << minBalance << minBalance << minStake << int(Verdict::Impossible);
}

void RulesTest::withdrawal()
{
    QFETCH(int, amount);
    QFETCH(int, balance);
    QFETCH(qint64, stake);
    QFETCH(int, verdict);
    QCOMPARE(int(withdrawal::check(amount, balance, stake)), verdict);
}

void RulesTest::spokenWords_data()
{
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<QString>("words");
    // The words come in the pieces they are spoken in, so 14 is "four teen" and 50 is "fif ty",
    // while 12 is a single word. A minus comes first, and places that are zero are left out: 1001
    // is "one thousand one".
    QTest::newRow("nothing") << qint64(0) << "nothing";
    QTest::newRow("teen") << qint64(14) << "four teen";
    QTest::newRow("twelve") << qint64(12) << "twelve";
    QTest::newRow("tens and ones") << qint64(250) << "two hundred fif ty";
    QTest::newRow("negative") << qint64(-3) << "minus three";
    QTest::newRow("thousands") << qint64(1001) << "one thousand one";
}

void RulesTest::spokenWords()
{
    QFETCH(qint64, amount);
    QFETCH(QString, words);
    QStringList spoken;
    // The speaker hands each word to this function while sprechen() runs, so the list is complete
    // when the call returns. Joining with spaces checks the words and their order.
    NumberSpeaker speaker([&](const QString &word) { spoken << word; });
    speaker.sprechen(amount);
    QCOMPARE(spoken.join(QLatin1Char(' ')), words);
}

// Plain functions and a callback need no window, so the program runs without a GUI application.
QTEST_GUILESS_MAIN(RulesTest)
#include "tst_rules.moc"
