// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The game's pictures on screens of any density. Each picture is compiled in at its size
// (name.png) and drawn again at twice and three times it (name@2x.png, name@3x.png): a screen scaled
// by 125 % to 300 % gets the drawing that fits, so pictures keep edges as sharp as the text's
// instead of being blown up from the small one. At 100 % everything is as it always was.

#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QString>

namespace pictures {

/// The file of the picture at path drawn at scale (2 or 3): ":/pictures/reel1@2x.png".
QString atScale(const QString &path, int scale);

/// The picture at path for a device pixel ratio: the 1x picture at ratio 1 (and for a picture
/// that has no larger drawing), the 2x or 3x drawing at 2 and 3, and between them the 3x drawing
/// scaled down to the exact device size; its ratio is set so that it covers the 1x picture's place.
QPixmap forRatio(const QString &path, qreal ratio);

/// One of the game's pictures (all PNG), as QPixmap(path) would give it, kept in QPixmapCache as
/// that does. Read as PNG only: Qt, asked to read a file of a format it is not told, loads every
/// image plug-in it has (SVG, GIF, JPEG, ICO and their libraries) to ask each about it, and the
/// game would carry them all from its first picture on.
QPixmap read(const QString &path);
/// A window's icon from one of the game's pictures, as QIcon(path) would make it: the picture, and
/// beside it on a dense screen the drawing for its ratio.
QIcon windowIcon(const QString &path);

/// A button's glyph: the picture at normal, greyed as the picture at disabled, each drawn for the
/// ratio of the screen it is shown on (as forRatio); at 100 % the pictures themselves.
QIcon glyph(const QString &normal, const QString &disabled);
/// The same, where the glyph and its greyed look are two parts of one picture (in its 1x units).
QIcon glyph(const QString &path, QRect normalPart, QRect disabledPart);

/// A picture control: shows its picture unscaled from its top-left corner (or stretched to its
/// size), at 100 % exactly as a plain label does, on denser screens from the drawing for that density.
/// pixmap() stays the 1x picture, read when the control is first shown.
class Picture : public QLabel {
public:
    Picture(const QString &path, QWidget *parent);

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void load();

    QString m_path;
    bool m_loaded = false;
    QPixmap m_shown;
    qreal m_shownRatio = 0;
};

} // namespace pictures
