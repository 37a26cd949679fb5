// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/soundmodule.h"

#include "core/errors.h"
#include "sound/sdlsoundoutput.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QPointer>
#include <QtEndian>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

namespace soundmodule {

namespace {

// Stands in when the module cannot be loaded: nothing is heard, but files are checked as ever and a
// waited sound still takes the length its WAV header gives.
class ClockSoundOutput final : public SoundOutput {
public:
    void open(const QString &path) override
    {
        m_length = {};
        m_open = false;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw EMCIDeviceError(QStringLiteral("Cannot open sound file \"%1\": %2").arg(path, file.errorString()));
        m_length = lengthOf(file.read(1 << 16));
        if (m_length.count() < 0)
            throw EMCIDeviceError(QStringLiteral("Cannot open sound file \"%1\": not a valid WAV file").arg(path));
        m_open = true;
    }
    void play(bool wait) override
    {
        if (m_open && wait)
            std::this_thread::sleep_for(m_length);
    }

private:
    // The length of the samples in a RIFF WAVE file's header; negative when it is none.
    static std::chrono::microseconds lengthOf(const QByteArray &head)
    {
        const auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(head.constData() + at); };
        const auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(head.constData() + at); };
        if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
            return std::chrono::microseconds(-1);
        quint32 byteRate = 0;
        for (qsizetype at = 12; at + 8 <= head.size();) {
            const QByteArray id = head.mid(at, 4);
            const quint32 size = u32(at + 4);
            if (id == "fmt " && at + 20 <= head.size() && u16(at + 10) > 0)
                byteRate = u32(at + 16);
            if (id == "data" && byteRate > 0)
                return std::chrono::microseconds(qint64(size) * 1'000'000 / byteRate);
            at += 8 + qsizetype(size) + (size & 1);
        }
        return std::chrono::microseconds(-1);
    }

    std::chrono::microseconds m_length{};
    bool m_open = false;
};

} // namespace

void describeStream()
{
    ::setenv("PULSE_PROP_application.icon_name", "io.github.zandavo.zandavo", 0);
    ::setenv("PULSE_PROP_media.role", "game", 0);
    // The latency the output asks of PulseAudio, set here before any thread runs: the output would
    // otherwise set it on its loader thread while others may read the environment.
    ::setenv("PULSE_LATENCY_MSEC", QByteArray::number(SdlSoundOutput::kServerLatencyMs).constData(), 0);
}

QStringList candidates()
{
    QStringList paths;
    const QString fromEnvironment = qEnvironmentVariable("ZANDAVO_SOUND_MODULE");
    if (!fromEnvironment.isEmpty())
        return {fromEnvironment};
    paths << QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(kFileName);
#ifdef ZANDAVO_SOUND_MODULE_BUILD_PATH
    paths << QStringLiteral(ZANDAVO_SOUND_MODULE_BUILD_PATH);
#endif
    return paths;
}

std::unique_ptr<SoundOutput> load(const QStringList &candidates)
{
    QString failure = QStringLiteral("not found");
    for (const QString &path : candidates) {
        if (!QFileInfo::exists(path))
            continue;
        // Kept loaded for good: the output's code lives in it, and QLibrary never unloads on its own.
        QLibrary module(path);
        module.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        using Entry = SoundOutput *();
        auto *entry = reinterpret_cast<Entry *>(module.resolve(kEntry));
        if (!entry) {
            failure = module.errorString();
            continue;
        }
        return std::unique_ptr<SoundOutput>(entry());
    }
    std::fprintf(stderr, "zandavo: cannot load the sound module %s (%s); sounds are silent\n", kFileName,
                 failure.toLocal8Bit().constData());
    std::fflush(stderr);
    return std::make_unique<ClockSoundOutput>();
}

DeferredSoundOutput::Factory loader()
{
    const QStringList paths = candidates();
    // A module missing from the install is told now, at start, in the game's log: the loading
    // itself waits for the player's first press. Nothing is loaded for it; its stand-in is kept.
    if (std::none_of(paths.begin(), paths.end(), [](const QString &path) { return QFileInfo::exists(path); })) {
        auto standIn = std::make_shared<std::unique_ptr<SoundOutput>>(load(paths));
        return [standIn] { return std::move(*standIn); };
    }
    return [paths] { return load(paths); };
}

void startOnFirstInput(QObject *owner, DeferredSoundOutput *sound)
{
    class Starter final : public QObject {
    public:
        Starter(QObject *owner, DeferredSoundOutput *sound) : QObject(owner), m_sound(sound) {}
        ~Starter() override { qApp->removeEventFilter(this); }
        bool eventFilter(QObject *, QEvent *event) override
        {
            switch (event->type()) {
            case QEvent::KeyPress:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
            case QEvent::TouchBegin:
            case QEvent::TabletPress:
                // Started as the press comes in: the loading runs on a thread of its own while the
                // press is handled.
                qApp->removeEventFilter(this);
                m_sound->start();
                deleteLater();
                break;
            default:
                break;
            }
            return false;
        }

    private:
        DeferredSoundOutput *m_sound;
    };
    qApp->installEventFilter(new Starter(owner, sound));
}

} // namespace soundmodule
