// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Driving a round through the window with the timers ticked by hand: the window runs on a test's
// ManualTimers (support/fakes.h), which tick only here.

#include "support/controls.h"
#include "app/glform.h"
#include "support/fakes.h"
#include "support/listbox.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStringList>
#include <QtDebug>

namespace round_test {

inline QPushButton *button(TGlForm &form, const QString &name)
{
    return form.component<QPushButton>(name);
}

/// One tick of each of the machine's tickers, as the test's timers give it.
inline bool tickReel(TGlForm &form)
{
    return ui::tick(ui::Timer1(form));
}

inline bool tickProgress(TGlForm &form)
{
    return ui::tick(ui::Hilftimer(form));
}

/// The one tick of HilfTimer2: the balance is spoken.
inline bool tickSpeech(TGlForm &form)
{
    return ui::tick(ui::HilfTimer2(form));
}

/// Ticks until the ticker switches itself off, at most limit times; false when it is still on.
inline bool tickUntilOff(Ticker *ticker, int limit = 100)
{
    for (int n = 0; n < limit && ticker->enabled(); ++n)
        ui::tick(ticker);
    return !ticker->enabled();
}

/// A new player, as the selection panel makes one: starts with 250.
inline bool newPlayer(TGlForm &form, const QString &name = QStringLiteral("Ann"))
{
    form.ui().InitnewBtn->click();
    form.ui().InitEdit->setText(name);
    form.ui().InitOkBtn->click();
    if (form.ui().InitPanel->isVisible() || form.ui().PunkteEdit->text() != QLatin1String("250")) {
        qWarning() << "no new player: balance" << form.ui().PunkteEdit->text();
        return false;
    }
    return true;
}

/// Loads the stored player in list row.
inline bool loadPlayer(TGlForm &form, int row)
{
    listbox::setCurrentRow(form.ui().InitBox, row);
    form.ui().InitloadBtn->click();
    if (form.ui().InitPanel->isVisible()) {
        qWarning() << "player" << row << "not loaded";
        return false;
    }
    return true;
}

/// Play, type the stake, OK.
inline void placeStake(TGlForm &form, const QString &stake)
{
    form.ui().SpiBitBtn->click();
    form.ui().SetzEdit->setText(stake);
    form.ui().SetzOkBtn->click();
}

/// Starts reel k and stops it so that it rests on picture position target (1..6). A reel rests on the
/// picture after the one on view at the stop click; stopping before the first step rests one on.
inline bool spinTo(TGlForm &form, int reel, int target)
{
    QPushButton *start = button(form, QStringLiteral("staButton%1").arg(reel));
    if (!start->isVisible() || form.machine().currentReel() != reel) {
        qWarning() << "reel" << reel << "cannot be started";
        return false;
    }
    const int base = 6 * (reel - 1);
    const int from = form.machine().stopPosition(reel) - base;
    const int freeSteps = ((target - from - 1) % 6 + 6) % 6;
    start->click();
    for (int i = 0; i < freeSteps; ++i)
        tickReel(form);
    button(form, QStringLiteral("stoButton%1").arg(reel))->click();
    for (int i = 0; i < 7; ++i) {
        if (!ui::Timer1(form)->enabled()) {
            qWarning() << "reel" << reel << "stopped after" << i << "of 7 slowing steps";
            return false;
        }
        tickReel(form);
    }
    if (ui::Timer1(form)->enabled() || form.machine().stopPosition(reel) != base + target) {
        qWarning() << "reel" << reel << "rests on image" << form.machine().stopPosition(reel) << "not" << base + target
                   << "timer on:" << ui::Timer1(form)->enabled();
        return false;
    }
    return true;
}

/// The three reels, then the fifteen progress ticks: the evaluation box is up, the balance not yet spoken.
inline bool spinAndEvaluate(TGlForm &form, int p1, int p2, int p3)
{
    if (!spinTo(form, 1, p1) || !spinTo(form, 2, p2) || !spinTo(form, 3, p3))
        return false;
    for (int i = 0; i < 15; ++i)
        tickProgress(form);
    if (!form.ui().Auswertbox->isVisible() || ui::Hilftimer(form)->enabled()) {
        qWarning() << "no evaluation after the fifteenth progress tick";
        return false;
    }
    return true;
}

/// A whole round up to the evaluation box.
inline bool playRound(TGlForm &form, const QString &stake, int p1, int p2, int p3)
{
    placeStake(form, stake);
    if (form.ui().GeSe->isVisible()) {
        qWarning() << "stake" << stake << "not accepted";
        return false;
    }
    return spinAndEvaluate(form, p1, p2, p3);
}

/// A whole round: stake, reels, evaluation, spoken balance, and the evaluation box closed again.
inline bool playWholeRound(TGlForm &form, const QString &stake, int p1, int p2, int p3)
{
    if (!playRound(form, stake, p1, p2, p3))
        return false;
    tickSpeech(form);
    form.ui().BitBtn2->click();
    return !form.ui().Auswertbox->isVisible();
}

/// The sound paths played from index from on.
inline QStringList playedSince(const FakeSound &sound, qsizetype from)
{
    return sound.paths().mid(from);
}

/// The recordings of spoken pieces: "two hundred" gives data/two.wav, data/hundred.wav.
inline QStringList recordings(const QString &pieces)
{
    QStringList paths;
    for (const QString &piece : pieces.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        paths << QStringLiteral("data/%1.wav").arg(piece == QLatin1String("nothing") ? QStringLiteral("gehassig") : piece);
    return paths;
}

inline QString missingSoundError(const QString &file)
{
    return QStringLiteral("Cannot open sound file \"data/%1\": No such file or directory.").arg(file);
}

} // namespace round_test
