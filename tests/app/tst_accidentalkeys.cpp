// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The keys people press by accident, from the player's side: the real game, started as a program of
// its own on a virtual X server with a window manager (run_accidentalkeys.sh), is brought to each of
// its screens by clicks and typing through XTest (xdotool), and there gets Alt, Alt+F, F10, Escape
// and Alt+Tab. After each key the game must still run, its window must answer a _NET_WM_PING, and
// its error output must hold no warning of Qt's; the screen must still be the one it was.
//
// What the test reads of the game is what a player sees: the screen's pixels, at the places the
// game's controls have on its client area.

#include "support/skip.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <functional>
#include <optional>

#include <poll.h>
#include <xcb/xcb.h>

namespace {

// Generous upper bounds for a loaded machine; nothing waits this long when things go right.
constexpr int StartWaitMs = 60000;
constexpr int WaitMs = 30000;

/// The display the game and the test share: the game's window answers pings through it, and the
/// screen is read from it.
class XServer {
public:
    XServer()
    {
        int screenNumber = 0;
        m_c = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(m_c))
            return;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_c));
        for (int i = 0; i < screenNumber && it.rem; ++i)
            xcb_screen_next(&it);
        m_root = it.data->root;
        m_protocols = atom("WM_PROTOCOLS");
        m_ping = atom("_NET_WM_PING");
        // A window answers a ping by sending it back to the root window, to whoever listens there
        // (Qt's answer is for those who watch the root window's structure).
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_c, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_c);
    }
    ~XServer() { xcb_disconnect(m_c); }
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    bool open() const { return !xcb_connection_has_error(m_c); }

    /// Sends window a _NET_WM_PING and waits for its answer, which the window's program gives from
    /// its event loop. False when no answer came within ms, or as soon as alive() says no.
    bool ping(xcb_window_t window, int ms, const std::function<bool()> &alive)
    {
        const uint32_t serial = ++m_serial;
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = window;
        ev.type = m_protocols;
        ev.data.data32[0] = m_ping;
        ev.data.data32[1] = serial;
        ev.data.data32[2] = window;
        xcb_send_event(m_c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&ev));
        xcb_flush(m_c);
        const QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            while (xcb_generic_event_t *e = xcb_poll_for_event(m_c)) {
                bool answer = false;
                if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                    const auto *cm = reinterpret_cast<const xcb_client_message_event_t *>(e);
                    answer = cm->type == m_protocols && cm->data.data32[0] == m_ping && cm->data.data32[1] == serial;
                }
                std::free(e);
                if (answer)
                    return true;
            }
            if (xcb_connection_has_error(m_c) || !alive())
                return false;
            pollfd fd{xcb_get_file_descriptor(m_c), POLLIN, 0};
            ::poll(&fd, 1, 50);
        }
        return false;
    }

    /// Where window's top-left corner lies on the screen, and its size; empty when it is gone.
    QRect geometry(xcb_window_t window)
    {
        xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, window), nullptr);
        xcb_translate_coordinates_reply_t *t =
            xcb_translate_coordinates_reply(m_c, xcb_translate_coordinates(m_c, window, m_root, 0, 0), nullptr);
        QRect r;
        if (g && t)
            r = QRect(t->dst_x, t->dst_y, g->width, g->height);
        std::free(g);
        std::free(t);
        return r;
    }

    /// The screen's pixels in area.
    QImage grab(const QRect &area)
    {
        xcb_get_image_reply_t *reply = xcb_get_image_reply(
            m_c,
            xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, area.x(), area.y(), area.width(), area.height(), ~0u),
            nullptr);
        if (!reply)
            return {};
        QImage image;
        // The virtual screen is 24 bits deep, four bytes a pixel: Qt's RGB32.
        if (reply->depth == 24 && xcb_get_image_data_length(reply) == area.width() * area.height() * 4)
            image = QImage(xcb_get_image_data(reply), area.width(), area.height(), area.width() * 4, QImage::Format_RGB32).copy();
        std::free(reply);
        return image;
    }

private:
    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, uint16_t(qstrlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(r);
        return a;
    }

    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_protocols = XCB_ATOM_NONE;
    xcb_atom_t m_ping = XCB_ATOM_NONE;
    uint32_t m_serial = 0;
};

