// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The effects and the spoken balance, all through the one media player.

#include "core/errors.h"
#include "app/glform.h"
#include "machine/gametimer.h"
#include "sound/effects.h"
#include "sound/numberwords.h"

#include <QLabel>
#include <QMetaObject>
#include <QPushButton>

void TGlForm::Mukke(QObject *Sender)
{
    // Each key is its own test, in the order of the effect table.
    if (Sender == Timer1)
        MediaPlayer1.FileName = effects::ReelTick;
    if (Sender == Gameov2Btn)
        MediaPlayer1.FileName = effects::PlayAgain;
    if (Sender == TschueButton)
        MediaPlayer1.FileName = effects::Goodbye;
    if (Sender == SetzOkBtn)
        MediaPlayer1.FileName = effects::StakeAccepted;
    if (Sender == Gameov1Btn)
        MediaPlayer1.FileName = effects::GameOverQuit;
    if (Sender == Hilftimer)
        MediaPlayer1.FileName = effects::evaluationSound(m_platform.clock->msecsSinceMidnightUtc());
    if (Sender == Image1)
        MediaPlayer1.FileName = effects::Champion;
    // The game-over quit closes the window right after its effect, which would cut it off at once:
    // like the goodbye effect, it is heard to its end.
    playCurrentSound(Sender == Hilftimer || Sender == TschueButton || Sender == Gameov1Btn);
}

void TGlForm::sprechen(qint64 amount)
{
    NumberSpeaker([this](const QString &word) { sound(word); }).sprechen(amount);
}

void TGlForm::sound(const QString &word)
{
    const QString file = wordFile(word);
    if (!file.isEmpty())
        MediaPlayer1.FileName = file;
    playCurrentSound(true);
}

void TGlForm::playCurrentSound(bool wait)
{
    try {
        MediaPlayer1.Open();
    } catch (const EMCIDeviceError &error) {
        // Reported once per file, after the running handler has done all its steps: a reel must
        // still come to rest and a round still reach its evaluation without the sound.
        const QString file = MediaPlayer1.FileName;
        if (!m_reportedSounds.contains(file)) {
            m_reportedSounds.insert(file);
            QMetaObject::invokeMethod(
                this, [this, text = withFullStop(error.message())] { m_platform.dialogs->showError(text); },
                Qt::QueuedConnection);
        }
        return;
    }
    if (wait)
        MediaPlayer1.Wait = true;
    MediaPlayer1.Play();
}
