// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What screen readers are told beyond the controls' own names: the lamp ring is one group, "lamp
// ring", each reel a picture named by the symbol in view, and what happens where no focus goes (a
// reel coming to rest with nothing to press next) is said as a notification. The names are the
// widgets' own; Qt knows only their roles from here.

#include <QWidget>

namespace accessibility {

/// Registers the game's accessible interfaces with Qt; once per application, before windows exist.
void install();

/// Says a line through the screen reader, when one listens, as a desktop notification is said:
/// Orca speaks a notification the moment it is shown. It takes no room, paints nothing and takes
/// neither clicks nor the focus.
class Announcer : public QWidget {
    Q_OBJECT
public:
    explicit Announcer(QWidget *parent);

    /// Says text now; the last line said stays its name.
    void say(const QString &text);
};

} // namespace accessibility
