// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The floor for start-up, memory and idle figures: an empty Qt main window, shown as the game
// shows its own, with nothing else in the program.

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    // Restored where and as large as the game's window, then maximised: where nothing maximises a
    // window (X11 without a window manager) both keep that size, and hold pictures of the same size.
    window.setGeometry(44, 131, 1036, 780);
    window.showMaximized();
    return app.exec();
}
