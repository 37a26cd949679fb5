// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A round: the stake, the progress animation, the evaluation and the spoken balance; game over.

#include "app/accessibility.h"
#include "app/glform.h"
#include "core/errors.h"
#include "machine/reels.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

qint32 TGlForm::balance() const
{
    return m_game->machine().balance();
}

void TGlForm::showPhase(Machine::Phase phase)
{
    switch (phase) {
    case Machine::Phase::Staking:
        GeSe->show();
        SetzEdit->setFocus();
        SetzEdit->selectAll();
        break;
    case Machine::Phase::Spinning:
        GeSe->hide();
        break;
    case Machine::Phase::Progress:
        // Reel 3 has come to rest and nothing is to be pressed until the evaluation: said apart.
        m_announcer->say(QStringLiteral("reel %1: %2").arg(reels::Reels).arg(symbolField(reels::Reels)->text()));
        ProgressPanel->show();
        ProgressBar1->setRange(0, Machine::ProgressSteps);
        ProgressBar1->setValue(1);
        break;
    case Machine::Phase::Evaluated:
        Auswertbox->show();
        AuswertEdit1a->clear();
        break;
    case Machine::Phase::Idle:
        Auswertbox->hide();
        break;
    case Machine::Phase::GameOver:
        Auswertbox->hide();
        GameOver->show();
        // What the panel says, and its first way on, "play again!!".
        focusInto(GameOver,
                  QStringLiteral("%1. %2 %3").arg(component<QLabel>(QStringLiteral("Label5"))->text(),
                                                  component<QLineEdit>(QStringLiteral("GameoverEdit2"))->text(),
                                                  component<QLineEdit>(QStringLiteral("GameoverEdit1"))->text().simplified()),
                  Gameov2Btn);
        break;
    }
}

void TGlForm::SpiBitBtnClick(QObject *)
{
    m_game->play();
}

void TGlForm::SetzOkBtnClick(QObject *)
{
    if (SetzEdit->text().isEmpty())
        SetzEdit->setText(QStringLiteral("0"));
    if (!m_game->acceptStake(strToInt(SetzEdit->text()))) {
        m_platform.dialogs->showMessage(QStringLiteral("That`s really impossible!!!"));
        SetzEdit->setText(PunkteEdit->text());
    }
}

void TGlForm::BitBtn2Click(QObject *)
{
    m_game->closeEvaluation();
}

void TGlForm::Gameov2BtnClick(QObject *)
{
    GameOver->hide();
    m_game->playAgain();
}

void TGlForm::Gameov1BtnClick(QObject *)
{
    Mukke(Gameov1Btn);
    GameOver->hide();
    getEdit->hide();
    // Leaving from game over ends the game as the goodbye panel does: the window closes, the roster
    // file with it, and nothing is saved.
    close();
}
