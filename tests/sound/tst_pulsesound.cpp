// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The sound output on a private PulseAudio server through SDL's pulseaudio driver: what a round plays
// reaches the sink, the sink suspends once the game idles, a server that goes away or hangs (stopped
// by SIGSTOP) at start-up or in the middle of a round leaves the round timed and silent, said once,
// until a server is back; sounds asked for while the device comes up are heard from their start; the
// stream keeps the latency chosen for a busy desktop, or the user's own; and the mixer shows the stream
// by the game's name, icon and role.

#include "sound/pulseserver.h"
#include "app/soundmodule.h"
#include "sound/sdlsoundoutput.h"
#include "sound/segments.h"
#include "sound/stderrcapture.h"
#include "sound/testwav.h"
#include "support/sidebyside.h"
#include "support/skip.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>

#include <csignal>
#include <functional>
#include <memory>
#include <thread>

namespace {

// Short, so the tests need not wait long for the device to be let go.
constexpr std::chrono::milliseconds kGrace{300};

// Every sound but the long one lasts 200 ms; a sound not waited for is cut off by the next.
constexpr int kMs = 200;
constexpr int kLongMs = 1500;

struct Piece {
    int id;
    bool waited;
    int pauseMs; // after play returns, before the next sound
};

// A round in small: the stake accepted, the reel's ticks, the evaluation, the balance read out.
const Piece kRound[] = {{1, false, 100}, {2, false, 75}, {2, false, 75}, {2, false, 75}, {2, false, 150},
                        {3, true, 0},    {4, true, 0},   {5, true, 0},   {6, true, 0}};

QString pathOf(int id) { return QStringLiteral("data/%1.wav").arg(id); }

struct Heard {
    int id;
    int first; // frame
    int last;
};

// The sounds as played: a sound's pieces run on with rising frames; a dropout on a busy machine
// (a buffer late to the server) leaves a gap, not a new sound.
QList<Heard> soundsIn(const QList<Segment> &segments)
{
    QList<Heard> sounds;
    for (const Segment &s : segments) {
        if (!sounds.isEmpty() && sounds.last().id == s.id && s.first > sounds.last().last)
            sounds.last().last = s.first + s.frames - 1;
        else
            sounds.append({s.id, s.first, s.first + s.frames - 1});
    }
    return sounds;
}

// Whether a recording holds the given frame of sound id: what must have reached the recorder before
// it stops. Waiting for it, not for a time, lets a starved server take as long as it needs.
std::function<bool(const QByteArray &)> holdsFrame(int id, int frame)
{
    const qint16 pair[2] = {qint16(frame + 1), qint16(id)};
    const QByteArray wanted(reinterpret_cast<const char *>(pair), sizeof pair);
    return [wanted](const QByteArray &raw) {
        for (qsizetype at = raw.indexOf(wanted); at >= 0; at = raw.indexOf(wanted, at + 1))
            if (at % wanted.size() == 0)
                return true;
        return false;
    };
}

// The last frame of a sound of kMs.
int lastFrame() { return testwav::framesFor(kMs, 44100) - 1; }

QList<qint16> samplesOf(const QByteArray &raw)
{
    QList<qint16> samples(raw.size() / 2);
    std::memcpy(samples.data(), raw.constData(), samples.size() * 2);
    return samples;
}

} // namespace

class TestPulseSound : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void roundReachesTheSinkThenItSuspends();
    void serverGoneMidRound();
    void soundsWaitForTheDeviceComingUp();
    void hungServerLeavesTheRoundTimedAndSilent_data();
    void hungServerLeavesTheRoundTimedAndSilent();
    void serverLatency_data();
    void serverLatency();
    void streamIsNamed();

private:
    bool play(SdlSoundOutput &output, const Piece &piece);
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_previousDir;
    std::unique_ptr<PulseServer> m_server;
};

void TestPulseSound::initTestCase()
{
    if (!PulseServer::available())
        ZANDAVO_SKIP_SUITE("pulseaudio and pulseaudio-utils are not installed (bash scripts/setup.sh test installs them)");
    qputenv("SDL_AUDIODRIVER", "pulseaudio");
    soundmodule::describeStream();
}

void TestPulseSound::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_previousDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    for (int id = 1; id <= 8; ++id) {
        const int ms = id == 7 ? kLongMs : kMs;
        QVERIFY(testwav::write(pathOf(id), 44100, 2, testwav::framesFor(ms, 44100),
                               [id](int f, int c) { return qint16(c == 0 ? f + 1 : id); }));
    }
    m_server = std::make_unique<PulseServer>();
    QVERIFY2(m_server->start(), qPrintable(m_server->error()));
}

