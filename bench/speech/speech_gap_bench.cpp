// The pause the game puts between two spoken pieces. The balance is read out through the window's
// own sprechen on the game's SDL output, with SDL's disk driver writing every sample that reaches the
// device into a file. Each piece's samples are then found, unchanged, in that file; what lies between
// the end of one piece and the start of the next is the silence the game added. The quiet edges of
// the recordings themselves are not part of it (they are printed apart). Target: at most 10 ms.
//
// SDL's disk driver hands out buffers a little faster than real time (it sleeps whole milliseconds),
// while a waited sound never ends before its real length: that stretch shows up as silence in the
// file although no real device would play it. So the run is made twice: at SDL's own pacing, and at
// a pacing no faster than real time (SDL_DISKAUDIODELAY=12 against 11.6 ms buffers), the second being
// what a sound card hears.

#include "app/glform.h"
#include "bench/speech/benchsupport.h"
#include "sound/mediaplayer.h"
#include "sound/numberwords.h"
#include "sound/sdlsoundoutput.h"

#include <QApplication>
#include <QHash>
#include <QThread>

#include <map>

using namespace speechbench;

namespace {

const std::vector<qint64> Amounts = {12345678, 250, 2147483647, 1013};

// Near-silence as the recordings script counts it: below 0.5% of full scale.
constexpr int QuietLevel = 164;

struct Run {
    QString pacing;
    QByteArray delay; // SDL_DISKAUDIODELAY, empty for SDL's own
};

QStringList piecePaths(qint64 amount)
{
    QStringList paths;
    NumberSpeaker([&](const QString &word) { paths << MediaPlayer::localPath(wordFile(word)); }).sprechen(amount);
    return paths;
}

/// Byte offset of pattern in bytes at or after from, on a frame boundary; -1 when absent.
qint64 find(const QByteArray &bytes, qint64 from, const std::vector<std::uint8_t> &pattern, int frameBytes)
{
    const char *begin = bytes.constData();
    const char *end = begin + bytes.size();
    const char *at = begin + from;
    while (at < end) {
        const void *hit = memmem(at, std::size_t(end - at), pattern.data(), pattern.size());
        if (!hit)
            return -1;
        const qint64 offset = static_cast<const char *>(hit) - begin;
        if (offset % frameBytes == 0)
            return offset;
        at = static_cast<const char *>(hit) + 1;
    }
    return -1;
}

bool quietFrame(const QByteArray &bytes, qint64 frame, int channels)
{
    const auto *samples = reinterpret_cast<const qint16 *>(bytes.constData()) + frame * channels;
    for (int c = 0; c < channels; ++c) {
        if (std::abs(int(samples[c])) >= QuietLevel)
            return false;
    }
    return true;
}

void measure(const Run &run, const QString &file)
{
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(file));
    if (run.delay.isEmpty())
        qunsetenv("SDL_DISKAUDIODELAY");
    else
        qputenv("SDL_DISKAUDIODELAY", run.delay);

    std::map<qint64, double> wallMs;
    int rate = 0, channels = 0;
    {
        SdlSoundOutput output;
        if (output.driverName() != QLatin1String("disk"))
            qFatal("SDL's disk driver did not open (got '%s')", qPrintable(output.driverName()));
        rate = output.sampleRate();
        channels = output.channels();
        PrintedDialogs dialogs;
        SystemClock clock;
        TGlForm form(Platform{&dialogs, &output, &clock, nullptr});
        for (qint64 amount : Amounts) {
            QElapsedTimer timer;
            timer.start();
            form.sprechen(amount);
            wallMs[amount] = msSince(timer);
            QThread::msleep(300); // a clear stretch of silence between two read-outs
        }
    } // the device is closed: the file is complete

    QFile raw(file);
    if (!raw.open(QIODevice::ReadOnly))
        qFatal("no disk output in %s", qPrintable(file));
    const QByteArray bytes = raw.readAll();
    const int frameBytes = 2 * channels;
    auto framesToMs = [&](qint64 frames) { return double(frames) * 1000.0 / rate; };

    std::printf("speech gaps, %s: device %d Hz, %d channels, %lld ms written\n", qPrintable(run.pacing), rate,
                channels, qlonglong(framesToMs(bytes.size() / frameBytes)));

    QHash<QString, std::vector<std::uint8_t>> recordings;
    std::vector<double> allGaps;
    int missing = 0;
    qint64 cursor = 0;
    for (qint64 amount : Amounts) {
        const QStringList paths = piecePaths(amount);
        std::vector<double> gaps, pauses;
        double piecesMs = 0;
        qint64 previousEnd = -1;
        for (const QString &path : paths) {
            if (!recordings.contains(path))
                recordings.insert(path, deviceSamples(path, rate, channels));
            const std::vector<std::uint8_t> &samples = recordings[path];
            piecesMs += framesToMs(qint64(samples.size()) / frameBytes);
            const qint64 start = find(bytes, cursor, samples, frameBytes);
            if (start < 0) {
                std::printf("  %lld: piece %s not found whole in the device output\n", qlonglong(amount),
                            qPrintable(path));
                ++missing;
                previousEnd = -1;
                continue;
            }
            if (previousEnd >= 0) {
                const qint64 gapFrames = (start - previousEnd) / frameBytes;
                gaps.push_back(framesToMs(gapFrames));
                // What the ear takes for the pause: the added silence and the quiet edges around it.
                qint64 quietBefore = 0, quietAfter = 0;
                for (qint64 f = previousEnd / frameBytes - 1; f >= 0 && quietFrame(bytes, f, channels); --f)
                    ++quietBefore;
                for (qint64 f = start / frameBytes; f < bytes.size() / frameBytes && quietFrame(bytes, f, channels); ++f)
                    ++quietAfter;
                pauses.push_back(framesToMs(quietBefore + gapFrames + quietAfter));
            }
            previousEnd = start + qint64(samples.size());
            cursor = previousEnd;
        }
        const Summary g = summarise(gaps);
        const Summary p = summarise(pauses);
        std::printf("  %lld: %lld pieces; added silence between pieces min %.1f / median %.1f / mean %.1f / max %.1f ms;"
                    " heard pause with the recordings' quiet edges median %.1f / max %.1f ms;"
                    " read-out took %.0f ms for %.0f ms of pieces (+%.1f ms a piece)\n",
                    qlonglong(amount), qlonglong(paths.size()), g.min, g.median, g.mean, g.max, p.median, p.max,
                    wallMs[amount], piecesMs, (wallMs[amount] - piecesMs) / double(paths.size()));
        allGaps.insert(allGaps.end(), gaps.begin(), gaps.end());
    }
    const Summary all = summarise(allGaps);
    const auto over = std::count_if(allGaps.begin(), allGaps.end(), [](double ms) { return ms > 10.0; });
    std::printf("  all %zu joins: added silence median %.1f / mean %.1f / max %.1f ms; over 10 ms: %lld;"
                " pieces not found: %d\n",
                allGaps.size(), all.median, all.mean, all.max, qlonglong(over), missing);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    WorkDir work;
    const Run runs[] = {
        {QStringLiteral("SDL's own disk pacing"), QByteArray()},
        {QStringLiteral("pacing no faster than real time (SDL_DISKAUDIODELAY=12)"), QByteArrayLiteral("12")},
    };
    for (const Run &run : runs)
        measure(run, work.path(QStringLiteral("device.raw")));
    return 0;
}
