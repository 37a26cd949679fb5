// Figures for the sound output: what the reel tick's open+play costs, how late a sound reaches the
// device, and how long a waited sound takes. Plain lines on standard output.
//
// The first part runs on the driver SDL_AUDIODRIVER names (dummy when unset, so the bench stays quiet);
// the second on SDL's disk driver, whose output file shows which samples reached the "device" and,
// watched as it grows, when.

#include "sound/sdlsoundoutput.h"
#include "sound/testwav.h"

#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include <sys/stat.h>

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

// When did the device get frame F? The disk driver writes each buffer as the callback fills it, through a
// stdio buffer, so the file grows in steps right after a callback; watching its size gives pairs of
// (wall time, frames written) that map any frame to the wall time its callback ran.
class DeviceClock {
public:
    explicit DeviceClock(QByteArray path, int frameBytes) : m_path(std::move(path)), m_frameBytes(frameBytes) {}

    /// Watches the file until the given time.
    void watchUntil(Clock::time_point until)
    {
        while (Clock::now() < until) {
            struct stat st {};
            const bool grew = ::stat(m_path.constData(), &st) == 0
                && (m_marks.empty() || st.st_size > m_marks.back().frames * m_frameBytes);
            if (grew)
                m_marks.push_back({Clock::now(), st.st_size / m_frameBytes});
            QThread::usleep(200);
        }
    }
    /// The wall time at which frame was handed to the device; false when outside what was watched.
    bool timeOf(qint64 frame, Clock::time_point *at) const
    {
        for (size_t i = 1; i < m_marks.size(); ++i) {
            const Mark &a = m_marks[i - 1], &b = m_marks[i];
            if (frame >= a.frames && frame <= b.frames) {
                const double share = double(frame - a.frames) / double(b.frames - a.frames);
                *at = a.at + std::chrono::duration_cast<Clock::duration>((b.at - a.at) * share);
                return true;
            }
        }
        return false;
    }

private:
    struct Mark {
        Clock::time_point at;
        qint64 frames;
    };
    QByteArray m_path;
    int m_frameBytes;
    std::vector<Mark> m_marks;
};

// One device session on the disk driver: ticks played at known times, their onsets found in the file.
void diskSession(const QString &rawPath, std::vector<double> &latency, std::vector<double> &waited)
{
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(rawPath));
    auto output = std::make_unique<SdlSoundOutput>();
    const int channels = output->channels();
    DeviceClock device(QFile::encodeName(rawPath), channels * 2);

    // Ticks 60 to 82 ms apart, so play() lands at every phase of the device's buffer.
    constexpr int ticks = 16;
    std::vector<Clock::time_point> playedAt;
    device.watchUntil(Clock::now() + std::chrono::milliseconds(30));
    for (int i = 0; i < ticks; ++i) {
        playedAt.push_back(Clock::now());
        output->open("data/tick.wav");
        output->play(false);
        device.watchUntil(Clock::now() + std::chrono::milliseconds(60 + (i * 7) % 23));
    }
    const std::vector<double> waitedHere = waitedPlays(*output, 1);
    waited.insert(waited.end(), waitedHere.begin(), waitedHere.end());
    output.reset(); // closes the file

    const QList<qint16> raw = testwav::readRaw(rawPath);
    const qsizetype frames = raw.size() / channels;
    bool silent = true;
    size_t found = 0;
    for (qsizetype f = 0; f < frames && found < playedAt.size(); ++f) {
        const bool sounding = raw[f * channels] != 0;
        if (sounding && silent) {
            Clock::time_point reached;
            if (device.timeOf(f, &reached))
                latency.push_back(msSince(playedAt[found], reached));
            ++found;
        }
        silent = !sounding;
    }
    if (found < playedAt.size())
        std::printf("disk driver: only %zu of %zu ticks found in the output\n", found, playedAt.size());
}

void diskLatency(const QString &rawPath)
{
    std::vector<double> latency, waited;
    for (int session = 0; session < 5; ++session)
        diskSession(rawPath, latency, waited);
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
