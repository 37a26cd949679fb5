// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QStringList>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

/// Captures what is written to standard error while alive.
class StderrCapture {
public:
    explicit StderrCapture(const QString &path) : m_path(path)
    {
        // Pushes out what stdio still holds while the descriptor leads to the old target, so that
        // earlier text stays out of the capture file.
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
    ~StderrCapture() { release(); }
    QStringList lines()
    {
        // Reading ends the capture: standard error goes back first, so the file holds all that was
        // written until now and nothing after. A second call reads the same file again.
        release();
        QFile file(m_path);
        file.open(QIODevice::ReadOnly);
        return QString::fromLocal8Bit(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

private:
    void release()
    {
        // Negative once restored, so the destructor after lines() does not close a descriptor
        // number that may by then belong to something else.
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }
    QString m_path;
    int m_saved = -1;
};

