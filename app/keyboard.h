// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which controls the keyboard may reach: only what the player can see. A control that a panel
// covers, or the one-pixel helper fields, take no access keys and Tab passes them by.

class QWidget;

namespace keyboard {

/// Whether any part of w is in view: w and its parents are shown, w is more than one pixel wide
/// and high, and no control above it in the stacking order covers all of it.
bool isSeen(const QWidget *w);

/// Moves the focus to the next (or previous) control of window in the tab order that takes the
/// focus by Tab and can be seen. Returns false when there is none.
bool focusNextSeen(QWidget *window, bool next);

} // namespace keyboard
