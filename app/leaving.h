// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game's last steps once its event loop has ended. Leaving never waits on the sound server: the
// roster file is closed (hiding the window does it) and the single-instance lock and socket given up
// first, so a new start can go on at once; then the sound output is torn down within a bound. One that
// does not come back in time (a hung sound server) is left behind, and the process ends on the spot.

class DeferredSoundOutput;
class SingleInstance;
class QWidget;

/// Returns exitCode once everything is torn down; otherwise ends the process with it, without running
/// destructors, after saying so on standard error.
int leaveGame(QWidget &window, SingleInstance &instance, DeferredSoundOutput &sound, int exitCode);
