// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The effects and the spoken balance, all through the game's one sound (GameSound).

#include "app/glform.h"

#include <QLabel>
#include <QPushButton>

// The sounds the window's own buttons ask for; the machine's effects and read-outs reach the game's
// sound without the window (GameSound::follow).
void TGlForm::Mukke(QObject *Sender)
{
    if (Sender == TschueButton)
        m_sound.play(GameSound::Effect::Goodbye);
    else if (Sender == Gameov1Btn)
        m_sound.play(GameSound::Effect::GameOverQuit);
    else if (Sender == Reel1)
        m_sound.play(GameSound::Effect::Champion);
}

void TGlForm::sprechen(qint64 amount)
{
    m_sound.readOut(amount);
}

void TGlForm::sound(const QString &word)
{
    m_sound.word(word);
}
