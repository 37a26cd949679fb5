// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/windowstates.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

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
    // Qt's Wayland window takes the token from the environment when it asks to be activated.
    const bool token = !activationToken.isEmpty() && !programPlacesWindows();
    if (token)
        qputenv("XDG_ACTIVATION_TOKEN", activationToken.toUtf8());
    window->activateWindow();
    if (token)
        qunsetenv("XDG_ACTIVATION_TOKEN");
}

bool isBeingMappedAgain(const QWidget *window)
{
    const Keeper *keeper = keeperOf(window);
    return keeper && keeper->mappingAgain();
}

} // namespace windowstates
