// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/accessibility.h"

#include "app/machineview.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace accessibility {

namespace {

/// Asked only while an assistive technology listens, once for each widget it meets.
QAccessibleInterface *factory(const QString &className, QObject *object)
{
    if (className == QLatin1String(machineview::LampRing::staticMetaObject.className()))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Grouping);
    if (className == QLatin1String(machineview::Reel::staticMetaObject.className()))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Graphic);
    if (className == QLatin1String(Announcer::staticMetaObject.className()))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Notification);
    return nullptr;
}

} // namespace

void install()
{
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(factory);
        installed = true;
    }
}

Announcer::Announcer(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Announcer"));
    // One pixel in the white corner left of the title sign: nothing is drawn there, and it covers
    // nothing, for the mouse or for the keyboard's rules of what is in view.
    setGeometry(0, 0, 1, 1);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void Announcer::say(const QString &text)
{
    setAccessibleName(text);
    if (!QAccessible::isActive())
        return;
    // A screen reader speaks a notification when it comes into view (AT-SPI's "showing").
    hide();
    show();
}

} // namespace accessibility
