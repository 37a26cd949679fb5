// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Whole games through Game, without a window, on manual tickers and a roster file of their own: a
// new player's rounds saved and loaded again by the next game, the champion, withdrawals with
// their cheques (paid, refused, not printed), game over and playing again, renaming and removing,
// names the roster can or cannot hold, and rounds saved at the largest count.
// Every game runs in no time.

#include "core/chequeoutput.h"
#include "core/errors.h"
#include "core/platform.h"
#include "game/game.h"
#include "machine/reels.h"
#include "machine/ticker.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <limits>
#include <optional>
#include <vector>

namespace {

// Both values are fixed, so nothing a game takes from the clock varies between runs. The date is a
// public field because the cheque and champion tests change it just before the action, which shows
// that the date is read at that moment and not when the game was set up.
class FixedClock final : public Clock {
public:
    qint64 msecsSinceMidnightUtc() const override { return 0; }
    QString shortDateText() const override { return date; }
    QString date = QStringLiteral("17.12.26");
};

/// Keeps the cheques instead of printing them; fails like a printer without a default when told.
class ChequeTray final : public ChequeOutput {
public:
    // The answer is given before this call returns, so by the time Game::withdraw() comes back the
    // balance has already changed and a test can check it at once, with no event loop. A failure
    // leaves by exception before anything is kept or answered, so a failed print adds no cheque.
    void printCheque(const Cheque &cheque, Answered answered) override
    {
        if (!failure.isEmpty())
            throw EPrinterError(failure);
        cheques.push_back(cheque);
        // The number passed on is the count after the push, so the first cheque is answered with
        // 1.
        answered(ChequeAnswer::accepted(int(cheques.size())));
    }
    QString failure;
    std::vector<Cheque> cheques;
};

/// One run of the game on a roster file in folder, with a log of what the machine and the roster
/// told the window.
struct Table {
    // Opening a second Table on the same folder is how the tests prove that something reached the
    // file: the second one starts from the stored bytes alone and shares no memory with the first.
    explicit Table(const QString &folder) : path(folder + QStringLiteral("/sav"))
    {
        // The machine takes its tickers' ticks itself: ticking one here runs the game's step.
        const Machine *m = &game.machine();
        QObject::connect(m, &Machine::balanceChanged, m, [this](qint32 b) { log << QStringLiteral("balance %1").arg(b); });
        QObject::connect(m, &Machine::phaseChanged, m, [this](Machine::Phase p) {
            // valueToKey() gives the enumerator's own name, so a log line reads "phase Idle", and
            // renaming a phase changes the text that the tests compare with.
            log << QStringLiteral("phase %1").arg(QString::fromLatin1(QMetaEnum::fromType<Machine::Phase>().valueToKey(int(p))));
        });
        QObject::connect(m, &Machine::readOut, m, [this](qint32 b) { log << QStringLiteral("read out %1").arg(b); });
        // As at start-up: the file opened and listed, the machine at rest.
        game.open(path);
        // The first listing goes through Roster's list() and later ones through the model, because
        // the model's signals are connected further down. A fresh Table's lines therefore check
        // what list() reports, while lines after a save, rename or removal check the model.
        game.roster().list([this](const QString &line) { lines << line; });
        game.machine().reset();
        // The machine's signals were connected before the file was opened and the machine reset,
        // so whatever those two steps announced is dropped here. Each test starts with an empty
        // log and can compare it as a whole.
        log.clear();
        // The lines the list model shows, read again whenever it announces a change.
        QAbstractItemModel *players = game.roster().players();
        // The whole list is read again on every change instead of following the rows the signal
        // names. A change that the model makes without announcing it leaves lines out of date, and
        // the comparison in the test then fails.
        const auto reread = [this, players] {
            lines.clear();
            for (int row = 0; row < players->rowCount(); ++row)
                lines << players->index(row, 0).data().toString();
        };
        QObject::connect(players, &QAbstractItemModel::rowsInserted, players, reread);
        QObject::connect(players, &QAbstractItemModel::dataChanged, players, reread);
        QObject::connect(players, &QAbstractItemModel::rowsRemoved, players, reread);
        QObject::connect(players, &QAbstractItemModel::modelReset, players, reread);
    }
    // The roster is closed only if it is still open, so a test that ends early, after a failed
    // check or by its own return, still closes its file.
    ~Table()
    {
        if (game.roster().isOpen())
            game.close();
    }

