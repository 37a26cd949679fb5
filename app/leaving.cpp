// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/leaving.h"

#include "app/singleinstance.h"
#include "app/soundmodule.h"

#include <QWidget>

#include <cstdio>
#include <cstdlib>

int leaveGame(QWidget &window, SingleInstance &instance, DeferredSoundOutput &sound, int exitCode)
{
    window.hide();
    instance.release();
    if (!sound.shutDown(soundmodule::kTearDownWait)) {
        // Everything the player's data needs is done; what is left waits on the sound server.
        std::fprintf(stderr, "zandavo: the sound output did not close in time; leaving it behind\n");
        std::fflush(nullptr);
        std::_Exit(exitCode);
    }
    return exitCode;
}
