// Figures for the sound output: what the reel tick's open+play costs, how late a sound reaches the
// device, and how long a waited sound takes. Plain lines on standard output.
//
// The first part runs on the driver SDL_AUDIODRIVER names (dummy when unset, so the bench stays quiet);
// the second on SDL's disk driver, whose output file shows when each sample reached the "device".

#include "sound/sdlsoundoutput.h"
#include "sound/testwav.h"

#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point from, Clock::time_point to = Clock::now())
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

struct Stats {
    double min, median, p99, max;
};

Stats statsOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const auto at = [&](double q) { return values[std::min(values.size() - 1, size_t(q * double(values.size())))]; };
    return {values.front(), at(0.5), at(0.99), values.back()};
}

void printMs(const char *what, const std::vector<double> &values)
{
    const Stats s = statsOf(values);
    std::printf("%s (%zu runs): min %.2f ms, median %.2f ms, max %.2f ms\n", what, values.size(), s.min, s.median,
                s.max);
}

std::vector<double> waitedPlays(SdlSoundOutput &output, int runs)
{
    std::vector<double> took;
    output.open("data/wait.wav");
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        output.play(true);
        took.push_back(msSince(start));
    }
    return took;
}

void tickCost()
{
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER"))
        qputenv("SDL_AUDIODRIVER", "dummy");
    auto start = Clock::now();
    SdlSoundOutput output;
    std::printf("driver %s: device opened in %.2f ms, %d Hz\n", qPrintable(output.driverName()), msSince(start),
                output.sampleRate());

    start = Clock::now();
    output.open("data/tick.wav");
    std::printf("first open of the 50 ms tick (decode, convert): %.3f ms\n", msSince(start));

    constexpr int runs = 1000;
    std::vector<double> micros;
    micros.reserve(runs);
    for (int i = 0; i < runs; ++i) {
        start = Clock::now();
        output.open("data/tick.wav");
        output.play(false);
        micros.push_back(msSince(start) * 1000.0);
    }
    const Stats s = statsOf(micros);
    const auto over = std::count_if(micros.begin(), micros.end(), [](double us) { return us > 500.0; });
    std::printf("open+play(false) of the cached tick (%d runs): median %.1f us, 99th %.1f us, max %.1f us, "
                "%lld over the 500 us target\n",
                runs, s.median, s.p99, s.max, static_cast<long long>(over));

    printMs("waited 200 ms sound", waitedPlays(output, 10));
}

// One device session on the disk driver: ticks played at known wall times, their onsets found in the file.
// Device time is frames / the session's measured pace, counted from the moment the device opened.
void diskSession(const QString &rawPath, std::vector<double> &latency, std::vector<double> &waited, double &pace)
{
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(rawPath));
    auto output = std::make_unique<SdlSoundOutput>();
    const auto opened = Clock::now();
    const int channels = output->channels();

    // Ticks 60 to 82 ms apart, so play() lands at every phase of the device's buffer.
    constexpr int ticks = 16;
    std::vector<double> playedAt;
    QThread::msleep(30);
    for (int i = 0; i < ticks; ++i) {
        playedAt.push_back(msSince(opened));
        output->open("data/tick.wav");
        output->play(false);
        QThread::msleep(60 + (i * 7) % 23);
    }
    const std::vector<double> waitedHere = waitedPlays(*output, 1);
    waited.insert(waited.end(), waitedHere.begin(), waitedHere.end());
    const auto closing = Clock::now();
    output.reset(); // closes the file

    const QList<qint16> raw = testwav::readRaw(rawPath);
    const qsizetype frames = raw.size() / channels;
    // The disk driver paces itself with whole-millisecond sleeps, so its pace is measured, not assumed.
    const double framesPerMs = double(frames) / msSince(opened, closing);
    pace = framesPerMs;
    bool silent = true;
    size_t found = 0;
    for (qsizetype f = 0; f < frames && found < playedAt.size(); ++f) {
        const bool sounding = raw[f * channels] != 0;
        if (sounding && silent)
            latency.push_back(double(f) / framesPerMs - playedAt[found++]);
        silent = !sounding;
    }
    if (found < playedAt.size())
        std::printf("disk driver: only %zu of %zu ticks found in the output\n", found, playedAt.size());
}

void diskLatency(const QString &rawPath)
{
    constexpr int sessions = 5;
    std::vector<double> latency, waited, paces;
    for (int i = 0; i < sessions; ++i) {
        double pace = 0;
        diskSession(rawPath, latency, waited, pace);
        paces.push_back(pace * 1000.0 / 44100.0 * 100.0);
    }
    const Stats p = statsOf(paces);
    std::printf("disk driver: pace %.1f%% to %.1f%% of real time over %d sessions "
                "(a machine under load makes the latency below less exact)\n",
                p.min, p.max, sessions);
    if (!latency.empty())
        printMs("disk driver: play() to first sample at the device", latency);
    printMs("disk driver: waited 200 ms sound", waited);
}

} // namespace

int main()
{
    QTemporaryDir dir;
    if (!dir.isValid() || !QDir::setCurrent(dir.path())) {
        std::fprintf(stderr, "sound_bench: no temporary folder\n");
        return 1;
    }
    if (!testwav::writeLevel("data/tick.wav", 50, 8000, 22050, 1) || !testwav::writeLevel("data/wait.wav", 200, 8000)) {
        std::fprintf(stderr, "sound_bench: cannot write the test sounds\n");
        return 1;
    }
    tickCost();
    diskLatency(dir.filePath("device.raw"));
    return 0;
}