    // The file is read through a handle of its own while the game still has it open, so the result
    // shows what has been written out so far, not what the roster holds in memory. A file that
    // cannot be opened gives the same empty array as an empty file.
    QByteArray savBytes() const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    /// The free steps that bring the current reel to rest on picture position target (1..6).
    int stepsTo(int target) const
    {
        const Machine &m = game.machine();
        const int from = m.stopPosition(m.currentReel()) - reels::firstImage(m.currentReel());
        // The 7 stands for the movement that the free steps do not cover, so the result satisfies
        // (from + steps + 7) % 6 == target - 1. From position 0 to target 1 this is -7 % 6 = -1,
        // then 11 % 6 = 5, and 5 + 7 = 12 steps end on position 0 again. C++ keeps the sign of a
        // negative remainder, and adding 12 before the second % brings the result into 0..5.
        return ((target - 1 - from - 7) % 6 + 12) % 6;
    }

    /// A whole round at stake, the reels resting on the picture positions rest, up to the balance
    /// read out; false when the stake is refused.
    bool playRound(qint32 stake, const std::array<int, 3> &rest)
    {
        game.play();
        // A refused stake ends the round here, before any reel starts, so no ticker is driven.
        if (!game.acceptStake(stake))
            return false;
        for (int target : rest) {
            // The steps are worked out before startReel(), while the current reel still stands at
            // its stop position. This is done anew for each target, since currentReel() names a
            // different reel as the round goes on.
            const int steps = stepsTo(target);
            game.machine().startReel();
            for (int i = 0; i < steps; ++i)
                reel.tick();
            game.machine().requestStop();
            // After the stop request the reel runs on until its ticker reports no further tick.
            // The bound on i keeps a reel that never comes to rest from hanging the test, and the
            // same holds for the progress loop below.
            for (int i = 0; reel.tick() && i < 100; ++i) {
            }
        }
        for (int i = 0; progress.tick() && i < 100; ++i) {
        }
        // The round also counts as failed when the read-out ticker has nothing to fire, so a true
        // result tells the caller that the round went all the way through. The evaluation is still
        // open at this point: tests that need it closed call closeEvaluation() themselves.
        return readOut.tick();
    }

    const QString path;
    ManualTicker reel{100}, progress{1000}, readOut{100};
    FixedClock clock;
    ChequeTray printer;
    // The tickers, clock and printer are declared above the game because members are constructed
    // in the order of their declaration, and the game's initialiser uses them all.
    Game game{reel, progress, readOut, clock, printer};
    QStringList log;
    QStringList lines;
};

} // namespace

// Qt Test runs each private slot as a test, once for every row of the slot with the same name and
// the ending _data, where there is one. A new test needs its slot declared here, and a table of
// rows is found by that name alone.
class GameTest : public QObject {
    Q_OBJECT
private slots:
    void init();

    void savedGameLoadsInTheNextGame_data();
    void savedGameLoadsInTheNextGame();
    void newPlayerNames_data();
    void newPlayerNames();
    void loadingNobodyChangesNothing();
    void champion_data();
    void champion();
    void quitting_data();
    void quitting();
    void withdrawal_data();
    void withdrawal();
    void gameOverAndPlayAgain();
    void renameAndRemove();
    void renameNames_data();
    void renameNames();
    void roundsSavedAtTheirLimit_data();
    void roundsSavedAtTheirLimit();

private:
    // The folder is optional so that init() can replace it: emplace() destroys the old
    // QTemporaryDir, which deletes its files, and then makes a new one.
    std::optional<QTemporaryDir> m_folder;
};

// Qt Test calls this before every test function and before every data row, so each row starts
// without a roster file and no row sees players saved by another.
void GameTest::init()
{
    m_folder.emplace();
    QVERIFY(m_folder->isValid());
}

