// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "sound/mediaplayer.h"

#include "sound/soundoutput.h"

// Passes the file and the one-shot flags on to the sound output.
void MediaPlayer::Open()
{
    m_output->open(localPath(FileName));
}

void MediaPlayer::Play()
{
    const bool wait = Wait;
    const bool inSeries = InSeries;
    // Cleared before the output is called, so a throwing play leaves neither flag set for the next
    // sound.
    Wait = false;
    InSeries = false;
    if (wait && inSeries)
        m_output->playInSeries();
    else
        m_output->play(wait);
}

QString MediaPlayer::localPath(const QString &fileName)
{
    QString path = fileName;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}
