// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The main window's timers by their names; its controls are typed in form.ui() (app/glformui.h).

#include "app/glform.h"
#include "machine/gametimer.h"

#include <QAction>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>

namespace ui {

// The window's timers, by their names.
inline GameTimer *Timer1(const TGlForm &form) { return form.findChild<GameTimer *>(QStringLiteral("Timer1")); }
inline GameTimer *Hilftimer(const TGlForm &form) { return form.findChild<GameTimer *>(QStringLiteral("Hilftimer")); }
inline GameTimer *HilfTimer2(const TGlForm &form) { return form.findChild<GameTimer *>(QStringLiteral("HilfTimer2")); }

} // namespace ui
