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

} // namespace accessibility
