// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "machine/machine.h"

#include "machine/ticker.h"

#include <QMetaMethod>

// Drives a round from tick to tick, each phase handing over to the next. After play() and
// acceptStake(), each reel waits for startReel(), turns in reelTick() and slows once requestStop()
// has set its flag. The third reel at rest starts the progress ticks, the last of which calls
// evaluate(); that turns on the read-out ticker for a single tick. reset() has to come before the
// first spin, since it gives each reel an image of its own to start from.
Machine::Machine(Ticker &reel, Ticker &progress, Ticker &readOut, QObject *parent)
    : QObject(parent), m_reel(reel), m_progress(progress), m_readOut(readOut)
{
    m_reel.onTimer = [this] { onTick(&Machine::reelTick); };
    m_progress.onTimer = [this] { onTick(&Machine::progressTick); };
    m_readOut.onTimer = [this] { onTick(&Machine::readOutTick); };
}

void Machine::onTick(void (Machine::*step)())
{
    try {
        (this->*step)();
    } catch (...) {
        // A signal nobody hears would swallow the error, so without a receiver it is thrown on to
        // the ticker.
        if (!isSignalConnected(QMetaMethod::fromSignal(&Machine::tickFailed)))
            throw;
        emit tickFailed(std::current_exception());
    }
}

void Machine::setBalance(std::int32_t balance)
{
    // Stored before the signal goes out, so a slot that asks balance() gets the new value; the
    // other setters that emit keep this order too.
    m_balance = balance;
    emit balanceChanged(balance);
}

void Machine::setRounds(std::int32_t rounds)
{
    m_rounds = rounds;
}

void Machine::setPhase(Phase phase)
{
    m_phase = phase;
    emit phaseChanged(phase);
}

void Machine::setLoadAllowed(bool allowed)
{
    m_loadAllowed = allowed;
    emit loadAllowedChanged(allowed);
}

void Machine::setPlayAllowed(bool allowed)
{
    m_playAllowed = allowed;
    emit playAllowedChanged(allowed);
}

void Machine::setSymbol(int reel, const QString &text)
{
    m_symbols[reel] = text;
    emit symbolChanged(reel, text);
}

void Machine::reset()
{
    setLoadAllowed(true);
    m_readOut.setEnabled(false);
    m_progress.setEnabled(false);
    m_reel.setEnabled(false);
    m_quitAfterChampion = false;
    setSymbol(1, QStringLiteral("ROCK"));
    setSymbol(2, QStringLiteral("ON"));
    setSymbol(3, QStringLiteral("BUDDY!!!!!"));
    m_lampPhase = 1;
    emit lampsChanged(0, m_lampPhase);
    for (int k = 1; k <= reels::Reels; ++k) {
        m_stopPosition[k] = reels::firstImage(k);
        emit pictureShown(k, m_stopPosition[k]);
    }
    setPlayAllowed(true);
    setPhase(Phase::Idle);
}

void Machine::play()
{
    setLoadAllowed(false);
    setPhase(Phase::Staking);
    setPlayAllowed(false);
}

bool Machine::acceptStake(std::int32_t stake)
{
    if (stake > m_balance || stake < 0)
        return false;
    // The stake is only noted here: the balance stays whole until evaluate() replaces it. A stake
    // of 0 or of the whole balance passes.
    m_stake = stake;
    setPhase(Phase::Spinning);
    offerFirstReel();
    emit soundWanted(Sound::StakeAccepted);
    return true;
}

void Machine::offerFirstReel()
{
    m_reel.setInterval(reels::SpinInterval);
    m_currentReel = 1;
    emit startOffered(1);
}

void Machine::startReel()
{
    // A request left over from the reel before would slow this one from its first step.
    m_stopRequest = false;
    m_reel.setEnabled(true);
    emit reelStarted(m_currentReel);
    m_shownPicture = m_stopPosition[m_currentReel];
}

void Machine::requestStop()
{
    m_stopRequest = true;
}

