// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Two copies of the game on one roster file: the second start brings the first to the front and
// leaves without a window and without touching the file; a game that was killed blocks nobody; a
// running game that cannot be reached is reported in a message box.

#include "app/singleinstance.h"
#include "roster/rosterfiles.h"
#include "support/fakes.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <vector>

namespace {

QByteArray threePlayers()
{
    return recordBytes(RosterRecord::defaultChampion(0)) + recordBytes(player(QStringLiteral("Alice"), 500))
           + recordBytes(player(QStringLiteral("Bob"), 100));
}

// Generous: the game starts on a busy machine too. Only an upper bound, never a measured time.
constexpr int StartWaitMs = 120000;

} // namespace

class TwoCopiesTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void secondStartLeavesTheFileAlone();
    void killedGameBlocksNobody();
    void unansweredSecondStartSaysSo();
    void otherRosterFilesAreFree();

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
    QLocalServer::removeServer(SingleInstance::serverNameFor(sav()));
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
    QLocalSocket socket;
    socket.connectToServer(SingleInstance::serverNameFor(sav()));
    return socket.waitForConnected(1000);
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

void TwoCopiesTest::unansweredSecondStartSaysSo()
{
    SingleInstance running(sav());
    QVERIFY(running.acquire()); // holds the lock, never answers
    SingleInstance second(sav());
    FakeDialogs dialogs;
    QVERIFY(!second.claim(dialogs));
    QCOMPARE(dialogs.messages, QStringList{QStringLiteral("Zandavo is already running with this roster file.")});
    QCOMPARE(dialogs.errors, QStringList());
    QCOMPARE(readRaw(sav()), threePlayers());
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
    QVERIFY(!throughLink.acquire());
}

QTEST_MAIN(TwoCopiesTest)
#include "tst_twocopies.moc"
