// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The main window's timers by their names; its controls are typed in form.ui() (app/glformui.h).

#include "app/glform.h"
#include "machine/ticker.h"

#include <QAction>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>

namespace ui {

// The machine's tickers, children of the window by these names: ManualTimers in the tests
// (support/fakes.h), GameTimers in the game.
inline Ticker *ticker(const TGlForm &form, const char *name)
{
    return dynamic_cast<Ticker *>(form.findChild<QObject *>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly));
}
inline Ticker *Timer1(const TGlForm &form) { return ticker(form, "Timer1"); }
inline Ticker *Hilftimer(const TGlForm &form) { return ticker(form, "Hilftimer"); }
inline Ticker *HilfTimer2(const TGlForm &form) { return ticker(form, "HilfTimer2"); }
/// One tick of a test's ticker; false when it is off.
inline bool tick(Ticker *ticker)
{
    auto *manual = dynamic_cast<ManualTicker *>(ticker);
    if (!manual)
        qFatal("a test ticked a timer that ticks on its own");
    return manual->tick();
}

} // namespace ui
