// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A round through the window: stake, reels, progress, evaluation, spoken balance, game over; and how
// the round goes on when a recording is missing.

#include "support/controls.h"
#include "roster/rosterrecord.h"
#include "round/roundhelpers.h"
#include "sound/effects.h"
#include "support/gamefixture.h"
#include "support/storedplayers.h"

#include <QApplication>
#include <QGroupBox>
#include <QProgressBar>
#include <QTest>

using namespace round_test;

namespace {

// The text is compared exactly, backtick and exclamation marks included, with what the dialogs
// recorded. In stake_data() it goes with the whole numbers that are out of range, 251 and -1,
// while text that is no valid integer has an error text of its own.
const QString Impossible = QStringLiteral("That`s really impossible!!!");

/// Plays a round that loses the whole balance of a new player and closes the evaluation.
bool reachGameOver(GameFixture &game)
{
    // Three different pictures lose the stake, so a stake of 250 takes a new player's 250 down to
    // 0. The speech is ticked before the panel is closed, because closing the evaluation on an
    // empty balance is what brings up the game over panel. The result is false if the round could
    // not be played or the panel did not appear.
    TGlForm &form = game.form();
    if (!playRound(form, QStringLiteral("250"), 2, 3, 4))
        return false;
    tickSpeech(form);
    form.ui().BitBtn2->click();
    return form.ui().GameOver->isVisible();
}

} // namespace

// Plays rounds through the window's own buttons and checks panels, locks, texts and sounds after
// each step. Every test that needs a window builds its own GameFixture, so no balance, recorded
// sound or dialog carries over from one row to the next. A round has a fixed order: stake, reels 1
// to 3, fifteen progress ticks, the speech tick, then BitBtn2 to close the evaluation. Tests that
// leave this order do so to check a lock or an intermediate state.
class RoundTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs the private slots in the order they are declared. A slot with the ending _data
    // is not run as a test: it fills the table for the slot of the same name, which then runs once
    // for each row.
    void stake_data();
    void stake();
    void outcome_data();
    void outcome();
    void capAtLargestBalance_data();
    void capAtLargestBalance();
    void loadButtonLockedUntilBalanceSpoken();
    void progressStartsAtOneEveryRound();
    void evaluationSoundWaitedFor_data();
    void evaluationSoundWaitedFor();
    void evaluationSoundPickIsFair();
    void gameOverPlayAgain_data();
    void gameOverPlayAgain();
    void gameOverQuit_data();
    void gameOverQuit();
    void roundGoesOnWithoutEffect_data();
    void roundGoesOnWithoutEffect();
    void readOutGoesOnWithoutPiece_data();
    void readOutGoesOnWithoutPiece();
};

void RoundTest::stake_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enterKey");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<qint64>("stake");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("fieldAfter");

    // An empty field counts as a stake of 0 and is accepted, and the field then shows the 0 that
    // was understood.
    QTest::newRow("empty is 0") << "" << false << true << qint64(0) << "" << "" << "0";
    QTest::newRow("0") << "0" << false << true << qint64(0) << "" << "" << "0";
    QTest::newRow("50 by Enter") << "50" << true << true << qint64(50) << "" << "" << "50";
    QTest::newRow("whole balance") << "250" << false << true << qint64(250) << "" << "" << "250";
    // 77 in the refused rows is the stake left by the earlier round in stake(). A number out of
    // range also puts the whole balance, 250, into the field as the new proposal.
    QTest::newRow("balance + 1") << "251" << false << false << qint64(77) << Impossible << "" << "250";
    QTest::newRow("-1") << "-1" << false << false << qint64(77) << Impossible << "" << "250";
    // Text that is no integer is reported through the errors and not through the messages, and
    // what was typed stays in the field, unlike the out of range numbers above.
    QTest::newRow("letters") << "abc" << false << false << qint64(77) << ""
                             << "'abc' is not a valid integer value." << "abc";
    QTest::newRow("blanks only") << "   " << false << false << qint64(77) << ""
                                 << "'   ' is not a valid integer value." << "   ";
    // One more than the largest signed 32-bit value, 2147483647. It is refused as an invalid
    // integer before it is ever compared with the balance, so it gives the error and not the
    // message.
    QTest::newRow("beyond 32 bits") << "2147483648" << true << false << qint64(77) << ""
                                    << "'2147483648' is not a valid integer value." << "2147483648";
}

