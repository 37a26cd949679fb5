// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Another local user against the player's game. Run as root, the test makes two throwaway users: a
// player whose roster folder is readable by everyone (as Debian makes homes) and another user who
// does what any user of the machine can: lock the roster file for reading, lock its folder, answer
// on the socket names the game once used, offer a runtime folder of their own. The player's game
// must still start, serve a second start of the player's, and leave sav alone. A user who may write
// sav and holds it, with any program or with the game itself, is reported as such. Without root the
// test is skipped.
//
// The test binary is its own helper: run with --read-lock, --write-lock, --flock or --answer it
// holds that until its input closes; with --ask it asks the game on a roster file to come forward.

#include "app/singleinstance.h"
#include "roster/rosterfiles.h"
#include "support/fakes.h"
#include "support/skip.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Generous: the game starts on a busy machine too. Only an upper bound, never a measured time.
constexpr int StartWaitMs = 120000;

QByteArray threePlayers()
{
    return recordBytes(RosterRecord::defaultChampion(0)) + recordBytes(player(QStringLiteral("Alice"), 500))
           + recordBytes(player(QStringLiteral("Bob"), 100));
}

/// The key the game once named its socket in /tmp by, and names its private files by now.
QString keyOf(const QString &sav)
{
    const QByteArray hash = QCryptographicHash::hash(QFile::encodeName(QFileInfo(sav).canonicalFilePath()),
                                                     QCryptographicHash::Sha256);
    return QString::fromLatin1(hash.toHex().left(24));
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

// ---- the helper's side --------------------------------------------------------------------------

void ready()
{
    std::printf("ready\n");
    std::fflush(stdout);
}

/// Waits until the test closes the helper's input.
void holdUntilTold()
{
    char c;
    while (::read(0, &c, 1) > 0) {
    }
}

int holdLock(const char *path, short type)
{
    const int fd = ::open(path, type == F_RDLCK ? O_RDONLY : O_RDWR);
    struct flock whole {};
    whole.l_type = type;
    whole.l_whence = SEEK_SET;
    if (fd < 0 || ::fcntl(fd, F_SETLK, &whole) != 0) {
        std::perror("lock");
        return 1;
    }
    ready();
    holdUntilTold();
    return 0;
}

int holdFolderLock(const char *path)
{
    const int fd = ::open(path, O_RDONLY | O_DIRECTORY);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0) {
        std::perror("flock");
        return 1;
    }
    ready();
    holdUntilTold();
    return 0;
}

/// Listens at path and answers "shown" to whoever connects, as a game would.
int answerAt(const char *path)
{
    ::unlink(path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path, sizeof address.sun_path - 1);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0) {
        std::perror("listen");
        return 1;
    }
    ::chmod(path, 0777);
    ready();
    pollfd fds[2] = {{0, POLLIN, 0}, {fd, POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            break;
        if (fds[0].revents)
            break;
        if (fds[1].revents & POLLIN) {
            const int peer = ::accept(fd, nullptr, nullptr);
            if (peer >= 0) {
                (void)!::write(peer, "shown\n", 6);
                ::close(peer);
            }
        }
    }
    ::unlink(path);
    return 0;
}

int ask(int argc, char *argv[], const char *sav)
{
    QCoreApplication app(argc, argv);
    SingleInstance instance(QString::fromLocal8Bit(sav));
    instance.setAnswerWait(3000);
    return instance.askRunningToShow() ? 0 : 1;
}

// ---- the test's side ----------------------------------------------------------------------------

struct User {
    QString name;
    uid_t uid = 0;
    gid_t gid = 0;
    QString home;
};

/// Runs a user administration command; what it says is shown only when it fails and that matters.
bool run(const QString &program, const QStringList &arguments, bool mayFail = false)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool done = process.waitForFinished(StartWaitMs) && process.exitStatus() == QProcess::NormalExit
                      && process.exitCode() == 0;
    if (!done && !mayFail)
        qWarning("%s: %s", qPrintable(program), process.readAll().constData());
    return done;
}

bool chown(const QString &path, const User &user)
{
    return ::lchown(QFile::encodeName(path).constData(), user.uid, user.gid) == 0;
}

} // namespace

class OtherUserTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void playerStartsWhateverTheOtherDoes_data();
    void playerStartsWhateverTheOtherDoes();
    void aWriterOfTheFileIsNamedAsSuch_data();
    void aWriterOfTheFileIsNamedAsSuch();

private:
    bool makeUser(const QString &name, User &user);
    /// Starts program with arguments as user, in folder, with environment changes.
    QProcess &startAs(const User &user, const QStringList &command, const QMap<QString, QString> &environment = {});
    /// Starts a helper as the other user and waits until it holds what it was told to.
    bool helperHolds(const QStringList &arguments);
    bool served(const QMap<QString, QString> &environment);
    void stop(QProcess &process);

    QString sav() const { return QDir(m_game).filePath(QStringLiteral("sav")); }

    std::unique_ptr<QTemporaryDir> m_base;
    User m_player, m_other;
    QString m_game;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

bool OtherUserTest::makeUser(const QString &name, User &user)
{
    user.name = name;
    user.home = QDir(m_base->path()).filePath(name);
    run(QStringLiteral("userdel"), {QStringLiteral("-r"), name}, true); // one left by an interrupted run
    if (!run(QStringLiteral("useradd"), {QStringLiteral("-m"), QStringLiteral("-d"), user.home, QStringLiteral("-s"),
                                         QStringLiteral("/usr/sbin/nologin"), name}))
        return false;
    const passwd *entry = ::getpwnam(QFile::encodeName(name).constData());
    if (!entry)
        return false;
    user.uid = entry->pw_uid;
    user.gid = entry->pw_gid;
    return true;
}

void OtherUserTest::initTestCase()
{
    if (::geteuid() != 0)
        ZANDAVO_SKIP_SUITE("two throwaway users are made with useradd, which needs root");
    if (QStandardPaths::findExecutable(QStringLiteral("useradd"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")}).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        ZANDAVO_SKIP_SUITE("useradd or setpriv is missing");
    m_base = std::make_unique<QTemporaryDir>();
    QVERIFY(m_base->isValid());
    QVERIFY(QFile::setPermissions(m_base->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                      | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                      | QFileDevice::ExeOther | QFileDevice::ReadGroup
                                                      | QFileDevice::ExeGroup));
    const QString suffix = QString::number(QCoreApplication::applicationPid() % 100000);
    QVERIFY(makeUser(QStringLiteral("zdvp") + suffix, m_player));
    QVERIFY(makeUser(QStringLiteral("zdvo") + suffix, m_other));
}

void OtherUserTest::cleanupTestCase()
{
    // No mail spool was made for them, which userdel reports as a failure.
    if (!m_player.name.isEmpty())
        run(QStringLiteral("userdel"), {QStringLiteral("-r"), m_player.name}, true);
    if (!m_other.name.isEmpty())
        run(QStringLiteral("userdel"), {QStringLiteral("-r"), m_other.name}, true);
}

void OtherUserTest::init()
{
    // The player's roster folder, readable by everyone, with sav readable by everyone.
    m_game = QDir(m_player.home).filePath(QStringLiteral("game"));
    QDir(m_game).removeRecursively();
    QVERIFY(QDir().mkpath(m_game));
    QVERIFY(writeRaw(sav(), threePlayers()));
    const QString data = QDir(qEnvironmentVariable("ZANDAVO_SOURCE_DIR")).filePath(QStringLiteral("assets/data"));
    QVERIFY(QFile::link(data, QDir(m_game).filePath(QStringLiteral("data"))));
    QCOMPARE(::chmod(QFile::encodeName(m_player.home).constData(), 0755), 0);
    QCOMPARE(::chmod(QFile::encodeName(m_game).constData(), 0755), 0);
    QCOMPARE(::chmod(QFile::encodeName(sav()).constData(), 0644), 0);
    for (const QString &path : {m_game, sav(), QDir(m_game).filePath(QStringLiteral("data"))})
        QVERIFY(chown(path, m_player));
}

void OtherUserTest::cleanup()
{
    for (const auto &process : m_processes)
        stop(*process);
    m_processes.clear();
}

QProcess &OtherUserTest::startAs(const User &user, const QStringList &command, const QMap<QString, QString> &environment)
{
    m_processes.push_back(std::make_unique<QProcess>());
    QProcess &process = *m_processes.back();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), user.home);
    env.insert(QStringLiteral("USER"), user.name);
    env.insert(QStringLiteral("LOGNAME"), user.name);
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.remove(QStringLiteral("XDG_CACHE_HOME"));
    for (auto it = environment.begin(); it != environment.end(); ++it)
        env.insert(it.key(), it.value());
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(m_game);
    process.setProgram(QStringLiteral("setpriv"));
    // setpriv replaces itself with the command: the process's id is the command's.
    process.setArguments(QStringList{QStringLiteral("--reuid=%1").arg(user.uid), QStringLiteral("--regid=%1").arg(user.gid),
                                     QStringLiteral("--clear-groups"), QStringLiteral("--")}
                         + command);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setReadChannel(QProcess::StandardOutput);
    process.start();
    process.waitForStarted();
    return process;
}

bool OtherUserTest::helperHolds(const QStringList &arguments)
{
    QProcess &helper = startAs(m_other, QStringList{QCoreApplication::applicationFilePath()} + arguments);
    QDeadlineTimer deadline(StartWaitMs);
    while (!helper.canReadLine()) {
        if (helper.state() == QProcess::NotRunning || deadline.hasExpired())
            return false;
        helper.waitForReadyRead(1000);
    }
    return helper.readLine() == "ready\n";
}

bool OtherUserTest::served(const QMap<QString, QString> &environment)
{
    QProcess &asker = startAs(m_player, {QCoreApplication::applicationFilePath(), QStringLiteral("--ask"), sav()},
                              environment);
    return asker.waitForFinished(StartWaitMs) && asker.exitStatus() == QProcess::NormalExit && asker.exitCode() == 0;
}

void OtherUserTest::stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    // A helper lets go and ends; a game, which never reads its input, is killed at once.
    process.closeWriteChannel();
    if (process.arguments().contains(QStringLiteral(ZANDAVO_GAME)) || !process.waitForFinished(500)) {
        ::kill(pid_t(process.processId()), SIGKILL);
        process.waitForFinished(StartWaitMs);
    }
}

