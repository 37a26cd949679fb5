// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Kills the roster file in the middle of its changes, many times over, and checks what is left.
//
//   crashdriver init  DIR [PLAYERS]          a roster of PLAYERS (300) players in DIR/sav
//   crashdriver run   DIR SEED [--no-sync] [--players N] [--changes N]
//                                            saves, renames, new players, champions and removals on
//                                            DIR/sav through the game's Roster, without end; each one
//                                            logged whole to DIR/intents before it starts
//   crashdriver check DIR                    the next start (savInit), then: is DIR/sav as before or
//                                            as after the last logged change? Takes it as the new model.
//   crashdriver loop  DIR KILLS [SEED] [--players N] [--max-delay-us N] [--sync on|off|both]
//                                            init, then KILLS times: run, SIGKILL at a random moment,
//                                            check. Exit status 0 when every check passed.
//
// "--no-sync" leaves out the fsync after each save (the window does one), so more of the run is
// spent inside the writes themselves. Only the process dies here, never the machine: what it wrote
// stays in the page cache, so the intents need no fsync either.

#include "crashcheck.h"

#include "roster/roster.h"
#include "roster/savinit.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <thread>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int R = RosterRecord::Size;

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

struct Paths {
    explicit Paths(const QString &dir)
        : sav(dir + QStringLiteral("/sav")), model(dir + QStringLiteral("/model")),
          intents(dir + QStringLiteral("/intents"))
    {
    }
    QString sav, model, intents;
};

int init(const QString &dir, int players)
{
    QDir().mkpath(dir);
    const Paths paths(dir);
    QFile::remove(RecordFile::journalPath(paths.sav));
    QByteArray roster;
    RosterRecord champion = RosterRecord::defaultChampion();
    roster.append(reinterpret_cast<const char *>(champion.bytes().data()), R);
    for (int i = 1; i <= players; ++i) {
        RosterRecord record;
        record.setName(QStringLiteral("Player %1").arg(i));
        record.setBalance(250 + i);
        record.setRounds(i % 13);
        roster.append(reinterpret_cast<const char *>(record.bytes().data()), R);
    }
    if (!writeAll(paths.sav, roster) || !writeAll(paths.model, roster) || !writeAll(paths.intents, {})) {
        std::fprintf(stderr, "crashdriver: cannot write into %s\n", qPrintable(dir));
        return 2;
    }
    return 0;
}

// Writes one intent whole with a single write() before its change begins.
void logIntent(int fd, const crashcheck::Intent &intent, bool sync)
{
    const QByteArray line = crashcheck::logLine(intent);
    if (::write(fd, line.constData(), std::size_t(line.size())) != line.size()) {
        std::perror("crashdriver: intents");
        std::_Exit(2);
    }
    if (sync)
        ::fdatasync(fd);
}