// Play starts from 250. Losing 50 leaves 200, two equal pictures give the stake back, and three
// equal add four times the stake: 250 + 4 * 50 = 450. The types streamed into a row must match the
// column types, which is why the reels are a QList<int> here and become an array only at the call.
void GameTest::savedGameLoadsInTheNextGame_data()
{
    QTest::addColumn<int>("stake");
    QTest::addColumn<QList<int>>("rest"); // picture positions of the three reels
    QTest::addColumn<int>("balance");
    QTest::addColumn<bool>("saveTwice"); // saved, played on, saved over its own entry

    QTest::newRow("three different lose the stake") << 50 << QList<int>{1, 2, 3} << 200 << false;
    QTest::newRow("two equal pay nothing") << 50 << QList<int>{4, 5, 4} << 250 << false;
    QTest::newRow("three equal pay four times") << 50 << QList<int>{6, 6, 6} << 450 << false;
    QTest::newRow("saved again over its own entry") << 50 << QList<int>{6, 6, 6} << 450 << true;
}

void GameTest::savedGameLoadsInTheNextGame()
{
    QFETCH(int, stake);
    QFETCH(QList<int>, rest);
    QFETCH(int, balance);
    QFETCH(bool, saveTwice);

    // This is the number of rounds expected in the file, which goes up to 2 when the row plays a
    // second round before saving again.
    int rounds = 1;
    {
        Table table(m_folder->path());
        QCOMPARE(table.game.newPlayer(QStringLiteral("Ann")), Game::NewPlayer::Created);
        QCOMPARE(table.game.machine().balance(), Machine::StartingBalance);
        QCOMPARE(table.game.machine().rounds(), 0);
        QVERIFY(table.playRound(stake, {rest[0], rest[1], rest[2]}));
        QCOMPARE(table.game.machine().balance(), balance);
        QVERIFY(table.log.contains(QStringLiteral("read out %1").arg(balance)));
        table.game.closeEvaluation();
        table.game.save();
        QCOMPARE(table.lines, QStringList{listLine(QStringLiteral("Ann"), QString::number(balance))});
        if (saveTwice) {
            // A stake of 0 leaves the balance alone and still counts as a round, so the second
            // save differs from the first in its round count. The expected balance can then stay
            // the same for both kinds of row.
            QVERIFY(table.playRound(0, {1, 2, 3}));
            table.game.closeEvaluation();
            table.game.save();
            rounds = 2;
            QCOMPARE(table.lines.size(), 1);
        }
    }

    // The first table has gone out of scope and closed its file by now, so this game starts the
    // way a later run of the program would.
    Table next(m_folder->path());
    QCOMPARE(next.lines, QStringList{listLine(QStringLiteral("Ann"), QString::number(balance))});
    next.log.clear();
    QVERIFY(next.game.load(0));
    // Loading announces the balance and nothing else: the machine is already at rest, so no phase
    // change is logged.
    QCOMPARE(next.log, QStringList{QStringLiteral("balance %1").arg(balance)});
    QCOMPARE(next.game.machine().balance(), balance);
    QCOMPARE(next.game.machine().rounds(), rounds);
    QCOMPARE(next.game.roster().playerName(), QStringLiteral("Ann"));
    QCOMPARE(next.game.roster().currentEntry(), 0);
}

void GameTest::newPlayerNames_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Game::NewPlayer>("result");
    QTest::addColumn<QString>("playerName");

    using R = Game::NewPlayer;
    QTest::newRow("a new name") << "Bea" << R::Created << "Bea";
    QTest::newRow("another player's name") << "Ann" << R::NameTaken << "Ann";
    QTest::newRow("case counts") << "ann" << R::Created << "ann";
    QTest::newRow("nothing typed is unknown") << "" << R::Created << "unknown";
    // Taken composed: an "e" with a combining acute is the "é" of the stored "José".
    QTest::newRow("composed, another player's name") << QString::fromUtf16(u"Jose\u0301") << R::NameTaken << "Ann";
    QTest::newRow("composed, a new name") << QString::fromUtf16(u"Rene\u0301") << R::Created
                                          << QString::fromUtf16(u"Ren\u00e9");
    // What the file cannot hold is refused before any comparison: it never meets the stored "?nn".
    QTest::newRow("Greek") << QString::fromUtf16(u"\u03a9nn") << R::Unholdable << "Ann";
    QTest::newRow("Greek, no such name") << QString::fromUtf16(u"\u03a9mega") << R::Unholdable << "Ann";
    QTest::newRow("CJK") << QString::fromUtf8("中文") << R::Unholdable << "Ann";
    QTest::newRow("emoji") << QString::fromUtf8("😀smile") << R::Unholdable << "Ann";
    QTest::newRow("a control character") << QStringLiteral("A\tB") << R::Unholdable << "Ann";
    QTest::newRow("question marks are letters like any") << QStringLiteral("??") << R::Created << "??";
}

