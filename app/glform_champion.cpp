// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The all-time champion, and leaving the game.

#include "app/glform.h"
#include "system/gametimer.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

void TGlForm::RekBitBtnClick(QObject *)
{
    neuerRekord();
    pankonfig();
}

void TGlForm::pankonfig()
{
    Mukke(Reel1);
    RekordPan->show();
    const RosterRecord &champion = m_game->roster().champion();
    NameEdit->setText(champion.name());
    GeldEdit->setText(QString::number(champion.balance()));
    SpieleEdit->setText(QString::number(champion.rounds()));
    DatumEdit->setText(champion.date());
}

void TGlForm::neuerRekord()
{
    m_game->checkChampion();
}

void TGlForm::BitBtn3Click(QObject *)
{
    RekordPan->hide();
    if (m_game->machine().quitAfterChampion()) {
        EndePanel->show();
        GetBitBtn->hide();
    }
}

void TGlForm::BitBtn1Click(QObject *)
{
    // The player who beats the champion becomes it and sees the champion first.
    if (m_game->quit()) {
        pankonfig();
    } else {
        EndePanel->show();
        GetBitBtn->hide();
    }
}

void TGlForm::TschueButtonClick(QObject *)
{
    Mukke(TschueButton);
    EndePanel->hide();
    close();
}
