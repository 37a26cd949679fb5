// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Test sounds carry their name and position in every frame: left = frame index + 1, right = sound id.
// Unchanged samples on a device then tell exactly which sound played which part.

#include <QList>
#include <QStringList>

struct Segment {
    int id;
    int first; // frame index in its sound
    int frames;
};

QList<Segment> segmentsOf(const QList<qint16> &stereo)
{
    QList<Segment> segments;
    int previousIndex = -2;
    int previousId = 0;
    for (qsizetype i = 0; i + 1 < stereo.size(); i += 2) {
        const int index = stereo[i] - 1;
        const int id = stereo[i + 1];
        if (index < 0 && id == 0) {
            previousIndex = -2;
            continue;
        }
        if (id == previousId && index == previousIndex + 1)
            ++segments.last().frames;
        else
            segments.append({id, index, 1});
        previousIndex = index;
        previousId = id;
    }
    return segments;
}

QString describe(const QList<Segment> &segments)
{
    QStringList parts;
    for (const Segment &s : segments)
        parts << QStringLiteral("sound %1 frames %2..%3").arg(s.id).arg(s.first).arg(s.first + s.frames - 1);
    return parts.join(QStringLiteral(", "));
}