void GameTest::newPlayerNames()
{
    QFETCH(QString, typed);
    QFETCH(Game::NewPlayer, result);
    QFETCH(QString, playerName);

    Table table(m_folder->path());
    // The order of saving fixes the entries: Ann is 0, "?nn" is 1 and José is 2. "?nn" is there
    // because a conversion that put a question mark for each letter it cannot hold would turn the
    // Greek row's name into exactly that.
    for (const QString &name : {QStringLiteral("Ann"), QStringLiteral("?nn"), QString::fromUtf16(u"Jos\u00e9")}) {
        QCOMPARE(table.game.newPlayer(name), Game::NewPlayer::Created);
        table.game.save();
    }
    QVERIFY(table.game.load(0));
    // An unsaved round at stake 10 takes the player to 240 and one round. This state differs from
    // both a new player's 250 and 0 rounds and the stored entry, so the checks below can tell
    // whether a refused name touched the game.
    QVERIFY(table.playRound(10, {1, 2, 3}));
    table.log.clear();
    const QByteArray sav = table.savBytes();

    QCOMPARE(table.game.newPlayer(typed), result);
    QCOMPARE(table.game.roster().playerName(), playerName);
    if (result != Game::NewPlayer::Created) {
        // Nothing changed: the loaded player plays on.
        QCOMPARE(table.game.machine().balance(), 240);
        QCOMPARE(table.game.machine().rounds(), 1);
        QCOMPARE(table.game.roster().currentEntry(), 0);
        QVERIFY(table.log.isEmpty());
    } else {
        QCOMPARE(table.game.machine().balance(), Machine::StartingBalance);
        QCOMPARE(table.game.machine().rounds(), 0);
        // A new player has no entry until the first save, and -1 says so. The save then adds an
        // entry instead of writing over the one loaded before.
        QCOMPARE(table.game.roster().currentEntry(), -1);
        QCOMPARE(table.log, QStringList{QStringLiteral("balance 250")});
    }
    // Nothing is stored until the player saves.
    QCOMPARE(table.savBytes(), sav);
}

void GameTest::loadingNobodyChangesNothing()
{
    Table table(m_folder->path());
    QCOMPARE(table.game.newPlayer(QStringLiteral("Ann")), Game::NewPlayer::Created);
    table.game.save();
    table.log.clear();
    // With one player saved, 0 is the only valid entry. The two calls try the values just outside
    // it, -1 for no selection and 1 for one past the end.
    QVERIFY(!table.game.load(-1));
    QVERIFY(!table.game.load(1));
    QVERIFY(table.log.isEmpty());
    QCOMPARE(table.game.roster().currentEntry(), 0);
}

// The withdrawals place the balance right at the limit. The win gives 450, and 450 - 116 = 334
// beats the champion's 333, while 450 - 117 = 333 only equals it and does not.
void GameTest::champion_data()
{
    QTest::addColumn<int>("stake");
    QTest::addColumn<QList<int>>("rest");
    QTest::addColumn<QString>("withdrawn"); // after the round
    QTest::addColumn<bool>("beats");        // the default champion has 333

    QTest::newRow("a win beyond 333") << 50 << QList<int>{6, 6, 6} << "0" << true;
    QTest::newRow("one above") << 50 << QList<int>{6, 6, 6} << "116" << true;
    QTest::newRow("equal is not beating") << 50 << QList<int>{6, 6, 6} << "117" << false;
    QTest::newRow("250 stays below") << 0 << QList<int>{1, 2, 3} << "0" << false;
}

