// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Where sounds are heard. One sound at a time: opening a new one cuts off the one playing.

#include <QString>

class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    /// Stops whatever plays now, then makes the WAV file at path (relative to the working directory,
    /// '/' as separator) ready to play. Throws EMCIDeviceError naming the file and saying why on failure;
    /// then nothing is open.
    virtual void open(const QString &path) = 0;
    /// Plays the opened sound from its beginning. With wait it returns once the sound has ended,
    /// otherwise at once. Does nothing when no sound is open.
    virtual void play(bool wait) = 0;
    /// Plays the opened sound as one of a series heard back to back, such as the pieces of a spoken
    /// amount: like play(true), but it may return a little before the sound's end, so that the next one
    /// is opened and played in time to follow it without a pause; the sound is heard to its end
    /// whatever is opened or played next. An output that cannot join sounds waits for the end.
    virtual void playInSeries() { play(true); }
};
