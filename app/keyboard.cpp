// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/keyboard.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QRegion>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace keyboard {

namespace {

constexpr int Gap = 1;   ///< clear pixels between the control and its ring
constexpr int Width = 2; ///< the ring's width
constexpr int Reach = Gap + Width;

/// What the control stands on: the colour of the nearest parent that paints its background.
QColor surroundings(const QWidget *w)
{
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        if (p->autoFillBackground() || p->isWindow())
            return p->palette().color(QPalette::Window);
    }
    return Qt::white;
}

/// w's place in its window's coordinates. Only the window itself and w's parents are mapped to:
/// mapping to a widget that is not a parent is undefined.
QRect placeInWindow(const QWidget *w)
{
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

/// The part of w's place that its parents do not clip, in its window's coordinates.
QRect shownPart(const QWidget *w)
{
    QRect shown = placeInWindow(w);
    for (const QWidget *p = w; !p->isWindow() && !shown.isEmpty(); p = p->parentWidget())
        shown &= placeInWindow(p->parentWidget());
    return shown;
}

} // namespace

double luminance(const QColor &c)
{
    const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QRegion coveredRegion(const QWidget *w)
{
    QRegion covered;
    // Climb to the window: every sibling shown above covers, as far as its parent shows it.
    for (const QWidget *level = w; !level->isWindow(); level = level->parentWidget()) {
        const QWidget *parent = level->parentWidget();
        const QRect shown = shownPart(parent);
        const QObjectList &siblings = parent->children();
        for (qsizetype i = siblings.indexOf(const_cast<QWidget *>(level)) + 1; i < siblings.size(); ++i) {
            auto *above = qobject_cast<QWidget *>(siblings.at(i));
            if (above && !above->isWindow() && !above->isHidden() && !above->testAttribute(Qt::WA_TransparentForMouseEvents))
                covered += placeInWindow(above) & shown;
        }
    }
    return covered;
}

QRegion seenRegion(const QWidget *w)
{
    const QRect shown = shownPart(w);
    return shown.isEmpty() ? QRegion() : QRegion(shown) - coveredRegion(w);
}

bool isSeen(const QWidget *w)
{
    return w && w->isVisible() && w->width() > 1 && w->height() > 1 && !seenRegion(w).isEmpty();
}

QWidget *nextSeen(QWidget *window, bool next, QWidget *from)
{
    QWidget *start = from;
    if (!start || start->window() != window)
        start = window;
    QWidget *w = start;
    do {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (w != window && w->window() == window && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled()
            && !w->focusProxy() && isSeen(w))
            return w;
    } while (w != start);
    return nullptr;
}

bool focusNextSeen(QWidget *window, bool next)
{
    QWidget *w = nextSeen(window, next, QApplication::focusWidget());
    if (!w)
        return false;
    w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

FocusRing::FocusRing(QWidget *client, QList<QWidget *> parked) : QWidget(client), m_client(client), m_parked(std::move(parked))
{
    setObjectName(QStringLiteral("FocusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    connect(qApp, &QApplication::focusChanged, this, [this] { updateLater(); });
    qApp->installEventFilter(this);
}

bool FocusRing::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::EnabledChange:
    case QEvent::WindowActivate:
        // Panels come and go and controls with them; pictures and lamps change nothing here.
        if (watched != this && !qobject_cast<QLabel *>(watched) && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window() == window())
            updateLater();
        break;
    default:
        break;
    }
    return false;
}

void FocusRing::updateLater()
{
    if (m_updatePending)
        return;
    m_updatePending = true;
    QTimer::singleShot(0, this, [this] {
        m_updatePending = false;
        follow();
    });
}

void FocusRing::follow()
{
    QWidget *window = m_client->window();
    // The window's own focus, kept while another window (the about box, a message box) is active.
    QWidget *focus = window->focusWidget();
    QWidget *target = nullptr;
    // Outside the client the focus is in the menu bar (Alt, F10, an access key of the menu): the
    // keys are there, and no control of the game is theirs.
    const bool inMenuBar = focus && focus != window && !m_client->isAncestorOf(focus);
    if (!inMenuBar && focus && focus != window && !m_parked.contains(focus) && isSeen(focus))
        target = focus;
    else if (!inMenuBar && window->isVisible())
        target = nextSeen(window, true, focus); // where the next Tab goes
    // Only a control of the client area has a place there (not the menu, not another window).
    if (target && !m_client->isAncestorOf(target))
        target = nullptr;
    m_target = target;
    if (!target) {
        hide();
        return;
    }
    const QColor around = surroundings(target);
    // Black or white, whichever stands out more: at least 4.5:1 against any colour.
    m_colour = contrast(around, Qt::black) >= contrast(around, Qt::white) ? QColor(Qt::black) : QColor(Qt::white);
    const QRect place(target->mapTo(m_client, QPoint(0, 0)), target->size());
    const QRect ringPlace = place.adjusted(-Reach, -Reach, Reach, Reach);
    setGeometry(ringPlace);
    QRegion ring = QRegion(rect()) - QRegion(rect().adjusted(Width, Width, -Width, -Width));
    // Under a panel over part of the control the ring is hidden with the control.
    ring -= coveredRegion(target).translated(-m_client->mapTo(window, ringPlace.topLeft()));
    if (ring.isEmpty()) {
        hide();
        return;
    }
    setMask(ring);
    raise();
    show();
    update();
}

void FocusRing::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_colour);
}

} // namespace keyboard
