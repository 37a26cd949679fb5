// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A round: the stake, the progress animation, the evaluation and the spoken balance; game over.

#include "core/errors.h"
#include "app/glform.h"
#include "machine/evaluation.h"
#include "machine/gametimer.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

qint32 TGlForm::balance() const
{
    return strToInt(PunkteEdit->text());
}

void TGlForm::setBalance(qint64 balance)
{
    PunkteEdit->setText(QString::number(balance));
}

void TGlForm::SpiBitBtnClick(QObject *)
{
    LoadBtn->setEnabled(false);
    GeSe->show();
    SetzEdit->setFocus();
    SetzEdit->selectAll();
    SpiBitBtn->setEnabled(false);
}

void TGlForm::SetzOkBtnClick(QObject *)
{
    if (SetzEdit->text().isEmpty())
        SetzEdit->setText(QStringLiteral("0"));
    const qint32 stake = strToInt(SetzEdit->text());
    const qint32 money = balance();
    if (stake > money || stake < 0) {
        m_platform.dialogs->showMessage(QStringLiteral("That`s really impossible!!!"));
        SetzEdit->setText(PunkteEdit->text());
        return;
    }
    state.stake = stake;
    GeSe->hide();
    Init();
    Mukke(SetzOkBtn);
}

void TGlForm::progress()
{
    ProgressPanel->show();
    ProgressBar1->setRange(0, 15);
    ProgressBar1->setValue(1);
    state.progressTicks = 0;
    Hilftimer->setInterval(100);
    Hilftimer->setEnabled(true);
}

void TGlForm::HilftimerTimer(QObject *)
{
    state.progressTicks += 1;
    ProgressBar1->setValue(std::min(ProgressBar1->value() + 1, ProgressBar1->maximum()));
    if (state.progressTicks == 15) {
        ProgressPanel->hide();
        Hilftimer->setEnabled(false);
        Mukke(Hilftimer);
        Auswertung();
    }
}

void TGlForm::Auswertung()
{
    Auswertbox->show();
    AuswertEdit1a->clear();
    const int matches = evaluation::matchCount(Edit1->text(), Edit2->text(), Edit3->text());
    const evaluation::Outcome outcome = evaluation::evaluate(matches, state.stake, balance());
    AuswertEdit1->setText(outcome.verdict);
    if (!outcome.cheer.isEmpty())
        AuswertEdit1a->setText(outcome.cheer);
    AuswertEdit2->setText(outcome.payoutLine);
    setBalance(outcome.balance);
    AuswertEdit3->setText(QStringLiteral("The bank manager says:"));
    AuswertEdit4->setText(outcome.balanceLine);
    HilfTimer2->setEnabled(true);
}

void TGlForm::HilfTimer2Timer(QObject *)
{
    // The timer is off before the read-out starts: a word waited for must not let it tick again.
    HilfTimer2->setEnabled(false);
    sprechen(balance());
    // Closed and replayed within the 100 ms before the read-out: the new round keeps "load" locked.
    const bool newRoundRunning = !Auswertbox->isVisible() && !SpiBitBtn->isEnabled();
    if (!newRoundRunning)
        LoadBtn->setEnabled(true);
}

void TGlForm::BitBtn2Click(QObject *)
{
    Auswertbox->hide();
    if (balance() <= 0)
        GameOver->show();
    SpiBitBtn->setEnabled(true);
}

void TGlForm::Gameov2BtnClick(QObject *)
{
    GameOver->hide();
    Mukke(Gameov2Btn);
    PunkteEdit->setText(QStringLiteral("250"));
    state.rounds = 0;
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
