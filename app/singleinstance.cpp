// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/singleinstance.h"

#include "app/windowstates.h"
#include "core/platform.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Long enough for a game busy with a sound or a modal box to answer, short enough not to look hung.
constexpr int AnswerWaitMs = 5000;
const QByteArray ShowRequest = "show\n";
const QByteArray ShowAnswer = "shown\n";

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

// A later start sends "show", followed by a space and its launcher's XDG activation token when it
// has one. The token is opaque text; anything but a short run of printable characters is dropped.
constexpr int MaxTokenLength = 256;

bool plausibleToken(const QByteArray &token)
{
    if (token.isEmpty() || token.size() > MaxTokenLength)
        return false;
    return std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c < 127; });
}

QByteArray showRequestFor(const QByteArray &token)
{
    if (!plausibleToken(token))
        return ShowRequest;
    return ShowRequest.chopped(1) + ' ' + token + '\n';
}

/// The token of a show request, or null when the line is no show request.
std::optional<QString> tokenOfShowRequest(const QByteArray &line)
{
    if (line == ShowRequest)
        return QString();
    const QByteArray prefix = ShowRequest.chopped(1) + ' ';
    if (!line.startsWith(prefix) || !line.endsWith('\n'))
        return std::nullopt;
    const QByteArray token = line.mid(prefix.size()).chopped(1);
    if (!plausibleToken(token))
        return std::nullopt;
    return QString::fromLatin1(token);
}

} // namespace

SingleInstance::SingleInstance(const QString &rosterPath, QObject *parent)
    : QObject(parent), m_rosterPath(rosterPath)
{
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

QString SingleInstance::serverNameFor(const QString &rosterPath)
{
    const QByteArray hash =
        QCryptographicHash::hash(QFile::encodeName(canonicalRosterPath(rosterPath)), QCryptographicHash::Sha256);
    return QStringLiteral("zandavo-%1").arg(QString::fromLatin1(hash.toHex().left(24)));
}

QString SingleInstance::alreadyRunningText()
{
    return QStringLiteral("Zandavo is already running with this roster file.");
}

bool SingleInstance::acquire()
{
    if (m_lockFd >= 0)
        return true;
    const QByteArray folder = QFile::encodeName(QFileInfo(canonicalRosterPath(m_rosterPath)).path());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return true;
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return !held;
    }
    m_lockFd = fd;
    return true;
}

void SingleInstance::serve(QWidget *window)
{
    if (m_server)
        return;
    const QString name = serverNameFor(m_rosterPath);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left by a game that was killed: the lock says no game uses it any more.
    QLocalServer::removeServer(name);
    if (!m_server->listen(name))
        return; // later starts then say in a box that the game runs
    const QPointer<QWidget> target(window);
    connect(m_server, &QLocalServer::newConnection, this, [this, target] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket, target] {
                if (!socket->canReadLine())
                    return;
                const std::optional<QString> token = tokenOfShowRequest(socket->readLine(MaxTokenLength + 16));
                if (!token) {
                    socket->disconnectFromServer();
                    return;
                }
                if (target)
                    windowstates::bringToFront(target, *token);
                socket->write(ShowAnswer);
                socket->flush();
                emit showRequested(*token);
            });
        }
    });
}

bool SingleInstance::askRunningToShow()
{
    QLocalSocket socket;
    socket.connectToServer(serverNameFor(m_rosterPath));
    if (!socket.waitForConnected(AnswerWaitMs))
        return false;
    // The launcher's token lets the running game take the focus on Wayland.
    socket.write(showRequestFor(qgetenv("XDG_ACTIVATION_TOKEN")));
    if (!socket.waitForBytesWritten(AnswerWaitMs))
        return false;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(AnswerWaitMs))
            return false;
    }
    return socket.readLine() == ShowAnswer;
}

bool SingleInstance::claim(Dialogs &dialogs)
{
    if (acquire())
        return true;
    if (!askRunningToShow())
        dialogs.showMessage(alreadyRunningText());
    return false;
}
