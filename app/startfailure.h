// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Why the game cannot start, told where the player sees it: on standard error, which the launcher
// keeps in the game directory's log, and in the game's own error box, which needs nothing beyond
// the game itself. A start from the menu has no terminal, and a clean system has no other tool for
// a box (no notify-send, zenity, kdialog or xmessage).

#include "core/platform.h"

#include <QString>

namespace startfailure {

/// The exit status of a start that failed and said why; the launcher shows nothing more for it.
constexpr int Status = 1;

/// The box's text for reason.
QString text(const QString &reason);

/// Writes "zandavo: " and reason on standard error, then shows text(reason) in an error box through
/// dialogs and waits until it is closed. Returns Status.
int tell(const QString &reason, Dialogs &dialogs);

} // namespace startfailure

/// The boxes of start-up, before the window is shown: each also goes to standard error, and
/// whether any was shown tells whether the start failed.
class StartDialogs final : public Dialogs {
public:
    explicit StartDialogs(Dialogs &boxes) : m_boxes(boxes) {}
    void showError(const QString &text) override;
    void showMessage(const QString &text) override;
    /// True once a box was shown.
    bool told() const { return m_told; }

private:
    Dialogs &m_boxes;
    bool m_told = false;
};

/// The game's boxes with every error also on standard error, so that the launcher's log says what
/// went wrong in a start from the menu (a roster file that cannot be opened, say).
class LoggedDialogs final : public Dialogs {
public:
    explicit LoggedDialogs(Dialogs &boxes) : m_boxes(boxes) {}
    void showError(const QString &text) override;
    void showMessage(const QString &text) override { m_boxes.showMessage(text); }

private:
    Dialogs &m_boxes;
};
