// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The sound output on SDL's dummy driver (as ctest sets it): timing of waited sounds,
// errors for bad files, and the cache noticing files that changed.

#include "core/errors.h"
#include "sound/sdlsoundoutput.h"
#include "sound/testwav.h"
#include "support/sidebyside.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <thread>
#include <vector>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

namespace {

// A sound long enough that still being open after a failed open would show plainly.
const QString kLong = QStringLiteral("data/long.wav");
constexpr int kLongMs = 2000;

qint64 msecsToPlay(SdlSoundOutput &output, bool wait)
{
    QElapsedTimer timer;
    timer.start();
    output.play(wait);
    return timer.elapsed();
}

// The scheduling policy of SDL's audio thread (named SDLAudioP<n>), or -1 while there is none.
int audioThreadPolicy()
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("SDLAudioP"))
            return ::sched_getscheduler(tid.toInt());
    }
    return -1;
}

} // namespace

class TestSdlSoundOutput : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void playTakesTheSoundsLength_data();
    void playTakesTheSoundsLength();
    void badFileThrowsAndClosesTheSound_data();
    void badFileThrowsAndClosesTheSound();
    void cacheFollowsTheFile_data();
    void cacheFollowsTheFile();
    void playWithNothingOpenDoesNothing();
    void deviceOnlyWhileSoundsPlay();
    void outputsComeAndGoTogether();
    void audioThreadRealtimeWhereAllowed();
    void deviceStatesFollowTheDevice_data();
    void deviceStatesFollowTheDevice();
    void soundComesBackOnlyWithADevice();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_previousDir;
    std::unique_ptr<SdlSoundOutput> m_output;
};

void TestSdlSoundOutput::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_previousDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    QVERIFY(testwav::writeLevel(kLong, kLongMs, 9000));
    m_output = std::make_unique<SdlSoundOutput>();
}

void TestSdlSoundOutput::cleanup()
{
    m_output.reset();
    QDir::setCurrent(m_previousDir);
    m_dir.reset();
}

void TestSdlSoundOutput::playTakesTheSoundsLength_data()
{
    QTest::addColumn<int>("ms");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<bool>("wait");

    QTest::newRow("100 ms, device format, waited") << 100 << 44100 << 2 << true;
    QTest::newRow("50 ms tick, waited") << 50 << 44100 << 2 << true;
    QTest::newRow("100 ms, 22050 Hz mono, waited") << 100 << 22050 << 1 << true;
    QTest::newRow("100 ms, 11025 Hz mono, waited") << 100 << 11025 << 1 << true;
    QTest::newRow("2 s, not waited") << 2000 << 44100 << 2 << false;
}

void TestSdlSoundOutput::playTakesTheSoundsLength()
{
    QFETCH(int, ms);
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(bool, wait);
    QVERIFY(testwav::writeLevel("data/tone.wav", ms, 8000, rate, channels));

    m_output->open("data/tone.wav");
    const qint64 took = msecsToPlay(*m_output, wait);
    if (wait)
        QVERIFY2(took >= ms * 8 / 10, qPrintable(QStringLiteral("took %1 ms").arg(took)));
    else
        QVERIFY2(took < ms / 2, qPrintable(QStringLiteral("took %1 ms").arg(took)));
}

void TestSdlSoundOutput::badFileThrowsAndClosesTheSound_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("content"); // written unless null
    QTest::addColumn<QString>("reason");

    QByteArray unknownEncoding;
    {
        // A well-formed RIFF file whose format tag names no encoding SDL knows.
        QDataStream out(&unknownEncoding, QIODevice::WriteOnly);
        out.setByteOrder(QDataStream::LittleEndian);
        out.writeRawData("RIFF", 4);
        out << quint32(40);
        out.writeRawData("WAVEfmt ", 8);
        out << quint32(16) << quint16(0x7777) << quint16(1) << quint32(8000) << quint32(16000) << quint16(2)
            << quint16(16);
        out.writeRawData("data", 4);
        out << quint32(4) << quint32(0);
    }

    QTest::newRow("missing") << "data/Wechsel.wav" << QByteArray() << qt_error_string(ENOENT);
    QTest::newRow("missing folder") << "nowhere/tick.wav" << QByteArray() << qt_error_string(ENOENT);
    QTest::newRow("empty path") << "" << QByteArray() << qt_error_string(ENOENT);
    QTest::newRow("text") << "data/text.wav" << QByteArray("These are not the samples you are looking for.\n")
                          << "not a valid WAV file (";
    QTest::newRow("zero bytes") << "data/empty.wav" << QByteArray("") << "not a valid WAV file (";
    QTest::newRow("unknown encoding") << "data/odd.wav" << unknownEncoding << "not a valid WAV file (";
    QTest::newRow("folder") << "data" << QByteArray() << qt_error_string(EISDIR);
}

