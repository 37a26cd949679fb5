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
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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
long peerUid(int descriptor)
{
    struct ucred cred {};
    socklen_t length = sizeof cred;
    if (descriptor < 0 || ::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0)
        return -1;
    return long(cred.uid);
}

bool isOwnUser(int descriptor) { return peerUid(descriptor) == long(::geteuid()); }

/// The socket's address for path; false when the path is too long for one.
bool socketAddress(const QByteArray &path, sockaddr_un *address)
{
    *address = {};
    address->sun_family = AF_UNIX;
    if (path.isEmpty() || std::size_t(path.size()) >= sizeof address->sun_path)
        return false;
    std::memcpy(address->sun_path, path.constData(), std::size_t(path.size()));
    return true;
}

/// Closes a descriptor when it goes out of scope.
struct ScopedFd {
    int fd = -1;
    ScopedFd() = default;
    ScopedFd(const ScopedFd &) = delete;
    ScopedFd &operator=(const ScopedFd &) = delete;
    ~ScopedFd() { reset(); }
    void reset(int other = -1)
    {
        if (fd >= 0)
            ::close(fd);
        fd = other;
    }
};

/// Waits until fd is ready for events or something happened to it (an end, an error); false once the
/// deadline has passed.
bool waitFor(int fd, short events, const QDeadlineTimer &deadline)
{
    for (;;) {
        pollfd pfd{fd, events, 0};
        const int rc = ::poll(&pfd, 1, int(qMax<qint64>(deadline.remainingTime(), 0)));
        if (rc > 0)
            return true;
        if (rc == 0 || errno != EINTR)
            return false;
    }
}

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

/// The executable of process pid: its file's device and inode, and its file name.
struct Executable {
    dev_t device = 0;
    ino_t inode = 0;
    QByteArray name;
};

bool executableOf(const QByteArray &pid, Executable *out)
{
    const QByteArray link = "/proc/" + pid + "/exe";
    struct stat st;
    if (::stat(link.constData(), &st) != 0)
        return false;
    char target[4096];
    const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
    if (n <= 0)
        return false;
    QByteArray path(target, n);
    // A program replaced on disk since it started (an upgrade) is still the same program.
    if (path.endsWith(" (deleted)"))
        path.chop(10);
    out->device = st.st_dev;
    out->inode = st.st_ino;
    out->name = path.mid(path.lastIndexOf('/') + 1);
    return true;
}

/// Whether one of descriptor fd's locks, as /proc/<pid>/fdinfo/<fd> lists them, is a write lock.
bool holdsWriteLock(const QByteArray &pid, const char *fd)
{
    QFile info(QString::fromLatin1("/proc/" + pid + "/fdinfo/" + fd));
    if (!info.open(QIODevice::ReadOnly))
        return false;
    // "lock:\t1: OFDLCK ADVISORY  WRITE -1 fe:00:1234 0 EOF"
    for (const QByteArray &line : info.readAll().split('\n')) {
        if (line.startsWith("lock:") && line.simplified().split(' ').contains("WRITE"))
            return true;
    }
    return false;
}

/// Whether the process pid has a descriptor on the file (device, inode) with a write lock on it.
bool processLocks(const QByteArray &pid, dev_t device, ino_t inode)
{
    const QByteArray folder = "/proc/" + pid + "/fd";
    DIR *fds = ::opendir(folder.constData());
    if (!fds)
        return false; // not ours to look into, or gone
    bool locks = false;
    while (const dirent *entry = ::readdir(fds)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        struct stat st;
        const QByteArray fd = folder + '/' + entry->d_name;
        if (::stat(fd.constData(), &st) == 0 && st.st_dev == device && st.st_ino == inode
            && holdsWriteLock(pid, entry->d_name)) {
            locks = true;
            break;
        }
    }
    ::closedir(fds);
    return locks;
}

