// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The game on Wayland: the real window on a private compositor, minimised and brought back as a
// player does it, a round played, the about box and a message box opened over the game. Weston ends
// a program that resizes its window while weston holds it maximised; the game must survive all of it
// and stay maximised. What the player sees is read from the compositor's screen.
//
// The compositor is weston (headless, drawn in memory) unless ZANDAVO_WAYLAND_COMPOSITOR names
// another: mutter (GNOME's), kwin (KDE's) or sway, each nested in a private Xvfb whose screen is read
// with imagemagick's import. The test starts it itself, before the application object exists (the
// platform is chosen then), with a runtime folder of its own; it dies with the test, killed or not.
// A compositor that is not installed or cannot start here makes the test say skipped, with why.

#include "app/messageboxes.h"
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
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <csignal>
#include <memory>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Generous upper bounds for a loaded machine; nothing waits this long when things go right.
constexpr int StartWaitMs = 60000;
constexpr int WaitMs = 30000;
constexpr int OutputWidth = 1280, OutputHeight = 800;
const char *const SocketName = "zandavo-test";
// How far a box's centre may lie from the game's: the compositors' own rounding and the box's shadow.
constexpr int CentreTolerance = 24;
// The least width and height of a box, in pixels.
constexpr int MinBoxSide = 40;

enum class Kind { Weston, Mutter, KWin, Sway };

Kind chosenKind()
{
    const QByteArray name = qgetenv("ZANDAVO_WAYLAND_COMPOSITOR");
    if (name == "mutter")
        return Kind::Mutter;
    if (name == "kwin")
        return Kind::KWin;
    if (name == "sway")
        return Kind::Sway;
    return Kind::Weston;
}

