// Tells the probe which timer events are the game's own: those of its GameTimers. Each GameTimer
// keeps its QTimer as a member, so that QTimer lives inside the GameTimer's own bytes.

#include "bench/startup/windowprobe.h"
#include "machine/gametimer.h"

#include <QApplication>
#include <QWidget>

namespace {

QString gameTimerOf(QObject *receiver)
{
    const auto *at = reinterpret_cast<const char *>(receiver);
    for (QWidget *window : QApplication::topLevelWidgets()) {
        for (GameTimer *timer : window->findChildren<GameTimer *>()) {
            const auto *begin = reinterpret_cast<const char *>(timer);
            if (at >= begin && at < begin + sizeof(GameTimer))
                return timer->objectName();
        }
    }
    return {};
}

void installHook() { windowprobe::ownTimer = gameTimerOf; }

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installHook)
