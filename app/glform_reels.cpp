// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The reels and the lamp ring on the main window: the machine turns them, the window shows them.

#include "app/glform.h"
#include "machine/reels.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {

void showNamed(TGlForm *form, const QString &name, bool visible)
{
    form->FindComponent(name)->setVisible(visible);
}

void lightLamps(TGlForm *form, int phase, bool lit)
{
    for (int n : reels::litLamps(phase)) {
        showNamed(form, QStringLiteral("Im%1").arg(n), lit);
        showNamed(form, QStringLiteral("i%1").arg(n), !lit);
    }
}

} // namespace

void TGlForm::showLamps(int from, int to)
{
    if (from == 0) {
        for (int n = 1; n <= reels::Lamps; ++n) {
            showNamed(this, QStringLiteral("Im%1").arg(n), false);
            showNamed(this, QStringLiteral("i%1").arg(n), true);
        }
    } else {
        lightLamps(this, from, false);
    }
    lightLamps(this, to, true);
}

void TGlForm::connectMachine()
{
    const Machine *m = &m_game->machine();
    connect(m, &Machine::balanceChanged, this, [this](qint32 balance) { PunkteEdit->setText(QString::number(balance)); });
    connect(m, &Machine::loadAllowedChanged, LoadBtn, &QWidget::setEnabled);
    connect(m, &Machine::playAllowedChanged, SpiBitBtn, &QWidget::setEnabled);
    connect(m, &Machine::phaseChanged, this, &TGlForm::showPhase);
    connect(m, &Machine::pictureShown, this, [this](int reel, int image) {
        for (int n = reels::firstImage(reel); n < reels::firstImage(reel) + reels::PicturesPerReel; ++n) {
            if (n != image)
                showNamed(this, QStringLiteral("Image%1").arg(n), false);
        }
        showNamed(this, QStringLiteral("Image%1").arg(image), true);
    });
    connect(m, &Machine::symbolChanged, this,
            [this](int reel, const QString &text) { component<QLineEdit>(QStringLiteral("Edit%1").arg(reel))->setText(text); });
    connect(m, &Machine::lampsChanged, this, &TGlForm::showLamps);
    connect(m, &Machine::startOffered, this, [this](int reel) {
        showNamed(this, QStringLiteral("staButton%1").arg(reel), true);
        if (reel == 1) {
            for (int k = 1; k <= reels::Reels; ++k)
                showNamed(this, QStringLiteral("stoButton%1").arg(k), false);
        }
        FindComponent(QStringLiteral("staButton%1").arg(reel))->setFocus(); // keyboard play: space starts the reel
    });
    connect(m, &Machine::reelStarted, this, [this](int reel) {
        showNamed(this, QStringLiteral("staButton%1").arg(reel), false);
        QWidget *stop = FindComponent(QStringLiteral("stoButton%1").arg(reel));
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
    });
    connect(m, &Machine::soundWanted, this, &TGlForm::playEffect);
    connect(m, &Machine::readOut, this, [this](qint32 balance) { sprechen(balance); });
}

void TGlForm::Einstellungen()
{
    InitabortButton->hide();
    m_game->machine().reset();
    HilfEdit->setFocus();
    for (int k = 1; k <= reels::Reels; ++k) {
        showNamed(this, QStringLiteral("staButton%1").arg(k), false);
        showNamed(this, QStringLiteral("stoButton%1").arg(k), false);
        FindComponent(QStringLiteral("stoButton%1").arg(k))->setEnabled(true);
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
