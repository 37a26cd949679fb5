// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/windowstates.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace windowstates {

namespace {

constexpr Qt::WindowStates Kept = Qt::WindowMaximized | Qt::WindowFullScreen;

class Keeper : public QObject {
public:
    explicit Keeper(QWidget *window) : QObject(window), m_window(window)
    {
        setObjectName(QStringLiteral("WindowStateKeeper"));
        window->installEventFilter(this);
    }

    /// Minimised, as far as the game knows, and not yet back.
    bool minimised() const { return m_minimised; }
    /// What the window was when it was minimised.
    Qt::WindowStates before() const { return m_before; }
    bool mappingAgain() const { return m_mappingAgain; }

    void mapAgain()
    {
        // A compositor without window activation (weston) gives a program no way to bring its
        // minimised window back but to map it anew: it then shows it on top, as a new window.
        m_mappingAgain = true;
        const Qt::WindowStates states = m_before;
        m_window->hide();
        m_window->setWindowState(states);
        m_window->show();
        m_mappingAgain = false;
        m_minimised = false;
        m_before = {};
    }

    /// The states the window has while in view: those it had before it was minimised.
    void comeBack()
    {
        const bool was = m_minimised;
        m_minimised = false;
        const Qt::WindowStates before = std::exchange(m_before, {});
        if (was && before && !(m_window->windowState() & before))
            m_window->setWindowState((m_window->windowState() & ~Qt::WindowMinimized) | before);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window)
            return false;
        if (event->type() == QEvent::Show && !m_watching && m_window->windowHandle()) {
            m_watching = true;
            m_last = m_window->windowHandle()->windowStates();
            // Qt's window tells every state it is asked for at once, the minimising too, which the
            // widget never hears of on Wayland: the compositor's answer comes in its place.
            connect(m_window->windowHandle(), &QWindow::windowStateChanged, this, [this] { statesChanged(); });
        } else if (event->type() == QEvent::WindowActivate && m_minimised) {
            // Activated: the player brought it back. Later, for the window's state to settle first.
            QTimer::singleShot(0, this, [this] { comeBack(); });
        }
        return false;
    }

private:
    void statesChanged()
    {
        const Qt::WindowStates states = m_window->windowHandle()->windowStates();
        if ((states & Qt::WindowMinimized) && !(m_last & Qt::WindowMinimized)) {
            m_minimised = true;
            m_before = m_last & Kept;
        } else if (m_minimised && !(states & Qt::WindowMinimized) && programPlacesWindows()) {
            // Restored by the window system (X11). A Wayland compositor never tells "minimised":
            // its next word drops the state while the window is still hidden, and only the
            // window's activation says that it is back.
            m_minimised = false;
            m_before = {};
        }
        m_last = states;
    }

    QWidget *m_window;
    Qt::WindowStates m_last;
    Qt::WindowStates m_before;
    bool m_minimised = false;
    bool m_watching = false;
    bool m_mappingAgain = false;
};