void GameTest::champion()
{
    QFETCH(int, stake);
    QFETCH(QList<int>, rest);
    QFETCH(QString, withdrawn);
    QFETCH(bool, beats);

    {
        Table table(m_folder->path());
        QCOMPARE(table.game.roster().champion().balance(), 333);
        QCOMPARE(table.game.newPlayer(QStringLiteral("Cleo")), Game::NewPlayer::Created);
        QVERIFY(table.playRound(stake, {rest[0], rest[1], rest[2]}));
        // Withdrawing "0" is allowed and changes nothing, so rows that need no withdrawal can run
        // through the same line.
        QCOMPARE(table.game.withdraw(withdrawn), withdrawal::Verdict::Allowed);
        const qint32 balance = table.game.machine().balance();
        // This checks the row itself: if payouts or the starting balance changed, the test would
        // stop here and not at a puzzling champion result.
        QCOMPARE(balance > 333, beats);
        table.clock.date = QStringLiteral("24.12.26");
        // The bytes are taken before the check because a new champion is written to the file at
        // once, without save(). For a row that does not beat the champion they must stay the same.
        const QByteArray sav = table.savBytes();

        QCOMPARE(table.game.checkChampion(), beats);
        // The second check finds the champion beaten no longer: it is this very player.
        QVERIFY(!table.game.checkChampion());
        if (!beats) {
            QCOMPARE(table.savBytes(), sav);
            return;
        }
        const RosterRecord &champion = table.game.roster().champion();
        QCOMPARE(champion.name(), QStringLiteral("Cleo"));
        QCOMPARE(champion.balance(), balance);
        QCOMPARE(champion.rounds(), 1);
        QCOMPARE(champion.date(), QStringLiteral("24.12.26"));
        // The champion is no player entry: the list stays as it was.
        QVERIFY(table.lines.isEmpty());
    }
    Table next(m_folder->path());
    QCOMPARE(next.game.roster().champion().name(), QStringLiteral("Cleo"));
    QCOMPARE(next.game.roster().champion().date(), QStringLiteral("24.12.26"));
}

void GameTest::quitting_data()
{
    QTest::addColumn<int>("stake");
    QTest::addColumn<QList<int>>("rest");
    QTest::addColumn<bool>("championFirst");

    QTest::newRow("beating the champion: the champion first") << 50 << QList<int>{6, 6, 6} << true;
    QTest::newRow("below the champion: goodbye at once") << 50 << QList<int>{1, 2, 3} << false;
}

// quit() returns true when the champion has to be shown before the goodbye, and the machine keeps
// the same answer in quitAfterChampion(). The new champion is already in the file when quit()
// returns, although the player was never saved.
void GameTest::quitting()
{
    QFETCH(int, stake);
    QFETCH(QList<int>, rest);
    QFETCH(bool, championFirst);

    Table table(m_folder->path());
    QCOMPARE(table.game.newPlayer(QStringLiteral("Dora")), Game::NewPlayer::Created);
    QVERIFY(table.playRound(stake, {rest[0], rest[1], rest[2]}));
    const QByteArray sav = table.savBytes();

    QCOMPARE(table.game.quit(), championFirst);
    QCOMPARE(table.game.machine().quitAfterChampion(), championFirst);
    QCOMPARE(table.game.roster().champion().name(), championFirst ? QStringLiteral("Dora") : QStringLiteral("xxx"));
    QCOMPARE(table.savBytes() == sav, !championFirst);
}

