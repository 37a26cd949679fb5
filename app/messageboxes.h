// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The real message boxes, captioned with the application title.

#include "core/platform.h"

#include <QStringList>

class MessageBoxes final : public Dialogs {
public:
    /// An error raised while another error box is open waits for it: the boxes come one after
    /// another, in the order the errors happened, instead of stacking up newest on top.
    void showError(const QString &text) override;
    void showMessage(const QString &text) override;

private:
    QStringList m_pendingErrors;
    bool m_showingError = false;
};

/// Application title, font stand-ins, style: what the game and its tests set up alike.
void setUpApplication();
