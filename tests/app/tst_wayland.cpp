// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The game on Wayland: the real window on a private weston (headless, drawn in memory), minimised
// and brought back as a player does it, a round played and the about box opened. Weston ends a
// program that resizes its window while weston holds it maximised; the game must survive all of it
// and stay maximised. What the player sees is read from weston's own screenshots.
//
// The test starts weston itself, before the application object exists (the platform is chosen
// then), with a runtime folder of its own; weston dies with the test, killed or not.

#include "app/singleinstance.h"
#include "app/windowstates.h"
#include "round/roundhelpers.h"
#include "support/gamefixture.h"
#include "support/sidebyside.h"
#include "support/skip.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QWindow>

#include <csignal>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Generous upper bounds for a loaded machine; nothing waits this long when things go right.
constexpr int StartWaitMs = 60000;
constexpr int WaitMs = 30000;
constexpr int OutputWidth = 1280, OutputHeight = 800;
const char *const SocketName = "zandavo-test";

/// A private weston on the headless back end: pixman draws into memory, so screenshots show what a
/// screen would. --debug lets weston-screenshooter in.
class Weston {
public:
    Weston()
    {
        if (!m_runtime.isValid()) {
            m_why = QStringLiteral("no temporary folder for weston's runtime folder");
            return;
        }
        QFile::setPermissions(m_runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QByteArray runtime = QFile::encodeName(m_runtime.path());
        const QByteArray log = QFile::encodeName(logPath());
        const QByteArray socket = QByteArray("--socket=") + SocketName;
        const QByteArray width = "--width=" + QByteArray::number(OutputWidth);
        const QByteArray height = "--height=" + QByteArray::number(OutputHeight);
        // Started before any thread exists: a plain fork is safe here.
        m_pid = ::fork();
        if (m_pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            const int fd = ::open(log.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (fd >= 0) {
                ::dup2(fd, STDOUT_FILENO);
                ::dup2(fd, STDERR_FILENO);
            }
            ::setenv("XDG_RUNTIME_DIR", runtime.constData(), 1);
            ::unsetenv("WAYLAND_DISPLAY");
            ::unsetenv("DISPLAY");
            ::execlp("weston", "weston", "--no-config", "--backend=headless-backend.so", "--use-pixman", "--debug",
                     "--idle-time=0", socket.constData(), width.constData(), height.constData(), nullptr);
            ::_exit(127);
        }
        if (m_pid < 0) {
            m_why = QStringLiteral("cannot start weston: fork failed");
            return;
        }
        QElapsedTimer clock;
        clock.start();
        const QString socketPath = QDir(m_runtime.path()).filePath(QString::fromLatin1(SocketName));
        while (!QFile::exists(socketPath)) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                m_why = WIFEXITED(status) && WEXITSTATUS(status) == 127
                            ? QStringLiteral("weston is not installed (bash scripts/setup.sh test installs it)")
                            : QStringLiteral("weston did not start: ") + logTail();
                m_missing = WIFEXITED(status) && WEXITSTATUS(status) == 127;
                return;
            }
            if (clock.elapsed() > StartWaitMs) {
                m_why = QStringLiteral("weston made no socket within a minute: ") + logTail();
                return;
            }
            QThread::msleep(20);
        }
        m_up = true;
    }

    ~Weston()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    bool up() const { return m_up; }
    bool missing() const { return m_missing; }
    QString why() const { return m_why; }
    QString runtimeDir() const { return m_runtime.path(); }
    QString logPath() const { return QDir(m_runtime.path()).filePath(QStringLiteral("weston.log")); }

    QString logTail() const
    {
        QFile file(logPath());
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("(no log)");
        return QString::fromLocal8Bit(file.readAll().right(1500));
    }

    /// The environment a program needs to reach this weston.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), QString::fromLatin1(SocketName));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        env.insert(QStringLiteral("QT_IM_MODULE"), QStringLiteral("none"));
        env.remove(QStringLiteral("DISPLAY"));
        return env;
    }

    /// The whole output as weston shows it.
    QImage screenshot() const
    {
        QTemporaryDir folder;
        QProcess shooter;
        shooter.setWorkingDirectory(folder.path());
        shooter.setProcessEnvironment(environment());
        shooter.start(QStringLiteral("weston-screenshooter"), {});
        if (!shooter.waitForFinished(WaitMs) || shooter.exitCode() != 0)
            return {};
        const QStringList shots = QDir(folder.path()).entryList({QStringLiteral("*.png")}, QDir::Files);
        return shots.isEmpty() ? QImage() : QImage(QDir(folder.path()).filePath(shots.first())).convertToFormat(QImage::Format_RGB32);
    }

    /// Whether weston's shell has drawn its panel: until then a maximised window is given the whole
    /// height, and then made smaller when the panel comes.
    bool shellShows() const
    {
        const QImage shot = screenshot();
        return !shot.isNull() && shot.pixel(OutputWidth / 2, 10) != qRgb(0, 0, 0);
    }