int run(const QString &dir, unsigned seed, bool sync, std::int64_t target, long long maxChanges)
{
    const Paths paths(dir);
    const int log = ::open(QFile::encodeName(paths.intents).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (log < 0) {
        std::perror("crashdriver: intents");
        return 2;
    }
    std::mt19937 random(seed);
    const auto below = [&](std::int64_t n) { return std::int64_t(random() % std::uint64_t(n)); };
    try {
        Roster roster;
        roster.setDurable(sync);
        roster.open(paths.sav, 0);
        roster.list([](const QString &) {});
        // The parent waits for this before it starts the clock on the kill.
        std::fputs("ready\n", stdout);
        std::fflush(stdout);

        for (long long n = 0; maxChanges < 0 || n < maxChanges; ++n) {
            const std::int64_t players = roster.entries();
            // 0-34 save over a player, 35-49 rename, 50-64 new player, 65-74 champion, 75-99 removal;
            // the roster stays between half and twice its first size.
            int pick = int(below(100));
            if (players < 1 || (pick >= 75 && players < target / 2))
                pick = 50;
            else if (pick >= 50 && pick < 65 && players > 2 * target)
                pick = 99;
            const QString tag = QStringLiteral("%1-%2").arg(seed).arg(n);

            // Each change is logged with the bytes it writes before the roster makes it.
            crashcheck::Intent intent;
            const auto logWrite = [&](std::int64_t record, const RosterRecord &bytes) {
                intent.record = record;
                intent.bytes = QByteArray(reinterpret_cast<const char *>(bytes.bytes().data()), R);
                logIntent(log, intent, sync);
            };
            if (pick < 35) {
                // Save over a stored player: load it, play, save.
                const int entry = int(below(players));
                roster.load(entry);
                const std::int32_t balance = std::int32_t(below(100000));
                const std::int32_t rounds = roster.loaded().rounds() + 1;
                logWrite(entry + 1, roster.recordForSave(balance, rounds));
                roster.save(balance, rounds);
            } else if (pick < 50) {
                const int entry = int(below(players));
                roster.beginRename(entry);
                const QString name = QStringLiteral("R") + tag;
                logWrite(entry + 1, roster.recordForRename(name));
                roster.rename(entry, name);
            } else if (pick < 65) {
                // The first save of a new player appends.
                roster.startNewPlayer(QStringLiteral("N") + tag);
                logWrite(players + 1, roster.recordForSave(250, 0));
                roster.save(250, 0);
            } else if (pick < 75) {
                roster.startNewPlayer(QStringLiteral("C") + tag);
                const std::int32_t balance = std::int32_t(1000 + below(1000000));
                const std::int32_t rounds = std::int32_t(below(500));
                const QString date = QStringLiteral("%1.%2.26").arg(1 + below(28)).arg(1 + below(12));
                logWrite(0, roster.championRecord(balance, rounds, date));
                roster.recordChampion(balance, rounds, date);
            } else {
                intent.kind = crashcheck::Intent::Remove;
                intent.record = 1 + below(players);
                logIntent(log, intent, sync);
                roster.remove(int(intent.record - 1));
            }
        }
        roster.close();
    } catch (const GameError &e) {
        std::fprintf(stderr, "crashdriver: %s\n", e.what());
        return 2;
    }
    return 0;
}

struct Checked {
    bool ok = false;
    bool changed = false;
    RecordFile::Recovery recovery = RecordFile::Recovery::None;
    std::size_t intents = 0;
    QString problem;
};

Checked checkDir(const QString &dir)
{
    const Paths paths(dir);
    Checked result;
    std::vector<crashcheck::Intent> intents;
    if (!crashcheck::parseLog(readAll(paths.intents), &intents, &result.problem))
        return result;
    result.intents = intents.size();
    try {
        // The next start, as the game makes it.
        RecordFile sav;
        if (sav.open(paths.sav))
            result.recovery = sav.recover();
        savInit(sav, paths.sav, 0);
        RosterRecord buffer;
        fillList(sav, buffer, [](const QString &) {});
        sav.close();
    } catch (const EInOutError &e) {
        result.problem = QStringLiteral("start-up failed: %1").arg(e.message());
        return result;
    }
    if (QFile::exists(RecordFile::journalPath(paths.sav))) {
        result.problem = QStringLiteral("journal still there after start-up");
        return result;
    }
    const QByteArray found = readAll(paths.sav);
    const crashcheck::Verdict verdict = crashcheck::check(readAll(paths.model), intents, found);
    result.ok = verdict.ok;
    result.changed = verdict.changed;
    result.problem = verdict.problem;
    if (result.ok && !(writeAll(paths.model, found) && writeAll(paths.intents, {}))) {
        result.ok = false;
        result.problem = QStringLiteral("cannot write the model");
    }
    return result;
}

const char *recoveryName(RecordFile::Recovery recovery)
{
    switch (recovery) {
    case RecordFile::Recovery::None: return "none";
    case RecordFile::Recovery::Finished: return "finished";
    case RecordFile::Recovery::Discarded: return "discarded";
    }
    return "?";
}

int check(const QString &dir)
{
    const Checked checked = checkDir(dir);
    if (!checked.ok) {
        std::printf("FAIL %s\n", qPrintable(checked.problem));
        return 1;
    }
    std::printf("ok %s, journal %s\n", checked.changed ? "after" : "before", recoveryName(checked.recovery));
    return 0;
}

// Starts "run" in a child and returns its pid once it is ready, or -1.
pid_t startRun(const char *self, const QString &dir, unsigned seed, bool sync, int players)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return -1;
    const QByteArray dirBytes = QFile::encodeName(dir);
    const QByteArray seedText = QByteArray::number(seed);
    const QByteArray playersText = QByteArray::number(players);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        const char *args[] = {self, "run", dirBytes.constData(), seedText.constData(), "--players",
                              playersText.constData(), sync ? nullptr : "--no-sync", nullptr};
        ::execv("/proc/self/exe", const_cast<char *const *>(args));
        std::_Exit(127);
    }
    ::close(pipeFds[1]);
    char line[16] = {};
    std::size_t got = 0;
    while (got < 6) {
        const ssize_t n = ::read(pipeFds[0], line + got, 6 - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += std::size_t(n);
    }
    ::close(pipeFds[0]);
    if (pid < 0 || std::strncmp(line, "ready\n", 6) != 0) {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        return -1;
    }
    return pid;
}