void TestPulseSound::cleanup()
{
    m_server.reset();
    QDir::setCurrent(m_previousDir);
    m_dir.reset();
}

bool TestPulseSound::play(SdlSoundOutput &output, const Piece &piece)
{
    output.open(pathOf(piece.id));
    QElapsedTimer timer;
    timer.start();
    output.play(piece.waited);
    const bool tookItsLength = !piece.waited || timer.elapsed() >= kMs * 8 / 10;
    if (piece.pauseMs)
        QThread::msleep(piece.pauseMs);
    return tookItsLength;
}

void TestPulseSound::roundReachesTheSinkThenItSuspends()
{
    QTRY_COMPARE_WITH_TIMEOUT(PulseServer::sinkState(), QStringLiteral("SUSPENDED"), 10000);
    SdlSoundOutput output(kGrace);
    QCOMPARE(output.driverName(), QStringLiteral("pulseaudio"));
    QVERIFY(!output.deviceOpen()); // nothing plays yet
    QVERIFY(m_server->startRecording());
    for (const Piece &piece : kRound)
        QVERIFY(play(output, piece));
    const QList<Segment> segments = segmentsOf(samplesOf(m_server->stopRecording(holdsFrame(6, lastFrame()))));
    const QList<Heard> heard = soundsIn(segments);

    // Every piece in order, each from its beginning, the waited ones to their end.
    const int whole = testwav::framesFor(kMs, 44100);
    QList<int> order;
    for (const Heard &h : heard)
        order << h.id;
    QVERIFY2(order == (QList<int>{1, 2, 2, 2, 2, 3, 4, 5, 6}), qPrintable(describe(segments)));
    for (qsizetype i = 0; i < heard.size(); ++i) {
        QVERIFY2(heard[i].first < 2048, qPrintable(describe(segments)));
        if (i >= 5)
            QVERIFY2(heard[i].last == whole - 1, qPrintable(describe(segments)));
    }

    // Idle: the device is let go and the server suspends its sink.
    QTRY_VERIFY_WITH_TIMEOUT(!output.deviceOpen(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(PulseServer::sinkState(), QStringLiteral("SUSPENDED"), 10000);

    // The next sound opens a device again and is heard whole.
    QVERIFY(m_server->startRecording());
    QVERIFY(play(output, {8, true, 0}));
    const QByteArray rec = m_server->stopRecording(holdsFrame(8, lastFrame()));
    const QList<Heard> next = soundsIn(segmentsOf(samplesOf(rec)));
    QCOMPARE(next.size(), 1);
    QVERIFY(next[0].id == 8 && next[0].first < 2048 && next[0].last == whole - 1);
}

void TestPulseSound::serverGoneMidRound()
{
    StderrCapture capture(m_dir->filePath(QStringLiteral("stderr.txt")));
    // The sound at the end is to be heard however long a busy machine takes to bring the device up
    // on the server started again (the usual second would drop it as too late).
    auto output = std::make_unique<SdlSoundOutput>(kGrace, std::chrono::seconds(60));
    QVERIFY(play(*output, {2, false, 75}));

    // Killed while a waited sound plays: the sound still takes its length, the round goes on.
    const qint64 server = m_server->processId();
    std::thread killer([server] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::kill(server, SIGKILL);
    });
    output->open(pathOf(7));
    QElapsedTimer timer;
    timer.start();
    output->play(true);
    const qint64 took = timer.elapsed();
    killer.join();
    m_server->stop();
    QVERIFY2(took >= kLongMs * 8 / 10, qPrintable(QStringLiteral("took %1 ms").arg(took)));

    // The rest of the round, silent and timed, and again after the device was let go.
    for (const Piece &piece : kRound)
        QVERIFY(play(*output, piece));
    QTRY_VERIFY_WITH_TIMEOUT(!output->deviceOpen(), 10000);
    QVERIFY(play(*output, {3, true, 0}));
    QTRY_VERIFY_WITH_TIMEOUT(!output->deviceOpen(), 10000);

    // A server again: the next sound is heard.
    QVERIFY2(m_server->start(), qPrintable(m_server->error()));
    QVERIFY(m_server->startRecording());
    QVERIFY(play(*output, {8, true, 0}));
    const QList<Segment> segments = segmentsOf(samplesOf(m_server->stopRecording(holdsFrame(8, lastFrame()))));
    const QList<Heard> heard = soundsIn(segments);
    output.reset();

    const QStringList ours = capture.lines().filter(QRegularExpression(QStringLiteral("^zandavo:")));
    QVERIFY2(ours.size() == 2, qPrintable(ours.join(QLatin1Char('\n'))));
    QVERIFY2(ours[0].startsWith(QLatin1String("zandavo: the sound device is gone (")), qPrintable(ours[0]));
    QVERIFY2(ours[1].startsWith(QLatin1String("zandavo: sound is back (pulseaudio)")), qPrintable(ours[1]));
    QVERIFY2(heard.size() == 1, qPrintable(describe(segments)));
    QVERIFY2(heard[0].id == 8 && heard[0].first < 2048 && heard[0].last == testwav::framesFor(kMs, 44100) - 1,
             qPrintable(describe(segments)));
}

void TestPulseSound::soundsWaitForTheDeviceComingUp()
{
    // The server stopped: the device cannot come up until it goes on. The long sound is asked for, cut
    // off by the next 150 ms later, which is waited for; the server goes on meanwhile.
    QVERIFY(m_server->startRecording());
    m_server->suspend();
    auto output = std::make_unique<SdlSoundOutput>(kGrace, std::chrono::seconds(120));
    QElapsedTimer clock;
    clock.start();
    output->open(pathOf(7));
    const qint64 askedFrom = clock.nsecsElapsed();
    output->play(false);
    const qint64 askedTo = clock.nsecsElapsed();
    QThread::msleep(150);
    const qint64 cutFrom = clock.nsecsElapsed();
    output->open(pathOf(2));
    const qint64 cutTo = clock.nsecsElapsed();
    std::thread resumer([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        m_server->resume();
    });
    output->play(true);
    resumer.join();
    const QList<Segment> segments = segmentsOf(samplesOf(m_server->stopRecording(holdsFrame(2, lastFrame()))));
    output.reset();

    // The first from its start for as long as it had before the cut, as a player at a working device
    // would have heard it; then the second whole.
    const QList<Heard> heard = soundsIn(segments);
    QVERIFY2(heard.size() == 2, qPrintable(describe(segments)));
    const auto framesIn = [](qint64 ns) { return int(ns * 44100 / 1'000'000'000); };
    // From its start, but for a dropout on a busy machine as the stream starts.
    QVERIFY2(heard[0].id == 7 && heard[0].first < 2048, qPrintable(describe(segments)));
    const int cutFrames = heard[0].last + 1;
    QVERIFY2(cutFrames >= framesIn(cutFrom - askedTo) - 1 && cutFrames <= framesIn(cutTo - askedFrom) + 1,
             qPrintable(QStringLiteral("%1 frames, cut between %2 and %3; %4")
                            .arg(cutFrames)
                            .arg(framesIn(cutFrom - askedTo))
                            .arg(framesIn(cutTo - askedFrom))
                            .arg(describe(segments))));
    QVERIFY2(heard[1].id == 2 && heard[1].first < 2048 && heard[1].last == testwav::framesFor(kMs, 44100) - 1,
             qPrintable(describe(segments)));
}

void TestPulseSound::hungServerLeavesTheRoundTimedAndSilent_data()
{
    QTest::addColumn<bool>("atStart");
    QTest::newRow("stopped before the first sound") << true;
    QTest::newRow("stopped in the middle of a round") << false;
}

void TestPulseSound::hungServerLeavesTheRoundTimedAndSilent()
{
    QFETCH(bool, atStart);
    StderrCapture capture(m_dir->filePath(QStringLiteral("stderr.txt")));
    constexpr std::chrono::milliseconds readyWait{500};
    std::unique_ptr<SdlSoundOutput> output;
    if (atStart) {
        m_server->suspend();
        output = std::make_unique<SdlSoundOutput>(kGrace, readyWait);
    } else {
        output = std::make_unique<SdlSoundOutput>(kGrace, readyWait);
        QVERIFY(play(*output, {2, false, 75}));
        QVERIFY(play(*output, {3, true, 0}));
        m_server->suspend();
    }

    // Every sound returns, the waited ones after their length, twice through.
    for (int round = 0; round < 2; ++round) {
        for (const Piece &piece : kRound)
            QVERIFY(play(*output, piece));
    }

    // The server goes on: sound is back with the next sounds. A sound asked for before the output has
    // seen the server answer again is dropped, and the next try plays it: its recording is not waited
    // for a whole minute.
    m_server->resume();
    QVERIFY(m_server->startRecording());
    QList<Segment> segments;
    for (int tries = 0; tries < 50 && segments.isEmpty(); ++tries) {
        QVERIFY(play(*output, {8, true, 100}));
        segments = segmentsOf(samplesOf(m_server->stopRecording(holdsFrame(8, lastFrame()), 10000)));
        if (segments.isEmpty())
            QVERIFY(m_server->startRecording());
    }
    output.reset();
    const QStringList ours = capture.lines().filter(QRegularExpression(QStringLiteral("^zandavo:")));
    const QList<Heard> heard = soundsIn(segments);
    // Heard whole; before it at most the little the server still held from before it hung.
    const QString said = describe(segments) + QLatin1Char('\n') + ours.join(QLatin1Char('\n'));
    QVERIFY2(!heard.isEmpty() && heard.last().id == 8 && heard.last().first < 2048
                 && heard.last().last == testwav::framesFor(kMs, 44100) - 1,
             qPrintable(said));
    for (qsizetype i = 0; i + 1 < heard.size(); ++i)
        QVERIFY2(!atStart && heard[i].last - heard[i].first < 2048, qPrintable(said));

    QVERIFY2(ours.size() == 2, qPrintable(ours.join(QLatin1Char('\n'))));
    QVERIFY2(ours[0].startsWith(QLatin1String("zandavo: the sound device does not answer")), qPrintable(ours[0]));
    QVERIFY2(ours[1].startsWith(QLatin1String("zandavo: sound is back (pulseaudio)")), qPrintable(ours[1]));
}

// The audio queued at the server for the stream playing now, in ms, as `pactl list sink-inputs` says;
// -1 without a stream.
static double bufferLatencyMs()
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sink-inputs")});
    if (!pactl.waitForFinished(5000))
        return -1;
    static const QRegularExpression line(QStringLiteral("Buffer Latency: (\\d+) usec"));
    const QRegularExpressionMatch match = line.match(QString::fromUtf8(pactl.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toDouble() / 1000 : -1;
}

void TestPulseSound::serverLatency_data()
{
    QTest::addColumn<QByteArray>("usersLatency"); // PULSE_LATENCY_MSEC; empty: not set
    QTest::addColumn<bool>("large");
    // The game's own: never more queued than its 20 ms and what is on its way.
    QTest::newRow("the game's") << QByteArray() << false;
    QTest::newRow("the user's wins") << QByteArray("300") << true;
}

void TestPulseSound::serverLatency()
{
    QFETCH(QByteArray, usersLatency);
    QFETCH(bool, large);
    const QByteArray before = qgetenv("PULSE_LATENCY_MSEC");
    const bool wasSet = qEnvironmentVariableIsSet("PULSE_LATENCY_MSEC");
    if (usersLatency.isEmpty())
        qunsetenv("PULSE_LATENCY_MSEC");
    else
        qputenv("PULSE_LATENCY_MSEC", usersLatency);
    {
        SdlSoundOutput output(kGrace);
        output.open(pathOf(7));
        output.play(false);
        QTRY_VERIFY_WITH_TIMEOUT(bufferLatencyMs() >= 0, 10000);
        PulseServer::wakeSink(); // at the stream's pace from now on, as a sound card would be
        if (large) {
            // Filled to far more than the game asks for once the client has caught up, the sound
            // played again while it has not.
            QDeadlineTimer deadline(20000);
            double most = 0;
            while (most <= 60 && !deadline.hasExpired()) {
                output.open(pathOf(7));
                output.play(false);
                for (int i = 0; i < 20 && most <= 60; ++i) {
                    most = std::max(most, bufferLatencyMs());
                    QThread::msleep(50);
                }
            }
            QVERIFY2(most > 60, qPrintable(QStringLiteral("at most %1 ms queued").arg(most)));
        } else {
            for (int i = 0; i < 10; ++i) {
                const double ms = bufferLatencyMs();
                QVERIFY2(ms < 60, qPrintable(QStringLiteral("%1 ms queued").arg(ms)));
                QThread::msleep(50);
            }
        }
    }
    if (wasSet)
        qputenv("PULSE_LATENCY_MSEC", before);
    else
        qunsetenv("PULSE_LATENCY_MSEC");
}

void TestPulseSound::streamIsNamed()
{
    SdlSoundOutput output(kGrace);
    output.open(pathOf(7));
    output.play(false);
    QTRY_VERIFY_WITH_TIMEOUT(!PulseServer::sinkInputs().isEmpty(), 10000);
    PulseServer::wakeSink(); // takes the stream's samples at once, so the output closes at once
    const QMap<QString, QString> stream = PulseServer::sinkInputs().constFirst();
    QCOMPARE(stream.value(QStringLiteral("application.name")), QStringLiteral("Zandavo"));
    QCOMPARE(stream.value(QStringLiteral("media.name")), QStringLiteral("Zandavo"));
    QCOMPARE(stream.value(QStringLiteral("media.role")), QStringLiteral("game"));
    QCOMPARE(stream.value(QStringLiteral("application.icon_name")), QStringLiteral("io.github.zandavo.zandavo"));
}

ZANDAVO_TEST_MAIN_SIDE_BY_SIDE(TestPulseSound, QCoreApplication)
#include "tst_pulsesound.moc"