private:
    QTemporaryDir m_runtime{QDir::tempPath() + QStringLiteral("/zandavo-weston-XXXXXX")};
    pid_t m_pid = -1;
    bool m_up = false;
    bool m_missing = false;
    QString m_why;
};

Weston *weston = nullptr;

// Runs a step that checks as it goes, and ends the test where the step failed.
#define CHECKED_STEP(step)                                                                              \
    do {                                                                                               \
        step;                                                                                          \
        if (QTest::currentTestFailed())                                                                \
            return;                                                                                    \
    } while (false)

} // namespace

class WaylandTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void minimiseAndBringBack_data();
    void minimiseAndBringBack();
    void roundAndAboutBoxKeepTheWindow();
    void secondStartHandsOverItsToken();

private:
    /// Shows the game maximised, as the program does, and waits for weston's maximised size.
    void showMaximised(GameFixture &game);
    /// Whether the screen shows the game's white client area where only a maximised game lies.
    bool gameCoversTheScreen() const;
    /// Starts the game's program a second time in the game's folder, as a launcher would.
    void startAgain(GameFixture &game, const QString &token);
    QSize m_maximised;
};

void WaylandTest::initTestCase()
{
    if (weston->missing())
        QFAIL(qPrintable(weston->why()));
    if (!weston->up())
        ZANDAVO_SKIP_SUITE(weston->why());
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
    // A desktop's panel is there before the game starts.
    QTRY_VERIFY_WITH_TIMEOUT(weston->shellShows(), StartWaitMs);
}

void WaylandTest::showMaximised(GameFixture &game)
{
    game.start();
    TGlForm &form = game.form();
    form.showMaximized();
    // Weston's answer: the frame fills the output's width (the panel lies along the top).
    QTRY_VERIFY_WITH_TIMEOUT(form.isMaximized() && form.frameGeometry().width() == form.screen()->geometry().width(),
                             WaitMs);
    m_maximised = form.size();
    QTRY_VERIFY_WITH_TIMEOUT(gameCoversTheScreen(), WaitMs);
    // And given the focus, as a window is before a player can press its title bar's buttons: on a
    // busy machine weston's activation could otherwise arrive after the minimising the test asks
    // for next, where it says that the player has brought the window back.
    QTRY_VERIFY_WITH_TIMEOUT(form.isActiveWindow(), WaitMs);
}

bool WaylandTest::gameCoversTheScreen() const
{
    // Near the output's bottom-right corner: the game's plain white client area when maximised,
    // weston's background otherwise (a restored game is 1036 pixels wide, placed by weston).
    const QImage shot = weston->screenshot();
    if (shot.isNull())
        return false;
    for (const QPoint p : {QPoint(OutputWidth - 20, OutputHeight - 20), QPoint(OutputWidth - 20, OutputHeight / 2),
                           QPoint(20, OutputHeight - 20)}) {
        if (shot.pixel(p) != qRgb(255, 255, 255))
            return false;
    }
    return true;
}

void WaylandTest::startAgain(GameFixture &game, const QString &token)
{
    QProcess second;
    QProcessEnvironment env = weston->environment();
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    if (token.isEmpty())
        env.remove(QStringLiteral("XDG_ACTIVATION_TOKEN"));
    else
        env.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), token);
    second.setProcessEnvironment(env);
    second.setWorkingDirectory(game.path(QString()));
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.start(QStringLiteral(ZANDAVO_GAME), {});
    // It waits for the running game's answer, which comes from this event loop.
    QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, StartWaitMs);
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
}

void WaylandTest::minimiseAndBringBack_data()
{
    QTest::addColumn<bool>("titleBar");
    // Qt's own title bar on Wayland asks for "minimised" alone, dropping "maximised".
    QTest::newRow("title bar's minimise button") << true;
    QTest::newRow("minimised keeping maximised") << false;
}

