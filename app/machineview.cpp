// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/machineview.h"

#include "app/pictures.h"
#include "machine/reels.h"

#include <QPaintEvent>
#include <QPainter>

namespace machineview {

namespace {

constexpr QSize LampSize(17, 17);

/// The ring's place on the window: the smallest rectangle round all 30 lamps.
QRect ringPlace()
{
    QRect ring;
    for (int n = 1; n <= reels::Lamps; ++n) {
        const auto [x, y] = lampPlace(n);
        ring |= QRect(QPoint(x, y), LampSize);
    }
    return ring;
}

QString lampPicture(LampColour colour, bool lit)
{
    static const char *const files[3][2] = {
        {":/pictures/lamp_red_dark.png", ":/pictures/lamp_red_lit.png"},
        {":/pictures/lamp_green_dark.png", ":/pictures/lamp_green_lit.png"},
        {":/pictures/lamp_yellow_dark.png", ":/pictures/lamp_yellow_lit.png"},
    };
    return QString::fromLatin1(files[int(colour)][lit ? 1 : 0]);
}

/// A picture as a picture control showed it: at 100 % the file itself, on a denser screen the
/// drawing for that density.
QPixmap pictureFor(const QString &path, qreal ratio)
{
    return ratio <= 1.0 ? pictures::read(path) : pictures::forRatio(path, ratio);
}

/// Draws a picture unscaled from the top-left corner of a place, cut off at the place's edges,
/// blended the way a picture control of that place draws it.
void drawIn(QPainter &painter, const QRect &place, const QPixmap &picture, qreal ratio)
{
    painter.setRenderHint(QPainter::SmoothPixmapTransform, ratio > 1.0);
    painter.setClipRect(place);
    painter.drawPixmap(place.topLeft(), picture);
}

} // namespace

LampRing::LampRing(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Lamps"));
    setGeometry(ringPlace());
    // The sign beneath shows between the lamps.
    setAccessibleName(QStringLiteral("lamp ring"));
    setAccessibleDescription(QStringLiteral("30 lamps round the title ZANDAVO; they chase round while a reel turns"));
}

void LampRing::setPhase(int phase)
{
    if (phase == m_phase)
        return;
    // Only the lamps that change are painted again: the six going dark and the six lighting up.
    QRegion changed;
    for (int p : {m_phase, phase}) {
        if (p > 0) {
            for (int n : reels::litLamps(p))
                changed += lampRect(n);
        }
    }
    m_phase = phase;
    update(changed);
}

bool LampRing::isLit(int lamp) const
{
    return m_phase > 0 && (lamp - m_phase) % reels::LampPhases == 0 && lamp >= 1 && lamp <= reels::Lamps;
}

QRect LampRing::lampRect(int lamp) const
{
    const auto [x, y] = lampPlace(lamp);
    return QRect(QPoint(x, y) - ringPlace().topLeft(), LampSize);
}

void LampRing::paintEvent(QPaintEvent *event)
{
    const qreal ratio = devicePixelRatioF();
    if (ratio != m_ratio) {
        // Drawn again only when the window moves to a screen of another density.
        for (auto &pair : m_pictures)
            pair = {};
        m_ratio = ratio;
    }
    QPainter painter(this);
    for (int n = 1; n <= reels::Lamps; ++n) {
        const QRect place = lampRect(n);
        if (!event->region().intersects(place))
            continue;
        const LampColour colour = lampColour(n);
        const bool lit = isLit(n);
        QPixmap &picture = m_pictures[int(colour)][lit ? 1 : 0];
        if (picture.isNull())
            picture = pictureFor(lampPicture(colour, lit), ratio);
        // A lamp's bitmap holds two glyphs side by side: the lamp's place shows the left one and a
        // column of the right one.
        drawIn(painter, place, picture, ratio);
    }
}

Reel::Reel(int reel, QWidget *parent) : QWidget(parent), m_reel(reel)
{
    setObjectName(QStringLiteral("Reel%1").arg(reel));
    setGeometry(16 + 120 * (reel - 1), 19, 105, 94);
    setAccessibleName(QStringLiteral("reel %1: %2").arg(reel).arg(reels::symbolText(m_position)));
}

void Reel::setPicture(int position)
{
    if (position == m_position || position < 1 || position > reels::PicturesPerReel)
        return;
    m_position = position;
    // The name turns with the reel: a screen reader reads the symbol in view.
    setAccessibleName(QStringLiteral("reel %1: %2").arg(m_reel).arg(reels::symbolText(position)));
    update();
}

void Reel::paintEvent(QPaintEvent *)
{
    const qreal ratio = devicePixelRatioF();
    if (ratio != m_ratio) {
        m_pictures = {};
        m_ratio = ratio;
    }
    QPixmap &picture = m_pictures[m_position - 1];
    if (picture.isNull())
        picture = pictureFor(QStringLiteral(":/pictures/reel%1.png").arg(m_position), ratio);
    QPainter painter(this);
    drawIn(painter, rect(), picture, ratio);
}

} // namespace machineview
