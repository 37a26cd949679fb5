// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The visible machine, painted: the lamp ring over the title sign and the three reels. Each is one
// widget that paints what the machine tells it (the lamp phase, the picture in view), pixel for
// pixel as the lamp and reel pictures were when each was a picture control of its own: unscaled from
// its top-left corner, at 100 % the picture itself, on denser screens the drawing for that density.

#include <QPixmap>
#include <QRect>
#include <QWidget>

#include <array>

namespace machineview {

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

/// The 30 lamps round the title, one widget over the title sign covering them all. It lets the
/// sign show through between the lamps. A screen reader finds it as one group, "lamp ring".
class LampRing : public QWidget {
    Q_OBJECT
public:
    explicit LampRing(QWidget *parent);

    /// Lights the six lamps of a lamp phase (1..5); 0 leaves every lamp dark, as when created.
    void setPhase(int phase);
    int phase() const { return m_phase; }
    bool isLit(int lamp) const;

    /// Where lamp n (1..30) lies, in the ring's own units: 17 x 17 at the lamp's place on the window.
    QRect lampRect(int lamp) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_phase = 0;
    /// The six lamp pictures (colour, dark or lit) as drawn for m_ratio; decoded when first painted.
    std::array<std::array<QPixmap, 2>, 3> m_pictures;
    qreal m_ratio = 0;
};

/// One reel: its six pictures on one spot, the one in view painted. Named for a screen reader by
/// the symbol in view ("reel 1: ROCK").
class Reel : public QWidget {
    Q_OBJECT
public:
    Reel(int reel, QWidget *parent);

    /// Shows the picture at position 1..6 of the reel.
    void setPicture(int position);
    int picture() const { return m_position; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_reel;
    int m_position = 1;
    /// The pictures as drawn for m_ratio, each decoded when first in view.
    std::array<QPixmap, 6> m_pictures;
    qreal m_ratio = 0;
};

} // namespace machineview