void RoundTest::stake()
{
    QFETCH(QString, typed);
    QFETCH(bool, enterKey);
    QFETCH(bool, accepted);
    QFETCH(qint64, stake);
    QFETCH(QString, message);
    QFETCH(QString, error);
    QFETCH(QString, fieldAfter);

    GameFixture game;
    game.start();
    TGlForm &form = game.form();
    QVERIFY(newPlayer(form));
    // An earlier round staked 77 and won it back (two equal pictures): that stake is kept when a
    // new one is refused, and the balance is 250 again.
    QVERIFY(playWholeRound(form, QStringLiteral("77"), 2, 2, 3));
    QCOMPARE(form.ui().PunkteEdit->text(), QStringLiteral("250"));
    QCOMPARE(form.ui().SetzEdit->text(), QStringLiteral("77"));
    // The panel is opened a second time with the old stake still in it, so the row's text meets
    // the state of a running game and not that of a first round.
    form.ui().SpiBitBtn->click();
    QVERIFY(form.ui().GeSe->isVisible());
    QCOMPARE(QApplication::focusWidget(), form.ui().SetzEdit);
    QCOMPARE(form.ui().SetzEdit->selectedText(), QStringLiteral("77")); // typing replaces the last stake
    form.ui().SetzEdit->setText(typed);
    // Counted after the earlier round, whose own sounds would otherwise be mixed up with those of
    // this stake.
    const qsizetype playedBefore = game.sound.played.size();
    // Enter in the field and the OK button have to lead to the same checks, so some rows use one
    // way and some the other.
    if (enterKey)
        QTest::keyClick(form.ui().SetzEdit, Qt::Key_Return);
    else
        form.ui().SetzOkBtn->click();

    // On refusal this is still 77: the machine takes over a stake only once it has passed every
    // check.
    QCOMPARE(form.machine().stake(), stake);
    QCOMPARE(form.ui().SetzEdit->text(), fieldAfter);
    QCOMPARE(form.ui().PunkteEdit->text(), QStringLiteral("250"));
    // Both lists are compared whole, so this also shows that the earlier round raised no dialog
    // and that a refusal raises exactly one, of the right kind.
    QCOMPARE(game.dialogs.messages, message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(game.dialogs.errors, error.isEmpty() ? QStringList() : QStringList{error});
    QCOMPARE(form.ui().GeSe->isVisible(), !accepted);
    QCOMPARE(button(form, QStringLiteral("staButton1"))->isVisible(), accepted);
    // The play click has locked both buttons already. A refused stake does not unlock them, since
    // the panel stays open for another try.
    QVERIFY(!form.ui().SpiBitBtn->isEnabled());
    QVERIFY(!form.ui().LoadBtn->isEnabled());
    if (accepted) {
        QCOMPARE(form.machine().currentReel(), 1);
        // The first reel's timer is set to 75 ms when the stake is accepted, before its start
        // button has been clicked.
        QCOMPARE(ui::Timer1(form)->interval(), 75);
        QCOMPARE(playedSince(game.sound, playedBefore), QStringList{QStringLiteral("data/Anfang.wav")});
        // The starting sound plays alongside the round; waiting for it would hold up the first
        // reel.
        QVERIFY(!game.sound.played.back().waited);
    } else {
        QCOMPARE(game.sound.played.size(), playedBefore);
    }
}

void RoundTest::outcome_data()
{
    QTest::addColumn<QString>("stake");
    QTest::addColumn<int>("p1");
    QTest::addColumn<int>("p2");
    QTest::addColumn<int>("p3");
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<QString>("cheer");
    QTest::addColumn<QString>("payout");
    QTest::addColumn<QString>("balance");
    QTest::addColumn<QString>("spoken");

    const QString none = QStringLiteral("Loser, none of your pics match");
    const QString two = QStringLiteral("OK, at least you got two identical pics");
    const QString three = QStringLiteral("Hats off, kick ass, three equals!!!");
    // No match costs the stake, two equal pictures leave the balance alone, and three equal
    // pictures pay four times the stake. With 50 on a balance of 250 this gives 200, 250 and 450.
    QTest::newRow("none") << "50" << 2 << 3 << 4 << none << "" << "Your loss is -50" << "200" << "two hundred";
    // The three rows with a pair put the odd picture on each reel in turn, so that a comparison of
    // neighbouring reels alone would not pass: reels 1 and 3 match with a different picture
    // between them.
    QTest::newRow("reels 1 and 2") << "50" << 2 << 2 << 3 << two << "" << "Your profit is 0" << "250"
                                   << "two hundred fif ty";
    QTest::newRow("reels 1 and 3") << "50" << 5 << 3 << 5 << two << "" << "Your profit is 0" << "250"
                                   << "two hundred fif ty";
    QTest::newRow("reels 2 and 3") << "50" << 3 << 6 << 6 << two << "" << "Your profit is 0" << "250"
                                   << "two hundred fif ty";
    QTest::newRow("three") << "50" << 2 << 2 << 2 << three << "HURRAY!" << "Your profit is 200" << "450"
                           << "four hundred fif ty";
    QTest::newRow("three, each reel wrapped") << "50" << 1 << 1 << 1 << three << "HURRAY!" << "Your profit is 200"
                                              << "450" << "four hundred fif ty";
    // An empty stake is played as 0. The verdict still follows the pictures, but the amount is 0
    // either way, and the loss line shows it without a minus sign.
    QTest::newRow("stake 0, none") << "" << 2 << 3 << 4 << none << "" << "Your loss is 0" << "250"
                                   << "two hundred fif ty";
    QTest::newRow("stake 0, three") << "" << 2 << 2 << 2 << three << "HURRAY!" << "Your profit is 0" << "250"
                                    << "two hundred fif ty";
    // Staking everything and winning pays 4 * 250 = 1000 on top of the 250, so the stake itself is
    // not taken off first.
    QTest::newRow("whole balance won") << "250" << 4 << 4 << 4 << three << "HURRAY!" << "Your profit is 1000"
                                       << "1250" << "one thousand two hundred fif ty";
}

void RoundTest::outcome()
{
    QFETCH(QString, stake);
    QFETCH(int, p1);
    QFETCH(int, p2);
    QFETCH(int, p3);
    QFETCH(QString, verdict);
    QFETCH(QString, cheer);
    QFETCH(QString, payout);
    QFETCH(QString, balance);
    QFETCH(QString, spoken);

    GameFixture game;
    game.start();
    TGlForm &form = game.form();
    QVERIFY(newPlayer(form));
    QVERIFY(playRound(form, stake, p1, p2, p3));

    QCOMPARE(form.ui().AuswertEdit1->text(), verdict);
    QCOMPARE(form.ui().AuswertEdit1a->text(), cheer);
    QCOMPARE(form.ui().AuswertEdit2->text(), payout);
    QCOMPARE(form.ui().AuswertEdit3->text(), QStringLiteral("The bank manager says:"));
    QCOMPARE(form.ui().AuswertEdit4->text(), QLatin1Char('"') + balance + QLatin1Char('"'));
    // The new balance is already in the field before anything has been spoken; the read-out only
    // repeats it.
    QCOMPARE(form.ui().PunkteEdit->text(), balance);
    QCOMPARE(form.machine().rounds(), 1);
    // The read-out is still pending here. Its timer has to run when the evaluation appears and be
    // off once the amount has been spoken, or the balance would be read out again.
    QVERIFY(ui::HilfTimer2(form)->enabled());

    // Taken after the evaluation sound, so that sound sits at index before - 1 and the pieces of
    // the amount begin at index before.
    const qsizetype before = game.sound.played.size();
    tickSpeech(form);
    QCOMPARE(playedSince(game.sound, before), recordings(spoken));
    // Each piece waited for, and joined to the next so that the amount sounds as one.
    for (qsizetype i = before; i < qsizetype(game.sound.played.size()); ++i)
        QVERIFY(game.sound.played[i].waited && game.sound.played[i].inSeries);
    QVERIFY(!game.sound.played[before - 1].inSeries); // the evaluation's sound before it
    QVERIFY(!ui::HilfTimer2(form)->enabled());
    QVERIFY(form.ui().Auswertbox->isVisible());

    // The lowest balance in the table is 200, so closing the evaluation has to lead back to the
    // play button in every row and not to game over.
    form.ui().BitBtn2->click();
    QVERIFY(!form.ui().Auswertbox->isVisible());
    QVERIFY(!form.ui().GameOver->isVisible());
    QVERIFY(form.ui().SpiBitBtn->isEnabled());
    QVERIFY(form.ui().LoadBtn->isEnabled());
    QCOMPARE(game.dialogs.errors, QStringList());
}

// Payout and balance are worked out in 64 bits; the balance stops at the largest 32-bit value and
// the payout line says what was really credited.
void RoundTest::capAtLargestBalance_data()
{
    QTest::addColumn<qint32>("start");
    QTest::addColumn<QString>("stake");
    QTest::addColumn<int>("matches");
    QTest::addColumn<QString>("payout");
    QTest::addColumn<QString>("balance");
    QTest::addColumn<QString>("balanceLine");
    QTest::addColumn<QString>("spoken");

    const QString top = QStringLiteral("two billion one hundred four ty seven million four hundred eight ty three "
                                       "thousand six hundred four ty seven");
    // The full win would be 4 * 1000000, but from 2147483000 only 647 are left up to 2147483647,
    // and 647 is what the payout line has to show.
    QTest::newRow("win over the top") << 2147483000 << "1000000" << 3 << "Your profit is 647" << "2147483647"
                                      << "\"2147483647\"" << top;
    // Four times this stake is 8589932000, which does not fit into 32 bits, so the row fails if
    // the payout is worked out in a narrower type.
    QTest::newRow("whole balance won") << 2147483000 << "2147483000" << 3 << "Your profit is 647" << "2147483647"
                                       << "\"2147483647\"" << top;
    // 4 * 161 = 644 leads to 2147483644, three below the limit, so the win must be credited uncut.
    // A stake of 162 would give 648 and already be capped.
    QTest::newRow("win that just fits") << 2147483000 << "161" << 3 << "Your profit is 644" << "2147483644"
                                        << "\"2147483644\""
                                        << "two billion one hundred four ty seven million four hundred eight ty "
                                           "three thousand six hundred four ty four";
    // At the limit there is no room left, so even a win with three equal pictures is credited with
    // 0.
    QTest::newRow("win at the top") << 2147483647 << "1" << 3 << "Your profit is 0" << "2147483647"
                                    << "\"2147483647\"" << top;
    // An empty balance is a case of its own: the line reads haha without quotation marks, and the
    // piece spoken is the one for nothing.
    QTest::newRow("whole balance lost") << 2147483000 << "2147483000" << 1 << "Your loss is -2147483000" << "0"
                                        << "haha" << "nothing";
    QTest::newRow("largest stake lost") << 2147483647 << "2147483647" << 1 << "Your loss is -2147483647" << "0"
                                        << "haha" << "nothing";
}

void RoundTest::capAtLargestBalance()
{
    QFETCH(qint32, start);
    QFETCH(QString, stake);
    QFETCH(int, matches);
    QFETCH(QString, payout);
    QFETCH(QString, balance);
    QFETCH(QString, balanceLine);
    QFETCH(QString, spoken);

    // A new player starts with 250, so a balance near the limit can only come from a roster file.
    // The same bytes serve at the end to show that the round left the file untouched.
    const QByteArray sav = rosterFileOf({player(QStringLiteral("Rich"), start, 3, QStringLiteral("1.2.03"))});
    GameFixture game(&sav);
    game.start();
    TGlForm &form = game.form();
    QVERIFY(loadPlayer(form, 0));
    QCOMPARE(form.ui().PunkteEdit->text(), QString::number(start));
    // The matches column holds only 3 or 1 in this table, so anything but 3 is played with three
    // different pictures.
    QVERIFY(matches == 3 ? playRound(form, stake, 2, 2, 2) : playRound(form, stake, 2, 3, 4));
    QCOMPARE(form.ui().AuswertEdit2->text(), payout);
    QCOMPARE(form.ui().PunkteEdit->text(), balance);
    QCOMPARE(form.ui().AuswertEdit4->text(), balanceLine);
    const qsizetype before = game.sound.played.size();
    tickSpeech(form);
    QCOMPARE(playedSince(game.sound, before), recordings(spoken));
    QCOMPARE(game.dialogs.errors, QStringList());
    // Nothing is stored before the player saves.
    QCOMPARE(game.savBytes(), sav);
}

// The load button is off from the play click until the balance has been spoken; the round locks no
// other button of the options group.
void RoundTest::loadButtonLockedUntilBalanceSpoken()
{
    GameFixture game;
    game.start();
    TGlForm &form = game.form();
    QVERIFY(newPlayer(form));
    QVERIFY(form.ui().LoadBtn->isEnabled());

    // Compares the whole group of buttons at one stage of the round. QVERIFY alone would show only
    // the expression that failed, so the state found is written out first, with the stage's name.
    // The four other buttons must be on at every stage.
    auto buttonsAre = [&](const char *stage, bool load, bool play) {
        const bool othersOn = form.ui().SaveBtn->isEnabled() && form.ui().RekBitBtn->isEnabled() && form.ui().BitBtn1->isEnabled()
                              && form.ui().GetBitBtn->isEnabled();
        if (form.ui().LoadBtn->isEnabled() != load || form.ui().SpiBitBtn->isEnabled() != play || !othersOn)
            qWarning() << stage << "load" << form.ui().LoadBtn->isEnabled() << "play" << form.ui().SpiBitBtn->isEnabled()
                       << "save/champion/quit/withdraw" << othersOn;
        return form.ui().LoadBtn->isEnabled() == load && form.ui().SpiBitBtn->isEnabled() == play && othersOn;
    };
    form.ui().SpiBitBtn->click();
    QVERIFY(buttonsAre("stake panel", false, false));
    form.ui().SetzEdit->setText(QStringLiteral("10"));
    form.ui().SetzOkBtn->click();
    QVERIFY(buttonsAre("stake accepted", false, false));
    QVERIFY(spinTo(form, 1, 3));
    QVERIFY(spinTo(form, 2, 4));
    QVERIFY(buttonsAre("two reels stopped", false, false));
    QVERIFY(spinTo(form, 3, 5));
    QVERIFY(buttonsAre("progress", false, false));
    // Fourteen ticks fill the bar and the fifteenth opens the evaluation.
    for (int i = 0; i < 15; ++i)
        tickProgress(form);
    QVERIFY(form.ui().Auswertbox->isVisible());
    QVERIFY(buttonsAre("evaluation shown", false, false));
    tickSpeech(form);
    QVERIFY(form.ui().Auswertbox->isVisible());
    // The two locks end at different points: loading comes back when the balance has been spoken,
    // playing only when the evaluation is closed.
    QVERIFY(buttonsAre("balance spoken", true, false));
    form.ui().BitBtn2->click();
    QVERIFY(buttonsAre("evaluation closed", true, true));

    // Closed and played again before the read-out: the late read-out leaves the new round's lock.
    placeStake(form, QStringLiteral("10"));
    QVERIFY(spinTo(form, 1, 4));
    QVERIFY(spinTo(form, 2, 5));
    QVERIFY(spinTo(form, 3, 6));
    for (int i = 0; i < 15; ++i)
        tickProgress(form);
    // The evaluation is closed without a speech tick, so the read-out of this round is still
    // pending when the next play click sets the lock again.
    form.ui().BitBtn2->click();
    form.ui().SpiBitBtn->click();
    QVERIFY(buttonsAre("next round staking", false, false));
    tickSpeech(form);
    // The read-out that ends here belongs to the round before. If it simply switched the load
    // button on, another player could be loaded in the middle of the new round.
    QVERIFY(buttonsAre("late read-out", false, false));
}

void RoundTest::progressStartsAtOneEveryRound()
{
    GameFixture game;
    game.start();
    TGlForm &form = game.form();
    QVERIFY(newPlayer(form));
    // The second pass is the one that matters: a bar value or tick count left over from the first
    // round would show up in the checks below.
    for (int round = 1; round <= 2; ++round) {
        placeStake(form, QStringLiteral("10"));
        // The offsets give 3, 4, 5 in the first round and 4, 5, 6 in the second, so no pictures
        // match and each round costs its 10.
        QVERIFY(spinTo(form, 1, round + 2));
        QVERIFY(spinTo(form, 2, round + 3));
        // Two stopped reels must not start the progress yet; only the third one does.
        QVERIFY(!form.ui().ProgressPanel->isVisible());
        QVERIFY(spinTo(form, 3, round + 4));

        QCOMPARE(form.machine().rounds(), round);
        QVERIFY(form.ui().ProgressPanel->isVisible());
        QCOMPARE(form.ui().ProgressBar1->minimum(), 0);
        QCOMPARE(form.ui().ProgressBar1->maximum(), 15);
        // The bar is one ahead of the tick counter: it shows 1 at 0 ticks and therefore reaches 15
        // after 14 ticks.
        QCOMPARE(form.ui().ProgressBar1->value(), 1);
        QCOMPARE(form.machine().progressTicks(), 0);
        QVERIFY(ui::Hilftimer(form)->enabled());
        QCOMPARE(ui::Hilftimer(form)->interval(), 100);

        const qsizetype before = game.sound.played.size();
        for (int i = 1; i <= 14; ++i)
            tickProgress(form);
        // A full bar is not yet the end. The panel stays up for one more tick, and no sound may
        // have been played so far.
        QCOMPARE(form.ui().ProgressBar1->value(), 15);
        QVERIFY(form.ui().ProgressPanel->isVisible());
        QVERIFY(!form.ui().Auswertbox->isVisible());
        QCOMPARE(game.sound.played.size(), before);

        // The fifteenth tick does everything at once: it hides the panel, stops its timer, shows
        // the evaluation and plays a single sound.
        tickProgress(form);
        QVERIFY(!form.ui().ProgressPanel->isVisible());
        QVERIFY(!ui::Hilftimer(form)->enabled());
        QVERIFY(form.ui().Auswertbox->isVisible());
        QCOMPARE(game.sound.played.size(), before + 1);
        tickSpeech(form);
        form.ui().BitBtn2->click();
    }
    // Two lost stakes: 250 - 10 - 10.
    QCOMPARE(form.ui().PunkteEdit->text(), QStringLiteral("230"));
}

void RoundTest::evaluationSoundWaitedFor_data()
{
    QTest::addColumn<qint64>("msecs");
    QTest::addColumn<QString>("file");

    // Times of day that pick each of the two sounds.
    for (const QString &wanted : {effects::Evaluation1, effects::Evaluation2}) {
        // The search starts at noon, 12 * 3600 * 1000 ms after midnight, and goes on by single
        // milliseconds until the pick is the wanted file. It relies on both files coming up soon
        // after that time.
        qint64 msecs = 43200000;
        while (effects::evaluationSound(msecs) != wanted)
            ++msecs;
        // The effect names are written with backslashes, whereas the fake sound output records its
        // paths with slashes. The copy is needed because replace() changes the string it is called
        // on.
        const QString path = QString(wanted).replace(QLatin1Char('\\'), QLatin1Char('/'));
        QTest::newRow(qPrintable(path)) << msecs << path;
    }
}

void RoundTest::evaluationSoundWaitedFor()
{
    QFETCH(qint64, msecs);
    QFETCH(QString, file);

    GameFixture game;
    game.start();
    TGlForm &form = game.form();
    QVERIFY(newPlayer(form));
    placeStake(form, QStringLiteral("10"));
    QVERIFY(spinTo(form, 1, 2) && spinTo(form, 2, 2) && spinTo(form, 3, 2));
    // Stops one tick short of the evaluation. The clock has to be set before the last tick, since
    // the sound is picked from the time of day at that tick.
    for (int i = 0; i < 14; ++i)
        tickProgress(form);
    game.clock.msecs = msecs;
    const qsizetype before = game.sound.played.size();
    tickProgress(form);
    QCOMPARE(playedSince(game.sound, before), QStringList{file});
    // The evaluation sound must be heard to its end, or the spoken balance would start on top of
    // it.
    QVERIFY(game.sound.played.back().waited);
}

// Seeded afresh from the time of day at each pick: about half of the picks each, and the pick at one
// millisecond says nothing about the next.
void RoundTest::evaluationSoundPickIsFair()
{
    // Two counts are needed, because an even share alone proves little: strict alternation also
    // gives half of the picks to each file, but changes nearly 20000 times, and two long runs
    // change just once.
    int first = 0;
    int changes = 0;
    QString previous;
    const int picks = 20000;
    for (qint64 msecs = 30000000; msecs < 30000000 + picks; ++msecs) {
        const QString file = effects::evaluationSound(msecs);
        QVERIFY(file == effects::Evaluation1 || file == effects::Evaluation2);
        first += file == effects::Evaluation1;
        // The first pick has no predecessor and is not counted as a change, so 20000 picks allow
        // 19999 changes at most.
        changes += !previous.isEmpty() && file != previous;
        previous = file;
    }
    // The bounds are 9000 and 11000 out of 20000. The times are fixed, so the result is the same
    // on every run and cannot fail by chance.
    QVERIFY2(first > picks * 45 / 100 && first < picks * 55 / 100, qPrintable(QString::number(first)));
    QVERIFY2(changes > picks * 45 / 100 && changes < picks * 55 / 100, qPrintable(QString::number(changes)));
}

void RoundTest::gameOverPlayAgain_data()
{
    QTest::addColumn<bool>("soundMissing");
    QTest::newRow("with its sound") << false;
    QTest::newRow("without its sound") << true;
}

void RoundTest::gameOverPlayAgain()
{
    QFETCH(bool, soundMissing);

    GameFixture game;
    game.start();
    TGlForm &form = game.form();
    QVERIFY(newPlayer(form, QStringLiteral("Bea")));
    QVERIFY(playRound(form, QStringLiteral("250"), 2, 3, 4));
    QCOMPARE(form.ui().AuswertEdit2->text(), QStringLiteral("Your loss is -250"));
    QCOMPARE(form.ui().PunkteEdit->text(), QStringLiteral("0"));
    QCOMPARE(form.ui().AuswertEdit4->text(), QStringLiteral("haha"));
    qsizetype before = game.sound.played.size();
    tickSpeech(form);
    // An amount of 0 is spoken as a single piece, and its recording does not bear the name of the
    // word.
    QCOMPARE(playedSince(game.sound, before), QStringList{QStringLiteral("data/gehassig.wav")});
    QVERIFY(form.ui().LoadBtn->isEnabled());

    form.ui().BitBtn2->click();
    QVERIFY(!form.ui().Auswertbox->isVisible());
    QVERIFY(form.ui().GameOver->isVisible());
    // The play button is already on behind the game over panel, so playing again only has to hide
    // the panel and reset the game.
    QVERIFY(form.ui().SpiBitBtn->isEnabled());

    // Removed only now, so that the rounds before it run with all their sounds and the one error
    // in the list can come only from the click below.
    if (soundMissing)
        game.removeSound(QStringLiteral("OhYeah.wav"));
    before = game.sound.played.size();
    form.ui().Gameov2Btn->click();
    QVERIFY(!form.ui().GameOver->isVisible());
    // Playing again restores the starting balance and the round count and proposes the whole
    // balance as stake, but keeps the player's name.
    QCOMPARE(form.ui().PunkteEdit->text(), QStringLiteral("250"));
    QCOMPARE(form.machine().rounds(), 0);
    QCOMPARE(form.machine().stake(), qint64(250));
    QCOMPARE(form.ui().SetzEdit->text(), QStringLiteral("250"));
    QCOMPARE(form.roster().playerName(), QStringLiteral("Bea"));
    QCOMPARE(form.roster().currentEntry(), -1);
    // Lets anything queued in the event loop run first, so that a report delivered late is in the
    // list before it is compared.
    QCoreApplication::processEvents();
    if (soundMissing) {
        QCOMPARE(game.dialogs.errors, QStringList{missingSoundError(QStringLiteral("OhYeah.wav"))});
        // A sound that could not be opened leaves no entry among the played ones.
        QCOMPARE(game.sound.played.size(), before);
    } else {
        QCOMPARE(game.dialogs.errors, QStringList());
        QCOMPARE(playedSince(game.sound, before), QStringList{QStringLiteral("data/OhYeah.wav")});
        QVERIFY(!game.sound.played.back().waited);
    }

    // And the next round is on.
    form.ui().SpiBitBtn->click();
    QVERIFY(form.ui().GeSe->isVisible());
}

void RoundTest::gameOverQuit_data()
{
    QTest::addColumn<bool>("soundMissing");
    QTest::newRow("with its sound") << false;
    QTest::newRow("without its sound") << true;
}

// "quit??" plays its effect to the end and closes the main window, and with it the roster file;
// nothing is saved on the way.
void RoundTest::gameOverQuit()
{
    QFETCH(bool, soundMissing);

    GameFixture game;
    game.start();
    TGlForm &form = game.form();
    QVERIFY(newPlayer(form));
    form.ui().SaveBtn->click();
    QCOMPARE(game.dialogs.messages, QStringList{QStringLiteral("saved")});
    // Saved with a balance of 250, while the round below ends at 0. A save on the way out would
    // therefore change the bytes and be noticed.
    const QByteArray saved = game.savBytes();
    // One saved player makes a file of two records, not one.
    QCOMPARE(saved.size(), 2 * RosterRecord::Size);
    QVERIFY(reachGameOver(game));

    if (soundMissing)
        game.removeSound(QStringLiteral("Hauab.wav"));
    const qsizetype before = game.sound.played.size();
    form.ui().Gameov1Btn->click();
    // These checks hold in both rows: a missing sound must not keep the window open or leave the
    // roster file open.
    QVERIFY(!form.ui().GameOver->isVisible());
    QVERIFY(!form.isVisible());
    QVERIFY(!form.roster().isOpen());
    QCOMPARE(game.savBytes(), saved);
    QCoreApplication::processEvents();
    if (soundMissing) {
        QCOMPARE(game.dialogs.errors, QStringList{missingSoundError(QStringLiteral("Hauab.wav"))});
    } else {
        QCOMPARE(game.dialogs.errors, QStringList());
        QCOMPARE(playedSince(game.sound, before), QStringList{QStringLiteral("data/Hauab.wav")});
        // Heard to its end: the program ends with the window and would cut it off.
        QVERIFY(game.sound.played.back().waited && !game.sound.played.back().inSeries);
    }
    // The player's two flags must be back to false even when the sound could not be opened, or
    // they would apply to whatever is played next.
    QVERIFY(!form.MediaPlayer1.Wait);
    QVERIFY(!form.MediaPlayer1.InSeries);
}

// A missing effect is reported once, and the round still comes to its evaluation and spoken balance.
void RoundTest::roundGoesOnWithoutEffect_data()
{
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<QString>("reported");

    QTest::newRow("stake accepted") << QStringList{"Anfang.wav"} << "data/Anfang.wav";
    QTest::newRow("reel tick") << QStringList{"Wechsel.wav"} << "data/Wechsel.wav";
    // Which of the two files is picked depends on the time of day, so both are removed, and the
    // expected path is only the beginning that they share.
    QTest::newRow("evaluation") << QStringList{"Auswert1.wav", "Auswert2.wav"} << "data/Auswert";
}

void RoundTest::roundGoesOnWithoutEffect()
{
    QFETCH(QStringList, removed);
    QFETCH(QString, reported);

    GameFixture game;
    game.start();
    TGlForm &form = game.form();
    QVERIFY(newPlayer(form));
    for (const QString &file : removed)
        game.removeSound(file);

    // The second round asks for the missing sound again and must neither stop nor report it a
    // second time.
    for (int round = 1; round <= 2; ++round) {
        placeStake(form, QStringLiteral("50"));
        QVERIFY(!form.ui().GeSe->isVisible());
        QCOMPARE(form.machine().stake(), qint64(50));
        QVERIFY(spinAndEvaluate(form, 2, 2, 2));
        QCOMPARE(form.machine().rounds(), round);
        QCOMPARE(form.ui().AuswertEdit2->text(), QStringLiteral("Your profit is 200"));
        // Three equal pictures pay 4 * 50 each time, so the balance goes 450, then 650.
        const QString balance = QString::number(250 + 200 * round);
        QCOMPARE(form.ui().PunkteEdit->text(), balance);
        QCOMPARE(form.ui().AuswertEdit4->text(), QLatin1Char('"') + balance + QLatin1Char('"'));
        const qsizetype before = game.sound.played.size();
        tickSpeech(form);
        QCOMPARE(playedSince(game.sound, before).size(), 4); // four/six hundred fif ty
        QVERIFY(!ui::HilfTimer2(form)->enabled());
        QVERIFY(form.ui().LoadBtn->isEnabled());
        form.ui().BitBtn2->click();
        QVERIFY(form.ui().SpiBitBtn->isEnabled());

        QCoreApplication::processEvents();
        // The list is never cleared, so a size of 1 after the second round shows that the repeat
        // stayed silent.
        QCOMPARE(game.dialogs.errors.size(), 1);
        QVERIFY2(game.dialogs.errors.first().startsWith(QStringLiteral("Cannot open sound file \"") + reported),
                 qPrintable(game.dialogs.errors.first()));
    }
    // The missing file must not be listed as played either, neither for the first request nor for
    // the later ones.
    for (const FakeSound::Played &played : game.sound.played)
        QVERIFY2(!played.path.startsWith(reported), qPrintable(played.path));
}

// A missing piece is left out of the read-out, reported once, and the read-out ends as usual.
void RoundTest::readOutGoesOnWithoutPiece_data()
{
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QString>("spoken");

    // Each row takes one piece out of "two hundred fif ty", the reading of 250, so that a gap is
    // tried at the beginning, in the middle and at the end.
    QTest::newRow("first piece") << "two" << "hundred fif ty";
    QTest::newRow("middle piece") << "hundred" << "two fif ty";
    QTest::newRow("last piece") << "ty" << "two hundred fif";
}

void RoundTest::readOutGoesOnWithoutPiece()
{
    QFETCH(QString, removed);
    QFETCH(QString, spoken);

    GameFixture game;
    game.start();
    TGlForm &form = game.form();
    QVERIFY(newPlayer(form));
    game.removeSound(removed + QStringLiteral(".wav"));
    // Two equal pictures return the stake, so the balance is 250 in both rounds and the same
    // pieces are asked for twice.
    for (int round = 1; round <= 2; ++round) {
        QVERIFY(playRound(form, QStringLiteral("50"), 2, 2, 3));
        QCOMPARE(form.ui().PunkteEdit->text(), QStringLiteral("250"));
        const qsizetype before = game.sound.played.size();
        tickSpeech(form);
        QCOMPARE(playedSince(game.sound, before), recordings(spoken));
        // The timer has to stop and the load button come back even when the missing piece is the
        // last one, where no further sound follows to finish the read-out.
        QVERIFY(!ui::HilfTimer2(form)->enabled());
        QVERIFY(form.ui().LoadBtn->isEnabled());
        form.ui().BitBtn2->click();
        QCoreApplication::processEvents();
        // Still one entry after the second round: the report is made once for the file and not
        // once for each round.
        QCOMPARE(game.dialogs.errors, QStringList{missingSoundError(removed + QStringLiteral(".wav"))});
    }
}

// The tests click real widgets, so this main creates a QApplication, unlike the speech tests,
// which need no window system.
QTEST_MAIN(RoundTest)
#include "tst_round.moc"