/// Runs xdotool with args; false when it failed. What it printed goes to output.
bool xdotool(const QStringList &args, QString *output = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForFinished(WaitMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return false;
    if (output)
        *output = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    return true;
}

/// The windows xdotool's search finds.
QList<xcb_window_t> search(const QStringList &args)
{
    QString found;
    QList<xcb_window_t> windows;
    if (!xdotool(QStringList{QStringLiteral("search")} + args, &found))
        return windows;
    for (const QString &id : found.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        windows << id.toUInt();
    return windows;
}

bool near(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) <= 8 && qAbs(qGreen(a) - qGreen(b)) <= 8 && qAbs(qBlue(a) - qBlue(b)) <= 8;
}

// Places on the game's client area (its control tables), and the colours found there.
constexpr QRgb Silver = 0xffc0c0c0, Blue = 0xff0000ff, White = 0xffffffff, Black = 0xff000000, Lime = 0xff00ff00,
               Red = 0xffff0000;
const QRect SignTop(100, 8, 300, 4), SignLeft(96, 8, 4, 100); // black edges of the title sign, lamps within
const QPoint NewPlayer(404, 218), NameOk(525, 268), Play(504, 272), Champion(504, 312), GetDollars(565, 108),
    EvaluationOk(188, 384), PlayerQuit(560, 354);
QPoint startButton(int reel) { return QPoint(76 + 120 * (reel - 1), 344); }

const QRect Reel1Picture(8 + 10, 192 + 10, 100, 100); // within the reel panel, the first reel's picture

/// What shows which screen is up: a point of a panel (or the options group) that nothing on it covers.
struct Probe {
    QPoint at;
    QRgb colour;
    bool absent = false; ///< true: the colour must not be there (a panel in the window's own grey)
};
const Probe SelectionProbe{{568, 413}, Silver};
const Probe NameEntryProbe{{562, 298}, Silver, true}; // the name entry is grey on the silver selection
const Probe MachineProbe{{590, 418}, Blue};           // the options group, below the quit button
const Probe StakeProbe{{590, 418}, White};            // the stake panel over the options group
const Probe ChampionProbe{{540, 408}, Black};
const Probe WithdrawalProbe{{296, 172}, White, true}; // the withdrawal panel's grey over the symbol field
const Probe EvaluationProbe{{388, 413}, Black};
const Probe GameOverProbe{{545, 333}, Lime};
const Probe GoodbyeProbe{{590, 413}, Red};
const Probe MenuProbe{{10, 10}, White, true}; // the File menu open over the white left of the title sign
/// The grey left edge of reel's start button (or of its stop button, in the same place), on white without it.
Probe startButtonProbe(int reel) { return Probe{{32 + 120 * (reel - 1), 344}, White, true}; }

/// The real game in a folder of its own: started, found on the screen, driven and watched.
class Game {
public:
    explicit Game(XServer &display) : m_display(display) {}
    ~Game()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(WaitMs);
        }
    }

    /// Starts the game in a fresh folder with the recordings and no roster file; waits for its
    /// window and the player selection. Empty when all went well, else what failed.
    QString start()
    {
        if (!m_folder.isValid())
            return QStringLiteral("no temporary folder");
        const QDir source(QStringLiteral(ZANDAVO_SOURCE_DIR "/assets/data"));
        QDir(m_folder.path()).mkpath(QStringLiteral("data"));
        for (const QString &file : source.entryList(QDir::Files)) {
            if (!QFile::copy(source.filePath(file), m_folder.filePath(QStringLiteral("data/") + file)))
                return QStringLiteral("cannot copy the recording ") + file;
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
        env.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
        m_process.setProcessEnvironment(env);
        m_process.setWorkingDirectory(m_folder.path());
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(errorsPath());
        m_process.start(QStringLiteral(ZANDAVO_GAME), {});
        if (!m_process.waitForStarted(StartWaitMs))
            return QStringLiteral("the game did not start: ") + m_process.errorString();
        const QString pid = QString::number(m_process.processId());
        const QDeadlineTimer deadline(StartWaitMs);
        while (!m_window && !deadline.hasExpired() && alive()) {
            m_window = search({QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), pid, QStringLiteral("--name"),
                               QStringLiteral("^Zandavo 3\\.0$")})
                           .value(0);
            if (!m_window)
                QThread::msleep(100);
        }
        if (!m_window)
            return QStringLiteral("no window of the game within a minute") + lastWords();
        if (!waitFor([&] { return findClientArea(); }, StartWaitMs))
            return QStringLiteral("the game's title sign never showed") + lastWords();
        if (!waitFor([&] { return shows(SelectionProbe); }, StartWaitMs))
            return QStringLiteral("no player selection") + lastWords();
        return {};
    }

    /// Whether the game's process still runs.
    bool alive()
    {
        m_process.waitForFinished(0); // notices an ended process
        return m_process.state() == QProcess::Running;
    }

    /// Whether the game's window answers, twice over: what a key left for later (a zero timer) has
    /// run by the second answer.
    bool answers()
    {
        const auto running = [this] { return alive(); };
        return alive() && m_display.ping(m_window, WaitMs, running) && m_display.ping(m_window, WaitMs, running);
    }

    /// How the game ended, and its last error output, for a failure's message.
    QString lastWords()
    {
        QString words;
        if (!alive()) {
            words = m_process.exitStatus() == QProcess::CrashExit ? QStringLiteral("; the game crashed")
                                                                  : QStringLiteral("; the game ended with status %1").arg(m_process.exitCode());
        }
        QFile errors(errorsPath());
        if (errors.open(QIODevice::ReadOnly))
            words += QStringLiteral("; its error output: ") + QString::fromLocal8Bit(errors.readAll().right(1500));
        return words;
    }

    /// The lines of the game's error output that are warnings of Qt's about the program's use of it
    /// ("QWidget::mapTo(): parent must be in parent hierarchy").
    QStringList qtWarnings() const
    {
        static const QRegularExpression warning(QStringLiteral("\\bQ[A-Z]\\w*::\\w+|parent must be in parent hierarchy"));
        QFile errors(errorsPath());
        QStringList found;
        if (!errors.open(QIODevice::ReadOnly))
            return found;
        for (const QString &line : QString::fromLocal8Bit(errors.readAll()).split(QLatin1Char('\n'))) {
            if (warning.match(line).hasMatch())
                found << line;
        }
        return found;
    }

    /// Makes the game's window the active one, as a click on its frame does, so keys go there.
    bool activate()
    {
        return xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(m_window)});
    }

    void key(const QString &keys) { xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys}); }

    void type(const QString &text) { xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text}); }

    void click(QPoint at)
    {
        const QPoint p = m_client + at;
        // XTest moves, then clicks, in this order (with --sync, xdotool would wait for a move to where the pointer already is).
        xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()),
                 QStringLiteral("click"), QStringLiteral("1")});
    }

    QImage grab(const QRect &area) { return m_display.grab(area.translated(m_client)); }

    bool shows(const Probe &probe)
    {
        const QImage pixel = grab(QRect(probe.at, QSize(1, 1)));
        return !pixel.isNull() && near(pixel.pixel(0, 0), probe.colour) != probe.absent;
    }

    /// A message box of the game (captioned "Zandavo"); 0 when none is on view.
    xcb_window_t messageBox()
    {
        // The search also finds the main window, whose other names say "Zandavo" too.
        for (xcb_window_t w : search({QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(m_process.processId()),
                                      QStringLiteral("--name"), QStringLiteral("^Zandavo$")})) {
            if (w != m_window)
                return w;
        }
        return 0;
    }

    /// Waits until done() says yes, at most ms, while the game runs.
    bool waitFor(const std::function<bool()> &done, int ms = WaitMs)
    {
        const QDeadlineTimer deadline(ms);
        while (!done()) {
            if (deadline.hasExpired() || !alive())
                return false;
            QThread::msleep(50);
        }
        return true;
    }

    /// Whether the first reel's picture changes: the reel turns.
    bool reelTurns()
    {
        const QImage before = grab(Reel1Picture);
        return waitFor([&] { return grab(Reel1Picture) != before; });
    }

    xcb_window_t window() const { return m_window; }