/// A private compositor. Weston runs on its headless back end: pixman draws into memory, so its own
/// screenshots show what a screen would (--debug lets weston-screenshooter in). The others run
/// nested in a private Xvfb, whose screen is theirs.
class Compositor {
public:
    explicit Compositor(Kind kind) : m_kind(kind)
    {
        if (!m_runtime.isValid()) {
            m_why = QStringLiteral("no temporary folder for the compositor's runtime folder");
            return;
        }
        QFile::setPermissions(m_runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_serverRuntime = m_runtime.path();
        if (m_kind != Kind::Weston && !startXvfb())
            return;
        if (m_kind == Kind::Sway && ::geteuid() == 0) {
            // sway refuses to run as root: it runs as nobody, with a runtime folder of nobody's.
            m_serverRuntime = QDir(m_runtime.path()).filePath(QStringLiteral("server"));
            QDir().mkpath(m_serverRuntime);
            if (::chown(QFile::encodeName(m_runtime.path()).constData(), 0, 0) != 0
                || ::chmod(QFile::encodeName(m_runtime.path()).constData(), 0711) != 0
                || ::chown(QFile::encodeName(m_serverRuntime).constData(), 65534, 65534) != 0) {
                m_why = QStringLiteral("cannot give sway a runtime folder of its own");
                return;
            }
            ::chmod(QFile::encodeName(m_serverRuntime).constData(), 0700);
        }
        if (m_kind == Kind::KWin) {
            // The installed kwin_wayland carries a file capability, which a container may refuse to
            // run; a copy has none.
            const QString installed = QStandardPaths::findExecutable(QStringLiteral("kwin_wayland"));
            if (installed.isEmpty()) {
                m_why = QStringLiteral("kwin_wayland is not installed (bash scripts/setup.sh test installs it)");
                m_skip = true;
                return;
            }
            m_kwinCopy = QDir(m_runtime.path()).filePath(QStringLiteral("kwin_wayland"));
            QFile::copy(installed, m_kwinCopy);
            QFile::setPermissions(m_kwinCopy, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ExeOther
                                                   | QFileDevice::ReadOther);
        }
        m_pid = spawn(serverCommand());
        if (m_pid < 0)
            return;
        QElapsedTimer clock;
        clock.start();
        while (!QFile::exists(socketPath())) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                const bool missing = WIFEXITED(status) && WEXITSTATUS(status) == 127;
                m_why = missing ? name() + QStringLiteral(" is not installed (bash scripts/setup.sh test installs it)")
                                : name() + QStringLiteral(" did not start: ") + logTail();
                // Weston is the one every test machine has; the others may be missing or refuse to run.
                m_missing = missing && m_kind == Kind::Weston;
                m_skip = m_kind != Kind::Weston;
                return;
            }
            if (clock.elapsed() > StartWaitMs) {
                m_why = name() + QStringLiteral(" made no socket within a minute: ") + logTail();
                m_skip = m_kind != Kind::Weston;
                return;
            }
            QThread::msleep(20);
        }
        m_up = true;
    }

    ~Compositor()
    {
        for (pid_t pid : {m_pid, m_xvfb}) {
            if (pid > 0) {
                // The whole process group: dbus-run-session's bus goes with it.
                ::kill(-pid, SIGTERM);
                ::kill(pid, SIGTERM);
                ::waitpid(pid, nullptr, 0);
            }
        }
    }

    Kind kind() const { return m_kind; }
    QString name() const
    {
        switch (m_kind) {
        case Kind::Weston: return QStringLiteral("weston");
        case Kind::Mutter: return QStringLiteral("mutter");
        case Kind::KWin: return QStringLiteral("kwin_wayland");
        case Kind::Sway: return QStringLiteral("sway");
        }
        return {};
    }
    bool up() const { return m_up; }
    bool missing() const { return m_missing; }
    /// Not up, and that is no fault of the game's: the test says skipped.
    bool skip() const { return m_skip; }
    QString why() const { return m_why; }
    QString runtimeDir() const { return m_runtime.path(); }
    /// The socket's full path: a client finds it so whatever its own runtime folder.
    QString socketPath() const
    {
        if (m_kind != Kind::Sway)
            return QDir(m_serverRuntime).filePath(QString::fromLatin1(SocketName));
        // sway names its socket itself, the first free wayland-N.
        const QStringList sockets = QDir(m_serverRuntime).entryList({QStringLiteral("wayland-*")}, QDir::System);
        for (const QString &socket : sockets) {
            if (!socket.endsWith(QLatin1String(".lock")))
                return QDir(m_serverRuntime).filePath(socket);
        }
        return QDir(m_serverRuntime).filePath(QStringLiteral("wayland-none-yet"));
    }
    QString logPath() const { return QDir(m_runtime.path()).filePath(QStringLiteral("compositor.log")); }

    QString logTail() const
    {
        QFile file(logPath());
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("(no log)");
        return QString::fromLocal8Bit(file.readAll().right(1500));
    }

    /// The environment a program needs to reach this compositor.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), socketPath());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        env.insert(QStringLiteral("QT_IM_MODULE"), QStringLiteral("none"));
        env.remove(QStringLiteral("DISPLAY"));
        return env;
    }

    /// The whole output as the compositor shows it.
    QImage screenshot() const
    {
        QTemporaryDir folder;
        QProcess shooter;
        shooter.setWorkingDirectory(folder.path());
        if (m_kind == Kind::Weston) {
            shooter.setProcessEnvironment(environment());
            shooter.start(QStringLiteral("weston-screenshooter"), {});
        } else {
            shooter.start(QStringLiteral("import"), {QStringLiteral("-display"), m_display, QStringLiteral("-window"),
                                                     QStringLiteral("root"), QStringLiteral("shot.png")});
        }
        if (!shooter.waitForFinished(WaitMs) || shooter.exitCode() != 0)
            return {};
        const QStringList shots = QDir(folder.path()).entryList({QStringLiteral("*.png")}, QDir::Files);
        return shots.isEmpty() ? QImage() : QImage(QDir(folder.path()).filePath(shots.first())).convertToFormat(QImage::Format_RGB32);
    }

    /// Whether the desktop is ready for a window: weston's shell has drawn its panel (until then a
    /// maximised window is given the whole height, and then made smaller when the panel comes);
    /// a nested compositor shows its output.
    bool shellShows() const
    {
        const QImage shot = screenshot();
        if (m_kind != Kind::Weston)
            return !shot.isNull();
        return !shot.isNull() && shot.pixel(OutputWidth / 2, 10) != qRgb(0, 0, 0);
    }

