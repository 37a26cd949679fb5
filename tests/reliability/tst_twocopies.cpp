// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Two copies of the game on one roster file: the second start brings the first to the front and
// leaves without a window and without touching the file; a game that was killed blocks nobody; a
// running game that cannot be reached is reported in a message box, also without a private folder,
// where another program holding the file is told apart from the game.
//
// The test binary is its own helper: with --write-lock it holds sav until its input closes, with
// --private-folder it prints the game's private folder.

#include "app/singleinstance.h"
#include "roster/rosterfiles.h"
#include "support/fakes.h"
#include "support/sidebyside.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

QByteArray threePlayers()
{
    return recordBytes(RosterRecord::defaultChampion(0)) + recordBytes(player(QStringLiteral("Alice"), 500))
           + recordBytes(player(QStringLiteral("Bob"), 100));
}

// Generous: the game starts on a busy machine too. Only an upper bound, never a measured time.
constexpr int StartWaitMs = 120000;

/// A connection to the socket at name, not waiting on anything; -1 when nobody listens there.
int connectTo(const QString &name)
{
    const QByteArray path = QFile::encodeName(name);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

/// Reads what has come on fd into received; true once the other end has closed.
bool closedAfter(int fd, QByteArray *received)
{
    char chunk[512];
    for (;;) {
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n > 0)
            received->append(chunk, n);
        else
            return n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
    }
}

/// Whether someone holds a write lock on the file at path.
bool writeLocked(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock probe {};
    probe.l_type = F_RDLCK;
    probe.l_whence = SEEK_SET;
    const bool locked = ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type == F_WRLCK;
    ::close(fd);
    return locked;
}

// ---- the test binary as its own helper ----------------------------------------------------------

/// Another program holding sav as the game does (an open-file-description write lock) until its
/// input closes.
int holdWriteLock(const char *path)
{
    const int fd = ::open(path, O_RDWR | O_CLOEXEC);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (fd < 0 || ::fcntl(fd, F_OFD_SETLK, &whole) != 0) {
        std::perror("lock");
        return 1;
    }
    char c;
    while (::read(0, &c, 1) > 0) {
    }
    return 0;
}

/// Prints the private folder the game would use for the roster file at path; nothing when none.
int printPrivateFolder(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    std::printf("%s\n", qPrintable(SingleInstance::privateFolder()));
    return 0;
}

/// A later start asking from a thread of its own, so the game in this thread can answer it.
class Asker {
public:
    explicit Asker(const QString &sav)
        : m_thread([this, sav] {
              SingleInstance second(sav);
              m_shown = second.askRunningToShow() ? 1 : 0;
          })
    {
    }
    ~Asker() { m_thread.join(); }
    bool done() const { return m_shown >= 0; }
    bool shown() const { return m_shown == 1; }

private:
    std::atomic<int> m_shown{-1};
    std::thread m_thread;
};

} // namespace

class TwoCopiesTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void secondStartLeavesTheFileAlone();
    void killedGameBlocksNobody();
    void twoStartsAtOnce();
    void unansweredSecondStartSaysSo();
    void answerTrickledByteByByte();
    void failedListenIsReported();
    void badRequestsAreDropped_data();
    void badRequestsAreDropped();
    void askerGoneBeforeTheWindow();
    void rendezvousIsPrivate();
    void otherRosterFilesAreFree();
    void noPrivateFolder_data();
    void noPrivateFolder();

private:
    QString sav() const { return m_dir->filePath(QStringLiteral("sav")); }
    /// Starts the game in the roster's folder; the game is stopped at the latest after the test.
    QProcess &startGame();
    /// Whether a game serves the roster file (it took the lock and is up).
    bool served() const;
    void stop(QProcess &game);
    std::unique_ptr<QTemporaryDir> m_dir;
    std::vector<std::unique_ptr<QProcess>> m_games;
};

void TwoCopiesTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(writeRaw(sav(), threePlayers()));
    const QString data = QDir(qEnvironmentVariable("ZANDAVO_SOURCE_DIR")).filePath(QStringLiteral("assets/data"));
    QVERIFY(QFile::link(data, m_dir->filePath(QStringLiteral("data"))));
}

void TwoCopiesTest::cleanup()
{
    for (const auto &game : m_games)
        stop(*game);
    m_games.clear();
    // A killed game leaves its socket behind in the temporary folder.
    ::unlink(QFile::encodeName(SingleInstance::serverNameFor(sav())).constData());
}

