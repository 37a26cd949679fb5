// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Linked into the game's own main() for playing_cost.sh: with ZANDAVO_PLAY_PROBE=1 in the environment
// it plays as a player does, with mouse presses and key presses sent to the window's controls: "new
// player", a name, "OK", "play", a stake of 10, "OK", then start on reel 1, which it never stops.
// Once reel 1 has shown two pictures it prints "turning" and does nothing more, so that from then on
// the process costs what the game costs while a reel turns. Each step waits for its control to be
// shown and enabled (up to 30 s; "stuck at <control>" and exit status 3 otherwise).
// The presses go through the application as a real press does, so the game's sound output starts
// at the first of them, as for a player.

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

QWidget *control(const char *name)
{
    for (QWidget *w : QApplication::allWidgets()) {
        if (w->objectName() == QLatin1String(name))
            return w;
    }
    return nullptr;
}

bool ready(const QWidget *w) { return w && w->isVisible() && w->isEnabled(); }

void press(QWidget *w)
{
    const QPointF at = QRectF(w->rect()).center();
    const QPointF global = w->mapToGlobal(at);
    QMouseEvent down(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &up);
}

void type(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        const int key = c.toUpper().unicode(); // Qt's keys for letters and digits are their ASCII codes
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &up);
    }
}

struct Step {
    const char *control;
    std::function<void(QWidget *)> act;
};

class PlayProbe final : public QObject {
public:
    PlayProbe()
        : m_steps{
              {"InitnewBtn", press},
              {"InitEdit", [](QWidget *w) { type(w, QStringLiteral("Bench")); }},
              {"InitOkBtn", press},
              {"SpiBitBtn", press},
              {"SetzEdit", [](QWidget *w) { type(w, QStringLiteral("10")); }},
              {"SetzOkBtn", press},
              {"staButton1", press},
          }
    {
        qApp->installEventFilter(this);
        m_clock.start();
        m_poll.setInterval(20);
        connect(&m_poll, &QTimer::timeout, this, [this] { next(); });
        m_poll.start();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_started && event->type() == QEvent::Paint && watched->objectName() == QLatin1String("Reel1")
            && ++m_reelPaints == 2) {
            qApp->removeEventFilter(this);
            std::printf("turning\n");
            std::fflush(stdout);
        }
        return false;
    }

private:
    void next()
    {
        if (m_step == m_steps.size()) {
            m_poll.stop();
            m_started = true;
            return;
        }
        const Step &step = m_steps[m_step];
        QWidget *w = control(step.control);
        if (!ready(w)) {
            if (m_clock.elapsed() > 30000) {
                std::fprintf(stderr, "playprobe: stuck at %s\n", step.control);
                std::fflush(stderr);
                std::_Exit(3);
            }
            return;
        }
        step.act(w);
        ++m_step;
        m_clock.restart();
    }

    std::vector<Step> m_steps;
    std::size_t m_step = 0;
    QTimer m_poll;
    QElapsedTimer m_clock;
    bool m_started = false;
    int m_reelPaints = 0;
};

void installProbe()
{
    if (qEnvironmentVariableIntValue("ZANDAVO_PLAY_PROBE") == 1)
        new PlayProbe; // lives as long as the program
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