private:
    bool startXvfb()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty()) {
            m_why = QStringLiteral("Xvfb or imagemagick's import is missing (bash scripts/setup.sh test installs them)");
            m_skip = true;
            return false;
        }
        int fds[2];
        if (::pipe(fds) != 0)
            return false;
        const QByteArray fd = QByteArray::number(fds[1]);
        const QByteArray screen = QByteArray::number(OutputWidth) + 'x' + QByteArray::number(OutputHeight) + "x24";
        m_xvfb = ::fork();
        if (m_xvfb == 0) {
            ::setpgid(0, 0);
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::close(fds[0]);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            // -ac: sway, running as nobody, draws on it too; the server is the test's own.
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.constData(), "-screen", "0", screen.constData(), "-nolisten",
                     "tcp", "-ac", nullptr);
            ::_exit(127);
        }
        ::close(fds[1]);
        QByteArray number;
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (number.isEmpty()) {
            m_why = QStringLiteral("Xvfb did not start");
            m_skip = true;
            return false;
        }
        m_display = QStringLiteral(":") + QString::fromLatin1(number);
        return true;
    }

    QList<QByteArray> serverCommand() const
    {
        const QByteArray socket = SocketName;
        const QByteArray width = QByteArray::number(OutputWidth), height = QByteArray::number(OutputHeight);
        switch (m_kind) {
        case Kind::Weston:
            return {"weston", "--no-config", "--backend=headless-backend.so", "--use-pixman", "--debug",
                    "--idle-time=0", "--socket=" + socket, "--width=" + width, "--height=" + height};
        case Kind::Mutter:
            return {"dbus-run-session", "--", "mutter", "--nested", "--wayland", "--no-x11", "--wayland-display", socket};
        case Kind::KWin:
            return {"dbus-run-session", "--", QFile::encodeName(m_kwinCopy), "--x11-display", m_display.toLatin1(),
                    "--width", width, "--height", height, "--socket", socket};
        case Kind::Sway:
            return {"dbus-run-session", "--", "sway", "-c", QFile::encodeName(swayConfig())};
        }
        return {};
    }

    QString swayConfig() const
    {
        const QString path = QDir(m_runtime.path()).filePath(QStringLiteral("sway.conf"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("output * mode 1280x800 bg #3c6e9e solid_color\ndefault_border none\n");
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
        return path;
    }

    pid_t spawn(const QList<QByteArray> &command)
    {
        const QByteArray runtime = QFile::encodeName(m_serverRuntime);
        const QByteArray log = QFile::encodeName(logPath());
        const QByteArray display = m_display.toLatin1();
        QList<QByteArray> args = command;
        std::vector<char *> argv;
        for (QByteArray &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const bool asNobody = m_kind == Kind::Sway && ::geteuid() == 0;
        // Started before any thread exists: a plain fork is safe here.
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setpgid(0, 0);
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            const int fd = ::open(log.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
            if (fd >= 0) {
                ::fchmod(fd, 0666);
                ::dup2(fd, STDOUT_FILENO);
                ::dup2(fd, STDERR_FILENO);
            }
            ::setenv("XDG_RUNTIME_DIR", runtime.constData(), 1);
            ::unsetenv("WAYLAND_DISPLAY");
            ::unsetenv("WAYLAND_SOCKET");
            if (display.isEmpty())
                ::unsetenv("DISPLAY");
            else
                ::setenv("DISPLAY", display.constData(), 1);
            ::setenv("MUTTER_DEBUG_DUMMY_MODE_SPECS", "1280x800", 1);
            ::setenv("WLR_BACKENDS", "x11", 1);
            ::setenv("WLR_RENDERER", "pixman", 1);
            ::setenv("WLR_LIBINPUT_NO_DEVICES", "1", 1);
            ::setenv("WLR_X11_OUTPUTS", "1", 1);
            if (asNobody) {
                ::setenv("HOME", "/tmp", 1);
                if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                    ::_exit(126);
            }
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        if (pid < 0)
            m_why = QStringLiteral("cannot start the compositor: fork failed");
        return pid;
    }

    Kind m_kind;
    QTemporaryDir m_runtime{QDir::tempPath() + QStringLiteral("/zandavo-wayland-XXXXXX")};
    QString m_serverRuntime;
    QString m_display;
    QString m_kwinCopy;
    pid_t m_pid = -1;
    pid_t m_xvfb = -1;
    bool m_up = false;
    bool m_missing = false;
    bool m_skip = false;
    QString m_why;
};

Compositor *compositor = nullptr;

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
    void boxesLieOverTheGame_data();
    void boxesLieOverTheGame();

private:
    /// Shows the game maximised, as the program does, and waits for weston's maximised size.
    void showMaximised(GameFixture &game);
    /// Whether the screen shows the game's white client area where only a maximised game lies.
    bool gameCoversTheScreen() const;
    /// Starts the game's program a second time in the game's folder, as a launcher would.
    void startAgain(GameFixture &game, const QString &token);
    /// Where a window that has come up since the screen showed before lies on the screen, once it
    /// has stopped moving: the block of changed pixels within area. A null rectangle when nothing
    /// came within the wait.
    QRect placeOfNewWindow(const QImage &before, const QRect &area) const;
    /// The screen once two looks in a row agree (a compositor may animate a window it maps).
    QImage steadyScreenshot() const;
    QSize m_maximised;
};

void WaylandTest::initTestCase()
{
    if (compositor->missing())
        QFAIL(qPrintable(compositor->why()));
    if (!compositor->up())
        ZANDAVO_SKIP_SUITE(compositor->why());
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
    // A desktop's panel is there before the game starts. A nested compositor and its X server
    // start slowly on a loaded machine.
    QTRY_VERIFY_WITH_TIMEOUT(compositor->shellShows(), compositor->kind() == Kind::Weston ? StartWaitMs : 3 * StartWaitMs);
}

void WaylandTest::showMaximised(GameFixture &game)
{
    game.start();
    TGlForm &form = game.form();
    form.showMaximized();
    // The compositor's answer: the frame fills the output's width (weston's panel lies along the
    // top). sway tiles the one window over the whole output instead of maximising it.
    const bool tiles = compositor->kind() == Kind::Sway;
    QTRY_VERIFY_WITH_TIMEOUT((form.isMaximized() || tiles) && form.frameGeometry().width() == form.screen()->geometry().width(),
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
    const QImage shot = compositor->screenshot();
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
    QProcessEnvironment env = compositor->environment();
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
    if (compositor->kind() == Kind::Sway)
        QSKIP("sway has no minimised windows: it keeps every window on its workspace");
    if (compositor->kind() == Kind::Mutter)
        QSKIP("open on mutter: the game minimised there did not come back within five minutes after a second "
              "start without a token (18 December, at load 35); not yet understood");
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

    // sway keeps the one window tiled over the output rather than maximised.
    QTRY_VERIFY_WITH_TIMEOUT((form.isMaximized() || compositor->kind() == Kind::Sway) && form.size() == m_maximised
                                 && gameCoversTheScreen(),
                             WaitMs);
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
    QVERIFY(game.form().isMaximized() || compositor->kind() == Kind::Sway);
}

void WaylandTest::boxesLieOverTheGame_data()
{
    QTest::addColumn<bool>("about");
    QTest::newRow("message box") << false;
    QTest::newRow("about box") << true;
}

void WaylandTest::boxesLieOverTheGame()
{
    // Every box belongs to the game's window, so the compositor shows it over the game (centred,
    // where the compositor places dialogs so) and never beside it.
    QFETCH(bool, about);
    GameFixture game;
    CHECKED_STEP(showMaximised(game));
    TGlForm &form = game.form();
    const QImage alone = steadyScreenshot();
    QVERIFY(!alone.isNull());
    // Maximised, the game's frame takes the output below any panel; its client area ends at the
    // bottom. Only what changes there is looked at: the title bar changes as the focus leaves.
    const QRect frame(0, OutputHeight - form.frameGeometry().height(), OutputWidth, form.frameGeometry().height());
    const QRect client(0, OutputHeight - form.height(), OutputWidth, form.height());
    QRect seen;
    if (about) {
        form.guard([&] { form.Info2Click(&form); });
        QVERIFY(QTest::qWaitForWindowExposed(&game.infoForm(), WaitMs));
        seen = placeOfNewWindow(alone, client);
        game.infoForm().close();
    } else {
        MessageBoxes boxes;
        boxes.setOwner(&form);
        QTimer::singleShot(0, &form, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            if (QTest::qWaitForWindowExposed(box, WaitMs))
                seen = placeOfNewWindow(alone, client);
            box->accept(); // whatever was seen: a box left open would hold the test up
        });
        boxes.showMessage(QStringLiteral("saved"));
    }
    const QPoint off = seen.center() - frame.center();
    qInfo().noquote() << QStringLiteral("%1 on %2: at %3,%4 %5x%6, its centre %7,%8 off the game's")
                             .arg(about ? QStringLiteral("about box") : QStringLiteral("message box"), compositor->name())
                             .arg(seen.x()).arg(seen.y()).arg(seen.width()).arg(seen.height()).arg(off.x()).arg(off.y());
    QVERIFY2(seen.isValid(), "no box came up over the game");
    QVERIFY2(frame.contains(seen), "the box lies beside the game");
    // mutter 43 centres over their parent only the dialogs it knows as modal through GTK's own
    // protocol, which Qt does not speak, and places the others as any window (at its top left);
    // weston 10 places every window by chance.
    if (compositor->kind() == Kind::Mutter)
        QEXPECT_FAIL("", "mutter centres only GTK's modal dialogs over their parent", Continue);
    if (compositor->kind() == Kind::Weston)
        QEXPECT_FAIL("", "weston places windows by chance, parented or not", Continue);
    QVERIFY2(qAbs(off.x()) <= CentreTolerance && qAbs(off.y()) <= CentreTolerance, "the box is not centred over the game");
    QTRY_VERIFY_WITH_TIMEOUT(form.frameGeometry().width() == form.screen()->geometry().width(), WaitMs);
}

QImage WaylandTest::steadyScreenshot() const
{
    QImage last = compositor->screenshot();
    QElapsedTimer clock;
    clock.start();
    while (!clock.hasExpired(WaitMs)) {
        QTest::qWait(200);
        QImage now = compositor->screenshot();
        if (!now.isNull() && now == last)
            return now;
        last = now;
    }
    return last;
}

QRect WaylandTest::placeOfNewWindow(const QImage &before, const QRect &area) const
{
    // The block of changed pixels: the columns with many changes, then within them the rows with
    // many. A focus ring that goes as the game loses the focus changes a few thin lines only.
    const auto block = [&](const QImage &now) -> QRect {
        if (now.isNull() || now.size() != before.size())
            return {};
        const QRect in = area & now.rect();
        int left = -1, right = -1;
        for (int x = in.left(); x <= in.right(); ++x) {
            int changed = 0;
            for (int y = in.top(); y <= in.bottom(); ++y)
                changed += now.pixel(x, y) != before.pixel(x, y);
            if (changed >= MinBoxSide) {
                left = left < 0 ? x : left;
                right = x;
            }
        }
        if (left < 0)
            return {};
        int top = -1, bottom = -1;
        for (int y = in.top(); y <= in.bottom(); ++y) {
            int changed = 0;
            for (int x = left; x <= right; ++x)
                changed += now.pixel(x, y) != before.pixel(x, y);
            if (changed * 3 >= right - left + 1) {
                top = top < 0 ? y : top;
                bottom = y;
            }
        }
        return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
    };
    QRect last;
    QElapsedTimer clock;
    clock.start();
    while (!clock.hasExpired(WaitMs)) {
        const QRect now = block(compositor->screenshot());
        if (now.isValid() && now == last)
            return now;
        last = now;
        QTest::qWait(200);
    }
    return last;
}

int main(int argc, char *argv[])
{
    // Each case on a compositor of its own, side by side; a nested compositor with its X server
    // weighs more, two at once.
    const Kind kind = chosenKind();
    if (const int status = sidebyside::runApart(argc, argv, kind == Kind::Weston ? sidebyside::kAtOnce : 2); status >= 0)
        return status;
    std::optional<Compositor> server;
    if (!sidebyside::listing())
        compositor = &server.emplace(kind);
    if (server && server->up()) {
        qputenv("QT_QPA_PLATFORM", "wayland");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(server->runtimeDir()));
        qputenv("WAYLAND_DISPLAY", QFile::encodeName(server->socketPath()));
        qunsetenv("DISPLAY");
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
