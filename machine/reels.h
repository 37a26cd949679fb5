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

/// Colour of lamp n: red for n mod 3 = 1, green for 2, yellow for 0.
enum class LampColour { Red, Green, Yellow };
constexpr LampColour lampColour(int lamp)
{
    return lamp % 3 == 1 ? LampColour::Red : lamp % 3 == 2 ? LampColour::Green : LampColour::Yellow;
}

/// Top-left corner of lamp n on the title sign; the numbers run counter-clockwise round the title.
struct Point { int x, y; };
constexpr Point lampPlace(int lamp)
{
    if (lamp == 1) return {104, 64};
    if (lamp <= 14) return {112 + 24 * (lamp - 2), 88};
    if (lamp == 15) return {408, 64};
    if (lamp == 16) return {408, 40};
    if (lamp == 17) return {400, 16};
    if (lamp <= 29) return {376 - 24 * (lamp - 18), 16};
    return {104, 40};
}

} // namespace reels
