// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "game/game.h"

#include "core/chequeoutput.h"
#include "core/errors.h"
#include "core/platform.h"
#include "roster/playername.h"

// Carries balance and rounds between the machine, which holds the running play state, and the
// roster, which holds the stored records. Calls that touch both sides test for refusal first, so a
// refused one leaves both as they were. A withdrawal can outlast its call: m_chequePending links
// withdraw to the answer that arrives later.
Game::Game(Ticker &reel, Ticker &progress, Ticker &readOut, const Clock &clock, ChequeOutput &cheques,
           QObject *parent)
    : QObject(parent), m_clock(clock), m_cheques(cheques), m_machine(reel, progress, readOut)
{
}

void Game::open(const QString &path)
{
    m_roster.open(path, m_machine.rounds());
}

void Game::close()
{
    m_roster.close();
}

Game::NewPlayer Game::newPlayer(const QString &typed)
{
    // Refused before it is compared: a name the file cannot hold must not meet a stored one.
    if (!playername::unholdable(typed).isEmpty())
        return NewPlayer::Unholdable;
    const QString name = playername::normalised(typed);
    // An empty name skips the lookup, so it is never refused as taken.
    if (!name.isEmpty() && m_roster.nameTaken(name))
        return NewPlayer::NameTaken;
    m_roster.startNewPlayer(name);
    m_machine.setBalance(Machine::StartingBalance);
    m_machine.setRounds(0);
    return NewPlayer::Created;
}

bool Game::load(int entry)
{
    if (!m_roster.load(entry))
        return false;
    // Reached only after the roster has loaded the entry; a failed load leaves the running balance
    // and rounds in play.
    m_machine.setBalance(m_roster.loaded().balance());
    m_machine.setRounds(m_roster.loaded().rounds());
    return true;
}

void Game::save()
{
    m_roster.save(m_machine.balance(), m_machine.rounds());
}

bool Game::remove(int entry)
{
    return m_roster.remove(entry);
}

Game::RenameStart Game::beginRename(int entry)
{
    // An empty file says so even when nothing is chosen.
    if (!m_roster.hasPlayers())
        return RenameStart::NoPlayers;
    if (entry < 0)
        return RenameStart::NoneChosen;
    m_renameName = m_roster.beginRename(entry);
    return RenameStart::Begun;
}

// Relies on beginRename having read the same entry first. Unlike in newPlayer, an empty name is
// looked up too.
Game::Rename Game::rename(int entry, const QString &typed)
{
    if (entry < 0)
        return Rename::NoneChosen;
    if (!playername::unholdable(typed).isEmpty())
        return Rename::Unholdable;
    const QString name = playername::normalised(typed);
    if (m_roster.nameTaken(name))
        return Rename::NameTaken;
    m_roster.rename(entry, name);
    return Rename::Done;
}

bool Game::beatsChampion() const
{
    // Strictly more: against a champion with 500, a balance of 500 does not win and 501 does.
    return m_machine.balance() > m_roster.champion().balance();
}

bool Game::checkChampion()
{
    if (!beatsChampion())
        return false;
    m_roster.recordChampion(m_machine.balance(), m_machine.rounds(), m_clock.shortDateText());
    return true;
}

bool Game::quit()
{
    if (!beatsChampion())
        return false;
    // Set before the champion is recorded, so whatever reacts to the recording already finds the
    // flag in place.
    m_machine.setQuitAfterChampion(true);
    checkChampion();
    return true;
}

void Game::play()
{
    m_machine.play();
}

bool Game::acceptStake(std::int32_t stake)
{
    return m_machine.acceptStake(stake);
}

void Game::closeEvaluation()
{
    m_machine.closeEvaluation();
}

void Game::playAgain()
{
    m_machine.playAgain();
}

withdrawal::Verdict Game::withdraw(const QString &typed)
{
    const std::int32_t amount = strToInt(typed);
    const withdrawal::Verdict verdict = m_machine.checkWithdrawal(amount);
    if (verdict != withdrawal::Verdict::Allowed)
        return verdict;
    // Tested after the verdict, so a refused amount still gets its verdict while a cheque is
    // waiting.
    if (m_chequePending)
        throw EPrinterError(QStringLiteral("The last cheque is still on its way to the printer"));
    // No cheque, no withdrawal: the money is taken only once the printing system holds the cheque
    // as a job. Until it answers, the window holds the player's input.
    m_chequePending = true;
    // The flag is already set here because the answer may come inside printCheque; setting it
    // afterwards would undo the callback's reset and block later withdrawals.
    try {
        m_cheques.printCheque({m_roster.playerName(), typed, m_clock.shortDateText()},
                              [this, amount](const ChequeAnswer &answer) {
                                  // Flag and balance are settled before the signal, so a slot sees
                                  // the final state and may withdraw again. With 1000 and a cheque
                                  // for 200, the balance stays 1000 until Accepted, then becomes
                                  // 800.
                                  m_chequePending = false;
                                  if (answer.outcome == ChequeAnswer::Outcome::Accepted)
                                      m_machine.withdraw(amount);
                                  emit chequeAnswered(answer);
                              });
    } catch (...) {
        m_chequePending = false;
        throw;
    }
    // Allowed means only that the cheque was handed over; the answer may still be a refusal.
    return withdrawal::Verdict::Allowed;
}
