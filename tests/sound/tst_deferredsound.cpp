// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The sound output brought up on a thread of its own at the player's first press: sounds asked for sooner
// wait for it in their order, errors still reach the caller, and the module holding SDL is found,
// or stood in for by a silent output that keeps the sounds' times.

#include "core/errors.h"
#include "app/soundmodule.h"
#include "sound/stderrcapture.h"
#include "sound/testwav.h"
#include "support/fakes.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <atomic>
#include <future>
#include <thread>

namespace {

// The test sounds' length: long enough that a waited play that did not wait shows plainly.
constexpr int kSoundMs = 60;

/// A FakeSound that stays the caller's to look at once the deferred output owns its wrapper.
class Forwarding final : public SoundOutput {
public:
    // Only borrows the fake, which must outlive the output that owns this wrapper.
    explicit Forwarding(FakeSound *fake) : m_fake(fake) {}
    void open(const QString &path) override { m_fake->open(path); }
    void play(bool wait) override { m_fake->play(wait); }
    void playInSeries() override { m_fake->playInSeries(); }

private:
    FakeSound *m_fake;
};

} // namespace

class TestDeferredSound : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void soundsBeforeReadyWaitInOrder_data();
    void soundsBeforeReadyWaitInOrder();
    void startsAtTheFirstPress_data();
    void startsAtTheFirstPress();
    void moduleOrStandIn_data();
    void moduleOrStandIn();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_previousDir;
};

// Gives each test row a fresh folder as its working directory, which is where the relative data/
// paths of the tests then lead.
void TestDeferredSound::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_previousDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    QVERIFY(testwav::writeLevel(QStringLiteral("data/a.wav"), kSoundMs, 8000));
    // Another format than a.wav for the same 60 ms: mono at 22050 Hz makes 1323 frames, where
    // a.wav has 2646 stereo frames at 44100 Hz.
    QVERIFY(testwav::writeLevel(QStringLiteral("data/b.wav"), kSoundMs, 8000, 22050, 1));
}

void TestDeferredSound::cleanup()
{
    // Steps out of the temporary folder before it is deleted, so the process is not left in a
    // directory that no longer exists.
    QDir::setCurrent(m_previousDir);
    m_dir.reset();
}

void TestDeferredSound::soundsBeforeReadyWaitInOrder_data()
{
    QTest::addColumn<bool>("started");
    QTest::newRow("started, not ready yet") << true;
    QTest::newRow("never started: the first sound starts it") << false;
}

void TestDeferredSound::soundsBeforeReadyWaitInOrder()
{
    QFETCH(bool, started);
    // The fake, the future and the counter are declared before the output, so they are destroyed
    // after it and the factory never refers to something gone.
    FakeSound fake;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> made = 0;
    // The factory blocks until the promise is fulfilled, which holds the output in its not yet
    // ready state for as long as the test wants. The future is shared so that the lambda holding
    // it can be copied.
    DeferredSoundOutput output([&fake, released, &made] {
        released.wait();
        ++made;
        return std::make_unique<Forwarding>(&fake);
    });
    if (started)
        output.start();
    // Holds in both rows: either nothing has started the factory, or it is still blocked on the
    // promise.
    QVERIFY(!output.isReady());
    // The release has to come from a second thread, because the sound calls below may hold this
    // one until the output exists. The 50 ms let the first calls arrive before that.
    std::thread releaser([&release] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        release.set_value();
    });

    output.open(QStringLiteral("data/a.wav"));
    output.play(false);
    try {
        // The error has to come out of this very call, even though the output may not exist yet,
        // and the sounds asked for before and after it must still play.
        output.open(QStringLiteral("data/missing.wav"));
        QFAIL("no error");
    } catch (const EMCIDeviceError &e) {
        QVERIFY2(e.message().contains(QLatin1String("data/missing.wav")), qPrintable(e.message()));
    }
    output.open(QStringLiteral("data/b.wav"));
    output.play(true);
    output.open(QStringLiteral("data/a.wav"));
    output.playInSeries();
    // A std::thread destroyed while still joinable ends the program, and the promise it uses lives
    // in this function.
    releaser.join();

    QVERIFY(output.isReady());
    output.start(); // once only
    QCOMPARE(made.load(), 1);
    // The three good files in the order asked for; the missing one never got as far as the real
    // output.
    QCOMPARE(fake.opens, (QStringList{QStringLiteral("data/a.wav"), QStringLiteral("data/b.wav"),
                                      QStringLiteral("data/a.wav")}));
    QCOMPARE(fake.paths(), fake.opens);
    // The way each sound was asked for is kept along with its place: the first was not waited for,
    // the second was.
    QCOMPARE(fake.played[0].waited, false);
    QCOMPARE(fake.played[1].waited, true);
    QCOMPARE(fake.played[1].inSeries, false);
    QCOMPARE(fake.played[2].inSeries, true); // a piece of a series stays one through the wrapper
}