private:
    QString errorsPath() const { return m_folder.filePath(QStringLiteral("errors.txt")); }

    /// Finds the client area below the menu bar by the title sign's black top and left edges, which
    /// lie at 96, 8 on it with white above.
    bool findClientArea()
    {
        const QRect frame = m_display.geometry(m_window);
        if (frame.isEmpty())
            return false;
        const QImage shot = m_display.grab(QRect(frame.topLeft(), QSize(qMin(frame.width(), 700), qMin(frame.height(), 300))));
        if (shot.isNull())
            return false;
        const auto black = [&](const QRect &r) {
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    if (!near(shot.pixel(x, y), Black))
                        return false;
            return true;
        };
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 40; ++x) {
                const QPoint at(x, y);
                if (near(shot.pixel(at + QPoint(200, 7)), White) && black(SignTop.translated(at)) && black(SignLeft.translated(at))) {
                    m_client = frame.topLeft() + at;
                    return true;
                }
            }
        }
        return false;
    }

    XServer &m_display;
    QTemporaryDir m_folder;
    QProcess m_process;
    xcb_window_t m_window = 0;
    QPoint m_client;
};

} // namespace

class AccidentalKeysTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void keysChangeNothing_data();
    void keysChangeNothing();

private:
    /// Brings game to screen through the player's own clicks and keys.
    void reach(Game &game, const QString &screen);
    /// Stakes the whole balance, typed as the player can without knowing it.
    void stakeAll(Game &game);
    /// Plays the round up to the evaluation: the reel is turning.
    void playToEvaluation(Game &game);
    /// Whether the screen is still the one it was.
    bool stillShows(Game &game, const QString &screen);
    std::optional<XServer> m_display;
};

