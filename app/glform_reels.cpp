// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The reels and the lamp ring on the main window.

#include "app/glform.h"
#include "machine/gametimer.h"
#include "machine/reels.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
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

void TGlForm::Einstellungen()
{
    InitabortButton->hide();
    LoadBtn->setEnabled(true);
    HilfTimer2->setEnabled(false);
    Hilftimer->setEnabled(false);
    Timer1->setEnabled(false);
    state.quitAfterChampion = false;
    Edit1->setText(QStringLiteral("ROCK"));
    Edit2->setText(QStringLiteral("ON"));
    Edit3->setText(QStringLiteral("BUDDY!!!!!"));
    HilfEdit->setFocus();
    state.lampPhase = 1;
    for (int n = 1; n <= reels::Lamps; ++n) {
        showNamed(this, QStringLiteral("Im%1").arg(n), false);
        showNamed(this, QStringLiteral("i%1").arg(n), true);
    }
    lightLamps(this, 1, true);
    for (int k = 1; k <= reels::Reels; ++k)
        state.stopPosition[k] = reels::firstImage(k);
    for (int m = 1; m <= reels::Reels * reels::PicturesPerReel; ++m)
        showNamed(this, QStringLiteral("Image%1").arg(m), false);
    for (int k = 1; k <= reels::Reels; ++k)
        showNamed(this, QStringLiteral("Image%1").arg(reels::firstImage(k)), true);
    SpiBitBtn->setEnabled(true);
    for (int k = 1; k <= reels::Reels; ++k) {
        showNamed(this, QStringLiteral("staButton%1").arg(k), false);
        showNamed(this, QStringLiteral("stoButton%1").arg(k), false);
        FindComponent(QStringLiteral("stoButton%1").arg(k))->setEnabled(true);
    }
    Auswertbox->hide();
}

void TGlForm::Init()
{
    Timer1->setInterval(reels::SpinInterval);
    state.currentReel = 1;
    showNamed(this, QStringLiteral("staButton1"), true);
    for (int k = 1; k <= reels::Reels; ++k)
        showNamed(this, QStringLiteral("stoButton%1").arg(k), false);
    FindComponent(QStringLiteral("staButton1"))->setFocus(); // keyboard play: space starts the reel
}

void TGlForm::staButtonClick(QObject *Sender)
{
    state.stopRequest = false;
    Timer1->setEnabled(true);
    qobject_cast<QWidget *>(Sender)->hide();
    QWidget *stop = FindComponent(QStringLiteral("stoButton%1").arg(state.currentReel));
    stop->show();
    stop->setEnabled(true);
    stop->setFocus(); // keyboard play: space or Enter stops the reel
    state.shownPicture = state.stopPosition[state.currentReel];
}

void TGlForm::stoButtonClick(QObject *Sender)
{
    state.stopRequest = true;
    qobject_cast<QWidget *>(Sender)->setEnabled(false);
}

void TGlForm::Timer1Timer(QObject *)
{
    const int reel = state.currentReel;
    showNamed(this, QStringLiteral("Image%1").arg(state.shownPicture), false);
    state.shownPicture = reels::nextImage(state.shownPicture, reel);
    showNamed(this, QStringLiteral("Image%1").arg(state.shownPicture), true);
    EditAusgabe(reel);
    Leuchten();
    Mukke(Timer1);
    if (state.stopRequest)
        Timer1->setInterval(Timer1->interval() + reels::SlowDownStep);
    if (Timer1->interval() > reels::StopAbove) {
        state.stopPosition[reel] = state.shownPicture;
        Timer1->setEnabled(false);
        if (reel == reels::Reels) {
            state.rounds += 1;
            progress();
        } else {
            state.currentReel = reel + 1;
            showNamed(this, QStringLiteral("StaButton%1").arg(state.currentReel), true);
            FindComponent(QStringLiteral("StaButton%1").arg(state.currentReel))->setFocus();
            Timer1->setInterval(reels::SpinInterval);
        }
    }
}

void TGlForm::EditAusgabe(int reel)
{
    const QString text = reels::symbolText(reels::picturePosition(state.shownPicture, reel));
    if (!text.isEmpty())
        component<QLineEdit>(QStringLiteral("Edit%1").arg(reel))->setText(text);
}

void TGlForm::Leuchten()
{
    lightLamps(this, state.lampPhase, false);
    state.lampPhase = reels::nextLampPhase(state.lampPhase);
    lightLamps(this, state.lampPhase, true);
}