void OtherUserTest::playerStartsWhateverTheOtherDoes_data()
{
    QTest::addColumn<QString>("attack");
    QTest::newRow("nothing") << "";
    QTest::newRow("the other holds a read lock on sav") << "read-lock";
    QTest::newRow("the other locks the roster's folder") << "folder";
    QTest::newRow("the other answers on the old socket name in /tmp") << "old-socket";
    QTest::newRow("the player's runtime folder is one the other made and answers in") << "runtime";
    QTest::newRow("no runtime folder, the other answers in /tmp") << "no-runtime";
}

void OtherUserTest::playerStartsWhateverTheOtherDoes()
{
    QFETCH(QString, attack);
    QMap<QString, QString> environment;
    // A session's own runtime folder, as a desktop login makes it.
    const QString runtime = QDir(m_base->path()).filePath(QStringLiteral("run-") + m_player.name);
    QDir(runtime).removeRecursively();
    QVERIFY(QDir().mkpath(runtime));
    QVERIFY(chown(runtime, m_player));
    QCOMPARE(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);

    const QString oldSocket = QStringLiteral("/tmp/zandavo-") + keyOf(sav());
    if (attack == "read-lock") {
        QVERIFY(helperHolds({QStringLiteral("--read-lock"), sav()}));
    } else if (attack == "folder") {
        QVERIFY(helperHolds({QStringLiteral("--flock"), m_game}));
    } else if (attack == "old-socket" || attack == "no-runtime") {
        QVERIFY(helperHolds({QStringLiteral("--answer"), oldSocket}));
        if (attack == "no-runtime")
            environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    } else if (attack == "runtime") {
        // A folder open to everyone, owned by the other, with the game's names taken in it.
        const QString shared = QDir(m_base->path()).filePath(QStringLiteral("shared-") + m_other.name);
        QDir(shared).removeRecursively();
        QVERIFY(QDir().mkpath(shared + QStringLiteral("/zandavo")));
        for (const QString &path : {shared, shared + QStringLiteral("/zandavo")}) {
            QVERIFY(chown(path, m_other));
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0777), 0);
        }
        QVERIFY(helperHolds({QStringLiteral("--answer"), shared + QStringLiteral("/zandavo/") + keyOf(sav())
                                                             + QStringLiteral(".socket")}));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), shared);
    }

    QProcess &first = startAs(m_player, {QStringLiteral(ZANDAVO_GAME)}, environment);
    QTRY_VERIFY_WITH_TIMEOUT(first.state() != QProcess::Running || served(environment), StartWaitMs);
    QCOMPARE(first.state(), QProcess::Running);
    // The player's second start reaches the first and leaves by itself (a box would keep it waiting).
    QProcess &second = startAs(m_player, {QStringLiteral(ZANDAVO_GAME)}, environment);
    QVERIFY(second.waitForFinished(StartWaitMs));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first.state(), QProcess::Running);
    QCOMPARE(readRaw(sav()), threePlayers());
    stop(first);
    // Nothing of the player's in /tmp, and the other's names are as the other left them.
    const QStringList inTmp = QDir(QStringLiteral("/tmp")).entryList({QStringLiteral("zandavo-") + keyOf(sav())},
                                                                     QDir::System | QDir::AllEntries);
    QCOMPARE(inTmp.isEmpty(), attack != "old-socket" && attack != "no-runtime");
}

