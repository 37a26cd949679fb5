// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "game/gamesound.h"

#include "core/errors.h"
#include "core/platform.h"
#include "sound/effects.h"
#include "sound/numberwords.h"

#include <QMetaObject>

// Turns the machine's signals and the window's requests into file names and plays them through one
// shared player. Both play overloads and word choose FileName, then hand over to playCurrent,
// which opens the file, sets how it is waited for and starts it. FileName keeps its value between
// calls, and word depends on that.
GameSound::GameSound(SoundOutput *output, const Clock &clock, QObject *parent)
    : QObject(parent), m_clock(clock), m_player(output)
{
}

void GameSound::follow(const Machine &machine)
{
    connect(&machine, &Machine::soundWanted, this, qOverload<Machine::Sound>(&GameSound::play));
    connect(&machine, &Machine::readOut, this, [this](std::int32_t balance) { readOut(balance); });
}

QString GameSound::file(Machine::Sound sound, const Clock &clock)
{
    switch (sound) {
    case Machine::Sound::ReelTick: return effects::ReelTick;
    case Machine::Sound::StakeAccepted: return effects::StakeAccepted;
    case Machine::Sound::Evaluation: return effects::evaluationSound(clock.msecsSinceMidnightUtc());
    case Machine::Sound::PlayAgain: return effects::PlayAgain;
    }
    return {};
}

QString GameSound::file(Effect effect)
{
    switch (effect) {
    case Effect::Goodbye: return effects::Goodbye;
    case Effect::GameOverQuit: return effects::GameOverQuit;
    case Effect::Champion: return effects::Champion;
    }
    return {};
}

bool GameSound::waitedFor(Machine::Sound sound)
{
    // A reel's tick, the stake's and playing again's are cut off by the next sound.
    return sound == Machine::Sound::Evaluation;
}

bool GameSound::waitedFor(Effect effect)
{
    return effect == Effect::Goodbye || effect == Effect::GameOverQuit;
}

void GameSound::play(Machine::Sound sound)
{
    m_player.FileName = file(sound, m_clock);
    playCurrent(waitedFor(sound));
}

void GameSound::play(Effect effect)
{
    m_player.FileName = file(effect);
    playCurrent(waitedFor(effect));
}

void GameSound::readOut(std::int64_t amount)
{
    NumberSpeaker([this](const QString &piece) { word(piece); }).sprechen(amount);
}

void GameSound::word(const QString &word)
{
    // With no recording, FileName stays as the last call left it, so an amount's first piece can
    // repeat an effect.
    const QString file = wordFile(word);
    if (!file.isEmpty())
        m_player.FileName = file;
    // Each piece waited for, the next following it without a pause, so the amount sounds as one.
    playCurrent(true, true);
}

void GameSound::playCurrent(bool wait, bool inSeries)
{
    try {
        m_player.Open();
    } catch (const EMCIDeviceError &error) {
        const QString file = m_player.FileName;
        // A file that fails several times within one amount is announced once; the set is never
        // emptied, so it stays quiet for this object's lifetime.
        if (!m_reported.contains(file)) {
            m_reported.insert(file);
            // The text is built now and stored in the lambda, because error is gone by the time
            // the queued call runs.
            QMetaObject::invokeMethod(
                this, [this, text = withFullStop(error.message())] { emit missing(text); }, Qt::QueuedConnection);
        }
        return;
    }
    if (wait)
        m_player.Wait = true;
    // Written for every sound that opens, so the series setting of a spoken amount does not carry
    // over to the next effect.
    m_player.InSeries = inSeries;
    m_player.Play();
}
