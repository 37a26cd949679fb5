// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Roster figures at 100,000 players, each next to the floor measured in the same run: copying the
// same 4.4 MB file with QFile::copy, which reads and writes every byte once through the page cache.
// The file operations are the game's own (Roster, as the window uses it); the removal is also
// timed through the window, as the player's click does it, to the list painted without the entry.

#include "app/glform.h"
#include "system/gametimer.h"
#include "system/systemclock.h"
#include "bench/support/quietgame.h"
#include "bench/support/report.h"
#include "bench/support/rosterfile.h"
#include "roster/roster.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

#include <array>
#include <cstdio>
#include <functional>
#include <future>
#include <map>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A smoke run (ZANDAVO_BENCH_SMOKE=1): 1,000 players, two runs.
const int Players = bench::sized(100000, 1000);
const int Runs = bench::sized(7, 2);
const std::string PlayersText = bench::sized<std::string>("100,000", "1,000");
constexpr const char *Area = "roster";

double msSince(const QElapsedTimer &timer) { return double(timer.nsecsElapsed()) / 1e6; }

double median(const std::vector<double> &values) { return bench::stats(values).median; }

/// The pause a player leaves between two removals, far shorter than any click takes: the journal
/// of the one before is removed in it, off the removal's own time. Back to back, the next removal
/// waits for that first (printed too).
void playersPause() { QThread::msleep(50); }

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

