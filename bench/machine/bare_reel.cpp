// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The floor for the cost of playing (playing_cost.sh): a bare Qt main window at the game's place and
// size, shown maximised, that does what the game's window shows while a reel turns and nothing
// else: every 75 ms, on a precise QTimer, the reel shows the next of its six pictures and the lit
// lamps move on by one phase (six lamps go dark, six light up; only those are painted again).
// With --sound it also plays the reel tick at every step through a bare SDL output: a callback
// device like the game's (44.1 kHz, 16-bit stereo, 256 frames), the tick converted once, each play
// a pointer swapped under the device's lock. Prints "turning" once the reel has shown two pictures.
//   bench_bare_reel <assets folder> [--sound]

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int StepMs = 75;
constexpr int Lamps = 30, Phases = 5;

/// Top-left corner of lamp n on the sign, the game's ring: 14 along the bottom, 14 along the top,
/// and one more at each end.
QPoint lampPlace(int n)
{
    if (n == 1) return {104, 64};
    if (n <= 14) return {112 + 24 * (n - 2), 88};
    if (n == 15) return {408, 64};
    if (n == 16) return {408, 40};
    if (n == 17) return {400, 16};
    if (n <= 29) return {376 - 24 * (n - 18), 16};
    return {104, 40};
}

class Machine final : public QWidget {
public:
    explicit Machine(const QDir &pictures, QWidget *parent) : QWidget(parent)
    {
        for (int i = 0; i < 6; ++i)
            m_reel[i].load(pictures.filePath(QStringLiteral("reel%1.png").arg(i + 1)));
        const char *colours[3] = {"red", "green", "yellow"};
        for (int c = 0; c < 3; ++c) {
            m_lamp[c][0].load(pictures.filePath(QStringLiteral("lamp_%1_dark.png").arg(QLatin1String(colours[c]))));
            m_lamp[c][1].load(pictures.filePath(QStringLiteral("lamp_%1_lit.png").arg(QLatin1String(colours[c]))));
        }
    }

    void step()
    {
        QRegion changed = reelRect();
        for (int p : {m_phase, m_phase % Phases + 1})
            for (int n = p; n <= Lamps; n += Phases)
                changed += lampRect(n);
        m_picture = (m_picture + 1) % 6;
        m_phase = m_phase % Phases + 1;
        update(changed);
    }
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        ++paints;
        QPainter painter(this);
        if (event->region().intersects(reelRect()))
            painter.drawPixmap(reelRect().topLeft(), m_reel[m_picture]);
        for (int n = 1; n <= Lamps; ++n) {
            if (!event->region().intersects(lampRect(n)))
                continue;
            const bool lit = (n - m_phase) % Phases == 0;
            painter.save();
            painter.setClipRect(lampRect(n));
            painter.drawPixmap(lampRect(n).topLeft(), m_lamp[(n % 3 + 2) % 3][lit ? 1 : 0]);
            painter.restore();
        }
    }

private:
    static QRect reelRect() { return {24, 211, 105, 94}; }
    static QRect lampRect(int n) { return {lampPlace(n), QSize(17, 17)}; }

    std::array<QPixmap, 6> m_reel;
    std::array<std::array<QPixmap, 2>, 3> m_lamp; // red, green, yellow; dark, lit
    int m_picture = 0;
    int m_phase = 1;
};

/// The least an SDL program needs to play one cached sound again and again.
class BareTick {
public:
    explicit BareTick(const QString &wav)
    {
        // As the game's output: SIGTERM ends the program, SDL does not turn it into an event.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            qFatal("SDL audio: %s", SDL_GetError());
        SDL_AudioSpec file{};
        Uint8 *data = nullptr;
        Uint32 length = 0;
        if (!SDL_LoadWAV(QFile::encodeName(wav).constData(), &file, &data, &length))
            qFatal("%s: %s", qPrintable(wav), SDL_GetError());
        SDL_AudioCVT cvt;
        SDL_BuildAudioCVT(&cvt, file.format, file.channels, file.freq, AUDIO_S16SYS, 2, 44100);
        std::vector<Uint8> buffer(std::size_t(length) * std::size_t(cvt.len_mult));
        std::memcpy(buffer.data(), data, length);
        SDL_FreeWAV(data);
        cvt.len = int(length);
        cvt.buf = buffer.data();
        if (cvt.needed)
            SDL_ConvertAudio(&cvt);
        buffer.resize(std::size_t(cvt.needed ? cvt.len_cvt : cvt.len));
        m_tick = std::move(buffer);
        SDL_AudioSpec want{};
        want.freq = 44100;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 256;
        want.callback = &BareTick::callback;
        want.userdata = this;
        m_device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (m_device == 0)
            qFatal("SDL audio device: %s", SDL_GetError());
        SDL_PauseAudioDevice(m_device, 0);
    }
    ~BareTick()
    {
        SDL_CloseAudioDevice(m_device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    void play()
    {
        SDL_LockAudioDevice(m_device);
        m_position = 0;
        m_playing = true;
        SDL_UnlockAudioDevice(m_device);
    }

private:
    static void callback(void *self, Uint8 *stream, int len)
    {
        auto *me = static_cast<BareTick *>(self);
        std::size_t n = 0;
        if (me->m_playing) {
            n = std::min(std::size_t(len), me->m_tick.size() - me->m_position);
            std::memcpy(stream, me->m_tick.data() + me->m_position, n);
            me->m_position += n;
            me->m_playing = me->m_position < me->m_tick.size();
        }
        std::memset(stream + n, 0, std::size_t(len) - n);
    }

    SDL_AudioDeviceID m_device = 0;
    std::vector<Uint8> m_tick;
    std::size_t m_position = 0;
    bool m_playing = false;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_bare_reel <assets folder> [--sound]\n");
        return 2;
    }
    const QDir assets(QString::fromLocal8Bit(argv[1]));
    const bool sound = argc > 2 && std::strcmp(argv[2], "--sound") == 0;
    std::unique_ptr<BareTick> tick;
    if (sound)
        tick = std::make_unique<BareTick>(assets.filePath(QStringLiteral("data/Wechsel.wav")));

    QMainWindow window;
    auto *machine = new Machine(QDir(assets.filePath(QStringLiteral("pictures"))), &window);
    window.setCentralWidget(machine);
    // Restored where and as large as the game's window, then maximised, as the game shows its own.
    window.setGeometry(44, 131, 1036, 780);
    window.showMaximized();

    QTimer steps;
    steps.setTimerType(Qt::PreciseTimer);
    steps.setInterval(StepMs);
    int shown = 0;
    QObject::connect(&steps, &QTimer::timeout, machine, [&] {
        machine->step();
        if (tick)
            tick->play();
        if (++shown == 2) {
            std::printf("turning\n");
            std::fflush(stdout);
        }
    });
    steps.start();
    return app.exec();
}