QProcess &TwoCopiesTest::startGame()
{
    m_games.push_back(std::make_unique<QProcess>());
    QProcess &game = *m_games.back();
    game.setProgram(QStringLiteral(ZANDAVO_GAME));
    game.setWorkingDirectory(m_dir->path());
    game.setProcessChannelMode(QProcess::ForwardedChannels);
    game.start();
    game.waitForStarted();
    return game;
}

bool TwoCopiesTest::served() const
{
    const QByteArray name = QFile::encodeName(SingleInstance::serverNameFor(sav()));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, name.constData(), sizeof address.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const bool listening = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return listening;
}

void TwoCopiesTest::stop(QProcess &game)
{
    if (game.state() != QProcess::NotRunning) {
        ::kill(pid_t(game.processId()), SIGKILL);
        game.waitForFinished(StartWaitMs);
    }
}

void TwoCopiesTest::secondStartLeavesTheFileAlone()
{
    QProcess &first = startGame();
    QTRY_VERIFY_WITH_TIMEOUT(served(), StartWaitMs);
    QProcess &second = startGame();
    // It leaves by itself, answered by the first: a box would keep it waiting for a click.
    QVERIFY(second.waitForFinished(StartWaitMs));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first.state(), QProcess::Running);
    QCOMPARE(readRaw(sav()), threePlayers());
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("sav.journal"))));
}

void TwoCopiesTest::killedGameBlocksNobody()
{
    QProcess &killed = startGame();
    QTRY_VERIFY_WITH_TIMEOUT(served(), StartWaitMs);
    stop(killed);
    QVERIFY(!served());
    QProcess &next = startGame();
    // The next start took the lock and answers; it does not stop as a second copy would.
    QTRY_VERIFY_WITH_TIMEOUT(served(), StartWaitMs);
    QCOMPARE(next.state(), QProcess::Running);
    QCOMPARE(readRaw(sav()), threePlayers());
}

// Started in the same instant: one game comes up, the other finds it (the first listens before its
// window is built) and leaves once it is shown, without a box.
void TwoCopiesTest::twoStartsAtOnce()
{
    QProcess &one = startGame();
    QProcess &other = startGame();
    QTRY_VERIFY_WITH_TIMEOUT(one.state() == QProcess::NotRunning || other.state() == QProcess::NotRunning,
                             StartWaitMs);
    QProcess &left = one.state() == QProcess::NotRunning ? one : other;
    QProcess &stayed = &left == &one ? other : one;
    QCOMPARE(left.exitStatus(), QProcess::NormalExit);
    QCOMPARE(left.exitCode(), 0);
    QCOMPARE(stayed.state(), QProcess::Running);
    QVERIFY(served());
    QCOMPARE(readRaw(sav()), threePlayers());
}

void TwoCopiesTest::unansweredSecondStartSaysSo()
{
    SingleInstance running(sav());
    QVERIFY(running.acquire()); // holds the lock, never answers
    SingleInstance second(sav());
    second.setAnswerWait(300);
    FakeDialogs dialogs;
    QVERIFY(!second.claim(dialogs));
    QCOMPARE(dialogs.messages, QStringList{QStringLiteral("Zandavo is already running with this roster file.")});
    QCOMPARE(dialogs.errors, QStringList());
    QCOMPARE(readRaw(sav()), threePlayers());
}

// A game that answers a byte now and then, never a whole line: one deadline for all of it, so the
// second start gives up and says so instead of waiting for ever.
void TwoCopiesTest::answerTrickledByteByByte()
{
    SingleInstance running(sav());
    QVERIFY(running.acquire());
    const QByteArray name = QFile::encodeName(SingleInstance::serverNameFor(sav()));
    ::unlink(name.constData());
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, name.constData(), sizeof address.sun_path - 1);
    QCOMPARE(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    QCOMPARE(::listen(listener, 4), 0);
    std::atomic<bool> done{false};
    std::thread trickler([&] {
        const int peer = ::accept(listener, nullptr, nullptr);
        while (peer >= 0 && !done) {
            if (::send(peer, "s", 1, MSG_NOSIGNAL) != 1)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (peer >= 0)
            ::close(peer);
    });
    SingleInstance second(sav());
    second.setAnswerWait(500); // five trickled bytes, none a line end
    FakeDialogs dialogs;
    QVERIFY(!second.claim(dialogs));
    done = true;
    ::shutdown(listener, SHUT_RDWR);
    trickler.join();
    ::close(listener);
    ::unlink(name.constData());
    QCOMPARE(dialogs.messages, QStringList{SingleInstance::alreadyRunningText()});
}

// A game that cannot listen still runs, and says why later starts cannot reach it.
void TwoCopiesTest::failedListenIsReported()
{
    const QString name = SingleInstance::serverNameFor(sav());
    QVERIFY(QDir().mkpath(name)); // a folder where the socket should go
    SingleInstance instance(sav());
    FakeDialogs dialogs;
    QVERIFY(instance.claim(dialogs));
    QVERIFY2(instance.listenError().startsWith(name), qPrintable(instance.listenError()));
    instance.release();
    QVERIFY(QDir().rmdir(name));
}

// Whatever else comes on the socket is hung up on, unanswered and unbuffered beyond a request's
// length; the game goes on answering real requests.
void TwoCopiesTest::badRequestsAreDropped_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::newRow("not a request") << QByteArray("open sesame\n");
    QTest::newRow("a request with something stuck to it") << QByteArray("showme\n");
    QTest::newRow("a line longer than any request") << QByteArray("show ") + QByteArray(400, 'x') + '\n';
    QTest::newRow("no line end, ever") << QByteArray(4000, 's');
}

