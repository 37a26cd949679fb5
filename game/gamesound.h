// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What the game sounds like, in one place: the machine's effects and its spoken balance, and the
// three effects the window's own buttons ask for, each turned into its file and played through the
// one media player. A file that cannot be opened is said once, and the game goes on without it.

#include "machine/machine.h"
#include "sound/mediaplayer.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <cstdint>

class Clock;
class SoundOutput;

class GameSound : public QObject {
    Q_OBJECT
public:
    /// The effects the window's buttons ask for.
    enum class Effect {
        Goodbye,      ///< leaving the game
        GameOverQuit, ///< leaving from game over
        Champion,     ///< the champion panel opens
    };
    Q_ENUM(Effect)

    /// output plays the sounds (none: silent); clock picks one of the two evaluation sounds.
    GameSound(SoundOutput *output, const Clock &clock, QObject *parent = nullptr);

    /// Plays what machine asks for: its effects and the read-out of its balance.
    void follow(const Machine &machine);

    /// An effect of the machine's; the evaluation sound is heard to its end before the game goes on.
    void play(Machine::Sound sound);
    /// An effect of the window's; both ways out are heard to their end, since the window closes
    /// right after them.
    void play(Effect effect);
    /// Reads amount aloud, piece by piece, each piece following the last without a pause.
    void readOut(std::int64_t amount);
    /// One spoken piece ("hundred"); a word without a recording plays the last file again.
    void word(const QString &word);

    /// The file of each of the machine's effects, the evaluation's picked by the clock's time of day.
    static QString file(Machine::Sound sound, const Clock &clock);
    static QString file(Effect effect);
    /// Whether the game waits for the end of an effect before it goes on.
    static bool waitedFor(Machine::Sound sound);
    static bool waitedFor(Effect effect);

    /// The one media player every sound goes through.
    MediaPlayer &player() { return m_player; }
    const MediaPlayer &player() const { return m_player; }

signals:
    /// A sound file could not be opened: said once per file, after the event that asked for it has
    /// done all its steps (a reel still comes to rest, a round still reaches its evaluation).
    void missing(const QString &message);

private:
    void playCurrent(bool wait, bool inSeries = false);

    const Clock &m_clock;
    MediaPlayer m_player;
    QSet<QString> m_reported;
};
