// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The module's entry: the one symbol the game looks up in zandavo_sound_sdl.so.

#include "sound/sdlsoundoutput.h"

extern "C" __attribute__((visibility("default"))) SoundOutput *zandavo_sound_output_new()
{
    return new SdlSoundOutput();
}