void WaylandTest::minimiseAndBringBack()
{
    QFETCH(bool, titleBar);
    GameFixture game;
    SingleInstance instance(game.path(QStringLiteral("sav")));
    QVERIFY(instance.acquire());
    CHECKED_STEP(showMaximised(game));
    TGlForm &form = game.form();
    instance.serve(&form);
    QVERIFY(round_test::newPlayer(form));

    if (titleBar)
        form.windowHandle()->setWindowState(Qt::WindowMinimized);
    else
        form.showMinimized();
    // Gone from the screen; weston's answer to the minimising arrives meanwhile.
    QTRY_VERIFY_WITH_TIMEOUT(!gameCoversTheScreen(), WaitMs);
    // Minimising is no hiding: the roster stays open, start-up does not run again.
    QCOMPARE(form.ui().PunkteEdit->text(), QStringLiteral("250"));

    // Brought back as a player does on weston: by starting the game again.
    CHECKED_STEP(startAgain(game, QString()));
    QTRY_VERIFY_WITH_TIMEOUT(form.isMaximized() && !form.isMinimized() && form.size() == m_maximised, WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(gameCoversTheScreen(), WaitMs);
    QCOMPARE(form.ui().PunkteEdit->text(), QStringLiteral("250"));
    QVERIFY(form.ui().SpiBitBtn->isEnabled());

    // And once more: nothing wears out.
    form.windowHandle()->setWindowState(Qt::WindowMinimized);
    QTRY_VERIFY_WITH_TIMEOUT(!gameCoversTheScreen(), WaitMs);
    CHECKED_STEP(startAgain(game, QString()));
    QTRY_VERIFY_WITH_TIMEOUT(form.isMaximized() && form.size() == m_maximised && gameCoversTheScreen(), WaitMs);
}

void WaylandTest::roundAndAboutBoxKeepTheWindow()
{
    GameFixture game;
    CHECKED_STEP(showMaximised(game));
    TGlForm &form = game.form();
    QVERIFY(round_test::newPlayer(form));
    // A winning round: three equal pictures pay four times the stake.
    round_test::placeStake(form, QStringLiteral("10"));
    QVERIFY(round_test::spinAndEvaluate(form, 2, 2, 2));
    round_test::tickSpeech(form);
    form.ui().BitBtn2->click();
    QCOMPARE(form.ui().PunkteEdit->text(), QStringLiteral("290"));
    QVERIFY(game.dialogs.errors.isEmpty());

    // The about box opens beside the maximised window and closes again.
    form.guard([&] { form.Info2Click(&form); });
    QVERIFY(QTest::qWaitForWindowExposed(&game.infoForm(), WaitMs));
    QVERIFY(game.infoForm().isVisible());
    game.infoForm().close();
    QTRY_VERIFY_WITH_TIMEOUT(!game.infoForm().isVisible(), WaitMs);

    QTRY_VERIFY_WITH_TIMEOUT(form.isMaximized() && form.size() == m_maximised && gameCoversTheScreen(), WaitMs);
    QCOMPARE(form.ui().PunkteEdit->text(), QStringLiteral("290"));
}

void WaylandTest::secondStartHandsOverItsToken()
{
    // Weston 10 offers no window activation, so what is checked is the hand-over: the token the
    // launcher gave the second start reaches the running game, which activates with it.
    GameFixture game;
    SingleInstance instance(game.path(QStringLiteral("sav")));
    QVERIFY(instance.acquire());
    CHECKED_STEP(showMaximised(game));
    instance.serve(&game.form());
    QSignalSpy asked(&instance, &SingleInstance::showRequested);
    CHECKED_STEP(startAgain(game, QStringLiteral("launcher-token_42")));
    QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 1, WaitMs);
    QCOMPARE(asked.first().first().toString(), QStringLiteral("launcher-token_42"));
    // The token is used once, for this activation, and not left for later windows.
    QVERIFY(!qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN"));
    CHECKED_STEP(startAgain(game, QString()));
    QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 2, WaitMs);
    QCOMPARE(asked.last().first().toString(), QString());
    QVERIFY(game.form().isMaximized());
}

int main(int argc, char *argv[])
{
    // Each case on a weston of its own, side by side.
    if (const int status = sidebyside::runApart(argc, argv); status >= 0)
        return status;
    std::optional<Weston> server;
    if (!sidebyside::listing())
        weston = &server.emplace();
    if (server && server->up()) {
        qputenv("QT_QPA_PLATFORM", "wayland");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(server->runtimeDir()));
        qputenv("WAYLAND_DISPLAY", SocketName);
        qunsetenv("XDG_ACTIVATION_TOKEN");
        // The headless back end has no seat (no keyboard, no pointer), and Qt 6.4's Wayland text
        // input dereferences the missing seat when a field takes the focus. A desktop has a seat.
        qputenv("QT_IM_MODULE", "none");
    }
    QApplication app(argc, argv);
    WaylandTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_wayland.moc"
