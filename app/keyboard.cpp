// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/keyboard.h"

#include <QApplication>
#include <QRegion>
#include <QWidget>

namespace keyboard {

bool isSeen(const QWidget *w)
{
    if (!w || !w->isVisible() || w->width() <= 1 || w->height() <= 1)
        return false;
    const QWidget *window = w->window();
    QRegion seen(QRect(w->mapTo(window, QPoint(0, 0)), w->size()));
    // Climb to the window: each parent clips, and every sibling shown above covers.
    for (const QWidget *level = w; level != window && !seen.isEmpty(); level = level->parentWidget()) {
        const QWidget *parent = level->parentWidget();
        seen &= QRect(parent->mapTo(window, QPoint(0, 0)), parent->size());
        const QObjectList &siblings = parent->children();
        for (qsizetype i = siblings.indexOf(const_cast<QWidget *>(level)) + 1; i < siblings.size(); ++i) {
            auto *above = qobject_cast<QWidget *>(siblings.at(i));
            if (above && !above->isWindow() && !above->isHidden())
                seen -= QRect(above->mapTo(window, QPoint(0, 0)), above->size());
        }
    }
    return !seen.isEmpty();
}

bool focusNextSeen(QWidget *window, bool next)
{
    QWidget *start = QApplication::focusWidget();
    if (!start || start->window() != window)
        start = window;
    QWidget *w = start;
    do {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (w != window && w->window() == window && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled()
            && !w->focusProxy() && isSeen(w)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    } while (w != start);
    return false;
}

} // namespace keyboard