int loop(const char *self, const QString &dir, int kills, unsigned seed, int players, int maxDelayUs,
         const QString &syncMode)
{
    if (int rc = init(dir, players))
        return rc;
    std::mt19937 random(seed);
    int after = 0, before = 0, finished = 0, discarded = 0, exited = 0;
    long long changes = 0;
    for (int k = 1; k <= kills; ++k) {
        const bool sync = syncMode == QLatin1String("on") || (syncMode == QLatin1String("both") && k % 2 == 0);
        const pid_t pid = startRun(self, dir, seed * 7919u + unsigned(k), sync, players);
        if (pid < 0) {
            std::fprintf(stderr, "crashdriver: run %d did not start\n", k);
            return 2;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % unsigned(maxDelayUs + 1)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL))
            ++exited; // ended by itself (an error); the check still holds it to old or new

        const Checked checked = checkDir(dir);
        changes += qint64(checked.intents);
        if (!checked.ok) {
            std::printf("FAIL after kill %d (%s, %zu changes logged): %s\nleft for a look: %s\n", k,
                        sync ? "sync" : "no sync", checked.intents, qPrintable(checked.problem), qPrintable(dir));
            return 1;
        }
        (checked.changed ? after : before)++;
        finished += checked.recovery == RecordFile::Recovery::Finished;
        discarded += checked.recovery == RecordFile::Recovery::Discarded;
    }
    std::printf("crash loop: %d kills, %lld changes logged; file as before the change in flight %d, after it %d;"
                " journals finished %d, dropped %d; runs that ended by themselves %d; no record neither old nor new\n",
                kills, changes, before, after, finished, discarded, exited);
    return exited ? 1 : 0;
}

int usage()
{
    std::fputs("usage: crashdriver init DIR [PLAYERS] | run DIR SEED [--no-sync] [--players N] [--changes N] | check DIR\n"
               "       crashdriver loop DIR KILLS [SEED] [--players N] [--max-delay-us N] [--sync on|off|both]\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    const QStringList args = [&] {
        QStringList list;
        for (int i = 1; i < argc; ++i)
            list << QString::fromLocal8Bit(argv[i]);
        return list;
    }();
    if (args.size() < 2)
        return usage();
    const QString mode = args[0];
    const QString dir = QDir(args[1]).absolutePath();
    const auto option = [&](const QString &name, const QString &fallback) {
        const qsizetype at = args.indexOf(name);
        return at >= 0 && at + 1 < args.size() ? args[at + 1] : fallback;
    };

    if (mode == QLatin1String("init"))
        return init(dir, args.size() > 2 ? args[2].toInt() : 300);
    if (mode == QLatin1String("run") && args.size() >= 3)
        return run(dir, args[2].toUInt(), !args.contains(QStringLiteral("--no-sync")),
                   option(QStringLiteral("--players"), QStringLiteral("300")).toLongLong(),
                   option(QStringLiteral("--changes"), QStringLiteral("-1")).toLongLong());
    if (mode == QLatin1String("check"))
        return check(dir);
    if (mode == QLatin1String("loop") && args.size() >= 3) {
        const unsigned seed = args.size() > 3 && !args[3].startsWith(QLatin1String("--")) ? args[3].toUInt() : 1u;
        return loop(argv[0], dir, args[2].toInt(), seed, option(QStringLiteral("--players"), QStringLiteral("300")).toInt(),
                    option(QStringLiteral("--max-delay-us"), QStringLiteral("20000")).toInt(),
                    option(QStringLiteral("--sync"), QStringLiteral("both")));
    }
    return usage();
}
