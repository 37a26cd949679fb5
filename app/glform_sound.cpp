// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The effects and the spoken balance, all through the one media player.

#include "core/errors.h"
#include "app/glform.h"
#include "sound/effects.h"
#include "sound/numberwords.h"

#include <QLabel>
#include <QMetaObject>
#include <QPushButton>

void TGlForm::Mukke(QObject *Sender)
{
    // The effects the window's own controls ask for; the machine's go by name (playEffect).
    if (Sender == TschueButton)
        MediaPlayer1.FileName = effects::Goodbye;
    if (Sender == Gameov1Btn)
        MediaPlayer1.FileName = effects::GameOverQuit;
    if (Sender == Reel1)
        MediaPlayer1.FileName = effects::Champion;
    // Both ways out close the window right after their effect, which would cut it off at once: it
    // is heard to its end.
    playCurrentSound(Sender == TschueButton || Sender == Gameov1Btn);
}

void TGlForm::playEffect(Machine::Sound sound)
{
    MediaPlayer1.FileName = effects::file(sound, *m_platform.clock);
    playCurrentSound(effects::waitedFor(sound));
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
    // Each piece waited for, the next following it without a pause, so the amount sounds as one.
    playCurrentSound(true, true);
}

void TGlForm::playCurrentSound(bool wait, bool inSeries)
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
    MediaPlayer1.InSeries = inSeries;
    MediaPlayer1.Play();
}