void AccidentalKeysTest::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        ZANDAVO_SKIP_SUITE(QStringLiteral("no X display: run_accidentalkeys.sh starts one"));
    m_display.emplace();
    QVERIFY2(m_display->open(), "cannot reach the X display");
    QVERIFY2(xdotool({QStringLiteral("version")}), "xdotool does not run");
}

void AccidentalKeysTest::keysChangeNothing_data()
{
    QTest::addColumn<QString>("screen");
    for (const char *screen : {"player selection", "name entry", "goodbye", "machine", "champion", "withdrawal", "stake",
                               "turning reel", "evaluation", "game over"})
        QTest::newRow(screen) << QString::fromLatin1(screen);
}

// Waits until the game shows probe's screen; fails the test, saying what is missing, when it does not.
#define REACHED(probe, what)                                                                                    \
    QVERIFY2(game.waitFor([&] { return game.shows(probe); }), qPrintable(QStringLiteral(what) + game.lastWords()))

void AccidentalKeysTest::reach(Game &game, const QString &screen)
{
    if (screen == QLatin1String("player selection"))
        return;
    if (screen == QLatin1String("goodbye")) {
        game.click(PlayerQuit);
        REACHED(GoodbyeProbe, "no goodbye panel");
        return;
    }
    game.click(NewPlayer);
    REACHED(NameEntryProbe, "no name entry");
    if (screen == QLatin1String("name entry"))
        return;
    game.type(QStringLiteral("Ann"));
    game.click(NameOk);
    REACHED(MachineProbe, "no machine after a new player");
    if (screen == QLatin1String("machine"))
        return;
    if (screen == QLatin1String("champion")) {
        game.click(Champion);
        REACHED(ChampionProbe, "no champion panel");
        return;
    }
    if (screen == QLatin1String("withdrawal")) {
        game.click(GetDollars);
        REACHED(WithdrawalProbe, "no withdrawal panel");
        return;
    }
    game.click(Play);
    REACHED(StakeProbe, "no stake panel");
    if (screen == QLatin1String("stake"))
        return;
    for (int round = 1;; ++round) {
        stakeAll(game);
        if (QTest::currentTestFailed())
            return;
        REACHED(startButtonProbe(1), "no start button");
        game.click(startButton(1));
        QVERIFY2(game.reelTurns(), qPrintable(QStringLiteral("the first reel does not turn") + game.lastWords()));
        if (screen == QLatin1String("turning reel"))
            return;
        playToEvaluation(game);
        if (QTest::currentTestFailed() || screen == QLatin1String("evaluation"))
            return;
        // Game over comes with a loss of the whole balance; a round that did not lose it is played
        // again with the whole balance.
        game.click(EvaluationOk);
        QVERIFY2(game.waitFor([&] { return !game.shows(EvaluationProbe); }), "the evaluation does not close");
        if (game.waitFor([&] { return game.shows(GameOverProbe); }, 2000))
            return;
        QVERIFY2(round < 15, "no round lost the whole balance in 15");
        qInfo("round %d kept the balance: another one with all of it", round);
        game.click(Play);
        REACHED(StakeProbe, "no stake panel");
    }
}

