// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One game per roster file. Two games on one file each keep their own list and overwrite each
// other's records, so the first start holds a lock for the whole run and a second start on the same
// file changes nothing: it asks the running game to come to the front and exits, or, when the running
// game does not answer, says so in a message box.
//
// The lock is an advisory lock (flock) on the folder that holds the roster file, after symbolic links
// are resolved: it needs no file of its own, so a folder the player cannot write works too, and the
// system drops it when the game ends in any way, killed or crashed included. A local socket named
// after the roster file's full path carries the request to the running game.

#include <QObject>
#include <QString>

class Dialogs;
class QLocalServer;
class QWidget;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString &rosterPath, QObject *parent = nullptr);
    ~SingleInstance() override;

    /// The whole rule for start-up: true when this start is the only one on its roster file and goes
    /// on; false when another game holds it, which was asked to come to the front, or, failing
    /// that, the player told through dialogs. Touches neither the roster file nor its journal.
    bool claim(Dialogs &dialogs);
    /// Takes the lock; false when another game holds it. A folder that cannot be opened to be
    /// locked leaves the game unlocked, as it always was, rather than refusing to start.
    bool acquire();
    /// Brings window to the front whenever a later start on the same file asks for it.
    void serve(QWidget *window);
    /// From a second start: asks the running game to show its window; true once it said it did.
    /// The request carries this start's XDG_ACTIVATION_TOKEN, which the running game activates
    /// its window with (Wayland).
    bool askRunningToShow();

    /// The socket's name for the roster file at rosterPath.
    static QString serverNameFor(const QString &rosterPath);
    /// The text of the message box when the running game cannot be reached.
    static QString alreadyRunningText();

signals:
    /// A later start asked for the window (emitted after it was brought to the front), with the
    /// XDG activation token its launcher gave it, empty when it had none.
    void showRequested(const QString &activationToken);

private:
    QString m_rosterPath;
    int m_lockFd = -1;
    QLocalServer *m_server = nullptr;
};