// A stake still standing after the round limits what can be taken out. With 200 and a stake of 50,
// 150 leaves exactly the stake and is allowed, while 151 would leave 49 and gives Staked. Above
// the balance itself the verdict is Impossible instead. The verdict column is an int so that it
// can also hold -1 for a withdrawal ended by an exception.
void GameTest::withdrawal_data()
{
    QTest::addColumn<qint32>("balance"); // after a lost round at stake, when stake is not 0
    QTest::addColumn<qint32>("stake");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("printerFailure");
    QTest::addColumn<int>("verdict"); // -1: an error ends it
    QTest::addColumn<qint32>("after");

    const int allowed = int(withdrawal::Verdict::Allowed);
    const int impossible = int(withdrawal::Verdict::Impossible);
    const int staked = int(withdrawal::Verdict::Staked);
    const QString none;
    const QString noPrinter = QStringLiteral("There is no default printer currently selected");
    QTest::newRow("part of the balance") << 250 << 0 << "75" << none << allowed << 175;
    QTest::newRow("the whole balance") << 250 << 0 << "250" << none << allowed << 0;
    QTest::newRow("as typed, leading zeros and all") << 250 << 0 << "007" << none << allowed << 243;
    QTest::newRow("what the stake leaves") << 200 << 50 << "150" << none << allowed << 50;
    QTest::newRow("into the stake") << 200 << 50 << "151" << none << staked << 200;
    QTest::newRow("more than the balance") << 250 << 0 << "251" << none << impossible << 250;
    QTest::newRow("negative") << 250 << 0 << "-1" << none << impossible << 250;
    QTest::newRow("no whole number") << 250 << 0 << "x7" << none << -1 << 250;
    QTest::newRow("no printer") << 250 << 0 << "100" << noPrinter << -1 << 250;
    QTest::newRow("refused before the printer is asked") << 250 << 0 << "251" << noPrinter << impossible << 250;
}

void GameTest::withdrawal()
{
    QFETCH(qint32, balance);
    QFETCH(qint32, stake);
    QFETCH(QString, typed);
    QFETCH(QString, printerFailure);
    QFETCH(int, verdict);
    QFETCH(qint32, after);

    Table table(m_folder->path());
    QCOMPARE(table.game.newPlayer(QStringLiteral("Ann")), Game::NewPlayer::Created);
    // The player is saved before the round so that an entry 0 exists. The save at the end then
    // goes over it, and the next game can load it by that number.
    table.game.save();
    if (stake > 0)
        QVERIFY(table.playRound(stake, {1, 2, 3}));
    QCOMPARE(table.game.machine().balance(), balance);
    table.clock.date = QStringLiteral("24.12.26");
    table.printer.failure = printerFailure;
    table.log.clear();
    const QByteArray sav = table.savBytes();

    // told stays empty when withdraw() throws, which keeps an error apart from every verdict and
    // becomes -1 in the comparison. An empty optional also compares unequal to Allowed, so paid is
    // false in that case.
    std::optional<withdrawal::Verdict> told;
    QString error;
    try {
        told = table.game.withdraw(typed);
    } catch (const GameError &e) {
        error = e.message();
    }

    QCOMPARE(told ? int(*told) : -1, verdict);
    if (verdict == -1)
        QCOMPARE(error, printerFailure.isEmpty() ? QStringLiteral("'%1' is not a valid integer value").arg(typed) : printerFailure);
    QCOMPARE(table.game.machine().balance(), after);
    const bool paid = told == withdrawal::Verdict::Allowed;
    // The balance changes once when the cheque is out, and not at all otherwise.
    QCOMPARE(table.log, paid ? QStringList{QStringLiteral("balance %1").arg(after)} : QStringList{});
    QCOMPARE(int(table.printer.cheques.size()), paid ? 1 : 0);
    if (paid) {
        const Cheque &cheque = table.printer.cheques.front();
        QCOMPARE(cheque.payee, QStringLiteral("Ann"));
        // The cheque carries the text as it was typed and not the number read from it: "007" is
        // printed as "007", while the balance falls by 7, from 250 to 243.
        QCOMPARE(cheque.amount, typed);
        QCOMPARE(cheque.date, QStringLiteral("24.12.26"));
    }
    // Money out is stored only when the player saves.
    QCOMPARE(table.savBytes(), sav);
    table.game.save();
    Table next(m_folder->path());
    QVERIFY(next.game.load(0));
    QCOMPARE(next.game.machine().balance(), after);
}