void TestSdlSoundOutput::badFileThrowsAndClosesTheSound()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    if (!content.isNull())
        QVERIFY(testwav::writeBytes(path, content));

    m_output->open(kLong);
    try {
        m_output->open(path);
        QFAIL("no error");
    } catch (const EMCIDeviceError &e) {
        const QString expectedStart = QStringLiteral("Cannot open sound file \"%1\": ").arg(path);
        QVERIFY2(e.message().startsWith(expectedStart), qPrintable(e.message()));
        QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
    }
    // The long sound opened before must not play any more.
    QVERIFY(msecsToPlay(*m_output, true) < kLongMs / 2);
}

void TestSdlSoundOutput::cacheFollowsTheFile_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("reason"); // empty: opens and plays the new content

    QTest::newRow("deleted") << "delete" << qt_error_string(ENOENT);
    QTest::newRow("overwritten with text") << "text" << "not a valid WAV file (";
    QTest::newRow("made unreadable") << "chmod" << qt_error_string(EACCES);
    QTest::newRow("replaced by a longer sound") << "longer" << QString();
    QTest::newRow("unchanged") << "none" << QString();
}

void TestSdlSoundOutput::cacheFollowsTheFile()
{
    QFETCH(QString, change);
    QFETCH(QString, reason);
    const QString path = QStringLiteral("data/tick.wav");
    QVERIFY(testwav::writeLevel(path, 50, 7000));
    m_output->open(path);
    m_output->play(true);

    int playsMs = 50;
    if (change == "delete") {
        QVERIFY(QFile::remove(path));
    } else if (change == "text") {
        QVERIFY(testwav::writeBytes(path, "not a sound"));
    } else if (change == "chmod") {
        if (::geteuid() == 0)
            QSKIP("root reads files whatever their mode");
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    } else if (change == "longer") {
        QVERIFY(testwav::writeLevel(path, 150, 7000)); // three times the cached sound
        playsMs = 150;
    }

    if (reason.isEmpty()) {
        m_output->open(path);
        const qint64 took = msecsToPlay(*m_output, true);
        QVERIFY2(took >= playsMs * 8 / 10, qPrintable(QStringLiteral("took %1 ms").arg(took)));
    } else {
        try {
            m_output->open(path);
            QFAIL("no error");
        } catch (const EMCIDeviceError &e) {
            QVERIFY2(e.message().contains(path) && e.message().contains(reason), qPrintable(e.message()));
        }
    }
}

void TestSdlSoundOutput::playWithNothingOpenDoesNothing()
{
    QVERIFY(msecsToPlay(*m_output, true) < kLongMs / 2);
    QVERIFY(msecsToPlay(*m_output, false) < kLongMs / 2);
    // Still usable afterwards.
    m_output->open(kLong);
    QVERIFY(msecsToPlay(*m_output, false) < kLongMs / 2);
}

void TestSdlSoundOutput::deviceOnlyWhileSoundsPlay()
{
    SdlSoundOutput output(std::chrono::milliseconds(100));
    QVERIFY(!output.deviceOpen()); // nothing asked for yet
    QVERIFY(testwav::writeLevel("data/tick.wav", 50, 8000));

    for (int round = 0; round < 2; ++round) {
        // A sound opens the device; a waited one still takes its length, the first after idle included.
        output.open("data/tick.wav");
        const qint64 took = msecsToPlay(output, true);
        QVERIFY2(took >= 50 * 8 / 10, qPrintable(QStringLiteral("took %1 ms").arg(took)));
        output.open(kLong);
        output.play(false);
        // The worker opens the device for it, which a busy machine may take a while to get to; once
        // open it stays so while the long sound plays.
        QVERIFY(QTest::qWaitFor([&] { return output.deviceOpen(); }, 60000));
        // Cut off, then nothing more: let go after the grace.
        output.open("data/tick.wav");
        QVERIFY2(QTest::qWaitFor([&] { return !output.deviceOpen(); }, 10000), "the device was kept open");
    }
}

