// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/singleinstance.h"

#include "app/windowstates.h"
#include "core/platform.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray ShowRequest = "show";
const QByteArray ShowAnswer = "shown\n";
// A request is one short line; anything longer is no request of the game's.
constexpr qint64 LongestRequest = 256;
// Between two tries to connect while the running game is not listening yet.
constexpr int ConnectRetryMs = 50;

/// The roster file's full path with every symbolic link resolved, also when the file is missing.
QString canonicalRosterPath(const QString &rosterPath)
{
    const QFileInfo info(rosterPath);
    const QString existing = info.canonicalFilePath();
    if (!existing.isEmpty())
        return existing;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return QDir(folder.isEmpty() ? info.absolutePath() : folder).filePath(info.fileName());
}

/// A folder that is the user's alone: a real folder (no link), owned by the user, closed to others.
bool isPrivate(const QByteArray &path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
           && (st.st_mode & 0077) == 0;
}

/// folder/zandavo, made 0700 where missing; empty when it is not the user's alone.
QString privateSubfolder(const QString &folder)
{
    if (folder.isEmpty())
        return {};
    const QString path = QDir(folder).filePath(QStringLiteral("zandavo"));
    const QByteArray encoded = QFile::encodeName(path);
    if (::mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    return isPrivate(encoded) ? path : QString();
}

QString keyFor(const QString &rosterPath)
{
    const QByteArray hash =
        QCryptographicHash::hash(QFile::encodeName(canonicalRosterPath(rosterPath)), QCryptographicHash::Sha256);
    return QString::fromLatin1(hash.toHex().left(24));
}

/// The user id at the other end of a local socket; -1 when it cannot be told.
long peerUid(qintptr descriptor)
{
    struct ucred cred {};
    socklen_t length = sizeof cred;
    if (descriptor < 0 || ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0)
        return -1;
    return long(cred.uid);
}

bool isOwnUser(const QLocalSocket &socket) { return peerUid(socket.socketDescriptor()) == long(::geteuid()); }

// A later start sends "show", followed by a space and its launcher's XDG activation token when it
// has one. The token is opaque text; anything but a short run of printable characters is dropped.
bool plausibleToken(const QByteArray &token)
{
    if (token.isEmpty() || token.size() > LongestRequest - ShowRequest.size() - 2)
        return false;
    return std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c < 127; });
}

QByteArray showRequestFor(const QByteArray &token)
{
    return (plausibleToken(token) ? ShowRequest + ' ' + token : ShowRequest) + '\n';
}

/// The token of a show request's line (without its line end): empty when it carries none or one
/// that cannot be a token.
QString tokenOfShowRequest(const QByteArray &line)
{
    const QByteArray token = line.mid(ShowRequest.size() + 1);
    return plausibleToken(token) ? QString::fromLatin1(token) : QString();
}

int openRetrying(const QByteArray &path, int flags, mode_t mode = 0)
{
    int fd;
    do {
        fd = ::open(path.constData(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

SingleInstance::SingleInstance(const QString &rosterPath, QObject *parent)
    : QObject(parent), m_rosterPath(rosterPath)
{
}

SingleInstance::~SingleInstance() { release(); }

void SingleInstance::release()
{
    if (m_server) {
        m_server->close(); // removes the socket's name too
        delete m_server;
        m_server = nullptr;
    }
    // The lock files stay: removing one while a later start has it open would let a third take a
    // new one beside it. They are empty, in the player's own folder.
    if (m_privateLockFd >= 0)
        ::close(m_privateLockFd);
    if (m_fileLockFd >= 0)
        ::close(m_fileLockFd);
    m_privateLockFd = m_fileLockFd = -1;
}

QString SingleInstance::privateFolder()
{
    // The session's own folder, when it is what it should be; else one in the player's home.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && isPrivate(runtime)) {
        const QString folder = privateSubfolder(QFile::decodeName(runtime));
        if (!folder.isEmpty())
            return folder;
    }
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty() || !QDir().mkpath(cache))
        return {};
    return privateSubfolder(cache);
}

QString SingleInstance::serverNameFor(const QString &rosterPath)
{
    const QString folder = privateFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(keyFor(rosterPath) + QStringLiteral(".socket"));
}

QString SingleInstance::alreadyRunningText()
{
    return QStringLiteral("Zandavo is already running with this roster file.");
}

QString SingleInstance::inUseText(const QString &rosterPath)
{
    return QStringLiteral("The roster file %1 is in use by another program or user.")
        .arg(QFileInfo(rosterPath).fileName());
}

SingleInstance::Holder SingleInstance::lock()
{
    if (m_privateLockFd >= 0 || m_fileLockFd >= 0)
        return Holder::Nobody;

    // The player's own lock: only the player's programs can open it.
    const QString folder = privateFolder();
    if (!folder.isEmpty()) {
        const QByteArray path = QFile::encodeName(QDir(folder).filePath(keyFor(m_rosterPath) + QStringLiteral(".lock")));
        const int fd = openRetrying(path, O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            int rc;
            do {
                rc = ::flock(fd, LOCK_EX | LOCK_NB);
            } while (rc != 0 && errno == EINTR);
            if (rc != 0 && errno == EWOULDBLOCK) {
                ::close(fd);
                return Holder::OurGame;
            }
            if (rc == 0)
                m_privateLockFd = fd;
            else
                ::close(fd);
        }
    }
    if (m_privateLockFd < 0)
        qWarning("Zandavo: no private folder for the lock of the roster file; only other users' games are kept out");

    // The roster file's own lock. Only a regular file: start-up refuses anything else under the name,
    // and opening a device or FIFO is not for the lock to do.
    const QByteArray file = QFile::encodeName(canonicalRosterPath(m_rosterPath));
    struct stat st;
    if (::stat(file.constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return Holder::Nobody;
    short type = F_WRLCK;
    int fd = openRetrying(file, O_RDWR | O_CREAT | O_NONBLOCK | O_NOCTTY, 0666);
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
        // A file the player may only read: a read lock still keeps out a game that would write it.
        type = F_RDLCK;
        fd = openRetrying(file, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    }
    // No file and none can be made: start-up says so; there is nothing to lock.
    if (fd < 0)
        return Holder::Nobody;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Holder::Nobody;
    }
    struct flock whole {};
    whole.l_type = type;
    whole.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &whole) == 0) {
        m_fileLockFd = fd;
        return Holder::Nobody;
    }
    const int error = errno;
    struct flock holder {};
    holder.l_type = type;
    holder.l_whence = SEEK_SET;
    const bool writerHolds = (error == EAGAIN || error == EACCES) && ::fcntl(fd, F_OFD_GETLK, &holder) == 0
                             && holder.l_type == F_WRLCK;
    ::close(fd);
    if (!writerHolds)
        return Holder::Nobody; // only readers, who cannot change the file (or locks not supported here)
    release();
    return Holder::SomeoneElse;
}

void SingleInstance::listen()
{
    if (m_server)
        return;
    const QString name = serverNameFor(m_rosterPath);
    if (name.isEmpty()) {
        m_listenError = QStringLiteral("no private folder for the game's socket");
    } else {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        // A socket left by a game that was killed: the lock says no game uses it any more.
        QLocalServer::removeServer(name);
        if (m_server->listen(name)) {
            connect(m_server, &QLocalServer::newConnection, this, [this] {
                while (QLocalSocket *socket = m_server->nextPendingConnection()) {
                    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
                    // Only the player's own programs are answered.
                    if (!isOwnUser(*socket)) {
                        socket->abort();
                        socket->deleteLater();
                        continue;
                    }
                    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { answer(socket); });
                    answer(socket);
                }
            });
            return;
        }
        m_listenError = QStringLiteral("%1: %2").arg(name, m_server->errorString());
        delete m_server;
        m_server = nullptr;
    }
    qWarning("Zandavo: later starts on this roster file cannot bring this game to the front (%s)",
             qPrintable(m_listenError));
}

