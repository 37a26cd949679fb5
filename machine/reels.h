// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The rules of the reels and the lamp ring, without any widget.
// Reel k (1..3) owns the images 6k-5..6k; all three carry the same six pictures in the same order.

#include <QString>
#include <array>

namespace reels {

constexpr int Reels = 3;
constexpr int PicturesPerReel = 6;
constexpr int Lamps = 30;
constexpr int LampPhases = 5;
constexpr int SpinInterval = 75;   ///< ms between steps of a free-running reel
constexpr int SlowDownStep = 150;  ///< ms added to the gap at every step after the stop click
constexpr int StopAbove = 1000;    ///< a gap above this stops the reel in that same step

/// First image number of reel k: 1, 7, 13.
constexpr int firstImage(int reel) { return PicturesPerReel * reel - 5; }

/// The image after shown on reel k, wrapping from the sixth picture to the first.
constexpr int nextImage(int shown, int reel)
{
    const int next = shown + 1;
    return next == PicturesPerReel * reel + 1 ? firstImage(reel) : next;
}

/// Picture position 1..6 of an image on reel k (outside 1..6 for an image of another reel).
constexpr int picturePosition(int image, int reel) { return image - PicturesPerReel * (reel - 1); }

/// The symbol text of picture position 1..6; empty outside that range.
QString symbolText(int position);

/// The lamp phase after phase: 1..5, then 1 again.
constexpr int nextLampPhase(int phase) { return phase + 1 > LampPhases ? 1 : phase + 1; }

/// The six lamps lit in a phase: every fifth lamp from the phase on.
constexpr std::array<int, 6> litLamps(int phase)
{
    return {phase, phase + 5, phase + 10, phase + 15, phase + 20, phase + 25};
}

} // namespace reels
