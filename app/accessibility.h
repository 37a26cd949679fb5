// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What screen readers are told about the main window beyond the controls' own names: the 60 lamp
// pictures of the title sign are one group, "lamp ring", rather than 60 unnamed images.

class QWidget;

namespace accessibility {

/// Registers the game's accessible interfaces with Qt; once per application, before windows exist.
void install();

/// Whether w is one of the lamp pictures ("Im1".."Im30", "i1".."i30"), folded into the ring.
bool isLamp(const QWidget *w);

} // namespace accessibility
