// Roster file figures for a large roster: start-up, duplicate check, load, save and removal.

#include "roster/savinit.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Players = 100000;
constexpr int Runs = 7;

double msSince(const QElapsedTimer &timer) { return double(timer.nsecsElapsed()) / 1e6; }

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void writeRoster(const QString &path, int players)
{
    QByteArray bytes;
    bytes.reserve((players + 1) * RosterRecord::Size);
    auto append = [&](const RosterRecord &r) { bytes.append(reinterpret_cast<const char *>(r.bytes().data()), RosterRecord::Size); };
    append(RosterRecord::defaultChampion());
    RosterRecord record;
    for (int i = 1; i <= players; ++i) {
        record.setName(QStringLiteral("Player %1").arg(i));
        record.setBalance(i % 5000);
        record.setRounds(i % 97);
        record.setDate(QStringLiteral("1.2.03"));
        append(record);
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// savInit + fillList as the window does at start-up; returns milliseconds.
double startUp(const QString &path, qsizetype expectedLines)
{
    QElapsedTimer timer;
    timer.start();
    RecordFile file;
    savInit(file, path, 0);
    QStringList lines;
    RosterRecord buffer;
    fillList(file, buffer, [&](const QString &line) { lines.append(line); });
    const double ms = msSince(timer);
    if (lines.size() != expectedLines)
        qFatal("list has %lld lines, expected %lld", qlonglong(lines.size()), qlonglong(expectedLines));
    return ms;
}

} // namespace

int main()
{
    try {
        QTemporaryDir dir;
        const QString big = dir.filePath(QStringLiteral("sav"));
        const QString empty = dir.filePath(QStringLiteral("sav-empty"));
        writeRoster(big, Players);
        writeRoster(empty, 0);

        std::vector<double> full, none;
        for (int i = 0; i < Runs; ++i) {
            full.push_back(startUp(big, Players));
            none.push_back(startUp(empty, 0));
        }
        std::printf("roster start-up %d players: %.1f ms (empty: %.1f ms) target +300 ms\n", Players, median(full),
                    median(none));

        RecordFile file;
        savInit(file, big, 0);
        RosterRecord buffer;

        std::vector<double> duplicate, load, write, sync;
        const QString newcomer = QStringLiteral("Nobody Yet");
        for (int run = 0; run < Runs; ++run) {
            QElapsedTimer timer;
            timer.start();
            bool found = false;
            file.seek(1);
            for (std::int64_t i = 1, n = file.count(); i < n && !found; ++i) {
                file.read(buffer);
                found = buffer.name() == newcomer;
            }
            duplicate.push_back(msSince(timer));

            const std::int64_t at = 1 + (run * 12347) % Players;
            timer.restart();
            file.seek(at);
            file.read(buffer);
            load.push_back(msSince(timer));

            buffer.setBalance(buffer.balance() + 1);
            timer.restart();
            file.seek(at);
            file.write(buffer);
            write.push_back(msSince(timer));
            timer.restart();
            file.sync();
            sync.push_back(msSince(timer));
        }
        std::printf("roster duplicate check %d players: %.1f ms\n", Players, median(duplicate));
        std::printf("roster load one player: %.3f ms\n", median(load));
        std::printf("roster save one player: write %.3f ms + sync %.2f ms target write 5 ms plus the sync\n",
                    median(write), median(sync));

        std::vector<double> removal;
        for (int run = 0; run < Runs; ++run) {
            QElapsedTimer timer;
            timer.start();
            file.shiftDown(2);
            file.seek(file.count() - 1);
            file.truncate();
            removal.push_back(msSince(timer));
        }
        std::printf("roster removal of the first of %d players: %.1f ms target 50 ms\n", Players, median(removal));
        file.close();
    } catch (const EInOutError &e) {
        std::fprintf(stderr, "roster bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
