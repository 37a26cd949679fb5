// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The real message boxes, captioned with the application title.

#include "core/platform.h"

#include <QPalette>
#include <QPointer>
#include <QStringList>

class QWidget;

class MessageBoxes final : public Dialogs {
public:
    /// The boxes are shown over owner (the main window) from now on (windowstates::showOver).
    void setOwner(QWidget *owner) { m_owner = owner; }

    /// An error raised while another error box is open waits for it: the boxes come one after
    /// another, in the order the errors happened, instead of stacking up newest on top.
    void showError(const QString &text) override;
    void showMessage(const QString &text) override;

private:
    QPointer<QWidget> m_owner;
    QStringList m_pendingErrors;
    bool m_showingError = false;
};

/// Application title, font stand-ins, style and palette: what the game and its tests set up alike.
void setUpApplication();

/// The family to ask Qt for where a window names a font ("Times New Roman"): the font itself if it is
/// installed, else the first of its stand-ins (setUpApplication) that is, else the name. The face is
/// the one Qt would pick for the name; asked for by a name it does not have, Qt first has fontconfig
/// sort every installed font for a fallback, and does so again for each face it loads.
QString installedFamily(const QString &named);

/// The fixed palette every window of the game is drawn with, whatever the desktop's theme. Each
/// window sets it on itself too, every role explicit: a theme's palettes for classes of controls
/// (fields, labels, buttons), and a theme changed while the game runs, cannot reach inside.
QPalette gamePalette();
