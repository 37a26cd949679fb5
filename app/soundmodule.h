// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The SDL sound output lives in a module of its own, zandavo_sound_sdl.so beside the program, loaded
// with QLibrary when the player first presses a key or button: SDL and the libraries it brings stay
// off the start-up path and out of the idle game.

#include "sound/deferredsoundoutput.h"

#include <chrono>

class QObject;

namespace soundmodule {

/// The module's one entry: makes the SDL output, for the caller to own.
constexpr const char *kEntry = "zandavo_sound_output_new";
constexpr const char *kFileName = "zandavo_sound_sdl.so";

/// How long leaving waits for the sound output to close.
constexpr std::chrono::milliseconds kTearDownWait{1500};

/// Names the game's stream in the sound server's mixer: "Zandavo" with the game's icon and the role
/// "game". The name and role go as SDL hints (sdlsoundoutput.cpp); PulseAudio takes the icon, and
/// the role from SDL 2.26, only from the environment. Call before any thread starts; a value the
/// user has set is kept.
void describeStream();

/// Where to look for the module, first found wins: $ZANDAVO_SOUND_MODULE, beside the program, and the
/// build tree. Call on the UI thread.
QStringList candidates();
/// Loads the module and makes its output; without the module a silent output that still times
/// waited sounds, said once on standard error. Safe on any thread.
std::unique_ptr<SoundOutput> load(const QStringList &candidates);
/// A factory for DeferredSoundOutput doing the above; a module missing from every candidate is said
/// at once, on the UI thread.
DeferredSoundOutput::Factory loader();
/// Starts bringing sound up at the player's first key or button press in any of the game's windows,
/// ahead of the first sound that press may ask for; a sound asked for sooner brings it up itself.
/// Until then the game carries neither SDL nor the libraries it brings (a few MB). owner holds the
/// watch.
void startOnFirstInput(QObject *owner, DeferredSoundOutput *sound);

} // namespace soundmodule
