// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One game per roster file. Two games on one file each keep their own list and overwrite each
// other's records, so the first start holds a lock for the whole run and a second start on the same
// file changes nothing: it asks the running game to come to the front and exits, or, when the running
// game does not answer, says so in a message box.
//
// Two locks, both dropped by the system when the game ends in any way, killed or crashed included:
// - one in the player's own private folder ($XDG_RUNTIME_DIR/zandavo, else ~/.cache/zandavo, made
//   0700 and checked to be the player's alone), named after the roster file's full path with links
//   resolved: only the player's own programs can take it, so it says truly that a game of the
//   player's runs on the file. Beside it lies the socket over which a second start asks that game to
//   come to the front; both ends check that the other is the same user.
// - an open-file-description lock on the roster file itself, a write lock, which only someone who
//   may write the file can hold (a read lock where the player may only read it). It keeps out a
//   game of another user, or one reaching the same file through a hard link. Read locks of others
//   (anyone who may read the file can take one) do not keep the player out: a reader cannot change
//   the file. When only this lock is taken (no private folder, or a hard link), the player's own
//   processes are looked into (/proc) for its holder: a game of the player's is told apart from
//   another program or user.
// The roster file is created empty when it is missing, so it can be locked from the start; start-up
// then gives it its champion as it would have.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class Dialogs;
class QSocketNotifier;
class QWidget;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    /// How long a second start waits, all told, for the running game to answer: long enough for a
    /// game started a moment before to build its window on a busy machine.
    static constexpr int AnswerWaitMs = 15000;

    explicit SingleInstance(const QString &rosterPath, QObject *parent = nullptr);
    ~SingleInstance() override;

    /// The whole rule for start-up: true when this start is the only one on its roster file and goes
    /// on (it then already listens for later starts); false when another game holds it, which was
    /// asked to come to the front, or, failing that, the player told through dialogs. Touches no
    /// byte of the roster file nor its journal.
    bool claim(Dialogs &dialogs);

    enum class Holder {
        Nobody,       ///< this start took the locks
        OurGame,      ///< a game of the player's runs on this roster file (by the private lock, or
                      ///< a process of the player's running this program holds the file's lock)
        SomeoneElse,  ///< another program or user who may write the file holds it
    };
    /// Takes the locks when it can, and says who holds them otherwise.
    Holder lock();
    /// lock() == Holder::Nobody.
    bool acquire() { return lock() == Holder::Nobody; }
    /// Brings window to the front whenever a later start on the same file asks for it; requests
    /// that came in before are answered now.
    void serve(QWidget *window);
    /// From a second start: asks the running game to show its window; true once it said it did,
    /// within the one overall wait (connecting is tried again while the game is not yet listening).
    /// The request carries this start's XDG_ACTIVATION_TOKEN, which the running game activates
    /// its window with (Wayland).
    bool askRunningToShow();
    /// Stops listening and drops the locks, before the game's last steps.
    void release();

    /// The wait of askRunningToShow(), for tests that need no game's window.
    void setAnswerWait(int ms) { m_answerWaitMs = ms; }
    /// Why later starts cannot reach this game (empty while they can).
    const QString &listenError() const { return m_listenError; }

    /// The player's private folder for the locks and sockets; empty when there is none.
    static QString privateFolder();
    /// The socket's full path for the roster file at rosterPath; empty without a private folder.
    static QString serverNameFor(const QString &rosterPath);
    /// The text of the message box when the running game cannot be reached.
    static QString alreadyRunningText();
    /// The text of the message box when another program or user holds the roster file.
    static QString inUseText(const QString &rosterPath);

signals:
    /// A later start asked for the window (emitted after it was brought to the front), with the
    /// XDG activation token its launcher gave it, empty when it had none.
    void showRequested(const QString &activationToken);

private:
    class Peer; // one later start's connection
    void listen();
    void stopListening();
    void acceptPeers();
    void answer(Peer *peer);
    void show(Peer *peer);

    QString m_rosterPath;
    int m_privateLockFd = -1;
    int m_fileLockFd = -1;
    int m_answerWaitMs = AnswerWaitMs;
    // A plain local socket of the system's: Qt Network's would bring Kerberos and libproxy into
    // every start for this one socket.
    int m_listenFd = -1;
    QByteArray m_socketPath;
    QSocketNotifier *m_listenNotifier = nullptr;
    QString m_listenError;
    QPointer<QWidget> m_window;
    QList<QPointer<Peer>> m_waiting; // asked before the window was there
};
