// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Start-up, memory and idling of the game against a bare Qt main window. Both are started as
// separate processes under the same QPA (QT_QPA_PLATFORM, offscreen when unset) and the same
// SDL driver (SDL_AUDIODRIVER, dummy when unset):
//  - bench_game_window is the game's own main() with a probe linked in that reports the main
//    window's first paint; bench_bare_window is an empty QMainWindow with the same probe;
//  - start-up is measured from just before fork() to that first paint;
//  - memory (VmRSS) and context switches are read from /proc after 2 s of idling, the timer
//    events the program handles in the 3 s after that are counted by the probe.
// The probe is asked for by the environment (ZANDAVO_PROBE, see windowprobe.h).
//
// Under X11 without a window manager (bare Xvfb) a window shown maximised keeps the size it asked
// for: the bare window's is small and the game's is not, so their shared-memory pictures differ in
// size. tests/support/under_wm.sh runs it with one, as on a player's desktop, where both are maximised.
//
// startup_bench [--rounds N] [--idle-runs N]
// With ZANDAVO_BENCH_SMOKE=1: 1,000 players, one round (none discarded), one idle run of 0.5 s.

#include "bench/support/report.h"
#include "bench/support/rosterfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const int Players = bench::sized(100000, 1000);
const std::string PlayersText = bench::sized<std::string>("100,000", "1,000");

long long monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

/// What /proc says about a process, summed over its threads where it says so.
struct ProcSample {
    long rssKb = 0;
    long rssAnonKb = 0; ///< heap and stacks
    long rssFileKb = 0; ///< mapped files: the program and its libraries
    long threads = 0;
    long mainSwitches = 0; ///< voluntary + involuntary, main thread
    long allSwitches = 0;  ///< the same over all threads alive now
};

std::map<std::string, long> statusFields(const std::string &path)
{
    std::map<std::string, long> fields;
    FILE *file = std::fopen(path.c_str(), "r");
    if (!file)
        return fields;
    char line[256];
    while (std::fgets(line, sizeof line, file)) {
        char *colon = std::strchr(line, ':');
        if (!colon)
            continue;
        *colon = '\0';
        fields[line] = std::strtol(colon + 1, nullptr, 10);
    }
    std::fclose(file);
    return fields;
}

ProcSample sample(pid_t pid)
{
    ProcSample s;
    const std::string base = "/proc/" + std::to_string(pid);
    auto main = statusFields(base + "/status");
    s.rssKb = main["VmRSS"];
    s.rssAnonKb = main["RssAnon"];
    s.rssFileKb = main["RssFile"];
    s.threads = main["Threads"];
    s.mainSwitches = main["voluntary_ctxt_switches"] + main["nonvoluntary_ctxt_switches"];
    const QDir tasks(QString::fromStdString(base + "/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        auto fields = statusFields(base + "/task/" + task.toStdString() + "/status");
        s.allSwitches += fields["voluntary_ctxt_switches"] + fields["nonvoluntary_ctxt_switches"];
    }
    return s;
}

/// Lines from a pipe, each waited for at most a while.
class LineReader {
public:
    explicit LineReader(int fd) : m_fd(fd) {}
    bool next(std::string *line, int timeoutMs)
    {
        for (;;) {
            const auto end = m_buffer.find('\n');
            if (end != std::string::npos) {
                *line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                return true;
            }
            pollfd pfd{m_fd, POLLIN, 0};
            if (poll(&pfd, 1, timeoutMs) <= 0)
                return false;
            char chunk[4096];
            const ssize_t n = read(m_fd, chunk, sizeof chunk);
            if (n <= 0)
                return false;
            m_buffer.append(chunk, std::size_t(n));
        }
    }

private:
    int m_fd;
    std::string m_buffer;
};

struct Run {
    bool ok = false;
    double paintMs = 0; ///< fork to the main window's first paint
    double frameMs = 0; ///< fork to the first frame being done
    long long widgets = 0; ///< widgets the program holds at its first paint
    // Idle runs only.
    ProcSample atCount, atEnd;
    double countSeconds = 0;
    int timers = 0, ownTimers = 0;
    std::vector<std::string> timerLines;
};

/// Starts program in dir with the probe in the given mode and follows what it reports.
Run start(const QString &program, const QString &dir, bool idle)
{
    Run run;
    const QByteArray path = QFile::encodeName(program);
    const QByteArray workDir = QFile::encodeName(dir);
    const QByteArray errPath = QFile::encodeName(dir + QStringLiteral("/stderr.txt"));
    char *const argv[] = {const_cast<char *>(path.constData()), nullptr};
    // Set here rather than in the child: between fork and exec only async-signal-safe calls.
    qputenv("ZANDAVO_PROBE", idle ? "idle" : "exit");
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        qFatal("pipe: %s", std::strerror(errno));

    const long long forkedAt = monotonicNs();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        const int err = open(errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err >= 0)
            dup2(err, STDERR_FILENO);
        if (chdir(workDir.constData()) == 0)
            execv(path.constData(), argv);
        _exit(127);
    }
    close(out[1]);
    if (pid < 0)
        qFatal("fork: %s", std::strerror(errno));

    LineReader reports(out[0]);
    std::string text;
    long long countAt = 0;
    bool done = false;
    // A program that stops reporting for 20 s is taken as hung.
    while (!done && reports.next(&text, 20000)) {
        const char *line = text.c_str();
        long long ns = 0;
        char word[32] = {};
        if (std::sscanf(line, "%31s %lld", word, &ns) < 1)
            continue;
        const std::string what = word;
        if (what == "painted") {
            run.paintMs = double(ns - forkedAt) / 1e6;
        } else if (what == "widgets") {
            run.widgets = ns;
        } else if (what == "frame") {
            run.frameMs = double(ns - forkedAt) / 1e6;
            done = !idle;
            run.ok = !idle;
        } else if (what == "counting") {
            run.atCount = sample(pid);
            countAt = ns;
        } else if (what == "timers") {
            std::sscanf(line, "timers %d own %d", &run.timers, &run.ownTimers);
        } else if (what == "timer") {
            run.timerLines.push_back(text.substr(6));
        } else if (what == "idle-done") {
            run.atEnd = sample(pid);
            run.countSeconds = double(ns - countAt) / 1e9;
            done = true;
            run.ok = true;
        }
    }
    if (idle || !run.ok)
        kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(out[0]);
    if (!run.ok) {
        QFile err(QFile::decodeName(errPath));
        err.open(QIODevice::ReadOnly);
        std::fprintf(stderr, "startup_bench: %s gave no %s report (status %d); its standard error:\n%s\n",
                     path.constData(), idle ? "idle" : "paint", status, err.readAll().constData());
    }
    return run;
}

