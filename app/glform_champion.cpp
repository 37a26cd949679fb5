// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The all-time champion, and leaving the game.

#include "app/glform.h"
#include "app/keyboard.h"
#include "system/gametimer.h"

#include <QApplication>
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
    if (!RekordPan->isVisible())
        m_focusBeforeChampion = QApplication::focusWidget();
    RekordPan->show();
    const RosterRecord &champion = m_game->roster().champion();
    NameEdit->setText(champion.name());
    GeldEdit->setText(QString::number(champion.balance()));
    SpieleEdit->setText(QString::number(champion.rounds()));
    DatumEdit->setText(champion.date());
    // The champion in one announcement, line by line as the panel shows it, on the way to its OK.
    QStringList says{QStringLiteral("champion")};
    for (const auto &[label, field] : {std::pair{"Label6", NameEdit}, {"Label7", GeldEdit}, {"Label8", SpieleEdit}, {"Label13", DatumEdit}})
        says << component<QLabel>(QString::fromLatin1(label))->text() + QLatin1Char(' ') + field->text();
    focusInto(RekordPan, sentences(says), BitBtn3);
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
    } else if (QWidget *back = m_focusBeforeChampion; back && back != this && keyboard::isSeen(back) && back->isEnabled()) {
        // The game goes on where it was: the focus goes back to where the panel found it.
        back->setFocus(Qt::OtherFocusReason);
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
