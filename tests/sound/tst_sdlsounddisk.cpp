// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The sound output on SDL's disk driver, which writes every sample handed to the device into a file:
// what reaches the device, cut-offs, conversion, and the fall-back to the dummy driver.

#include "core/errors.h"
#include "sound/sdlsoundoutput.h"
#include "sound/segments.h"
#include "sound/stderrcapture.h"
#include "sound/testwav.h"
#include "support/sidebyside.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

// Test sounds carry their name and position in every frame: left = frame index + 1, right = sound id.
// Unchanged samples on the device then tell exactly which sound played which part.
constexpr int kShortId = 1;
constexpr int kLongId = 2;
constexpr int kShortMs = 100;
constexpr int kLongMs = 700; // the left channel's index must stay below 32767 frames
// Only an upper bound for a loaded machine to start playing, never a measured time.
constexpr int kStartWaitMs = 60000;

} // namespace

class TestSdlSoundDisk : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void driverAndFallback_data();
    void driverAndFallback();
    void deviceGetsTheSoundsInOrder_data();
    void deviceGetsTheSoundsInOrder();
    void convertsToTheDeviceFormat_data();
    void convertsToTheDeviceFormat();
    void seriesJoinsWithoutPause_data();
    void seriesJoinsWithoutPause();

private:
    QList<qint16> deviceOutput(); // closes the output first, so the file is complete
    qint64 deviceSize() const;
    /// Whether the device got a frame of sound id after its first `from` bytes.
    bool heardSince(qint64 from, int id) const;
    /// Whether the device got something and then silence after it: a sound reached it whole. A
    /// waited play lasts the sound's length; SDL's disk thread on a busy machine may lag behind.
    bool drained() const;
    /// Whether the device has taken a sound of ms, and two buffers more, since its first `from`
    /// bytes, or has been let go: a sound played then and never cut off would be on it whole.
    bool outlasted(qint64 from, int ms) const;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_previousDir;
    std::unique_ptr<SdlSoundOutput> m_output;
};

void TestSdlSoundDisk::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_previousDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(m_dir->filePath("device.raw")));

    QVERIFY(testwav::write("data/short.wav", 44100, 2, testwav::framesFor(kShortMs, 44100),
                           [](int f, int c) { return qint16(c == 0 ? f + 1 : kShortId); }));
    QVERIFY(testwav::write("data/long.wav", 44100, 2, testwav::framesFor(kLongMs, 44100),
                           [](int f, int c) { return qint16(c == 0 ? f + 1 : kLongId); }));
}

void TestSdlSoundDisk::cleanup()
{
    m_output.reset();
    QDir::setCurrent(m_previousDir);
    m_dir.reset();
}

QList<qint16> TestSdlSoundDisk::deviceOutput()
{
    m_output.reset();
    return testwav::readRaw(m_dir->filePath("device.raw"));
}

qint64 TestSdlSoundDisk::deviceSize() const { return QFileInfo(m_dir->filePath("device.raw")).size(); }

bool TestSdlSoundDisk::heardSince(qint64 from, int id) const
{
    const QList<qint16> out = testwav::readRaw(m_dir->filePath("device.raw"));
    for (qsizetype i = from / 4 * 2; i + 1 < out.size(); i += 2) {
        if (out[i] > 0 && out[i + 1] == id)
            return true;
    }
    return false;
}

bool TestSdlSoundDisk::drained() const
{
    const QList<qint16> out = testwav::readRaw(m_dir->filePath("device.raw"));
    qsizetype last = out.size() - 1;
    while (last >= 0 && out[last] == 0)
        --last;
    return last >= 0 && out.size() - 1 - last >= 2 * 1024;
}

bool TestSdlSoundDisk::outlasted(qint64 from, int ms) const
{
    const qint64 frames = testwav::framesFor(ms, 44100) + 2 * 1024;
    return deviceSize() - from >= frames * 4 || !m_output->deviceOpen();
}

void TestSdlSoundDisk::driverAndFallback_data()
{
    QTest::addColumn<QByteArray>("requested");
    QTest::addColumn<QString>("driver");
    QTest::addColumn<bool>("notice");

    // The unknown driver comes first: a fall-back that stuck would turn the later rows to dummy.
    QTest::newRow("unknown driver falls back to dummy") << QByteArray("no-such-driver") << "dummy" << true;
    QTest::newRow("disk as asked") << QByteArray("disk") << "disk" << false;
    QTest::newRow("dummy as asked, no notice") << QByteArray("dummy") << "dummy" << false;
}

