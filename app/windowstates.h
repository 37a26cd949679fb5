// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The main window's states (maximised, minimised, full screen) as the window system holds them, on
// X11 and on Wayland alike.
//
// On Wayland the compositor owns them: a program can neither place its window nor resize it while
// the compositor holds it maximised or full screen (weston ends a program that does). And Qt's own
// title bar there minimises by asking for "minimised" alone, which takes the maximised state away
// while the window is hidden, so the window would come back at its restored size. The game keeps
// what the window was and asks for it again when the window comes back.

#include <QString>

class QWidget;
class QWindow;

namespace windowstates {

/// Whether the window system lets a program place and size its top-level windows itself (X11);
/// false on Wayland, where only the compositor does.
bool programPlacesWindows();

/// Watches window (a top-level window, before it is shown) so that it comes back from being
/// minimised maximised or full screen, as it was when minimised.
void keepOverMinimise(QWidget *window);

/// Makes window (a box, the about box) belong to owner, the main window, each time it is shown
/// while owner is in view: transient for it, so that every window system shows it over the game
/// and keeps it there (a Wayland compositor alone places windows, and puts an unrelated one where
/// it likes, or beside the game on a tiling desktop). Only the window system hears of it: window
/// stays a widget of its own, outside owner's children. Shown while owner is hidden or minimised,
/// it belongs to nobody: it would be hidden with owner.
void showOver(QWidget *window, QWidget *owner);

/// The window that window is shown over at the moment, if any (see showOver).
QWindow *shownOver(const QWidget *window);

/// Brings window to the front, as a later start of the game asks: back from minimised as it was,
/// raised and activated. activationToken, when given, is the later start's XDG activation token
/// from its launcher, which lets a Wayland compositor hand the focus over.
void bringToFront(QWidget *window, const QString &activationToken = {});

/// True while bringToFront maps a minimised window anew (Wayland): the window is hidden and shown
/// again at once, which is no hiding of the window for the game.
bool isBeingMappedAgain(const QWidget *window);

} // namespace windowstates
