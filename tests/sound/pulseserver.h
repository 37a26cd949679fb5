// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A private PulseAudio server with one null sink, for tests and benchmarks: its sockets and state live
// in a temporary folder, and this process's environment points SDL and the pactl/parec tools at it
// alone, never at a user's server. Needs Debian's pulseaudio and pulseaudio-utils.

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <csignal>
#include <functional>
#include <memory>

class PulseServer {
public:
    static constexpr const char *kSink = "zandavo_test";

    /// Whether the server and its tools are installed.
    static bool available()
    {
        return !QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty()
            && !QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty()
            && !QStandardPaths::findExecutable(QStringLiteral("parec")).isEmpty();
    }

    PulseServer()
    {
        const QString runtime = m_dir.filePath(QStringLiteral("runtime"));
        QDir().mkpath(runtime + QStringLiteral("/pulse"));
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        qputenv("PULSE_RUNTIME_PATH", QFile::encodeName(runtime + QStringLiteral("/pulse")));
        qputenv("PULSE_STATE_PATH", QFile::encodeName(m_dir.filePath(QStringLiteral("state"))));
        qputenv("PULSE_SERVER", QFile::encodeName(QStringLiteral("unix:") + socketPath()));
        qputenv("PULSE_COOKIE", QFile::encodeName(m_dir.filePath(QStringLiteral("cookie"))));
        qputenv("HOME", QFile::encodeName(m_dir.path()));
    }
    ~PulseServer() { stop(); }
    PulseServer(const PulseServer &) = delete;
    PulseServer &operator=(const PulseServer &) = delete;

    QString socketPath() const { return m_dir.filePath(QStringLiteral("runtime/pulse/native")); }

    /// Starts the server and waits until it answers; false with the server's output in error().
    bool start()
    {
        m_server = std::make_unique<QProcess>();
        m_server->setProcessChannelMode(QProcess::MergedChannels);
        m_server->start(QStringLiteral("pulseaudio"),
                        // High priority where the user may have it, as a desktop's server has: the
                        // test measures the game's output, not a server starved by other builds.
                        {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                         QStringLiteral("--high-priority=yes"), QStringLiteral("--realtime=yes"),
                         QStringLiteral("--disallow-exit"), QStringLiteral("--use-pid-file=no"),
                         // Without shared memory: PulseAudio 16.1 can abort when a player that handed
                         // it sounds in shared memory goes while a recorder still takes them ("Cannot
                         // send block reference with non-registered memfd ID", then an assertion in
                         // memblock_replace_import). The sounds go over the socket instead.
                         QStringLiteral("--disable-shm=yes"),
                         QStringLiteral("-L"),
                         QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") + socketPath(),
                         QStringLiteral("-L"), QStringLiteral("module-null-sink sink_name=%1").arg(kSink),
                         QStringLiteral("-L"), QStringLiteral("module-suspend-on-idle timeout=1")});
        if (!m_server->waitForStarted(5000)) {
            m_error = m_server->errorString();
            return false;
        }
        for (int i = 0; i < 100; ++i) {
            if (sinkState() != QString())
                return true;
            if (m_server->state() == QProcess::NotRunning)
                break;
            QThread::msleep(50);
        }
        m_error = QString::fromLocal8Bit(m_server->readAll());
        stop();
        return false;
    }
    /// Kills the server at once, as a crash would.
    void stop()
    {
        if (!m_server)
            return;
        m_server->kill();
        m_server->waitForFinished(5000);
        m_server.reset();
        QFile::remove(socketPath());
    }
    /// Stops the server in its tracks (SIGSTOP), as a deadlocked or swapped-out server behaves, and
    /// lets it go on (SIGCONT). Nothing that asks the server anything answers while it is stopped.
    void suspend() { ::kill(pid_t(processId()), SIGSTOP); }
    void resume() { ::kill(pid_t(processId()), SIGCONT); }
    QString error() const { return m_error; }
    qint64 processId() const { return m_server ? m_server->processId() : 0; }

    /// The sink's state in `pactl list short sinks`: RUNNING, IDLE or SUSPENDED; empty without an answer.
    static QString sinkState()
    {
        QProcess pactl;
        pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")});
        if (!pactl.waitForFinished(5000) || pactl.exitCode() != 0)
            return {};
        for (const QString &line : QString::fromLocal8Bit(pactl.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            const QStringList fields = line.split(QLatin1Char('\t'));
            if (fields.size() >= 5 && fields[1] == QLatin1String(kSink))
                return fields.last().trimmed();
        }
        return {};
    }

    /// The properties of every stream playing to the server (`pactl list sink-inputs`), one map each.
    static QList<QMap<QString, QString>> sinkInputs()
    {
        QProcess pactl;
        pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sink-inputs")});
        QList<QMap<QString, QString>> inputs;
        if (!pactl.waitForFinished(5000) || pactl.exitCode() != 0)
            return inputs;
        const QRegularExpression property(QStringLiteral("^\\s+([a-z0-9_.]+) = \"(.*)\"$"));
        for (const QString &line : QString::fromUtf8(pactl.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("Sink Input #")))
                inputs.append(QMap<QString, QString>());
            const QRegularExpressionMatch match = property.match(line);
            if (match.hasMatch() && !inputs.isEmpty())
                inputs.last().insert(match.captured(1), match.captured(2));
        }
        return inputs;
    }

