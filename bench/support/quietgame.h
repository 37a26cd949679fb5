#pragma once
// Running the game's window inside a benchmark: a working directory that sees the game's
// recordings, boxes that print instead of waiting for a click, and a sound output that plays
// nothing, so only the game's own time is left.

#include "app/platform.h"
#include "sound/soundoutput.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace bench {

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
