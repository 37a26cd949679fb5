// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Tiny 16-bit PCM WAV files written on the spot, and the disk audio driver's output read back,
// so the sound output is exercised with real files and real samples.

#include <QByteArray>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <functional>

namespace testwav {

/// Writes a 16-bit PCM WAV of the given format; sample(frame, channel) gives each value.
/// Creates the folder it goes in. Returns false when the file cannot be written.
inline bool write(const QString &path, int rate, int channels, int frames,
                  const std::function<qint16(int frame, int channel)> &sample)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const quint32 dataBytes = quint32(frames) * quint32(channels) * 2;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(channels) << quint32(rate)
        << quint32(rate * channels * 2) << quint16(channels * 2) << quint16(16);
    out.writeRawData("data", 4);
    out << dataBytes;
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            out << sample(f, c);
    return out.status() == QDataStream::Ok;
}

inline int framesFor(int ms, int rate) { return int(qint64(ms) * rate / 1000); }

/// A constant level on every channel: still recognisable after resampling.
inline bool writeLevel(const QString &path, int ms, qint16 level, int rate = 44100, int channels = 2)
{
    return write(path, rate, channels, framesFor(ms, rate), [level](int, int) { return level; });
}

/// Raw bytes, for files that are not what their name says.
inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

/// Interleaved native-endian 16-bit samples, as SDL's disk driver writes them.
inline QList<qint16> readRaw(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    QList<qint16> samples(bytes.size() / 2);
    if (!samples.isEmpty()) // an empty list has no storage: memcpy must not see its null pointer
        memcpy(samples.data(), bytes.constData(), size_t(samples.size()) * 2);
    return samples;
}

} // namespace testwav