Keeper *keeperOf(const QWidget *window)
{
    return window ? window->findChild<Keeper *>(QStringLiteral("WindowStateKeeper"), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

class Over : public QObject {
public:
    Over(QWidget *window, QWidget *owner) : QObject(window), m_window(window), m_owner(owner)
    {
        setObjectName(QStringLiteral("ShownOver"));
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Sent after the window system's window is made and before it is mapped: the window
        // system hears of the owner as it maps the window.
        if (watched == m_window && event->type() == QEvent::Show && m_window->windowHandle()) {
            const bool inView = m_owner && m_owner->isVisible() && !m_owner->isMinimized() && m_owner->windowHandle();
            m_window->windowHandle()->setTransientParent(inView ? m_owner->windowHandle() : nullptr);
            tellX11Owner(inView ? m_owner.data() : nullptr);
            // Qt's X11 window drops the name of a plain window's owner as it maps it: named again
            // once mapped, which the window manager takes as well.
            QTimer::singleShot(0, this, [this, owner = QPointer<QWidget>(inView ? m_owner.data() : nullptr)] {
                if (m_window->isVisible())
                    tellX11Owner(owner);
            });
        }
        return false;
    }

private:
    /// Qt's X11 window names its transient parent to the window manager for dialogs only; a plain
    /// window (the about box, with its minimise and maximise buttons) is named here.
    void tellX11Owner(QWidget *owner)
    {
        auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
        if (!connection || m_window->windowType() != Qt::Window)
            return;
        const auto xid = xcb_window_t(m_window->winId());
        if (owner) {
            const auto ownerXid = xcb_window_t(owner->winId());
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xid, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32,
                                1, &ownerXid);
        } else {
            xcb_delete_property(connection, xid, XCB_ATOM_WM_TRANSIENT_FOR);
        }
        xcb_flush(connection);
    }

    QWidget *m_window;
    QPointer<QWidget> m_owner;
};

/// Asks an X11 window manager to activate window as a pager or task bar does (_NET_ACTIVE_WINDOW,
/// source 2). Qt's own request speaks for the program (source 1) with the time of the last event
/// the game saw, which is older than the player's last click elsewhere: a window manager that keeps
/// programs from taking the focus (openbox) refuses it, and the game stays behind. A later start is
/// the player's own wish, as a click on the task bar is. False where the window system is no X11.
bool askX11WindowManager(QWidget *window)
{
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection || !window->windowHandle())
        return false;
    const auto atom = [connection](const char *name) -> xcb_atom_t {
        xcb_intern_atom_reply_t *reply =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, false, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return found;
    };
    const auto xid = xcb_window_t(window->winId());
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, xid), nullptr);
    if (!geometry)
        return false;
    const xcb_window_t root = geometry->root;
    std::free(geometry);
    const xcb_atom_t active = atom("_NET_ACTIVE_WINDOW");
    if (active == XCB_ATOM_NONE)
        return false;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xid;
    message.type = active;
    message.data.data32[0] = 2; // a pager's request: the player's
    message.data.data32[1] = XCB_CURRENT_TIME;
    message.data.data32[2] = XCB_NONE;
    xcb_send_event(connection, false, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(connection);
    return true;
}

/// How long the window system is given to hand the focus over before the game asks for the
/// player's attention instead.
constexpr int ActivationGraceMs = 1500;

} // namespace

bool programPlacesWindows()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void keepOverMinimise(QWidget *window)
{
    if (!keeperOf(window))
        new Keeper(window);
}

void bringToFront(QWidget *window, const QString &activationToken)
{
    Keeper *keeper = keeperOf(window);
    if (keeper && keeper->minimised() && !programPlacesWindows()) {
        keeper->mapAgain();
    } else {
        Qt::WindowStates states = window->windowState() & ~Qt::WindowMinimized;
        if (keeper && keeper->minimised())
            states |= keeper->before();
        window->setWindowState(states | Qt::WindowActive);
        window->show();
        if (keeper)
            keeper->comeBack();
    }
    window->raise();
    askX11WindowManager(window);
    // Qt's Wayland window takes the token from the environment when it asks to be activated. On X11
    // without a window manager Qt's request gives the window the focus itself.
    const bool token = !activationToken.isEmpty() && !programPlacesWindows();
    if (token)
        qputenv("XDG_ACTIVATION_TOKEN", activationToken.toUtf8());
    window->activateWindow();
    if (token)
        qunsetenv("XDG_ACTIVATION_TOKEN");
    // Where the window system keeps the focus where it is (a Wayland start without a launcher's
    // token), the game at least asks for the player's attention (urgent hint, a flashing task bar
    // entry) rather than stay behind without a word.
    QTimer::singleShot(ActivationGraceMs, window, [window = QPointer<QWidget>(window)] {
        if (window && window->isVisible() && !window->isActiveWindow())
            QApplication::alert(window);
    });
}

void showOver(QWidget *window, QWidget *owner)
{
    if (owner && !window->findChild<Over *>(QStringLiteral("ShownOver"), Qt::FindDirectChildrenOnly))
        new Over(window, owner);
}

QWindow *shownOver(const QWidget *window)
{
    return window->windowHandle() ? window->windowHandle()->transientParent() : nullptr;
}

bool isBeingMappedAgain(const QWidget *window)
{
    const Keeper *keeper = keeperOf(window);
    return keeper && keeper->mappingAgain();
}

} // namespace windowstates
