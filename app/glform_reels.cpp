// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The reels and the lamp ring on the main window: the machine turns them, the window shows them.

#include "app/glform.h"
#include "app/machineview.h"
#include "machine/reels.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

void TGlForm::connectMachine()
{
    const Machine *m = &m_game->machine();
    connect(m, &Machine::balanceChanged, this, [this](qint32 balance) { PunkteEdit->setText(QString::number(balance)); });
    connect(m, &Machine::loadAllowedChanged, LoadBtn, &QWidget::setEnabled);
    connect(m, &Machine::playAllowedChanged, SpiBitBtn, &QWidget::setEnabled);
    connect(m, &Machine::phaseChanged, this, &TGlForm::showPhase);
    connect(m, &Machine::pictureShown, this,
            [this](int reel, int image) { this->reel(reel)->setPicture(reels::picturePosition(image, reel)); });
    connect(m, &Machine::symbolChanged, this, [this](int reel, const QString &text) { symbolField(reel)->setText(text); });
    // The lamps of phase from go dark and those of to light up: the ring shows the one phase to.
    connect(m, &Machine::lampsChanged, this, [this](int, int to) { Lamps->setPhase(to); });
    connect(m, &Machine::startOffered, this, [this](int reel) {
        QPushButton *start = startButton(reel);
        // A screen reader hears which reel the button starts and, as the focus comes to it, where
        // the reel before came to rest: one announcement, the way on and the news together.
        start->setAccessibleName(reel == 1 ? QStringLiteral("start reel 1")
                                           : QStringLiteral("reel %1: %2, start reel %3")
                                                 .arg(reel - 1)
                                                 .arg(symbolField(reel - 1)->text())
                                                 .arg(reel));
        start->show();
        if (reel == 1) {
            for (int k = 1; k <= reels::Reels; ++k)
                stopButton(k)->hide();
        }
        start->setFocus(); // keyboard play: space starts the reel
    });
    connect(m, &Machine::reelStarted, this, [this](int reel) {
        startButton(reel)->hide();
        QPushButton *stop = stopButton(reel);
        stop->setAccessibleName(QStringLiteral("stop reel %1").arg(reel));
        stop->show();
        stop->setEnabled(true);
        stop->setFocus(); // keyboard play: space or Enter stops the reel
    });
    connect(m, &Machine::progressChanged, this, [this](int) {
        ProgressBar1->setValue(std::min(ProgressBar1->value() + 1, ProgressBar1->maximum()));
    });
    connect(m, &Machine::progressFinished, ProgressPanel, &QWidget::hide);
    connect(m, &Machine::evaluated, this, [this](const evaluation::Outcome &outcome) {
        AuswertEdit1->setText(outcome.verdict);
        if (!outcome.cheer.isEmpty())
            AuswertEdit1a->setText(outcome.cheer);
        AuswertEdit2->setText(outcome.payoutLine);
        AuswertEdit3->setText(QStringLiteral("The bank manager says:"));
        AuswertEdit4->setText(outcome.balanceLine);
        // The whole box in one announcement as the focus comes to its OK, which closes it: once the
        // balance has been read out, since the window answers no screen reader while it speaks.
        QStringList says{outcome.verdict};
        if (!outcome.cheer.isEmpty())
            says << outcome.cheer;
        says << outcome.payoutLine << AuswertEdit3->text() + QLatin1Char(' ') + outcome.balanceLine;
        Auswertbox->setAccessibleName(Auswertbox->title() + QLatin1Char(' ') + sentences(says));
    });
    // The sounds after what they accompany, as the player has always heard them.
    m_sound.follow(*m);
    // A sound that cannot be played is said once, in the error display; the game goes on without it.
    connect(&m_sound, &GameSound::missing, this, [this](const QString &message) { m_platform.dialogs->showError(message); });
    // Once the balance has been read out (GameSound, which follows the machine, speaks it first), the
    // focus comes to the evaluation's OK with the whole box in one announcement: the window answers
    // no screen reader while it speaks.
    connect(m, &Machine::readOut, this, [this] {
        if (Auswertbox->isVisible())
            focusInto(Auswertbox, Auswertbox->accessibleName(), BitBtn2);
    });
}

void TGlForm::Einstellungen()
{
    InitabortButton->hide();
    m_game->machine().reset();
    HilfEdit->setFocus();
    for (int k = 1; k <= reels::Reels; ++k) {
        startButton(k)->hide();
        stopButton(k)->hide();
        stopButton(k)->setEnabled(true);
    }
}

void TGlForm::Init()
{
    m_game->machine().offerFirstReel();
}

void TGlForm::staButtonClick(QObject *)
{
    m_game->machine().startReel();
}

void TGlForm::stoButtonClick(QObject *Sender)
{
    m_game->machine().requestStop();
    qobject_cast<QWidget *>(Sender)->setEnabled(false);
}