/// Opening and listing as the window does at start-up, into the roster's list model; milliseconds.
double startUp(const QString &path, int expectedLines)
{
    QElapsedTimer timer;
    timer.start();
    Roster roster;
    roster.open(path, 0);
    roster.list();
    const double ms = msSince(timer);
    if (roster.players()->rowCount() != expectedLines)
        qFatal("list has %d lines, expected %d", roster.players()->rowCount(), expectedLines);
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
    GameTimers timers;
    TGlForm form(Platform{&dialogs, &sound, &clock, &timers});
    form.show();
    QApplication::processEvents();
    auto *list = form.component<QListView>(QStringLiteral("InitBox"));
    auto *clear = form.component<QPushButton>(QStringLiteral("InitclearBtn"));
    const auto count = [list] { return list->model()->rowCount(); };
    const auto firstLine = [list] { return list->model()->index(0, 0).data().toString(); };
    if (count() != Players)
        qFatal("the window lists %d players, expected %d", count(), Players);

    std::vector<double> took;
    for (int run = 0; run < Runs; ++run) {
        playersPause();
        list->setCurrentIndex(list->model()->index(0, 0));
        QApplication::processEvents();
        const QString removed = firstLine();
        bench::PaintWatch watch(list->viewport());
        QElapsedTimer timer;
        timer.start();
        clear->click();
        while (!watch.painted && timer.elapsed() < 5000)
            QApplication::processEvents();
        took.push_back(msSince(timer));
        if (count() != Players - run - 1 || firstLine() == removed)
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

/// The real system calls, each timed and summed by what it did to which file: where a removal's
/// milliseconds go. Installed only for the breakdown, never for the judged figures.
class TimedSys final : public RecordFile::Sys {
public:
    enum Step { ReadSav, WriteJournal, SyncJournal, SyncFolder, WriteSav, CutSav, SyncSav, RemoveJournal, Other, Steps };
    static constexpr std::array<const char *, Steps> Names{
        "read the records after it",  "write the journal",     "journal's fsync", "folder's fsync",
        "write the records down",     "cut the file",          "file's fsync",    "remove the journal",
        "other calls (open, close, fstat)"};
    static constexpr Step Aside = RemoveJournal; // on a thread of its own, after the removal returned

    TimedSys() : m_previous(RecordFile::replaceSys(this)) {}
    ~TimedSys() override
    {
        settle();
        RecordFile::replaceSys(m_previous);
    }
    TimedSys(const TimedSys &) = delete;
    TimedSys &operator=(const TimedSys &) = delete;

    std::array<double, Steps> ms{};

    int open(const char *path, int flags, mode_t mode) override
    {
        const int fd = timed(Other, [&] { return ::open(path, flags, mode); });
        if (fd >= 0)
            m_kind[fd] = (flags & O_DIRECTORY) ? 'd' : QByteArray(path).endsWith(".journal") ? 'j' : 's';
        return fd;
    }
    int close(int fd) override
    {
        m_kind.erase(fd);
        return timed(Other, [&] { return ::close(fd); });
    }
    ssize_t pread(int fd, void *buffer, std::size_t count, off_t offset) override
    {
        return timed(kind(fd) == 's' ? ReadSav : Other, [&] { return ::pread(fd, buffer, count, offset); });
    }
    ssize_t pwrite(int fd, const void *buffer, std::size_t count, off_t offset) override
    {
        return timed(kind(fd) == 'j' ? WriteJournal : WriteSav, [&] { return ::pwrite(fd, buffer, count, offset); });
    }
    int ftruncate(int fd, off_t length) override { return timed(CutSav, [&] { return ::ftruncate(fd, length); }); }
    int fstat(int fd, struct stat *st) override { return timed(Other, [&] { return ::fstat(fd, st); }); }
    int fsync(int fd) override
    {
        const char k = kind(fd);
        return timed(k == 'j' ? SyncJournal : k == 'd' ? SyncFolder : SyncSav, [&] { return ::fsync(fd); });
    }
    int startWriteback(int fd, off_t offset, off_t length) override
    {
        return timed(kind(fd) == 'j' ? WriteJournal : WriteSav,
                     [&] { return ::sync_file_range(fd, offset, length, SYNC_FILE_RANGE_WRITE); });
    }
    int unlink(const char *path) override { return timed(RemoveJournal, [&] { return ::unlink(path); }); }
    // The journal's removal runs aside as the real one does; kept here as well, so that its time is
    // read only once it is over and this object outlives it.
    std::future<void> aside(std::function<void()> work) override
    {
        std::shared_future<void> running = std::async(std::launch::async, std::move(work)).share();
        m_aside.push_back(running);
        return std::async(std::launch::deferred, [running] { running.get(); });
    }
    /// Waits for the work run aside: after this, ms holds its time too.
    void settle()
    {
        for (const std::shared_future<void> &running : m_aside)
            running.wait();
    }

private:
    char kind(int fd) const
    {
        const auto it = m_kind.find(fd);
        return it == m_kind.end() ? 's' : it->second;
    }
    template <typename Call> auto timed(Step step, Call call) -> decltype(call())
    {
        QElapsedTimer timer;
        timer.start();
        const auto result = call();
        ms[step] += msSince(timer);
        return result;
    }

    RecordFile::Sys *m_previous;
    std::map<int, char> m_kind;
    std::vector<std::shared_future<void>> m_aside;
};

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
        bench::result(Area, "file start-up (open + list " + PlayersText + " players) less the empty file's", median(full) - median(none),
                      copied, "ms", 2, "<= 300 ms", median(full) - median(none) <= 300);

        Roster roster;
        roster.open(big, 0);
        roster.list([](const QString &) {});
        std::vector<double> duplicate, load, write, save;
        for (int run = 0; run < Runs; ++run) {
            QElapsedTimer timer;
            timer.start();
            if (roster.nameTaken(QStringLiteral("Nobody Yet")))
                qFatal("a name that is not there was found");
            duplicate.push_back(msSince(timer));

            const int at = (run * 12347) % Players;
            timer.restart();
            if (!roster.load(at))
                qFatal("player %d not loaded", at);
            load.push_back(msSince(timer));

            // A save writes and then syncs; the write alone is the save without its sync.
            roster.setDurable(false);
            timer.restart();
            roster.save(roster.loaded().balance() + 1, roster.loaded().rounds());
            write.push_back(msSince(timer));
            roster.setDurable(true);
            timer.restart();
            roster.save(roster.loaded().balance() + 1, roster.loaded().rounds());
            save.push_back(msSince(timer));
        }
        bench::note(Area, "duplicate check over " + PlayersText + " names", median(duplicate), copied, "ms", 2);
        bench::note(Area, "load one player (with the check that the file still holds it)", median(load), copied, "ms", 3);
        bench::note(Area, "save one player: write", median(write), copied, "ms", 3);
        bench::note(Area, "save one player: write and sync (fsync, the disk's own time)", median(save), copied, "ms", 2);

        std::vector<double> removal, backToBack;
        for (int run = 0; run < Runs; ++run) {
            playersPause();
            QElapsedTimer timer;
            timer.start();
            roster.remove(0);
            removal.push_back(msSince(timer));
        }
        for (int run = 0; run < Runs; ++run) {
            QElapsedTimer timer;
            timer.start();
            roster.remove(0);
            backToBack.push_back(msSince(timer));
        }
        // The same removals again with every system call timed: where the time goes. Not judged.
        std::vector<double> timedTotal, ownWork;
        std::array<std::vector<double>, TimedSys::Steps> steps;
        for (int run = 0; run < Runs; ++run) {
            playersPause();
            TimedSys timed;
            QElapsedTimer timer;
            timer.start();
            roster.remove(0);
            timedTotal.push_back(msSince(timer));
            // The journal's removal may still be running: its own figure is read once it is over.
            double inCalls = 0;
            for (int step = 0; step < TimedSys::Steps; ++step) {
                if (step != TimedSys::Aside)
                    inCalls += timed.ms[step];
            }
            ownWork.push_back(timedTotal.back() - inCalls);
            timed.settle();
            for (int step = 0; step < TimedSys::Steps; ++step)
                steps[step].push_back(timed.ms[step]);
        }
        roster.close();
        if (QFileInfo(big).size() != qint64(Players + 1 - 3 * Runs) * RosterRecord::Size)
            qFatal("removal left %lld bytes", qlonglong(QFileInfo(big).size()));
        const double removed = median(removal);
        bench::result(Area, "removal of the first of " + PlayersText + " players, file only, its syncs included", removed,
                      copied, "ms", 2, "<= 15 ms", removed <= 15);
        bench::note(Area, "removal of the first of " + PlayersText + " players, back to back (waits for the journal before)",
                    median(backToBack), copied, "ms", 2);
        std::printf("  where a removal's time goes (the same removals again, every system call timed; medians):\n");
        for (int step = 0; step < TimedSys::Steps; ++step)
            std::printf("    %-34s %6.2f ms%s\n", TimedSys::Names[step], median(steps[step]),
                        step == TimedSys::Aside ? " (aside, after the removal returned)" : "");
        std::printf("    %-34s %6.2f ms\n    %-34s %6.2f ms\n", "the game's own work between calls", median(ownWork),
                    "whole removal", median(timedTotal));
        const double clicked = median(removalThroughWindow());
        bench::result(Area, "removal of the first of " + PlayersText + " players, clear button to list painted", clicked, copied,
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