// Outputs that overlap, as when the game tears a replaced output down on a thread of its own while
// the next one comes up: each starts and stops SDL's one audio subsystem on its own worker, and
// each still plays its sounds for their length. (Under ThreadSanitizer, scripts/sanitize.sh thread,
// SDL started from two threads at once is reported.)
// SDL's audio thread asks for realtime scheduling, so that a desktop busy on every core does not
// starve it into a hole in the sound; not inherited by a program it might start. Where the user may
// not have it, it keeps what SDL gave it, and sounds play the same.
void TestSdlSoundOutput::audioThreadRealtimeWhereAllowed()
{
    bool allowed = false;
    std::thread([&] {
        sched_param param{};
        param.sched_priority = 1;
        allowed = ::pthread_setschedparam(::pthread_self(), SCHED_RR, &param) == 0;
    }).join();

    m_output->open(kLong);
    m_output->play(false);
    QTRY_VERIFY_WITH_TIMEOUT(m_output->deviceOpen(), 60000);
    if (allowed) {
        QTRY_COMPARE_WITH_TIMEOUT(audioThreadPolicy() & ~SCHED_RESET_ON_FORK, SCHED_RR, 60000);
        QVERIFY(audioThreadPolicy() & SCHED_RESET_ON_FORK);
    }
    // Either way the sound goes on, and a waited one takes its length.
    QVERIFY(testwav::writeLevel("data/tick.wav", 50, 8000));
    m_output->open("data/tick.wav");
    QVERIFY(msecsToPlay(*m_output, true) >= 50 * 8 / 10);
    if (!allowed)
        QSKIP("this process may not have realtime scheduling itself (it may still come through RealtimeKit): "
              "checked only that sounds play as before");
}

void TestSdlSoundOutput::outputsComeAndGoTogether()
{
    // A short blip: nine are played, each waited for.
    constexpr int blipMs = 20;
    QVERIFY(testwav::writeLevel("data/blip.wav", blipMs, 8000));
    for (int round = 0; round < 3; ++round) {
        std::vector<std::unique_ptr<SdlSoundOutput>> outputs;
        for (int i = 0; i < 3; ++i)
            outputs.push_back(std::make_unique<SdlSoundOutput>(std::chrono::milliseconds(0)));
        for (auto &output : outputs) {
            output->open("data/blip.wav");
            const qint64 took = msecsToPlay(*output, true);
            QVERIFY2(took >= blipMs * 8 / 10, qPrintable(QStringLiteral("took %1 ms").arg(took)));
        }
        std::vector<std::thread> enders;
        for (auto &output : outputs)
            enders.emplace_back([&output] { output.reset(); });
        for (std::thread &ender : enders)
            ender.join();
    }
}

namespace {

using State = SdlSoundOutput::State;
using Event = SdlSoundOutput::Event;

constexpr State kStates[] = {State::Closed,     State::Open,    State::StandIn,  State::Unanswered,
                             State::UnansweredStandIn, State::Silent, State::Retrying, State::Quitting};
constexpr Event kEvents[] = {Event::Opened, Event::OpenedStandIn, Event::NoDevice, Event::LetGo,
                             Event::GaveUp, Event::Answered,      Event::Wanted,   Event::Quit};

// Given up on: sounds are silent and timed by the clock.
bool givenUp(State state)
{
    return state == State::Unanswered || state == State::UnansweredStandIn || state == State::Silent
           || state == State::Retrying;
}

} // namespace

