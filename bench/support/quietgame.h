// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Running the game's window inside a benchmark: a working directory that sees the game's
// recordings, boxes that print instead of waiting for a click, and a sound output that plays
// nothing, so only the game's own time is left.

#include "core/platform.h"
#include "sound/soundoutput.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdio>

namespace bench {

/// Every benchmark's first step: output line by line, and headless and silent unless the caller has
/// chosen a platform or a sound driver.
inline void runHeadless()
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER"))
        qputenv("SDL_AUDIODRIVER", "dummy");
}

/// Notes that a widget has been painted.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget *widget) { widget->installEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

/// A fresh working directory whose data/ is the game's recordings; current while it lives.
class WorkDir {
public:
    WorkDir() : m_previous(QDir::currentPath())
    {
        if (!m_dir.isValid()
            || !QFile::link(QStringLiteral(ZANDAVO_ASSETS_DIR "/data"), m_dir.filePath(QStringLiteral("data"))))
            qFatal("cannot make a working directory");
        QDir::setCurrent(m_dir.path());
    }
    ~WorkDir() { QDir::setCurrent(m_previous); }
    QString path(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

class PrintedDialogs final : public Dialogs {
public:
    void showError(const QString &text) override { std::fprintf(stderr, "error box: %s\n", qPrintable(text)); }
    void showMessage(const QString &text) override { std::fprintf(stderr, "message box: %s\n", qPrintable(text)); }
};

/// Plays nothing and returns at once.
class SilentOutput final : public SoundOutput {
public:
    void open(const QString &) override {}
    void play(bool) override {}
};

} // namespace bench