/// A working directory as the game's: the recordings in data/, and a roster with players.
QString makeWorkDir(const QTemporaryDir &root, const QString &name, int players)
{
    const QString dir = root.filePath(name);
    if (!QDir().mkpath(dir)
        || !QFile::link(QStringLiteral(ZANDAVO_ASSETS_DIR "/data"), dir + QStringLiteral("/data")))
        qFatal("cannot make %s", qPrintable(dir));
    bench::writeRoster(dir + QStringLiteral("/sav"), players);
    return dir;
}

int intArgument(const QStringList &args, const QString &name, int fallback)
{
    const int at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args[at + 1].toInt() : fallback;
}

struct Subject {
    const char *name;
    QString program;
    QString dir;
    std::vector<double> paint{}, frame{}; // filled by the runs
    long long widgets = 0;
    std::vector<Run> idle{};
};

double perSecond(const Run &run, long ProcSample::*field)
{
    return double(run.atEnd.*field - run.atCount.*field) / run.countSeconds;
}

} // namespace

int main(int argc, char *argv[])
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER"))
        qputenv("SDL_AUDIODRIVER", "dummy");
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int rounds = intArgument(args, QStringLiteral("--rounds"), bench::sized(15, 1));
    const int idleRuns = intArgument(args, QStringLiteral("--idle-runs"), bench::sized(3, 1));
    const QString here = QCoreApplication::applicationDirPath();
    const QString qpa = qEnvironmentVariable("QT_QPA_PLATFORM");
    // ZANDAVO_BENCH_AREA names a run of its own (tests/support/under_wm.sh: X11 with a window manager).
    const QByteArray areaAsked = qgetenv("ZANDAVO_BENCH_AREA");
    const char *area = !areaAsked.isEmpty() ? areaAsked.constData()
                       : qpa == QLatin1String("offscreen") ? "startup" : "startup-xcb";

    QTemporaryDir root;
    if (!root.isValid())
        qFatal("no temporary folder");
    Subject bare{"bare QMainWindow", here + QStringLiteral("/bench_bare_window"), makeWorkDir(root, QStringLiteral("bare"), 0)};
    Subject empty{"game, empty roster", here + QStringLiteral("/bench_game_window"), makeWorkDir(root, QStringLiteral("empty"), 0)};
    const std::string fullName = "game, " + PlayersText + " players";
    Subject full{fullName.c_str(), here + QStringLiteral("/bench_game_window"), makeWorkDir(root, QStringLiteral("full"), Players)};
    Subject *subjects[] = {&bare, &empty, &full};

    std::printf("start-up under QPA '%s', SDL_AUDIODRIVER '%s': %d rounds of the three, %s\n", qPrintable(qpa),
                qgetenv("SDL_AUDIODRIVER").constData(), rounds,
                bench::smoke() ? "a smoke run: none discarded" : "the first one discarded");
    // A smoke run keeps its one round: it only shows that every subject starts and paints.
    for (int round = bench::sized(0, 1); round <= rounds; ++round) {
        for (Subject *s : subjects) {
            const Run run = start(s->program, s->dir, false);
            if (!run.ok)
                return 1;
            s->widgets = run.widgets;
            if (round > 0) {
                s->paint.push_back(run.paintMs);
                s->frame.push_back(run.frameMs);
            }
        }
    }
    for (Subject *s : subjects) {
        const bench::Stats p = bench::stats(s->paint), f = bench::stats(s->frame);
        std::printf("  %-22s fork to first paint: min %.1f / median %.1f / max %.1f ms; first frame done: median %.1f ms; "
                    "%lld widgets\n",
                    s->name, p.min, p.median, p.max, f.median, s->widgets);
    }
    const double bareMs = bench::stats(bare.paint).median;
    const double emptyMs = bench::stats(empty.paint).median;
    const double fullMs = bench::stats(full.paint).median;
    bench::result(area, "start-up to first paint, empty roster (floor: bare QMainWindow)", emptyMs, bareMs, "ms", 1,
                  "<= 1.3x", emptyMs <= 1.3 * bareMs);
    bench::note(area, "widgets at the first paint, empty roster (floor: bare QMainWindow)", double(empty.widgets),
                double(bare.widgets), "", 0);
    bench::result(area, "start-up to first paint, " + PlayersText + " players (floor: empty roster)", fullMs, emptyMs, "ms", 1,
                  "<= +300 ms", fullMs - emptyMs <= 300);

    std::printf("idle: %d runs each; VmRSS and context switches from /proc, %s after the first paint and %s later\n",
                idleRuns, bench::smoke() ? "0.2 s" : "2 s", bench::smoke() ? "0.3 s" : "3 s");
    for (int i = 0; i < idleRuns; ++i) {
        for (Subject *s : subjects) {
            const Run run = start(s->program, s->dir, true);
            if (!run.ok)
                return 1;
            s->idle.push_back(run);
        }
    }
    struct Idle {
        double rssMb, anonMb, fileMb, timersPerS, ownPerS, mainSwitchesPerS, allSwitchesPerS, threads;
    };
    std::map<const Subject *, Idle> idle;
    for (Subject *s : subjects) {
        std::vector<double> rss, anon, file, timers, own, mainSw, allSw, threads;
        for (const Run &r : s->idle) {
            rss.push_back(double(r.atCount.rssKb) / 1024.0);
            anon.push_back(double(r.atCount.rssAnonKb) / 1024.0);
            file.push_back(double(r.atCount.rssFileKb) / 1024.0);
            timers.push_back(r.timers / r.countSeconds);
            own.push_back(r.ownTimers / r.countSeconds);
            mainSw.push_back(perSecond(r, &ProcSample::mainSwitches));
            allSw.push_back(perSecond(r, &ProcSample::allSwitches));
            threads.push_back(double(r.atCount.threads));
        }
        const Idle i{bench::stats(rss).median, bench::stats(anon).median, bench::stats(file).median,
                     bench::stats(timers).median, bench::stats(own).median,
                     bench::stats(mainSw).median, bench::stats(allSw).median, bench::stats(threads).median};
        idle[s] = i;
        std::printf("  %-22s VmRSS %.1f MB (%.1f MB heap and stacks, %.1f MB mapped files; after 3 s more: %.1f MB); "
                    "%g threads; timer events %.2f/s, own %.2f/s; context switches %.1f/s main thread, %.1f/s all "
                    "threads\n",
                    s->name, i.rssMb, i.anonMb, i.fileMb, double(s->idle.back().atEnd.rssKb) / 1024.0, i.threads,
                    i.timersPerS, i.ownPerS, i.mainSwitchesPerS, i.allSwitchesPerS);
        for (const std::string &t : s->idle.back().timerLines)
            std::printf("      timer events in the last run's 3 s: %s\n", t.c_str());
    }
    bench::result(area, "VmRSS after 2 s idle, empty roster (floor: bare QMainWindow)", idle[&empty].rssMb,
                  idle[&bare].rssMb, "MB", 1, "<= 1.3x", idle[&empty].rssMb <= 1.3 * idle[&bare].rssMb);
    bench::note(area, "VmRSS after 2 s idle, " + PlayersText + " players (floor: bare QMainWindow)", idle[&full].rssMb,
                idle[&bare].rssMb, "MB", 1);
    bench::result(area, "own timer wake-ups per second while idle (floor: bare window's timer events)",
                  idle[&empty].ownPerS, idle[&bare].timersPerS, "/s", 2, "0", idle[&empty].ownPerS == 0);
    bench::note(area, "all timer events per second while idle, Qt's own included (floor: bare QMainWindow)",
                idle[&empty].timersPerS, idle[&bare].timersPerS, "/s", 2);
    bench::note(area, "main thread context switches per second while idle (floor: bare QMainWindow)",
                idle[&empty].mainSwitchesPerS, idle[&bare].mainSwitchesPerS, "/s", 1);
    bench::note(area, "all threads' context switches per second while idle (floor: bare QMainWindow)",
                idle[&empty].allSwitchesPerS, idle[&bare].allSwitchesPerS, "/s", 1);
    return 0;
}