// Someone who may write sav and holds it: the player is told that, not that the game runs.
void OtherUserTest::aWriterOfTheFileIsNamedAsSuch_data()
{
    QTest::addColumn<bool>("otherRunsTheGame"); // else a program of the other's holds the lock
    QTest::newRow("a program of the other's") << false;
    // The same program as the player's, and root may look into every process: only the user tells
    // that this game is not the player's.
    QTest::newRow("the other's own game, asked by root's") << true;
}

void OtherUserTest::aWriterOfTheFileIsNamedAsSuch()
{
    QFETCH(bool, otherRunsTheGame);
    const QString inUse = QStringLiteral("The roster file sav is in use by another program or user.");
    QCOMPARE(::chmod(QFile::encodeName(sav()).constData(), 0666), 0);
    if (!otherRunsTheGame) {
        QVERIFY(helperHolds({QStringLiteral("--write-lock"), sav()}));
        SingleInstance instance(sav());
        FakeDialogs dialogs;
        QVERIFY(!instance.claim(dialogs));
        QCOMPARE(dialogs.messages, QStringList{inUse});
        QCOMPARE(readRaw(sav()), threePlayers());
        return;
    }
    QProcess &other = startAs(m_other, {QStringLiteral(ZANDAVO_GAME)});
    QTRY_VERIFY_WITH_TIMEOUT(other.state() != QProcess::Running || writeLocked(sav()), StartWaitMs);
    QCOMPARE(other.state(), QProcess::Running);
    // Root's own start of the same game (it says why it leaves on standard error, then waits in its box).
    m_processes.push_back(std::make_unique<QProcess>());
    QProcess &second = *m_processes.back();
    second.setWorkingDirectory(m_game);
    second.start(QStringLiteral(ZANDAVO_GAME), {});
    QVERIFY(second.waitForStarted(StartWaitMs));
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
    QCOMPARE(QString::fromUtf8(toldLine()), QStringLiteral("zandavo: ") + inUse);
    QCOMPARE(readRaw(sav()), threePlayers());
}

int main(int argc, char *argv[])
{
    if (argc == 3) {
        const QByteArray mode = argv[1];
        if (mode == "--read-lock")
            return holdLock(argv[2], F_RDLCK);
        if (mode == "--write-lock")
            return holdLock(argv[2], F_WRLCK);
        if (mode == "--flock")
            return holdFolderLock(argv[2]);
        if (mode == "--answer")
            return answerAt(argv[2]);
        if (mode == "--ask")
            return ask(argc, argv, argv[2]);
    }
    QApplication app(argc, argv);
    OtherUserTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_otheruser.moc"