void GameTest::gameOverAndPlayAgain()
{
    Table table(m_folder->path());
    QCOMPARE(table.game.newPlayer(QStringLiteral("Ewa")), Game::NewPlayer::Created);
    table.game.save();
    // Staking the whole 250 and losing it leaves 0. The phase turns to GameOver when the
    // evaluation is closed, so closeEvaluation() has to come before the check.
    QVERIFY(table.playRound(250, {1, 3, 5}));
    table.game.closeEvaluation();
    QCOMPARE(table.game.machine().phase(), Machine::Phase::GameOver);
    QCOMPARE(table.game.machine().balance(), 0);
    QCOMPARE(table.game.machine().rounds(), 1);
    table.log.clear();

    table.game.playAgain();
    QCOMPARE(table.log, (QStringList{"phase Idle", "balance 250"}));
    QCOMPARE(table.game.machine().rounds(), 0);
    // The same player plays on; saved, the new game goes over its entry.
    QCOMPARE(table.game.roster().playerName(), QStringLiteral("Ewa"));
    // Playing again sets the round count back to 0, so this round is stored as round 1 and not 2.
    // The win at stake 50 takes the new 250 to 450.
    QVERIFY(table.playRound(50, {6, 6, 6}));
    table.game.save();
    QCOMPARE(table.lines, QStringList{listLine(QStringLiteral("Ewa"), QStringLiteral("450"))});
    Table next(m_folder->path());
    QVERIFY(next.game.load(0));
    QCOMPARE(next.game.machine().balance(), 450);
    QCOMPARE(next.game.machine().rounds(), 1);
}

void GameTest::renameAndRemove()
{
    Table table(m_folder->path());
    // An empty roster is reported first, whatever the selection: even -1 gives NoPlayers here, and
    // gives NoneChosen once there are players.
    QCOMPARE(table.game.beginRename(0), Game::RenameStart::NoPlayers);
    QCOMPARE(table.game.beginRename(-1), Game::RenameStart::NoPlayers);
    for (const QString &name : {QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cid")}) {
        QCOMPARE(table.game.newPlayer(name), Game::NewPlayer::Created);
        table.game.save();
    }
    QVERIFY(table.game.load(1));
    QCOMPARE(table.game.beginRename(-1), Game::RenameStart::NoneChosen);

    QCOMPARE(table.game.beginRename(1), Game::RenameStart::Begun);
    QCOMPARE(table.game.renameName(), QStringLiteral("Bob"));
    // A rename with nothing chosen does not end the one begun: the calls for entry 1 below go on
    // without another beginRename(). Neither does a taken name, after which "Bert" is still
    // accepted.
    QCOMPARE(table.game.rename(-1, QStringLiteral("Bert")), Game::Rename::NoneChosen);
    const QByteArray sav = table.savBytes();
    QCOMPARE(table.game.rename(1, QStringLiteral("Cid")), Game::Rename::NameTaken);
    QCOMPARE(table.savBytes(), sav);
    QCOMPARE(table.game.rename(1, QStringLiteral("Bert")), Game::Rename::Done);
    QCOMPARE(table.lines[1], listLine(QStringLiteral("Bert"), QStringLiteral("250")));
    // The player at the machine keeps the name it was loaded with.
    QCOMPARE(table.game.roster().playerName(), QStringLiteral("Bob"));

    QVERIFY(!table.game.remove(-1));
    QVERIFY(!table.game.remove(3));
    // Bert moves from entry 1 to 0 when Ann goes. A current entry left at 1 would make the next
    // save write Bob's game over Cid. Renaming and removing both reach the file at once, as the
    // next game shows without any save().
    QVERIFY(table.game.remove(0));
    QCOMPARE(table.lines.size(), 2);
    // The current player's entry follows the removal.
    QCOMPARE(table.game.roster().currentEntry(), 0);

    Table next(m_folder->path());
    QCOMPARE(next.lines, (QStringList{listLine(QStringLiteral("Bert"), QStringLiteral("250")),
                                      listLine(QStringLiteral("Cid"), QStringLiteral("250"))}));
}

// The line column holds the whole line as the list shows it, with the untouched balance of 250, so
// a refused name must leave Bob's line exactly as it was.
void GameTest::renameNames_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Game::Rename>("result");
    QTest::addColumn<QString>("line"); // of the renamed entry

    using R = Game::Rename;
    QTest::newRow("composed") << QString::fromUtf16(u"Be\u0301a") << R::Done << QString::fromUtf16(u"B\u00e9a 250 $");
    QTest::newRow("composed, another player's name") << QString::fromUtf16(u"Jose\u0301") << R::NameTaken << "Bob 250 $";
    QTest::newRow("CJK") << QString::fromUtf8("中文") << R::Unholdable << "Bob 250 $";
    QTest::newRow("emoji") << QString::fromUtf8("Bob😀") << R::Unholdable << "Bob 250 $";
    QTest::newRow("a control character") << QStringLiteral("B\nb") << R::Unholdable << "Bob 250 $";
}