void SingleInstance::answer(QLocalSocket *socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > LongestRequest)
            socket->abort();
        return;
    }
    // "show", possibly followed by the later start's activation token.
    const QByteArray line = socket->readLine(LongestRequest).trimmed();
    if (line != ShowRequest && !line.startsWith(ShowRequest + ' ')) {
        socket->disconnectFromServer();
        return;
    }
    const QString token = tokenOfShowRequest(line);
    if (!m_window) {
        // Asked before the window was made: answered once it is.
        socket->setProperty("activationToken", token);
        m_waiting << socket;
        return;
    }
    windowstates::bringToFront(m_window, token);
    socket->write(ShowAnswer);
    socket->flush();
    emit showRequested(token);
}

void SingleInstance::serve(QWidget *window)
{
    m_window = window;
    if (!m_server)
        listen();
    // Those who asked meanwhile are answered once the event loop runs, after the window is shown.
    const QList<QPointer<QLocalSocket>> waiting = std::exchange(m_waiting, {});
    for (const QPointer<QLocalSocket> &socket : waiting) {
        QMetaObject::invokeMethod(
            this,
            [this, socket] {
                if (socket && m_window) {
                    const QString token = socket->property("activationToken").toString();
                    windowstates::bringToFront(m_window, token);
                    socket->write(ShowAnswer);
                    socket->flush();
                    emit showRequested(token);
                }
            },
            Qt::QueuedConnection);
    }
}

bool SingleInstance::askRunningToShow()
{
    const QString name = serverNameFor(m_rosterPath);
    if (name.isEmpty())
        return false;
    // One deadline for all of it: a game that answers a byte at a time cannot keep this start waiting.
    const QDeadlineTimer deadline(m_answerWaitMs);
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(name);
        if (socket.waitForConnected(int(qMax<qint64>(deadline.remainingTime(), 0))))
            break;
        // Not listening yet: the game took the lock a moment ago and is about to.
        socket.abort();
        if (deadline.hasExpired())
            return false;
        QThread::msleep(ConnectRetryMs);
    }
    if (!isOwnUser(socket))
        return false;
    // The launcher's token lets the running game take the focus on Wayland.
    socket.write(showRequestFor(qgetenv("XDG_ACTIVATION_TOKEN")));
    if (!socket.waitForBytesWritten(int(qMax<qint64>(deadline.remainingTime(), 0))))
        return false;
    while (!socket.canReadLine()) {
        if (socket.bytesAvailable() > LongestRequest || deadline.hasExpired()
            || !socket.waitForReadyRead(int(qMax<qint64>(deadline.remainingTime(), 0))))
            return false;
    }
    return socket.readLine(LongestRequest) == ShowAnswer;
}

bool SingleInstance::claim(Dialogs &dialogs)
{
    switch (lock()) {
    case Holder::Nobody:
        // Listening at once: a second start in the same instant finds the game while it builds its
        // window, and is answered once the window is there.
        listen();
        return true;
    case Holder::OurGame:
        if (!askRunningToShow())
            dialogs.showMessage(alreadyRunningText());
        return false;
    case Holder::SomeoneElse:
        dialogs.showMessage(inUseText(m_rosterPath));
        return false;
    }
    return false;
}