void TwoCopiesTest::badRequestsAreDropped()
{
    QFETCH(QByteArray, request);
    SingleInstance running(sav());
    FakeDialogs dialogs;
    QVERIFY(running.claim(dialogs));
    QWidget window;
    running.serve(&window);
    QSignalSpy asked(&running, &SingleInstance::showRequested);

    const int fd = connectTo(SingleInstance::serverNameFor(sav()));
    QVERIFY(fd >= 0);
    QCOMPARE(::send(fd, request.constData(), std::size_t(request.size()), MSG_NOSIGNAL), ssize_t(request.size()));
    QByteArray answer;
    QTRY_VERIFY_WITH_TIMEOUT(closedAfter(fd, &answer), StartWaitMs);
    ::close(fd);
    QCOMPARE(answer, QByteArray());
    QCOMPARE(asked.size(), 0);

    const Asker second(sav());
    QTRY_VERIFY_WITH_TIMEOUT(second.done(), StartWaitMs);
    QVERIFY(second.shown());
    QCOMPARE(asked.size(), 1);
}

// A later start that asked while the window was being built and left before it was there: nobody
// to answer once it is, and the next one is answered.
void TwoCopiesTest::askerGoneBeforeTheWindow()
{
    SingleInstance running(sav());
    FakeDialogs dialogs;
    QVERIFY(running.claim(dialogs));
    QSignalSpy asked(&running, &SingleInstance::showRequested);
    const int fd = connectTo(SingleInstance::serverNameFor(sav()));
    QVERIFY(fd >= 0);
    QCOMPARE(::send(fd, "show\n", 5, MSG_NOSIGNAL), ssize_t(5));
    // Taken in and waiting for the window: the game reads the request but does not hang up.
    QByteArray answer;
    QTest::qWait(0);
    QVERIFY(!closedAfter(fd, &answer));
    ::close(fd);
    QWidget window;
    running.serve(&window);
    QTest::qWait(0);
    QCOMPARE(asked.size(), 0);

    const Asker second(sav());
    QTRY_VERIFY_WITH_TIMEOUT(second.done(), StartWaitMs);
    QVERIFY(second.shown());
    QCOMPARE(asked.size(), 1);
}

// The socket and the lock lie in a folder of the player's alone, and a game that ends leaves no socket.
void TwoCopiesTest::rendezvousIsPrivate()
{
    const QString folder = SingleInstance::privateFolder();
    QVERIFY(!folder.isEmpty());
    struct stat st {};
    QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &st), 0);
    QVERIFY(S_ISDIR(st.st_mode));
    QCOMPARE(st.st_uid, ::geteuid());
    QCOMPARE(st.st_mode & 0077, 0u);
    const QString name = SingleInstance::serverNameFor(sav());
    QCOMPARE(QFileInfo(name).path(), folder);
    {
        SingleInstance instance(sav());
        FakeDialogs dialogs;
        QVERIFY(instance.claim(dialogs));
        QVERIFY(instance.listenError().isEmpty());
        QVERIFY(QFileInfo::exists(name));
    }
    QVERIFY(!QFileInfo::exists(name));
}

void TwoCopiesTest::otherRosterFilesAreFree()
{
    SingleInstance running(sav());
    QVERIFY(running.acquire());
    QTemporaryDir other;
    SingleInstance elsewhere(other.filePath(QStringLiteral("sav")));
    QVERIFY(elsewhere.acquire());
    // A link to the same file from another folder is the same roster file.
    QTemporaryDir linked;
    const QString link = linked.filePath(QStringLiteral("sav"));
    QVERIFY(QFile::link(sav(), link));
    QCOMPARE(SingleInstance::serverNameFor(link), SingleInstance::serverNameFor(sav()));
    SingleInstance throughLink(link);
    QCOMPARE(throughLink.lock(), SingleInstance::Holder::OurGame);
    // A hard link is another name with its own private lock; the lock on the file itself holds.
    QTemporaryDir hard;
    const QString hardLink = hard.filePath(QStringLiteral("sav"));
    QCOMPARE(::link(QFile::encodeName(sav()).constData(), QFile::encodeName(hardLink).constData()), 0);
    // Its holder is this very program, which the lock on the file tells (it is no other program).
    SingleInstance throughHardLink(hardLink);
    QCOMPARE(throughHardLink.lock(), SingleInstance::Holder::OurGame);
}

