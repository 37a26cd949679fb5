// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The all-time champion, and leaving the game.

#include "app/glform.h"
#include "machine/gametimer.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

void TGlForm::RekBitBtnClick(QObject *)
{
    pankonfig();
}

void TGlForm::pankonfig()
{
    if (m_machine->balance() > m_roster.champion().balance())
        neuerRekord();
    Mukke(Image1);
    RekordPan->show();
    NameEdit->setText(m_roster.champion().name());
    GeldEdit->setText(QString::number(m_roster.champion().balance()));
    SpieleEdit->setText(QString::number(m_roster.champion().rounds()));
    DatumEdit->setText(m_roster.champion().date());
}

void TGlForm::neuerRekord()
{
    m_roster.recordChampion(m_machine->balance(), m_machine->rounds(), m_platform.clock->shortDateText());
}

void TGlForm::BitBtn3Click(QObject *)
{
    RekordPan->hide();
    if (m_machine->quitAfterChampion()) {
        EndePanel->show();
        GetBitBtn->hide();
    }
}

void TGlForm::BitBtn1Click(QObject *)
{
    if (m_machine->balance() > m_roster.champion().balance()) {
        m_machine->setQuitAfterChampion(true);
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
