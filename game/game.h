// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The game without its window: the machine (the play state and the round) and the roster (the file,
// the champion and the players), and the rules where the two meet. A player's balance and rounds
// go from the roster to the machine on a new player and a load and back on a save; the champion is
// the current player once the balance beats the champion's; a withdrawal is checked, printed, then
// paid. Each click of the window is one call here, and the window shows what it says; it reads
// the machine and the roster (their signals, the list) but changes them only through these calls
// and the machine's own round.

#include "core/chequeoutput.h"
#include "machine/machine.h"
#include "machine/withdrawal.h"
#include "roster/roster.h"

#include <QObject>
#include <QString>
#include <cstdint>

class Clock;
class Ticker;

class Game : public QObject {
    Q_OBJECT
public:
    /// The tickers go to the machine (reel, progress, read-out); clock dates the champion and the
    /// cheque; cheques prints a withdrawal's cheque.
    Game(Ticker &reel, Ticker &progress, Ticker &readOut, const Clock &clock, ChequeOutput &cheques,
         QObject *parent = nullptr);

    Machine &machine() { return m_machine; }
    const Machine &machine() const { return m_machine; }
    Roster &roster() { return m_roster; }
    const Roster &roster() const { return m_roster; }

    // The roster file.

    /// Opens the roster file for the run; a new file's champion gets the machine's rounds.
    void open(const QString &path);
    void close();

    // Players. entry is a line of the player list, -1 when none is chosen.

    enum class NewPlayer {
        Created,
        NameTaken,  ///< a stored player has the typed name
        Unholdable, ///< the name has characters the roster cannot hold (playername::unholdable)
    };
    Q_ENUM(NewPlayer)
    /// A new player with the starting balance and no rounds. The typed name is taken composed (NFC);
    /// one the roster cannot hold, or another player's, is refused with nothing changed. An empty
    /// name is "unknown".
    NewPlayer newPlayer(const QString &typed);
    /// Loads a stored player with the balance and rounds it was saved with; false when entry is no
    /// stored player.
    bool load(int entry);
    /// Saves the current player with the machine's balance and rounds; durable once it returns.
    void save();
    /// Removes a stored player; false when entry is no stored player.
    bool remove(int entry);

    enum class RenameStart {
        Begun,      ///< the chosen player's name is renameName()
        NoPlayers,  ///< the file holds nobody to rename
        NoneChosen, ///< no player chosen in the list
    };
    Q_ENUM(RenameStart)
    /// Begins renaming a stored player: reads its record and name.
    RenameStart beginRename(int entry);
    /// The name of the player being renamed, as stored.
    const QString &renameName() const { return m_renameName; }

    enum class Rename {
        Done,
        NameTaken,  ///< another player has the typed name
        NoneChosen, ///< no player chosen in the list
        Unholdable, ///< the name has characters the roster cannot hold (playername::unholdable)
    };
    Q_ENUM(Rename)
    /// Writes the player begun under the typed name, taken composed (NFC); nothing changes when the
    /// name is refused.
    Rename rename(int entry, const QString &typed);

    // The champion.

    /// Whether the current player's balance beats the champion's.
    bool beatsChampion() const;
    /// Makes the current player the champion when the balance beats the champion's, dated today;
    /// true when it did.
    bool checkChampion();
    /// The player wants to leave. True when the balance beats the champion's: the player becomes
    /// the champion first, and the game ends once the champion is shown (Machine::quitAfterChampion).
    bool quit();

    // The round.

    /// "play": the stake is asked for.
    void play();
    /// A stake; false when it is refused (negative, or more than the balance).
    bool acceptStake(std::int32_t stake);
    /// The evaluation closed: game over with nothing left, else the next round.
    void closeEvaluation();
    /// A new game after game over: the starting balance and no rounds, for the same player.
    void playAgain();

    // Money out.

    /// Takes the typed amount out of the balance, paid as a cheque. Throws EConvertError when the
    /// text is no whole number. A refused amount changes nothing; an allowed one goes to the printer
    /// first and is taken only once the printing system has accepted the cheque as a job: the
    /// answer comes through chequeAnswered, maybe before this returns, with the balance already
    /// reduced when it was accepted. A cheque that cannot be handed over (EPrinterError), is refused
    /// or gets no answer leaves the balance as it was; the balance changes once. Throws
    /// EPrinterError, changing nothing, while the last cheque still waits for its answer.
    withdrawal::Verdict withdraw(const QString &typed);
    /// A cheque handed over whose answer has not come yet.
    bool chequePending() const { return m_chequePending; }

signals:
    /// The printing system's answer to the last withdrawal's cheque.
    void chequeAnswered(const ChequeAnswer &answer);

private:
    const Clock &m_clock;
    ChequeOutput &m_cheques;
    Machine m_machine;
    Roster m_roster;
    QString m_renameName;
    bool m_chequePending = false;
};
