// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The whole game in a fresh working directory, with fake sound, boxes, clock and printer, and
// timers that tick only when the test ticks them.

#include "app/glform.h"
#include "app/infoform.h"
#include "app/printform.h"
#include "support/fakes.h"

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>
#include <memory>

class GameFixture {
public:
    /// Makes a working directory holding data/ with the game's recordings; sav as given (none when
    /// null). Does not start the game yet.
    explicit GameFixture(const QByteArray *sav = nullptr);
    ~GameFixture();

    /// Creates the three windows and shows the main window, which runs start-up. A test of the real
    /// sound path or the game's own timers hands in its own in place of the fakes.
    void start(SoundOutput *realSound = nullptr, Timers *realTimers = nullptr);
    /// Closes the main window (as its close box does).
    void close();

    QString path(const QString &name) const { return m_dir.filePath(name); }
    QByteArray savBytes() const;
    void removeSound(const QString &file); ///< e.g. "Wechsel.wav"

    TGlForm &form() { return *m_form; }
    TInfoForm &infoForm() { return *m_infoForm; }
    TPrintForm &printForm() { return *m_printForm; }

    FakeDialogs dialogs;
    FakeSound sound;
    FakeClock clock;
    FakePrinter printer;
    ManualTimers timers;

private:
    QTemporaryDir m_dir;
    QString m_previousDir;
    std::unique_ptr<TGlForm> m_form;
    std::unique_ptr<TPrintForm> m_printForm;
    std::unique_ptr<TInfoForm> m_infoForm;
};