void GameTest::renameNames()
{
    QFETCH(QString, typed);
    QFETCH(Game::Rename, result);
    QFETCH(QString, line);

    Table table(m_folder->path());
    for (const QString &name : {QString::fromUtf16(u"Jos\u00e9"), QStringLiteral("Bob")}) {
        QCOMPARE(table.game.newPlayer(name), Game::NewPlayer::Created);
        table.game.save();
    }
    QCOMPARE(table.game.beginRename(1), Game::RenameStart::Begun);
    const QByteArray sav = table.savBytes();
    QCOMPARE(table.game.rename(1, typed), result);
    QCOMPARE(table.lines[1], line);
    if (result != Game::Rename::Done) {
        QCOMPARE(table.savBytes(), sav);
        return;
    }
    Table next(m_folder->path());
    QCOMPARE(next.lines[1], line);
}

// A player's rounds and balance at the largest values a record holds: a round more keeps the round
// counter at its largest, saved as such (it once wrapped round to -2147483648).
void GameTest::roundsSavedAtTheirLimit_data()
{
    QTest::addColumn<int>("rounds");
    QTest::addColumn<int>("balance");
    QTest::addColumn<QList<int>>("rest");
    QTest::addColumn<int>("savedRounds");
    QTest::addColumn<int>("savedBalance");

    // In the last row the win of 4 * 50 = 200 on largest - 10 would pass the largest value by 190,
    // so the balance must stop at the largest too. The row one below reaches the largest count by
    // an ordinary step of one.
    const int largest = std::numeric_limits<qint32>::max();
    QTest::newRow("the largest count, a loss") << largest << 250 << QList<int>{1, 2, 3} << largest << 200;
    QTest::newRow("one below the largest count") << largest - 1 << 250 << QList<int>{1, 2, 3} << largest << 200;
    QTest::newRow("the largest count and balance, a win")
        << largest << largest - 10 << QList<int>{6, 6, 6} << largest << largest;
}

void GameTest::roundsSavedAtTheirLimit()
{
    QFETCH(int, rounds);
    QFETCH(int, balance);
    QFETCH(QList<int>, rest);
    QFETCH(int, savedRounds);
    QFETCH(int, savedBalance);

    {
        Table table(m_folder->path());
        QCOMPARE(table.game.newPlayer(QStringLiteral("Ann")), Game::NewPlayer::Created);
        // The values are set on the machine directly because no test could play that many rounds.
        // Saving them and loading them in a second game makes the round start from what the file
        // holds.
        table.game.machine().setBalance(balance);
        table.game.machine().setRounds(rounds);
        table.game.save();
    }
    Table table(m_folder->path());
    QVERIFY(table.game.load(0));
    QVERIFY(table.playRound(50, {rest[0], rest[1], rest[2]}));
    table.game.closeEvaluation();
    table.game.save();
    QCOMPARE(table.game.machine().rounds(), savedRounds);
    QCOMPARE(table.game.machine().balance(), savedBalance);

    Table next(m_folder->path());
    QVERIFY(next.game.load(0));
    // The record as read from the file and the machine it was loaded into are checked separately,
    // so a fault in storing can be told from one in loading.
    QCOMPARE(next.game.roster().loaded().rounds(), savedRounds);
    QCOMPARE(next.game.roster().loaded().balance(), savedBalance);
    QCOMPARE(next.game.machine().rounds(), savedRounds);
}

// This main function creates a QCoreApplication, so the tests need no display. The moc file is
// included below because a class with Q_OBJECT is defined in this source file, and its name has to
// follow the file's name.
QTEST_GUILESS_MAIN(GameTest)
#include "tst_game.moc"