/// Whether the write lock on the file (device, inode) is held by a game of the player's: a process
/// of the player's own user running this program (the same file, or one of the same name: another
/// build or install of the game). An open-file-description lock names no process (F_OFD_GETLK and
/// /proc/locks give -1), so the player's processes are asked which of them holds it; those of
/// other users cannot be looked into, and are someone else's by definition.
bool lockedByOurGame(dev_t device, ino_t inode)
{
    Executable self;
    if (!executableOf("self", &self))
        return false;
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return false;
    bool ours = false;
    while (const dirent *entry = ::readdir(proc)) {
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9')
            continue;
        const QByteArray pid(entry->d_name);
        struct stat st;
        if (::stat(("/proc/" + pid).constData(), &st) != 0 || st.st_uid != ::geteuid())
            continue;
        if (!processLocks(pid, device, inode))
            continue;
        Executable holder;
        if (executableOf(pid, &holder)
            && ((holder.device == self.device && holder.inode == self.inode) || holder.name == self.name)) {
            ours = true;
            break;
        }
    }
    ::closedir(proc);
    return ours;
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

/// A later start's connection: its request line, then the answer once the window is there.
class SingleInstance::Peer final : public QObject {
public:
    Peer(int descriptor, SingleInstance *owner)
        : QObject(owner), fd(descriptor), notifier(descriptor, QSocketNotifier::Read, this)
    {
    }
    ~Peer() override { close(); }
    void close()
    {
        if (fd < 0)
            return;
        notifier.setEnabled(false);
        ::close(fd);
        fd = -1;
    }
    /// Done with: closed now, the object deleted once the event loop turns (its notifier may be
    /// the one calling).
    void drop()
    {
        close();
        deleteLater();
    }

    int fd;
    QSocketNotifier notifier;
    QByteArray received;
    QString token;
    bool asked = false; // its request line came: answered, or waiting for the window
};

SingleInstance::SingleInstance(const QString &rosterPath, QObject *parent)
    : QObject(parent), m_rosterPath(rosterPath)
{
}

SingleInstance::~SingleInstance() { release(); }

void SingleInstance::release()
{
    stopListening();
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
    // Without a private folder (no XDG_RUNTIME_DIR, no home), or through a hard link, only the lock on
    // the file says that someone holds it: the player is told who, as far as the system says.
    return lockedByOurGame(st.st_dev, st.st_ino) ? Holder::OurGame : Holder::SomeoneElse;
}

void SingleInstance::listen()
{
    if (m_listenFd >= 0)
        return;
    const QString name = serverNameFor(m_rosterPath);
    const QByteArray path = QFile::encodeName(name);
    sockaddr_un address;
    if (name.isEmpty()) {
        m_listenError = QStringLiteral("no private folder for the game's socket");
    } else if (!socketAddress(path, &address)) {
        m_listenError = QStringLiteral("%1: the name is too long for a socket").arg(name);
    } else {
        // A socket left by a game that was killed: the lock says no game uses it any more.
        ::unlink(path.constData());
        ScopedFd fd;
        fd.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        if (fd.fd >= 0 && ::bind(fd.fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) {
            // The folder is the player's alone already; the socket is too.
            if (::chmod(path.constData(), 0600) == 0 && ::listen(fd.fd, SOMAXCONN) == 0) {
                m_listenFd = std::exchange(fd.fd, -1);
                m_socketPath = path;
                m_listenNotifier = new QSocketNotifier(m_listenFd, QSocketNotifier::Read, this);
                connect(m_listenNotifier, &QSocketNotifier::activated, this, &SingleInstance::acceptPeers);
                return;
            }
            const int error = errno;
            ::unlink(path.constData());
            errno = error;
        }
        m_listenError = QStringLiteral("%1: %2").arg(name, qt_error_string(errno));
    }
    qWarning("Zandavo: later starts on this roster file cannot bring this game to the front (%s)",
             qPrintable(m_listenError));
}

void SingleInstance::stopListening()
{
    if (m_listenFd < 0)
        return;
    delete m_listenNotifier;
    m_listenNotifier = nullptr;
    ::close(m_listenFd);
    m_listenFd = -1;
    ::unlink(m_socketPath.constData());
    m_socketPath.clear();
    // Those still connected are not answered any more.
    for (QObject *child : children()) {
        if (auto *peer = dynamic_cast<Peer *>(child))
            peer->drop();
    }
    m_waiting.clear();
}

void SingleInstance::acceptPeers()
{
    for (;;) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return; // none left (or none can be taken now)
        }
        // Only the player's own programs are answered.
        if (!isOwnUser(fd)) {
            ::close(fd);
            continue;
        }
        auto *peer = new Peer(fd, this);
        connect(&peer->notifier, &QSocketNotifier::activated, this, [this, peer] { answer(peer); });
    }
}