void AccidentalKeysTest::stakeAll(Game &game)
{
    // More than the balance is refused with a message, and the field then holds the balance itself,
    // which Enter stakes.
    game.type(QStringLiteral("999999999"));
    game.key(QStringLiteral("Return"));
    xcb_window_t box = 0;
    QVERIFY2(game.waitFor([&] { return (box = game.messageBox()) != 0; }), "no message for a stake above the balance");
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(box)});
    game.key(QStringLiteral("Return"));
    QVERIFY2(game.waitFor([&] { return game.messageBox() == 0; }), "the message stays");
    QVERIFY(game.activate());
    game.key(QStringLiteral("Return"));
    REACHED(MachineProbe, "the stake panel stays");
}

void AccidentalKeysTest::playToEvaluation(Game &game)
{
    // Each reel is stopped after a while of its own, so rounds end in different pictures.
    for (int reel = 1; reel <= 3; ++reel) {
        if (reel > 1) {
            REACHED(startButtonProbe(reel), "no start button for the next reel");
            game.click(startButton(reel));
        }
        QThread::msleep(100 + QRandomGenerator::global()->bounded(600));
        game.click(startButton(reel)); // the stop button lies where the start button was
    }
    QVERIFY2(game.waitFor([&] { return game.shows(EvaluationProbe); }, StartWaitMs),
             qPrintable(QStringLiteral("no evaluation") + game.lastWords()));
}

bool AccidentalKeysTest::stillShows(Game &game, const QString &screen)
{
    static const QHash<QString, Probe> probes = {
        {QStringLiteral("player selection"), SelectionProbe}, {QStringLiteral("name entry"), NameEntryProbe},
        {QStringLiteral("goodbye"), GoodbyeProbe},            {QStringLiteral("machine"), MachineProbe},
        {QStringLiteral("champion"), ChampionProbe},          {QStringLiteral("withdrawal"), WithdrawalProbe},
        {QStringLiteral("stake"), StakeProbe},                {QStringLiteral("evaluation"), EvaluationProbe},
        {QStringLiteral("game over"), GameOverProbe},
    };
    if (screen == QLatin1String("turning reel"))
        return game.reelTurns();
    return game.shows(probes.value(screen));
}

void AccidentalKeysTest::keysChangeNothing()
{
    QFETCH(QString, screen);
    Game game(*m_display);
    const QString failed = game.start();
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    reach(game, screen);
    if (QTest::currentTestFailed())
        return;

    // Each key with what undoes it: the menu that Alt+F opens is closed again, and the menu bar
    // that Alt alone or F10 may give the keyboard to is left again.
    struct Press {
        const char *keys;
        const char *undo;
        bool opensMenu;
    };
    const Press presses[] = {
        {"alt", "Escape", false}, {"alt+f", "Escape", true}, {"F10", "Escape", false}, {"Escape", nullptr, false},
        {"alt+Tab", nullptr, false},
    };
    for (const Press &press : presses) {
        const QString keys = QString::fromLatin1(press.keys);
        QVERIFY(game.activate());
        game.key(keys);
        QVERIFY2(game.answers(), qPrintable(keys + QStringLiteral(" on ") + screen + QStringLiteral(": no answer") + game.lastWords()));
        if (press.opensMenu) {
            QVERIFY2(game.waitFor([&] { return game.shows(MenuProbe); }),
                     qPrintable(keys + QStringLiteral(" opened no menu on ") + screen));
        }
        if (press.undo) {
            for (int n = 0; n < (press.opensMenu ? 2 : 1); ++n) {
                game.key(QString::fromLatin1(press.undo));
                QVERIFY2(game.answers(), qPrintable(keys + QStringLiteral(", then ") + QString::fromLatin1(press.undo) + QStringLiteral(" on ")
                                                    + screen + QStringLiteral(": no answer") + game.lastWords()));
            }
            QVERIFY2(game.waitFor([&] { return !game.shows(MenuProbe); }), qPrintable(keys + QStringLiteral(": the menu stays")));
        }
        const QStringList warnings = game.qtWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(keys + QStringLiteral(" on ") + screen + QStringLiteral(": ") + warnings.join(QLatin1Char('\n'))));
    }
    QVERIFY2(stillShows(game, screen), qPrintable(QStringLiteral("the keys changed the screen ") + screen));
}

QTEST_GUILESS_MAIN(AccidentalKeysTest)
#include "tst_accidentalkeys.moc"