void Machine::reelTick()
{
    const int reel = m_currentReel;
    m_shownPicture = reels::nextImage(m_shownPicture, reel);
    emit pictureShown(reel, m_shownPicture);
    const QString text = reels::symbolText(reels::picturePosition(m_shownPicture, reel));
    if (!text.isEmpty())
        setSymbol(reel, text);
    const int lampsBefore = m_lampPhase;
    m_lampPhase = reels::nextLampPhase(m_lampPhase);
    emit lampsChanged(lampsBefore, m_lampPhase);
    emit soundWanted(Sound::ReelTick);
    if (m_stopRequest)
        m_reel.setInterval(m_reel.interval() + reels::SlowDownStep);
    // The picture has already moved on, so the reel rests on the one this step showed. From 75 ms,
    // six steps after the request bring the gap to 975 and the seventh to 1125, which is above
    // 1000 and stops the reel.
    if (m_reel.interval() > reels::StopAbove) {
        m_stopPosition[reel] = m_shownPicture;
        m_reel.setEnabled(false);
        if (reel == reels::Reels) {
            // The counter stops at its largest value rather than wrap round to a negative count.
            if (m_rounds < MaxRounds)
                m_rounds += 1;
            startProgress();
        } else {
            m_currentReel = reel + 1;
            emit startOffered(m_currentReel);
            // The gap is still the slow one that ended this reel; left so, the next reel would
            // stop at its first step.
            m_reel.setInterval(reels::SpinInterval);
        }
    }
}

void Machine::startProgress()
{
    setPhase(Phase::Progress);
    // progressTick() tests for equality, so a count carried over from the last round would run
    // past 15 and never reach the evaluation.
    m_progressTicks = 0;
    m_progress.setInterval(ProgressInterval);
    m_progress.setEnabled(true);
}

void Machine::progressTick()
{
    m_progressTicks += 1;
    emit progressChanged(m_progressTicks);
    if (m_progressTicks == ProgressSteps) {
        emit progressFinished();
        m_progress.setEnabled(false);
        emit soundWanted(Sound::Evaluation);
        evaluate();
    }
}

void Machine::evaluate()
{
    setPhase(Phase::Evaluated);
    // Matches are counted on the symbol texts, since image numbers differ between reels: 1, 7 and
    // 13 are the same picture.
    const int matches = evaluation::matchCount(m_symbols[1], m_symbols[2], m_symbols[3]);
    const evaluation::Outcome outcome = evaluation::evaluate(matches, m_stake, m_balance);
    setBalance(outcome.balance);
    emit evaluated(outcome);
    m_readOut.setEnabled(true);
}

void Machine::readOutTick()
{
    // The timer is off before the read-out starts: a word waited for must not let it tick again.
    m_readOut.setEnabled(false);
    emit readOut(m_balance);
    // Closed and replayed before the read-out: the new round keeps "load" locked.
    const bool newRoundRunning = m_phase == Phase::Staking || m_phase == Phase::Spinning || m_phase == Phase::Progress;
    if (!newRoundRunning)
        setLoadAllowed(true);
}

void Machine::closeEvaluation()
{
    setPhase(m_balance <= 0 ? Phase::GameOver : Phase::Idle);
    setPlayAllowed(true);
}

void Machine::playAgain()
{
    setPhase(Phase::Idle);
    emit soundWanted(Sound::PlayAgain);
    setBalance(StartingBalance);
    m_rounds = 0;
}

withdrawal::Verdict Machine::checkWithdrawal(std::int32_t amount) const
{
    return withdrawal::check(amount, m_balance, m_stake);
}

withdrawal::Verdict Machine::withdraw(std::int32_t amount)
{
    // Allowed implies 0 <= amount <= balance, so the difference fits 32 bits again. With balance
    // 250 and stake 100, 150 may go, while 151 would leave 99 and is Staked.
    const withdrawal::Verdict verdict = checkWithdrawal(amount);
    if (verdict == withdrawal::Verdict::Allowed)
        setBalance(std::int32_t(std::int64_t(m_balance) - amount));
    return verdict;
}
