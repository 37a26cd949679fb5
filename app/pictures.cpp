// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/pictures.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmapCache>
#include <QSet>
#include <QtMath>

#include <algorithm>

namespace pictures {

QString atScale(const QString &path, int scale)
{
    QString file = path;
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    file.insert(dot < 0 ? file.size() : dot, QStringLiteral("@%1x").arg(scale));
    return file;
}

namespace {

/// A flat picture of few colours (the lamps, the door, the program's icon): pixel art, whose
/// edges stay crisp only when it is scaled without blending.
bool isFlat(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            colours.insert(image.pixel(x, y));
            if (colours.size() > 16)
                return false;
        }
    }
    return true;
}

} // namespace

QPixmap forRatio(const QString &path, qreal ratio)
{
    QPixmap one = read(path);
    if (ratio <= 1.0 || one.isNull())
        return one;
    // The drawing made for the ratio; between them the largest one, which loses least when it is
    // scaled down to the device pixels.
    const bool whole = qFuzzyCompare(ratio, qreal(qRound(ratio)));
    const int scale = whole ? std::min(3, qRound(ratio)) : 3;
    QPixmap drawn = read(atScale(path, scale));
    if (drawn.isNull())
        return one;
    const QSize device = (QSizeF(one.size()) * ratio).toSize();
    if (drawn.size() != device) {
        const Qt::TransformationMode mode = isFlat(one.toImage()) ? Qt::FastTransformation : Qt::SmoothTransformation;
        drawn = drawn.scaled(device, Qt::IgnoreAspectRatio, mode);
    }
    drawn.setDevicePixelRatio(ratio);
    return drawn;
}

namespace {

/// A glyph drawn from the pictures at the ratio it is asked for, also between 1, 2 and 3, where
/// Qt's own icons would blow up the 1x picture. A part of the picture may be the glyph.
class GlyphEngine : public QIconEngine {
public:
    GlyphEngine(const QString &normal, QRect normalPart, const QString &disabled, QRect disabledPart)
        : m_normal(normal), m_disabled(disabled), m_normalPart(normalPart), m_disabledPart(disabledPart)
    {
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize &, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        const bool disabled = mode == QIcon::Disabled && !m_disabled.isEmpty();
        const QString &path = disabled ? m_disabled : m_normal;
        const QRect part = disabled ? m_disabledPart : m_normalPart;
        QPixmap whole = forRatio(path, std::max<qreal>(scale, 1.0));
        const qreal ratio = whole.devicePixelRatio();
        if (part.isNull())
            return whole;
        whole.setDevicePixelRatio(1);
        const QRect device(qRound(part.x() * ratio), qRound(part.y() * ratio), qRound(part.width() * ratio),
                           qRound(part.height() * ratio));
        QPixmap glyph = whole.copy(device);
        glyph.setDevicePixelRatio(ratio);
        return glyph;
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, scaledPixmap(rect.size() * ratio, mode, state, ratio));
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const QSize glyph = m_normalPart.isNull() ? pictures::read(m_normal).size() : m_normalPart.size();
        return glyph.boundedTo(size);
    }

    QIconEngine *clone() const override { return new GlyphEngine(*this); }

private:
    QString m_normal, m_disabled;
    QRect m_normalPart, m_disabledPart;
};

} // namespace

QPixmap read(const QString &path)
{
    QPixmap pixmap;
    if (QPixmapCache::find(path, &pixmap))
        return pixmap;
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    pixmap = QPixmap::fromImage(reader.read());
    if (!pixmap.isNull())
        QPixmapCache::insert(path, pixmap);
    return pixmap;
}

QIcon windowIcon(const QString &path)
{
    QIcon icon{read(path)};
    // Beside it, as QIcon adds for a file, the drawing for the densest screen's ratio rounded up.
    const int scale = std::min(3, qCeil(qGuiApp->devicePixelRatio()));
    if (scale > 1)
        icon.addPixmap(read(atScale(path, scale)));
    return icon;
}

QIcon glyph(const QString &normal, const QString &disabled)
{
    return QIcon(new GlyphEngine(normal, {}, disabled, {}));
}

QIcon glyph(const QString &path, QRect normalPart, QRect disabledPart)
{
    return QIcon(new GlyphEngine(path, normalPart, path, disabledPart));
}

Picture::Picture(const QString &path, QWidget *parent) : QLabel(parent), m_path(path)
{
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void Picture::load()
{
    if (!m_loaded) {
        m_loaded = true;
        setPixmap(read(m_path));
    }
}

void Picture::showEvent(QShowEvent *event)
{
    // Read when first shown: a picture on a panel that comes up later costs nothing at start.
    load();
    QLabel::showEvent(event);
}

void Picture::paintEvent(QPaintEvent *event)
{
    load(); // drawn without being shown (QWidget::render)
    const qreal ratio = devicePixelRatioF();
    if (ratio <= 1.0) {
        QLabel::paintEvent(event);
        return;
    }
    // Drawn again only when the window moves to a screen of another density.
    if (ratio != m_shownRatio) {
        m_shown = forRatio(m_path, ratio);
        m_shownRatio = ratio;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect area = contentsRect();
    if (hasScaledContents())
        painter.drawPixmap(area, m_shown);
    else
        painter.drawPixmap(area.topLeft(), m_shown);
}

} // namespace pictures
