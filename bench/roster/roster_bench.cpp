// Roster figures at 100,000 players, each next to the floor measured in the same run: copying the
// same 4.4 MB file with QFile::copy, which reads and writes every byte once through the page cache.
// The file operations are the game's own (savInit, fillList, players::...); the removal is also
// timed through the window, as the player's click does it, to the list painted without the entry.

#include "app/glform.h"
#include "bench/support/quietgame.h"
#include "bench/support/report.h"
#include "bench/support/rosterfile.h"
#include "roster/players.h"
#include "roster/savinit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

constexpr int Players = 100000;
constexpr int Runs = 7;
constexpr const char *Area = "roster";

double msSince(const QElapsedTimer &timer) { return double(timer.nsecsElapsed()) / 1e6; }

double median(const std::vector<double> &values) { return bench::stats(values).median; }

/// The floor: the whole file copied, the copy removed between runs.
double copyMs(const QString &from, const QString &to)
{
    QFile::remove(to);
    QElapsedTimer timer;
    timer.start();
    if (!QFile::copy(from, to))
        qFatal("cannot copy %s", qPrintable(from));
    return msSince(timer);
}

/// savInit + fillList as the window does at start-up, into a plain list; milliseconds.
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

/// The first entry selected and removed with the window's clear button, until the list has been
/// painted without it.
std::vector<double> removalThroughWindow()
{
    bench::WorkDir work;
    bench::writeRoster(work.path(QStringLiteral("sav")), Players);
    bench::PrintedDialogs dialogs;
    bench::SilentOutput sound;
    SystemClock clock;
    TGlForm form(Platform{&dialogs, &sound, &clock, nullptr});
    form.show();
    QApplication::processEvents();
    if (form.InitBox->count() != Players)
        qFatal("the window lists %d players, expected %d", form.InitBox->count(), Players);

    std::vector<double> took;
    for (int run = 0; run < Runs; ++run) {
        form.InitBox->setCurrentRow(0);
        QApplication::processEvents();
        const QString removed = form.InitBox->item(0)->text();
        bench::PaintWatch watch(form.InitBox->viewport());
        QElapsedTimer timer;
        timer.start();
        form.InitclearBtn->click();
        while (!watch.painted && timer.elapsed() < 5000)
            QApplication::processEvents();
        took.push_back(msSince(timer));
        if (form.InitBox->count() != Players - run - 1 || form.InitBox->item(0)->text() == removed)
            qFatal("the clear button did not remove the first entry");
    }
    return took;
}

/// What a plain QListWidget costs with as many lines as the window lists: filled and painted, then
/// its first line taken out and the list painted again. With uniformItemSizes the view may assume
/// every line is as high as the first instead of laying out each one.
struct ListCosts {
    double fillMs, removeMs;
};

ListCosts bareList(bool uniform)
{
    QListWidget list;
    list.setUniformItemSizes(uniform);
    list.resize(400, 300);
    QElapsedTimer timer;
    timer.start();
    for (int i = 1; i <= Players; ++i)
        list.addItem(QStringLiteral("Player %1   %2   %3").arg(i).arg(i % 5000).arg(i % 97));
    list.show();
    bench::PaintWatch shown(list.viewport());
    while (!shown.painted && timer.elapsed() < 10000)
        QApplication::processEvents();
    const double fillMs = msSince(timer);
    list.setCurrentRow(0);
    QApplication::processEvents();
    bench::PaintWatch removed(list.viewport());
    timer.restart();
    delete list.takeItem(0);
    list.setCurrentRow(-1);
    while (!removed.painted && timer.elapsed() < 10000)
        QApplication::processEvents();
    return {fillMs, msSince(timer)};
}

} // namespace

int main(int argc, char *argv[])
{
    bench::runHeadless();
    QApplication app(argc, argv);
    try {
        QTemporaryDir dir;
        const QString big = dir.filePath(QStringLiteral("sav"));
        const QString empty = dir.filePath(QStringLiteral("sav-empty"));
        const QString copy = dir.filePath(QStringLiteral("sav-copy"));
        bench::writeRoster(big, Players);
        bench::writeRoster(empty, 0);
        std::printf("roster file: %d players, %lld bytes; medians of %d runs; floor = QFile::copy of the same file\n",
                    Players, qlonglong(QFileInfo(big).size()), Runs);

        std::vector<double> floor, full, none;
        copyMs(big, copy); // warm-up: the file in the page cache, as the game finds it after writing it
        for (int i = 0; i < Runs; ++i) {
            floor.push_back(copyMs(big, copy));
            full.push_back(startUp(big, Players));
            none.push_back(startUp(empty, 0));
        }
        const double copied = median(floor);
        std::printf("  copy of the file: min %.2f / median %.2f / max %.2f ms\n", bench::stats(floor).min, copied,
                    bench::stats(floor).max);
        bench::result(Area, "file start-up (open + list 100,000 players) less the empty file's", median(full) - median(none),
                      copied, "ms", 2, "<= 300 ms", median(full) - median(none) <= 300);

        RecordFile file;
        savInit(file, big, 0);
        RosterRecord buffer;
        std::vector<double> duplicate, load, write, sync;
        for (int run = 0; run < Runs; ++run) {
            QElapsedTimer timer;
            timer.start();
            if (players::nameTaken(file, buffer, Players, QStringLiteral("Nobody Yet")))
                qFatal("a name that is not there was found");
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
        bench::note(Area, "duplicate check over 100,000 names", median(duplicate), copied, "ms", 2);
        bench::note(Area, "load one player", median(load), copied, "ms", 3);
        bench::note(Area, "save one player: write", median(write), copied, "ms", 3);
        bench::note(Area, "save one player: sync (fsync, the disk's own time)", median(sync), copied, "ms", 2);

        std::vector<double> removal;
        for (int run = 0; run < Runs; ++run) {
            QElapsedTimer timer;
            timer.start();
            players::remove(file, 0);
            removal.push_back(msSince(timer));
        }
        file.close();
        if (QFileInfo(big).size() != qint64(Players + 1 - Runs) * RosterRecord::Size)
            qFatal("removal left %lld bytes", qlonglong(QFileInfo(big).size()));
        const double removed = median(removal);
        bench::result(Area, "removal of the first of 100,000 players, file only", removed, copied, "ms", 2, "<= 50 ms",
                      removed <= 50);
        const double clicked = median(removalThroughWindow());
        bench::result(Area, "removal of the first of 100,000 players, clear button to list painted", clicked, copied,
                      "ms", 2, "<= 50 ms", clicked <= 50);
        const ListCosts each = bareList(false), uniform = bareList(true);
        std::printf("  a plain QListWidget of %d lines: filled and painted %.1f ms, first line removed and painted "
                    "%.1f ms; with uniform item sizes %.1f ms and %.1f ms\n",
                    Players, each.fillMs, each.removeMs, uniform.fillMs, uniform.removeMs);
        bench::note(Area, "removal through the window (floor: plain QListWidget, uniform item sizes)", clicked,
                    uniform.removeMs, "ms", 2);
    } catch (const EInOutError &e) {
        std::fprintf(stderr, "roster bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
