// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The slot machine without its window: the balance, the stake, the rounds, the reels, the lamp ring,
// the progress of the evaluation and the phase of the round. It is driven by the window's events and
// by three tickers, and tells whoever shows it what changed, in the order the player sees it.
// It receives its tickers' ticks itself (reelTick, progressTick, readOutTick): the game's timers tick
// in real time, a test's manual tickers when the test says so. An error that leaves a tick is handed
// on through tickFailed, to be shown where every other error of an event is shown.

#include "machine/withdrawal.h"
#include "machine/evaluation.h"
#include "machine/reels.h"

#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <exception>

class Ticker;

class Machine : public QObject {
    Q_OBJECT
public:
    enum class Phase {
        Idle,      ///< no round running: "play" may be clicked
        Staking,   ///< the stake panel is open
        Spinning,  ///< a stake accepted: the reels are started and stopped one by one
        Progress,  ///< all reels rest; the progress bar runs up to the evaluation
        Evaluated, ///< the evaluation is shown; the balance is read out shortly after
        GameOver,  ///< the evaluation closed with nothing left
    };
    Q_ENUM(Phase)

    /// The effects the machine asks for; the window plays them keyed by its own controls.
    enum class Sound { ReelTick, StakeAccepted, Evaluation, PlayAgain };
    Q_ENUM(Sound)

    static constexpr std::int32_t StartingBalance = 250;
    /// The round counter counts up to here and stays.
    static constexpr std::int32_t MaxRounds = 2147483647;
    static constexpr int ProgressSteps = 15;
    static constexpr int ProgressInterval = 100;

    /// reel turns the reels, progress runs the progress bar, readOut waits before the spoken balance.
    /// The machine takes their ticks (it sets their onTimer): none may tick once it is gone.
    Machine(Ticker &reel, Ticker &progress, Ticker &readOut, QObject *parent = nullptr);

    // The state, read only.
    Phase phase() const { return m_phase; }
    std::int32_t balance() const { return m_balance; }
    std::int64_t stake() const { return m_stake; }
    std::int32_t rounds() const { return m_rounds; }
    int currentReel() const { return m_currentReel; }
    int shownPicture() const { return m_shownPicture; }
    int stopPosition(int reel) const { return m_stopPosition[reel]; }
    bool stopRequested() const { return m_stopRequest; }
    int lampPhase() const { return m_lampPhase; }
    int progressTicks() const { return m_progressTicks; }
    QString symbol(int reel) const { return m_symbols[reel]; }
    bool quitAfterChampion() const { return m_quitAfterChampion; }
    bool loadAllowed() const { return m_loadAllowed; }
    bool playAllowed() const { return m_playAllowed; }

    /// A player's game begins or goes on with this balance and round count.
    void setBalance(std::int32_t balance);
    void setRounds(std::int32_t rounds);
    /// The stake of the last round, which a withdrawal must leave.
    void setStake(std::int64_t stake) { m_stake = stake; }
    void setQuitAfterChampion(bool quit) { m_quitAfterChampion = quit; }

    /// Back to rest: timers off, the greeting on the symbol fields, lamp phase 1, the first picture
    /// of every reel, "play" and "load" free.
    void reset();
    /// "play": "load" and "play" locked until the round is over; the stake is asked for.
    void play();
    /// A stake: refused (false) when it is negative or more than the balance; else the first reel
    /// is offered for starting.
    bool acceptStake(std::int32_t stake);
    /// Offers the first reel for starting, at full speed.
    void offerFirstReel();
    /// The current reel starts turning, from where it rested.
    void startReel();
    /// The current reel is asked to stop: it slows down step by step.
    void requestStop();
    /// One step of the turning reel.
    void reelTick();
    /// All reels rest: the progress bar starts.
    void startProgress();
    /// One step of the progress bar; the last one evaluates the round.
    void progressTick();
    /// The round's outcome goes on the balance.
    void evaluate();
    /// The balance is read out; "load" is free again unless a new round has begun meanwhile.
    void readOutTick();
    /// The evaluation is closed: game over with nothing left, else ready for the next round.
    void closeEvaluation();
    /// A new game after game over: the starting balance and no rounds.
    void playAgain();
    /// Whether the rules let amount be taken out of the balance now.
    withdrawal::Verdict checkWithdrawal(std::int32_t amount) const;
    /// Takes amount out of the balance when the rules allow it; the balance changes once, or not at all.
    withdrawal::Verdict withdraw(std::int32_t amount);

signals:
    void phaseChanged(Machine::Phase phase);
    void balanceChanged(std::int32_t balance);
    void loadAllowedChanged(bool allowed);
    void playAllowedChanged(bool allowed);
    /// image (of reel's six) is the one to show now.
    void pictureShown(int reel, int image);
    void symbolChanged(int reel, const QString &text);
    /// The lamps of phase from go dark (all of them for 0) and those of phase to light up.
    void lampsChanged(int from, int to);
    /// The start button of reel is offered.
    void startOffered(int reel);
    /// Reel turns: its stop button is offered.
    void reelStarted(int reel);
    void progressChanged(int ticks);
    void progressFinished();
    void evaluated(const evaluation::Outcome &outcome);
    void soundWanted(Machine::Sound sound);
    void readOut(std::int32_t balance);
    /// An error left a tick (a sound that could not be played, say): the tick ended there. Unheard,
    /// the error goes on up to whoever ticked.
    void tickFailed(std::exception_ptr error);

private:
    void setPhase(Phase phase);
    void setLoadAllowed(bool allowed);
    void setPlayAllowed(bool allowed);
    void setSymbol(int reel, const QString &text);
    /// Runs one tick's step; an error that leaves it goes to tickFailed.
    void onTick(void (Machine::*step)());

    Ticker &m_reel;
    Ticker &m_progress;
    Ticker &m_readOut;

    Phase m_phase = Phase::Idle;
    std::int32_t m_balance = 0;
    std::int64_t m_stake = 0;
    std::int32_t m_rounds = 0;
    int m_currentReel = 0;
    int m_shownPicture = 0;
    std::array<int, reels::Reels + 1> m_stopPosition{}; ///< by reel 1..3
    std::array<QString, reels::Reels + 1> m_symbols;    ///< by reel 1..3
    bool m_stopRequest = false;
    int m_lampPhase = 0;
    int m_progressTicks = 0;
    bool m_quitAfterChampion = false;
    bool m_loadAllowed = true;
    bool m_playAllowed = true;
};