void TestSdlSoundDisk::driverAndFallback()
{
    QFETCH(QByteArray, requested);
    QFETCH(QString, driver);
    QFETCH(bool, notice);
    qputenv("SDL_AUDIODRIVER", requested);

    StderrCapture capture(m_dir->filePath("stderr.txt"));
    m_output = std::make_unique<SdlSoundOutput>();
    // The driver starts on the output's worker: known once it has, with its notice said.
    QCOMPARE(m_output->driverName(), driver);
    const QStringList ours = capture.lines().filter(QRegularExpression("^zandavo:"));
    if (notice) {
        QCOMPARE(ours.size(), 1);
        QVERIFY2(ours[0].startsWith("zandavo: no sound device (") && ours[0].contains("silent"), qPrintable(ours[0]));
        QVERIFY2(ours[0].contains(requested), qPrintable(ours[0])); // SDL's reason names the driver
    } else {
        QCOMPARE(ours, QStringList());
    }

    // Silent or not, a waited sound still takes its time.
    m_output->open("data/short.wav");
    QElapsedTimer timer;
    timer.start();
    m_output->play(true);
    QVERIFY2(timer.elapsed() >= kShortMs * 8 / 10, qPrintable(QStringLiteral("took %1 ms").arg(timer.elapsed())));
}

void TestSdlSoundDisk::deviceGetsTheSoundsInOrder_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("heard"); // "<sound> whole" or "<sound> cut", in order

    // "pause" lets a sound play a little (until the device got some of it, however busy the machine);
    // "rest" lasts until the device has taken the long sound's length since the last play (not a
    // fixed time, which SDL's disk thread on a busy machine may lag behind), so one left playing
    // shows whole.
    QTest::newRow("one sound, whole") << QStringList{"open short", "play wait"} << QStringList{"short whole"};
    QTest::newRow("open cuts off the sound playing")
        << QStringList{"open long", "play", "pause", "open short", "play wait"}
        << QStringList{"long cut", "short whole"};
    QTest::newRow("open alone silences it") << QStringList{"open long", "play", "pause", "open short", "rest"}
                                             << QStringList{"long cut"};
    QTest::newRow("play again starts over") << QStringList{"open long", "play", "pause", "play", "pause",
                                                           "open short", "play wait"}
                                             << QStringList{"long cut", "long cut", "short whole"};
    QTest::newRow("failed open silences it")
        << QStringList{"open long", "play", "pause", "open missing", "play", "rest"} << QStringList{"long cut"};
    QTest::newRow("waited sound ends before the next starts")
        << QStringList{"open short", "play wait", "open long", "play", "pause"}
        << QStringList{"short whole", "long cut"};
}

void TestSdlSoundDisk::deviceGetsTheSoundsInOrder()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, heard);
    m_output = std::make_unique<SdlSoundOutput>();
    QCOMPARE(m_output->driverName(), QStringLiteral("disk"));
    QCOMPARE(m_output->sampleRate(), 44100);
    QCOMPARE(m_output->channels(), 2);

    int openedId = 0;
    qint64 playedFrom = 0;
    for (const QString &step : steps) {
        if (step == "open missing") {
            QVERIFY_THROWS_EXCEPTION(EMCIDeviceError, m_output->open("data/missing.wav"));
        } else if (step.startsWith("open ")) {
            m_output->open("data/" + step.mid(5) + ".wav");
            openedId = step.mid(5) == "short" ? kShortId : kLongId;
        } else if (step == "play") {
            playedFrom = deviceSize();
            m_output->play(false);
        } else if (step == "play wait") {
            m_output->play(true);
            QVERIFY2(QTest::qWaitFor([&] { return drained(); }, kStartWaitMs), "the sound never ended on the device");
        } else if (step == "pause") {
            QVERIFY2(QTest::qWaitFor([&] { return heardSince(playedFrom, openedId); }, kStartWaitMs),
                     "the device never got the sound");
        } else if (step == "rest") {
            QVERIFY2(QTest::qWaitFor([&] { return outlasted(playedFrom, kLongMs); }, kStartWaitMs),
                     "the device stopped taking samples");
        } else {
            QFAIL(qPrintable("unknown step " + step));
        }
    }

    const QList<Segment> segments = segmentsOf(deviceOutput());
    const QString got = describe(segments);
    QCOMPARE(segments.size(), heard.size());
    for (qsizetype i = 0; i < heard.size(); ++i) {
        const QStringList expected = heard[i].split(' ');
        const bool isShort = expected[0] == "short";
        const int fullFrames = testwav::framesFor(isShort ? kShortMs : kLongMs, 44100);
        QVERIFY2(segments[i].id == (isShort ? kShortId : kLongId), qPrintable(got));
        QVERIFY2(segments[i].first == 0, qPrintable(got));
        if (expected[1] == "whole")
            QVERIFY2(segments[i].frames == fullFrames, qPrintable(got));
        else
            QVERIFY2(segments[i].frames < fullFrames, qPrintable(got));
    }
}

