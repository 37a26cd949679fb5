// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What screen readers are told about the painted machine: the lamp ring is one group, "lamp ring",
// and each reel a picture named by the symbol in view. Their names are the widgets' own; Qt knows
// only their roles from here.

namespace accessibility {

/// Registers the game's accessible interfaces with Qt; once per application, before windows exist.
void install();

} // namespace accessibility
