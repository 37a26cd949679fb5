// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/sidebyside.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>

#include <csignal>
#include <cstdio>
#include <sys/prctl.h>

namespace sidebyside {
namespace {

struct Case {
    QString name; // as QtTest takes it on the command line: function or function:row
    QByteArray log;
    QString failure; // empty: passed
    qint64 ms = 0;
};

// The test's cases, from its own -datatags listing ("Class function" or "Class function row").
QList<Case> casesOf(const QObject &test)
{
    QProcess lister;
    lister.start(QCoreApplication::applicationFilePath(), {QStringLiteral("-datatags")});
    if (!lister.waitForFinished(60000) || lister.exitStatus() != QProcess::NormalExit || lister.exitCode() != 0)
        return {};
    const QString prefix = QString::fromLatin1(test.metaObject()->className()) + QLatin1Char(' ');
    QList<Case> cases;
    for (const QString &line : QString::fromUtf8(lister.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (!line.startsWith(prefix))
            continue;
        const QString rest = line.mid(prefix.size());
        const qsizetype space = rest.indexOf(QLatin1Char(' '));
        cases.append({space < 0 ? rest : rest.left(space) + QLatin1Char(':') + rest.mid(space + 1), {}, {}, 0});
    }
    return cases;
}

} // namespace

int exec(QObject &test, int argc, char **argv, int atOnce)
{
    QList<Case> cases = argc > 1 ? QList<Case>() : casesOf(test);
    if (cases.size() < 2)
        return QTest::qExec(&test, argc, argv);

    QElapsedTimer wall;
    wall.start();
    QEventLoop loop;
    qsizetype next = 0;
    int running = 0;
    std::function<void()> startMore = [&] {
        while (running < atOnce && next < cases.size()) {
            Case &c = cases[next++];
            auto *process = new QProcess(&loop);
            auto *clock = new QElapsedTimer;
            process->setProcessChannelMode(QProcess::MergedChannels);
            // A case left behind by a killed test (ctest's time-out) goes with it.
            process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
            QObject::connect(process, &QProcess::readyReadStandardOutput, process,
                             [&c, process] { c.log += process->readAllStandardOutput(); });
            QObject::connect(process, &QProcess::finished, process,
                             [&, process, clock, &c = c](int code, QProcess::ExitStatus status) {
                                 c.log += process->readAllStandardOutput();
                                 c.ms = clock->elapsed();
                                 delete clock;
                                 if (status != QProcess::NormalExit)
                                     c.failure = QStringLiteral("crashed");
                                 else if (code != 0)
                                     c.failure = QStringLiteral("failed");
                                 process->deleteLater();
                                 --running;
                                 if (next == cases.size() && running == 0)
                                     loop.quit();
                                 else
                                     startMore();
                             });
            clock->start();
            process->start(QCoreApplication::applicationFilePath(), {c.name});
            if (!process->waitForStarted(60000)) {
                c.failure = QStringLiteral("did not start: ") + process->errorString();
                delete clock;
                delete process;
                continue;
            }
            ++running;
        }
    };
    startMore();
    if (running > 0)
        loop.exec();

    qint64 summed = 0;
    QStringList failed;
    for (const Case &c : cases) {
        std::printf("=== %s (%lld ms, %s)\n", qPrintable(c.name), static_cast<long long>(c.ms),
                    c.failure.isEmpty() ? "passed" : qPrintable(c.failure));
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
    return int(std::min<qsizetype>(failed.size(), 127));
}

} // namespace sidebyside
