// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "bench/startup/windowprobe.h"
#include "bench/support/report.h"

#include <QApplication>
#include <QEvent>
#include <QMap>
#include <QTimerEvent>
#include <QWidget>

#include <cstdio>
#include <ctime>

namespace {

bool ownTimer(const QObject *receiver)
{
    return receiver->parent() && receiver->parent()->inherits("GameTimer");
}

// A smoke run only shows that the idle report still comes.
const int SettleMs = bench::sized(2000, 200);
const int CountMs = bench::sized(3000, 300);

long long monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

void say(const char *what, long long ns)
{
    std::printf("%s %lld\n", what, ns);
    std::fflush(stdout);
}

QString describe(const QObject *object)
{
    QString text = QString::fromLatin1(object->metaObject()->className());
    if (!object->objectName().isEmpty())
        text += QStringLiteral(" '%1'").arg(object->objectName());
    return text;
}

class Probe final : public QObject {
public:
    explicit Probe(bool stay) : m_stay(stay) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_painted && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->isWindow() && watched->inherits("QMainWindow")) {
            m_painted = true;
            say("painted", monotonicNs());
            // What the window had to build before it could paint.
            std::printf("widgets %lld\n", static_cast<long long>(QApplication::allWidgets().size()));
            std::fflush(stdout);
            // Children paint after their window within the same sync; the next turn of the event loop
            // comes after the frame has been flushed.
            QMetaObject::invokeMethod(this, [this] { framed(); }, Qt::QueuedConnection);
        } else if (m_counting && watched != this
                   && (event->type() == QEvent::Timer || (event->type() == QEvent::SockAct && ownTimer(watched)))) {
            // The game's own timers are its GameTimers: their wake-up (a kernel timer's notifier, or
            // a QTimer where there is none) is a child of the GameTimer.
            QString key = (ownTimer(watched) ? QStringLiteral("own ") : QStringLiteral("qt ")) + describe(watched);
            if (watched->parent())
                key += QStringLiteral(" in ") + describe(watched->parent());
            ++m_timers[key];
        }
        return false;
    }

    void timerEvent(QTimerEvent *event) override
    {
        killTimer(event->timerId());
        if (!m_counting) {
            m_counting = true;
            say("counting", monotonicNs());
            startTimer(CountMs, Qt::PreciseTimer);
            return;
        }
        m_counting = false;
        const long long end = monotonicNs();
        int total = 0, own = 0;
        for (auto it = m_timers.cbegin(); it != m_timers.cend(); ++it) {
            total += it.value();
            if (it.key().startsWith(QLatin1String("own ")))
                own += it.value();
        }
        std::printf("timers %d own %d over %d ms\n", total, own, CountMs);
        for (auto it = m_timers.cbegin(); it != m_timers.cend(); ++it)
            std::printf("timer %d %s\n", it.value(), qPrintable(it.key()));
        say("idle-done", end);
    }

private:
    void framed()
    {
        say("frame", monotonicNs());
        if (m_stay)
            startTimer(SettleMs, Qt::PreciseTimer);
        else
            QCoreApplication::exit(0);
    }

    bool m_stay;
    bool m_painted = false;
    bool m_counting = false;
    QMap<QString, int> m_timers;
};

void installProbe()
{
    // By the environment: the game's own command line takes no options but its own and Qt's.
    const QByteArray mode = qgetenv("ZANDAVO_PROBE");
    const bool exit = mode == "exit";
    const bool idle = mode == "idle";
    if (!exit && !idle)
        return;
    auto *probe = new Probe(idle);
    probe->setParent(qApp);
    qApp->installEventFilter(probe);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
