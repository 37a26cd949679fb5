// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/sidebyside.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/prctl.h>

namespace sidebyside {
namespace {

// One case's run in its own child process. The callbacks in runApart keep references to elements
// of the list of these, so the list must not grow or shrink once a child has started.
struct Case {
    QString name; // as QtTest takes it on the command line: function or function:row
    QByteArray log;
    QString failure; // empty: passed
    QElapsedTimer clock;
    // Stays 0 for a case whose process did not start.
    qint64 ms = 0;
};

// Set only in the lister's environment; listing() tests that it is present, not its value.
constexpr const char *ListingVariable = "ZANDAVO_LISTING_CASES";

// The test's cases, from its own -datatags listing: a line "Class function" or "Class function row"
// for each.
QList<Case> listedCases()
{
    QProcess lister;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(ListingVariable), QStringLiteral("1"));
    lister.setProcessEnvironment(environment);
    // Runs this same program. The argument makes runApart return -1 in the child, so the child
    // lists its cases instead of starting a lister of its own.
    lister.start(QCoreApplication::applicationFilePath(), {QStringLiteral("-datatags")});
    // A time-out, a crash or a non-zero exit gives an empty list, which runApart reports as an
    // error.
    if (!lister.waitForFinished(60000) || lister.exitStatus() != QProcess::NormalExit || lister.exitCode() != 0)
        return {};
    QList<Case> cases;
    for (const QString &line : QString::fromUtf8(lister.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts.size() < 2 || parts[1].isEmpty())
            continue;
        // Row names may contain spaces, so everything after the function is joined again: "Class
        // plays loud tone" becomes "plays:loud tone", and "Class plays" stays "plays".
        const QString row = parts.mid(2).join(QLatin1Char(' '));
        cases.append({row.isEmpty() ? parts[1] : parts[1] + QLatin1Char(':') + row, {}, {}, {}, 0});
    }
    return cases;
}

} // namespace

bool listing() { return qEnvironmentVariableIsSet(ListingVariable); }

int runApart(int argc, char **argv, int atOnce)
{
    // The children started below get a case name as argument and leave here, to run that case the
    // usual way.
    if (argc > 1)
        return -1;
    QCoreApplication app(argc, argv);
    QList<Case> cases = listedCases();
    if (cases.isEmpty()) {
        std::fprintf(stderr, "%s: could not list its cases with -datatags\n", argv[0]);
        return 1;
    }

    QElapsedTimer wall;
    wall.start();
    QEventLoop loop;
    qsizetype next = 0;
    int running = 0;
    // Fills the free places. With six cases and four at once, the first call starts four, and the
    // finished handler calls it again as each place comes free.
    std::function<void()> startMore = [&] {
        while (running < atOnce && next < cases.size()) {
            Case &c = cases[next++];
            auto *process = new QProcess(&loop);
            process->setProcessChannelMode(QProcess::MergedChannels);
            // A case left behind by a killed test (ctest's time-out) goes with it.
            process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
            QObject::connect(process, &QProcess::readyReadStandardOutput, process,
                             [&c, process] { c.log += process->readAllStandardOutput(); });
            QObject::connect(process, &QProcess::finished, process,
                             [&, process, &c = c](int code, QProcess::ExitStatus status) {
                                 // Takes the output that arrived after the last readyRead signal;
                                 // without it the end of a log could be lost.
                                 c.log += process->readAllStandardOutput();
                                 c.ms = c.clock.elapsed();
                                 if (status != QProcess::NormalExit)
                                     c.failure = QStringLiteral("crashed");
                                 else if (code != 0)
                                     c.failure = QStringLiteral("failed");
                                 // Deleted later, not here, because the process is still emitting
                                 // the signal that called this.
                                 process->deleteLater();
                                 --running;
                                 if (next == cases.size() && running == 0)
                                     loop.quit();
                                 else
                                     startMore();
                             });
            c.clock.start();
            process->start(QCoreApplication::applicationFilePath(), {c.name});
            if (!process->waitForStarted(60000)) {
                c.failure = QStringLiteral("did not start: ") + process->errorString();
                delete process;
                continue;
            }
            ++running;
        }
    };
    startMore();
    // Only a finished child quits the loop, so it is not entered when none was started.
    if (running > 0)
        loop.exec();

    // Logs are printed only now, from the list, so they keep the listed order whichever case ended
    // first.
    qint64 summed = 0;
    QStringList failed;
    for (const Case &c : cases) {
        std::printf("=== %s (%lld ms, %s)\n", qPrintable(c.name), static_cast<long long>(c.ms),
                    c.failure.isEmpty() ? "passed" : qPrintable(c.failure));
        // Written by length, so a zero byte in a case's output does not cut its log short.
        std::fwrite(c.log.constData(), 1, size_t(c.log.size()), stdout);
        summed += c.ms;
        if (!c.failure.isEmpty())
            failed << c.name;
    }
    std::printf("=== %lld cases side by side, %d at once: %lld ms (%lld ms one after the other)%s%s\n",
                static_cast<long long>(cases.size()), atOnce, static_cast<long long>(wall.elapsed()),
                static_cast<long long>(summed), failed.isEmpty() ? ", all passed" : ", failed: ",
                qPrintable(failed.join(QStringLiteral(", "))));
    std::fflush(stdout);
    // An exit status keeps only its low eight bits, so 256 failures would read as 0, a pass; the
    // cap prevents that.
    return int(std::min<qsizetype>(failed.size(), 127));
}

} // namespace sidebyside