    /// Records what reaches the sink, 44.1 kHz 16-bit stereo, until stopRecording().
    bool startRecording()
    {
        QFile::remove(recordingPath());
        m_recorder = std::make_unique<QProcess>();
        m_recorder->setProcessChannelMode(QProcess::MergedChannels);
        m_recorder->start(QStringLiteral("parec"),
                          {QStringLiteral("-d"), QStringLiteral("%1.monitor").arg(kSink), QStringLiteral("--raw"),
                           QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"), QStringLiteral("--channels=2"),
                           QStringLiteral("--latency-msec=20"), recordingPath()});
        if (!m_recorder->waitForStarted(5000))
            return false;
        wakeSinkForListener();
        // Recording once the sink's silence arrives: the sounds after this are caught whole.
        for (int i = 0; i < 100 && QFileInfo(recordingPath()).size() == 0; ++i)
            QThread::msleep(50);
        return QFileInfo(recordingPath()).size() > 0;
    }
    /// Wakes the sink (wakeSink) once a listener just started has connected to its monitor, waiting up
    /// to five seconds for it; false when none connected.
    static bool wakeSinkForListener()
    {
        for (int i = 0; i < 250; ++i) {
            if (recorderConnected())
                return wakeSink();
            QThread::msleep(20);
        }
        return false;
    }
    /// The null sink sleeps for up to two seconds between renders while nothing asks it for a short
    /// latency, and takes a new listener's wish only when that sleep ends: a recorder would get its
    /// first samples two seconds late. Suspending and resuming the sink starts it again at once with
    /// the latencies it has been asked for.
    static bool wakeSink()
    {
        const auto suspendSink = [](const char *on) {
            return QProcess::execute(QStringLiteral("pactl"),
                                     {QStringLiteral("suspend-sink"), QLatin1String(kSink), QLatin1String(on)}) == 0;
        };
        return suspendSink("1") && suspendSink("0");
    }
    /// complete, when given, tells whether the recording holds all that is to be heard (the last frame
    /// of the last sound): a busy machine can leave a long gap before it, which is not its end. A caller
    /// that may have asked for a sound the output dropped gives a shorter deadlineMs than the minute.
    QByteArray stopRecording(const std::function<bool(const QByteArray &)> &complete = {}, int deadlineMs = 60000)
    {
        if (!m_recorder)
            return {};
        // What the sink has played is still on its way to parec, later still on a busy machine: wait
        // until half a second of silence follows the last sound, and the recording holds what it is
        // to hold (a generous deadline for a recording with none). Shorter gaps are the server itself
        // falling behind on a loaded machine.
        const QDeadlineTimer deadline(deadlineMs);
        do {
            QThread::msleep(50);
        } while (!(endsInSilence(44100 * 4 / 2) && (!complete || complete(recorded()))) && !deadline.hasExpired());
        if (deadline.hasExpired())
            qWarning("the recording did not end as expected within %d ms: %lld bytes, %s, %s", deadlineMs,
                     qlonglong(recorded().size()), endsInSilence(44100 * 4 / 2) ? "ends in silence" : "no silence at its end",
                     !complete || complete(recorded()) ? "complete" : "incomplete");
        m_recorder->terminate();
        m_recorder->waitForFinished(5000);
        m_error = QString::fromLocal8Bit(m_recorder->readAll());
        m_recorder.reset();
        return recorded();
    }

private:
    /// Whether a recorder's stream is connected to the sink's monitor (`pactl list short source-outputs`).
    static bool recorderConnected()
    {
        QProcess pactl;
        pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")});
        return pactl.waitForFinished(5000) && pactl.exitCode() == 0 && !pactl.readAllStandardOutput().trimmed().isEmpty();
    }

    QByteArray recorded() const
    {
        QFile file(recordingPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    /// Whether the recording holds a sound followed by at least silentBytes of silence.
    bool endsInSilence(qint64 silentBytes) const
    {
        const QByteArray bytes = recorded();
        qsizetype last = bytes.size() - 1;
        while (last >= 0 && bytes[last] == 0)
            --last;
        return last >= 0 && bytes.size() - 1 - last >= silentBytes;
    }

    // A file, not a pipe: nobody reads a pipe while a waited sound blocks the test.
    QString recordingPath() const { return m_dir.filePath(QStringLiteral("sink.raw")); }

    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_server;
    std::unique_ptr<QProcess> m_recorder;
    QString m_error;
};
