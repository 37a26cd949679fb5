// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QRegularExpression>
#include <QWidget>

namespace accessibility {

namespace {

const QString ClientAreaName = QStringLiteral("ClientArea");

/// The lamp ring: one group with the ring's place; the lamps themselves tell a listener nothing.
class LampRing : public QAccessibleInterface {
public:
    explicit LampRing(QWidget *client) : m_client(client) {}

    bool isValid() const override { return m_client; }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_client ? m_client->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_client); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            return QStringLiteral("lamp ring");
        case QAccessible::Description:
            return QStringLiteral("30 lamps round the title ZANDAVO; they chase round while a reel turns");
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        QRect ring;
        for (QWidget *w : lamps())
            ring |= QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
        return ring;
    }
    QAccessible::Role role() const override { return QAccessible::Grouping; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.invisible = !m_client || !m_client->isVisible();
        return s;
    }

    QList<QWidget *> lamps() const
    {
        QList<QWidget *> list;
        if (m_client) {
            for (QObject *o : m_client->children()) {
                auto *w = qobject_cast<QWidget *>(o);
                if (w && isLamp(w))
                    list << w;
            }
        }
        return list;
    }

private:
    QPointer<QWidget> m_client;
};

/// The main window's client area with its lamps folded into the one lamp ring, where the first
/// lamp lies in the stacking order.
class ClientArea : public QAccessibleWidget {
public:
    explicit ClientArea(QWidget *w) : QAccessibleWidget(w, QAccessible::Client) {}
    ~ClientArea() override
    {
        if (m_ringId)
            QAccessible::deleteAccessibleInterface(m_ringId);
    }

    int childCount() const override { return int(children().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<QObject *> list = children();
        if (index < 0 || index >= list.size())
            return nullptr;
        return list.at(index) ? QAccessible::queryAccessibleInterface(list.at(index)) : ring();
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (child == m_ring)
            return int(children().indexOf(nullptr));
        return int(children().indexOf(child ? child->object() : nullptr));
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        QAccessibleInterface *hit = QAccessibleWidget::childAt(x, y);
        if (hit && hit->object() && isLamp(qobject_cast<QWidget *>(hit->object())))
            return ring();
        return hit;
    }

private:
    /// The child widgets in stacking order, the lamps replaced by one null entry for the ring.
    QList<QObject *> children() const
    {
        QList<QObject *> list;
        bool ringAdded = false;
        for (QObject *o : widget()->children()) {
            auto *w = qobject_cast<QWidget *>(o);
            if (!w || w->isWindow())
                continue;
            if (isLamp(w)) {
                if (!ringAdded)
                    list << nullptr;
                ringAdded = true;
                continue;
            }
            list << w;
        }
        return list;
    }

    QAccessibleInterface *ring() const
    {
        if (!m_ring) {
            m_ring = new LampRing(widget());
            m_ringId = QAccessible::registerAccessibleInterface(m_ring);
        }
        return m_ring;
    }

    mutable LampRing *m_ring = nullptr;
    mutable QAccessible::Id m_ringId = 0;
};

QAccessibleInterface *factory(const QString &, QObject *object)
{
    auto *w = qobject_cast<QWidget *>(object);
    if (w && w->objectName() == ClientAreaName && w->window() != w)
        return new ClientArea(w);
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

bool isLamp(const QWidget *w)
{
    static const QRegularExpression lamp(QStringLiteral("^(Im|i)([1-9]|[12][0-9]|30)$"));
    return w && lamp.match(w->objectName()).hasMatch();
}

} // namespace accessibility