// Without a private folder (HOME and XDG_RUNTIME_DIR unset, and no cache folder to be had) only the
// lock on sav keeps a second start out. The second start of the real game must still tell its own
// first copy ("already running") from another program of the player's that holds sav. Run as root,
// both run as the user nobody, who has no folder to make one in; otherwise as the user who runs the
// test, skipped when that user gets a private folder all the same.
void TwoCopiesTest::noPrivateFolder_data()
{
    QTest::addColumn<bool>("gameHolds"); // else another program of the player's
    QTest::addColumn<QString>("message");
    QTest::newRow("the player's own game holds sav") << true << SingleInstance::alreadyRunningText();
    QTest::newRow("another program of the player's holds sav")
        << false << QStringLiteral("The roster file sav is in use by another program or user.");
}

void TwoCopiesTest::noPrivateFolder()
{
    QFETCH(bool, gameHolds);
    QFETCH(QString, message);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"HOME", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME"})
        env.remove(QString::fromLatin1(name));
    QStringList asUser;
    if (::geteuid() == 0) {
        const passwd *nobody = ::getpwnam("nobody");
        if (!nobody || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            QSKIP("running as root, and there is no user nobody or no setpriv to run the games as");
        for (const QString &path : {m_dir->path(), sav()})
            QCOMPARE(::chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid), 0);
        asUser = {QStringLiteral("setpriv"), QStringLiteral("--reuid=%1").arg(nobody->pw_uid),
                  QStringLiteral("--regid=%1").arg(nobody->pw_gid), QStringLiteral("--clear-groups"),
                  QStringLiteral("--")};
    }
    const auto start = [&](const QStringList &command) -> QProcess & {
        m_games.push_back(std::make_unique<QProcess>());
        QProcess &process = *m_games.back();
        const QStringList whole = asUser + command;
        process.setProgram(whole.first());
        process.setArguments(whole.mid(1));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(m_dir->path());
        process.start();
        process.waitForStarted();
        return process;
    };
    const QString self = QCoreApplication::applicationFilePath();
    QProcess &probe = start({self, QStringLiteral("--private-folder"), sav()});
    QVERIFY(probe.waitForFinished(StartWaitMs));
    const QByteArray folder = probe.readAllStandardOutput().trimmed();
    if (!folder.isEmpty())
        QSKIP(qPrintable(QStringLiteral("this user has a private folder without HOME: ") + QString::fromLocal8Bit(folder)));

    QProcess &first = gameHolds ? start({QStringLiteral(ZANDAVO_GAME)}) : start({self, QStringLiteral("--write-lock"), sav()});
    QTRY_VERIFY_WITH_TIMEOUT(first.state() != QProcess::Running || writeLocked(sav()), StartWaitMs);
    QCOMPARE(first.state(), QProcess::Running);

    // The second start says why it leaves on standard error, as in the box it then waits in.
    QProcess &second = start({QStringLiteral(ZANDAVO_GAME)});
    QByteArray err;
    const auto toldLine = [&]() -> QByteArray {
        err += second.readAllStandardError();
        for (const QByteArray &line : err.split('\n')) {
            if (line.startsWith("zandavo: ") && err.contains(line + '\n'))
                return line;
        }
        return {};
    };
    QTRY_VERIFY_WITH_TIMEOUT(!toldLine().isEmpty() || second.state() != QProcess::Running, StartWaitMs);
    QCOMPARE(QString::fromUtf8(toldLine()), QStringLiteral("zandavo: ") + message);
    QCOMPARE(first.state(), QProcess::Running);
    QCOMPARE(readRaw(sav()), threePlayers());
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("sav.journal"))));
}

int main(int argc, char *argv[])
{
    if (argc == 3 && std::strcmp(argv[1], "--write-lock") == 0)
        return holdWriteLock(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--private-folder") == 0)
        return printPrivateFolder(argc, argv);
    if (const int status = sidebyside::runApart(argc, argv); status >= 0)
        return status;
    QTest::Internal::callInitMain<TwoCopiesTest>();
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TwoCopiesTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_twocopies.moc"
