// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A race that ThreadSanitizer must still report through the suppressions of scripts/sanitize.sh:
// one variable written without synchronisation by our own code in a task on one of QThreadPool's
// threads and by our own code in a timer's slot, run by Qt's (GLib) event loop. Both stacks pass
// through the uninstrumented Qt and GLib whose calls tsan.supp ignores; should the suppressions
// ever hide this, they would hide a race in the game's code too, and the script says so.

#include <QCoreApplication>
#include <QThreadPool>
#include <QTimer>

// Read at the end, so that neither write can be left out.
int shared = 0;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QThreadPool::globalInstance()->start([] { shared = 1; });
    QTimer::singleShot(0, &app, [] {
        shared = 2;
        QCoreApplication::quit();
    });
    const int status = app.exec();
    QThreadPool::globalInstance()->waitForDone();
    return status + (shared == 0);
}
