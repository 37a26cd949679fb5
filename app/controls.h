// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The window's controls are described by tables of rows (name, kind, parent, place, size, text, look)
// and built from them, so the tables read like the layout they produce.

#include <QColor>
#include <QFrame>
#include <QGroupBox>
#include <QHash>
#include <QRect>
#include <QString>
#include <span>

class QWidget;

namespace controls {

enum class Kind {
    Label,       ///< text drawn on the parent; sized to its text unless a size is given
    Edit,        ///< single-line field
    Button,
    OkButton,    ///< "OK" with the green check mark; a default button
    DoorButton,  ///< a button with the door glyph beside its caption
    Panel,       ///< raised one-pixel bevel, button face unless coloured
    GroupBox,    ///< captioned, flat frame
    ListBox,
    ProgressBar,
    Image,       ///< a picture shown unscaled from its top-left corner
};

enum Flag : unsigned {
    None = 0,
    Hidden = 1u << 0,      ///< not visible when created
    ReadOnly = 1u << 1,
    Borderless = 1u << 2,  ///< an edit without any border
    ArrowCursor = 1u << 3, ///< a button that keeps the arrow cursor instead of the cross-hair
    NoBevel = 1u << 4,     ///< a panel without bevel
    BorderLine = 1u << 5,  ///< a panel with a one-line border round its bevel
    Stretch = 1u << 6,     ///< a picture stretched to the control's size
    Bold = 1u << 8,
    Italic = 1u << 9,
    Underline = 1u << 10,
};

/// Colours as 0xAARRGGBB; 0 means "the parent's" (or the control's usual colour).
using Rgb = quint32;
constexpr Rgb Black = 0xff000000, White = 0xffffffff, Blue = 0xff0000ff, Red = 0xffff0000,
              Lime = 0xff00ff00, Silver = 0xffc0c0c0, Fuchsia = 0xffff00ff, Purple = 0xff800080,
              Yellow = 0xffffff00, Green = 0xff008000, ButtonFace = 0xfff0f0f0,
              InactiveCaptionText = 0xffd4d0c8;

struct Row {
    const char *name;
    Kind kind;
    const char *parent; ///< nullptr: the window's client area
    int x, y, w, h;     ///< w and h 0: sized to the content
    const char *text;   ///< UTF-8; a picture's resource path for an image
    const char *font = nullptr; ///< family; nullptr: the parent's font
    int px = 0;                 ///< character height in pixels
    unsigned flags = None;
    Rgb colour = 0;     ///< text colour
    Rgb background = 0;
};

/// Creates the rows' controls under root in table order, which is also their stacking order from
/// the bottom, and adds them to byName under their names in lower case, for look-up ignoring case.
/// A row's parent is looked up there too.
void build(QWidget *root, std::span<const Row> rows, QHash<QString, QWidget *> &byName);

/// Places a top-level window so that its frame, not its client area, lies at outer's place with
/// outer's size. The frame is guessed absent at first and corrected once the window system reports
/// the real one (after the window is shown, or restored when it was shown maximised); the window is
/// corrected again only should its frame change, so the player's own moves and sizes stay. Only
/// where programs place their windows (X11): on Wayland the window keeps the size asked for first.
void placeByFrame(QWidget *window, QRect outer);

/// Keeps a top-level window's frame, not its client area, centred on its screen's work area: placed
/// when shown, and again once the window has its final size and the window system reports the real
/// frame. The player's own moves stay.
void centreByFrame(QWidget *window);

/// A group box as the game draws it: filled with its colour, a single-line frame, the caption on it.
class FlatGroupBox : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent *) override;
};

/// A panel with an optional one-line border drawn round its bevel.
class Panel : public QFrame {
public:
    Panel(QWidget *parent, bool bevel, bool borderLine);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_borderLine;
};

} // namespace controls