void TestDeferredSound::startsAtTheFirstPress_data()
{
    QTest::addColumn<int>("press");
    QTest::newRow("a key") << int(QEvent::KeyPress);
    QTest::newRow("a mouse button") << int(QEvent::MouseButtonPress);
}

void TestDeferredSound::startsAtTheFirstPress()
{
    QFETCH(int, press);
    FakeSound fake;
    std::atomic<int> made = 0;
    DeferredSoundOutput output([&fake, &made] {
        ++made;
        return std::make_unique<Forwarding>(&fake);
    });
    QWidget window;
    QWidget other; // a second window of the game: a press there counts as well
    // Only one window is handed over, yet the presses below go to the other one first, which shows
    // that input anywhere in the application counts.
    soundmodule::startOnFirstInput(&window, &output);
    window.show();
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    // Painted, moved over, idle: nothing loads before the player presses something.
    QTest::mouseMove(&other, QPoint(5, 5));
    // Delivers events still pending, the mouse move among them, so that the zero below is not
    // merely a handler that has not run yet.
    QCoreApplication::processEvents();
    QCOMPARE(made.load(), 0);
    QVERIFY(!output.isReady());

    if (press == QEvent::KeyPress)
        QTest::keyClick(&other, Qt::Key_A);
    else
        QTest::mouseClick(&other, Qt::LeftButton, {}, QPoint(5, 5));
    // The output is made on its own thread, so it becomes ready some time after the press: this
    // polls instead of checking once.
    QTRY_VERIFY(output.isReady());
    // Later presses start nothing more.
    QTest::keyClick(&window, Qt::Key_B);
    QTest::mouseClick(&window, Qt::LeftButton);
    QCOMPARE(made.load(), 1);
    output.open(QStringLiteral("data/a.wav"));
    output.play(false);
    QCOMPARE(fake.opens, QStringList{QStringLiteral("data/a.wav")});
}

void TestDeferredSound::moduleOrStandIn_data()
{
    // A null value means the variable is unset, which is not the same as set to an empty path; the
    // test tells them apart with isNull().
    QTest::addColumn<QByteArray>("module"); // ZANDAVO_SOUND_MODULE
    QTest::addColumn<bool>("notice");
    QTest::newRow("the module of the build tree") << QByteArray() << false;
    QTest::newRow("no module: silent, timed stand-in") << QByteArray("/nonexistent/zandavo_sound_sdl.so") << true;
}

void TestDeferredSound::moduleOrStandIn()
{
    QFETCH(QByteArray, module);
    QFETCH(bool, notice);
    if (module.isNull())
        qunsetenv("ZANDAVO_SOUND_MODULE");
    else
        qputenv("ZANDAVO_SOUND_MODULE", module);
    // A file that exists but holds no sound, so that opening fails for another reason than with
    // the missing one.
    QVERIFY(testwav::writeBytes(QStringLiteral("data/text.wav"), "not a sound at all\n"));

    // Begins before the output is made, since a notice about the module may be written as soon as
    // loading starts.
    StderrCapture capture(m_dir->filePath(QStringLiteral("stderr.txt")));
    {
        // The inner scope destroys the output before the captured lines are read, so what it
        // writes up to its end is in them.
        DeferredSoundOutput output(soundmodule::loader());
        output.start();
        for (const QString &bad : {QStringLiteral("data/missing.wav"), QStringLiteral("data/text.wav")}) {
            try {
                output.open(bad);
                QFAIL("no error");
            } catch (const EMCIDeviceError &e) {
                // Only the start is compared: both rows must name the file in the same words,
                // while the reason after the colon may differ.
                const QString start = QStringLiteral("Cannot open sound file \"%1\": ").arg(bad);
                QVERIFY2(e.message().startsWith(start), qPrintable(e.message()));
            }
        }
        for (const QString &good : {QStringLiteral("data/a.wav"), QStringLiteral("data/b.wav")}) {
            output.open(good);
            QElapsedTimer timer;
            timer.start();
            output.play(true);
            QVERIFY2(timer.elapsed() >= kSoundMs * 8 / 10, qPrintable(QStringLiteral("took %1 ms").arg(timer.elapsed())));
        }
    }
    // Keeps the program's own lines, since libraries may write to standard error too.
    const QStringList ours = capture.lines().filter(QRegularExpression(QStringLiteral("^zandavo:")));
    if (notice) {
        // One notice for the whole output, although four files were opened through it.
        QCOMPARE(ours.size(), 1);
        QVERIFY2(ours[0].startsWith(QLatin1String("zandavo: cannot load the sound module")), qPrintable(ours[0]));
    } else {
        QCOMPARE(ours.join(QLatin1Char('\n')), QString());
    }
    qunsetenv("ZANDAVO_SOUND_MODULE");
}

QTEST_MAIN(TestDeferredSound)
#include "tst_deferredsound.moc"
