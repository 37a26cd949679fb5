// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which controls the keyboard may reach: only what the player can see. A control that a panel
// covers, or the one-pixel helper fields, take no access keys and Tab passes them by. A focus ring
// shows where keyboard play is, or goes on when the focus rests where nobody sees it.

#include <QColor>
#include <QRegion>
#include <QWidget>

namespace keyboard {

/// A colour's relative luminance as WCAG 2 defines it: 0 for black, 1 for white.
double luminance(const QColor &c);

/// The contrast ratio of two colours as WCAG 2 defines it, from 1 (the same) to 21 (black on white).
double contrast(const QColor &a, const QColor &b);

/// What covers w, in its window's coordinates: every control shown above it in the stacking order,
/// or above one of its parents, as far as that control's own parents let it be seen. It may reach
/// beyond w (a panel over part of w), which hides what is drawn round w there too. What lets the
/// mouse through (the focus ring) covers nothing.
QRegion coveredRegion(const QWidget *w);

/// The part of w, in its window's coordinates, that its parents do not clip and no control above it
/// in the stacking order covers (coveredRegion).
QRegion seenRegion(const QWidget *w);

/// Whether any part of w is in view: w and its parents are shown, w is more than one pixel wide
/// and high, and no control above it in the stacking order covers all of it. What lets the mouse
/// through (the focus ring) covers nothing.
bool isSeen(const QWidget *w);

/// The control of window that Tab (or Backtab) reaches from `from` (the window itself when null or
/// elsewhere): the next one in the tab order that takes the focus by Tab and can be seen; nullptr
/// when there is none.
QWidget *nextSeen(QWidget *window, bool next, QWidget *from);

/// Moves the focus to the control Tab reaches from the focus. Returns false when there is none.
bool focusNextSeen(QWidget *window, bool next);

/// A ring drawn round the control that has the keyboard focus; while the focus rests where nobody
/// sees it (a one-pixel helper field, the window itself), round the control the next Tab reaches.
/// Two pixels wide, a pixel clear of the control, black or white, whichever stands out more from
/// the panel round the control. It lies over the window's client area and takes no clicks. It rings
/// only controls of its client and shows only where its control can be seen: a panel over part of
/// the control hides the ring there too. While the keys are in the window's menu bar (Alt, F10, an
/// access key of a menu) it shows nowhere; while another window has them, it stays.
class FocusRing : public QWidget {
public:
    /// parked: the fields that hold the focus out of sight.
    FocusRing(QWidget *client, QList<QWidget *> parked);

    /// The control the ring is drawn round; nullptr while none.
    QWidget *target() const { return m_target; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void updateLater();
    void follow();

    QWidget *m_client;
    QList<QWidget *> m_parked;
    QWidget *m_target = nullptr;
    QColor m_colour;
    bool m_updatePending = false;
};

} // namespace keyboard