void TestSdlSoundDisk::convertsToTheDeviceFormat_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");

    QTest::newRow("44100 Hz stereo") << 44100 << 2;
    QTest::newRow("22050 Hz mono") << 22050 << 1;
    QTest::newRow("11025 Hz mono") << 11025 << 1;
    QTest::newRow("48000 Hz stereo") << 48000 << 2;
    QTest::newRow("8000 Hz stereo") << 8000 << 2;
}

void TestSdlSoundDisk::convertsToTheDeviceFormat()
{
    QFETCH(int, rate);
    QFETCH(int, channels);
    constexpr int ms = 50;
    constexpr qint16 level = 12000;
    QVERIFY(testwav::writeLevel("data/level.wav", ms, level, rate, channels));

    m_output = std::make_unique<SdlSoundOutput>();
    m_output->open("data/level.wav");
    m_output->play(true);
    QVERIFY2(QTest::qWaitFor([&] { return drained(); }, kStartWaitMs), "the sound never ended on the device");
    const QList<qint16> out = deviceOutput();

    // Same length in time, same level on both channels; the resampler may ring a few frames at the edges.
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (out[i] != 0) {
            if (first < 0)
                first = i / 2;
            last = i / 2;
        }
    }
    QVERIFY2(first >= 0, "nothing reached the device");
    const qsizetype frames = last - first + 1;
    const int expected = testwav::framesFor(ms, 44100);
    QVERIFY2(qAbs(frames - expected) <= expected / 50, qPrintable(QStringLiteral("%1 frames").arg(frames)));
    const qsizetype middle = (first + last) / 2 * 2;
    for (int c = 0; c < 2; ++c) {
        const qint16 heard = out[middle + c];
        QVERIFY2(qAbs(heard - level) <= level / 50, qPrintable(QStringLiteral("level %1").arg(heard)));
    }
}

ZANDAVO_TEST_MAIN_SIDE_BY_SIDE(TestSdlSoundDisk, QCoreApplication)
void TestSdlSoundDisk::seriesJoinsWithoutPause_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("heard"); // every sound whole, in order, with no silence between

    // "series" plays a piece of a spoken amount; the steps after it come while it still plays.
    QTest::newRow("the next piece follows without a pause")
        << QStringList{"open long", "series", "open short", "series", "open long", "series"}
        << QStringList{"long", "short", "long"};
    QTest::newRow("a sound after a piece follows it and does not cut it off")
        << QStringList{"open long", "series", "open short", "play"} << QStringList{"long", "short"};
    QTest::newRow("a failed open leaves the piece whole")
        << QStringList{"open long", "series", "open missing", "play"} << QStringList{"long"};
    QTest::newRow("opening alone leaves the piece whole") << QStringList{"open long", "series", "open short"}
                                                          << QStringList{"long"};
}

void TestSdlSoundDisk::seriesJoinsWithoutPause()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, heard);
    // A lead of most of the long sound: the steps after a piece come while it plays, however late a
    // busy machine wakes this thread.
    constexpr std::chrono::milliseconds lead{kLongMs - 100};
    m_output = std::make_unique<SdlSoundOutput>(SdlSoundOutput::kIdleGrace, SdlSoundOutput::kReadyWait,
                                                SdlSoundOutput::kBufferFrames, lead);
    QCOMPARE(m_output->driverName(), QStringLiteral("disk"));

    for (const QString &step : steps) {
        if (step == "open missing")
            QVERIFY_THROWS_EXCEPTION(EMCIDeviceError, m_output->open("data/missing.wav"));
        else if (step.startsWith("open "))
            m_output->open("data/" + step.mid(5) + ".wav");
        else if (step == "series")
            m_output->playInSeries();
        else if (step == "play")
            m_output->play(false);
        else
            QFAIL(qPrintable("unknown step " + step));
    }
    QTRY_VERIFY_WITH_TIMEOUT(drained(), kStartWaitMs);

    const QList<qint16> out = deviceOutput();
    const QList<Segment> segments = segmentsOf(out);
    const QString got = describe(segments);
    QCOMPARE(segments.size(), heard.size());
    for (qsizetype i = 0; i < heard.size(); ++i) {
        const bool isShort = heard[i] == "short";
        QVERIFY2(segments[i].id == (isShort ? kShortId : kLongId), qPrintable(got));
        QVERIFY2(segments[i].first == 0, qPrintable(got));
        QVERIFY2(segments[i].frames == testwav::framesFor(isShort ? kShortMs : kLongMs, 44100), qPrintable(got));
    }
    // Joined: not one silent frame from the first sound's start to the last one's end.
    qsizetype first = 0, last = out.size() / 2 - 1;
    while (first <= last && out[2 * first] == 0)
        ++first;
    while (last >= first && out[2 * last] == 0)
        --last;
    for (qsizetype f = first; f <= last; ++f)
        QVERIFY2(out[2 * f] != 0, qPrintable(QStringLiteral("silence at frame %1 of %2..%3; %4").arg(f).arg(first).arg(last).arg(got)));
}

#include "tst_sdlsounddisk.moc"
