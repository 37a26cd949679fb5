// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The game's one sound player. Every sound goes the same way: set FileName, Open, set Wait for a
// sound that is to be waited for, Play. Opening a new sound cuts off the one still playing.

#include <QString>

class SoundOutput;

class MediaPlayer {
public:
    explicit MediaPlayer(SoundOutput *output) : m_output(output) {}

    /// The current sound's file, as the game names it: "data\Wechsel.wav", relative to the
    /// working directory with a backslash. Kept from one sound to the next.
    QString FileName;
    /// Wait for the end of the next Play only; forgotten after it.
    bool Wait = false;
    /// With Wait: the sound is one of a series heard back to back (the pieces of a spoken amount), so
    /// the next follows it without a pause (SoundOutput::playInSeries). Forgotten after the next Play.
    bool InSeries = false;

    /// Stops the sound playing and opens FileName. Throws EMCIDeviceError when it cannot be opened.
    void Open();
    /// Plays the opened file from its beginning; returns at its end when Wait was set.
    void Play();

    /// The path the output is given for a file name: backslashes become slashes.
    static QString localPath(const QString &fileName);

private:
    SoundOutput *m_output;
};
