// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/singleinstance.h"

#include "core/platform.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QWidget>

#include <cerrno>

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

void bringToFront(QWidget *window)
{
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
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
                if (socket->readLine() != ShowRequest) {
                    socket->disconnectFromServer();
                    return;
                }
                if (target)
                    bringToFront(target);
                socket->write(ShowAnswer);
                socket->flush();
                emit showRequested();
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
    socket.write(ShowRequest);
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