void SingleInstance::answer(Peer *peer)
{
    char chunk[LongestRequest + 1];
    ssize_t n;
    do {
        n = ::recv(peer->fd, chunk, sizeof chunk, 0);
    } while (n < 0 && errno == EINTR);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return;
    if (n <= 0) {
        // It left (or its socket broke): nothing to answer any more.
        m_waiting.removeAll(peer);
        peer->drop();
        return;
    }
    if (peer->asked)
        return; // one request a connection; anything after it is not read
    peer->received.append(chunk, n);
    const qsizetype end = peer->received.indexOf('\n');
    if (end < 0) {
        if (peer->received.size() > LongestRequest)
            peer->drop();
        return;
    }
    // "show", possibly followed by the later start's activation token.
    const QByteArray line = peer->received.left(end).trimmed();
    peer->received.clear();
    if (end >= LongestRequest || (line != ShowRequest && !line.startsWith(ShowRequest + ' '))) {
        peer->drop();
        return;
    }
    peer->asked = true;
    peer->token = tokenOfShowRequest(line);
    if (!m_window) {
        // Asked before the window was made: answered once it is.
        m_waiting << peer;
        return;
    }
    show(peer);
}

void SingleInstance::show(Peer *peer)
{
    windowstates::bringToFront(m_window, peer->token);
    // Small enough for any socket's buffer; a start that has gone meanwhile gets nothing.
    ssize_t n;
    do {
        n = ::send(peer->fd, ShowAnswer.constData(), std::size_t(ShowAnswer.size()), MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    const QString token = peer->token;
    // What was sent stays readable for the later start after the close.
    peer->drop();
    emit showRequested(token);
}

void SingleInstance::serve(QWidget *window)
{
    m_window = window;
    if (m_listenFd < 0)
        listen();
    // Those who asked meanwhile are answered once the event loop runs, after the window is shown.
    const QList<QPointer<Peer>> waiting = std::exchange(m_waiting, {});
    for (const QPointer<Peer> &peer : waiting) {
        QMetaObject::invokeMethod(
            this,
            [this, peer] {
                if (!peer || peer->fd < 0 || !m_window)
                    return;
                // One that has left meanwhile asked for nothing any more.
                pollfd pfd{peer->fd, POLLIN, 0};
                if (::poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLHUP | POLLERR))) {
                    peer->drop();
                    return;
                }
                show(peer);
            },
            Qt::QueuedConnection);
    }
}

bool SingleInstance::askRunningToShow()
{
    const QString name = serverNameFor(m_rosterPath);
    sockaddr_un address;
    if (name.isEmpty() || !socketAddress(QFile::encodeName(name), &address))
        return false;
    // One deadline for all of it: a game that answers a byte at a time cannot keep this start waiting.
    const QDeadlineTimer deadline(m_answerWaitMs);
    ScopedFd socket;
    for (;;) {
        socket.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        if (socket.fd < 0)
            return false;
        if (::connect(socket.fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
            break;
        // Not listening yet (the game took the lock a moment ago and is about to), or too many
        // asking at once: tried again.
        socket.reset();
        if (deadline.hasExpired())
            return false;
        QThread::msleep(ulong(qMin<qint64>(ConnectRetryMs, qMax<qint64>(deadline.remainingTime(), 0))));
    }
    if (!isOwnUser(socket.fd))
        return false;
    // The launcher's token lets the running game take the focus on Wayland.
    const QByteArray request = showRequestFor(qgetenv("XDG_ACTIVATION_TOKEN"));
    qsizetype sent = 0;
    while (sent < request.size()) {
        const ssize_t n =
            ::send(socket.fd, request.constData() + sent, std::size_t(request.size() - sent), MSG_NOSIGNAL);
        if (n > 0)
            sent += n;
        else if (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)
            return false;
        else if (n < 0 && errno != EINTR && !waitFor(socket.fd, POLLOUT, deadline))
            return false;
    }
    QByteArray received;
    while (!received.contains('\n')) {
        if (received.size() > LongestRequest || !waitFor(socket.fd, POLLIN, deadline))
            return false;
        char chunk[LongestRequest + 1];
        const ssize_t n = ::recv(socket.fd, chunk, sizeof chunk, 0);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK))
            return false; // the game closed without a whole answer
        if (n > 0)
            received.append(chunk, n);
    }
    return received.left(received.indexOf('\n') + 1) == ShowAnswer;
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