// What a device goes through in the cases the tests on a real server play (tst_pulsesound), event by event.
void TestSdlSoundOutput::deviceStatesFollowTheDevice_data()
{
    QTest::addColumn<QList<Event>>("events");
    QTest::addColumn<QList<State>>("states"); // after each event, from Closed

    QTest::newRow("a round, idle, the next round")
        << QList<Event>{Event::Opened, Event::LetGo, Event::Opened}
        << QList<State>{State::Open, State::Closed, State::Open};
    QTest::newRow("server gone mid-round, then back")
        << QList<Event>{Event::Opened, Event::LetGo, Event::OpenedStandIn, Event::LetGo, Event::Opened}
        << QList<State>{State::Open, State::Closed, State::StandIn, State::Closed, State::Open};
    QTest::newRow("server stopped mid-round, then going on")
        << QList<Event>{Event::Opened, Event::GaveUp, Event::Answered}
        << QList<State>{State::Open, State::Unanswered, State::Open};
    QTest::newRow("server stopped mid-round, let go while stopped")
        << QList<Event>{Event::Opened, Event::GaveUp, Event::LetGo, Event::Wanted, Event::Opened}
        << QList<State>{State::Open, State::Unanswered, State::Silent, State::Retrying, State::Open};
    QTest::newRow("server stopped before the first sound")
        << QList<Event>{Event::GaveUp, Event::Wanted, Event::NoDevice, Event::Wanted, Event::Opened}
        << QList<State>{State::Silent, State::Retrying, State::Silent, State::Retrying, State::Open};
    QTest::newRow("the late device comes after all") << QList<Event>{Event::GaveUp, Event::Opened}
                                                    << QList<State>{State::Silent, State::Open};
    QTest::newRow("only the stand-in while given up")
        << QList<Event>{Event::GaveUp, Event::Wanted, Event::OpenedStandIn, Event::GaveUp, Event::LetGo}
        << QList<State>{State::Silent, State::Retrying, State::UnansweredStandIn, State::UnansweredStandIn,
                        State::Silent};
    QTest::newRow("no device at all") << QList<Event>{Event::NoDevice, Event::NoDevice}
                                      << QList<State>{State::Closed, State::Closed};
    QTest::newRow("destroyed while a device comes up")
        << QList<Event>{Event::Quit, Event::Opened, Event::LetGo}
        << QList<State>{State::Quitting, State::Quitting, State::Quitting};
}

void TestSdlSoundOutput::deviceStatesFollowTheDevice()
{
    QFETCH(QList<Event>, events);
    QFETCH(QList<State>, states);
    QCOMPARE(events.size(), states.size());
    State state = State::Closed;
    for (qsizetype i = 0; i < events.size(); ++i) {
        state = SdlSoundOutput::next(state, events[i]);
        QVERIFY2(state == states[i], qPrintable(QStringLiteral("after event %1: state %2, not %3")
                                                    .arg(i)
                                                    .arg(int(state))
                                                    .arg(int(states[i]))));
    }
}

// Over every state and event: a given-up device is heard again only once the driver asked for opens
// one or answers; a lost answer always gives up; letting the device go never leaves it counted open;
// the end is the end.
void TestSdlSoundOutput::soundComesBackOnlyWithADevice()
{
    for (const State state : kStates) {
        for (const Event event : kEvents) {
            const State after = SdlSoundOutput::next(state, event);
            const QString where = QStringLiteral("state %1, event %2: %3").arg(int(state)).arg(int(event)).arg(int(after));
            if (givenUp(state) && !givenUp(after) && after != State::Quitting)
                QVERIFY2(after == State::Open && (event == Event::Opened || event == Event::Answered), qPrintable(where));
            if (event == Event::GaveUp && state != State::Quitting)
                QVERIFY2(givenUp(after), qPrintable(where));
            if (event == Event::LetGo && state != State::Quitting)
                QVERIFY2(after == State::Closed || after == State::Silent || after == State::Retrying,
                         qPrintable(where));
            if (event == Event::Quit || state == State::Quitting)
                QVERIFY2(after == State::Quitting, qPrintable(where));
        }
    }
}

ZANDAVO_TEST_MAIN_SIDE_BY_SIDE(TestSdlSoundOutput, QCoreApplication)
#include "tst_sdlsoundoutput.moc"
